#pragma once
// The playback engine of a sound buffer: opens the wave output device on a stretch of the sample
// memory, keeps the play cursors on the sample being heard through a small notification interface,
// pauses, resumes and stops, and closes the devices again. It also holds the device state machine
// that recording shares (play state 1 recording, 2 idle, 3 paused, 4 playing, kept in the buffer's
// m_nPlayState) and sets the states of the toolbar's Record, Stop, Pause, Play and Synthesize
// buttons through the same interface.
//
// Every playback is a loop on the interface thread inside one call: it processes events through
// qv::LongOperation (Escape or a cancel request ends it), polls the device position and reports
// the cursor. The device callbacks run on the audio thread and only store into atomics of the
// engine; the loop moves them into g_StopSound and g_RecordBufferFull. One playback runs at a time
// in the process: a second call while one runs returns at once (and resumes a paused one).
#include "audio_io/transport_commands.h"
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <functional>
#include <vector>

#include "app/audio_buffer.h"
#include "audio_io/column_span.h"
#include "platform/wave_device.h"

struct SYNTHESISCURVES;

namespace qv {
class LongOperation;
}
struct SEGMENTITEM;
struct RESYNTHESISSETTINGS;
struct FRAMETARGETS;

// Main toolbar command ids and their button states.
constexpr int ID_TOOLBAR_SYNTHESIZE = 135;
constexpr int TOOLBAR_PRESSED = 6;  // enabled and pressed
constexpr int TOOLBAR_RELEASED = 4; // enabled

// The play states of the sound buffer's m_nPlayState.
constexpr uint32_t PLAYSTATE_RECORDING = 1;
constexpr uint32_t PLAYSTATE_IDLE = 2;
constexpr uint32_t PLAYSTATE_PAUSED = 3;
constexpr uint32_t PLAYSTATE_PLAYING = 4;

// What the engine tells the panes and pages while it plays. The interface implements it; every
// call comes on the interface thread. The defaults do nothing, so a headless caller needs none.
class IPlaybackNotify {
public:
    virtual ~IPlaybackNotify() = default;
    // The play cursor of both panes moves from one sample position to another; -1 means none (a
    // first draw has from = -1, the final erase to = -1).
    virtual void MovePlayCursors(int64_t from, int64_t to) {}
    // The Play page's cursor-position label.
    virtual void ShowCursorTime(uint32_t sample) {}
    // The position being heard, for marking a highlight during playback.
    virtual void MarkHighlightDuringPlayback(uint32_t sample) {}
    // A main toolbar button's state (TOOLBAR_PRESSED or TOOLBAR_RELEASED).
    virtual void SetToolbarButtonState(int commandId, int state) {}
    // The Play page erases its video-step cursor; re-enables its slow-playback controls.
    virtual void ClearStepCursor() {}
    virtual void EnableSlowControls() {}
    // A loaded video stops.
    virtual void StopVideo() {}
    // A loaded video whose own sound is audible: what a plain playback plays is that sound, heard at
    // the track's own quality. VideoSoundtrackFormat gives the track's own format (its rate and
    // channels, 1 or 2; 8, 16, 24 or 32 bits, a float track as 32-bit samples); false when the video is
    // muted or the sound is not its section. VideoSoundtrack gives the soundtrack over the time of
    // frames [start, end) of the sound, decoded in `format`; false when it yields nothing.
    struct SoundtrackFormat {
        uint32_t rate = 0, channels = 0, bits = 0;
    };
    virtual bool VideoSoundtrackFormat(SoundtrackFormat& format) { return false; }
    virtual bool VideoSoundtrack(uint32_t start, uint32_t end, const SoundtrackFormat& format,
                                 std::vector<uint8_t>& pcm)
    {
        return false;
    }
    // The label editor: whether the mouse pointer rests over it, and its play button's form.
    virtual bool IsCursorOverLabelDlg() { return false; }
    virtual void SetLabelDlgPlaying(bool continueForm) {}
    // Whether the Play page is the setup sheet's active page (block playback shows its label then).
    virtual bool IsPlayPageActive() { return false; }
    // The upper pane's play timer (block playback).
    virtual void StartPlayTimer(int periodMs) {}
    // After recording over a range of a sound: the lower pane shows the whole sound from sample 0.
    virtual void ShowWholeSound() {}

    // Playback through the resynthesis engine. The time-scaling method the Align page's buttons
    // choose (0 overlap-add, 1 period by period, 2 phase vocoder), and those buttons disabled while
    // the resynthesis plays.
    virtual int ResynthesisMethod() { return 0; }
    virtual void EnableResynthesisMethods(bool enable) {}
    // The targets an overlap-add resynthesis wrote per analysis frame over the range it played,
    // for the analysis pane's synthesis curves.
    virtual void SynthesisCurvesWritten(const SYNTHESISCURVES& curves) {}
    // The user has locked the period marks (the Lens page's "Lock"): the resynthesis leaves them.
    virtual bool PeriodMarksLocked() { return false; }
    // The Fo an overlap-add resynthesis follows (RESYNTHESISSETTINGS::frameFZero): the Fo the
    // document's analysis pane shows; empty (the engine's own analysis) without a pane.
    virtual std::function<std::vector<int32_t>(uint32_t, uint32_t, uint32_t)> FollowedFZero() { return {}; }
    // The Align page's text window following the segment heard: whether it is on, a fresh start,
    // and the position heard (samples).
    virtual bool TextTrackingOn() { return false; }
    virtual void ResetTextTracking() {}
    virtual void TrackPlaybackInText(int64_t position) {}
    // A loaded video is shown, its own sound muted, to follow the resynthesis.
    virtual void RunVideo() {}
    // The text items of the upper pane from this sample on are drawn grey (the part not heard yet);
    // -1 gives every item its own colour again.
    virtual void GreyTextItemsFrom(int64_t sample) {}

    // Paging playback. The lower pane's first visible sample and visible width in samples (0: no
    // pane, nothing pages); its timer and selection inversion end before the playback.
    virtual uint32_t LowerPaneFirstSample() { return 0; }
    virtual uint32_t LowerPaneWidth() { return 0; }
    virtual void KillLowerPaneTimer() {}
    virtual void EndSelectionInversion() {}
    // Scrolls the lower pane to show from `first`; true when it pulled the range back at the end.
    virtual bool ScrollLowerPaneTo(uint32_t first) { return false; }
    // The lower pane's Refresh setting: repaint both panes after each page turn.
    virtual bool LowerPaneRefresh() { return false; }
    virtual void RefreshPanesAfterPageTurn() {}
    // The lower pane shows its current position again after a playback.
    virtual void ScrollLowerPaneToCurrentPosition() {}
    // Whether the language-lab page is the setup sheet's active page: its lesson windows keep their
    // own scrolling, and its model playback starts at the sound's first sample.
    virtual bool IsLanguageLabActive() { return false; }

    // Scrolling playback: the upper pane's shown range [begin, end), its curve width at the current
    // zoom, left margin and visible curve width in pixels, zoom factor and scroll offset.
    struct UpperPaneGeometry {
        uint32_t begin = 0, end = 0;
        int curveWidth = 0, leftMargin = 0, visibleWidth = 0, zoom = 1, scrollOffset = 0;
        // A mirrored pane draws its first sample at the right end of its zoomed picture.
        bool rightToLeft = false;
        int maxScrollOffset = 0;
    };
    virtual bool GetUpperPaneGeometry(UpperPaneGeometry& geometry) { return false; }
    // Sets the upper pane's scroll offset and repaints its curve area.
    virtual void SetUpperPaneScroll(int offset) {}
    // Repaints the lower pane's waveform strip.
    virtual void InvalidateWaveStrip() {}

    // The live display of a recording or a replay. A screen shows frames [screenStart,
    // screenStart + screenFrames) of the sound; a new screen starts empty.
    virtual void BeginLiveDisplay(uint32_t screenStart, uint32_t screenFrames) {}
    // Frames [from, to) arrived (or were replayed): the panes draw them.
    virtual void DrawLiveRange(uint32_t from, uint32_t to) {}
    // The Record page's elapsed time and level meters (the newest frames, at most 1024 bytes).
    virtual void ShowElapsedTime(uint64_t samples) {}
    virtual void UpdateLevelMeters(const uint8_t* data, uint32_t bytes) {}
    // The live display ends: meters to 0, the panes show the sound as usual again.
    virtual void EndLiveDisplay() {}
};

// The pages a zoomed upper pane turns while a position passes them (scrolled playback, a range drawn
// in place): the visible columns [offset, offset + visibleWidth) of the unmirrored picture. A page is
// turned once the position's column passes the visible part, so the newest column is always shown. A
// mirrored pane draws its first sample at the right end of its picture and gets the offset of the
// same page there.
//
// A sample's column is the one the pane draws it in, and the one the live columns of a take put it
// in (ColumnSpan over the shown range and the curve width).
struct UpperPanePages {
    IPlaybackNotify::UpperPaneGeometry pane;
    int offset = 0;
    // The shown range over the pane's curve width.
    ColumnSpan Span() const;
    // The unmirrored column of a sample of the shown range.
    int Column(uint64_t position) const;
    // The first sample of the visible part the pane shows now.
    uint32_t FirstVisible() const;
    // Starts on the page that holds `start`: the pane's own, or a later one, else the first.
    void Start(uint32_t start);
    // Turns as many pages as the position has passed; nothing outside the shown range.
    void Follow(uint64_t position);
    // Turns as many pages as the unmirrored column has passed; nothing for a column off the picture.
    void FollowColumn(int column);
    // A take drawn in place from `start` whose frames up to `drawn` have arrived: the pages follow its
    // newest whole column (the one before the column that holds `drawn`), never one before the
    // column of `start`.
    void FollowTake(uint64_t drawn, uint32_t start);
    // The pane's scroll offset of the current page.
    int PaneOffset() const;
};

// One engine per sound buffer; it must not outlive the buffer, and must not be destroyed while one
// of its loops runs (IsBusy()).
class CPlaybackEngine {
public:
    explicit CPlaybackEngine(CAudioBuffer& audio, IPlaybackNotify* notify = nullptr);
    ~CPlaybackEngine();
    CPlaybackEngine(const CPlaybackEngine&) = delete;
    CPlaybackEngine& operator=(const CPlaybackEngine&) = delete;

    void SetNotify(IPlaybackNotify* notify);

    // Plays frames [start, end) of the sound with following cursors; returns when the range has been
    // heard, on Escape, on a cancel request or on Stop. Returns at once when there is no sound, the
    // range is empty or a playback runs (a paused one is resumed).
    void PlayRange(uint32_t start, uint32_t end);
    // Plays frames [start, end) at speedPercent (15..400) of the normal speed with the pitch kept:
    // through the resynthesis engine (PlayResynthesized, the parameter segments left aside) by the
    // method the notify interface names, as 16-bit mono. A speed of 91..109 %, or a sound of more
    // than 16 bits, plays through PlayRange.
    void PlayRangeAtSpeed(uint32_t start, uint32_t end, int speedPercent);
    // Plays frames [start, end) through the resynthesis engine (synthesis/resynthesis.h) with the
    // parameter segments and settings given: the device loops over a ring of four quarter-second
    // blocks of 16-bit mono output that this loop refills ahead of it, and the cursors follow the
    // input sample being heard. Returns 1 when the playback ran, 0 when there is no sound, the range
    // is empty, a playback runs, or the engine or the device could not start (text in the buffer's
    // error text). Ends at the end of the output, on Escape, on a cancel request or on Stop. While it
    // plays, a zoomed upper pane scrolls and the lower pane turns its pages with the cursor, a video
    // follows, the Align page's text follows the segment heard and its method buttons are disabled;
    // stopped over the label editor, the next playback resumes where this one stopped.
    // With m_bSoundOnly set, the whole output is computed first and the device started on it; the
    // call returns at once, the sound going on until it ends, Stop or the next playback.
    // (resynthesized_playback.cpp)
    int PlayResynthesized(uint32_t start, uint32_t end, const std::vector<SEGMENTITEM>& segments,
                          const RESYNTHESISSETTINGS& settings);
    // Plays from the lower pane's first visible sample to the end of the sound, turning the lower
    // pane's pages as the cursor passes.
    void PlayFromScreenStart();
    // Plays the upper pane's shown range from its first visible column, scrolling the zoomed pane.
    void PlayScrolling();
    // Plays block n (0..998) of the main frame's block table; cursors at origin + samples played.
    void PlayBlock(int n, uint32_t origin);
    // The Stop command: asks the running loop to end.
    void StopPlayRecord();
    // The Pause command: pauses or resumes; 0 when nothing runs.
    int TogglePause();
    // Closes whatever device is open and returns to idle.
    void CloseWaveDevices();
    // Ends the running playback or take and closes its devices; run by the sound buffer before its
    // sample memory moves and when the document's window closes.
    void StopDevicesUsingMemory();
    // Starts the output device on [start, end) or resumes a paused playback; 1 on success (also when
    // nothing had to be done), 0 on failure with the buffer's error text filled in.
    int OpenPlayback(uint32_t start, uint32_t end);
    // Starts the input device into the sample memory: the whole memory from start when start equals
    // end, else over [start, end) of an existing sound; same results as OpenPlayback.
    int OpenRecording(uint32_t start, uint32_t end);

    // Records (record = 1) into the sample memory, or replays (0), frames [start, end) with the live
    // display: the screen of m_nLiveDisplaySeconds pages as the position passes it, the elapsed time
    // and the level meters follow. Record modes of the buffer's m_nRecordMode: 1 stops when the
    // memory is full, 2 starts again at `start` when it is full, 3 stops when the first screen is
    // full. Pause holds the device and continues at the frame where it stopped; Stop, Escape and a
    // cancel request end it. The sound's length becomes what was recorded (the whole memory after a
    // loop has wrapped). Returns at once without sample memory, for start == end, or while a loop
    // runs; every device opened is closed before it returns.
    void RecordWithAnalysis(int record, uint32_t start, uint32_t end);
    // Records (1) or replays (0) over [start, end) of an existing sound, which keeps its length;
    // 1 when the loop ran, 0 when the device could not start (text in the buffer). The live display
    // is drawn in place over the upper pane (LiveInPlace); as the position passes them, a zoomed
    // upper pane scrolls (its offset comes back at the end) and the lower pane turns its pages.
    int RecordIntoRange(int record, uint32_t start, uint32_t end);

    // The open device's position in frames; false when no device is open or the query failed.
    bool GetDevicePosition(uint32_t& samples);
    // Moves the device callbacks' reports into g_StopSound (output done) and g_RecordBufferFull
    // (input buffer full). The loops call it every pass.
    void PollDeviceFlags();

    // Opens the input device of the takes to memory instead of qv::WaveInDevice::Open (a device of
    // the tests' own, such as one that fails during the take); empty: the selected device.
    using InputDeviceOpener = std::function<std::unique_ptr<qv::WaveInDevice>(
        uint32_t device, const WAVEFORMATEX& format, uint32_t* code, QString* text)>;
    static void SetInputDeviceOpener(InputDeviceOpener opener);

    // True while a playback loop runs anywhere in the process.
    static bool IsBusy();
    // False when playback goes to the null device (no sound card, or chosen): the interface says
    // there is no sound output.
    static bool HasSoundOutput();
    // True while the open output device is not a sound card.
    bool PlayingSilently() const;

    uint32_t PlayState() const { return m_audio.m_nPlayState; }
    uint32_t PausedFrom() const { return m_audio.m_nResumePlayState; }

    // Members the recording and the pages read or set.
    bool m_bPaging = false;         // set while paging playback runs
    bool m_bRecordStop = false;     // set by StopPlayRecord, polled by the recording loops
    bool m_bRangeRecording = false; // recording over part of an existing sound
    uint32_t m_nChannelOffset = 0;  // 1 when the right channel of a stereo sound is chosen for display
    uint32_t m_nRecordStart = 0;    // the record range given to OpenRecording
    uint32_t m_nRecordEnd = 0;
    uint32_t m_nResumePosition = 0;     // the label editor's resume position (a sample index)
    bool m_bResume = false;             // the label editor continues from m_nResumePosition
    bool m_bPlayedToEnd = false;        // the last range playback was heard to its end (not Escape,
                                        // Stop or a failure): a loop plays it again
    bool m_bSoundOnly = false;          // PlayResynthesized starts the sound and returns at once
    // After a resynthesised playback: the range start less half a second (the start itself when it
    // is nearer the sound's start), where a caller shows the lower pane from.
    uint32_t m_nFirstSampleToShow = 0;
    uint32_t m_nLiveDisplaySeconds = 5; // seconds per screen of the live display (3..10)
    // What the live display shows: spectrogram mode (0 off, 1 black and white, 2 palette, 3 colour),
    // the frame length of its spectrum (a power of two), waveform, Fo, intensity and cursor.
    int m_nLiveSpectroMode = 0;
    uint32_t m_nLiveFrameLength = 512;
    bool m_bLiveWave = true, m_bLiveFZero = true, m_bLiveIntensity = true, m_bLiveCursor = true;
    // True while a looping take runs: its screen scrolls by whole seconds once the first screen is
    // full, and the display shows no Fo or intensity (their analysis would be run again each second).
    bool LiveScrolling() const { return m_bLiveScrolling; }
    // True while RecordIntoRange runs: the live display is drawn in place over the upper pane's shown
    // range, from the range's start (BeginLiveDisplay gets that start), and a zoomed pane scrolls as
    // the position passes its visible part.
    bool LiveInPlace() const { return m_bLiveInPlace; }
    // True while a range of the sound is replayed in place (RecordIntoRange without recording): the
    // display follows it with the Fo steps reached.
    bool LiveReplayInPlace() const { return m_bLiveInPlace && !m_bLiveRecording; }

private:
    // Hands the targets an overlap-add resynthesis of [start, end) wrote to the interface.
    void ReportSynthesisCurves(const RESYNTHESISSETTINGS& settings, uint32_t start, uint32_t end,
                               const std::vector<FRAMETARGETS>& frames);
    static void OutputCallback(void* device, unsigned message, uintptr_t instance);
    static void InputCallback(void* device, unsigned message, uintptr_t instance);
    void SetButton(int id, int state);
    void ResumePausedPlayback();
    void SetError(uint32_t code, const QString& text);
    // False when the sample memory the device reads was moved or resized since the device started.
    bool MemoryUnchanged() const;
    // The loop shared by RecordWithAnalysis and RecordIntoRange once the device runs.
    void RunLiveLoop(int record, uint32_t start, uint32_t end, int mode, bool paging);
    // A range drawn in place: once `position` passes the lower pane's right edge, the lower pane
    // turns its page by its visible width (as far as the memory reaches).
    void PageLowerPanePast(uint32_t position);
    static void SetBusy(bool busy);
    // The opening shared by the range playbacks: a sound, no playback running (Play during a paused
    // playback resumes it), a non-empty range and the long operation started in `operation`. True
    // when the engine is now busy with this playback.
    bool BeginRangePlayback(uint32_t start, uint32_t end, std::optional<qv::LongOperation>& operation);
    // Opens the chosen output device on `bytes` bytes at `data` in the sound's format and starts it;
    // false with the buffer's error text on failure (the device is closed again).
    bool OpenOutputOn(char* data, uint32_t bytes);
    // The loop of a running range playback: the cursors follow start + samples heard x speed / 100
    // until end, Escape, a stop or the device's done report; then the devices close.
    void FollowRangePlayback(qv::LongOperation& operation, uint32_t start, uint32_t end, int speedPercent);

    CAudioBuffer& m_audio;
    IPlaybackNotify* m_notify;
    std::unique_ptr<qv::WaveOutDevice> m_out;
    std::unique_ptr<qv::WaveInDevice> m_in;
    std::atomic<int> m_outputDone{0};
    std::atomic<int> m_inputFull{0};
    uint32_t m_dwPlayBytesRecorded = 0; // the sound's length, kept while the header plays
    bool m_bLiveScrolling = false;
    bool m_bLiveInPlace = false;
    bool m_bLiveRecording = false;
    WAVEHDR m_resynthHeader{};          // the looping header over the resynthesis ring
    std::vector<int16_t> m_soundOnlyOutput; // the whole output a sound-only resynthesis plays
    std::vector<uint8_t> m_videoSoundtrack; // the video's own sound a plain playback plays
    // The rate the output device plays that soundtrack at when it is not the sound's own (0 when the
    // device plays the sound's format): the device position is mapped to the sound's frames.
    uint32_t m_nSoundtrackRate = 0;
    // Puts the video's soundtrack over [start, end) on the header, in its own format when the output
    // device takes it (preferOwn), else in the sound's; `format` receives the device format. False
    // when the video's sound is not what plays.
    bool PrepareVideoSoundtrack(uint32_t start, uint32_t end, bool preferOwn, WAVEFORMATEX& format);
    bool m_bSoundOnlyPlaying = false;       // that output is on the device, no loop watching it
    // Ends a sound-only output still on the device (before another playback, on Stop).
    void EndSoundOnlyOutput();
    const uint8_t* m_lockedBase = nullptr;
    uint32_t m_lockedSize = 0;
};
