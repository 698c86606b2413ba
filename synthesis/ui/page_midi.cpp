/*
 * Builds the controls of the MIDI setup page (note playback, sound tools, filtering) and keeps
 * them in step with the page's member variables. Each control's signal stores its new value in a
 * member at once; DoDataExchange goes the other way and puts the members back into the controls,
 * fitted to the active document's sample rate. OnPassType and OnFilterType then settle which
 * cut-off edges, order and ripple apply, and UpdateLabels rewrites the captions. The controls
 * exist only after OnInitDialog, so the methods that may run earlier test a control pointer first.
 * The playing, saving and copying itself is done by methods that the buttons call.
 */
#include "synthesis/ui/page_midi.h"

#include <QApplication>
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
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/scroll_page.h"
#include "app/ui/show_controls.h"
#include "app/ui/wave_view.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/midi_synth.h"
#include "platform/profile.h"
#include "synthesis/band_filters.h"
#include "synthesis/midi_file.h"

// The index is the General MIDI program number counted from 0, so 0 is the grand piano and 40 the
// violin. The combo box is filled in this order and its index is stored as m_nInstrument, so
// moving an entry would change the instrument that a stored number stands for.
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

// Makes a radio button whose id in the group is the number later stored in the page's members, so
// ids must agree with the values those members take. The button has no parent yet; it gets one
// when its layout joins the layout of a widget.
QRadioButton* Radio(QButtonGroup* group, int id, const QString& caption, const QString& name, QLayout* layout)
{
    auto* b = new QRadioButton(caption);
    b->setObjectName(name);
    group->addButton(b, id);
    layout->addWidget(b);
    return b;
}

// The range is set before any signal is connected. A slider starts at 0, so one with a higher
// minimum, such as the tempo's 10, moves to it here without a handler seeing the change.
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

// Only names the page; the controls come later, in OnInitDialog. A method called in between must
// cope with null control pointers, which is why several below store their state first and touch
// the controls after a test.
CPageMidi::CPageMidi(QWidget* parent)
    : CSetupPage(PAGE_MIDI, QStringLiteral("MIDI"), QStringLiteral("midi"), QStringLiteral(""), parent)
{
}

CPageMidi::~CPageMidi() = default;

// Works in a fixed order: build all the widgets, connect their signals, read the saved fold
// states, then load the members into the controls through DoDataExchange. Connecting earlier would
// let the widgets' start values overwrite the members: adding the first combo item, for instance,
// already signals index 0.
void CPageMidi::OnInitDialog()
{
    // The groups stand in a scrolled column: unfolded together they are taller than a small bar.
    QWidget* body = ScrollingPageContent(this);
    auto* top = new QVBoxLayout(body);

    // "MIDI playback": a checkable group that folds to its title.
    auto* midi = new QGroupBox(QStringLiteral("MIDI playback"));
    midi->setObjectName(QStringLiteral("IDC_2593"));
    midi->setCheckable(true);
    m_midiGroup = midi;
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
    grid->addWidget(m_device, 1, 0, 1, 3);

    m_instrument = new QComboBox;
    m_instrument->setObjectName(QStringLiteral("midiInstrument"));
    m_instrument->setToolTip(QStringLiteral("Select MIDI playback instruments"));
    // Sizes the box for about 12 characters instead of the longest instrument name, so that a name
    // like "Electric Bass (fingered)" does not widen the whole page.
    m_instrument->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_instrument->setMinimumContentsLength(12);
    for (int i = 0; i < 128; ++i)
        m_instrument->addItem(QString::fromLatin1(kGeneralMidiInstruments[i]), i);
    grid->addWidget(m_instrument, 2, 0, 1, 3);

    // The radios stand two to a row so that every caption shows in the narrow bar.
    auto* rules = new QGridLayout;
    // The ids 0 to 3 are the values of m_nNoteRule. The group is owned by the page and only ties
    // the buttons together; their places come from the grid.
    m_rules = new QButtonGroup(this);
    // Radio has already put the button into the grid at a place of the grid's choosing, so it is
    // taken out before it gets its own cell; otherwise the layout would hold it twice. Index 3
    // with two to a row lands in row 3 / 2 = 1, column 3 % 2 = 1.
    const auto radioAt = [](QGridLayout* g, QRadioButton* r, int i, int perRow) {
        g->removeWidget(r);
        g->addWidget(r, i / perRow, i % perRow);
    };
    radioAt(rules, Radio(m_rules, 0, QStringLiteral("Last"), QStringLiteral("ruleLast"), rules), 0, 2);
    radioAt(rules, Radio(m_rules, 1, QStringLiteral("2/3"), QStringLiteral("ruleTwoThirds"), rules), 1, 2);
    radioAt(rules, Radio(m_rules, 2, QStringLiteral("Average"), QStringLiteral("ruleAverage"), rules), 2, 2);
    radioAt(rules, Radio(m_rules, 3, QStringLiteral("Marker"), QStringLiteral("ruleMarker"), rules), 3, 2);
    m_rules->button(0)->setToolTip(QStringLiteral("Use last value of glissando for MIDI notes"));
    m_rules->button(1)->setToolTip(QStringLiteral("Use two third value of glissando for MIDI notes"));
    m_rules->button(2)->setToolTip(QStringLiteral("Use average value of glissando for MIDI notes"));
    grid->addLayout(rules, 3, 0, 1, 3);

    m_markers = new QCheckBox(QStringLiteral("Markers"));
    m_markers->setObjectName(QStringLiteral("midiMarkers"));
    m_markers->setToolTip(QStringLiteral("Use markers for MIDI notes"));
    grid->addWidget(m_markers, 4, 0);
    m_measure = new QSpinBox;
    m_measure->setRange(10, 2000);
    m_measure->setSuffix(QStringLiteral(" ms"));
    m_measure->setObjectName(QStringLiteral("midiMeasure"));
    m_measure->setToolTip(QStringLiteral("Select time span for MIDI notes"));
    grid->addWidget(m_measure, 4, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Octave")), 5, 0);
    m_octave = new QSpinBox;
    m_octave->setRange(-5, 5);
    m_octave->setObjectName(QStringLiteral("midiOctave"));
    m_octave->setToolTip(QStringLiteral("Select playbackoctave"));
    grid->addWidget(m_octave, 5, 1, 1, 2);

    m_tempo = Slider(Qt::Horizontal, 10, 300, 20, QStringLiteral("midiTempo"));
    m_tempo->setToolTip(QStringLiteral("Select playback tempo"));
    m_tempoLabel = new QLabel;
    grid->addWidget(m_tempoLabel, 6, 0);
    grid->addWidget(m_tempo, 6, 1, 1, 2);
    m_volume = Slider(Qt::Horizontal, 0, 100, 10, QStringLiteral("midiVolume"));
    m_volume->setToolTip(QStringLiteral("Select playback volume"));
    m_volumeLabel = new QLabel;
    grid->addWidget(m_volumeLabel, 7, 0);
    grid->addWidget(m_volume, 7, 1, 1, 2);

    m_time = new QLabel;
    m_time->setObjectName(QStringLiteral("noteTime"));
    m_time->setToolTip(QStringLiteral("Display time position of the cursor"));
    m_english = new QLabel;
    m_english->setObjectName(QStringLiteral("noteEnglish"));
    m_english->setToolTip(QStringLiteral("Display value of notes (English scale)"));
    m_french = new QLabel;
    m_french->setObjectName(QStringLiteral("noteFrench"));
    m_french->setToolTip(QStringLiteral("Display value of notes (French scale)"));
    grid->addWidget(m_time, 8, 0);
    grid->addWidget(m_english, 8, 1);
    grid->addWidget(m_french, 8, 2);
    m_spectroScale = new QCheckBox(QStringLiteral("Spectro scale"));
    m_spectroScale->setObjectName(QStringLiteral("midiSpectroScale"));
    m_spectroScale->setToolTip(QStringLiteral("Use spectrogram frequency scale for notes"));
    grid->addWidget(m_spectroScale, 9, 0, 1, 3);
    top->addWidget(midi);

    // The sound tools: the notes' second Play, the way to the Synthesis page, the block copy and the
    // sustained voice.
    auto* tools = new QGroupBox;
    tools->setObjectName(QStringLiteral("midiTools"));
    auto* tgrid = new QGridLayout(tools);
    auto* play2 =
        Button(QStringLiteral("Play"), QStringLiteral("midiPlay2"), QStringLiteral("MIDI playback"));
    auto* toSynthe = Button(QStringLiteral("To synthe"), QStringLiteral("midiToSynthe"), QString());
    tgrid->addWidget(play2, 0, 0);
    tgrid->addWidget(toSynthe, 0, 1, 1, 2);
    auto* copy = Button(QStringLiteral("Copy"), QStringLiteral("midiCopy"), QString());
    m_repeat = Slider(Qt::Horizontal, 1, 50, 5, QStringLiteral("midiRepeat"));
    m_repeatLabel = new QLabel;
    m_repeatLabel->setObjectName(QStringLiteral("midiRepeatLabel"));
    tgrid->addWidget(copy, 1, 0);
    tgrid->addWidget(m_repeat, 1, 1, 1, 2);
    tgrid->addWidget(m_repeatLabel, 2, 0, 1, 3);
    // Kept as a member because it is usable only while a grain range is set: OnLock and
    // DoDataExchange switch it on and off.
    m_generate = Button(QStringLiteral("Generate"), QStringLiteral("midiGenerate"), QString());
    auto* toolStop =
        Button(QStringLiteral("Stop"), QStringLiteral("midiToolStop"), QStringLiteral("Stop playback"));
    auto* toolSave = Button(QStringLiteral("Save"), QStringLiteral("midiToolSave"),
                            QStringLiteral("Save synthesized speech"));
    tgrid->addWidget(m_generate, 3, 0);
    tgrid->addWidget(toolStop, 3, 1);
    tgrid->addWidget(toolSave, 3, 2);
    auto* sine =
        Button(QStringLiteral("Sine"), QStringLiteral("midiSine"), QStringLiteral("Sine wave generation"));
    tgrid->addWidget(sine, 4, 0);
    m_syntheCheck = new QCheckBox(QStringLiteral("Synthe"));
    m_syntheCheck->setObjectName(QStringLiteral("midiSynthe"));
    m_lockCheck = new QCheckBox(QStringLiteral("Lock"));
    m_lockCheck->setObjectName(QStringLiteral("midiLock"));
    m_lockCheck->setToolTip(QStringLiteral("Ctrl+click: lock the selection as the voice's grain range"));
    tgrid->addWidget(m_syntheCheck, 4, 1);
    tgrid->addWidget(m_lockCheck, 4, 2);
    m_lockFo = new QCheckBox(QStringLiteral("Fo"));
    m_lockFo->setObjectName(QStringLiteral("midiLockFo"));
    m_lockInt = new QCheckBox(QStringLiteral("Int"));
    m_lockInt->setObjectName(QStringLiteral("midiLockInt"));
    m_foCont = new QCheckBox(QStringLiteral("Fo cont."));
    m_foCont->setObjectName(QStringLiteral("midiFoCont"));
    tgrid->addWidget(m_lockFo, 5, 0);
    tgrid->addWidget(m_lockInt, 5, 1);
    tgrid->addWidget(m_foCont, 5, 2);
    // The grain window must be in place before the closing DoDataExchange, which sets its three
    // scroll bars without testing them for null.
    tgrid->addWidget(CreateGrainWindow(), 6, 0, 1, 3);
    top->addWidget(tools);

    auto* filtering = new QGroupBox(QStringLiteral("Filtering"));
    filtering->setObjectName(QStringLiteral("IDC_2595"));
    filtering->setCheckable(true);
    m_filterGroup = filtering;
    auto* fgrid = new QGridLayout(filtering);
    auto* types = new QGridLayout;
    // These ids are stored as m_nFilterType and compared with the FILTERDESIGN_ constants in
    // OnFilterType, so the two numberings have to stay equal.
    m_filterTypes = new QButtonGroup(this);
    radioAt(types, Radio(m_filterTypes, 0, QStringLiteral("Phase"), QStringLiteral("filterPhase"), types), 0,
            2);
    radioAt(
        types,
        Radio(m_filterTypes, 1, QStringLiteral("Butterworth"), QStringLiteral("filterButterworth"), types), 1,
        2);
    radioAt(types,
            Radio(m_filterTypes, 2, QStringLiteral("Tchebytcheff"), QStringLiteral("filterChebyshev"), types),
            2, 2);
    radioAt(types, Radio(m_filterTypes, 3, QStringLiteral("Whisper"), QStringLiteral("filterWhisper"), types),
            3, 2);
    m_filterTypes->button(0)->setToolTip(QStringLiteral("Use phase voloder"));
    m_filterTypes->button(1)->setToolTip(QStringLiteral("Use Butterworth filter"));
    m_filterTypes->button(2)->setToolTip(QStringLiteral("Use Tchebycheff filter"));
    m_filterTypes->button(3)->setToolTip(QStringLiteral("Use spectral devoicing"));
    fgrid->addLayout(types, 0, 0, 1, 4);
    auto* passes = new QHBoxLayout;
    // The ids are the values of m_nPassType: 0 low-pass, 1 band-pass, 2 high-pass. OnPassType,
    // OnFilterType and UpdateLabels test these numbers directly.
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
    m_orderLabel = new QLabel(QStringLiteral("Order"));
    m_rippleLabel = new QLabel(QStringLiteral("Ripple"));
    fgrid->addWidget(m_orderLabel, 2, 0);
    fgrid->addWidget(m_order, 2, 1);
    fgrid->addWidget(m_rippleLabel, 2, 2);
    fgrid->addWidget(m_ripple, 2, 3);
    // 11025 is half of 22050, the rate assumed without a document. DoDataExchange replaces this
    // upper end by half the active document's rate, for both edges.
    m_low = Slider(Qt::Horizontal, 0, 11025, 500, QStringLiteral("filterLow"));
    m_low->setToolTip(QStringLiteral("Select filter low cutoff frequency"));
    m_high = Slider(Qt::Horizontal, 0, 11025, 500, QStringLiteral("filterHigh"));
    m_high->setToolTip(QStringLiteral("Select filter high cutoff frequency"));
    m_lowLabel = new QLabel;
    m_lowLabel->setObjectName(QStringLiteral("filterLowLabel"));
    m_highLabel = new QLabel;
    m_highLabel->setObjectName(QStringLiteral("filterHighLabel"));
    fgrid->addWidget(m_lowLabel, 3, 0, 1, 4);
    fgrid->addWidget(m_low, 4, 0, 1, 4);
    fgrid->addWidget(m_highLabel, 5, 0, 1, 4);
    fgrid->addWidget(m_high, 6, 0, 1, 4);
    // The range 0 to 1 is only a start value; OnPassType sets it to the length of the preset table
    // in use.
    m_preset = Slider(Qt::Horizontal, 0, 1, 5, QStringLiteral("filterPreset"));
    m_presetLabel = new QLabel;
    m_presetLabel->setObjectName(QStringLiteral("filterPresetLabel"));
    fgrid->addWidget(m_presetLabel, 7, 0, 1, 4);
    fgrid->addWidget(m_preset, 8, 0, 1, 4);
    auto* scopes = new QHBoxLayout;
    m_scopes = new QButtonGroup(this);
    Radio(m_scopes, 0, QStringLiteral("Block"), QStringLiteral("scopeBlock"), scopes);
    Radio(m_scopes, 1, QStringLiteral("Screen"), QStringLiteral("scopeScreen"), scopes);
    Radio(m_scopes, 2, QStringLiteral("Buffer"), QStringLiteral("scopeBuffer"), scopes);
    fgrid->addLayout(scopes, 9, 0, 1, 4);
    auto* fplay = Button(QStringLiteral("Play"), QStringLiteral("filterPlay"), QStringLiteral("Playback filtered sound"));
    auto* fstop = Button(QStringLiteral("Stop"), QStringLiteral("filterStop"), QStringLiteral("Stop playback"));
    m_filterSave =
        Button(QStringLiteral("Save"), QStringLiteral("filterSave"), QStringLiteral("Save filtered sound"));
    // The three buttons share the group's width, so the row asks no more room than they need.
    auto* fbuttons = new QHBoxLayout;
    fbuttons->addWidget(fplay);
    fbuttons->addWidget(fstop);
    fbuttons->addWidget(m_filterSave);
    fgrid->addLayout(fbuttons, 10, 0, 1, 4);
    m_dynamic = new QCheckBox(QStringLiteral("Dynamic"));
    m_dynamic->setObjectName(QStringLiteral("filterDynamic"));
    m_dynamic->setToolTip(QStringLiteral("Select dynamic filtering"));
    fgrid->addWidget(m_dynamic, 11, 0, 1, 4);
    top->addWidget(filtering);
    // Takes up the spare height, so that folded groups stay together at the top instead of
    // spreading over the page.
    top->addStretch(1);

    // Everything is built by now, so the handlers can use any control. The page is the context
    // object of each connection, which ends the connection when the page is destroyed. Both Play
    // buttons call the same method; its argument tells saving (true) from playing (false).
    connect(play, &QPushButton::clicked, this, [this] { PlayOrSaveMidi(false); });
    connect(play2, &QPushButton::clicked, this, [this] { PlayOrSaveMidi(false); });
    connect(save, &QPushButton::clicked, this, [this] { PlayOrSaveMidi(true); });
    // The three Stop buttons all send the same static cancel request, so none of them is tied to
    // the button that started the operation.
    connect(stop, &QPushButton::clicked, this, [] { qv::LongOperation::RequestCancel(); });
    connect(fstop, &QPushButton::clicked, this, [] { qv::LongOperation::RequestCancel(); });
    connect(toolStop, &QPushButton::clicked, this, [] { qv::LongOperation::RequestCancel(); });
    connect(fplay, &QPushButton::clicked, this, [this] { PlayFiltered(); });
    connect(m_filterSave, &QPushButton::clicked, this, [this] { SaveFiltered(); });
    connect(toolSave, &QPushButton::clicked, this, [this] { SaveSynthesized(); });
    connect(toSynthe, &QPushButton::clicked, this, [] {
        if (CMainFrame* frame = GetMainFrame())
            frame->SetActivePage(PAGE_SYNTHE);
    });
    connect(copy, &QPushButton::clicked, this, [this] { CopyBlock(); });
    connect(m_generate, &QPushButton::clicked, this, [this] { PlayGenerated(); });
    connect(sine, &QPushButton::clicked, this, [this] { PlayMidiVoice(); });
    connect(m_syntheCheck, &QCheckBox::toggled, this, [this](bool on) { m_bSynthe = on; });
    // Uses clicked rather than toggled, so the setChecked call in DoDataExchange does not reach
    // OnLock, which would clear the grain range. The Ctrl key is read at the moment of the click,
    // as the signal does not carry it.
    connect(m_lockCheck, &QCheckBox::clicked, this,
            [this](bool on) { OnLock(on, QApplication::keyboardModifiers() & Qt::ControlModifier); });
    connect(m_lockFo, &QCheckBox::toggled, this, [this](bool on) { m_bMidiLockFZero = on; });
    connect(m_lockInt, &QCheckBox::toggled, this, [this](bool on) { m_bMidiLockIntensity = on; });
    connect(m_foCont, &QCheckBox::toggled, this, [this](bool on) { m_bFoContinuous = on; });
    connect(m_spectroScale, &QCheckBox::toggled, this, [this](bool on) { m_bSpectroScale = on; });
    // Filtered sound can be saved only while dynamic filtering is off, so the two are switched
    // together here and again in DoDataExchange.
    connect(m_dynamic, &QCheckBox::toggled, this, [this](bool on) {
        m_bDynamicFilter = on;
        m_filterSave->setEnabled(!on);
    });
    // Folding or unfolding by the user goes through ShowGroup, which also remembers the state in
    // the profile.
    connect(midi, &QGroupBox::toggled, this, [this](bool on) { ShowGroup(0, on); });
    connect(filtering, &QGroupBox::toggled, this, [this](bool on) { ShowGroup(1, on); });
    connect(m_repeat, &QSlider::valueChanged, this, [this](int v) {
        m_nBlockRepeat = uint32_t(std::clamp(v, 1, 50));
        UpdateLabels();
    });
    // An emptied combo box signals index -1, which is stored as 0 so that the member stays a valid
    // index into the instrument table.
    connect(m_instrument, &QComboBox::currentIndexChanged, this, [this](int i) { m_nInstrument = std::max(0, i); });
    // idClicked comes from clicks and not from setChecked. DoDataExchange, OnFilterType and
    // OnPassType can therefore check a radio button without setting off its handler again.
    connect(m_rules, &QButtonGroup::idClicked, this, [this](int id) { m_nNoteRule = id; });
    connect(m_scopes, &QButtonGroup::idClicked, this, [this](int id) { m_nScope = id; });
    connect(m_filterTypes, &QButtonGroup::idClicked, this, [this](int id) { OnFilterType(id); });
    connect(m_passTypes, &QButtonGroup::idClicked, this, [this](int id) { OnPassType(id); });
    // Notes are cut either at markers or by a fixed time span, so the span can be edited only
    // while the markers are off.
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
    // The member holds the slider's distance from its right end: a slider at 80 stores 20, and
    // DoDataExchange turns 20 back into 80. A change to one of the two conversions needs the same
    // change in the other.
    connect(m_volume, &QSlider::valueChanged, this, [this](int v) {
        m_nVolume = uint32_t(100 - v);
        UpdateLabels();
    });
    // The lower edge never passes the upper one, nor the upper the lower.
    connect(m_low, &QSlider::valueChanged, this, [this](int v) {
        // With the upper edge at 5000, dragging the lower one to 6000 stores 5000. Since that
        // differs from 6000, setValue pulls the slider back, which runs this handler once more
        // with 5000; now both agree and the recursion ends.
        m_nLowCutHz = std::min<uint32_t>(uint32_t(v), m_nHighCutHz);
        if (int(m_nLowCutHz) != v)
            m_low->setValue(int(m_nLowCutHz));
        UpdateLabels();
    });
    connect(m_high, &QSlider::valueChanged, this, [this](int v) {
        // The mirror case: with the lower edge at 4000, a drag down to 3000 stores 4000 and moves
        // the slider back there.
        m_nHighCutHz = std::max<uint32_t>(uint32_t(v), m_nLowCutHz);
        if (int(m_nHighCutHz) != v)
            m_high->setValue(int(m_nHighCutHz));
        UpdateLabels();
    });
    // A new preset goes through OnPassType with the pass type unchanged, because that is where the
    // index is limited to the table and the preset's caption is rewritten.
    connect(m_preset, &QSlider::valueChanged, this, [this](int v) {
        m_nPresetIndex = v;
        OnPassType(m_nPassType);
    });
    // Must be read before DoDataExchange, whose ShowGroup calls write the two states back to the
    // profile; the other way round the saved values would be lost. Without a saved value both
    // groups start folded.
    m_bMidiGroupOpen = qv::Profile::GetInt(QStringLiteral("Midi"), QStringLiteral("Midi"), 0);
    m_bFilterGroupOpen = qv::Profile::GetInt(QStringLiteral("Midi"), QStringLiteral("Filter"), 0);
    m_generate->setEnabled(false);
    DoDataExchange(false);
}

// Moves data only from the members to the controls. For saving there is nothing to collect, since
// the handlers have stored each change as it was made, and before OnInitDialog there is nothing to
// fill; both cases return true.
bool CPageMidi::DoDataExchange(bool save)
{
    if (save || !m_instrument)
        return true;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    const uint32_t rate = doc ? doc->m_audio.m_nSampleRate : 22050;
    // Narrowing a range makes a slider clip its old position and signal it, which would overwrite
    // the cut-off members before they are used. The blockers last until the end of the method; the
    // ones in OnPassType nest within them, as a QSignalBlocker restores the state it found.
    const QSignalBlocker b1(m_low), b2(m_high);
    m_low->setRange(0, int(rate / 2));
    m_high->setRange(0, int(rate / 2));
    // Keeps low <= high <= half the sample rate, and the upper edge has to be limited first. At
    // 8000 Hz, edges of 5000 and 11025 become 4000 and 4000.
    m_nHighCutHz = std::min(m_nHighCutHz, rate / 2);
    m_nLowCutHz = std::min(m_nLowCutHz, m_nHighCutHz);
    m_low->setValue(int(m_nLowCutHz));
    m_high->setValue(int(m_nHighCutHz));
    // From here most controls are set with their signals on. That is harmless, as each handler
    // stores back the value just taken from its own member.
    m_instrument->setCurrentIndex(m_nInstrument);
    // An id that no button has gives null, and the present choice then stays as it is.
    if (auto* r = m_rules->button(m_nNoteRule))
        r->setChecked(true);
    if (auto* r = m_scopes->button(m_nScope))
        r->setChecked(true);
    if (auto* r = m_filterTypes->button(int(m_nFilterType)))
        r->setChecked(true);
    if (auto* r = m_passTypes->button(m_nPassType))
        r->setChecked(true);
    m_markers->setChecked(m_bUseMarkers);
    m_repeat->setValue(int(m_nBlockRepeat));
    m_syntheCheck->setChecked(m_bSynthe);
    m_lockCheck->setChecked(m_bLock);
    m_lockFo->setChecked(m_bMidiLockFZero);
    m_lockInt->setChecked(m_bMidiLockIntensity);
    m_foCont->setChecked(m_bFoContinuous);
    m_spectroScale->setChecked(m_bSpectroScale);
    m_dynamic->setChecked(m_bDynamicFilter);
    // Set explicitly, because setChecked sends no signal when the box already has that state and
    // the handler would then not run. The measure box below is handled the same way.
    m_filterSave->setEnabled(!m_bDynamicFilter);
    m_generate->setEnabled(m_nGrainEnd > m_nGrainStart);
    // The grain window's scroll bars: the locked cursor over the whole sound, the window percent and
    // the value (shown reversed).
    {
        // A new range may clip the old position, and these bars should not report that passing
        // value before the right one is set.
        const QSignalBlocker b3(m_cursorBar), b4(m_percentBar), b5(m_valueBar);
        const uint32_t frames = doc ? doc->m_audio.m_nValidFrames : 0;
        // Scroll bars count in int while frames are unsigned 32-bit, so a longer sound stops at
        // INT32_MAX instead of turning negative.
        m_cursorBar->setRange(0, int(std::min<uint32_t>(frames, INT32_MAX)));
        // One page is 1/32 of the sound: 44100 frames give 1378. Below 32 frames the division
        // gives 0, so the step is raised to 1 to keep the bar movable.
        m_cursorBar->setPageStep(std::max(1, int(std::min<uint32_t>(frames / 32, INT32_MAX))));
        m_cursorBar->setValue(int(std::min<uint32_t>(m_nLockedCursor, INT32_MAX)));
        m_percentBar->setValue(m_nWindowPercent);
        // The bar runs against the value: with a maximum of 100, a value of 30 puts it at 70.
        m_valueBar->setValue(m_nWindowMax - m_nWindowValue);
    }
    // Applies the fold states as well as writing them to the profile again.
    ShowGroup(0, m_bMidiGroupOpen);
    ShowGroup(1, m_bFilterGroupOpen);
    m_measure->setEnabled(!m_bUseMarkers);
    m_measure->setValue(int(m_nMeasure));
    m_octave->setValue(m_nOctaveShift);
    m_order->setValue(m_nFilterOrder);
    m_ripple->setValue(int(m_nRipple));
    m_tempo->setValue(int(m_nTempo));
    m_volume->setValue(int(100 - m_nVolume));
    OnFilterType(int(m_nFilterType));
    // Has the last word on the cut-off edges: a low-pass loaded with a lower edge of 300 Hz leaves
    // here with 0, in the member and on the slider.
    OnPassType(m_nPassType);
    UpdateLabels();
    return true;
}

// Rewrites the captions from the members, not from the sliders, so a member must be stored before
// the call. The tempo label stands for all of them in the test, since OnInitDialog builds them
// together.
void CPageMidi::UpdateLabels()
{
    if (!m_tempoLabel)
        return;
    m_tempoLabel->setText(QString::asprintf("Tempo: %u %%", m_nTempo));
    m_repeatLabel->setText(QString::asprintf("Total duration %u ms", m_nBlockRepeat));
    m_volumeLabel->setText(QString::asprintf("Vol: %u %%", m_nVolume));
    // Each label names the edge its slider sets; the edge that is the cut-off of a low-pass ("High
    // cut") or of a high-pass ("Low cut") says so.
    m_lowLabel->setText(QString::asprintf(m_nPassType == 2 ? "Low cut: %u Hz" : "Low: %u Hz", m_nLowCutHz));
    m_highLabel->setText(
        QString::asprintf(m_nPassType == 0 ? "High cut: %u Hz" : "High: %u Hz", m_nHighCutHz));
}

// Stores the filter type and enables just the controls it uses. Butterworth takes an order,
// Tchebytcheff an order and a ripple, Phase neither. Whisper has no cut-off edges at all; for the
// others a low-pass leaves the upper edge open to change, a high-pass the lower, and a band-pass
// both. The result also depends on m_nPassType, so OnPassType calls this after changing it.
void CPageMidi::OnFilterType(int type)
{
    // The type is limited and stored before the test for controls, so a call made before they
    // exist still counts.
    m_nFilterType = uint32_t(std::clamp(type, 0, 3));
    if (!m_order)
        return;
    if (auto* r = m_filterTypes->button(int(m_nFilterType)))
        r->setChecked(true);
    const bool iir = m_nFilterType == FILTERDESIGN_BUTTERWORTH || m_nFilterType == FILTERDESIGN_CHEBYSHEV;
    m_order->setEnabled(iir);
    m_orderLabel->setEnabled(iir);
    m_ripple->setEnabled(m_nFilterType == FILTERDESIGN_CHEBYSHEV);
    m_rippleLabel->setEnabled(m_nFilterType == FILTERDESIGN_CHEBYSHEV);
    const bool edges = m_nFilterType != FILTERDESIGN_WHISPER;
    m_low->setEnabled(edges && m_nPassType != 0);
    m_lowLabel->setEnabled(edges && m_nPassType != 0);
    m_high->setEnabled(edges && m_nPassType != 2);
    m_highLabel->setEnabled(edges && m_nPassType != 2);
}

// Stores the pass type and brings the edges, the preset slider and the captions in line with it.
// It is also the general refresh after a preset change or a reload, so calling it again with the
// same type must stay harmless.
void CPageMidi::OnPassType(int pass)
{
    m_nPassType = std::clamp(pass, 0, 2);
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    const uint32_t rate = doc ? doc->m_audio.m_nSampleRate : 22050;
    // The edge that a pass type does not use goes to the end of the spectrum: 0 for a low-pass,
    // half the rate for a high-pass, which is 22050 at 44100 Hz. The old value is not kept, so a
    // later change to band-pass starts from that end.
    if (m_nPassType == 0)
        m_nLowCutHz = 0;
    else if (m_nPassType == 2)
        m_nHighCutHz = rate / 2;
    // Band-pass and high-pass share one table. The index is kept across a change of table and only
    // cut to its length: index 9 becomes 5 in a table of six. Both tables need at least one entry,
    // or the limits of the clamp cross.
    const std::vector<FILTERCOEFF>& presets = m_nPassType == 0 ? LowPassPresets() : HighPassPresets();
    m_nPresetIndex = std::clamp(m_nPresetIndex, 0, int(presets.size()) - 1);
    if (!m_preset)
        return;
    if (auto* r = m_passTypes->button(m_nPassType))
        r->setChecked(true);
    {
        // Without the blockers a changed preset position would call this method again from within
        // itself, and the edge sliders would write their positions back to the members.
        const QSignalBlocker b(m_preset), b1(m_low), b2(m_high);
        m_preset->setRange(0, int(presets.size()) - 1);
        m_preset->setValue(m_nPresetIndex);
        m_low->setValue(int(m_nLowCutHz));
        m_high->setValue(int(m_nHighCutHz));
    }
    const char* format = m_nPassType == 0 ? "Lowpass freq: %u Hz" : m_nPassType == 1 ? "Highpass freq: %u Hz" : "Cutoff freq: %u Hz";
    // The rate is passed along with the coefficients, so the frequency shown is the one for the
    // active document, or for 22050 Hz when there is none.
    m_presetLabel->setText(QString::asprintf(format, PresetCutoffHz(presets[size_t(m_nPresetIndex)], rate)));
    // Has to follow the new m_nPassType, which decides the edge sliders that are enabled.
    OnFilterType(int(m_nFilterType));
    UpdateLabels();
}

// Group 0 is the MIDI playback group, any other number the filtering group. The state goes to the
// member, to the profile and to the controls in the box, so the page opens next time as it was
// left.
void CPageMidi::ShowGroup(int group, bool open)
{
    QGroupBox* box = qobject_cast<QGroupBox*>(group == 0 ? m_midiGroup.data() : m_filterGroup.data());
    // Before the group is built nothing is stored either, so an early call cannot overwrite the
    // saved state.
    if (!box)
        return;
    (group == 0 ? m_bMidiGroupOpen : m_bFilterGroupOpen) = open ? 1 : 0;
    qv::Profile::WriteInt(QStringLiteral("Midi"),
                          group == 0 ? QStringLiteral("Midi") : QStringLiteral("Filter"), open ? 1 : 0);
    ShowControlsInFrame(this, box, box, open, QIcon());
}

// Takes the current selection as the grain range, or drops the range. Only checking the box with
// Ctrl held, no range set and a non-empty selection takes it: samples 4410 to 8820 then become the
// range and Generate is enabled. A plain click, a missing selection or unchecking leaves the range
// at 0 to 0 and Generate disabled, although m_bLock still follows the box.
void CPageMidi::OnLock(bool checked, bool ctrl)
{
    m_bLock = checked ? 1 : 0;
    int b = 0, e = 0;
    CQuavelonView* view = GetActiveAnalysisView();
    // b and e have a meaning only when this is true; without an analysis view the selection is not
    // asked for.
    const bool selection = view && view->GetSelectionSamples(b, e) && e > b;
    if (checked && ctrl && m_nGrainEnd <= m_nGrainStart && selection) {
        // A negative start is raised to 0 before the conversion, as -1 would turn into 4294967295
        // in an unsigned 32-bit member.
        m_nGrainStart = uint32_t(std::max(0, b));
        m_nGrainEnd = uint32_t(e);
    } else {
        m_nGrainStart = m_nGrainEnd = 0;
    }
    if (m_generate)
        m_generate->setEnabled(m_nGrainEnd > m_nGrainStart);
}
