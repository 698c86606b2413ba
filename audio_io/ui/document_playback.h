#pragma once
// The playback of one document in the running program: the document's playback engine and the
// interface side the engine reports to. It moves the play cursor of both panes of the document's
// split frame, shows the time being heard in the status bar and the Play page, turns and scrolls
// the panes when the engine asks, and sets the toolbar's Play, Pause and Record buttons.
//
// The object is a child of its document (created on first use), so each document has exactly one
// engine. While a playback runs, its split frame refuses to close: the close stops the playback
// first, and the frame can be closed once the loop has returned.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <memory>

#include "audio_io/playback_engine.h"

class CQuavelonDoc;
class CQuavelonView;
class CWaveView;
class CSplitFrame;
class CLiveDisplay;

class CDocumentPlayback : public QObject, public IPlaybackNotify {
    Q_OBJECT
public:
    // The playback of a document, made on first use; null for a null document.
    static CDocumentPlayback* For(CQuavelonDoc* doc);
    // The playback whose loop runs now, or null.
    static CDocumentPlayback* Playing();

    ~CDocumentPlayback() override;

    CPlaybackEngine& Engine() { return *m_engine; }
    CQuavelonDoc* Document() const { return m_doc; }

    // The document's Play command: the analysis pane's selection, else (zoomed pane) the shown
    // range scrolling, else the lower pane's selection, else from the lower pane's first shown
    // sample to the end of the sound, paging. Ctrl held plays from the first shown sample and
    // shows again the page that was in front.
    void PlayCommand();
    // Plays [start, end) of the sound with both cursors following.
    void PlayRange(uint32_t start, uint32_t end);
    // Plays the sound from the lower pane's first shown sample: scrolling a zoomed analysis pane,
    // else to the end of the sound, turning the lower pane's pages.
    void PlayFromShownStart();
    // The same at speedPercent of the normal speed, the pitch kept (CPlaybackEngine::PlayRangeAtSpeed).
    void PlayRangeAtSpeed(uint32_t start, uint32_t end, int speedPercent);
    // Plays [start, end) resynthesised with the parameter segments and settings, the cursors
    // following the input heard (CPlaybackEngine::PlayResynthesized).
    void PlayResynthesized(uint32_t start, uint32_t end, const std::vector<SEGMENTITEM>& segments,
                           const RESYNTHESISSETTINGS& settings);
    // Plays [start, end) through the resynthesis with what every resynthesised playback reads: the
    // Synthesis page's parameter segments of the document and its Fo range, the Align page's
    // time-scaling method, at speedPercent (the plain time-stretch when the Synthesis page is absent).
    void PlayWithParameterSegments(uint32_t start, uint32_t end, int speedPercent);
    // Plays block n of the block table, the cursors from `origin` (CPlaybackEngine::PlayBlock).
    void PlayBlock(int n, uint32_t origin);
    // Records into the document's sample memory (record = 1) or replays it (0) with the live
    // display in both panes and on the Record page (CPlaybackEngine::RecordWithAnalysis).
    void RecordWithAnalysis(int record, uint32_t start, uint32_t end);
    // Records or replays over [start, end) of the sound (CPlaybackEngine::RecordIntoRange).
    int RecordIntoRange(int record, uint32_t start, uint32_t end);
    // The Stop and Pause commands (the running playback's, or this document's).
    static void Stop(CQuavelonDoc* doc);
    static int TogglePause(CQuavelonDoc* doc);

    // The status bar's note when playback goes to the null device.
    static QString NoSoundOutputText();

    // IPlaybackNotify
    void MovePlayCursors(int64_t from, int64_t to) override;
    void StartPlayTimer(int periodMs) override;
    void ShowCursorTime(uint32_t sample) override;
    void MarkHighlightDuringPlayback(uint32_t sample) override;
    void SetToolbarButtonState(int commandId, int state) override;
    void ClearStepCursor() override;
    void EnableSlowControls() override;
    bool IsPlayPageActive() override;
    uint32_t LowerPaneFirstSample() override;
    uint32_t LowerPaneWidth() override;
    void KillLowerPaneTimer() override;
    void EndSelectionInversion() override;
    bool ScrollLowerPaneTo(uint32_t first) override;
    bool LowerPaneRefresh() override;
    void RefreshPanesAfterPageTurn() override;
    void ScrollLowerPaneToCurrentPosition() override;
    bool IsLanguageLabActive() override;
    bool GetUpperPaneGeometry(UpperPaneGeometry& geometry) override;
    void SetUpperPaneScroll(int offset) override;
    void InvalidateWaveStrip() override;
    void ShowWholeSound() override;
    bool IsCursorOverLabelDlg() override;
    void SetLabelDlgPlaying(bool continueForm) override;
    void BeginLiveDisplay(uint32_t screenStart, uint32_t screenFrames) override;
    void DrawLiveRange(uint32_t from, uint32_t to) override;
    void ShowElapsedTime(uint64_t samples) override;
    void UpdateLevelMeters(const uint8_t* data, uint32_t bytes) override;
    void EndLiveDisplay() override;
    int ResynthesisMethod() override;
    void EnableResynthesisMethods(bool enable) override;
    void SynthesisCurvesWritten(const SYNTHESISCURVES& curves) override;
    bool PeriodMarksLocked() override;
    std::function<std::vector<int32_t>(uint32_t, uint32_t, uint32_t)> FollowedFZero() override;
    bool TextTrackingOn() override;
    void ResetTextTracking() override;
    void TrackPlaybackInText(int64_t position) override;
    void RunVideo() override;
    bool VideoSoundtrackFormat(SoundtrackFormat& format) override;
    bool VideoSoundtrack(uint32_t start, uint32_t end, const SoundtrackFormat& format,
                         std::vector<uint8_t>& pcm) override;
    void GreyTextItemsFrom(int64_t sample) override;
    // Draws the frames that arrived since the last draw; `force` draws at once, else at most every
    // 100 ms (each draw rebuilds the waveform summary of the growing sound).
    void FlushLiveDisplay(bool force);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the document's sound is the section of a loaded video whose own sound is audible.
    bool VideoSoundAudible() const;
    // The audio format of the media file last probed for its own soundtrack (an empty path: none).
    QString m_strProbedMedia;
    SoundtrackFormat m_probedFormat;
    explicit CDocumentPlayback(CQuavelonDoc* doc);
    CSplitFrame* Frame() const;
    CQuavelonView* AnalysisView() const;
    CWaveView* LayerView() const;
    // Runs one of the engine's loops with the status bar's note and the close guard around it.
    template <class Loop> void Run(Loop loop);

    CQuavelonDoc* m_doc;
    std::unique_ptr<CPlaybackEngine> m_engine;
    QPointer<CSplitFrame> m_guardedFrame;
    // The live display: frames [m_nLiveDrawn, m_nLivePending) wait to be drawn.
    uint32_t m_nLiveDrawn = 0;
    uint32_t m_nLivePending = 0;
    qint64 m_nLastLiveDraw = 0;
    // The columns of the live display over the analysis pane, while a take or a replay runs.
    QPointer<CLiveDisplay> m_liveDisplay;
    // The pane's own spectrogram mode while a take draws the Record page's choice (-1: none kept).
    int m_nPaneSpectroMode = -1;
    // The sound's spectrum frame length while a take draws its spectrogram at the Record page's
    // bandwidth (0: none kept).
    uint32_t m_nSavedSpectrumSize = 0, m_nSavedSpectrumSizeLog2 = 0;

public:
    // The live display's layer, or null when none runs (tests read its columns).
    CLiveDisplay* LiveDisplay() const;
};
