#pragma once
// The language-lab dialog bar of the main frame: a compact remote control of the language-lab
// page's lesson (load, save, items, listen, record, takes), so that a student can work with the page
// hidden. The View menu's Control bar command shows and hides it.
#include <QDockWidget>
#include <array>
#include <cstdint>

class QSlider;
class QLabel;
class CPageLanguageLab;
class CWaveView;

enum DialogBarZrkControl : int {
    IDC_ZRK_LOAD = 1841,
    IDC_ZRK_SAVE = 1842,
    IDC_ZRK_SPEED = 1843,
    IDC_ZRK_PREVIOUS = 1847,
    IDC_ZRK_ITEM = 1848,
    IDC_ZRK_NEXT = 1849,
    IDC_ZRK_LISTEN = 1850,
    IDC_ZRK_RECORD = 1851,
    IDC_ZRK_STOP = 1853,
    IDC_ZRK_PLAY = 1854,
    IDC_ZRK_ITEM_TEXT = 1857,
    IDC_ZRK_SPEED_TEXT = 1858,
    IDC_ZRK_LISTEN_RECORD = 1859,
    IDC_ZRK_LISTEN_PLAY = 1860,
    IDC_ZRK_ERASE = 1862,
    IDC_ZRK_RECORD_PLAY = 2124,
    IDC_ZRK_TAKE1 = 1941, // .. 1948
    IDC_ZRK_SPECTRO = 1846,
    IDC_ZRK_ANALYZE = 1861,
    IDC_ZRK_TARGET = 1872,
    IDC_ZRK_SOURCE = 1873,
    IDC_ZRK_BOTH = 1874,
    IDC_ZRK_FONT_UP = 1844,
    IDC_ZRK_FONT_DOWN = 1845,
};

class CDialogBar_ZRK : public QDockWidget {
    Q_OBJECT
public:
    explicit CDialogBar_ZRK(QWidget* parent = nullptr);

    std::array<uint32_t, 8> m_crPlayColor{};
    int m_nSelectedTake = 1;

    // The item slider follows the page's lesson: range 0..items - 1, the current item.
    void SyncItemSlider();

private:
    static CPageLanguageLab* Lab();
    // Activates the Synthesis page's target (false) or source window, shows that page and the item's
    // range in the window's layer pane.
    static void ActivateMorphWindow(bool source);
    // The layer pane shows the page's item range (nothing without a pane or a range).
    static void ShowItemRange(const CPageLanguageLab& lab, CWaveView* pane);
    QSlider* m_item = nullptr;
    QLabel* m_itemText = nullptr;
    QLabel* m_speedText = nullptr;
};
