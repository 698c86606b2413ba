#pragma once
// The Align page: aligning a written text with the recording. It owns the aligned-text window and
// keeps the aligned text (alignment/aligned_text.h) in step with it: snapshots around the writers
// that pass through the window, the text rebuilt from the layers, the text re-read from the window,
// and the text files loaded into and saved from it.
#include <QString>
#include <cstdint>

#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/setup_page.h"

class CAlignDialog;
class QCheckBox;
class QPushButton;

class CPageAlign : public CSetupPage, public IAlignPageLink {
    Q_OBJECT
public:
    explicit CPageAlign(QWidget* parent = nullptr);
    ~CPageAlign() override;

    // The aligned-text window; null until the page is entered or EnsureTextWindow runs.
    CAlignDialog* m_pTextWindow = nullptr;
    // Creates the text window when there is none (over the upper half of the analysis pane).
    void EnsureTextWindow() override;
    // Shows (true) or hides the text window; the Show/Hide button (1507) shows the state.
    void ShowTextWindow(bool show) override;
    int m_bTextWindowShown = 0;
    // The resynthesis method: 1 period-based, 2 phase vocoder, other values overlap-add.
    int m_nResynthesisMethod = 0;
    // Thresholds of the speech/pause labelling by spectral spread ("Screen"/"PauseSigma" and
    // "PauseIntensity"): a step is a pause when its spread and its intensity are both at most these.
    int m_nPauseSigma = 12;
    int m_nPauseIntensity = 12;

    // Snapshot of the aligned text and of the window's text around the writers; restoring puts both
    // back.
    void SaveTextSnapshot() override;
    void RestoreTextSnapshot() override;
    QString m_strTextSnapshot;
    QString m_strWindowSnapshot;

    // The text built from the active document's layers put into the window and re-read from it.
    void RegenerateAlignedText() override;
    void RegenerateShownAlignedText() override;
    void ResetTextCaret() override;
    // Empties the aligned text, then RegenerateAlignedText.
    void ClearAndRegenerateText() override;
    QString m_strRegeneratedText;
    // The window is the source: the aligned text takes its text (the five punctuation marks blanked)
    // and blank attributes. Nothing happens when the window is empty.
    void RereadAlignedText() override;

    // Writes the window's text without separators to path, as RTF ("rtf") or plain UTF-8 text
    // ("txt"); the window keeps its text. False, after a message, when the file could not be written.
    bool SaveTextQuiet(const QString& path) override;
    // Loads a text file ("txt" or "rtf", case ignored) into the text window, deciphering it first into
    // a private temporary copy when the Load/Save page's "Crypted" box is on. path receives the path
    // read. True when the file was read (an empty file gives an empty text).
    bool LoadTextFileMaybeEnciphered(QString& path) override;
    // The main frame moved: the text window moves by the same distance. Nothing happens while Ctrl is
    // held or without a main frame.
    void FollowFrameMove(bool ctrlHeld) override;
    void OnFrameMoved(bool ctrlHeld) override { FollowFrameMove(ctrlHeld); }
    // The layers take their names from the group headers of the aligned text: group i names layer i
    // (Name, ID and Short name), the other layers get their default names, and the lower pane shows
    // one row per group (at least one).
    void NameLayersFromGroupHeaders();
    // Segmentation marks placed with the mouse in the analysis pane (Ctrl held on this page and the
    // Tables, Synthesis and Bandpass intensity pages). AddMarker adds a mark at `sample` (layer -1:
    // a free mark), keeping the marks sorted, and returns its index. DeleteMarker removes a free mark
    // (a mark bound to a layer stays; -1 does nothing). DragMarker moves a mark to the pane's cursor
    // sample between its neighbours and carries the boundaries the Tables page found near it.
    int AddMarker(uint32_t sample, int start, int end, int layer);
    // A segment [a, b] on the layer pane's current layer (through the Tables page) and its two marks
    // bound to that layer; nothing while the analysis pane hides its marks.
    void AddMarkerPair(uint32_t a, uint32_t b) override;
    // The text window's "Rank" state: the aligned segments carry their numbers.
    bool SegmentNumbersShown() const override { return m_bRank != 0; }
    int m_bRank = 0;
    void DeleteMarker(int mark) override;
    void DragMarker(int mark);
    // Plays the sound between the two marks around the pane's cursor sample, the shown range's ends
    // as outer limits.
    void PlayMarkerInterval() override;
    // The same stretch again and again (at the Play page's speed when the sound plays slow) until
    // Stop or Escape; its bounds are the document's loop bounds.
    void PlayMarkerIntervalLoop();

    // The analysis pane on this page (page_align_analysis_pane.cpp): Ctrl places, drags and
    // deletes free marks, the wheel and Tab play between the marks, the selection plays slow.
    bool OnAnalysisCtrlPress(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool OnAnalysisRightPress(CQuavelonView& view, bool ctrl) override;
    void OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool OnAnalysisWheel(CQuavelonView& view, int delta, Qt::KeyboardModifiers modifiers) override;
    bool OnAnalysisKey(CQuavelonView& view, int key, Qt::KeyboardModifiers modifiers) override;
    bool AnalysisPlaysSlow() const override { return true; }
    bool AnalysisKeepsFront() const override { return true; }
    // The marks on the pane for the other mark pages (IAlignPageLink).
    bool PlacePaneMark(CQuavelonView& view, const PaneMouseEvent& event, bool synthesis) override;
    void TrackPaneMark(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool PlayIntervalKey(CQuavelonView& view, int key) override;
    // The rest of the page's link (alignment/ui/page_align_link.cpp).
    void EnsurePageCreated() override { EnsureCreated(); }
    bool HasTextWindow() const override { return m_pTextWindow != nullptr; }
    void HideTextWindowOnly() override;
    QString TextWindowText() const override;
    void SetTextWindowText(const QString& text) override;
    bool TextWindowEmpty() const override;
    void SetTextWindowCaret(int position) override;
    int TextWindowScrollPosition() const override;
    void SetTextWindowScrollPosition(int value) override;
    QString TextWindowTitle() const override;
    void SetTextWindowTitle(const QString& title) override;
    QTextEdit* TextWindowEdit() const override;
    bool TextWindowShown() const override { return m_bTextWindowShown != 0; }
    void SetResynthesisMethod(int method) override { m_nResynthesisMethod = method; }
    int PauseSigma() const override { return m_nPauseSigma; }
    void SetPauseSigma(int value) override { m_nPauseSigma = value; }
    int PauseIntensity() const override { return m_nPauseIntensity; }
    void SetPauseIntensity(int value) override { m_nPauseIntensity = value; }

    QString m_strTimeStamp; // the "<TimeStamp>" value of the text file last loaded
    int m_bTextLoaded = 0;  // a text file has been loaded into the window

protected:
    void OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

private:
    QPushButton* m_showButton = nullptr;
    QCheckBox* m_autoSaveCheck = nullptr;
    CLinkOffer<IAlignPageLink> m_alignLinkOffer{this};
};
