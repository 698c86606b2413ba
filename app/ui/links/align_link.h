#pragma once
// What the Align page offers other parts of the program: its aligned text window and the aligned text
// kept in step with it, the settings other pages read or set, and the free segmentation marks placed,
// dragged and deleted with Ctrl on the analysis pane with the playback between marks.
#include <QString>
#include <cstdint>

class CQuavelonView;
class QTextEdit;
struct PaneMouseEvent;

class IAlignPageLink {
public:
    virtual ~IAlignPageLink() = default;
    // Makes the aligned text again from the layers when the text window is shown.
    virtual void RegenerateShownAlignedText() = 0;
    // Puts the text window's caret at the start of the text, nothing selected.
    virtual void ResetTextCaret() = 0;
    // A Ctrl press on the pane places a free mark at the pointer (none when a mark is under it): true when the press was in the curve area.
    virtual bool PlacePaneMark(CQuavelonView& view, const PaneMouseEvent& event, bool synthesis) = 0;
    // A pointer move with Ctrl finds the mark under the pointer, or drags it while the left button is down.
    virtual void TrackPaneMark(CQuavelonView& view, const PaneMouseEvent& event) = 0;
    // Removes a free mark (-1 does nothing).
    virtual void DeleteMarker(int mark) = 0;
    // Plays the stretch between the marks around the pane's cursor.
    virtual void PlayMarkerInterval() = 0;
    // Tab, W and Z over the pane play between the marks: true when the key was one of them.
    virtual bool PlayIntervalKey(CQuavelonView& view, int key) = 0;
    // Builds the page's controls when it has not been shown yet.
    virtual void EnsurePageCreated() = 0;
    // Highlights were created or deleted: the text shown with them is out of date.
    virtual void MarkTextChanged() {}
    // Creates the text window when there is none.
    virtual void EnsureTextWindow() = 0;
    // True when the text window exists.
    virtual bool HasTextWindow() const = 0;
    // Shows (true) or hides the text window with the page's Show/Hide state.
    virtual void ShowTextWindow(bool show) = 0;
    // Hides the text window without changing the page's Show/Hide state.
    virtual void HideTextWindowOnly() = 0;
    // The alignment of the document in front changed since its data file was saved (edits made in the
    // text window, the labelling); a data file's Load offers to save it first.
    virtual bool IsAlignmentModified() const = 0;
    virtual void SetAlignmentModified(bool modified) = 0;
    // The window's character height grows or shrinks by delta (twentieths of a point); nothing
    // without a window.
    virtual void ChangeTextWindowFontHeight(int delta) {}
    // The window's text, empty without a window.
    virtual QString TextWindowText() const = 0;
    // Puts text into the window (nothing without a window).
    virtual void SetTextWindowText(const QString& text) = 0;
    // True when there is a window and its text is empty.
    virtual bool TextWindowEmpty() const = 0;
    // Moves the window's caret (nothing without a window).
    virtual void SetTextWindowCaret(int position) = 0;
    // The window's first visible line, 0 without a window.
    virtual int TextWindowScrollPosition() const = 0;
    // Scrolls the window (nothing without a window).
    virtual void SetTextWindowScrollPosition(int value) = 0;
    // The window's caption, empty without a window.
    virtual QString TextWindowTitle() const = 0;
    // Sets the window's caption (nothing without a window).
    virtual void SetTextWindowTitle(const QString& title) = 0;
    // The window's edit, null without a window.
    virtual QTextEdit* TextWindowEdit() const = 0;
    // The text built from the active document's layers put into the window and re-read from it.
    virtual void RegenerateAlignedText() = 0;
    // Shows the text window when hidden and makes the aligned text again from the layers, keeping
    // the unaligned rest of a loaded text after it.
    virtual void ShowTextWindowAndRegenerate() = 0;
    // A concordance or list hit: the text window shown with the item between its left and right
    // contexts selected (the window's text is built from the layers first when it is empty).
    virtual void ShowHitInTextWindow(const QString& left, const QString& item, const QString& right) = 0;
    // The window's line box of a workbook list shows `line` of `count` rows (nothing without a window).
    virtual void ShowExcelListLine(int line, int count) {}
    // Empties the aligned text, then RegenerateAlignedText.
    virtual void ClearAndRegenerateText() = 0;
    // The aligned text takes the window's text.
    virtual void RereadAlignedText() = 0;
    // Snapshot of the aligned text and the window's text around the writers.
    virtual void SaveTextSnapshot() = 0;
    // Puts the snapshot back.
    virtual void RestoreTextSnapshot() = 0;
    // Writes the window's text to path as RTF or plain text; false after a message when it failed.
    virtual bool SaveTextQuiet(const QString& path) = 0;
    // Loads a text file into the window, deciphered first when asked; path receives the path read.
    virtual bool LoadTextFileMaybeEnciphered(QString& path) = 0;
    // The main frame moved: the text window follows unless Ctrl is held.
    virtual void FollowFrameMove(bool ctrlHeld) = 0;
    // A text window is marked open by the page's Show/Hide state.
    virtual bool TextWindowShown() const = 0;
    // The resynthesis method: 1 period-based, 2 phase vocoder, other values overlap-add.
    virtual void SetResynthesisMethod(int method) = 0;
    // The interval of "Set markers every", ms (0 when the typed text is not a number).
    virtual int MarkerStepMs() const = 0;
    // The spread threshold of the speech/pause labelling.
    virtual int PauseSigma() const = 0;
    // Sets the spread threshold of the speech/pause labelling.
    virtual void SetPauseSigma(int value) = 0;
    // The intensity threshold of the speech/pause labelling.
    virtual int PauseIntensity() const = 0;
    // Sets the intensity threshold of the speech/pause labelling.
    virtual void SetPauseIntensity(int value) = 0;
    // A segment from sample a to b on the layer pane's current layer, with its start and end marks,
    // while the analysis pane shows its marks.
    virtual void AddMarkerPair(uint32_t a, uint32_t b) = 0;
    // The text window numbers the aligned segments (its "Rank" box).
    virtual bool SegmentNumbersShown() const = 0;
    // The corpus conventions of the file the layers were imported from, told by its path, so that the
    // aligned text is built from the layers that corpus's dialect takes.
    virtual void SetCorpusDialectFromName(const QString& path) = 0;
    // The character range [start, end) of segment `segment` of text group `group` in the text window;
    // false, with -1 and -1, when there is no window or the text has no such segment.
    virtual bool FindWindowSegmentText(int group, int segment, int& start, int& end)
    {
        start = end = -1;
        return false;
    }
};
