/*
 * Builds and runs the Load Save page of the setup bar, from its foldable control groups to the
 * file transfers they start. OnInitDialog makes the widgets once and ties each to an int member,
 * to the shared CMediaLoader, to the main frame or to a link into another page. After that, user
 * changes flow from widget to member or loader at once, while DoDataExchange and ShowMediaFormats
 * carry values the other way with signals held back. Loads and saves act on the document that is
 * active when the button is pressed. The TextGrid import reads into a copy of the layers before it
 * changes the document.
 */
#include "datafiles/ui/page_transfer.h"
#include "datafiles/ui/sound_for_import.h"

#include <algorithm>
#include <climits>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/macro_text.h"
#include "app/media_loading.h"
#include "app/time_format.h"
#include "app/ui/layer_title_undo.h"
#include "app/ui/active_panes.h"
#include "app/ui/file_dialog_title.h"
#include "app/ui/links/align_link.h"
#include "app/ui/links/avi_link.h"
#include "app/ui/links/eeg_link.h"
#include "app/ui/links/file_link.h"
#include "app/ui/links/screen_image_link.h"
#include "app/ui/links/synthe_link.h"
#include "app/ui/links/table_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/shell_registry.h"
#include "app/ui/show_controls.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "corpus/textgrid_reader.h"
#include "corpus/textgrid_writer.h"
#include "datafiles/current_file_names.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "search/concordance_link.h"

namespace {

// Turns a control id into its widget's object name: 1697 becomes "IDC_1697". Later lookups through
// findChild rely on this name, so a control made without it cannot be found by its id.
QString IdName(int id)
{
    return QStringLiteral("IDC_%1").arg(id);
}

// Section of the profile under which ReadProfile looks up its keys.
const QString kSection = QStringLiteral("Transfer");

// The texts of the concordance format combo (1470).
const char* const kConcordFormats[] = {"Any format ",         "Quavelon (*.qv2)",
                                       "Quavelon (*.xml)",    "Transcriber (*.trs;*.trs.txt)",
                                       "Transcriber (*.tag)", "Praat (*.TextGrid;*.TextGrid.txt)",
                                       "CRF-ALG (*.txt)",     "Necte (*.xml)",
                                       "Text (*.txt)",        "Text (*.rtf)"};

} // namespace

// -1 lets CtrlHeld ask the keyboard. Any value from 0 up replaces the keyboard: 0 answers "not
// held", 1 answers "held".
int CPageTransfer::s_nCtrlOverride = -1;

// Only the base page is set up here. The widgets are made in OnInitDialog, which is why
// ShowMediaFormats, UpdateMediaSectionControls, DoDataExchange and SetCurrentFileNameText test a
// widget pointer before they use it.
CPageTransfer::CPageTransfer(QWidget* parent)
    : CSetupPage(PAGE_TRANSFER, QStringLiteral("Load Save"), QStringLiteral("transfer"),
                 QStringLiteral("PageTransfer"), parent)
{
}

CPageTransfer::~CPageTransfer() = default;

// Tells whether Ctrl is down, unless s_nCtrlOverride fixes the answer. OnLoadTextGrid uses it to
// decide whether the user is asked about each imported tier.
bool CPageTransfer::CtrlHeld()
{
    if (s_nCtrlOverride >= 0)
        return s_nCtrlOverride != 0;
    // queryKeyboardModifiers reads the keys as they are now. keyboardModifiers would give the
    // state of the last event received, which can be out of date once a file dialog has closed.
    return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
}

// Maps a save button to the transfer mode kept in m_nTransferMode. No button gives mode 4, and an
// id that is not a save button gives -1, which OnTransferButton takes as "do nothing".
int CPageTransfer::TransferModeForButton(int buttonId)
{
    switch (buttonId) {
    case IDC_SAVE_WAVE_ASK:
        return 0;
    case IDC_SAVE_WAVE_CURRENT:
        return 1;
    case IDC_SAVE_SELECTION_WAVE:
        return 2;
    case IDC_SAVE_DATA:
        return 3;
    case IDC_SAVE_SELECTION_DATA:
        return 5;
    case IDC_SAVE_SELECTION_QUICK:
        return 6;
    default:
        return -1;
    }
}

// The 28 formats offered by both format combos, built on the first call and shared afterwards. A
// format's index here is also its row in the combos, so the order must stay the same in both; the
// combos are filled by walking this table.
const std::array<SOUNDFORMAT, 28>& CPageTransfer::SoundFormatTable()
{
    static const std::array<SOUNDFORMAT, 28> table = [] {
        std::array<SOUNDFORMAT, 28> t;
        const int rates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};
        // The rate cycles every 7 entries, the sample size changes every 7 and the channel count
        // at 14. For i = 26: 26 % 14 = 12 gives 2 bytes, 26 % 7 = 5 gives 44100 Hz, and 26 >= 14
        // gives stereo.
        for (int i = 0; i < 28; ++i)
            t[size_t(i)] = {(i % 14) < 7 ? 1 : 2, rates[i % 7], i < 14 ? 1 : 2};
        return t;
    }();
    return table;
}

// Builds the combo text from a format. The size is kept in bytes and shown in bits, so {2, 44100,
// 2} reads "44100 Hz, 16 bits,  Stereo". Any channel count other than 1 is shown as stereo.
QString CPageTransfer::SoundFormatCaption(const SOUNDFORMAT& f)
{
    return QStringLiteral("%1 Hz, %2 bits,  %3")
        .arg(f.rate)
        .arg(f.bytes * 8)
        .arg(f.channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo"));
}

// Finds the table row equal to the format in size, rate and channels together. A result of -1
// means the format is not in the list; given to a combo as its index, it clears the selection.
int CPageTransfer::FindSoundFormat(const SOUNDFORMAT& format)
{
    const auto& table = SoundFormatTable();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == format)
            return int(i);
    return -1;
}

// Gives the format selected in the input combo. With no combo yet or no entry selected, it builds
// one from the m_nIn members, so a format outside the table still comes through: 24 bits become 3
// bytes.
SOUNDFORMAT CPageTransfer::GetSelectedSoundFormat() const
{
    const int index = m_comboInputFormat ? m_comboInputFormat->currentIndex() : -1;
    if (index >= 0 && index < 28)
        return SoundFormatTable()[size_t(index)];
    return {m_nInBits / 8, m_nInRate, m_nInChannels};
}

// Makes a check box and binds it to an int member that holds 0 or 1. The page keeps the member's
// address, so it has to live as long as the box. A null member makes a box whose state is held
// elsewhere. With hidden set, the parent argument is ignored and the box goes into m_hidden, which
// is why such calls can pass null.
QCheckBox* CPageTransfer::AddCheck(QWidget* parent, int id, const QString& caption, const QString& tip,
                                   int* member, bool hidden)
{
    auto* box = new QCheckBox(caption, hidden ? m_hidden : parent);
    box->setObjectName(IdName(id));
    if (!tip.isEmpty())
        box->setToolTip(tip);
    if (member) {
        // The pair is kept so that OnInitDialog and DoDataExchange can show the member's value in
        // the box again.
        m_checks.emplace_back(box, member);
        // toggled also fires when code calls setChecked, so the places that only show a value put
        // a QSignalBlocker on the box first.
        connect(box, &QCheckBox::toggled, this, [member](bool on) { *member = on ? 1 : 0; });
    }
    return box;
}

// Makes a push button that runs the given action. Like AddCheck, it places the button in m_hidden
// and ignores the parent when hidden is set.
QAbstractButton* CPageTransfer::AddButton(QWidget* parent, int id, const QString& caption, const QString& tip,
                                          std::function<void()> action, bool hidden)
{
    auto* button = new QPushButton(caption, hidden ? m_hidden : parent);
    button->setObjectName(IdName(id));
    if (!tip.isEmpty())
        button->setToolTip(tip);
    // The action is moved into the connection, which then owns it. An empty std::function is
    // accepted: calling one would throw, so the click is then ignored.
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

// Looks a group up by its frame id. The result points into m_groups, so it should not be kept
// across a change to that container. It is null for a group that has not been built.
CPageTransfer::Group* CPageTransfer::FindGroup(int frameId)
{
    for (Group& g : m_groups)
        if (g.frameId == frameId)
            return &g;
    return nullptr;
}

// Gives the address of the open or folded flag of a group, so that one function serves both
// reading and flipping. An id without a case gives null.
int* CPageTransfer::GroupFlag(int frameId)
{
    switch (frameId) {
    case GROUP_WAV:
        return &m_bGroupWav;
    case GROUP_QV2:
        return &m_bGroupQv2;
    case GROUP_MULTIMEDIA:
        return &m_bGroupMultimedia;
    case GROUP_RIFF:
        return &m_bGroupRiff;
    case GROUP_OTHER_FORMAT:
        return &m_bGroupOtherFormat;
    case GROUP_CONCORD:
        return &m_bGroupConcord;
    case GROUP_CORAL_ROM:
        return &m_bGroupCoralRom;
    default:
        return nullptr;
    }
}

// Flips one group's flag and lays the groups out again. An unknown frame id changes nothing.
void CPageTransfer::ToggleGroup(int frameId)
{
    int* flag = GroupFlag(frameId);
    if (!flag)
        return;
    *flag = *flag ? 0 : 1;
    ApplyGroupFlags();
}

// Brings the frames, toggles and contents of the groups in line with their flags. It can be run
// again at any time, since it works from the flags alone and not from what is now on screen.
void CPageTransfer::ApplyGroupFlags()
{
    for (int id : {GROUP_RIFF, GROUP_MULTIMEDIA, GROUP_OTHER_FORMAT, GROUP_CONCORD, GROUP_CORAL_ROM,
                   GROUP_QV2, GROUP_WAV}) {
        Group* g = FindGroup(id);
        // A group that OnInitDialog has not built yet is passed over.
        if (!g || !g->content)
            continue;
        // Each id in the list above has a case in GroupFlag, so the pointer is never null here. A
        // new group needs its case there before its id is added to this list.
        const bool open = *GroupFlag(id) != 0;
        // The group's controls sit in one untitled container that is hidden whole: what the page
        // keeps hidden in it stays hidden when the group reopens. A folded group shows only its
        // toggle, which then carries the group's caption.
        ShowControlsInFrame(this, g->content, g->toggle, open, QIcon());
        // The + binds tighter than ?:, so the caption is joined to the closed arrow alone. An open
        // group shows just its arrow.
        g->toggle->setText(open ? QStringLiteral("\u25BE") : QStringLiteral("\u25B8 ") + g->caption);
        g->toggle->setToolButtonStyle(Qt::ToolButtonTextOnly);
        g->frame->setTitle(open ? g->caption : QString());
    }
}

// Loads the page's saved choices. The last argument of each GetInt is the value used when the key
// is absent: a fresh profile opens the Sound group, leaves the other groups folded and has Unicode
// on.
void CPageTransfer::ReadProfile()
{
    m_bUseUnicode = qv::Profile::GetInt(kSection, QStringLiteral("UseUnicode"), 1);
    m_bForce22k = qv::Profile::GetInt(kSection, QStringLiteral("Enforce22k"), 0);
    m_bGroupRiff = qv::Profile::GetInt(kSection, QStringLiteral("GroupRIFF"), 0);
    m_bGroupMultimedia = qv::Profile::GetInt(kSection, QStringLiteral("GroupMultimedia"), 0);
    m_bGroupOtherFormat = qv::Profile::GetInt(kSection, QStringLiteral("GroupOtherFormat"), 0);
    m_bGroupConcord = qv::Profile::GetInt(kSection, QStringLiteral("GroupConcord"), 0);
    m_bGroupCoralRom = qv::Profile::GetInt(kSection, QStringLiteral("GroupCoralRom"), 0);
    m_bGroupQv2 = qv::Profile::GetInt(kSection, QStringLiteral("GroupQv2"), 0);
    m_bGroupWav = qv::Profile::GetInt(kSection, QStringLiteral("GroupWav"), 1);
    m_bTextMode = qv::Profile::GetInt(kSection, QStringLiteral("TextMode"), 0);
    // The key is named ExcelFormat but holds the row of the concordance format combo.
    // m_nConcordFormatAtStart keeps the row as read, while m_nConcordFormat then follows the
    // combo. The list has ten entries, so a stored 12 becomes 0.
    const int format = qv::Profile::GetInt(kSection, QStringLiteral("ExcelFormat"), 0);
    // An index outside the combo's list selects its first entry.
    m_nConcordFormat = m_nConcordFormatAtStart =
        (format >= 0 && format < int(std::size(kConcordFormats))) ? format : 0;
    m_strAlignDialogFont = qv::Profile::GetString(kSection, QStringLiteral("AlignDialogFont"),
                                                  QStringLiteral("Times New Roman"));
}

// Sets the starting values, creates the widgets, then shows the values in them. The members must
// be set first, because some widgets read them while being made, such as the concordance combo
// with m_nConcordFormat.
void CPageTransfer::OnInitDialog()
{
    // Defaults of the dialog initialisation, then the profile.
    m_nSamplingPeriod = 50;
    m_bIncludeSound = m_bIncludeAlignment = m_bIncludeFZero = m_bIncludeIntensity = 1;
    m_bIncludeSynthesis = m_bIncludeFZeroTracking = m_bIncludeText = m_bIncludeHighlight = 1;
    // m_bIncludeMarkers does more than its hidden "Seg." box suggests: OpenOptions passes it on as
    // the segmentation option when a sound is opened.
    m_bIncludeComments = m_bIncludeMarkers = m_bIncludeAll = 1;
    // Formant data starts switched off, unlike the include flags set to 1 above.
    m_bIncludeFormants = 0;
    m_bRtf = 1;
    m_bNoMultimedia = 1;
    m_bAbsoluteTime = 1;
    m_bTextGridToIpa = 1;
    m_nSectionDuration = 30;
    m_nSectionStart = 0;
    // 3 is JPG in the numbering of the image radio buttons further down.
    m_nImageFormat = 3;
    m_nTotalDuration = 100;
    m_strData.clear();
    ReadProfile();
    // The media options live in the program's one media loader, which the video page sets too: the
    // page starts from them (an unlocked output format until one is chosen and locked, so that a
    // media file opens in its own format).
    {
        const CMediaLoader& loader = CMediaLoader::Instance();
        m_bOutputFormatLocked = loader.m_bLockFormat ? 1 : 0;
        m_bStereoMode = loader.m_bStereoMode ? 1 : 0;
        m_nChannelSelection = static_cast<int>(loader.m_monoMix);
        m_nOutRate = int(loader.m_output.rate);
        m_nOutChannels = int(loader.m_output.channels);
        m_nOutBits = int(loader.m_output.bits);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    // Parent of the controls that work without being seen. Hiding the parent hides its children,
    // while findChild still reaches them and their connections stay in force.
    m_hidden = new QWidget(this);
    m_hidden->setObjectName(QStringLiteral("HiddenControls"));
    m_hidden->hide();

    // Builds one foldable group: a titled frame with the toggle at the left and an empty content
    // widget beside it. It returns the content's grid. Callers take the content itself from
    // m_groups.back(), so they must do so before they build the next group.
    const auto group = [&](int frameId, int toggleId, const QString& caption) {
        Group g;
        g.frameId = frameId;
        g.toggleId = toggleId;
        g.caption = caption;
        g.frame = new QGroupBox(caption, this);
        g.frame->setObjectName(IdName(frameId));
        auto* row = new QHBoxLayout(g.frame);
        row->setContentsMargins(2, 2, 2, 2);
        g.toggle = new QToolButton(g.frame);
        g.toggle->setObjectName(IdName(toggleId));
        g.toggle->setAutoRaise(true);
        row->addWidget(g.toggle, 0, Qt::AlignTop);
        g.content = new QWidget(g.frame);
        row->addWidget(g.content, 1);
        layout->addWidget(g.frame);
        // The lambda keeps the frame id and not a pointer to the Group, because entries of
        // m_groups may move when later groups are added.
        connect(g.toggle, &QToolButton::clicked, this, [this, frameId] { ToggleGroup(frameId); });
        // Only the struct with its pointers is copied. The widgets belong to their Qt parents and
        // are deleted with them.
        m_groups.push_back(g);
        // The group's frame gives the margins: the controls take the rest of the setup bar's width.
        auto* grid = new QGridLayout(m_groups.back().content);
        grid->setContentsMargins(0, 0, 0, 0);
        return grid;
    };
    // A function and not a stored pointer, because the active document can change between the
    // making of the button and the click.
    const auto doc = [] { return GetActiveQuavelonDoc(); };

    // Sound.
    QGridLayout* g = group(GROUP_WAV, 1047, QStringLiteral("Sound (*.wav)"));
    QWidget* w = m_groups.back().content;
    QCheckBox* concat =
        AddCheck(w, 1880, QStringLiteral("Concat."), QStringLiteral("Concatenate wav file"), &m_bConcatenate);
    QCheckBox* stereo = AddCheck(
        w, 1881, QStringLiteral("Mk Stereo"),
        QStringLiteral("Load a second sound file as other channel for an already loaded file (*.wav)"),
        &m_bMakeStereo);
    // This box and the next exclude each other, though both may be off. Ticking one unticks the
    // other, whose own toggled(false) clears its member through AddCheck. Both handlers act only
    // on true, so the exchange stops there.
    connect(concat, &QCheckBox::toggled, this, [stereo](bool on) {
        if (on)
            stereo->setChecked(false);
    });
    connect(stereo, &QCheckBox::toggled, this, [concat](bool on) {
        if (on)
            concat->setChecked(false);
    });
    // Each box takes two button columns: one is too narrow for its caption.
    g->addWidget(concat, 0, 0, 1, 2);
    g->addWidget(stereo, 0, 2, 1, 2);
    g->addWidget(AddButton(w, 1646, QStringLiteral("Load"), QStringLiteral("Load sound file (*.wav)"),
                           [doc] {
                               if (CQuavelonDoc* d = doc())
                                   d->OnFileOpenFromPage();
                           }),
                 1, 0);
    const struct {
        int id;
        const char* caption;
        const char* tip;
    } waveButtons[] = {{IDC_SAVE_SELECTION_WAVE, "Save sel", ""},
                       {IDC_SAVE_WAVE_CURRENT, "Save", "Update sound file (*.wav)"},
                       {IDC_SAVE_WAVE_ASK, "Save as", "Save sound file (*.wav)"}};
    // Column 0 holds the Load button, so the save buttons start at 1.
    int column = 1;
    for (const auto& b : waveButtons) {
        // The id is copied because the click comes long after this function has returned, when the
        // table of buttons no longer exists.
        const int id = b.id;
        g->addWidget(AddButton(w, id, QString::fromLatin1(b.caption), QString::fromLatin1(b.tip),
                               [this, id] { OnTransferButton(id); }),
                     1, column++);
    }

    // Alignment and data.
    g = group(GROUP_QV2, 1045, QStringLiteral("Alignment && Data (*.qv2)"));
    w = m_groups.back().content;
    g->addWidget(AddCheck(w, 1693, QStringLiteral("Add to layer"), QString(), &m_bAddToLayer), 0, 0, 1, 2);
    g->addWidget(
        AddButton(w, 1634, QStringLiteral("Load"),
                  QStringLiteral("Load Quavelon data file (*.qv2) with corresponding sound file (*.wav)"),
                  [this] { OnLoadDataFile(); }),
        1, 0);
    // What each button saves follows from its id through TransferModeForButton: "Save sel" is mode
    // 5, "Save" mode 6 and "Save as" mode 3. In the sound group the same three captions stand for
    // modes 2, 1 and 0.
    const struct {
        int id;
        const char* caption;
        const char* tip;
    } dataButtons[] = {
        {IDC_SAVE_SELECTION_DATA, "Save sel", ""},
        {IDC_SAVE_SELECTION_QUICK, "Save",
         "Update Quavelon data file (*.qv2) with corresponding sound file (*.wav)"},
        {IDC_SAVE_DATA, "Save as", "Save Quavelon data file (*.qv2) with corresponding sound file (*.wav)"}};
    column = 1;
    for (const auto& b : dataButtons) {
        const int id = b.id;
        g->addWidget(AddButton(w, id, QString::fromLatin1(b.caption), QString::fromLatin1(b.tip),
                               [this, id] { OnTransferButton(id); }),
                     1, column++);
    }

    // Multimedia.
    g = group(GROUP_MULTIMEDIA, 1041, QStringLiteral("Multimedia (X-Codec supported)"));
    w = m_groups.back().content;
    auto* channels = new QButtonGroup(this);
    // The value is both the button's id in the group and the number cast to qv::MonoMix: 1 for
    // left, 0 for both, 2 for right. The order on screen differs from the order of the values.
    const struct {
        int id;
        const char* caption;
        const char* tip;
        int value;
    } channelRadios[] = {{1697, "Left", "Format only left channel", 1},
                         {1696, "Both", "Format both channels", 0},
                         {1698, "Right", "Format only right channel", 2}};
    column = 0;
    for (const auto& r : channelRadios) {
        auto* radio = new QRadioButton(QString::fromLatin1(r.caption), w);
        radio->setObjectName(IdName(r.id));
        radio->setToolTip(QString::fromLatin1(r.tip));
        channels->addButton(radio, r.value);
        g->addWidget(radio, 0, column++);
    }
    // The channel kept, "Stereo mode", "Lock fmt" and the output format drive the media loader.
    connect(channels, &QButtonGroup::idClicked, this, [this](int value) {
        // idClicked comes from a user's click and not from setChecked, so ShowMediaFormats can
        // select a radio button without writing back to the loader.
        m_nChannelSelection = value;
        // The clamp keeps the cast within the three values the radio buttons stand for.
        CMediaLoader::Instance().m_monoMix = static_cast<qv::MonoMix>(std::clamp(value, 0, 2));
    });
    QCheckBox* stereoMode =
        AddCheck(w, 1882, QStringLiteral("Stereo mode"), QStringLiteral("Keep stereo mode"), &m_bStereoMode);
    // AddCheck has already tied the box to m_bStereoMode; this second connection passes the choice
    // on to the media loader.
    connect(stereoMode, &QCheckBox::toggled, this, [](bool on) { CMediaLoader::Instance().m_bStereoMode = on; });
    // "Stereo mode" below the checks of the last row: four columns need more than the setup bar.
    g->addWidget(stereoMode, 8, 0, 1, 2);
    QCheckBox* unlock =
        AddCheck(w, 1672, QStringLiteral("Unlck fmt"),
                 QStringLiteral("Disable automatic input format selection"), &m_bInputFormatUnlocked);
    m_comboInputFormat = new QComboBox(w);
    m_comboInputFormat->setObjectName(IdName(1089));
    m_comboInputFormat->setToolTip(QStringLiteral("Select input sound format"));
    // The two boxes have opposite senses: ticking "Unlck fmt" enables the input combo, while
    // ticking "Lock fmt" disables the output combo.
    QCheckBox* lock = AddCheck(w, 1692, QStringLiteral("Lock fmt"),
                               QStringLiteral("Enable automatic format selection"), &m_bOutputFormatLocked);
    m_comboOutputFormat = new QComboBox(w);
    m_comboOutputFormat->setObjectName(IdName(1091));
    m_comboOutputFormat->setToolTip(QStringLiteral("Select output sound format"));
    for (const SOUNDFORMAT& f : SoundFormatTable()) {
        m_comboInputFormat->addItem(SoundFormatCaption(f));
        m_comboOutputFormat->addItem(SoundFormatCaption(f));
    }
    connect(unlock, &QCheckBox::toggled, m_comboInputFormat, &QWidget::setEnabled);
    connect(lock, &QCheckBox::toggled, this, [this](bool on) {
        m_comboOutputFormat->setEnabled(!on);
        // Locking keeps the output format the combo shows for the files opened next.
        CMediaLoader& loader = CMediaLoader::Instance();
        // Unlocking clears the flag and leaves the loader's output format as it stands. Only
        // locking copies the members into it.
        loader.m_bLockFormat = on;
        if (on)
            loader.m_output = {uint32_t(m_nOutRate), uint32_t(m_nOutChannels), uint32_t(m_nOutBits)};
    });
    // activated reports a choice made by the user and stays silent when code sets the index. The
    // check on the index keeps the table lookup inside its 28 entries.
    connect(m_comboInputFormat, &QComboBox::activated, this, [this](int i) {
        if (i < 0 || i >= 28)
            return;
        const SOUNDFORMAT& f = SoundFormatTable()[size_t(i)];
        m_nInRate = f.rate;
        m_nInChannels = f.channels;
        // The table holds bytes per sample and the member bits: 2 bytes are stored as 16.
        m_nInBits = f.bytes * 8;
    });
    connect(m_comboOutputFormat, &QComboBox::activated, this, [this](int i) {
        if (i < 0 || i >= 28)
            return;
        const SOUNDFORMAT& f = SoundFormatTable()[size_t(i)];
        m_nOutRate = f.rate;
        m_nOutChannels = f.channels;
        m_nOutBits = f.bytes * 8;
        // The next load (a section of the file open, or a file opened with the format locked) is
        // decoded in it.
        CMediaLoader::Instance().m_output = {uint32_t(f.rate), uint32_t(f.channels), uint32_t(f.bytes * 8)};
    });
    // The format lists narrow to the setup bar; their lists show the whole captions.
    for (QComboBox* list : {m_comboInputFormat, m_comboOutputFormat}) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(12);
    }
    g->addWidget(unlock, 1, 0);
    g->addWidget(m_comboInputFormat, 1, 1, 1, 2);
    g->addWidget(lock, 2, 0);
    g->addWidget(m_comboOutputFormat, 2, 1, 1, 2);
    m_editCurrentFile = new QLineEdit(w);
    m_editCurrentFile->setObjectName(IdName(1876));
    m_editCurrentFile->setReadOnly(true);
    m_editTotalDuration = new QLineEdit(w);
    m_editTotalDuration->setObjectName(IdName(1865));
    m_editTotalDuration->setReadOnly(true);
    g->addWidget(m_editCurrentFile, 3, 0, 1, 2);
    g->addWidget(m_editTotalDuration, 3, 2);
    m_sliderSectionStart = new QSlider(Qt::Horizontal, w);
    m_sliderSectionStart->setObjectName(IdName(1874));
    m_labelSectionStart = new QLabel(QStringLiteral("Start pos"), w);
    m_labelSectionStart->setObjectName(IdName(1875));
    m_sliderSectionDuration = new QSlider(Qt::Horizontal, w);
    m_sliderSectionDuration->setObjectName(IdName(1872));
    m_labelSectionDuration = new QLabel(QStringLiteral("duration"), w);
    m_labelSectionDuration->setObjectName(IdName(1873));
    // valueChanged also fires when code moves a slider. UpdateMediaSectionControls therefore
    // blocks the sliders' signals; otherwise showing a section would move it again through
    // MoveMediaSection.
    connect(m_sliderSectionStart, &QSlider::valueChanged, this, [this](int v) { MoveMediaSection(true, v); });
    connect(m_sliderSectionDuration, &QSlider::valueChanged, this, [this](int v) { MoveMediaSection(false, v); });
    // A media file opened or a section loaded anywhere shows here at once.
    connect(&CMediaLoader::Instance(), &CMediaLoader::MediaLoaded, this, [this] {
        // Both calls read the loader afresh, so nothing has to come with the signal. The page is
        // the context object of this connection, which ends it when the page is destroyed.
        ShowMediaFormats();
        UpdateMediaSectionControls();
    });
    g->addWidget(m_labelSectionStart, 4, 0);
    g->addWidget(m_sliderSectionStart, 4, 1, 1, 2);
    g->addWidget(m_labelSectionDuration, 5, 0);
    g->addWidget(m_sliderSectionDuration, 5, 1, 1, 2);
    g->addWidget(
        AddButton(w, 1661, QStringLiteral("Load"), QString(), [this] { LoadSoundFile(FALSE, QString()); }), 6,
        0);
    // UpdateMediaSectionControls finds this button by its id 1662 and enables it only while a
    // media file is open.
    g->addWidget(AddButton(w, 1662, QStringLiteral("Reload"), QString(), [this] { OnLoadSection(); }), 6, 1);
    m_progress = new QProgressBar(w);
    m_progress->setObjectName(IdName(1090));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    g->addWidget(m_progress, 6, 2);
    g->addWidget(AddCheck(w, 1673, QStringLiteral("MM sound"), QStringLiteral("Use multimedia sound format"),
                          &m_bMultimediaSound),
                 7, 0);
    g->addWidget(
        AddCheck(w, 1664, QStringLiteral("No MM"), QStringLiteral("Playback sound only"), &m_bNoMultimedia),
        7, 1);
    QCheckBox* absolute = AddCheck(w, 1665, QStringLiteral("Time abs."),
                                   QStringLiteral("Use absolute time scale"), &m_bAbsoluteTime);
    // toggled is emitted before clicked, so m_bAbsoluteTime already holds the new value when the
    // view is redrawn. Using clicked also spares a redraw when code sets the box.
    connect(absolute, &QCheckBox::clicked, this, [] {
        if (CQuavelonView* view = GetActiveAnalysisView())
            view->update();
    });
    g->addWidget(absolute, 7, 2);
    AddCheck(w, 1709, QStringLiteral("Force"), QStringLiteral("Force 22 kHz sampling format"), &m_bForce22k,
             true);

    // RIFF.
    g = group(GROUP_RIFF, 1040, QStringLiteral("RIFF file"));
    w = m_groups.back().content;
    // The box has no member of its own: ShowSignalImportSettings sets it from the active
    // document's m_bSignalInverted.
    g->addWidget(
        AddCheck(w, 1703, QStringLiteral("Data inverted"), QStringLiteral("Invert RIFF data"), nullptr), 0, 0,
        1, 4);
    // Button ids in channel order. The captions count from 1 while the handler gets an index from
    // 0, so "Ch 1" calls OnLoadRiffChannel(0).
    const int riffIds[] = {1700, 1701, 1705, 1706};
    for (int c = 0; c < 4; ++c)
        g->addWidget(AddButton(w, riffIds[c], QStringLiteral("Ch %1").arg(c + 1),
                               QStringLiteral("Load RIFF into channel %1").arg(c + 1),
                               [this, c] { OnLoadRiffChannel(c); }),
                     1, c);

    // Praat and other formats.
    g = group(GROUP_OTHER_FORMAT, 1042, QStringLiteral("Praat                         Other formats"));
    w = m_groups.back().content;
    g->addWidget(AddCheck(w, 1694, QStringLiteral("ORF"),
                          QStringLiteral("Convert TextGrid into ORFEO format"), &m_bOrfeo),
                 0, 0);
    g->addWidget(AddCheck(w, 1680, QStringLiteral("IPA"), QStringLiteral("Convert TextGrid into API"),
                          &m_bTextGridToIpa),
                 0, 1);
    g->addWidget(AddButton(w, 1668, QStringLiteral("Load"), QStringLiteral("Load TextGrid file"),
                           [this] { OnLoadTextGrid(); }),
                 1, 0);
    g->addWidget(AddButton(w, 1669, QStringLiteral("Save"), QStringLiteral("Save data in TextGrid format"),
                           [this] { OnSaveTextGrid(); }),
                 1, 1);
    const struct {
        int id;
        const char* caption;
        const char* tip;
    } otherImports[] = {{1677, "ALG", "Load CRF file"},
                        {1670, "Transcriber", "Load Transcriver file"},
                        {3163, "json", "Load JSON format file"},
                        {1678, "PFC", "Load PFC formatfile"},
                        {2469, "SBC", "Load Santa Barbara format file"},
                        {2470, "TSV", ""}};
    // Here column counts buttons, placed three to a row below the TextGrid buttons. The sixth,
    // TSV, has count 5 and lands in row 2 + 5 / 3 = 3, column 5 % 3 = 2.
    column = 0;
    for (const auto& b : otherImports)
        g->addWidget(AddButton(w, b.id, QString::fromLatin1(b.caption), QString::fromLatin1(b.tip),
                               ImportHandler(b.id)),
                     2 + column / 3, column % 3),
            ++column;

    // Concordancer database.
    g = group(GROUP_CONCORD, 1043, QStringLiteral("Concordancer database"));
    w = m_groups.back().content;
    m_comboConcordFormat = new QComboBox(w);
    m_comboConcordFormat->setObjectName(IdName(1470));
    for (const char* f : kConcordFormats)
        m_comboConcordFormat->addItem(QString::fromLatin1(f));
    // The row is set before the connection is made, so showing the profile's choice does not come
    // back as a change.
    m_comboConcordFormat->setCurrentIndex(m_nConcordFormat);
    connect(m_comboConcordFormat, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            m_nConcordFormat = i;
    });
    m_comboConcordFormat->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_comboConcordFormat->setMinimumContentsLength(12);
    g->addWidget(m_comboConcordFormat, 0, 0, 1, 2);
    const struct {
        int id;
        const char* caption;
        const char* tip;
    } concord[] = {{1710, "Build", "Build concordancer database"},
                   {2495, "Load", "Load concordancer database"},
                   {1644, "Ex. out", "Transfer data to Excel"},
                   {1688, "EEG", "Load EEG data"}};
    column = 0;
    // The action is chosen by button id. Each lambda has a type of its own, so each is wrapped in
    // std::function to give the conditional one common type. The links are looked up on each
    // click, and a link that is not there makes the click do nothing.
    for (const auto& b : concord)
        g->addWidget(AddButton(w, b.id, QString::fromLatin1(b.caption), QString::fromLatin1(b.tip),
                               b.id == 1688   ? std::function<void()>([] {
                                   if (IEegImportLink* eeg = Link<IEegImportLink>())
                                       eeg->ImportEegFromLoadSavePage();
                               })
                                 : b.id == 1644 ? std::function<void()>([] {
                                     if (ITablePageLink* table = Link<ITablePageLink>())
                                         table->ExportLayersToExcel();
                                 })
                                 : b.id == 1710 ? std::function<void()>([this] {
                                     // The concordancer window builds the database of a folder
                                     // with the format chosen here.
                                     if (IConcordanceLink* concordancer = Link<IConcordanceLink>())
                                         concordancer->BuildConcordanceDatabase(m_nConcordFormat);
                                 })
                                 : b.id == 2495 ? std::function<void()>([] {
                                     if (IConcordanceLink* concordancer = Link<IConcordanceLink>())
                                         concordancer->LoadConcordanceDatabase();
                                 })
                                                : std::function<void()>([] { CommandNotImplemented(); })),
                     1, column++);
    // The search text (2124) and its search, run in the concordancer window with the format above and
    // the Text and Excel export choices.
    auto* concordSearch = new QLineEdit(w);
    concordSearch->setObjectName(IdName(2124));
    concordSearch->setPlaceholderText(QStringLiteral("Search text"));
    concordSearch->setToolTip(QStringLiteral("Word or phrase to search in the concordancer database"));
    // Shared by the Return key in the edit and by the Search button. The format and the two export
    // flags are read when the search runs, so they are the ones then in force.
    const auto runSearch = [this, concordSearch] {
        IConcordanceLink* concordancer = Link<IConcordanceLink>();
        if (!concordancer)
            return;
        concordancer->SearchCorpus(concordSearch->text(), m_nConcordFormat, m_bTextMode != 0, m_bExcel != 0);
        // The edit takes over the text the concordancer window now holds, which keeps the two in
        // step if that window changed it.
        concordSearch->setText(concordancer->SearchText());
    };
    connect(concordSearch, &QLineEdit::returnPressed, this, runSearch);
    // Beside the format, so that the group keeps its two rows.
    g->addWidget(concordSearch, 0, 2);
    g->addWidget(AddButton(w, 1684, QStringLiteral("Search"),
                           QStringLiteral("Search the concordancer database"), runSearch),
                 0, 3);

    // C-ORAL-ROM and alignment files.
    g = group(GROUP_CORAL_ROM, 1044, QStringLiteral("C-ORAL-ROM (*.xml)"));
    w = m_groups.back().content;
    g->addWidget(AddCheck(w, 1683, QStringLiteral("Unicode"),
                          QStringLiteral("Load UNICODE XML C-Oral-Rom data"), &m_bUseUnicode),
                 0, 0);
    g->addWidget(
        AddCheck(w, 1679, QStringLiteral("RTF"), QStringLiteral("Load RTF format C-Oral-Rom data"), &m_bRtf),
        0, 1);
    g->addWidget(AddCheck(w, 1657, QStringLiteral("Crypted"),
                          QStringLiteral("Load UNICODE XML C-Oral-Rom crypted data"), &m_bCrypted),
                 0, 2);
    g->addWidget(AddButton(w, 1632, QStringLiteral("Load"), QStringLiteral("Load alignment file (*.xml)"),
                           [this] { LoadAlignmentThroughTables(); }),
                 1, 0);
    g->addWidget(AddButton(w, 1658, QStringLiteral("Save sel"),
                           QStringLiteral("Save UNICODE XML C-Oral-Rom dselected ata"),
                           [this] { SaveSelectionAlignment(); }),
                 1, 1);
    g->addWidget(AddButton(w, 1633, QStringLiteral("Save as"), QStringLiteral("Save alignment file (*.xml)"),
                           [this] { SaveAlignmentFile(); }),
                 1, 2);
    // The cipher controls start at grid row 2, below the boxes in row 0 and the buttons in row 1.
    AddCipherControls(w, g, 2);
    // The stretch takes the spare height, so the groups stay together at the top when some are
    // folded.
    layout->addStretch(1);

    // Hidden controls with an effect: the include flags, the sampling of saved values, the macro
    // controls, the image choices and the server login of the language lab.
    const struct {
        int id;
        const char* caption;
        const char* tip;
        int CPageTransfer::*member;
    } includes[] = {
        {1619, "Sound", "Include sound file", &CPageTransfer::m_bIncludeSound},
        {1623, "Text", "Include text", &CPageTransfer::m_bIncludeText},
        {1624, "Highlight", "Include highlight segments", &CPageTransfer::m_bIncludeHighlight},
        {1625, "Bookmk", "Include comments", &CPageTransfer::m_bIncludeComments},
        {1626, "Seg.", "Include segmentation markers", &CPageTransfer::m_bIncludeMarkers},
        {1622, "Synth.", "Include synthesis parameters segments", &CPageTransfer::m_bIncludeSynthesis},
        {1659, "Align", "", &CPageTransfer::m_bIncludeAlignment},
        {1635, "Fo track", "Include fundamental frequency analysis parameters",
         &CPageTransfer::m_bIncludeFZeroTracking},
        {1621, "Fo", "Include fundamental frequency data in Excel format", &CPageTransfer::m_bIncludeFZero},
        {1620, "Intensity", "Include intensity data in Excel format", &CPageTransfer::m_bIncludeIntensity},
        {1627, "Formants", "Include formant data", &CPageTransfer::m_bIncludeFormants},
        {1636, "Text, etc...", "Include all data (text, highlight, comments, ...",
         &CPageTransfer::m_bIncludeAll},
        {1695, "Excel", "", &CPageTransfer::m_bExcel},
        {1686, "Text", "", &CPageTransfer::m_bTextMode},
        {1643, "Inverted", "Invert image colors", &CPageTransfer::m_bImageInverted},
    };
    // this->*c.member reaches the actual int of this page, whose address AddCheck then keeps.
    for (const auto& c : includes)
        AddCheck(nullptr, c.id, QString::fromLatin1(c.caption), QString::fromLatin1(c.tip),
                 &(this->*c.member), true);
    m_editSamplingPeriod = new QLineEdit(m_hidden);
    m_editSamplingPeriod->setObjectName(IdName(1618));
    // Takes at most 31 characters, and text that is not a number gives 0. The limits of 10 to 1000
    // are not applied while typing; DoDataExchange applies them, so an entry of 5 becomes 10
    // there.
    connect(m_editSamplingPeriod, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_nSamplingPeriod = text.left(31).toInt(); });
    AddButton(
        nullptr, 1666, QStringLiteral("Esc"), QString(), [this] { m_bAbort = 1; }, true);
    // No member is bound, because the recording state belongs to the main frame. DoDataExchange
    // shows it from there.
    m_checkMacroRecord = AddCheck(nullptr, 1654, QStringLiteral("Rec."),
                                  QStringLiteral("Start macro recording"), nullptr, true);
    connect(m_checkMacroRecord, &QCheckBox::clicked, this, &CPageTransfer::OnMacroRecord);
    AddButton(
        nullptr, 1655, QStringLiteral("Play"), QStringLiteral("Play macro file"), [this] { OnMacroPlay(); },
        true);
    AddButton(
        nullptr, 1648, QStringLiteral("Load"), QStringLiteral("Load macro file (*.qvm"),
        [this] { LoadMacroFile(); }, true);
    AddButton(
        nullptr, 1656, QStringLiteral("Save"), QStringLiteral("Save macro file (*.qvm"),
        [this] { SaveMacroFile(); }, true);
    m_editMacroFile = new QLineEdit(m_hidden);
    m_editMacroFile->setObjectName(IdName(1687));
    m_editMacroFile->setReadOnly(true);
    AddButton(
        nullptr, 1690, QString(), QString(), [this] { SaveAlignmentOnRequest(); }, true);
    auto* images = new QButtonGroup(this);
    // Image format numbers by radio button. The ids do not follow the formats: 1640 is format 1
    // and 1639 is format 2. The array in DoDataExchange repeats this order and must change along
    // with it.
    const struct {
        int id;
        const char* caption;
        int format;
    } imageRadios[] = {{1638, "BMP", 0}, {1640, "PNG", 1}, {1639, "GIF", 2}, {1641, "JPG", 3}};
    for (const auto& r : imageRadios) {
        auto* radio = new QRadioButton(QString::fromLatin1(r.caption), m_hidden);
        radio->setObjectName(IdName(r.id));
        images->addButton(radio, r.format);
    }
    // The choice is kept on the page and passed on at once to the part that saves screen images,
    // when its link is there.
    connect(images, &QButtonGroup::idClicked, this, [this](int format) {
        m_nImageFormat = format;
        if (IScreenImageLink* link = Link<IScreenImageLink>())
            link->SetImageFormat(format);
    });
    // The screen image save: the spectrogram band under a name asked for (the analysis display saves it).
    AddButton(
        nullptr, 1637, QString(), QStringLiteral("Save spectrogram image"),
        [] {
            if (IScreenImageLink* link = Link<IScreenImageLink>())
                link->SaveSpectroAreaImageAs(false);
        },
        true);

    // The server login of the language lab: the main frame keeps the three values in memory; the
    // password edit is masked and nothing of it is written anywhere.
    m_editServerUser = new QLineEdit(m_hidden);
    m_editServerUser->setObjectName(IdName(1178));
    m_editServerUser->setToolTip(QStringLiteral("User ID on server"));
    m_editServerPassword = new QLineEdit(m_hidden);
    m_editServerPassword->setObjectName(IdName(1179));
    m_editServerPassword->setEchoMode(QLineEdit::Password);
    m_editServerPassword->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                              Qt::ImhNoPredictiveText);
    m_editServerFolder = new QLineEdit(m_hidden);
    m_editServerFolder->setObjectName(IdName(1180));
    m_editServerFolder->setToolTip(QStringLiteral("Local user directory"));
    // Ties an edit to one text field of the main frame. The frame is looked up on each change and
    // the edit is ignored without one. textEdited reports typing only, so the setText calls in
    // DoDataExchange do not write back.
    const auto frameField = [this](QLineEdit* edit, QString CMainFrame::*field) {
        connect(edit, &QLineEdit::textEdited, this, [field](const QString& text) {
            if (CMainFrame* frame = GetMainFrame())
                frame->*field = text;
        });
    };
    frameField(m_editServerUser, &CMainFrame::m_strServerUser);
    frameField(m_editServerPassword, &CMainFrame::m_strServerPassword);
    frameField(m_editServerFolder, &CMainFrame::m_strServerFolder);
    m_comboServerFiles = new QComboBox(m_hidden);
    m_comboServerFiles->setObjectName(IdName(1652));
    AddInternetControls();

    // Shows the starting values with signals blocked. Without the blocker, setting a box would run
    // its other handlers too, such as those that write to the media loader.
    for (auto& [box, member] : m_checks) {
        const QSignalBlocker block(box);
        box->setChecked(*member != 0);
    }
    // A starting choice only: DoDataExchange, called below, goes through ShowMediaFormats and
    // selects the channel the loader holds.
    if (auto* both = findChild<QRadioButton*>(IdName(1696)))
        both->setChecked(true);
    // The handlers that enable and disable the combos did not run, since the boxes were set with
    // their signals blocked. The states are therefore set by hand.
    m_comboInputFormat->setEnabled(m_bInputFormatUnlocked != 0);
    m_comboOutputFormat->setEnabled(m_bOutputFormatLocked == 0);
    CreateActionControls();
    ApplyGroupFlags();
    // Comes last because it finds several controls by name and reads others through their
    // pointers, so they have to exist by now. The false means from the members to the controls.
    DoDataExchange(false);
}

// Copies the media options from the loader into the members and then into the controls, never the
// other way. It runs from DoDataExchange and whenever the loader reports a media file or section
// loaded.
void CPageTransfer::ShowMediaFormats()
{
    if (!m_comboInputFormat)
        return;
    const CMediaLoader& loader = CMediaLoader::Instance();
    m_bOutputFormatLocked = loader.m_bLockFormat ? 1 : 0;
    m_bStereoMode = loader.m_bStereoMode ? 1 : 0;
    // The loader's value is limited to 0..2, so that one of the three radio buttons always matches
    // it.
    m_nChannelSelection = std::clamp(static_cast<int>(loader.m_monoMix), 0, 2);
    m_nOutRate = int(loader.m_output.rate);
    m_nOutChannels = int(loader.m_output.channels);
    m_nOutBits = int(loader.m_output.bits);
    // The input format is the file's once one is open; before, the format last chosen stays.
    if (loader.IsOpen()) {
        m_nInRate = int(loader.m_input.rate);
        m_nInChannels = int(loader.m_input.channels);
        m_nInBits = int(loader.m_input.bits);
    }
    // A format outside the list selects no entry; the combo then shows the format as its text.
    const auto show = [](QComboBox* combo, int rate, int channels, int bits) {
        const QSignalBlocker block(combo);
        // A combo shows its placeholder when its index is -1. The std::max calls keep a negative
        // number from turning into a huge one in the cast to uint32_t.
        combo->setPlaceholderText(MediaFormatText(uint32_t(std::max(rate, 0)), uint32_t(std::max(channels, 0)),
                                                  uint32_t(std::max(bits, 0))));
        // The lookup needs bytes, so bits are divided by 8. For 44100 Hz at 24 bits that gives 3
        // bytes, which no table entry has; the index becomes -1 and the placeholder text appears.
        combo->setCurrentIndex(FindSoundFormat({bits / 8, rate, channels}));
    };
    show(m_comboInputFormat, m_nInRate, m_nInChannels, m_nInBits);
    show(m_comboOutputFormat, m_nOutRate, m_nOutChannels, m_nOutBits);
    m_comboOutputFormat->setEnabled(m_bOutputFormatLocked == 0);
    for (const int id : {1692, 1882}) {
        if (auto* box = findChild<QCheckBox*>(IdName(id))) {
            // Without the blocker, setting "Lock fmt" or "Stereo mode" would run the handlers that
            // write to the loader just read.
            const QSignalBlocker block(box);
            box->setChecked((id == 1692 ? m_bOutputFormatLocked : m_bStereoMode) != 0);
        }
    }
    if (auto* channel = findChild<QRadioButton*>(IdName(m_nChannelSelection == 1   ? 1697
                                                        : m_nChannelSelection == 2 ? 1698
                                                                                   : 1696)))
        channel->setChecked(true);
}

// Takes the section from the loader and shows it in the sliders, labels and duration field. It
// also enables or disables the section controls, Reload included.
void CPageTransfer::UpdateMediaSectionControls()
{
    if (!m_sliderSectionStart)
        return;
    // The section controls follow the media file the media loader holds open; without one they
    // show 0 and 30 s and are disabled.
    const CMediaLoader& loader = CMediaLoader::Instance();
    const bool media = loader.IsOpen() && !loader.m_strMediaPath.isEmpty();
    if (media) {
        // The member holds one second more than the media: 125 s are kept as 126. The cap at
        // INT_MAX - 1 leaves room for that extra second without overflow, and the duration field
        // below subtracts it again.
        m_nTotalDuration = static_cast<int>(std::min<uint32_t>(loader.m_nMediaSeconds, INT_MAX - 1)) + 1;
        m_nSectionStart = static_cast<int>(std::min<uint32_t>(loader.m_section.start, INT_MAX));
        // A section is shown as at most 7200 s, two hours, which is also the upper end of the
        // duration slider.
        m_nSectionDuration = static_cast<int>(std::min<uint32_t>(loader.m_section.duration, 7200));
    } else {
        m_nTotalDuration = 30;
        m_nSectionStart = 0;
        m_nSectionDuration = 30;
    }
    // Both setRange and setValue can emit valueChanged, which would call MoveMediaSection and
    // through it this method again.
    const QSignalBlocker b1(m_sliderSectionStart), b2(m_sliderSectionDuration);
    // The range comes before the value, since a slider limits a new value to the range it has at
    // that moment.
    m_sliderSectionStart->setRange(0, m_nTotalDuration);
    m_sliderSectionStart->setTickInterval(200);
    m_sliderSectionStart->setValue(m_nSectionStart);
    m_sliderSectionDuration->setRange(0, 7200);
    m_sliderSectionDuration->setTickInterval(100);
    m_sliderSectionDuration->setValue(m_nSectionDuration);
    m_labelSectionStart->setText(
        QStringLiteral("Start at %1")
            .arg(CQuavelonDocFormats::FormatDuration(uint32_t(m_nSectionStart), false)));
    m_labelSectionDuration->setText(
        QStringLiteral("Duration %1")
            .arg(CQuavelonDocFormats::FormatDuration(uint32_t(m_nSectionDuration), false)));
    // Reload is found by its name and may be null here, hence the test inside the loop.
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_sliderSectionStart, m_sliderSectionDuration, m_labelSectionStart,
                                         m_labelSectionDuration, findChild<QWidget*>(IdName(1662))})
        if (control)
            control->setEnabled(media);
    m_editTotalDuration->setText(
        media ? CQuavelonDocFormats::FormatDuration(uint32_t(m_nTotalDuration - 1), false) : QString());
}

// Handles a move of either slider: start tells which one, and position is in seconds.
void CPageTransfer::MoveMediaSection(bool start, int position)
{
    // The media page keeps the section in the loader (and shows it); without the page the loader's
    // section moves alone. The loader keeps the section inside the file.
    CMainFrame* frame = GetMainFrame();
    // Without a main frame the link is not asked for, and the loader's own section is moved
    // instead.
    auto* media = frame ? Link<IAviPageLink>() : nullptr;
    if (media)
        start ? media->OnStartMoved(position) : media->OnDurationMoved(position);
    else if (start)
        CMediaLoader::Instance().m_section.MoveStart(static_cast<uint32_t>(std::max(position, 0)));
    else
        CMediaLoader::Instance().m_section.MoveDuration(static_cast<uint32_t>(std::max(position, 0)));
    // The section is read back because the loader may have limited it. The slider then jumps to
    // the position really in force, without starting another move.
    UpdateMediaSectionControls();
}

// Shows the active document's settings for importing raw signals. With no document the controls
// keep what they show, and a control that is not found is passed over.
void CPageTransfer::ShowSignalImportSettings()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    if (auto* rate = findChild<QLineEdit*>(IdName(1699)))
        rate->setText(QString::number(doc->m_nSignalRate));
    if (auto* offset = findChild<QLineEdit*>(IdName(1702)))
        offset->setText(QString::number(doc->m_nSignalOffset));
    if (auto* inverted = findChild<QCheckBox*>(IdName(1703))) {
        // Showing the document's value must not look like a change made by the user.
        const QSignalBlocker block(inverted);
        inverted->setChecked(doc->m_bSignalInverted != 0);
    }
}

// With save false it refreshes the controls from the members, the main frame, the loader and the
// active document. The result is true on every path, so it carries no verdict on the values.
bool CPageTransfer::DoDataExchange(bool save)
{
    // Before OnInitDialog has made the widgets there is nothing to refresh.
    if (!m_editCurrentFile)
        return true;
    if (save)
        return true; // every control stores its value when it changes
    for (auto& [box, member] : m_checks) {
        const QSignalBlocker block(box);
        box->setChecked(*member != 0);
    }
    if (CMainFrame* frame = GetMainFrame()) {
        const QSignalBlocker block(m_checkMacroRecord);
        m_checkMacroRecord->setChecked(frame->m_bMacroRecording != 0);
        // The frame is the owner of the three login values, and the edits show copies. setText
        // does not emit textEdited, so the copies are not written back.
        m_editServerUser->setText(frame->m_strServerUser);
        m_editServerPassword->setText(frame->m_strServerPassword);
        m_editServerFolder->setText(frame->m_strServerFolder);
    }
    m_editCurrentFile->setText(m_strCurrentFileName);
    m_editMacroFile->setText(m_strMacroFilePath);
    // Values outside the limits are corrected here and the corrected number is then shown: 5
    // becomes 10 and 5000 becomes 1000.
    m_nSamplingPeriod = std::clamp(m_nSamplingPeriod, 10, 1000);
    m_nSpinValue = std::clamp(m_nSpinValue, 0, 200);
    m_editSamplingPeriod->setText(QString::number(m_nSamplingPeriod));
    ShowMediaFormats();
    // Radio button ids indexed by image format, in the order given in OnInitDialog's image table:
    // format 1 is 1640 (PNG) and format 2 is 1639 (GIF).
    const int images[] = {1638, 1640, 1639, 1641};
    if (m_nImageFormat >= 0 && m_nImageFormat < 4)
        if (auto* radio = findChild<QRadioButton*>(IdName(images[m_nImageFormat])))
            radio->setChecked(true);
    // Only the input combo needs this; ShowMediaFormats has already set the state of the output
    // combo.
    m_comboInputFormat->setEnabled(m_bInputFormatUnlocked != 0);
    ShowSignalImportSettings();
    UpdateMediaSectionControls();
    ApplyGroupFlags();
    return true;
}

// Takes a snapshot of the page's choices for opening a sound. Boxes changed later do not alter an
// options object already handed out. The crypted flag comes from the C-ORAL-ROM group and the
// segmentation flag from the hidden "Seg." box.
SoundOpenOptions CPageTransfer::OpenOptions() const
{
    SoundOpenOptions options;
    options.concat = m_bConcatenate != 0;
    options.makeStereo = m_bMakeStereo != 0;
    options.crypted = m_bCrypted != 0;
    options.segmentation = m_bIncludeMarkers != 0;
    options.loadingDataFile = m_bReadingDataFile != 0;
    options.currentFolder = m_strCurrentFolder;
    return options;
}

// Replays a macro step for this page. Select brings the page to the front, and other commands have
// no effect here.
void CPageTransfer::OnMacroStep(const QString& pageKey, const QString& command, const QString& argument)
{
    if (command == u"Select")
        if (CMainFrame* frame = GetMainFrame())
            frame->SetActivePage(PAGE_TRANSFER);
}

// The member is set even before the edit exists; DoDataExchange then shows the text once the
// widgets are made.
void CPageTransfer::SetCurrentFileNameText(const QString& text)
{
    m_strCurrentFileName = text;
    if (m_editCurrentFile)
        m_editCurrentFile->setText(text);
}

// Starts the save that belongs to a button. An id without a transfer mode is ignored and leaves
// the last mode unchanged.
void CPageTransfer::OnTransferButton(int buttonId)
{
    const int mode = TransferModeForButton(buttonId);
    if (mode < 0)
        return;
    // SaveByTransferMode takes no argument, so the mode has to be in place before it is called.
    m_nTransferMode = mode;
    if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
        doc->SaveByTransferMode();
}

// Starts or stops recording as the box is ticked or unticked. The recording can also end by
// another way than this box; DoDataExchange then corrects the tick from the frame's own flag.
void CPageTransfer::OnMacroRecord(bool checked)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    if (checked) {
        frame->OnStartMacroRecording();
        qv::QvMessageBox(QStringLiteral("Press Esc to stop macro recording"));
    } else {
        frame->OnStopMacroRecording();
    }
}

void CPageTransfer::OnMacroPlay()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->OnPlayMacro();
}

// Asks for a macro file name, lets the main frame load or save it, and shows the path on success.
bool CPageTransfer::TransferMacroFile(bool save)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return false;
    DocFileDialogRequest request;
    request.save = save;
    request.defaultExtension = QStringLiteral("qvm");
    request.filter = QString::fromLatin1(kMacroFileFilter);
    // A save proposes the macro file last loaded or saved, while a load opens without a proposed
    // name.
    if (save)
        request.initialName = m_strMacroFilePath;
    // An empty path means that no name was chosen; the page and the remembered path are then left
    // alone.
    const QString path = CQuavelonDoc::AskFileName(request);
    if (path.isEmpty())
        return false;
    // The file goes through the Align page (which creates its text window when first shown); the
    // Load Save page comes back whatever the outcome.
    frame->SetActivePage(PAGE_ALIGN);
    const bool done = save ? frame->SaveMacroFile(path) : frame->LoadMacroFile(path);
    frame->SetActivePage(PAGE_TRANSFER);
    if (!done)
        return false;
    // Reached only on success, so a failed load or save leaves the earlier path in place as the
    // next proposal.
    m_strMacroFilePath = path;
    if (m_editMacroFile)
        m_editMacroFile->setText(path);
    return true;
}

bool CPageTransfer::LoadMacroFile()
{
    return TransferMacroFile(false);
}

bool CPageTransfer::SaveMacroFile()
{
    return TransferMacroFile(true);
}

// Changes only the main frame's sound name and the File page's tree. The alignment, text and data
// names stay, unlike in SetCurrentFileNames, which replaces the whole set.
void CPageTransfer::PassFileNameToFilePage(const QString& name)
{
    // The File page keeps the name as its current file.
    if (CMainFrame* frame = GetMainFrame()) {
        frame->m_strSoundFileName = name;
        if (auto* files = Link<IFilePageLink>())
            files->RebuildTree(name);
    }
}

// Makes the given file the current one: derives the related names from its path, stores them in
// the main frame and the active split frame, and updates titles, folder and page text.
void CPageTransfer::SetCurrentFileNames(const QString& path)
{
    // A file opened by a drag from the File page leaves the current names as they are.
    if (CMainFrame* frame = GetMainFrame()) {
        // During such an open the method returns before it touches anything, so titles, folder and
        // morphing windows also stay as they were.
        if (auto* table = Link<ITablePageLink>(); table && table->BatchOpen())
            return;
    }
    const qv::datafile::CURRENTFILENAMES names = qv::datafile::DeriveCurrentFileNames(path);
    // A generic lambda, because the main frame and the split frame are different types that carry
    // these five fields under the same names.
    const auto store = [&names](auto* frame) {
        frame->m_strSoundFileName = names.sound;
        frame->m_strAlignFileName = names.alignment;
        frame->m_strTextFileName = names.text;
        frame->m_strDataFileName = names.data;
        frame->m_strFolderName = names.folder;
    };
    // The old captions go: the frames show the new sound's name (a caller may name it otherwise).
    if (CMainFrame* frame = GetMainFrame()) {
        store(frame);
        frame->setWindowTitle(QStringLiteral("Quavelux - [") + names.sound + u']');
    }
    if (CSplitFrame* split = GetActiveSplitFrame()) {
        store(split);
        // The stem is stored in the split frame alone, so it is set outside the shared lambda.
        split->m_strFileStem = names.stem;
        split->setWindowTitle(names.sound);
    }
    // OpenOptions hands this folder on with the next sound that is opened.
    m_strCurrentFolder = names.folder;
    // The page shows the path exactly as it was passed in, not one of the derived names.
    SetCurrentFileNameText(path);
    // A morphing source or target chosen for the previous file no longer applies.
    if (CMainFrame* frame = GetMainFrame())
        if (auto* synthe = Link<ISynthePageLink>())
            synthe->ForgetMorphWindows();
}

// Saves as the "Save as" button of the data group does, in mode 3, and reports the outcome to its
// caller. With no document it returns FALSE, though the mode has been set by then.
BOOL CPageTransfer::SaveDataFileAndSound()
{
    m_nTransferMode = 3;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    return doc ? doc->SaveByTransferMode() : FALSE;
}

// Praat TextGrid.

void CPageTransfer::OnLoadTextGrid()
{
    // Runs the whole import: a document to receive it, the Align page made ready, the sound, the
    // TextGrid, then the display. Each question can end it, and the document is checked again
    // after OpenSplitFrame because opening one may fail.
    CMainFrame* frame = GetMainFrame();
    // With no document open the import opens one.
    if (frame && !GetActiveQuavelonDoc())
        frame->OpenSplitFrame();
    if (!GetActiveQuavelonDoc())
        return;
    PrepareAlignPageForImport();
    // The sound first (a TextGrid chosen there is refused: it is no sound), then the TextGrid.
    QString soundPath, path;
    // A false result ends the import before the TextGrid is asked for. The path can also be empty
    // after a true result; the import then goes on without a proposed TextGrid name.
    if (!::AskSoundForImport(soundPath, QStringLiteral("TextGrid"), {QStringLiteral("textgrid")}))
        return;
    {
        DocFileDialogRequest request;
        // The TextGrid's text forms: Praat's, its ".txt" copies (DECODA's in lower case) and CGN's.
        request.defaultExtension = QStringLiteral("txt");
        request.filter = QStringLiteral(
            "TextGrid Files (*.TextGrid) |*.TextGrid;|TextGrid Text Files (*.TextGrid.txt) |*.TextGrid.txt;|DECODA "
            "TextGrid Files (*.textgrid.txt) |*.textgrid.txt;|CGN TextGrid Files (*.awd) |*.awd;|All Files (*.*) "
            "|*.*||");
        if (!soundPath.isEmpty())
            request.initialName = CTextGridWriter::TextGridSavePath(soundPath);
        // A scoped object: the braces around this block end it right after the file dialog, so the
        // title serves this one question.
        const CFileDialogTitle title(QStringLiteral("Open the TextGrid"));
        path = CQuavelonDoc::AskFileName(request);
    }
    // Without a path nothing is read and the count is 0. CtrlHeld is asked after the dialog has
    // closed, so Ctrl must be down at that moment for the tier questions to appear.
    const int layers = path.isEmpty() ? 0 : ImportTextGrid(path, CtrlHeld());
    // Placed before the test on layers, so it also runs when the TextGrid was cancelled or
    // refused; by then the sound may already have been loaded.
    TurnVideoSoundOff();
    if (layers <= 0)
        return;
    ShowImportedTextGrid(path);
    if (CQuavelonDoc* shown = GetActiveQuavelonDoc())
        shown->UpdateWindowTitle();
}

// Brings the pages and views up to date after an import. Each part is optional, so a missing main
// frame, pane, view or page link skips its own step and no other.
void CPageTransfer::ShowImportedTextGrid(const QString& path)
{
    CMainFrame* frame = GetMainFrame();
    // The window keeps naming its sound (its title, the question before it closes, the name a save
    // proposes): the TextGrid is shown in the File page's tree.
    if (IFilePageLink* files = frame ? Link<IFilePageLink>() : nullptr; files && files->FileTreeCreated())
        files->SelectFileInTree(path);
    CWaveView* pane = GetActiveLayerView();
    if (pane)
        pane->ResortLayers();
    // The current value is passed back in, so the black and white setting itself stays as it was.
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->SetLayerBlackAndWhite(view->LayerBlackAndWhite != 0);
    // The aligned text is made again from the imported layers.
    if (auto* align = frame ? Link<IAlignPageLink>() : nullptr) {
        // The text window comes first, because the Align page creates it only when needed and the
        // new text has to go somewhere.
        align->EnsureTextWindow();
        align->RegenerateAlignedText();
    }
    if (pane)
        pane->RedrawLayerRows();
    if (frame)
        frame->SetActivePage(PAGE_ALIGN);
}

// Reads a TextGrid into the active document's layers and gives the number of layers now in use. 0
// means that there was no document or pane, that the file could not be read, or that it left no
// layers. askTiers adds a question for each layer.
int CPageTransfer::ImportTextGrid(const QString& path, bool askTiers)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    if (!doc || !pane)
        return 0;
    CAudioBuffer& audio = doc->m_audio;
    // The reader works on a copy. The document's own tables are replaced only after a reading
    // without error, so a bad file leaves them untouched.
    CLayerBank tables = audio.LayerTables;
    TEXTGRIDOPTIONS options;
    options.m_bAddToLayer = m_bAddToLayer != 0;
    options.m_bOrf = m_bOrfeo != 0;
    options.m_bIpa = m_bTextGridToIpa != 0;
    options.m_nSampleRate = audio.m_nSampleRate;
    // Length of the loaded sound: 441000 frames at 44100 Hz give 10 s. With no sample rate the
    // result is 0 instead of a division by zero.
    options.m_dSoundSeconds = audio.m_nSampleRate ? double(audio.m_nValidFrames) / audio.m_nSampleRate : 0;
    // Joining a word tier's words into stretches of speech removes its word boundaries: asked first,
    // and an unanswered question keeps the words.
    options.m_confirmWordRegroup = [](const QString& title) {
        // The question asks whether to keep the words, while the callback must say whether to join
        // them, so No is the answer that returns true. Closing the box in another way keeps the
        // words.
        return qv::QvMessageBox(QStringLiteral("The tier '%1' holds one word per segment.\nDo you want to keep "
                                               "its words as they are?\n(No joins the words of each stretch of "
                                               "speech into one segment.)")
                                    .arg(title),
                                qv::MB_YESNO | qv::MB_ICONQUESTION) == qv::IDNO;
    };
    TEXTGRIDREAD read;
    // The error text is also the verdict: empty means success, and anything else is shown to the
    // user as it is.
    const QString error = CTextGridReader::LoadTextGridFile(path, tables, options, read);
    if (!error.isEmpty()) {
        qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
        if (CMainFrame* frame = GetMainFrame())
            frame->SetActivePage(PAGE_TRANSFER);
        return 0;
    }
    // The titles are taken before the loop below overwrites them; KeepLayerTitlesForUndo needs the
    // old ones at the end.
    const LAYERTITLES titlesBefore = ShownLayerTitles(*pane);
    // The undo copy must be taken while the old tables are still in place, so this line has to
    // stay above the assignment.
    audio.CopyLayersToUndoBank();
    audio.LayerTables = tables;
    // The aligned text is built by the conventions of the corpus the file comes from.
    if (auto* align = GetMainFrame() ? Link<IAlignPageLink>() : nullptr)
        align->SetCorpusDialectFromName(path);
    // Renames only the layers this file filled. With a first layer of 3 and 4 tiers, layers 3 to 6
    // get new names and 0 to 2 keep theirs. The second test stops at the last layer there is.
    for (int L = read.m_nFirstLayer; L < read.m_nFirstLayer + read.m_nTierCount && L < kLayerCount; ++L) {
        const LAYERNAMES& names = read.m_aNames[size_t(L)];
        pane->m_layerNames[size_t(L)] = names.m_strTitle;
        pane->m_layerKeys[size_t(L)] = names.m_strId;
        pane->m_layerShortNames[size_t(L)] = names.m_strShort;
    }
    // Counts the layers and not the file's tiers: the loop above takes the tiers from
    // m_nTierCount, starting at m_nFirstLayer.
    const int n = std::clamp(read.m_nLayerCount, 0, kLayerCount);
    // The result is not needed: cancelling ends the questions, while the layers already imported
    // stay.
    if (askTiers)
        AskTiersToRetain(*pane, n);
    // The window shows at least one layer, even for a count of 0, and no more than it has rows
    // for.
    if (CSplitFrame* split = GetActiveSplitFrame())
        split->SetNbTextLayer(unsigned(std::clamp(n, 1, CLayerPaneModel::ROW_COUNT)));
    // The rows start again at the first layer, so that the imported tiers are in view, and no
    // segment of the old layers stays selected.
    pane->m_nFirstShownLayer = 0;
    // -1 stands for "none": an index into the old layers could point at a segment that no longer
    // exists.
    pane->m_nCurrentLayer = -1;
    pane->m_nCurrentSegment = -1;
    pane->m_nSegmentCounter = 1;
    pane->RemapLayerRows();
    pane->ResortLayers();
    // Undo gives back the layers as they were, their names and rows included.
    KeepLayerTitlesForUndo(*pane, titlesBefore);
    doc->SetModifiedFlag(TRUE);
    return n;
}

// Asks, layer by layer, which ones are kept for text entry. Yes sets Rank to 1 and No sets it to
// 0; both leave the layer visible. Cancel returns false: answers already given stand, and the
// layers not yet reached are left as they are. The caller must keep n within 0..kLayerCount.
bool CPageTransfer::AskTiersToRetain(CWaveView& pane, int n)
{
    // A single layer is simply shown, since there is nothing to choose between.
    if (n == 1) {
        pane.m_layers[0].View = 1;
    } else {
        for (int L = 0; L < n; ++L) {
            const int answer =
                qv::QvMessageBox(QStringLiteral("Do you want to retain tier '%1' for text entry?")
                                     .arg(pane.m_layerNames[size_t(L)]),
                                 qv::MB_YESNOCANCEL | qv::MB_ICONQUESTION);
            if (answer == qv::IDCANCEL)
                return false;
            pane.m_layers[size_t(L)].Rank = answer == qv::IDYES ? 1 : 0;
            pane.m_layers[size_t(L)].View = 1;
        }
    }
    // Layers beyond the imported ones get the default state, so that a No from an earlier import
    // does not linger on them.
    for (int L = n; L < kLayerCount; ++L)
        pane.m_layers[size_t(L)].Rank = pane.m_layers[size_t(L)].View = 1;
    return true;
}

// Asks for a name and writes the layers there. The proposed name comes from the current sound,
// when there is one, and a cancelled dialog writes nothing.
void CPageTransfer::OnSaveTextGrid()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    DocFileDialogRequest request;
    request.save = true;
    request.defaultExtension = QStringLiteral("TextGrid");
    request.filter = QStringLiteral("TextGrid Files (*.TextGrid) |*.TextGrid;|TextGrid Text Files (*.TextGrid.txt) "
                                    "|*.TextGrid.txt;|All Files (*.*) |*.*||");
    if (CMainFrame* frame = GetMainFrame(); frame && !frame->m_strSoundFileName.isEmpty())
        request.initialName = CTextGridWriter::TextGridSavePath(frame->m_strSoundFileName);
    const QString path = CQuavelonDoc::AskFileName(request);
    // The chosen name goes through the same TextGridSavePath as the proposed one, so typed and
    // proposed names follow one rule.
    if (!path.isEmpty())
        ExportTextGrid(CTextGridWriter::TextGridSavePath(path));
}

// Writes the active document's layers to the given path without asking for a name. It returns
// false when there is no document or pane, and also after a write error, which is shown to the
// user first.
bool CPageTransfer::ExportTextGrid(const QString& path)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    if (!doc || !pane)
        return false;
    // The segments belong to the document but their titles to the pane, so the titles are gathered
    // here by layer index. All layers are copied, whether or not they hold segments.
    CTextGridWriter::LayerTitles titles;
    for (int L = 0; L < kLayerCount; ++L)
        titles[size_t(L)] = pane->m_layerNames[size_t(L)];
    // The file ends where the latest of the layers' last segments ends: the layers, not the sample
    // memory (allocated in whole seconds, and absent in a window without a sound), give its length.
    const QString error = CTextGridWriter::ExportTextGrid(path, doc->m_audio.LayerTables, titles);
    if (!error.isEmpty()) {
        qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    }
    return true;
}

BOOL CPageTransfer::OnLoadSection()
{
    // The section of the media file just opened is decoded by the video page, which holds the media.
    CMainFrame* frame = GetMainFrame();
    auto* media = frame ? Link<IAviPageLink>() : nullptr;
    // TRUE needs both the page and its success; a missing frame or page counts as a section not
    // loaded.
    return media && media->OnLoadSection() ? TRUE : FALSE;
}
