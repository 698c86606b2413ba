#pragma once
// The Play page: playback of the selection and the table of sound blocks.
#include <QPointer>

#include "app/block_name.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/play_link.h"
#include "app/ui/page_links.h"
#include "app/ui/setup_page.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QCheckBox;
class QPushButton;
class QSlider;
class QSpinBox;
class QTableWidget;
class QTimer;

class CPagePlay : public CSetupPage, public IPlayPageLink, public IPlayPaneLink {
    Q_OBJECT
public:
    using BLOCKNAME = ::BLOCKNAME;

    explicit CPagePlay(QWidget* parent = nullptr);
    ~CPagePlay() override;

    // The slow-playback slider (1940) and its edit (1941).
    void EnableSlowControls() override;
    void DisableSlowControls() override;
    void PlayDocumentRange(CQuavelonDoc* doc, uint32_t start, uint32_t end) override;
    void CloseDocumentDevices(CQuavelonDoc* doc) override;
    bool PlaybackRunning() const override;
    bool SlowControlsEnabled() const { return m_bSlowControlsEnabled; }
    // Lays out the block list (1456) and the controls below it for a page height.
    void LayoutControls(int height);
    // The Play button: plays the selected block or the selection, and records its macro step.
    void PlayCommand() override;
    // The cursor-position label (1224) during playback.
    void ShowCursorTime(const QString& time);
    QString CursorTimeText() const;
    // The label 1224 with the time of position + the lower pane's first visible sample, or + an offset
    // of navigation (a position counted from another origin).
    void ShowCursorTimeAt(uint32_t position);
    // A new sound in the window in front: the cursor time shown is that of its start.
    void OnPaneSoundLoaded() override;
    // The layer pane scrolled or zoomed (its scroll bar dragged, a wheel turn, a page key): the
    // Navigation info's screen times follow at once.
    void OnPaneRangeChanged(uint32_t begin, uint32_t end) override;
    void ShowCursorTimeNavigation(uint32_t position, uint32_t navigationOffset);
    // The navigation offset of the lower pane: the first second of the section of a long sound
    // loaded in sections (Load/Save page), in samples; 0 for a sound loaded whole.
    uint32_t NavigationOffset() const;
    // While the page is in front, the pointer over either pane shows its time in label 1224.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Slow playback (1942): the lower pane's current segment, else the upper pane's selection, at the
    // speed of the slider; 91..109 % plays the sound itself.
    void PlaySlowCommand() override;
    // Synthe (153): the view selection through the time-scale modification at the page's speed,
    // the cursors following the source position.
    void PlaySynthesizedCommand();
    // The speed in percent (15..400) and the slow switch (1664), kept in the sound buffer and the
    // document; the caption of 1664 follows ("Slow", "Normal", "Fast").
    void SetSpeed(int percent);
    int Speed() const override;
    void SetSlow(bool on);
    // "100" (2258): speed 100, slow switch off.
    void ResetSpeed();
    // The output device list (1673): its choice becomes the sound buffer's device index.
    void FillOutputDevices();
    void ChooseOutputDevice(int index);
    // The output volume of the device from the volume and the play channels.
    void ApplyVolume();
    // Checks L and R, sets both play channels and applies the volume.
    void CheckBothChannels();
    // The upper pane's zoom (1221/1222, 1..10); the pane repaints 500 ms after the last change.
    void SetZoom(int zoom);
    // Mask 169: the selection becomes a 1000 Hz sine; Mask 173: the selection is blurred with the
    // chosen block; Undo 168: the samples, layers and range from before the last edit.
    void MaskWithSine();
    void MaskWithBlock();
    void UndoEdit();
    // Align 172: layers 1..5 built from the words of layer 0 through the pronouncing lexicon (the
    // layer pane's Lexicon file, asked for when there is none or Ctrl is held), and the six layers
    // named and shown. The layers before are kept in the layer undo bank. False, after a message,
    // when no lexicon could be read; the layers are then left as they were.
    bool GenerateAnnotationLayers();
    // Frame steps 165 and 166: the video one frame (200,000 units of 100 ns) back or ten frames
    // forward from the step cursor (at first the view selection's start); the cursors of both panes
    // and the cursor label follow. Enabled only while the sound comes with a picture.
    void StepVideo(int frames);
    uint32_t StepCursor() const { return m_nStepCursor; }
    // Erases the step cursor in both panes and forgets its position (a playback starts).
    void ClearStepCursor();
    // RT (2029): the Record page replays from the lower pane's first visible sample.
    void RealTimeReplay();
    // The format labels (139, 1095, 140, 152, 154) of the active sound.
    void ShowFormat();
    // The format, selection, buffer and screen times of the document in front.
    void ShowDocumentTimes();
    // The lower pane's screen labels (147, 148, 149).
    void ShowScreenTimes(uint32_t first, uint32_t end);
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
    // Replaces the view selection by the selected block n times (the MIDI page's Copy), with one
    // undo copy for the whole command.
    void ReplaceSelectionWithBlock(int times) override;
    // The same; false (with the buffer's message) when the command was refused and nothing changed.
    bool ReplaceSelectionByBlock(int times);
    // Writes the table file and its block wave file; false (with a message) when either fails.
    bool SaveBlockFile(const QString& path);
    // Reads a table file and its block wave file. A file that cannot be read as a block table shows
    // a message and leaves the table and the samples as they were.
    bool LoadBlockFile(const QString& path);
    QTableWidget* BlockList() const { return m_listBlocks; }
    // Start and end of the selected row in samples (its Start and End columns x the sound's rate);
    // false without a selected row.
    bool GetSelectedBlockRange(uint32_t& start, uint32_t& end) const;
    // Sorts the rows by a column: the name as text, the others as numbers, largest first. The table
    // entries and their samples move with the rows.
    void SortBlocksByColumn(int column);
    // Opens the selected row's name for editing (right click on the list).
    void EditSelectedBlockName();
    // The document's Cut and Paste commands while this page is in front.
    void CutBlockCommand() override;
    bool PlayDocumentRangeAtSpeed(CQuavelonDoc* doc, uint32_t start, uint32_t end, int speedPercent) override;
    void StopDocument(CQuavelonDoc* doc) override;
    void ForgetResumePosition(CQuavelonDoc* doc) override;
    int RecordIntoDocumentRange(CQuavelonDoc* doc, int record, uint32_t start, uint32_t end) override;
    void PasteBlockCommand() override;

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
    void ShowSelectionTimes(uint32_t begin, uint32_t end) override;
    void ShowPlayPage() override;
    void ShowBufferTimes(uint32_t first, uint32_t last) override;
    // The analysis pane on this page (page_play_analysis_pane.cpp): Cut, Copy and Paste act on the
    // page's blocks; Tab, W and Z play between the marks.
    bool OnAnalysisEdit(PaneEdit command) override;
    bool OnAnalysisKey(CQuavelonView& view, int key, Qt::KeyboardModifiers modifiers) override;
    QString LabelText(const char* objectName) const;

    int m_bDifferential = 1;
    QString m_strBlockFile;
    uint32_t m_nPlacePosition = 0;
    int m_nPlaceCounter = 1;

    int m_nCurrentBlock = -1;  // row of the block table the page works on
    int m_bKeepVideoPlace = 0; // passed to the media page's video placement
    int m_nBlock = 0;          // "Play"/"Block": the "Block functions" group is folded
    int m_nNavigation = 0;     // "Play"/"Navigation": the "Navigation info" group is folded
    int m_bAlignMM = 1;        // "Align MM"
    // The lower pane's range saved before a sample edit, restored by Undo.
    uint32_t m_nUndoFirst = 0, m_nUndoWidth = 0;
    bool m_bUndoRange = false;

    // Entering the page shows the selection and buffer times and the block table, and enables L and
    // R only for a stereo sound.
    bool OnSetActive() override;
    bool DoDataExchange(bool save) override;
    bool OnKillActive() override;

protected:
    void OnInitDialog() override;

private:
    void ShowRangeTimes(const char* const (&names)[3], uint32_t a, uint32_t b);
    void ApplySlowControls();
    // A group header's click: keeps the state saved to the profile and folds or unfolds the group.
    void FoldGroup(QGroupBox* group, QPushButton* header, int& folded, bool fold);
    // Brings the selection and screen labels up to date with the panes (a timer while shown).
    void FollowPanes();
    void SaveUndoRange();
    // The samples, the layers and the lower pane's range, for Undo.
    void BackupForUndo(CQuavelonDoc* doc);
    void RefreshSpeedControls();

    // "seconds.milliseconds s" of a frame count; 0 or less reads "0.000 s".
    QString BlockTimeText(int64_t frames, int rate) const;
    QTableWidget* m_listBlocks = nullptr;
    QSlider* m_sliderVolume = nullptr;
    QCheckBox* m_checkLeft = nullptr;
    QCheckBox* m_checkRight = nullptr;
    bool m_bPlayLeft = true;
    bool m_bPlayRight = true;
    QSlider* m_sliderSlow = nullptr;
    QLineEdit* m_editSlow = nullptr;
    QLabel* m_labelCursor = nullptr;
    QCheckBox* m_checkSlow = nullptr;
    QComboBox* m_comboDevice = nullptr;
    QSpinBox* m_spinZoom = nullptr;
    QTimer* m_zoomTimer = nullptr;
    QTimer* m_followTimer = nullptr;
    QGroupBox* m_groupBlocks = nullptr;
    QGroupBox* m_groupNavigation = nullptr;
    QPushButton* m_stepBack = nullptr;
    QPushButton* m_stepForward = nullptr;
    // The panes whose pointer moves the page follows while it is in front.
    QPointer<QWidget> m_watchedAnalysis, m_watchedLayers;
    void WatchPanes(bool watch);
    bool m_bSlowControlsEnabled = true;
    uint32_t m_nStepCursor = 0; // the video-step cursor (a sample), 0 none
    uint32_t m_nShownSelection[2] = {0, 0};
    uint32_t m_nShownScreen[2] = {0, 0};

private:
    // Other pages find this page's services through the link registry.
    CLinkOffer<IPlayPageLink> m_playLinkOffer{this};
    CLinkOffer<IPlayPaneLink> m_playPaneLinkOffer{this};
};
