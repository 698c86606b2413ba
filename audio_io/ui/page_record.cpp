/*
 * Builds the Record page and runs takes of sound, either into the document's sample memory or
 * through a temporary file on disk. The choices live in members that are read from the profile,
 * and filling the device, format and folder lists moves each of them to something on offer.
 * StartRecording empties the document's sound and then stays in the call until the take ends;
 * m_bRecording is set meanwhile and holds off a second take or a replay. A take to memory runs in
 * the document's playback engine. A take to disk shows its last screen through a ring in sample
 * memory, and FinishDiskTake then names the file, moves it and opens it. Stop ends either kind
 * from within the events handled during the take.
 */
#include "audio_io/ui/page_record.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_doc_files.h"
#include "audio_io/playback_engine.h"
#include "audio_io/ui/document_playback.h"
#include "audio_io/ui/page_play.h"
#include "audio_io/ui/pane_range.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/show_controls.h"
#include "app/ui/sound_replaced_watch.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/wave_device.h"

namespace {
const QString kSection = QStringLiteral("Record");

// A take is a new sound: the document no longer stands for the file it was opened from, so that its
// title says so and a Save asks for a name rather than writing the take over that file.
void ForgetSoundFile(CQuavelonDoc& doc)
{
    // UnsavedTake reads an empty m_strWaveFile as the sign that the sound is in no file, so this
    // clearing is also what lets the page offer a take for saving.
    doc.m_strWaveFile.clear();
    doc.m_strSoundPath.clear();
    doc.m_strOpenedSound.clear();
    doc.m_strOpenedDataFile.clear();
    doc.m_strSourcePath.clear();
    doc.m_bSaveBesideSource = 0;
    if (CSplitFrame* split = doc.OwnFrame()) {
        split->m_strSoundFileName.clear();
        split->setWindowTitle(QStringLiteral("Recording"));
    }
    doc.UpdateWindowTitle();
}

// The object name matters beyond styling: labels not kept in a member are found again by it,
// IDC_1266 in SetInputVolume and IDC_1947 in SetBandwidthExponent. Changing an id here without the
// lookup leaves that label unset with no error.
QLabel* NamedLabel(const QString& id, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(id);
    return label;
}

QPushButton* NamedButton(const QString& id, const QString& text, const QString& tip, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(id);
    button->setToolTip(tip);
    return button;
}

// A checkable header above a group of the page: checked folds the group (ShowControlsInFrame);
// `folded` keeps the state that the profile saves.
void AddFoldingHeader(QVBoxLayout* layout, const QString& id, QGroupBox* group, int& folded)
{
    QWidget* page = layout->parentWidget();
    // The header takes its caption and tip from the group's title, so it has to be made before the
    // title is emptied below.
    auto* header = NamedButton(id, group->title(), QStringLiteral("Show or hide ") + group->title(), page);
    header->setCheckable(true);
    group->setTitle(QString());
    layout->addWidget(header);
    layout->addWidget(group);
    // `folded` is captured by reference and written at every toggle, so it must outlive the
    // header; the callers pass members of the page. The group is the connection's context, which
    // ends the connection when the group is destroyed.
    QObject::connect(header, &QPushButton::toggled, group, [page, header, group, &folded](bool fold) {
        folded = fold ? 1 : 0;
        ShowControlsInFrame(page, group, header, !fold, QIcon());
    });
    // Set after the connection so that a saved 1 emits toggled and folds the group at once. With 0
    // the button is unchecked already, no signal comes and the group stays open.
    header->setChecked(folded != 0);
}

void RecordStep(const QString& command)
{
    if (CMainFrame* frame = GetMainFrame())
        frame->RecordMacroStep(QStringLiteral("PageRecord"), command, QString());
}
} // namespace

CPageRecord::CPageRecord(QWidget* parent)
    : CSetupPage(PAGE_RECORD, QStringLiteral("Record"), QStringLiteral("record"),
                 QStringLiteral("PageRecord"), parent)
{
    using qv::Profile;
    // A negative number from the profile becomes 0 here. The upper end can't be checked until the
    // devices are listed, which FillInputDevices does.
    m_nInputSource = std::max(Profile::GetInt(kSection, QStringLiteral("InputSource"), 0), 0);
    // The profile can hold any number, and this one selects a RecordFormat: a code outside 0 to
    // kRecordFormatCount - 1 is replaced by the default. Whether the device offers the format is
    // settled later, in SelectFormatCode.
    const int code = Profile::GetInt(kSection, QStringLiteral("InputFormat"), kDefaultRecordFormat);
    m_nInputFormat = code >= 0 && code < kRecordFormatCount ? code : kDefaultRecordFormat;
    m_nInputDevice = std::max(Profile::GetInt(kSection, QStringLiteral("InputDevice"), 0), 0);
    m_nSelection = Profile::GetInt(kSection, QStringLiteral("Selection"), 0);
    m_nMode = Profile::GetInt(kSection, QStringLiteral("Mode"), 0);
    m_nRealtime = Profile::GetInt(kSection, QStringLiteral("Realtime"), 0);
}

CPageRecord::~CPageRecord() = default;

void CPageRecord::OnInitDialog()
{
    auto* layout = new QVBoxLayout(this);

    auto* input = new QGroupBox(QStringLiteral("Input selection"), this);
    input->setObjectName(QStringLiteral("IDC_2606"));
    auto* inputGrid = new QGridLayout(input);
    m_comboDevice = new QComboBox(input);
    m_comboDevice->setObjectName(QStringLiteral("IDC_2"));
    m_comboSource = new QComboBox(input);
    m_comboSource->setObjectName(QStringLiteral("IDC_3"));
    m_comboFormat = new QComboBox(input);
    m_comboFormat->setObjectName(QStringLiteral("IDC_1141"));
    inputGrid->addWidget(new QLabel(QStringLiteral("Device"), input), 0, 0);
    inputGrid->addWidget(m_comboDevice, 0, 1);
    inputGrid->addWidget(new QLabel(QStringLiteral("Source"), input), 1, 0);
    inputGrid->addWidget(m_comboSource, 1, 1);
    inputGrid->addWidget(new QLabel(QStringLiteral("Format"), input), 2, 0);
    inputGrid->addWidget(m_comboFormat, 2, 1);
    m_buttonLeft = NamedButton(QStringLiteral("IDC_1613"), QStringLiteral("Left"),
                               QStringLiteral("Show the left channel"), input);
    m_buttonRight = NamedButton(QStringLiteral("IDC_1614"), QStringLiteral("Right"),
                                QStringLiteral("Show the right channel"), input);
    auto* channels = new QHBoxLayout;
    channels->addWidget(m_buttonLeft);
    channels->addWidget(m_buttonRight);
    inputGrid->addLayout(channels, 3, 1);
    m_sliderVolume = new QSlider(Qt::Horizontal, input);
    m_sliderVolume->setObjectName(QStringLiteral("IDC_175"));
    m_sliderVolume->setRange(0, 100);
    m_sliderVolume->setTickInterval(10);
    // With the inverted appearance position 0 lies at the right end, and the slider's handler
    // passes on 100 - position. The right end is thus volume 100, and position 30 gives volume 70.
    // DoDataExchange does the same subtraction when it sets the slider.
    m_sliderVolume->setInvertedAppearance(true);
    m_sliderVolume->setToolTip(QStringLiteral("Input volume"));
    auto* volumeRow = new QHBoxLayout;
    volumeRow->addWidget(m_sliderVolume, 1);
    volumeRow->addWidget(NamedLabel(QStringLiteral("IDC_1266"), input));
    inputGrid->addWidget(new QLabel(QStringLiteral("Volume"), input), 4, 0);
    inputGrid->addLayout(volumeRow, 4, 1);
    AddFoldingHeader(layout, QStringLiteral("IDC_2605"), input, m_nSelection);

    auto* recording = new QGroupBox(QStringLiteral("Recording"), this);
    recording->setObjectName(QStringLiteral("IDC_2607"));
    auto* recGrid = new QGridLayout(recording);
    m_modes = new QButtonGroup(this);
    // The mode doubles as the button's id in m_modes, so idClicked hands it straight to
    // OnModeChosen and DoDataExchange can find the button for a mode. The order matters as well:
    // the rows are counted from 0, and the duration field is placed on row 1 and the folder list
    // on row 3, beside the second and fourth entries.
    const struct {
        int mode;
        const char* id;
        const char* text;
        const char* tip;
    } modes[] = {{RECORDMODE_ONE_SHOT, "IDC_1050", "One shot", "Record one screen duration"},
                 {RECORDMODE_STOP_AFTER, "IDC_1047", "Stop after ->", "Stop recording after the duration"},
                 {RECORDMODE_LOOP, "IDC_1048", "Loop after ->", "Loop recording after the duration"},
                 {RECORDMODE_DISK, "IDC_1046", "Stream to disk ->", "Stream to disk"}};
    int row = 0;
    for (const auto& m : modes) {
        auto* radio = new QRadioButton(QString::fromLatin1(m.text), recording);
        radio->setObjectName(QString::fromLatin1(m.id));
        radio->setToolTip(QString::fromLatin1(m.tip));
        m_modes->addButton(radio, m.mode);
        recGrid->addWidget(radio, row++, 0);
    }
    m_editDuration = new QLineEdit(recording);
    m_editDuration->setObjectName(QStringLiteral("IDC_1090"));
    // The same limits, 1 to 10000 seconds, are applied again wherever the text is read, because a
    // validator restrains typing but does not stop a half-entered or empty text from being in the
    // field.
    m_editDuration->setValidator(new QIntValidator(1, 10000, m_editDuration));
    m_labelDuration = NamedLabel(QStringLiteral("IDC_1098"), recording);
    recGrid->addWidget(m_editDuration, 1, 1);
    recGrid->addWidget(m_labelDuration, 1, 2);
    m_comboDisk = new QComboBox(recording);
    m_comboDisk->setObjectName(QStringLiteral("IDC_4"));
    recGrid->addWidget(m_comboDisk, 3, 1, 1, 2);
    m_labelMaxTime = NamedLabel(QStringLiteral("IDC_1094"), recording);
    m_labelBuffer = NamedLabel(QStringLiteral("IDC_1093"), recording);
    m_labelElapsed = NamedLabel(QStringLiteral("IDC_1092"), recording);
    recGrid->addWidget(new QLabel(QStringLiteral("Maximum"), recording), 4, 0);
    recGrid->addWidget(m_labelMaxTime, 4, 1, 1, 2);
    recGrid->addWidget(new QLabel(QStringLiteral("Buffer"), recording), 5, 0);
    recGrid->addWidget(m_labelBuffer, 5, 1, 1, 2);
    recGrid->addWidget(new QLabel(QStringLiteral("Elapsed"), recording), 6, 0);
    recGrid->addWidget(m_labelElapsed, 6, 1, 1, 2);
    AddFoldingHeader(layout, QStringLiteral("IDC_1062"), recording, m_nMode);

    auto* buttons = new QHBoxLayout;
    m_buttonRecord = NamedButton(QStringLiteral("IDC_1591"), QStringLiteral("Record"),
                                 QStringLiteral("Start recording"), this);
    m_buttonPause = NamedButton(QStringLiteral("IDC_1592"), QStringLiteral("Pause"),
                                QStringLiteral("Pause record/playback"), this);
    // Being checkable, the button changes its own state at a click before TogglePause runs;
    // TogglePause takes the check away again when nothing was paused or resumed.
    m_buttonPause->setCheckable(true);
    m_buttonStop = NamedButton(QStringLiteral("IDC_1593"), QStringLiteral("Stop"),
                               QStringLiteral("Stop recording / playback"), this);
    m_buttonPlay = NamedButton(QStringLiteral("IDC_1594"), QStringLiteral("Play"),
                               QStringLiteral("Play recording"), this);
    m_buttonSave = NamedButton(QStringLiteral("IDC_1815"), QStringLiteral("Save"),
                               QStringLiteral("Save recording"), this);
    for (QPushButton* b : {m_buttonRecord, m_buttonPause, m_buttonStop, m_buttonPlay, m_buttonSave})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    auto* meters = new QHBoxLayout;
    m_meterLeft = new QProgressBar(this);
    m_meterLeft->setObjectName(QStringLiteral("IDC_1089"));
    m_meterRight = new QProgressBar(this);
    m_meterRight->setObjectName(QStringLiteral("IDC_1095"));
    for (QProgressBar* m : {m_meterLeft, m_meterRight}) {
        // The full scale is the largest 16-bit sample value; SetLevelMeters clamps to the same
        // range.
        m->setRange(0, 32767);
        m->setValue(0);
        m->setTextVisible(false);
        meters->addWidget(m);
    }
    m_meterLeft->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: red; }"));
    m_meterRight->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: green; }"));
    layout->addLayout(meters);

    auto* display = new QGroupBox(QStringLiteral("Real-time display"), this);
    display->setObjectName(QStringLiteral("IDC_2608"));
    auto* displayGrid = new QGridLayout(display);
    auto* displayRow = new QHBoxLayout;
    m_sliderDisplay = new QSlider(Qt::Horizontal, display);
    m_sliderDisplay->setObjectName(QStringLiteral("IDC_1100"));
    m_sliderDisplay->setRange(3, 10);
    m_sliderDisplay->setTickInterval(1);
    m_labelDisplay = NamedLabel(QStringLiteral("IDC_1085"), display);
    displayRow->addWidget(m_sliderDisplay, 1);
    displayRow->addWidget(m_labelDisplay);
    displayGrid->addLayout(displayRow, 0, 0, 1, 4);
    m_sliderBandwidth = new QSlider(Qt::Horizontal, display);
    m_sliderBandwidth->setObjectName(QStringLiteral("IDC_1946"));
    // The position is an exponent of two: ApplyLiveDisplay turns 5 into frames of 32 samples and
    // 12 into frames of 4096.
    m_sliderBandwidth->setRange(5, 12);
    m_sliderBandwidth->setTickInterval(1);
    m_sliderBandwidth->setToolTip(QStringLiteral("Spectrum bandwidth"));
    auto* bandwidthRow = new QHBoxLayout;
    bandwidthRow->addWidget(m_sliderBandwidth, 1);
    bandwidthRow->addWidget(NamedLabel(QStringLiteral("IDC_1947"), display));
    displayGrid->addLayout(bandwidthRow, 1, 0, 1, 4);
    m_spectroModes = new QButtonGroup(this);
    const char* spectro[] = {"Off", "B && W", "palette", "Color"};
    for (int i = 0; i < 4; ++i) {
        // "&&" shows one ampersand.
        auto* radio = new QRadioButton(QString::fromLatin1(spectro[i]), display);
        // The ids run from IDC_1101 to IDC_1104, while the id within the group, 0 to 3, is the
        // mode that SetSpectroMode receives.
        radio->setObjectName(QStringLiteral("IDC_%1").arg(1101 + i));
        m_spectroModes->addButton(radio, i);
        displayGrid->addWidget(radio, 2, i);
    }
    // Each box is tied to its flag by a pointer to member, which both the first state and the
    // toggled handler use, so a new box needs just a row here. Boxes 0 to 3 fill row 3; box 4
    // starts row 4 in column 0, leaving columns 2 and 3 of that row to the Adjust label and field.
    const struct {
        int id;
        const char* text;
        bool CPageRecord::*flag;
    } checks[] = {{1609, "Wave", &CPageRecord::m_bShowWave},
                  {1610, "Fo", &CPageRecord::m_bShowFZero},
                  {1611, "Intensity", &CPageRecord::m_bShowIntensity},
                  {1612, "Cursor", &CPageRecord::m_bShowCursor},
                  {1615, "One shot", &CPageRecord::m_bOneShotDisplay}};
    int checkColumn = 0;
    for (const auto& c : checks) {
        auto* box = new QCheckBox(QString::fromLatin1(c.text), display);
        box->setObjectName(QStringLiteral("IDC_%1").arg(c.id));
        // Set before the connection is made, so that showing the stored state does not run
        // ApplyLiveDisplay for each box while the page is still being built.
        box->setChecked(this->*c.flag);
        // The fifth box is alone on its row before "Adjust": it takes the free column too, which
        // its caption needs.
        displayGrid->addWidget(box, 3 + checkColumn / 4, checkColumn % 4, 1, checkColumn == 4 ? 2 : 1);
        ++checkColumn;
        connect(box, &QCheckBox::toggled, this, [this, flag = c.flag](bool on) {
            this->*flag = on;
            ApplyLiveDisplay(GetActiveQuavelonDoc());
        });
    }
    auto* adjust = new QSpinBox(display);
    // DoDataExchange finds this field again by its name, as EnableControls does with the IDC_1615
    // check box.
    adjust->setObjectName(QStringLiteral("IDC_1096"));
    adjust->setRange(256, 8192);
    adjust->setSingleStep(256);
    adjust->setToolTip(QStringLiteral("Real-time adjust"));
    displayGrid->addWidget(new QLabel(QStringLiteral("Adjust"), display), 4, 2);
    displayGrid->addWidget(adjust, 4, 3);
    AddFoldingHeader(layout, QStringLiteral("IDC_1063"), display, m_nRealtime);
    layout->addStretch(1);

    // The connections of the sliders and of the Adjust field come after their ranges are set.
    // Giving a slider the range 3 to 10 moves its value from 0 to 3 and emits valueChanged, which
    // would write 3 over m_nDisplaySeconds before the page ever showed the stored value.
    connect(m_buttonRecord, &QPushButton::clicked, this, &CPageRecord::StartRecording);
    connect(m_buttonStop, &QPushButton::clicked, this, &CPageRecord::Stop);
    connect(m_buttonPlay, &QPushButton::clicked, this, &CPageRecord::PlayRecording);
    connect(m_buttonSave, &QPushButton::clicked, this, &CPageRecord::SaveRecording);
    connect(m_buttonPause, &QPushButton::clicked, this, &CPageRecord::TogglePause);
    // Clearing and refilling a list changes its current index too. m_bFilling marks those changes
    // as the page's own, so that they neither stop playback nor overwrite the stored choice.
    connect(m_comboFormat, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bFilling)
            OnFormatChosen();
    });
    connect(m_comboSource, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_bFilling || index < 0)
            return;
        // Playback is stopped before the source changes. The formats are then listed afresh, since
        // each source may support others, and SelectFormatCode keeps the present format if it is
        // still offered.
        CDocumentPlayback::Stop(GetActiveQuavelonDoc());
        m_nInputSource = index;
        FillFormats();
    });
    connect(m_comboDevice, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_bFilling && index >= 0)
            m_nInputDevice = index;
    });
    connect(m_comboDisk, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_bFilling || index < 0)
            return;
        m_nDisk = index;
        m_comboDisk->setToolTip(m_comboDisk->currentText());
        RefreshCapacity();
    });
    connect(m_modes, &QButtonGroup::idClicked, this, &CPageRecord::OnModeChosen);
    connect(m_editDuration, &QLineEdit::editingFinished, this, [this] {
        // An empty or unreadable text converts to 0, which leaves the former duration in force.
        const int value = m_editDuration->text().toInt();
        if (value > 0)
            m_nDuration = std::clamp(value, 1, 10000);
        RefreshCapacity();
    });
    connect(m_sliderDisplay, &QSlider::valueChanged, this, [this](int value) {
        m_nDisplaySeconds = value;
        m_labelDisplay->setText(QStringLiteral("%1 seconds").arg(value));
    });
    connect(m_sliderBandwidth, &QSlider::valueChanged, this, &CPageRecord::SetBandwidthExponent);
    connect(m_spectroModes, &QButtonGroup::idClicked, this, &CPageRecord::SetSpectroMode);
    connect(adjust, &QSpinBox::valueChanged, this, &CPageRecord::SetRealTimeAdjust);
    connect(m_sliderVolume, &QSlider::valueChanged, this, [this](int position) { SetInputVolume(100 - position); });
    connect(m_buttonLeft, &QPushButton::clicked, this, [] {
        if (CDocumentPlayback* p = CDocumentPlayback::For(GetActiveQuavelonDoc()))
            p->Engine().m_nChannelOffset = 0;
    });
    connect(m_buttonRight, &QPushButton::clicked, this, [] {
        if (CDocumentPlayback* p = CDocumentPlayback::For(GetActiveQuavelonDoc()))
            p->Engine().m_nChannelOffset = 1;
    });
}

// ---- lists ----

void CPageRecord::FillInputDevices()
{
    // The devices are listed only here, when the page is shown.
    const std::vector<qv::WaveDeviceInfo> devices = qv::ListInputDevices();
    // Held until both lists are filled and their items chosen; otherwise clear() would report
    // index changes to the handlers halfway through.
    m_bFilling = true;
    m_comboDevice->clear();
    m_comboSource->clear();
    if (devices.empty()) {
        m_comboDevice->addItem(QStringLiteral("No sound input found!"));
    } else {
        // The inputs found go into the source list in the order in which they were listed, and a
        // source's position there serves as the device number in FillFormats and StartRecording.
        // Sorting the list or putting an entry in front would record from another input.
        m_comboDevice->addItem(QStringLiteral("Default device"));
        for (const qv::WaveDeviceInfo& d : devices)
            m_comboSource->addItem(d.name);
    }
    m_comboDevice->setCurrentIndex(
        m_nInputDevice >= 0 && m_nInputDevice < m_comboDevice->count() ? m_nInputDevice : 0);
    // A stored source that is no longer there falls back to the first. With no input at all the
    // list is empty: m_nInputSource becomes 0 and the list shows no current item.
    if (m_nInputSource < 0 || m_nInputSource >= m_comboSource->count())
        m_nInputSource = 0;
    m_comboSource->setCurrentIndex(m_comboSource->count() ? m_nInputSource : -1);
    m_bFilling = false;
}

void CPageRecord::FillFormats()
{
    m_bFilling = true;
    m_comboFormat->clear();
    const uint32_t device = uint32_t(std::max(m_nInputSource, 0));
    for (int code = 0; code < kRecordFormatCount; ++code) {
        const RecordFormat f = RecordFormatFromCode(code);
        // The list leaves out what the device does not support, so an item's position is not its
        // format code. The code travels as the item's data, and the rest of the page looks formats
        // up by that.
        if (qv::IsInputFormatSupported(device, RecordWaveFormat(f)))
            m_comboFormat->addItem(RecordFormatText(f), code);
    }
    m_bFilling = false;
    SelectFormatCode(m_nInputFormat);
}

void CPageRecord::SelectFormatCode(int code)
{
    // The saved format when the device offers it, else 22050 Hz 16-bit mono, else the first offered.
    int item = m_comboFormat->findData(code);
    if (item < 0)
        item = m_comboFormat->findData(kDefaultRecordFormat);
    if (item < 0 && m_comboFormat->count() > 0)
        item = 0;
    m_bFilling = true;
    m_comboFormat->setCurrentIndex(item);
    m_bFilling = false;
    // The member follows the item that was really chosen, so a fallback replaces the code that was
    // asked for. With an empty list item is -1 and the member keeps its value; StartRecording
    // refuses to start in that state.
    if (item >= 0)
        m_nInputFormat = m_comboFormat->itemData(item).toInt();
    const bool stereo = Format().channels == 2;
    m_buttonLeft->setEnabled(stereo);
    m_buttonRight->setEnabled(stereo);
    RefreshCapacity();
}

bool CPageRecord::SetRecordRate(uint32_t rate)
{
    RecordFormat format = Format();
    format.rate = rate;
    const int code = RecordFormatCode(format);
    // Changes nothing and returns false when the rate makes no known format with the present
    // channels and sample size, when the controls do not exist yet, or when the device does not
    // offer the result. Without the last check SelectFormatCode would quietly fall back to another
    // format.
    if (code < 0 || !m_comboFormat || m_comboFormat->findData(code) < 0)
        return false;
    SelectFormatCode(code);
    return m_nInputFormat == code;
}

// The user's documents folder, or their home folder when there is none.
static QString UserDocumentsFolder()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!docs.isEmpty() && QDir(docs).exists())
        return docs;
    return QDir::homePath();
}

void CPageRecord::FillDisks()
{
    m_bFilling = true;
    m_comboDisk->clear();
    // The folders a take can be streamed into, each shown as the folder itself: the user's documents
    // folder first (where the finished take is proposed, so that the take is only renamed there),
    // then the temporary folder, then the root of every other writable volume.
    QStringList roots;
    // Adds a folder once, by its cleaned absolute path, and notes the root of the volume it lies
    // on. The loop below skips noted roots: with the documents and temporary folders both on the
    // volume mounted at /, the entry / itself is not offered.
    auto add = [this, &roots](const QString& folder) {
        const QString path = QDir::cleanPath(QDir(folder).absolutePath());
        if (path.isEmpty() || !QDir(path).exists() || m_comboDisk->findData(path) >= 0)
            return;
        m_comboDisk->addItem(QDir::toNativeSeparators(path), path);
        m_comboDisk->setItemData(m_comboDisk->count() - 1, QDir::toNativeSeparators(path), Qt::ToolTipRole);
        roots << QStorageInfo(path).rootPath();
    };
    add(UserDocumentsFolder());
    add(QDir::tempPath());
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady() || volume.isReadOnly() || roots.contains(volume.rootPath()))
            continue;
        if (QFileInfo(volume.rootPath()).isWritable())
            add(volume.rootPath());
    }
    // m_nDisk is a position in a list that is rebuilt at each entry to the page, so a position
    // past the end of a shorter list goes back to the first folder.
    if (m_nDisk < 0 || m_nDisk >= m_comboDisk->count())
        m_nDisk = 0;
    m_comboDisk->setCurrentIndex(m_nDisk);
    m_comboDisk->setToolTip(m_comboDisk->currentText());
    m_bFilling = false;
}

QString CPageRecord::DiskFolder() const
{
    // The temporary folder stands in while the list does not exist yet or has no current item, so
    // the result is a folder in every case.
    const QString folder = m_comboDisk ? m_comboDisk->currentData().toString() : QString();
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

QStringList CPageRecord::DeviceTexts() const
{
    QStringList list;
    // The pointer is tested in the loop condition, so a list that was not created yet gives an
    // empty result; SourceTexts and FormatTexts work the same way.
    for (int i = 0; m_comboDevice && i < m_comboDevice->count(); ++i)
        list << m_comboDevice->itemText(i);
    return list;
}
QStringList CPageRecord::SourceTexts() const
{
    QStringList list;
    for (int i = 0; m_comboSource && i < m_comboSource->count(); ++i)
        list << m_comboSource->itemText(i);
    return list;
}
QStringList CPageRecord::FormatTexts() const
{
    QStringList list;
    for (int i = 0; m_comboFormat && i < m_comboFormat->count(); ++i)
        list << m_comboFormat->itemText(i);
    return list;
}

// ---- choices ----

void CPageRecord::OnFormatChosen()
{
    // Runs for the user's choice, not for changes made while m_bFilling is set. Playback stops
    // first, even if the format is then turned down.
    CDocumentPlayback::Stop(GetActiveQuavelonDoc());
    const int item = m_comboFormat->currentIndex();
    if (item < 0)
        return;
    const int code = m_comboFormat->itemData(item).toInt();
    // Three bytes per sample is 24 bit. That choice is answered with the message and replaced by
    // the default format, which also moves the list's current item back from the refused one.
    if (RecordFormatFromCode(code).bytesPerSample == 3) {
        qv::QvMessageBox(QStringLiteral(
            "24 bit recording is only supported without real time analysis! \nIf further acoustical analysis "
            "is required, \nthe 22k 16 bit mono format will be selected by default."));
        SelectFormatCode(kDefaultRecordFormat);
        return;
    }
    m_nInputFormat = code;
    SelectFormatCode(code);
}

void CPageRecord::OnModeChosen(int mode)
{
    // The mode is kept in the document, not in the page, and RefreshCapacity reads it from there,
    // so it has to be stored before the figures are worked out at the end.
    if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
        doc->m_audio.m_nRecordMode = mode;
    // Pause, Play, Save and the duration field belong to the modes that record to memory. The
    // folder list is enabled for streaming to disk and also for one shot.
    const bool memory = mode != RECORDMODE_DISK;
    for (QWidget* w : {static_cast<QWidget*>(m_editDuration), static_cast<QWidget*>(m_buttonPause),
                       static_cast<QWidget*>(m_buttonPlay), static_cast<QWidget*>(m_buttonSave)})
        w->setEnabled(memory);
    m_comboDisk->setEnabled(!memory || mode == RECORDMODE_ONE_SHOT);
    RefreshCapacity();
}

void CPageRecord::RefreshCapacity()
{
    if (!m_labelMaxTime)
        return;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    const int mode = doc ? doc->m_audio.m_nRecordMode : RECORDMODE_STOP_AFTER;
    const RecordFormat f = Format();
    const bool clock = doc && doc->m_bClockTime;
    // Formats a number of seconds as the document asks: 3725 becomes "1:02:05" with clock time and
    // "3725 s" without.
    auto duration = [clock](uint64_t seconds) {
        return clock ? QStringLiteral("%1:%2:%3")
                           .arg(seconds / 3600)
                           .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                           .arg(seconds % 60, 2, 10, QLatin1Char('0'))
                     : QStringLiteral("%1 s").arg(seconds);
    };
    if (mode == RECORDMODE_DISK) {
        // The free space of the chosen folder sets the longest take. RunDiskRecording uses
        // m_nMaxRecordSeconds as its limit and calls this method just before, so that the limit
        // fits the space there is at that moment.
        const uint64_t free = FreeDiskBytes(DiskFolder());
        m_nMaxRecordSeconds = SecondsForBytes(free, f);
        m_labelBuffer->setText(QStringLiteral("%1 kBytes").arg(free / 1024));
    } else {
        m_nMaxRecordSeconds = SecondsForBytes(AvailablePhysicalMemory(), f);
        // The memory the chosen duration needs, worked out in 64 bits from the first factor on:
        // 22050 Hz, 2 bytes, one channel and 10 seconds give 441000 bytes.
        const uint64_t bytes = uint64_t(f.rate) * f.bytesPerSample * f.channels * uint64_t(m_nDuration);
        m_labelBuffer->setText(QStringLiteral("%1 Bytes").arg(bytes));
    }
    m_labelMaxTime->setText(duration(m_nMaxRecordSeconds));
    m_labelDuration->setText(duration(uint64_t(m_nDuration)));
}

void CPageRecord::EnableControls(bool enable)
{
    // Stop and Pause are not in this list because they have to work during a take. Record is left
    // alone too; StartRecording returns at once while m_bRecording is set.
    for (QWidget* w : {static_cast<QWidget*>(m_comboDevice), static_cast<QWidget*>(m_comboSource),
                       static_cast<QWidget*>(m_comboFormat), static_cast<QWidget*>(m_comboDisk),
                       static_cast<QWidget*>(m_buttonSave), static_cast<QWidget*>(m_sliderDisplay),
                       static_cast<QWidget*>(m_sliderBandwidth)})
        w->setEnabled(enable);
    if (auto* oneShot = findChild<QCheckBox*>(QStringLiteral("IDC_1615")))
        oneShot->setEnabled(enable);
    for (QAbstractButton* b : m_modes->buttons())
        b->setEnabled(enable);
    // Enabling everything above is too much for some modes, so OnModeChosen comes last and
    // switches off again what the document's mode does not use.
    if (enable)
        if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
            OnModeChosen(doc->m_audio.m_nRecordMode);
}

bool CPageRecord::DoDataExchange(bool save)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    // Saving takes over just the duration, the one field whose text can differ from its member;
    // the other controls write their members as they change.
    if (save) {
        if (const int value = m_editDuration->text().toInt(); value > 0)
            m_nDuration = std::clamp(value, 1, 10000);
        return true;
    }
    // Entering the page lists what can be chosen; the loaded sound and its layers stay as they are
    // until a new recording starts.
    FillInputDevices();
    // The order matters: FillInputDevices settles which source is meant, and FillFormats then asks
    // that source for its formats.
    FillFormats();
    FillDisks();
    m_nDuration = std::clamp(m_nDuration, 1, 10000);
    if (doc && doc->m_audio.m_nSampleRate > 0) {
        // The duration holds at least the sound there is now.
        const uint64_t seconds = doc->m_audio.m_nValidFrames / doc->m_audio.m_nSampleRate + 1;
        m_nDuration = int(std::clamp<uint64_t>(std::max<uint64_t>(m_nDuration, seconds), 1, 10000));
    }
    m_editDuration->setText(QString::number(m_nDuration));
    const int mode = doc ? std::clamp(doc->m_audio.m_nRecordMode, 0, 3) : RECORDMODE_STOP_AFTER;
    // Checking a button from code does not emit idClicked, which is why OnModeChosen is called
    // separately further down.
    if (QAbstractButton* radio = m_modes->button(mode))
        radio->setChecked(true);
    m_nDisplaySeconds = std::clamp(m_nDisplaySeconds, 3, 10);
    m_sliderDisplay->setValue(m_nDisplaySeconds);
    // Written here as well as in the slider's handler, because setValue emits nothing when the
    // slider already stands at that value.
    m_labelDisplay->setText(QStringLiteral("%1 seconds").arg(m_nDisplaySeconds));
    m_labelElapsed->setText(ElapsedTimeText(0, 1, doc && doc->m_bClockTime));
    {
        // The blockers keep these two sliders from calling their setters. The setters are called
        // directly afterwards instead, so that labels, engine and input gain are brought up to
        // date even when a slider did not move.
        const QSignalBlocker b1(m_sliderBandwidth), b2(m_sliderVolume);
        m_sliderBandwidth->setValue(std::clamp(m_nBandwidthExponent, 5, 12));
        m_sliderVolume->setValue(100 - std::clamp(m_nVolume, 0, 100));
    }
    SetBandwidthExponent(m_nBandwidthExponent);
    SetInputVolume(m_nVolume);
    if (QAbstractButton* radio = m_spectroModes->button(std::clamp(m_nSpectroMode, 0, 3)))
        radio->setChecked(true);
    if (auto* adjust = findChild<QSpinBox*>(QStringLiteral("IDC_1096"))) {
        const QSignalBlocker block(adjust);
        adjust->setValue(std::clamp(m_nRealTimeAdjust, 256, 8192));
    }
    ApplyLiveDisplay(doc);
    // During a take OnModeChosen would enable controls, such as Save, that EnableControls(false)
    // has switched off.
    if (!m_bRecording)
        OnModeChosen(mode);
    RefreshCapacity();
    return true;
}

bool CPageRecord::OnSetActive()
{
    // Taken before the base class activates the page, so that the range and zoom stored are those
    // the panes had before anything here touched them.
    SavePaneValues();
    if (!CSetupPage::OnSetActive())
        return false;
    // Both panes are repainted for the recording display; for 300 ms the page then takes no user
    // input (it waits in the event queue), so that a take starts on settled panes and device.
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (doc && doc->AnalysisView() && doc->LayerView()) {
        doc->AnalysisView()->RefreshPane();
        doc->LayerView()->update();
        // This inner loop still handles timers, repaints and other events that are not user input,
        // so the state of the program can change while it runs; nothing after it uses doc.
        QEventLoop settle;
        QTimer::singleShot(300, &settle, &QEventLoop::quit);
        settle.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return true;
}

bool CPageRecord::OnKillActive()
{
    // Leaving the page ends what it started and gives the panes back what they showed; a take that
    // was never saved is offered for saving.
    if (m_bRecording)
        Stop();
    if (!CSetupPage::OnKillActive())
        return false;
    // The panes get their range and zoom back before the question about saving appears over them.
    RestorePaneValues();
    OfferToSaveTake();
    return true;
}

void CPageRecord::SavePaneValues()
{
    // Emptied first: if there is no document or a pane is absent, the `saved` flag stays false and
    // RestorePaneValues leaves the panes alone.
    m_savedPanes = {};
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !doc->LayerView() || !doc->AnalysisView())
        return;
    CWaveView* layer = doc->LayerView();
    CQuavelonView* view = doc->AnalysisView();
    m_savedPanes = {true, layer->m_nFirstSample, layer->m_nShownWidth, view->ScreenZoom};
    // The live display draws one screen across the pane: no zoom while the page is in front.
    if (view->ScreenZoom != 1)
        view->SetZoomFactor(1);
}

void CPageRecord::RestorePaneValues()
{
    const SavedPanes saved = m_savedPanes;
    // Cleared as soon as it is copied, so one stored state is restored at most once.
    m_savedPanes = {};
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!saved.saved || !doc || !doc->LayerView() || !doc->AnalysisView())
        return;
    CWaveView* layer = doc->LayerView();
    CQuavelonView* view = doc->AnalysisView();
    // A take may have made the sound shorter than the range shown before: the range then starts at
    // the sound's beginning.
    const uint32_t frames = doc->m_audio.m_nValidFrames;
    if (frames > 0 && saved.shownWidth > 0) {
        const uint32_t width = std::min(saved.shownWidth, frames);
        // The sum is formed in 64 bits because two 32-bit numbers could wrap. With 50000 as the
        // first sample, a width of 20000 and a new sound of 60000 frames, the end would be 70000,
        // so the range starts at 0 and keeps its width.
        const uint32_t first = uint64_t(saved.firstSample) + width <= frames ? saved.firstSample : 0;
        ShowExactLowerRange(layer, first, width);
    }
    if (view->ScreenZoom != saved.zoom)
        view->SetZoomFactor(saved.zoom);
    layer->update();
    view->RefreshPane();
}

CQuavelonDoc* CPageRecord::UnsavedTake() const
{
    // Another sound opened into the window, or the take saved from the File menu, gives the
    // document a file name: it then no longer holds an unsaved take.
    CQuavelonDoc* doc = m_pUnsavedTake;
    return doc && doc->m_strWaveFile.isEmpty() && doc->IsModified() ? doc : nullptr;
}

void CPageRecord::OfferToSaveTake()
{
    CQuavelonDoc* doc = UnsavedTake();
    if (m_bRecording)
        return;
    // Dropped before the question is asked, so the same take is offered once, whatever the answer.
    // A call during a take has already returned above and leaves the pointer as it was.
    m_pUnsavedTake = nullptr;
    if (!doc)
        return;
    if (qv::QvMessageBox(QStringLiteral("The recording has not been saved.\nSave it now?"),
                         qv::MB_YESNO | qv::MB_ICONQUESTION) != qv::IDYES)
        return; // the take stays in the document, which is still marked modified
    doc->SaveSoundFile();
    // A cancelled save leaves the take in the modified document.
}

void CPageRecord::ApplyLiveDisplay(CQuavelonDoc* doc)
{
    if (!doc)
        return;
    // Copies the page's display settings into the document's buffer and, if there is one, its
    // playback engine. The setters call this after each change, so the members stay the one source
    // of these values. They are clamped again here because some may have been set without passing
    // through a setter.
    doc->m_audio.m_nRealTimeAdjust = uint32_t(std::clamp(m_nRealTimeAdjust, 256, 8192));
    doc->m_audio.m_bOneShotDisplay = m_bOneShotDisplay ? 1 : 0;
    CDocumentPlayback* playback = CDocumentPlayback::For(doc);
    if (!playback)
        return;
    CPlaybackEngine& engine = playback->Engine();
    engine.m_nLiveSpectroMode = std::clamp(m_nSpectroMode, 0, 3);
    // The exponent gives the frame length in samples: 9 stands for 512.
    engine.m_nLiveFrameLength = 1u << std::clamp(m_nBandwidthExponent, 5, 12);
    engine.m_bLiveWave = m_bShowWave;
    engine.m_bLiveFZero = m_bShowFZero;
    engine.m_bLiveIntensity = m_bShowIntensity;
    engine.m_bLiveCursor = m_bShowCursor;
}

void CPageRecord::SetBandwidthExponent(int exponent)
{
    m_nBandwidthExponent = std::clamp(exponent, 5, 12);
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    // The label depends on the rate as well as on the exponent, since a frame of the same length
    // covers less time at a higher rate. The document's sound supplies the rate; without a
    // document the chosen recording format does.
    const uint32_t rate = doc ? doc->m_audio.m_nSampleRate : uint32_t(Format().rate);
    if (auto* label = findChild<QLabel*>(QStringLiteral("IDC_1947")))
        label->setText(BandwidthWord(m_nBandwidthExponent, rate));
    ApplyLiveDisplay(doc);
}

void CPageRecord::SetSpectroMode(int mode)
{
    m_nSpectroMode = std::clamp(mode, 0, 3);
    ApplyLiveDisplay(GetActiveQuavelonDoc());
}

void CPageRecord::SetRealTimeAdjust(int value)
{
    // Whole steps of 256.
    m_nRealTimeAdjust = std::clamp(value / 256 * 256, 256, 8192);
    ApplyLiveDisplay(GetActiveQuavelonDoc());
}

void CPageRecord::SetInputVolume(int percent)
{
    m_nVolume = std::clamp(percent, 0, 100);
    if (auto* label = findChild<QLabel*>(QStringLiteral("IDC_1266")))
        label->setText(QString::number(m_nVolume));
    // Every channel of every input captures at this gain from the next frames on.
    const uint32_t level = uint32_t(m_nVolume) * 0xFFFFu / 100u;
    qv::SetInputVolume(level | level << 16);
}

// ---- recording ----

void CPageRecord::StartRecording()
{
    // The calls that record return when the take is over and events are handled meanwhile, so a
    // click on Record or a macro step can arrive here during a take.
    if (m_bRecording)
        return;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CDocumentPlayback* playback = CDocumentPlayback::For(doc);
    if (!doc || !playback || !doc->AnalysisView() || !doc->LayerView() || CPlaybackEngine::IsBusy())
        return;
    // A macro step can ask for a take before the page was ever shown; the controls have to exist
    // before the format list is read.
    EnsureCreated();
    if (m_comboFormat->count() == 0) {
        qv::QvMessageBox(QStringLiteral("Format not supported!"));
        return;
    }
    // A take replaces the sound: its changes are saved or discarded first, or no take starts.
    if (!doc->AskSaveChanges())
        return;
    // The user has just settled what happens to the former sound, so an earlier take is no longer
    // offered for saving.
    m_pUnsavedTake = nullptr;
    CAudioBuffer& audio = doc->m_audio;
    const RecordFormat f = Format();
    const int mode = std::clamp(audio.m_nRecordMode, 0, 3);
    const uint32_t device = uint32_t(std::max(m_nInputSource, 0));

    m_bRecording = true;
    EnableControls(false);
    RecordStep(QStringLiteral("Record"));
    // A new recording replaces the sound and everything drawn over it.
    const uint32_t seconds = mode == RECORDMODE_DISK ? uint32_t(m_nDisplaySeconds) : uint32_t(m_nDuration);
    if (!audio.SetFormatAndAllocate(device, f.rate, f.channels, f.bytesPerSample, seconds)) {
        m_labelBuffer->setText(QStringLiteral("No memory!"));
        // This return skips the end of the method, so it has to clear the flag and enable the
        // controls itself. Otherwise the page would refuse every later take.
        m_bRecording = false;
        EnableControls(true);
        return;
    }
    audio.m_nDevice = device;
    audio.ClearSamples();
    // The analysis frames the old sound left in the memory a take to disk reuses for its last screen
    // describe another sound.
    if (mode == RECORDMODE_DISK)
        audio.ClearFrameRecords(0, 0);
    doc->OnSoundLoaded();
    ForgetSoundFile(*doc);
    // m_nFrames is the room that was allocated and m_nValidFrames the part that holds sound. With
    // none valid, and the byte count in the header set to match, the panes have an empty sound
    // until frames arrive.
    audio.m_nValidFrames = 0;
    audio.m_whdr.dwBytesRecorded = 0;
    audio.NoteSamplesChanged();
    doc->LayerView()->update();

    if (mode == RECORDMODE_DISK) {
        RunDiskRecording(doc);
    } else {
        playback->Engine().m_nLiveDisplaySeconds = uint32_t(m_nDisplaySeconds);
        // Another sound opened into the window during the take stops it first: the document then
        // holds that sound, which the take leaves as it was opened.
        CSoundReplacedWatch watch(doc);
        // The 1 asks for recording; PlayRecording goes through the same call with 0. The take may
        // fill the buffer from frame 0 up to its full size.
        playback->RecordWithAnalysis(1, 0, audio.m_nFrames);
        if (watch.Kept()) {
            // An error is reported only if it left nothing recorded. A take that broke off after
            // some frames is kept without a message.
            if (!audio.m_szMmError.isEmpty() && audio.m_nValidFrames == 0 && audio.m_nLastMmError != 0)
                qv::QvMessageBox(audio.m_szMmError);
            doc->SetModifiedFlag();
            // An empty take is not worth a question, so only one with frames is remembered for
            // OfferToSaveTake.
            if (audio.m_nValidFrames > 0)
                m_pUnsavedTake = doc;
            if (CQuavelonView* view = doc->AnalysisView())
                view->RefreshPane();
        }
    }
    m_bRecording = false;
    if (m_buttonPause)
        m_buttonPause->setChecked(false);
    EnableControls(true);
}

namespace {
CDiskRecorder::DeviceOpener& DiskDeviceOpener()
{
    // One opener serves the whole program and stays until another is set. While it is empty,
    // RunDiskRecording leaves the recorder to its own way of opening the device.
    static CDiskRecorder::DeviceOpener opener;
    return opener;
}
} // namespace

void CPageRecord::SetDiskDeviceOpener(CDiskRecorder::DeviceOpener opener)
{
    DiskDeviceOpener() = std::move(opener);
}

void CPageRecord::RunDiskRecording(CQuavelonDoc* doc)
{
    CAudioBuffer& audio = doc->m_audio;
    const RecordFormat f = Format();
    QDir folder(DiskFolder());
    // The name is TMP and eight hex digits in capitals, as in TMP3F2A91C0.wav. The Id128 form has
    // no braces or dashes, so its first eight characters are all digits of the id.
    m_strTempFile = folder.filePath(
        QStringLiteral("TMP%1.wav").arg(QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper()));
    m_disk = std::make_unique<CDiskRecorder>();
    if (DiskDeviceOpener())
        m_disk->SetDeviceOpener(DiskDeviceOpener());
    m_disk->PollSleepMs = audio.m_nPollSleepMs;
    m_nDiskShownFrames = 0;
    RefreshCapacity();
    // The recorder counts in frames: 3600 seconds at 22050 Hz allow 79380000. The seconds come
    // from RefreshCapacity just above.
    const uint64_t maxFrames = m_nMaxRecordSeconds * f.rate;
    // TogglePause reads this flag and does not pause a take to disk. Every way out of this method
    // has to clear it again.
    m_bDiskTake = true;
    if (m_disk->Start(uint32_t(std::max(m_nInputSource, 0)), RecordWaveFormat(f), m_strTempFile, maxFrames,
                      this) < 0) {
        // A failed start leaves nothing running: the next Record starts a new take.
        qv::QvMessageBox(QStringLiteral("Error initializing DirectSound.\n") + m_disk->ErrorText());
        m_disk.reset();
        m_strTempFile.clear();
        m_bDiskTake = false;
        return;
    }
    if (CDocumentPlayback* playback = CDocumentPlayback::For(doc))
        playback->BeginLiveDisplay(0, audio.m_nFrames);
    // Another sound opened into the window, or the window closing, ends the take first.
    m_pDiskDoc = doc;
    m_bDiskSoundReplaced = false;
    // The callback holds `this` and has to be removed once the take is over, which happens below
    // if the document is still there. It just notes the replacement and asks for the stop; the
    // clearing up is left to the code after Run.
    audio.AddSoundDeviceStop(this, [this] {
        m_bDiskSoundReplaced = true;
        if (m_disk)
            m_disk->RequestStop();
    });
    CMainFrame* frame = GetMainFrame();
    // The meters move only if this page is in front when the take starts; a take started by a
    // macro from another page leaves them at rest.
    m_bLiveMeters = frame && frame->GetActivePageIndex() == PAGE_RECORD;
    const int result = m_disk->Run();
    if (result < 0)
        qv::QvMessageBox(m_disk->ErrorText().isEmpty()
                             ? QStringLiteral("Error handling DirectSound notifications.")
                             : m_disk->ErrorText());
    // Run handles events, and the document may have closed during it. From here on only the
    // pointer read back from the member is used, not the doc argument.
    CQuavelonDoc* kept = m_pDiskDoc;
    m_pDiskDoc = nullptr;
    if (kept) {
        kept->m_audio.RemoveSoundDeviceStop(this);
        if (CDocumentPlayback* playback = CDocumentPlayback::For(kept))
            playback->EndLiveDisplay();
    }
    m_bLiveMeters = false;
    SetLevelMeters(0, 0);
    m_bDiskTake = false;
    // A document that took another sound meanwhile is passed as null: the take's file is still
    // saved or kept, but that document is left alone.
    FinishDiskTake(m_bDiskSoundReplaced ? nullptr : kept);
}

void CPageRecord::ShowCapturedChunk(const uint8_t* data, uint32_t bytes, uint64_t totalFrames)
{
    // The take's own document, whichever window is in front; nothing once its sound was replaced.
    CQuavelonDoc* doc = m_pDiskDoc;
    if (!doc || m_bDiskSoundReplaced)
        return;
    CAudioBuffer& audio = doc->m_audio;
    const uint32_t width = audio.FrameWidth();
    if (!audio.Samples() || width == 0 || audio.m_nFrames == 0)
        return;
    // The sample memory keeps the last screen as a ring for the display.
    const uint32_t ringBytes = audio.m_nFrames * width;
    // The part ends at totalFrames; parts the recorder skipped while this thread was held up leave
    // a gap before it.
    const uint64_t partFrames = bytes / width;
    // Moves the write position over a gap: with 3000 frames shown and a part of 1000 frames ending
    // at 5000, writing goes on at 4000. A part that follows directly leaves the position where it
    // is.
    m_nDiskShownFrames = std::max(m_nDiskShownFrames, totalFrames >= partFrames ? totalFrames - partFrames : 0);
    uint64_t at = (m_nDiskShownFrames % audio.m_nFrames) * width;
    // A part that passes the end of the ring is copied in pieces. With a ring of 110250 frames of
    // 2 bytes and 500 frames arriving at frame 110000, the first 500 bytes fill the ring's end and
    // the other 500 go to its start.
    for (uint32_t done = 0; done < bytes;) {
        const uint32_t n = std::min<uint32_t>(bytes - done, uint32_t(ringBytes - at));
        std::memcpy(audio.Samples() + at, data + done, n);
        done += n;
        at = (at + n) % ringBytes;
    }
    const uint64_t before = m_nDiskShownFrames;
    m_nDiskShownFrames = totalFrames;
    CDocumentPlayback* playback = CDocumentPlayback::For(doc);
    const uint32_t from = uint32_t(before % audio.m_nFrames);
    uint32_t to = uint32_t(totalFrames % audio.m_nFrames);
    // The quotients number the screens. In the example of 110000 and then 110500 frames they go
    // from 0 to 1: the whole ring counts as valid, the display begins again and frames 0 to 250
    // are drawn.
    if (before / audio.m_nFrames != totalFrames / audio.m_nFrames) {
        // A new screen: the ring starts over.
        audio.m_nValidFrames = audio.m_nFrames;
        if (playback)
            playback->BeginLiveDisplay(0, audio.m_nFrames);
        if (playback && to > 0)
            playback->DrawLiveRange(0, to);
    } else {
        // During the first screen the valid part grows with the take. The maximum keeps it at the
        // full ring on later screens, where `to` starts from small values again.
        audio.m_nValidFrames = std::max(audio.m_nValidFrames, to);
        if (playback && to > from)
            playback->DrawLiveRange(from, to);
    }
    // The screen's frames recorded so far are the sound the panes read and analyse.
    audio.m_whdr.dwBytesRecorded = audio.m_nValidFrames * width;
    // A total that is an exact multiple of the ring ends at the ring's end, not at its start; the
    // meters need that end to look back from.
    if (to == 0)
        to = audio.m_nFrames;
    // The meters look at up to 1024 bytes before the newest frame, 512 frames at 2 bytes each.
    // Just after a new screen they take the fewer frames since the ring's start, so that they read
    // one unbroken stretch.
    const uint32_t meterFrames = std::min<uint32_t>(to, 1024 / width);
    UpdateLevelMeters(audio.Samples() + uint64_t(to - meterFrames) * width, meterFrames * width);
    ShowElapsedTime(totalFrames);
}

void CPageRecord::FinishDiskTake(CQuavelonDoc* doc)
{
    const QString temp = m_strTempFile;
    m_strTempFile.clear();
    // The recorder is destroyed before its file is looked at, moved or opened.
    m_disk.reset();
    if (temp.isEmpty() || !QFile::exists(temp))
        return;
    if (doc) {
        // While the name is asked for, the panes show the take's last screen, analysed afresh: the
        // ring was written in place, under analysis frames of earlier screens.
        doc->m_audio.ClearFrameRecords(0, 0);
        doc->m_audio.NoteSamplesChanged();
        doc->SetModifiedFlag(TRUE);
        if (CQuavelonView* view = doc->AnalysisView())
            view->RefreshPane();
        if (CWaveView* layer = doc->LayerView())
            layer->update();
    }
    const QString target = CQuavelonDoc::AskSaveName(
        QStringLiteral("wav"), QStringLiteral("Wave Files (*.wav) |*.wav|All Files (*.*) |*.*||"),
        QDir(UserDocumentsFolder()).filePath(QStringLiteral("Recording.wav")));
    if (target.isEmpty()) {
        // The save was cancelled: the whole take becomes the document's unsaved sound (the document
        // held only its last screen), so that closing or opening asks about it. When the document
        // took another sound during the take (or closed), the take stays where it was recorded.
        QString kept = temp;
        // The take replaces its own last screen: no question about saving that first.
        if (doc)
            doc->SetModifiedFlag(FALSE);
        const bool opened = doc && doc->OpenSoundByPath(kept);
        // Marked modified whether or not the opening worked: the user has not saved this take in a
        // file of their choosing.
        if (doc)
            doc->SetModifiedFlag(TRUE);
        if (opened) {
            ForgetSoundFile(*doc);
            // The take was opened from a file that goes now: it is in no file of the user's.
            qv::doc_files::ForgetCleanState(*doc);
            // The temporary file goes only after the document has taken the sound in. If opening
            // failed, the file is the only whole copy, so it stays and the user is told where.
            QFile::remove(temp);
        } else {
            qv::QvMessageBox(QStringLiteral("The recording is kept in ") + temp);
        }
        return;
    }
    QString error;
    // A failed move ends here with the take still in the temporary file, and the message gives its
    // path.
    if (!MoveFinishedTake(temp, target, &error)) {
        qv::QvMessageBox(error + QStringLiteral("\nThe recording is kept in ") + temp);
        return;
    }
    if (!doc) {
        qv::QvMessageBox(QStringLiteral("The recording was saved as ") + target);
        return;
    }
    // The document holds just the take's last screen, and the whole take is now in the target
    // file. Without the modified mark that screen is not treated as changes to be saved when the
    // file is opened over it.
    doc->SetModifiedFlag(FALSE);
    QString path = target;
    doc->OpenSoundByPath(path);
    doc->ShowPage(PAGE_PLAY);
}

void CPageRecord::Stop()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    // For a take to disk this is just a request: Run returns later, further up the call stack, and
    // RunDiskRecording then finishes the file. Otherwise the active document's playback or
    // recording is stopped.
    if (m_disk && m_disk->IsRunning())
        m_disk->RequestStop();
    else
        CDocumentPlayback::Stop(doc);
    if (m_buttonPause)
        m_buttonPause->setChecked(false);
    RecordStep(QStringLiteral("Stop"));
}

void CPageRecord::TogglePause()
{
    RecordStep(QStringLiteral("Pause"));
    // A take to disk counts as unchanged without asking the engine. The button, which checked
    // itself at the click, is then released so that it does not show a pause that never happened.
    const int changed = m_bDiskTake ? 0 : CDocumentPlayback::TogglePause(GetActiveQuavelonDoc());
    if (!changed && m_buttonPause)
        m_buttonPause->setChecked(false);
}

void CPageRecord::PlayRecording()
{
    if (m_bRecording)
        return;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CDocumentPlayback* playback = CDocumentPlayback::For(doc);
    if (!playback || doc->m_audio.m_nValidFrames == 0 || CPlaybackEngine::IsBusy())
        return;
    EnsureCreated();
    // A replay sets the same flag as a take, so Record and a second Play are turned away until it
    // ends, and leaving the page stops it.
    m_bRecording = true;
    EnableControls(false);
    playback->Engine().m_nLiveDisplaySeconds = uint32_t(m_nDisplaySeconds);
    // A start from ReplayFrom holds for one replay. If it lies at or past the end, as 30000 does
    // in a sound of 25000 frames, the sound plays from its beginning.
    const uint32_t first = m_nReplayStart < doc->m_audio.m_nValidFrames ? m_nReplayStart : 0;
    m_nReplayStart = 0;
    playback->RecordWithAnalysis(0, first, doc->m_audio.m_nValidFrames);
    m_bRecording = false;
    EnableControls(true);
}

void CPageRecord::ReplayFrom(uint32_t first)
{
    m_nReplayStart = first;
    PlayRecording();
}

void CPageRecord::SaveRecording()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !doc->m_audio.m_nRecordMode)
        return;
    doc->SaveSoundFile();
    if (m_pUnsavedTake == doc)
        m_pUnsavedTake = nullptr;
}

// ---- meters and time ----

void CPageRecord::UpdateLevelMeters(const uint8_t* data, uint32_t bytes)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !m_bLiveMeters)
        return;
    const LevelPeaks peaks =
        ComputeLevelPeaks(data, bytes, doc->m_audio.m_nBytesPerSample, doc->m_audio.m_nChannels);
    SetLevelMeters(peaks.left, peaks.right);
}

void CPageRecord::SetLevelMeters(int left, int right)
{
    // QProgressBar ignores a value outside its range and would go on showing the old one, so a
    // peak over 32767 is cut to full scale.
    if (m_meterLeft)
        m_meterLeft->setValue(std::clamp(left, 0, 32767));
    if (m_meterRight)
        m_meterRight->setValue(std::clamp(right, 0, 32767));
}

void CPageRecord::ShowElapsedTime(uint64_t samples)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !m_labelElapsed)
        return;
    // The minimum of 1 avoids a division by zero while the document has no sample rate.
    const uint32_t rate = std::max<uint32_t>(doc->m_audio.m_nSampleRate, 1);
    const qint64 ms = qint64(samples * 1000 / rate);
    // Limits the label to one update per 300 ms of sound. At 22050 Hz, with 1000 ms shown last,
    // 28000 samples (1269 ms) are skipped and 29000 (1315 ms) are shown. Zero and a time earlier
    // than the last one pass at once, so a new take does not wait for the old time to be reached.
    if (ms != 0 && m_nLastElapsedMs >= 0 && ms >= m_nLastElapsedMs && ms - m_nLastElapsedMs < 300)
        return;
    m_nLastElapsedMs = ms;
    m_labelElapsed->setText(ElapsedTimeText(samples, rate, doc->m_bClockTime != 0));
}

// ---- environment ----

RecordEnvironment CPageRecord::Environment() const
{
    RecordEnvironment e;
    // The field names cross over: `source` carries the text of the device list and `selectedInput`
    // that of the source list. ApplyEnvironment reads them back in the same pairs, so both have to
    // change together.
    if (m_comboDevice)
        e.source = m_comboDevice->currentText();
    e.soundFormat = RecordFormatText(Format());
    if (m_comboFormat && m_comboFormat->currentIndex() >= 0)
        e.soundFormat = m_comboFormat->currentText();
    if (m_comboSource)
        e.selectedInput = m_comboSource->currentText();
    return e;
}

void CPageRecord::ApplyEnvironment(const RecordEnvironment& e)
{
    EnsureCreated();
    // The stored names are looked up in the lists, which may not have been filled yet if the page
    // was not shown.
    if (m_comboDevice->count() == 0)
        FillInputDevices();
    // Names must match exactly, including case; one that is not found gives -1, which
    // FillInputDevices later turns into the first entry. Only the members change here, and the
    // lists show them when they are next filled.
    m_nInputDevice = m_comboDevice->findText(e.source, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    m_nInputSource = m_comboSource->findText(e.selectedInput, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // The format by its text, whatever the device offers now.
    m_nInputFormat = -1;
    for (int code = 0; code < kRecordFormatCount; ++code)
        if (RecordFormatText(RecordFormatFromCode(code)) == e.soundFormat)
            m_nInputFormat = code;
}

bool CPageRecord::SaveEnvironmentFile(const QString& path, QString* error) const
{
    // The leading :: is needed to reach the free function; without it the name would mean this
    // method, which takes other arguments.
    return ::SaveEnvironmentFile(path, Environment(), QDateTime::currentDateTime(), error);
}

bool CPageRecord::LoadEnvironmentFile(const QString& path, QString* error)
{
    RecordEnvironment e;
    // The file is read into a separate object first, so a failed load leaves the page's choices as
    // they were.
    if (!::LoadEnvironmentFile(path, e, error))
        return false;
    ApplyEnvironment(e);
    return true;
}

// ---- macro steps ----

void CPageRecord::OnMacroStep(const QString& pageKey, const QString& command, const QString& argument)
{
    Q_UNUSED(argument);
    if (pageKey == u"PageRecord" && command == u"Select") {
        if (CMainFrame* frame = GetMainFrame())
            frame->SetActivePage(PAGE_RECORD);
        return;
    }
    // These four commands are accepted under any page's key, whereas Select, BlockPlay and
    // BufferPlay count only under PageRecord.
    if (command == u"Record" || command == u"Pause" || command == u"Stop" || command == u"Play")
        RecordingCommand(command);
    // Playback recorded under this key: a block (the Play page's Play button) or the sound from the
    // lower pane's first shown sample.
    if (pageKey == u"PageRecord" && command == u"BlockPlay")
        if (CMainFrame* frame = GetMainFrame())
            if (auto* play = frame->GetPageAs<CPagePlay>(PAGE_PLAY))
                play->PlayCommand();
    if (pageKey == u"PageRecord" && command == u"BufferPlay")
        if (CDocumentPlayback* playback = CDocumentPlayback::For(GetActiveQuavelonDoc()))
            playback->PlayFromShownStart();
}

void CPageRecord::RecordingCommand(const QString& command)
{
    // The words for Record, Pause and Stop are the ones those methods pass to RecordStep, so a
    // change there needs the same change here and in OnMacroStep, or recorded macros stop working.
    // A word not listed does nothing.
    if (command == u"Record")
        StartRecording();
    else if (command == u"Pause")
        TogglePause();
    else if (command == u"Stop")
        Stop();
    else if (command == u"Play")
        PlayRecording();
}
