#pragma once
// The MIDI page: the Fo curve of the shown range played as MIDI notes (rendered by the General MIDI
// synthesizer into the program's own sound output) or saved as a MIDI file, a note readout under
// the pointer, and the "Filtering" group, which plays the sound through a band filter.
#include <QPointer>
#include <vector>

#include "app/ui/setup_page.h"
#include "synthesis/midi_notes.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class CQuavelonDoc;
class CQuavelonView;

// The 128 General MIDI program names, in program order.
extern const char* const kGeneralMidiInstruments[128];

class CPageMidi : public CSetupPage {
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
    int m_bPlaying = 0;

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
    // The pass-type commands: set the edges the type fixes and the preset readout.
    void OnPassType(int pass);
    void OnFilterType(int type);

    // What the readouts show (for the panes and tests).
    QString NoteEnglishText() const;
    QString NoteFrenchText() const;

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    void OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event) override;

private:
    void UpdateLabels();
    void UpdateFilterControls();
    // The samples [begin, end) of the scope; false when there is no sound.
    bool ScopeRange(CQuavelonDoc& doc, uint32_t& begin, uint32_t& end) const;

    QPointer<QComboBox> m_instrument;
    QPointer<QSpinBox> m_measure, m_octave, m_order, m_ripple;
    QPointer<QCheckBox> m_markers;
    QPointer<QSlider> m_tempo, m_volume, m_low, m_high, m_preset;
    QPointer<QLabel> m_tempoLabel, m_volumeLabel, m_lowLabel, m_highLabel, m_presetLabel;
    QPointer<QLabel> m_english, m_french, m_time;
    QPointer<QLineEdit> m_device;
    QButtonGroup* m_rules = nullptr;
    QButtonGroup* m_scopes = nullptr;
    QButtonGroup* m_filterTypes = nullptr;
    QButtonGroup* m_passTypes = nullptr;
};
