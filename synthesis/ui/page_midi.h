#pragma once
// The MIDI page: the Fo curve of the shown range played as MIDI notes (rendered by the General MIDI
// synthesizer into the program's own sound output) or saved as a MIDI file, a note readout under
// the pointer, and the "Filtering" group, which plays the sound through a band filter.
#include <QPointer>
#include <vector>

#include "app/ui/link_registry.h"
#include "app/ui/links/midi_filter_link.h"
#include "app/ui/setup_page.h"
#include "synthesis/midi_notes.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QFrame;
class QPushButton;
class QScrollBar;
class QSlider;
class QSpinBox;
class CQuavelonDoc;
class CQuavelonView;
struct RESYNTHESISSETTINGS;

// The 128 General MIDI program names, in program order.
extern const char* const kGeneralMidiInstruments[128];

class CPageMidi : public CSetupPage, public IMidiFilterLink {
    Q_OBJECT
public:
    explicit CPageMidi(QWidget* parent = nullptr);
    ~CPageMidi() override;

    // Settings of the notes and their playback.
    uint32_t m_nMeasure = 100;
    int m_nOctaveShift = 0;
    int m_nNoteRule = MIDIRULE_LAST;
    int m_bUseMarkers = 0;
    int m_nInstrument = 0;
    int m_nChannel = 0;
    uint32_t m_nTempo = 100;
    uint32_t m_nVolume = 70;
    int m_nScope = 2; // 0 the selection ("Block"), 1 the shown range ("Screen"), 2 the whole sound ("Buffer")
    // Filter settings.
    uint32_t m_nFilterType = 0; // 0 Phase, 1 Butterworth, 2 Tchebytcheff, 3 Whisper
    int m_nPassType = 1;        // 0 low-pass, 1 band-pass, 2 high-pass
    uint32_t m_nLowCutHz = 0;
    uint32_t m_nHighCutHz = 5500;
    int m_nFilterOrder = 8;
    uint32_t m_nRipple = 30; // tenths of a dB
    int m_nPresetIndex = 0;
    int m_bFilteredPlayback = 0;
    int m_bDynamicFilter = 0; // "Dynamic": the filtered sound streams block by block (no Save then)
    int m_bPlaying = 0;
    // The sound tools: repeat count of "Copy", the "Synthe" check, the locked range of the sustained
    // voice ("Lock" with Ctrl takes the analysis pane's selection), the voice's locks and the Fo bridge.
    uint32_t m_nBlockRepeat = 10;
    int m_bSynthe = 0;
    int m_bLock = 0;
    uint32_t m_nGrainStart = 0, m_nGrainEnd = 0;
    int m_bMidiLockFZero = 0;
    int m_bMidiLockIntensity = 0;
    int m_bFoContinuous = 1;
    int m_bSpectroScale = 0; // the readout reads the spectrogram's scale instead of the Fo
    // The pointer and the grain window: the last cursor sample (with its flag and channel, stored by
    // the panes' pointer moves), the window [cursor - a, cursor + a] around the cursor that the
    // scroll bars copy into the locked range, the locked cursor of the scroll bar under the window,
    // and the window's values (the half width a is the window frame's width in dialog units times
    // m_nWindowPercent / 100 samples).
    uint32_t m_nCursorSample = 0;
    int m_bCursorSet = 0;
    int m_nCursorChannel = 0;
    uint32_t m_nSelectionStart = 0, m_nSelectionEnd = 0;
    uint32_t m_nLockedCursor = 0;
    int m_nWindowMax = 500;
    int m_nWindowValue = 100;
    int m_nWindowPercent = 160;
    // Folded state of the two groups (profile section "Midi", keys "Midi" and "Filter").
    int m_bMidiGroupOpen = 0;
    int m_bFilterGroupOpen = 0;

    std::vector<MIDINOTE> m_notes;

    // Rebuilds the note list from the active analysis pane; false when nothing can be built.
    bool BuildNotes();
    // Plays the notes (and first writes them to a file chosen by the user when `save`); returns
    // whether a run took place.
    bool PlayOrSaveMidi(bool save);
    // Writes the notes to `path` and plays nothing; false with a message shown when it fails.
    bool SaveMidiTo(const QString& path);
    // Plays the sound of the scope through the chosen filter.
    bool PlayFiltered();
    // The readout of the note under a sample of the shown range.
    void ShowNoteAtPointer(uint32_t sample);
    // The cursor readouts: the time of `sample` (of the locked cursor while Lock is on) and the
    // times of the grain window's edges around it; the window becomes the stored selection pair.
    void ShowCursorPosition(uint32_t sample);
    // Called after each cursor move; nothing to do.
    void OnCursorMoved() {}
    // The grain window's scroll bars: the locked cursor (1896), the window percent (1894) and the
    // value (1895, shown reversed). The first two copy the window into the locked range.
    void OnCursorScroll(int position);
    void OnWindowPercentScroll(int position);
    void OnWindowValueScroll(int position);
    // The half width of the grain window in samples.
    uint32_t WindowHalfWidth() const;
    // The pass-type commands: set the edges the type fixes and the preset readout.
    void OnPassType(int pass);
    void OnFilterType(int type);
    // "Lock": with `ctrl` and no locked range the analysis pane's selection becomes the locked range
    // and "Generate" is enabled; otherwise the locked range is cleared and "Generate" disabled.
    void OnLock(bool checked, bool ctrl);
    // "Generate": the locked range played through the resynthesis engine.
    bool PlayGenerated();
    // "Sine": the selection played as a sustained voice, one grain of the locked range (or of the
    // selection's middle) repeated at the pitch and level of the frames.
    bool PlayMidiVoice();
    // "Copy": the selection replaced by the Play page's selected block, m_nBlockRepeat times.
    void CopyBlock();
    // "Save" of the Filtering group: the filtered sound of the scope as a WAVE file, with the
    // panes' image beside it; false (with a message) when nothing was written.
    bool SaveFilteredTo(const QString& path);
    bool SaveFiltered();
    // The Spectro page's stereo filtering (IMidiFilterLink): the filter as a "Phase" band, and a
    // pass of a sound's analysis channel through the resynthesis player with the filter switched on
    // (m_bFilteredPlayback set while it runs), its output kept in the sound's processed block.
    void SwitchOnBandFilter(uint32_t lowHz, uint32_t highHz) override;
    bool PlayThroughFilter(CQuavelonDoc& doc, uint32_t begin, uint32_t end) override;
    // "Save" of the sound tools: the shown range resynthesised with the Synthesis page's parameter
    // segments as a WAVE file, with the panes' image beside it.
    bool SaveSynthesized();
    // Folds or unfolds a group (0 "MIDI playback", 1 "Filtering") and stores the state.
    void ShowGroup(int group, bool open);

    // What the readouts show (for the panes and tests).
    QString NoteEnglishText() const;
    QString NoteFrenchText() const;

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    void OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool OnLayerMouseMove(CWaveView& view, const PaneMouseEvent& event) override;

private:
    void UpdateLabels();
    // The grain window: frame 1893 with its scroll bars and readouts 1897-1899.
    QWidget* CreateGrainWindow();
    // The window around the cursor copied into the locked range ("Generate" follows it).
    void LockWindow();
    void UpdateFilterControls();
    // The samples [begin, end) of the scope; false when there is no sound.
    bool ScopeRange(CQuavelonDoc& doc, uint32_t& begin, uint32_t& end) const;
    // The filtered sound of [begin, end) rendered at once, with the input frame of each output sample
    // when they differ; false (with the text) when nothing could be rendered.
    bool RenderFiltered(CQuavelonDoc& doc, uint32_t begin, uint32_t end, std::vector<int16_t>& samples,
                        std::vector<uint32_t>& sourceFrames, QString& error) const;
    // The Phase method's settings for the filter type chosen.
    RESYNTHESISSETTINGS FilterSettings(CQuavelonDoc& doc) const;

    QPointer<QComboBox> m_instrument;
    QPointer<QSpinBox> m_measure, m_octave, m_order, m_ripple;
    QPointer<QCheckBox> m_markers;
    QPointer<QSlider> m_tempo, m_volume, m_low, m_high, m_preset;
    QPointer<QLabel> m_tempoLabel, m_volumeLabel, m_lowLabel, m_highLabel, m_presetLabel;
    QPointer<QLabel> m_english, m_french, m_time;
    QPointer<QLineEdit> m_device;
    QPointer<QPushButton> m_generate, m_filterSave;
    QPointer<QLabel> m_repeatLabel, m_orderLabel, m_rippleLabel;
    QPointer<QSlider> m_repeat;
    QPointer<QCheckBox> m_syntheCheck, m_lockCheck, m_lockFo, m_lockInt, m_foCont, m_spectroScale, m_dynamic;
    QPointer<QWidget> m_midiGroup, m_filterGroup;
    QPointer<QFrame> m_grainFrame;
    QPointer<QScrollBar> m_cursorBar, m_percentBar, m_valueBar;
    QPointer<QLabel> m_windowStart, m_windowCursor, m_windowEnd;
    int m_nLastPointerY = -1;
    QButtonGroup* m_rules = nullptr;
    QButtonGroup* m_scopes = nullptr;
    QButtonGroup* m_filterTypes = nullptr;
    QButtonGroup* m_passTypes = nullptr;
    CLinkOffer<IMidiFilterLink> m_filterLinkOffer{this};
};
