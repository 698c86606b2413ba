#include "synthesis/ui/page_midi.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/midi_synth.h"
#include "synthesis/band_filters.h"
#include "synthesis/midi_file.h"

const char* const kGeneralMidiInstruments[128] = {
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-Tonk Piano", "Rhodes Piano",
    "Chorused Piano", "Harpsichord", "Clavinet", "Celesta", "Glockenspiel", "Music Box", "Vibraphone", "Marimba",
    "Xylophone", "Tubular Bells", "Dulcimer", "Hammond Organ", "Percussive Organ", "Rock Organ", "Church Organ",
    "Reed Organ", "Accordion", "Harmonica", "Tango Accordion", "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)",
    "Electric Guitar (jazz)", "Electric Guitar (clean)", "Electric Guitar (muted)", "Overdriven Guitar",
    "Distortion Guitar", "Guitar Harmonics", "Acoustic Bass", "Electric Bass (fingered)", "Electric Bass (picked)",
    "Fretless Bass", "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2", "Violin", "Viola", "Cello",
    "Contrabass", "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani", "String Ensemble 1",
    "String Ensemble 2", "Synth String 1", "Synth String 2", "Choir Ahs", "Voice Oohs", "Synth Voice",
    "Orchestra Hit", "Trumpet", "Trombone", "Tuba", "Muted Trumpet", "French Horn", "Brass Section", "Synth Brass 1",
    "Synth Brass 2", "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe", "English Horn", "Bassoon",
    "Clarinet", "Piccolo", "Flute", "Recorder", "Pan Flute", "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
    "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)", "Lead 5 (charang)",
    "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass + lead)", "Pad 1 (new age)", "Pad 2 (warm)",
    "Pad 3 (polysynth)", "Pad 4 (choir)", "Pad 5 (bowed)", "Pad 6 (metallic)", "Pad 7 Halo Pad", "Pad 8 Sweep Pad",
    "SFX1 (rain)", "SFX2 (soundtrack)", "SFX3 (crystal)", "SFX4 (atmosphere)", "SFX5 (brightness)", "SFX6 (goblins)",
    "SFX7 (echoes)", "SFX8 (sci-fi)", "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba", "Bagpipe", "Fiddle", "Shanai",
    "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock", "Taiko Drum", "Melodic Tom", "Synth Drum", "Reverse Cymbal",
    "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet", "Telephone Ring", "Helicopter", "Applause",
    "Gunshot"};

namespace {

QRadioButton* Radio(QButtonGroup* group, int id, const QString& caption, const QString& name, QLayout* layout)
{
    auto* b = new QRadioButton(caption);
    b->setObjectName(name);
    group->addButton(b, id);
    layout->addWidget(b);
    return b;
}

QSlider* Slider(Qt::Orientation o, int low, int high, int tick, const QString& name)
{
    auto* s = new QSlider(o);
    s->setRange(low, high);
    s->setTickInterval(tick);
    s->setTickPosition(QSlider::TicksBelow);
    s->setObjectName(name);
    return s;
}

QPushButton* Button(const QString& caption, const QString& name, const QString& tip)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setToolTip(tip);
    return b;
}

} // namespace

CPageMidi::CPageMidi(QWidget* parent)
    : CSetupPage(PAGE_MIDI, QStringLiteral("MIDI"), QStringLiteral("midi"), QStringLiteral(""), parent)
{
}

CPageMidi::~CPageMidi() = default;

void CPageMidi::OnInitDialog()
{
    auto* top = new QVBoxLayout(this);

    auto* midi = new QGroupBox(QStringLiteral("MIDI playback"));
    auto* grid = new QGridLayout(midi);
    auto* play = Button(QStringLiteral("Play"), QStringLiteral("midiPlay"), QStringLiteral("MIDI playback"));
    auto* stop = Button(QStringLiteral("Stop"), QStringLiteral("midiStop"), QStringLiteral("Stop playback"));
    auto* save = Button(QStringLiteral("Save"), QStringLiteral("midiSave"), QStringLiteral("Save MIDI data"));
    grid->addWidget(play, 0, 0);
    grid->addWidget(stop, 0, 1);
    grid->addWidget(save, 0, 2);
    m_device = new QLineEdit;
    m_device->setReadOnly(true);
    m_device->setObjectName(QStringLiteral("midiDevice"));
    grid->addWidget(m_device, 0, 3, 1, 2);

    m_instrument = new QComboBox;
    m_instrument->setObjectName(QStringLiteral("midiInstrument"));
    m_instrument->setToolTip(QStringLiteral("Select MIDI playback instruments"));
    for (int i = 0; i < 128; ++i)
        m_instrument->addItem(QString::fromLatin1(kGeneralMidiInstruments[i]), i);
    grid->addWidget(m_instrument, 1, 0, 1, 3);

    auto* rules = new QHBoxLayout;
    m_rules = new QButtonGroup(this);
    Radio(m_rules, 0, QStringLiteral("Last"), QStringLiteral("ruleLast"), rules)
        ->setToolTip(QStringLiteral("Use last value of glissando for MIDI notes"));
    Radio(m_rules, 1, QStringLiteral("2/3"), QStringLiteral("ruleTwoThirds"), rules)
        ->setToolTip(QStringLiteral("Use two third value of glissando for MIDI notes"));
    Radio(m_rules, 2, QStringLiteral("Average"), QStringLiteral("ruleAverage"), rules)
        ->setToolTip(QStringLiteral("Use average value of glissando for MIDI notes"));
    Radio(m_rules, 3, QStringLiteral("Marker"), QStringLiteral("ruleMarker"), rules);
    grid->addLayout(rules, 2, 0, 1, 5);

    m_markers = new QCheckBox(QStringLiteral("Markers"));
    m_markers->setObjectName(QStringLiteral("midiMarkers"));
    m_markers->setToolTip(QStringLiteral("Use markers for MIDI notes"));
    grid->addWidget(m_markers, 3, 0);
    m_measure = new QSpinBox;
    m_measure->setRange(10, 2000);
    m_measure->setObjectName(QStringLiteral("midiMeasure"));
    m_measure->setToolTip(QStringLiteral("Select time span for MIDI notes"));
    grid->addWidget(m_measure, 3, 1);
    m_octave = new QSpinBox;
    m_octave->setRange(-5, 5);
    m_octave->setObjectName(QStringLiteral("midiOctave"));
    m_octave->setToolTip(QStringLiteral("Select playbackoctave"));
    grid->addWidget(m_octave, 3, 2);

    m_tempo = Slider(Qt::Horizontal, 10, 300, 20, QStringLiteral("midiTempo"));
    m_tempo->setToolTip(QStringLiteral("Select playback tempo"));
    m_tempoLabel = new QLabel;
    grid->addWidget(m_tempoLabel, 4, 0);
    grid->addWidget(m_tempo, 4, 1, 1, 2);
    m_volume = Slider(Qt::Horizontal, 0, 100, 10, QStringLiteral("midiVolume"));
    m_volume->setToolTip(QStringLiteral("Select playback volume"));
    m_volumeLabel = new QLabel;
    grid->addWidget(m_volumeLabel, 4, 3);
    grid->addWidget(m_volume, 4, 4);

    m_time = new QLabel;
    m_time->setToolTip(QStringLiteral("Display time position of the cursor"));
    m_english = new QLabel;
    m_english->setObjectName(QStringLiteral("noteEnglish"));
    m_english->setToolTip(QStringLiteral("Display value of notes (English scale)"));
    m_french = new QLabel;
    m_french->setObjectName(QStringLiteral("noteFrench"));
    m_french->setToolTip(QStringLiteral("Display value of notes (French scale)"));
    grid->addWidget(m_time, 5, 0);
    grid->addWidget(m_english, 5, 1);
    grid->addWidget(m_french, 5, 2);
    top->addWidget(midi);

    auto* filtering = new QGroupBox(QStringLiteral("Filtering"));
    auto* fgrid = new QGridLayout(filtering);
    auto* types = new QHBoxLayout;
    m_filterTypes = new QButtonGroup(this);
    Radio(m_filterTypes, 0, QStringLiteral("Phase"), QStringLiteral("filterPhase"), types)
        ->setToolTip(QStringLiteral("Use phase voloder"));
    Radio(m_filterTypes, 1, QStringLiteral("Butterworth"), QStringLiteral("filterButterworth"), types)
        ->setToolTip(QStringLiteral("Use Butterworth filter"));
    Radio(m_filterTypes, 2, QStringLiteral("Tchebytcheff"), QStringLiteral("filterChebyshev"), types)
        ->setToolTip(QStringLiteral("Use Tchebycheff filter"));
    Radio(m_filterTypes, 3, QStringLiteral("Whisper"), QStringLiteral("filterWhisper"), types)
        ->setToolTip(QStringLiteral("Use spectral devoicing"));
    fgrid->addLayout(types, 0, 0, 1, 4);
    auto* passes = new QHBoxLayout;
    m_passTypes = new QButtonGroup(this);
    Radio(m_passTypes, 0, QStringLiteral("LP"), QStringLiteral("passLow"), passes)
        ->setToolTip(QStringLiteral("Select lowpass filter"));
    Radio(m_passTypes, 1, QStringLiteral("BP"), QStringLiteral("passBand"), passes)
        ->setToolTip(QStringLiteral("Select bandpass filter"));
    Radio(m_passTypes, 2, QStringLiteral("HP"), QStringLiteral("passHigh"), passes)
        ->setToolTip(QStringLiteral("Select highpass filter"));
    fgrid->addLayout(passes, 1, 0, 1, 4);
    m_order = new QSpinBox;
    m_order->setRange(1, 16);
    m_order->setObjectName(QStringLiteral("filterOrder"));
    m_order->setToolTip(QStringLiteral("Select order of selected filter"));
    m_ripple = new QSpinBox;
    m_ripple->setRange(1, 60);
    m_ripple->setObjectName(QStringLiteral("filterRipple"));
    m_ripple->setToolTip(QStringLiteral("Select filter ripple value (in dB)"));
    fgrid->addWidget(new QLabel(QStringLiteral("Order")), 2, 0);
    fgrid->addWidget(m_order, 2, 1);
    fgrid->addWidget(new QLabel(QStringLiteral("Ripple")), 2, 2);
    fgrid->addWidget(m_ripple, 2, 3);
    m_low = Slider(Qt::Horizontal, 0, 11025, 500, QStringLiteral("filterLow"));
    m_low->setToolTip(QStringLiteral("Select filter low cutoff frequency"));
    m_high = Slider(Qt::Horizontal, 0, 11025, 500, QStringLiteral("filterHigh"));
    m_high->setToolTip(QStringLiteral("Select filter high cutoff frequency"));
    m_lowLabel = new QLabel;
    m_lowLabel->setObjectName(QStringLiteral("filterLowLabel"));
    m_highLabel = new QLabel;
    m_highLabel->setObjectName(QStringLiteral("filterHighLabel"));
    fgrid->addWidget(m_lowLabel, 3, 0);
    fgrid->addWidget(m_low, 3, 1, 1, 3);
    fgrid->addWidget(m_highLabel, 4, 0);
    fgrid->addWidget(m_high, 4, 1, 1, 3);
    m_preset = Slider(Qt::Horizontal, 0, 1, 5, QStringLiteral("filterPreset"));
    m_presetLabel = new QLabel;
    m_presetLabel->setObjectName(QStringLiteral("filterPresetLabel"));
    fgrid->addWidget(m_presetLabel, 5, 0);
    fgrid->addWidget(m_preset, 5, 1, 1, 3);
    auto* scopes = new QHBoxLayout;
    m_scopes = new QButtonGroup(this);
    Radio(m_scopes, 0, QStringLiteral("Block"), QStringLiteral("scopeBlock"), scopes);
    Radio(m_scopes, 1, QStringLiteral("Screen"), QStringLiteral("scopeScreen"), scopes);
    Radio(m_scopes, 2, QStringLiteral("Buffer"), QStringLiteral("scopeBuffer"), scopes);
    fgrid->addLayout(scopes, 6, 0, 1, 4);
    auto* fplay = Button(QStringLiteral("Play"), QStringLiteral("filterPlay"), QStringLiteral("Playback filtered sound"));
    auto* fstop = Button(QStringLiteral("Stop"), QStringLiteral("filterStop"), QStringLiteral("Stop playback"));
    fgrid->addWidget(fplay, 7, 0);
    fgrid->addWidget(fstop, 7, 1);
    top->addWidget(filtering);
    top->addStretch(1);

    connect(play, &QPushButton::clicked, this, [this] { PlayOrSaveMidi(false); });
    connect(save, &QPushButton::clicked, this, [this] { PlayOrSaveMidi(true); });
    connect(stop, &QPushButton::clicked, this, [] { qv::LongOperation::RequestCancel(); });
    connect(fstop, &QPushButton::clicked, this, [] { qv::LongOperation::RequestCancel(); });
    connect(fplay, &QPushButton::clicked, this, [this] { PlayFiltered(); });
    connect(m_instrument, &QComboBox::currentIndexChanged, this, [this](int i) { m_nInstrument = std::max(0, i); });
    connect(m_rules, &QButtonGroup::idClicked, this, [this](int id) { m_nNoteRule = id; });
    connect(m_scopes, &QButtonGroup::idClicked, this, [this](int id) { m_nScope = id; });
    connect(m_filterTypes, &QButtonGroup::idClicked, this, [this](int id) { OnFilterType(id); });
    connect(m_passTypes, &QButtonGroup::idClicked, this, [this](int id) { OnPassType(id); });
    connect(m_markers, &QCheckBox::toggled, this, [this](bool on) {
        m_bUseMarkers = on;
        m_measure->setEnabled(!on);
    });
    connect(m_measure, &QSpinBox::valueChanged, this, [this](int v) { m_nMeasure = uint32_t(v); });
    connect(m_octave, &QSpinBox::valueChanged, this, [this](int v) { m_nOctaveShift = v; });
    connect(m_order, &QSpinBox::valueChanged, this, [this](int v) { m_nFilterOrder = v; });
    connect(m_ripple, &QSpinBox::valueChanged, this, [this](int v) { m_nRipple = uint32_t(v); });
    connect(m_tempo, &QSlider::valueChanged, this, [this](int v) {
        m_nTempo = uint32_t(v);
        UpdateLabels();
    });
    connect(m_volume, &QSlider::valueChanged, this, [this](int v) {
        m_nVolume = uint32_t(100 - v);
        UpdateLabels();
    });
    // The lower edge never passes the upper one, nor the upper the lower.
    connect(m_low, &QSlider::valueChanged, this, [this](int v) {
        m_nLowCutHz = std::min<uint32_t>(uint32_t(v), m_nHighCutHz);
        if (int(m_nLowCutHz) != v)
            m_low->setValue(int(m_nLowCutHz));
        UpdateLabels();
    });
    connect(m_high, &QSlider::valueChanged, this, [this](int v) {
        m_nHighCutHz = std::max<uint32_t>(uint32_t(v), m_nLowCutHz);
        if (int(m_nHighCutHz) != v)
            m_high->setValue(int(m_nHighCutHz));
        UpdateLabels();
    });
    connect(m_preset, &QSlider::valueChanged, this, [this](int v) {
        m_nPresetIndex = v;
        OnPassType(m_nPassType);
    });
    DoDataExchange(false);
}

bool CPageMidi::DoDataExchange(bool save)
{
    if (save || !m_instrument)
        return true;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    const uint32_t rate = doc ? doc->m_audio.m_nSampleRate : 22050;
    const QSignalBlocker b1(m_low), b2(m_high);
    m_low->setRange(0, int(rate / 2));
    m_high->setRange(0, int(rate / 2));
    m_nHighCutHz = std::min(m_nHighCutHz, rate / 2);
    m_nLowCutHz = std::min(m_nLowCutHz, m_nHighCutHz);
    m_low->setValue(int(m_nLowCutHz));
    m_high->setValue(int(m_nHighCutHz));
    m_instrument->setCurrentIndex(m_nInstrument);
    if (auto* r = m_rules->button(m_nNoteRule))
        r->setChecked(true);
    if (auto* r = m_scopes->button(m_nScope))
        r->setChecked(true);
    if (auto* r = m_filterTypes->button(int(m_nFilterType)))
        r->setChecked(true);
    if (auto* r = m_passTypes->button(m_nPassType))
        r->setChecked(true);
    m_markers->setChecked(m_bUseMarkers);
    m_measure->setEnabled(!m_bUseMarkers);
    m_measure->setValue(int(m_nMeasure));
    m_octave->setValue(m_nOctaveShift);
    m_order->setValue(m_nFilterOrder);
    m_ripple->setValue(int(m_nRipple));
    m_tempo->setValue(int(m_nTempo));
    m_volume->setValue(int(100 - m_nVolume));
    OnFilterType(int(m_nFilterType));
    OnPassType(m_nPassType);
    UpdateLabels();
    return true;
}

void CPageMidi::UpdateLabels()
{
    if (!m_tempoLabel)
        return;
    m_tempoLabel->setText(QString::asprintf("Tempo: %u %%", m_nTempo));
    m_volumeLabel->setText(QString::asprintf("Vol: %u %%", m_nVolume));
    // Each label names the edge its slider sets.
    m_lowLabel->setText(QString::asprintf("Low: %u Hz", m_nLowCutHz));
    m_highLabel->setText(QString::asprintf("High: %u Hz", m_nHighCutHz));
}

void CPageMidi::OnFilterType(int type)
{
    m_nFilterType = uint32_t(std::clamp(type, 0, 3));
    if (!m_order)
        return;
    const bool iir = m_nFilterType == FILTERDESIGN_BUTTERWORTH || m_nFilterType == FILTERDESIGN_CHEBYSHEV;
    m_order->setEnabled(iir);
    m_ripple->setEnabled(m_nFilterType == FILTERDESIGN_CHEBYSHEV);
    const bool edges = m_nFilterType != FILTERDESIGN_WHISPER;
    m_low->setEnabled(edges && m_nPassType != 0);
    m_high->setEnabled(edges && m_nPassType != 2);
}

void CPageMidi::OnPassType(int pass)
{
    m_nPassType = std::clamp(pass, 0, 2);
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    const uint32_t rate = doc ? doc->m_audio.m_nSampleRate : 22050;
    if (m_nPassType == 0)
        m_nLowCutHz = 0;
    else if (m_nPassType == 2)
        m_nHighCutHz = rate / 2;
    const std::vector<FILTERCOEFF>& presets = m_nPassType == 0 ? LowPassPresets() : HighPassPresets();
    m_nPresetIndex = std::clamp(m_nPresetIndex, 0, int(presets.size()) - 1);
    if (!m_preset)
        return;
    {
        const QSignalBlocker b(m_preset), b1(m_low), b2(m_high);
        m_preset->setRange(0, int(presets.size()) - 1);
        m_preset->setValue(m_nPresetIndex);
        m_low->setValue(int(m_nLowCutHz));
        m_high->setValue(int(m_nHighCutHz));
    }
    const char* format = m_nPassType == 0 ? "Lowpass freq: %u Hz" : m_nPassType == 1 ? "Highpass freq: %u Hz" : "Cutoff freq: %u Hz";
    m_presetLabel->setText(QString::asprintf(format, PresetCutoffHz(presets[size_t(m_nPresetIndex)], rate)));
    OnFilterType(int(m_nFilterType));
    UpdateLabels();
}
