#pragma once
// The Play page: playback of the selection and the table of sound blocks.
#include "app/block_name.h"
#include "app/ui/page_links.h"
#include "app/ui/setup_page.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QSlider;

class CPagePlay : public CSetupPage, public IPlayPageLink {
    Q_OBJECT
public:
    using BLOCKNAME = ::BLOCKNAME;

    explicit CPagePlay(QWidget* parent = nullptr);
    ~CPagePlay() override;

    // The slow-playback slider (1940) and its edit (1941).
    void EnableSlowControls() override;
    void DisableSlowControls() override;
    void PlayDocumentRange(CQuavelonDoc* doc, uint32_t start, uint32_t end) override;
    bool SlowControlsEnabled() const { return m_bSlowControlsEnabled; }
    // Lays out the block list (1456) and the controls below it for a page height.
    void LayoutControls(int height);
    // The Play button: plays the selected block or the selection, and records its macro step.
    void PlayCommand();
    // The cursor-position label (1224) during playback.
    void ShowCursorTime(const QString& time);
    QString CursorTimeText() const;
    // "Select" brings the page to the front; "BlockPlay" runs the Play button.
    void OnMacroStep(const QString& pageKey, const QString& command, const QString& argument) override;

    int m_nCurrentBlock = -1;  // row of the block table the page works on
    int m_bKeepVideoPlace = 0; // passed to the media page's video placement
    int m_nBlock = 0;          // "Play"/"Block"
    int m_nNavigation = 0;     // "Play"/"Navigation"

protected:
    void OnInitDialog() override;

private:
    void ApplySlowControls();

    QListWidget* m_listBlocks = nullptr;
    QSlider* m_sliderSlow = nullptr;
    QLineEdit* m_editSlow = nullptr;
    QLabel* m_labelCursor = nullptr;
    bool m_bSlowControlsEnabled = true;
};
