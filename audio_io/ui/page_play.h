#pragma once
// The Play page: playback of the selection and the table of sound blocks.
#include "app/block_name.h"
#include "app/ui/page_links.h"
#include "app/ui/setup_page.h"

class QLabel;
class QLineEdit;
class QCheckBox;
class QSlider;
class QTableWidget;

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

    // --- Block table ---
    // Empties the 999 entries (the format of the active sound) and the list.
    void ResetBlockTable();
    // Writes every entry into its row: name, ID, start and end in seconds, channel letter.
    void RefreshBlockList();
    // Names the row the selection is stored in and fills its entry; -1 without a selection.
    int SetBlockRowFromSelection();
    int GetSelectedBlockRow() const { return m_nCurrentBlock; }
    void SelectBlockRow(int row);
    // The block buttons: Copy, Cut, Paste, Insert, Delete and Place.
    void OnCopyBlock();
    void CutBlock();
    void PasteBlock();
    void InsertBlock();
    void DeleteBlock();
    void PlaceBlock();
    // Replaces the view selection by the selected block n times.
    void ReplaceSelectionWithBlock(int times);
    // Writes the table file and its block wave file; false (with a message) when either fails.
    bool SaveBlockFile(const QString& path);
    // Reads a table file and its block wave file. A file that cannot be read as a block table shows
    // a message and leaves the table and the samples as they were.
    bool LoadBlockFile(const QString& path);
    QTableWidget* BlockList() const { return m_listBlocks; }

    // --- Controls ---
    int m_nVolume = 70; // percent
    // Sets the volume (0..100) shown by the slider and its label.
    void SetVolume(int percent);
    // Sets the play channels; unchecking both re-checks the other one.
    void SetPlayChannels(bool left, bool right);
    bool PlayLeft() const { return m_bPlayLeft; }
    bool PlayRight() const { return m_bPlayRight; }
    // Record (155) and Insert (164): record over the view selection; Insert first makes room for it
    // with silence. The result of RecordIntoRange, or -1 without a document or selection.
    int RecordCommand(bool insert);
    // Selection and buffer labels.
    void ShowSelectionTimes(uint32_t begin, uint32_t end);
    void ShowBufferTimes(uint32_t first, uint32_t last);
    QString LabelText(const char* objectName) const;

    int m_bDifferential = 1;
    QString m_strBlockFile;
    uint32_t m_nPlacePosition = 0;
    int m_nPlaceCounter = 1;

    int m_nCurrentBlock = -1;  // row of the block table the page works on
    int m_bKeepVideoPlace = 0; // passed to the media page's video placement
    int m_nBlock = 0;          // "Play"/"Block"
    int m_nNavigation = 0;     // "Play"/"Navigation"

    // Entering the page shows the selection and buffer times and the block table, and enables L and
    // R only for a stereo sound.
    bool OnSetActive() override;

protected:
    void OnInitDialog() override;

private:
    void ShowRangeTimes(const char* const (&names)[3], uint32_t a, uint32_t b);
    void ApplySlowControls();

    QString BlockTimeText(int frames, int rate) const;
    QTableWidget* m_listBlocks = nullptr;
    QSlider* m_sliderVolume = nullptr;
    QCheckBox* m_checkLeft = nullptr;
    QCheckBox* m_checkRight = nullptr;
    bool m_bPlayLeft = true;
    bool m_bPlayRight = true;
    QSlider* m_sliderSlow = nullptr;
    QLineEdit* m_editSlow = nullptr;
    QLabel* m_labelCursor = nullptr;
    bool m_bSlowControlsEnabled = true;
};
