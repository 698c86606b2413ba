#pragma once
// The harmonic selection tab of the Fo page's sheet. The method takes its Fo band from a rectangle
// the user draws over the spectrogram with Ctrl held; the tab shows the rectangle under the pointer
// and the comb Fo at the cursor, and sets up the spectrogram for drawing it: entering the tab switches
// the analysis pane to a black-and-white spectrogram of the lowest 20 % of the band, and leaving it
// gives back the spectrogram's upper frequency and the frame sizes it found (those chosen with a
// slider release stay) but leaves the black-and-white spectrogram on. Each window brought to the front
// while the tab is shown is switched as the one it was opened in (the harmonic selection becomes its
// method, its spectrogram is switched once); what the tab found is remembered per window, leaving the
// tab gives every one of them back its own settings, and a window closed meanwhile is forgotten.
#include <QHash>
#include <QPointer>
#include <cstdint>

#include "analysis/tracking_selection.h"
#include "analysis/ui/page_fzero_method.h"

class CPageHarmo : public CFoMethodPage {
    Q_OBJECT
public:
    explicit CPageHarmo(CPageFzero* host, QWidget* parent = nullptr);

    // Shows the current-range settings record's rectangle.
    void ShowSelectionRect();
    // Shows a rectangle just drawn with Ctrl: its times and its Fo band.
    void ShowSelectionRect(const TRACKINGSELECTION& rect);
    // Shows the rectangle of the settings in force under the pointer and the comb Fo at the analysis
    // pane's cursor.
    void TrackSelectionRect(TRACKINGSELECTION record);

    // The spectrogram settings and frame sizes given back when the tab is left.
    struct Remembered {
        int spectroFMax = 100;
        int spectroMode = 0;
        uint32_t frameSize = 512, frameSizeLog2 = 9;
        uint32_t spectrumSize = 256, spectrumSizeLog2 = 8;
    };
    // What the tab remembered for a window's analysis pane (null: the tab has not switched it).
    const Remembered* SavedFor(const CQuavelonView* view) const;
    // How many windows the tab has switched and will give back their settings.
    int SwitchedWindows() const { return int(m_switched.size()); }

protected:
    void BuildOwnControls(QVBoxLayout* layout) override;
    void LoadOwnControls(CAudioBuffer& a) override;
    bool DoDataExchange(bool save) override;
    void OnDefault() override;
    unsigned* CurveColor(CQuavelonView& view) override;
    bool SetButtonHidden() const override { return true; }

private:
    void SetFrameSizes(CAudioBuffer& a, int log2);
    void ShowFrameSize(const CAudioBuffer& a);
    void ShowFrequency(const CAudioBuffer& a, int percent);
    void ShowRect(const TRACKINGSELECTION& r);
    void OnFrameSliderReleased();
    void OnFrequencySliderReleased();

    // A window the tab has switched: its pane and document, the sampling rate its frame sizes were
    // remembered at, and what it showed before.
    struct Switched {
        QPointer<CQuavelonView> view;
        QPointer<CQuavelonDoc> doc;
        uint32_t rate = 0;
        Remembered saved;
    };
    // The entry of the active window, null when the tab has not switched it.
    Switched* ActiveEntry();
    void GiveBack(Switched& entry);
    // A switched window's pane is gone (its window closed): its entry goes with it.
    void OnViewDestroyed(QObject* view);

    QHash<const CQuavelonView*, Switched> m_switched;
    QSlider* m_pFrame = nullptr;
    QSlider* m_pFrequency = nullptr;
    QLabel* m_pNbPoint = nullptr;
    QLabel* m_pLength = nullptr;
    QLineEdit* m_pFrequencyHz = nullptr;
    QLineEdit* m_pFoMax = nullptr;
    QLineEdit* m_pFo = nullptr;
    QLineEdit* m_pFoMin = nullptr;
    QLineEdit* m_pStart = nullptr;
    QLineEdit* m_pEnd = nullptr;
};
