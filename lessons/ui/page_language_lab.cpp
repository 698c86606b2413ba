#include "lessons/ui/page_language_lab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ui/active_panes.h"
#include "app/ui/links/align_link.h"
#include "app/ui/links/bookmark_link.h"
#include "app/ui/links/record_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_links.h"
#include "app/ui/pane_paint_context.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "app/audio_buffer_core.h"
#include "app/wave_file.h"
#include "lessons/lesson_file.h"
#include "lessons/text_lesson.h"
#include "lessons/ui/dialog_bar_zrk.h"
#include "lessons/ui/lab_sound_names.h"
#include "lessons/ui/take_colours.h"
#include "app/ui/sound_replaced_watch.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/speech_voices.h"
#include "platform/temp_files.h"
#include "platform/ui/wait_cursor.h"
#include "synthesis/default_voice.h"
#include "synthesis/resynthesis_service.h"

namespace {

constexpr uint32_t kLightColors[3] = {0xFF, 0x8CFF, 0xFF00}; // red, orange, green (COLORREF)
double g_countDownScale = 1.0;
TextLessonSpeaker g_textLessonSpeaker;

QString IdName(int id)
{
    return QStringLiteral("IDC_%1").arg(id);
}

// The valid frames of a document's sound in the engine's form.
LESSONSOUND SoundOf(CQuavelonDoc& doc, uint32_t maxFrames = UINT32_MAX)
{
    LESSONSOUND s;
    CAudioBuffer& a = doc.m_audio;
    s.rate = a.m_nSampleRate;
    s.bytesPerSample = a.m_nBytesPerSample;
    s.channels = a.m_nChannels;
    const uint64_t held = a.m_samples.size() / std::max<uint32_t>(a.FrameWidth(), 1);
    const uint64_t frames = std::min<uint64_t>({a.m_nValidFrames, held, maxFrames});
    if (a.Samples() && frames)
        s.samples =
            QByteArray(reinterpret_cast<const char*>(a.Samples()), qsizetype(frames * a.FrameWidth()));
    return s;
}

// Makes sound the document's whole sound; false (the document unchanged) when it cannot be held.
bool PutSound(CQuavelonDoc& doc, const LESSONSOUND& sound)
{
    CZeroedBlock<uint8_t> block;
    const size_t bytes = std::max<size_t>(size_t(sound.samples.size()), sound.FrameBytes());
    if (!block.Resize(bytes))
        return false;
    std::copy_n(sound.samples.constData(), sound.samples.size(), block.data());
    if (!doc.m_audio.AdoptSamples(std::move(block), sound.rate, sound.channels, sound.bytesPerSample))
        return false;
    doc.OnSoundLoaded();
    return true;
}

void Redraw(CSplitFrame* frame)
{
    if (frame)
        frame->RedrawPanes();
}

} // namespace

void CPageLanguageLab::SetCountDownScaleForTest(double scale)
{
    g_countDownScale = scale;
}

void CPageLanguageLab::SetTextLessonSpeakerForTest(TextLessonSpeaker speak)
{
    g_textLessonSpeaker = std::move(speak);
}

CPageLanguageLab::CPageLanguageLab(QWidget* parent)
    : CSetupPage(PAGE_LANGUAGE_LAB, QStringLiteral("                Quavelon ZRK                       "),
                 QStringLiteral("langlab"), QStringLiteral("PageLanguageLab"), parent)
{
}

CPageLanguageLab::~CPageLanguageLab() = default;

QWidget* CPageLanguageLab::Control(int id) const
{
    return findChild<QWidget*>(IdName(id));
}

void CPageLanguageLab::OnInitDialog()
{
    m_crPlayColor = ReadTakeColours();
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* body = new QWidget(scroll);
    scroll->setWidget(body);
    auto* layout = new QVBoxLayout(body);

    auto button = [this](const QString& caption, int id, QWidget* parent, auto handler) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(IdName(id));
        // Four buttons share a row of the setup bar: they take their share of its width rather
        // than their natural width, so the page needs no sideways scrolling.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        b->setMinimumWidth(36);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };

    // Lesson: load, save, text lessons.
    auto* lessonBox = new QGroupBox(QStringLiteral("  Load                        Save"), body);
    auto* lessonGrid = new QGridLayout(lessonBox);
    auto* load = button(QStringLiteral("Load"), IDC_LAB_LOAD, lessonBox, [this] { LoadLesson(); });
    load->setToolTip(QStringLiteral("Load lesson file (*.qv2)"));
    auto* save = button(QStringLiteral("Save"), IDC_LAB_SAVE, lessonBox, [this] { SaveLesson(); });
    save->setToolTip(QStringLiteral("Save lesson file (*.qv2)"));
    lessonGrid->addWidget(load, 0, 0);
    lessonGrid->addWidget(save, 0, 1);
    lessonGrid->addWidget(
        button(QStringLiteral("Text"), IDC_LAB_TEXT_LESSON, lessonBox, [this] { LoadTextLesson(); }), 0, 2);
    // The text of a text lesson: as loaded, and as shown over the model (without its markup tags).
    m_editLessonText = new QTextEdit(lessonBox);
    m_editLessonText->setObjectName(IdName(IDC_LAB_LESSON_TEXT));
    m_editShownText = new QTextEdit(lessonBox);
    m_editShownText->setObjectName(IdName(IDC_LAB_SHOWN_TEXT));
    for (QTextEdit* e : {m_editLessonText, m_editShownText}) {
        e->setReadOnly(true);
        e->setAcceptRichText(true);
        e->setFixedHeight(48);
    }
    m_editLessonText->setToolTip(QStringLiteral("The lesson text"));
    m_editShownText->setToolTip(QStringLiteral("The lesson text as shown over the model"));
    lessonGrid->addWidget(m_editLessonText, 1, 0, 1, 3);
    lessonGrid->addWidget(m_editShownText, 2, 0, 1, 3);
    layout->addWidget(lessonBox);
    BuildPlayControls(layout, body);

    // Items: navigation and the item slider.
    m_groupItem = new QGroupBox(QStringLiteral("Item 1 "), body);
    m_groupItem->setObjectName(IdName(IDC_LAB_ITEM_GROUP));
    auto* itemGrid = new QGridLayout(m_groupItem);
    itemGrid->addWidget(button(QStringLiteral("Prec"), IDC_LAB_PREV, m_groupItem, [this] { OnPrevious(); }),
                        0, 0);
    m_sliderItem = new QSlider(Qt::Horizontal, m_groupItem);
    m_sliderItem->setObjectName(IdName(IDC_LAB_ITEM_SLIDER));
    m_sliderItem->setRange(0, 3);
    connect(m_sliderItem, &QSlider::valueChanged, this, [this](int v) {
        m_nCurrentItem = v;
        UpdateCaptions();
        // A drag shows the item when the slider is let go; a key, the wheel or a click beside the
        // handle moves it in one step and shows the item at once, so that the item Listen plays
        // and the item a take is recorded for stay the one chosen.
        if (!m_sliderItem->isSliderDown())
            ReshowCurrentItem();
    });
    connect(m_sliderItem, &QSlider::sliderReleased, this, [this] { ReshowCurrentItem(); });
    itemGrid->addWidget(m_sliderItem, 0, 1);
    itemGrid->setColumnStretch(1, 1);
    itemGrid->addWidget(button(QStringLiteral("Next"), IDC_LAB_NEXT, m_groupItem, [this] { OnNext(); }), 0,
                        2);
    for (int id : {IDC_LAB_PREV, IDC_LAB_NEXT})
        if (QWidget* b = Control(id))
            b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(m_groupItem);

    // Listen, record, play; the count-down light; the takes.
    auto* takeBox = new QGroupBox(QStringLiteral("Listen  Record   Play"), body);
    auto* takeGrid = new QGridLayout(takeBox);
    takeGrid->addWidget(
        button(QStringLiteral("Listen"), IDC_LAB_LISTEN, takeBox, [this] { PlayCurrentItem(); }), 0, 0);
    takeGrid->addWidget(button(QStringLiteral("Rec"), IDC_LAB_REC, takeBox, [this] { RecordTake(); }), 0, 1);
    takeGrid->addWidget(button(QStringLiteral("Play"), IDC_LAB_PLAY_TAKE, takeBox, [this] { PlayTake(); }), 0,
                        2);
    takeGrid->addWidget(
        button(QStringLiteral("Stop"), IDC_LAB_STOP_TAKE, takeBox, [this] { OnStopActive(); }), 0, 3);
    takeGrid->addWidget(button(QStringLiteral("L && R"), IDC_LAB_LISTEN_RECORD, takeBox,
                               [this] {
                                   PlayCurrentItem();
                                   RecordTake();
                               }),
                        1, 0);
    takeGrid->addWidget(button(QStringLiteral("L && L"), IDC_LAB_LISTEN_PLAY, takeBox,
                               [this] {
                                   PlayCurrentItem();
                                   m_nTakeCount =
                                       m_lesson.GetLastTake(m_nShownItem < 0 ? m_nCurrentItem : m_nShownItem);
                                   if (m_nTakeCount)
                                       PlayTake();
                                   ActivateLessonFrame();
                               }),
                        1, 1);
    m_light = new QLabel(body);
    m_light->setObjectName(IdName(IDC_LAB_LIGHT));
    m_light->setFixedSize(20, 20);
    m_light->setAutoFillBackground(true);
    takeGrid->addWidget(m_light, 1, 2);
    takeGrid->addWidget(
        button(QStringLiteral("Erase"), IDC_LAB_ERASE, takeBox, [this] { DeleteSelectedTake(); }), 1, 3);
    auto* takes = new QGridLayout();
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 8; ++i) {
        auto* take = new QRadioButton(QString::number(i + 1), takeBox);
        take->setObjectName(IdName(IDC_LAB_TAKE1 + i));
        group->addButton(take, i + 1);
        m_takeButtons[size_t(i)] = take;
        // Beside each take button, a swatch of the colour its take is drawn with.
        auto* swatch = new QLabel(takeBox);
        swatch->setObjectName(IdName(IDC_LAB_SWATCH1 + i));
        swatch->setFixedSize(12, 12);
        swatch->setAutoFillBackground(true);
        auto* cell = new QHBoxLayout();
        cell->setSpacing(3);
        cell->addWidget(swatch);
        cell->addWidget(take, 1);
        takes->addLayout(cell, i / 4, i % 4);
        PaintTakeColour(i);
    }
    connect(group, &QButtonGroup::idClicked, this, [this](int take) {
        // Ctrl chooses the page's colour of the take instead.
        if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
            if (ChooseTakeColour(m_crPlayColor[size_t(take - 1)], this))
                PaintTakeColour(take - 1);
            if (CQuavelonView* view = GetActiveAnalysisView())
                view->RefreshPane();
            return;
        }
        // The take is shown in the student window beside the model; Play plays it.
        m_nSelectedTake = take;
        ShowItem(m_nCurrentItem, take);
    });
    takeGrid->addLayout(takes, 2, 0, 1, 4);
    layout->addWidget(takeBox);

    // Extent, delay, speed, analysis of takes.
    auto* settings = new QGroupBox(body);
    auto* settingsGrid = new QGridLayout(settings);
    auto slider = [this, settings](int id, int textId, int lo, int hi, int value) {
        auto* s = new QSlider(Qt::Horizontal, settings);
        s->setObjectName(IdName(id));
        s->setRange(lo, hi);
        s->setValue(value);
        auto* l = new QLabel(settings);
        l->setObjectName(IdName(textId));
        return std::pair{s, l};
    };
    auto [extent, extentText] = slider(IDC_LAB_EXTENT, IDC_LAB_EXTENT_TEXT, 0, 200, 160);
    connect(extent, &QSlider::valueChanged, this, [this](int v) {
        m_nExtent = v;
        m_dRecordExtent = v / 100.0;
        UpdateCaptions();
    });
    auto [delay, delayText] = slider(IDC_LAB_DELAY, IDC_LAB_DELAY_TEXT, 0, 5, m_nDelay);
    connect(delay, &QSlider::valueChanged, this, [this](int v) {
        m_nDelay = v;
        UpdateCaptions();
    });
    auto [speed, speedText] = slider(IDC_LAB_SPEED, IDC_LAB_SPEED_TEXT, 15, 200, 100);
    speed->setTickInterval(10);
    connect(speed, &QSlider::valueChanged, this, [this](int v) { OnSpeedChanged(v, false); });
    settingsGrid->addWidget(extentText, 0, 0);
    settingsGrid->addWidget(extent, 0, 1);
    settingsGrid->addWidget(delayText, 1, 0);
    settingsGrid->addWidget(delay, 1, 1);
    settingsGrid->addWidget(speedText, 2, 0);
    settingsGrid->addWidget(speed, 2, 1);
    for (QSlider* s : {extent, delay, speed})
        s->setMinimumWidth(40);
    auto* takeCount = new QSpinBox(settings);
    takeCount->setObjectName(IdName(IDC_LAB_TAKE_COUNT));
    takeCount->setRange(1, 10);
    takeCount->setPrefix(QStringLiteral("Takes "));
    connect(takeCount, &QSpinBox::valueChanged, this, [this](int v) { m_nTakeCount = v; });
    settingsGrid->addWidget(takeCount, 3, 1);
    QPushButton* normal =
        button(QStringLiteral("100"), IDC_LAB_SPEED_100, settings, [speed = speed] { speed->setValue(100); });
    normal->setToolTip(QStringLiteral("Normal playback speed"));
    normal->setFixedWidth(48);
    settingsGrid->addWidget(normal, 4, 0);
    auto* comb = new QCheckBox(QStringLiteral("Comb"), settings);
    comb->setObjectName(IdName(IDC_LAB_COMB));
    connect(comb, &QCheckBox::toggled, this, [this](bool on) { m_bCombForTakes = on; });
    settingsGrid->addWidget(comb, 3, 0);
    layout->addWidget(settings);
    BuildMorphControls(layout, body);
    BuildCommentControls(layout, body);

    // The teacher's server.
    auto* serverBox = new QGroupBox(QStringLiteral("Server"), body);
    auto* serverGrid = new QGridLayout(serverBox);
    auto edit = [this, serverBox, serverGrid](int id, const QString& label, int row, auto store) {
        auto* e = new QLineEdit(serverBox);
        e->setObjectName(IdName(id));
        e->setMaxLength(260);
        connect(e, &QLineEdit::textChanged, this, store);
        serverGrid->addWidget(new QLabel(label, serverBox), row, 0);
        serverGrid->addWidget(e, row, 1, 1, 3);
        return e;
    };
    edit(IDC_LAB_ADDRESS, QStringLiteral("ftp address"), 0,
         [this](const QString& t) { m_strServerAddress = t; });
    edit(IDC_LAB_USER, QStringLiteral("User ID"), 1, [](const QString& t) {
        if (CMainFrame* main = GetMainFrame())
            main->m_strServerUser = t;
    });
    QLineEdit* password = edit(IDC_LAB_PASSWORD, QStringLiteral("Password"), 2, [](const QString& t) {
        if (CMainFrame* main = GetMainFrame())
            main->m_strServerPassword = t;
    });
    password->setEchoMode(QLineEdit::Password);
    edit(IDC_LAB_DIRECTORY, QStringLiteral("Directory"), 3, [](const QString& t) {
        if (CMainFrame* main = GetMainFrame())
            main->m_strServerFolder = t;
    });
    edit(IDC_LAB_LOCAL, QStringLiteral("Local directory"), 4,
         [this](const QString& t) { m_strLocalDirectory = t; });
    QPushButton* browse = button(QStringLiteral("Browse"), IDC_LAB_BROWSE, serverBox, [this] { OnBrowse(); });
    browse->setToolTip(QStringLiteral("Choose a file of the local directory"));
    serverGrid->addWidget(browse, 5, 2, 1, 2);
    QLineEdit* base = edit(IDC_LAB_FILE_BASE, QStringLiteral("User file"), 6, [this](const QString& t) {
        m_strFileBase = t;
        m_nFileCounter = 1;
        if (auto* counter = qobject_cast<QLineEdit*>(Control(IDC_LAB_FILE_COUNTER)))
            counter->setText(QStringLiteral("1"));
    });
    base->setText(m_strFileBase);
    QLineEdit* counter = edit(IDC_LAB_FILE_COUNTER, QStringLiteral("Counter"), 7,
                              [this](const QString& t) { m_nFileCounter = std::max(0, t.toInt()); });
    counter->setText(QStringLiteral("1"));
    m_comboServerFiles = new QComboBox(serverBox);
    m_comboServerFiles->setObjectName(IdName(IDC_LAB_SERVER_FILES));
    serverGrid->addWidget(m_comboServerFiles, 8, 0, 1, 4);
    serverGrid->addWidget(
        button(QStringLiteral("List"), IDC_LAB_LIST, serverBox, [this] { ListServerFiles(); }), 9, 0);
    serverGrid->addWidget(button(QStringLiteral("Get"), IDC_LAB_GET, serverBox, [this] { GetServerFile(); }),
                          9, 1);
    serverGrid->addWidget(
        button(QStringLiteral("Delete"), IDC_LAB_DELETE, serverBox, [this] { DeleteServerFile(); }), 9, 2);
    serverGrid->addWidget(button(QStringLiteral("Send"), IDC_LAB_SEND, serverBox, [this] { SendUserFile(); }),
                          9, 3);
    layout->addWidget(serverBox);
    layout->addWidget(button(QStringLiteral("Exit ZRK"), IDC_LAB_EXIT, body, [] {
        if (CMainFrame* main = GetMainFrame())
            main->SetActivePage(PAGE_TRANSFER);
    }));
    layout->addStretch(1);

    m_nCurrentItem = 0;
    m_nShownItem = m_nShownTake = -1;
    m_nSelectedTake = 1;
    m_lesson.FreeRecords();
    SetRecordLight(0);
    EnableTakeButtons(0);
    UpdateCaptions();
}

void CPageLanguageLab::PaintTakeColour(int i)
{
    const QColor colour = ColorRefToQColor(m_crPlayColor[size_t(i)]);
    if (QAbstractButton* b = m_takeButtons[size_t(i)]) {
        QPalette p = b->palette();
        p.setColor(QPalette::WindowText, colour);
        b->setPalette(p);
    }
    if (QWidget* swatch = Control(IDC_LAB_SWATCH1 + i)) {
        QPalette p = swatch->palette();
        p.setColor(QPalette::Window, colour);
        swatch->setPalette(p);
    }
}

void CPageLanguageLab::UpdateCaptions()
{
    if (m_groupItem)
        m_groupItem->setTitle(QStringLiteral("Item %1 ").arg(m_nCurrentItem + 1));
    if (auto* l = qobject_cast<QLabel*>(Control(IDC_LAB_EXTENT_TEXT)))
        l->setText(QStringLiteral("Extent %1 %").arg(m_nExtent));
    if (auto* l = qobject_cast<QLabel*>(Control(IDC_LAB_DELAY_TEXT)))
        l->setText(QStringLiteral("Delay %1 s").arg(m_nDelay));
    // The language-lab bar's item slider names the same item.
    if (CMainFrame* main = GetMainFrame())
        if (auto* bar = main->findChild<CDialogBar_ZRK*>())
            bar->SyncItemSlider();
}

bool CPageLanguageLab::OnSetActive()
{
    EnsureCreated();
    // The sheet's creation pass activates every page before the main window shows: no window is
    // opened then.
    if (CMainFrame* main = GetMainFrame(); main && main->isVisible()) {
        ArrangeLessonFrames();
        // The comment window waits hidden left of the main window, clear of its menu and tool bars
        // at the top and of its status bar at the bottom, until the Comment group shows it.
        if (auto* check = qobject_cast<QCheckBox*>(Control(IDC_LAB_COMMENT)))
            m_bShowComment = check->isChecked() ? 1 : 0;
        if (IBookmarkPageLink* bookmark = Link<IBookmarkPageLink>())
            bookmark->MoveCommentWindow(bookmark->PlacementRect(3).adjusted(0, 170, 0, -50), false, 3);
        if (auto* show = qobject_cast<QPushButton*>(Control(IDC_LAB_COMMENT_SHOW)))
            show->setText(QStringLiteral("Show"));
    }
    return CSetupPage::OnSetActive();
}

bool CPageLanguageLab::DoDataExchange(bool save)
{
    if (save)
        return true;
    m_nExtent = int(m_dRecordExtent * 100);
    if (auto* s = qobject_cast<QSlider*>(Control(IDC_LAB_EXTENT)))
        s->setValue(m_nExtent);
    if (auto* s = qobject_cast<QSlider*>(Control(IDC_LAB_SPEED))) {
        CQuavelonDoc* doc = GetActiveQuavelonDoc();
        const int speed = std::clamp(doc ? doc->m_audio.m_nSpeed : 100, 15, 200);
        const QSignalBlocker block(s);
        s->setValue(speed);
        OnSpeedChanged(speed, true);
    }
    for (auto [id, member] :
         {std::pair<int, int CPageLanguageLab::*>{IDC_LAB_MORPHING, &CPageLanguageLab::m_bMorphing},
          std::pair<int, int CPageLanguageLab::*>{IDC_LAB_MORPH_FZERO, &CPageLanguageLab::m_bMorphFZero},
          std::pair<int, int CPageLanguageLab::*>{IDC_LAB_MORPH_TIME, &CPageLanguageLab::m_bMorphTime},
          std::pair<int, int CPageLanguageLab::*>{IDC_LAB_COMB, &CPageLanguageLab::m_bCombForTakes}})
        if (auto* c = qobject_cast<QCheckBox*>(Control(id))) {
            const QSignalBlocker block(c);
            c->setChecked(this->*member != 0);
        }
    m_bMorphing = (m_bMorphFZero || m_bMorphTime) ? 1 : 0;
    if (auto* c = qobject_cast<QCheckBox*>(Control(IDC_LAB_MORPHING))) {
        const QSignalBlocker block(c);
        c->setChecked(m_bMorphing != 0);
    }
    if (auto* count = qobject_cast<QSpinBox*>(Control(IDC_LAB_TAKE_COUNT))) {
        const QSignalBlocker block(count);
        count->setValue(std::clamp(m_nTakeCount, 1, 10));
    }
    SetItemCount(std::max(m_lesson.CountModelItems(), 4));
    UpdateCaptions();
    return true;
}

CQuavelonDoc* CPageLanguageLab::ModelDoc() const
{
    return m_pModelFrame ? m_pModelFrame->GetDocument() : nullptr;
}

CQuavelonDoc* CPageLanguageLab::StudentDoc() const
{
    return m_pStudentFrame ? m_pStudentFrame->GetDocument() : nullptr;
}

void CPageLanguageLab::ArrangeLessonFrames()
{
    CMainFrame* main = GetMainFrame();
    if (!main)
        return;
    // Windows beyond two are closed, the active one first, but never one holding unsaved work.
    auto openFrames = [main] {
        std::vector<CSplitFrame*> frames = main->SplitFrames();
        std::erase_if(frames, [](CSplitFrame* f) { return f->isHidden(); });
        return frames;
    };
    for (int guard = 0; guard < 64; ++guard) {
        const std::vector<CSplitFrame*> frames = openFrames();
        if (frames.size() <= 2)
            break;
        CSplitFrame* closing = nullptr;
        CSplitFrame* active = main->MDIGetActive();
        if (active && !active->isHidden() && active->GetDocument() && !active->GetDocument()->IsModified())
            closing = active;
        for (CSplitFrame* f : frames)
            if (!closing && f->GetDocument() && !f->GetDocument()->IsModified())
                closing = f;
        if (!closing || !closing->close())
            break;
    }
    // The window in front when the page is entered is the model; the windows opened here to make
    // two are new and empty.
    CSplitFrame* activeAtEntry = main->MDIGetActive();
    std::vector<CSplitFrame*> frames = openFrames();
    // The arrangement the user had, put back when the page is left.
    if (!m_bWindowsArranged) {
        m_bWindowsArranged = true;
        m_savedWindows.clear();
        m_openedFrames.clear();
        m_pActiveBeforeArrange = activeAtEntry;
        for (CSplitFrame* f : frames)
            m_savedWindows.push_back({f, f->geometry(), f->isMaximized()});
    }
    std::vector<CSplitFrame*> opened;
    while (frames.size() < 2) {
        opened.push_back(main->OpenSplitFrame());
        m_openedFrames.push_back(opened.back());
        frames = openFrames();
    }
    const auto isOpen = [&frames](const CSplitFrame* f) {
        return f && std::find(frames.begin(), frames.end(), f) != frames.end();
    };
    if (!isOpen(m_pModelFrame))
        m_pModelFrame = isOpen(activeAtEntry) ? activeAtEntry : frames[0];
    if (!isOpen(m_pStudentFrame) || m_pStudentFrame == m_pModelFrame)
        m_pStudentFrame = frames[0] == m_pModelFrame ? frames[1] : frames[0];
    // The user's windows keep their titles (they still hold the user's sounds); a window opened here
    // is named after its part in the lab.
    for (CSplitFrame* f : opened)
        f->setWindowTitle(f == m_pModelFrame ? QStringLiteral("Model") : QStringLiteral("Student"));
    m_pModelFrame->SetNbTextLayer(1);
    // A student window opened here gets the model's format and silence of the model's length; a
    // window that was open already keeps its sound (it may be the user's work).
    CAudioBuffer& model = ModelDoc()->m_audio;
    if (std::find(opened.begin(), opened.end(), m_pStudentFrame.data()) != opened.end())
        StudentDoc()->m_audio.SetFormatAndAllocate(model.m_nDevice, model.m_nSampleRate, model.m_nChannels,
                                                   model.m_nBytesPerSample,
                                                   std::max<uint32_t>(model.m_nSeconds, 1));
    main->TileChildren(true);
    // The model stands above the student, whatever order the tiling took.
    if (m_pModelFrame->geometry().top() > m_pStudentFrame->geometry().top()) {
        const QRect upper = m_pStudentFrame->geometry();
        m_pStudentFrame->setGeometry(m_pModelFrame->geometry());
        m_pModelFrame->setGeometry(upper);
    }
    ActivateLessonFrame();
}

void CPageLanguageLab::RestoreWindowArrangement()
{
    CMainFrame* main = GetMainFrame();
    // A lesson keeps its two windows: they hold its items and takes. Empty takes recorded without
    // a model are no lesson.
    if (!main || !m_bWindowsArranged || m_lesson.CountModelItems() > 0)
        return;
    m_bWindowsArranged = false;
    // A window opened for the lesson closes unless the user made something in it.
    for (const QPointer<CSplitFrame>& f : m_openedFrames)
        if (f && f->GetDocument() && !f->GetDocument()->IsModified())
            f->close();
    m_openedFrames.clear();
    for (const SAVEDWINDOW& w : m_savedWindows) {
        if (!w.frame || w.frame->isHidden())
            continue;
        if (w.maximized) {
            w.frame->showMaximized();
        } else {
            w.frame->showNormal();
            w.frame->setGeometry(w.geometry);
        }
    }
    m_savedWindows.clear();
    if (m_pActiveBeforeArrange && !m_pActiveBeforeArrange->isHidden())
        main->MdiArea()->setActiveSubWindow(m_pActiveBeforeArrange);
    // The next entry takes the window then in front as its model.
    m_pModelFrame = nullptr;
    m_pStudentFrame = nullptr;
}

bool CPageLanguageLab::OnKillActive()
{
    if (!CSetupPage::OnKillActive())
        return false;
    RestoreWindowArrangement();
    return true;
}

void CPageLanguageLab::ActivateLessonFrame()
{
    if (CMainFrame* main = GetMainFrame(); main && m_pModelFrame)
        main->MdiArea()->setActiveSubWindow(m_pModelFrame);
}

void CPageLanguageLab::ActivateStudentFrame()
{
    if (CMainFrame* main = GetMainFrame(); main && m_pStudentFrame)
        main->MdiArea()->setActiveSubWindow(m_pStudentFrame);
}

void CPageLanguageLab::LoadLesson()
{
    const QString path = CQuavelonDoc::AskOpenName(
        QStringLiteral("qv2"),
        QStringLiteral("Lesson Files (*.qv2;*.wav) |*.qv2;*.wav|All Files (*.*) |*.*||"));
    if (!path.isEmpty())
        LoadLessonFromPath(path);
}

namespace {
// A WAVE file as a lesson's sound: read whole; false, with the reason, when it is not a WAVE file
// the program reads.
bool ReadWaveModel(const QString& path, LESSONSOUND& sound, QString& error)
{
    CAudioBufferCore buffer;
    CWave wave;
    wave.SetShowMessages(false);
    if (wave.Load(path, buffer) == 0 || buffer.m_nValidFrames == 0 || buffer.FrameWidth() == 0) {
        error = QStringLiteral("%1 is not a PCM WAVE file of 8 or 16 bits that the program reads.")
                    .arg(QFileInfo(path).fileName());
        return false;
    }
    sound.rate = buffer.m_nSampleRate;
    sound.bytesPerSample = buffer.m_nBytesPerSample;
    sound.channels = buffer.m_nChannels;
    const size_t bytes = std::min<size_t>(size_t(buffer.m_nValidFrames) * buffer.FrameWidth(), buffer.m_samples.size());
    sound.samples = QByteArray(reinterpret_cast<const char*>(buffer.Samples()), qsizetype(bytes));
    return true;
}
} // namespace

bool CPageLanguageLab::LoadLessonFromPath(const QString& path)
{
    if (!m_pModelFrame || !m_pStudentFrame)
        ArrangeLessonFrames();
    if (!ModelDoc() || !StudentDoc())
        return false;
    const CWaitCursor wait;
    LESSONSOUND sound;
    std::vector<HIGHLIGHT> highlights;
    std::vector<TEXTITEM> texts;
    QString error;
    // A lesson that cannot be read is reported and the lesson shown so far stays.
    LESSONEXTRAS extras;
    // The aligned-text window belongs to another sound than the lesson's items.
    if (IAlignPageLink* align = Link<IAlignPageLink>(); align && align->HasTextWindow())
        align->HideTextWindowOnly();
    // The model is a lesson data file, or a WAVE file, which makes a lesson of one item (as the
    // message asking for a model offers).
    const bool isWave = QFileInfo(path).suffix().compare(QStringLiteral("wav"), Qt::CaseInsensitive) == 0;
    if (isWave ? !ReadWaveModel(path, sound, error)
               : !LoadLessonFile(path, sound, highlights, texts, error, &extras)) {
        qv::QvMessageBox(QStringLiteral("Error in ZRK file!\n") + error);
        return false;
    }
    if (!MayReplaceLessonWindows())
        return false;
    const bool hasLimit = std::any_of(highlights.begin(), highlights.end(),
                                      [](const HIGHLIGHT& h) { return h.Name == u"LIMIT"; });
    if (!hasLimit) {
        const uint32_t frames = sound.Frames();
        if (frames == 0) {
            qv::QvMessageBox(QStringLiteral("Error in ZRK file!"));
            return false;
        }
        // A model without limits becomes a one-item lesson ending 0.1 s before the sound's end.
        HIGHLIGHT limit;
        limit.Name = QStringLiteral("LIMIT");
        limit.StartIndex = int32_t(frames > sound.rate / 5 ? frames - sound.rate / 5 : 0);
        limit.EndIndex = int32_t(frames > sound.rate / 10 ? frames - sound.rate / 10 : frames);
        highlights.push_back(limit);
    }
    CLessonRecords lesson;
    if (!lesson.ParseLessonLimits(sound, highlights, texts, &error)) {
        qv::QvMessageBox(QStringLiteral("Error in ZRK file!\n") + error);
        return false;
    }
    lesson.CopyLessonExtras(extras);
    m_lesson = std::move(lesson);
    m_bTakesUnsaved = false;
    m_strLessonName = QFileInfo(path).completeBaseName();
    m_bLessonText = 0;
    m_nCurrentItem = 0;
    m_nShownItem = -1;
    m_nShownTake = 0;
    SetItemCount(m_lesson.CountModelItems());
    // The takes are recorded at the lesson's rate.
    if (IRecordPageLink* record = Link<IRecordPageLink>())
        record->SetRecordRate(sound.rate);
    ReshowCurrentItem();
    return true;
}

bool CPageLanguageLab::MayReplaceLessonWindows()
{
    // Once a lesson is shown the two windows hold its items and takes; before that (empty takes
    // recorded without a model included) they hold whatever the user had open. Takes recorded or
    // erased since the lesson was loaded or saved live only in the page: the student saves them in
    // the lesson, gives them up, or keeps the lesson (Cancel).
    if (m_lesson.CountModelItems() > 0) {
        if (!m_bTakesUnsaved)
            return true;
        const int answer =
            qv::QvMessageBox(QString::fromLatin1(kUnsavedTakes), qv::MB_YESNOCANCEL | qv::MB_ICONQUESTION);
        if (answer == qv::IDNO)
            return true;
        if (answer != qv::IDYES)
            return false;
        const QString path = CQuavelonDoc::AskSaveName(
            QStringLiteral("qv2"), QStringLiteral("Lesson Files (*.qv2) |*.qv2|All Files (*.*) |*.*||"));
        return !path.isEmpty() && SaveLessonToPath(path);
    }
    for (CQuavelonDoc* doc : {ModelDoc(), StudentDoc()})
        if (doc && !doc->AskSaveChanges())
            return false;
    return true;
}

int CPageLanguageLab::ShowItem(int item, int take)
{
    if (item < 0 || !m_lesson.FindRecord(item, take) || !ModelDoc() || !StudentDoc())
        return 0;
    CSplitFrame* target = take >= 1 ? m_pStudentFrame.data() : m_pModelFrame.data();
    CQuavelonDoc* doc = target->GetDocument();
    if (take == 0) {
        // The student frame is emptied for a new item.
        CQuavelonDoc* student = StudentDoc();
        student->m_audio.m_highlights.clear();
        student->m_audio.SegmentationMarks.clear();
        student->m_audio.m_textItems.clear();
        student->m_audio.ClearSamples();
        // The empty student window shows the item's length, on the model's time scale.
        if (const RECORD* model = m_lesson.FindRecord(item, 0); model && m_pStudentFrame) {
            CAudioBuffer& a = student->m_audio;
            // The student records and shows in the lesson's format.
            if (a.m_nSampleRate != uint32_t(model->rate) || a.m_nChannels != uint32_t(model->channels) ||
                a.m_nBytesPerSample != uint32_t(model->bytesPerSample))
                a.SetFormatAndAllocate(a.m_nDevice, uint32_t(model->rate), uint32_t(model->channels),
                                       uint32_t(model->bytesPerSample), std::max<uint32_t>(a.m_nSeconds, 1));
            // Within the memory, and silent: the memory beyond the old sound is zeroed too.
            const size_t frameBytes = std::max<size_t>(a.FrameWidth(), 1);
            const uint32_t length = uint32_t(std::min<size_t>(size_t(std::max(model->end - model->start, 1)),
                                                              a.m_samples.size() / frameBytes));
            std::fill_n(a.m_samples.data(), size_t(length) * frameBytes, uint8_t(0));
            a.m_nValidFrames = length;
            a.m_dwDataSize = length * a.FrameWidth();
            if (CWaveView* pane = m_pStudentFrame->GetLayerView()) {
                pane->SetShownWidth(length);
                pane->ScrollToSample(0);
            }
        }
        ForgetLabSoundFile(m_pStudentFrame, LessonRecordTitle(m_strLessonName, item, 0) +
                                                QStringLiteral(" student"));
        Redraw(m_pStudentFrame);
    }
    m_nShownItem = item;
    m_nShownTake = take;
    // The student pane's label follows the record it shows: none for a new model item.
    m_nComparedItem = item;
    m_nComparedTake = take;
    LESSONSOUND sound;
    sound.rate = doc->m_audio.m_nSampleRate;
    sound.bytesPerSample = doc->m_audio.m_nBytesPerSample;
    sound.channels = doc->m_audio.m_nChannels;
    const RECORD* record = m_lesson.FindRecord(item, take);
    // The lesson's format becomes the documents' format.
    sound.rate = record->rate;
    sound.bytesPerSample = record->bytesPerSample;
    sound.channels = record->channels;
    std::vector<HIGHLIGHT> highlights;
    std::vector<TEXTITEM> texts;
    if (!m_lesson.CopyRecordInto(item, take, sound, 0, &highlights, &texts) || !PutSound(*doc, sound))
        return 0;
    // The window holds the lesson's record now, no longer the sound it was opened with.
    ForgetLabSoundFile(target, LessonRecordTitle(m_strLessonName, item, take));
    doc->m_audio.m_highlights = highlights;
    doc->m_audio.m_textItems = texts;
    // Contours and Fo ranges of the record; a model item also brings its layer segments.
    LESSONEXTRAS extras;
    m_lesson.ExtrasOf(item, take, extras);
    doc->m_audio.m_contours = extras.contours;
    doc->m_audio.m_trackingSelections = extras.trackingSelections;
    doc->m_audio.RenumberTrackingSelections();
    if (take == 0) {
        doc->m_audio.LayerTables = extras.layers;
        if (CWaveView* pane = target->GetLayerView())
            pane->ResortLayers();
    }
    // A take plays and shows with its morphing; a new model item has none yet.
    m_morphSegments = take >= 1 ? m_lesson.SegmentsOf(item, take) : std::vector<SEGMENTITEM>{};
    m_nItemStart = 0;
    m_nItemEnd = int32_t(sound.Frames());
    if (CMainFrame* main = GetMainFrame())
        main->MdiArea()->setActiveSubWindow(target);
    ResetSynthesisForLesson();
    if (CWaveView* pane = target->GetLayerView()) {
        pane->SetShownWidth(sound.Frames());
        pane->ScrollToSample(0);
    }
    Redraw(target);
    return 1;
}

void CPageLanguageLab::OnPrevious()
{
    ShowPreviousItem();
    ActivateLessonFrame();
}

void CPageLanguageLab::OnNext()
{
    ShowNextItem();
    ActivateLessonFrame();
}

bool CPageLanguageLab::OnAnalysisWheel(CQuavelonView&, int delta, Qt::KeyboardModifiers)
{
    if (delta > 0)
        OnPrevious();
    else if (delta < 0)
        OnNext();
    return true;
}

int CPageLanguageLab::ShowPreviousItem(bool activateModel)
{
    if (m_nCurrentItem <= 0)
        return 0;
    --m_nCurrentItem;
    ReshowCurrentItem(activateModel);
    return 1;
}

int CPageLanguageLab::ShowNextItem(bool activateModel)
{
    if (m_nCurrentItem + 1 >= m_lesson.CountModelItems())
        return 0;
    ++m_nCurrentItem;
    ReshowCurrentItem(activateModel);
    return 1;
}

void CPageLanguageLab::ReshowCurrentItem(bool activateModel)
{
    CMainFrame* main = GetMainFrame();
    const QPointer<CSplitFrame> front = main ? main->MDIGetActive() : nullptr;
    ShowItem(m_nCurrentItem, 0);
    RefreshItemDisplay();
    m_nTakeCount = m_lesson.GetLastTake(m_nCurrentItem);
    if (m_nTakeCount)
        ShowItem(m_nCurrentItem, m_nTakeCount); // the last take beside the model
    if (m_sliderItem) {
        const QSignalBlocker block(m_sliderItem);
        m_sliderItem->setValue(m_nCurrentItem);
    }
    UpdateCaptions();
    ShowModelRangeInLayerPane();
    if (activateModel)
        ActivateLessonFrame();
    else if (main && front && !front->isHidden())
        main->MdiArea()->setActiveSubWindow(front);
}

void CPageLanguageLab::RefreshItemDisplay()
{
    ActivateLessonFrame();
    SetItemCount(m_lesson.CountModelItems());
    ActivateStudentFrame();
    ResetSynthesisForLesson();
    m_nTakeCount = m_lesson.GetLastTake(m_nCurrentItem);
    EnableTakeButtons(m_nTakeCount);
    // The student pane names the item and the chosen take beside its curves.
    m_nComparedItem = m_nCurrentItem;
    m_nComparedTake = m_nSelectedTake;
    Redraw(m_pStudentFrame);
}

void CPageLanguageLab::SetItemCount(int n)
{
    if (!m_sliderItem)
        return;
    const QSignalBlocker block(m_sliderItem);
    m_sliderItem->setRange(0, std::max(n - 1, 0));
    m_sliderItem->setTickInterval(1);
    m_sliderItem->setValue(m_nCurrentItem);
    UpdateCaptions();
}

void CPageLanguageLab::EnableTakeButtons(int n)
{
    // The group refuses to uncheck its last checked button while exclusive: an item without takes
    // shows no take chosen.
    QButtonGroup* group = m_takeButtons[0] ? m_takeButtons[0]->group() : nullptr;
    if (group)
        group->setExclusive(false);
    for (int i = 0; i < 8; ++i) {
        QAbstractButton* b = m_takeButtons[size_t(i)];
        if (!b)
            continue;
        b->setEnabled(i < n);
        b->setChecked(n > 0 && i == n - 1);
    }
    if (group)
        group->setExclusive(true);
}

void CPageLanguageLab::SetRecordLight(int state)
{
    m_nRecordLight = state;
    if (!m_light)
        return;
    QPalette p = m_light->palette();
    if (state >= 0 && state <= 2)
        p.setColor(QPalette::Window, ColorRefToQColor(kLightColors[state]));
    m_light->setPalette(p);
    m_light->repaint();
}

void CPageLanguageLab::Wait(int ms)
{
    const int scaled = int(ms * g_countDownScale);
    if (scaled <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(scaled, &loop, &QEventLoop::quit);
    loop.exec();
}

void CPageLanguageLab::RecordTake()
{
    CQuavelonDoc* student = StudentDoc();
    if (!ModelDoc() || !student)
        return;
    int32_t start = 0, end = 0;
    m_lesson.FindModelRecord(m_nCurrentItem, start, end);
    const int32_t length = end - start;
    // Without a model there is nothing to imitate: the user is told, and the take of that empty
    // item is recorded and stored as it is, empty.
    if (length <= 0) {
        qv::QvMessageBox(QStringLiteral("Please load a model file (qv2 or wav format)"));
        StoreEmptyTake();
        return;
    }
    const RECORD* model = m_lesson.FindRecord(m_nCurrentItem, 0);
    const int32_t width = TakeWidth(length, m_dRecordExtent);
    CAudioBuffer& a = student->m_audio;
    if (!a.SetFormatAndAllocate(a.m_nDevice, model->rate, model->channels, model->bytesPerSample,
                                uint32_t(width) / model->rate + 1)) {
        qv::QvMessageBox(QStringLiteral("Not enough memory!"));
        return;
    }
    // The take is analysed with the Fo method chosen for takes, at its default settings.
    a.ResetMethodDefaults(TakeFoMethod());
    a.m_highlights.clear();
    a.m_textItems.clear();
    a.SegmentationMarks.clear();
    a.ClearSamples();
    a.m_nValidFrames = uint32_t(width);
    a.m_dwDataSize = uint32_t(width) * a.FrameWidth();
    // The student window holds the new take from here on.
    ForgetLabSoundFile(m_pStudentFrame,
                       LessonRecordTitle(m_strLessonName, m_nCurrentItem, m_lesson.NextTakeNumber(m_nCurrentItem)));
    ActivateStudentFrame();
    // The student's pane shows the take's width while it is recorded; the model's keeps its item.
    if (CWaveView* pane = m_pStudentFrame->GetLayerView()) {
        pane->SetShownWidth(uint32_t(width));
        pane->ScrollToSample(0);
    }
    Redraw(m_pStudentFrame);

    // Count-down: orange for the last second, green while recording, red afterwards. The window
    // answers during it: when the student window was closed meanwhile, or the lesson or its item
    // changed, no take is recorded.
    const QPointer<CQuavelonDoc> studentKept(student);
    const int item = m_nCurrentItem;
    if (m_nDelay >= 1) {
        Wait((m_nDelay - 1) * 1000);
        SetRecordLight(1);
        Wait(1000);
    }
    if (!studentKept || StudentDoc() != student || m_nCurrentItem != item ||
        m_lesson.FindRecord(item, 0) == nullptr) {
        SetRecordLight(0);
        return;
    }
    SetRecordLight(2);
    {
        CSoundReplacedWatch watch(student);
        if (IPlayPageLink* play = PlayPageLink())
            play->RecordIntoDocumentRange(student, 1, 0, uint32_t(width));
        SetRecordLight(0);
        // Another sound opened into the student window during the take is not a take of the lesson.
        if (!watch.Kept())
            return;
    }

    // The take keeps its whole width; what a stopped recording did not fill stays silent.
    const int take = m_lesson.NextTakeNumber(m_nCurrentItem);
    m_nTakeCount = take;
    EnableTakeButtons(take);
    m_nSelectedTake = m_nShownTake = take;
    if (CWaveView* pane = m_pStudentFrame->GetLayerView()) {
        pane->SetShownWidth(uint32_t(width));
        pane->ScrollToSample(0);
    }
    // The take is aligned with the model and, with "Morphing", given its melody and rhythm.
    MorphStudentToModel(1);
    LESSONSOUND recorded;
    recorded.rate = a.m_nSampleRate;
    recorded.bytesPerSample = a.m_nBytesPerSample;
    recorded.channels = a.m_nChannels;
    const size_t held = a.m_samples.size() / std::max<uint32_t>(a.FrameWidth(), 1);
    const size_t frames = std::min<size_t>(size_t(width), held);
    recorded.samples =
        QByteArray(reinterpret_cast<const char*>(a.Samples()), qsizetype(frames * a.FrameWidth()));
    if (!m_lesson.StoreStudentTake(recorded, 0, int32_t(frames), m_nCurrentItem, take, a.m_highlights,
                                   a.m_textItems)) {
        qv::QvMessageBox(QStringLiteral("Not enough memory!"));
        return;
    }
    m_lesson.SetSegments(m_nCurrentItem, take, m_morphSegments);
    m_bTakesUnsaved = true;
    // The take count names the next take to record, in the count box too.
    m_nTakeCount += 1;
    if (auto* count = qobject_cast<QSpinBox*>(Control(IDC_LAB_TAKE_COUNT))) {
        const QSignalBlocker block(count);
        count->setValue(std::clamp(m_nTakeCount, 1, 10));
    }
    ShowItem(m_nCurrentItem, take);
    student->SetModifiedFlag(TRUE);
    Redraw(m_pStudentFrame);
}

void CPageLanguageLab::StoreEmptyTake()
{
    CQuavelonDoc* student = StudentDoc();
    if (!student || !m_pStudentFrame)
        return;
    CAudioBuffer& a = student->m_audio;
    // As before every take: the student's annotations go and its samples are silenced. The take is
    // zero frames long, so there is nothing to count down to, record or align with a model.
    a.ResetMethodDefaults(TakeFoMethod());
    a.m_highlights.clear();
    a.m_textItems.clear();
    a.SegmentationMarks.clear();
    a.ClearSamples();
    LESSONSOUND empty;
    empty.rate = std::max<uint32_t>(a.m_nSampleRate, 1);
    empty.bytesPerSample = std::max<uint32_t>(a.m_nBytesPerSample, 1);
    empty.channels = std::max<uint32_t>(a.m_nChannels, 1);
    const int item = std::max(m_nCurrentItem, 0);
    const int take = m_lesson.NextTakeNumber(item);
    // The silenced window no longer names the sound file it was opened from, so that saving it
    // never writes over that file.
    ForgetLabSoundFile(m_pStudentFrame, LessonRecordTitle(m_strLessonName, item, take));
    if (!m_lesson.StoreStudentTake(empty, 0, 0, item, take, {}, {})) {
        qv::QvMessageBox(QStringLiteral("Not enough memory!"));
        return;
    }
    m_bTakesUnsaved = true;
    m_nTakeCount = take;
    EnableTakeButtons(take);
    m_nSelectedTake = m_nShownTake = take;
    m_nTakeCount += 1;
    if (auto* count = qobject_cast<QSpinBox*>(Control(IDC_LAB_TAKE_COUNT))) {
        const QSignalBlocker block(count);
        count->setValue(std::clamp(m_nTakeCount, 1, 10));
    }
    ActivateStudentFrame();
    student->SetModifiedFlag(TRUE);
    Redraw(m_pStudentFrame);
}

bool CPageLanguageLab::PlayCurrentItem()
{
    CQuavelonDoc* model = ModelDoc();
    if (!model)
        return false;
    // The range the model's analysis pane shows (the item after ShowItem), through the resynthesis at
    // the current speed.
    ActivateLessonFrame();
    uint32_t begin = 0, end = 0;
    if (CQuavelonView* view = m_pModelFrame ? m_pModelFrame->GetAnalysisView() : nullptr)
        view->GetDisplayRange(begin, end);
    end = std::min(end, model->m_audio.m_nValidFrames);
    if (IPlayPageLink* play = PlayPageLink())
        play->StopDocument(model);
    return PlayResynthesized(model, begin, end);
}

void CPageLanguageLab::PlayTake()
{
    CQuavelonDoc* student = StudentDoc();
    if (!student)
        return;
    ActivateStudentFrame();
    // The student layer pane's selection; a take shown without one plays whole.
    uint32_t begin = 0, end = student->m_audio.m_nValidFrames;
    LayerPaneSelection(m_pStudentFrame ? m_pStudentFrame->GetLayerView() : nullptr, begin, end);
    end = std::min(end, student->m_audio.m_nValidFrames);
    m_nItemStart = 0;
    if (IPlayPageLink* play = PlayPageLink())
        play->StopDocument(student);
    PlayResynthesized(student, begin, end);
}

void CPageLanguageLab::DeleteSelectedTake()
{
    if (m_lesson.m_Records.empty() || m_nSelectedTake < 1 || !m_lesson.FindRecord(m_nCurrentItem, m_nSelectedTake))
        return;
    // A take is the student's work and no undo brings it back: it goes only when the student says so.
    if (qv::QvMessageBox(QStringLiteral("Erase take %1 of item %2?").arg(m_nSelectedTake).arg(m_nCurrentItem + 1),
                         qv::MB_YESNO | qv::MB_ICONQUESTION) != qv::IDYES)
        return;
    if (!m_lesson.DeleteTake(m_nCurrentItem, m_nSelectedTake))
        return;
    m_bTakesUnsaved = true;
    m_nTakeCount = m_lesson.GetLastTake(m_nCurrentItem);
    if (m_nTakeCount == 0 && StudentDoc()) {
        StudentDoc()->m_audio.ClearSamples();
        StudentDoc()->m_audio.m_highlights.clear();
        ForgetLabSoundFile(m_pStudentFrame, LessonRecordTitle(m_strLessonName, m_nCurrentItem, 0) +
                                                QStringLiteral(" student"));
        Redraw(m_pStudentFrame);
    } else {
        m_nSelectedTake = std::min(m_nSelectedTake, m_nTakeCount);
        ShowItem(m_nCurrentItem, m_nTakeCount);
    }
    EnableTakeButtons(m_nTakeCount);
    ActivateLessonFrame();
}

void CPageLanguageLab::SaveLesson()
{
    if (m_lesson.m_Records.empty()) {
        // Nothing to join: say so rather than leave the command without an answer.
        qv::QvMessageBox(QString::fromLatin1(kNoLessonToSave), qv::MB_OK | qv::MB_ICONINFORMATION);
        return;
    }
    if (CMainFrame* main = GetMainFrame())
        main->SetActivePage(PAGE_LANGUAGE_LAB);
    const QString path = CQuavelonDoc::AskSaveName(
        QStringLiteral("qv2"), QStringLiteral("Lesson Files (*.qv2) |*.qv2|All Files (*.*) |*.*||"));
    if (!path.isEmpty())
        SaveLessonToPath(path);
}

bool CPageLanguageLab::SaveLessonToPath(const QString& path)
{
    if (m_lesson.m_Records.empty())
        return false;
    LESSONSOUND joined;
    std::vector<HIGHLIGHT> highlights;
    std::vector<TEXTITEM> texts;
    QString error;
    HIGHLIGHT templ = m_lesson.LimitTemplate();
    LESSONEXTRAS extras;
    m_lesson.JoinedExtras(m_bLessonText != 0, extras);
    if (!m_lesson.BuildJoinedLesson(templ, m_bLessonText != 0, joined, highlights, texts, &error) ||
        !SaveLessonFile(path, joined, highlights, texts, error, &extras)) {
        qv::QvMessageBox(error.isEmpty() ? QStringLiteral("The lesson could not be saved.") : error);
        return false;
    }
    m_bTakesUnsaved = false;
    return true;
}

void CPageLanguageLab::LoadTextLesson()
{
    const QString path = CQuavelonDoc::AskOpenName(
        QStringLiteral("rtf"), QStringLiteral("Text files (*.rtf) |*.rtf|All Files (*.*) |*.*||"));
    if (!path.isEmpty())
        LoadTextLessonFromPath(path);
}

bool CPageLanguageLab::LoadTextLessonFromPath(const QString& path)
{
    if (!m_pModelFrame || !m_pStudentFrame)
        ArrangeLessonFrames();
    QString text;
    QString error;
    if (!ReadTextLessonFile(path, text, &error)) {
        qv::QvMessageBox(error);
        return false;
    }
    QString soundPath = path;
    if (soundPath.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive))
        soundPath.replace(soundPath.size() - 4, 4, QStringLiteral(".wav"));
    const QStringList lines = TextLessonLines(text);
    const std::vector<qv::SpeechVoice> voices = qv::ListSpeechVoices();
    if (voices.empty()) {
        qv::QvMessageBox(QStringLiteral("Language or voice not installed!"));
        return false;
    }
    // The model document's voice speaks the lesson, as its text-to-speech would: the one chosen for it,
    // else the default English voice (never one guessed from the locale, whose name may be "C").
    int voiceIndex = ModelDoc() ? ModelDoc()->m_audio.m_nLanguageIndex : -1;
    if (voiceIndex < 0 || size_t(voiceIndex) >= voices.size())
        voiceIndex = DefaultVoiceIndex(voices);
    const QString voice = voices[size_t(voiceIndex)].identifier;
    CLessonRecords lesson;
    std::vector<int> lineOfItem;
    // Each line is spoken in turn: the window keeps answering between two lines, the status bar says
    // which line is spoken, and Escape stops the building (the lesson shown so far stays).
    qv::LongOperation operation;
    if (!operation.Started())
        return false;
    QStatusBar* status = GetMainFrame() ? GetMainFrame()->m_wndStatusBar : nullptr;
    QString progress;
    int reached = 0;
    const auto stop = [&](int line, int count) {
        reached = line;
        if (status) {
            progress = QStringLiteral("Speaking line %1 of %2 of the lesson... Press Escape to stop.")
                           .arg(line + 1)
                           .arg(count);
            status->showMessage(progress);
        }
        return operation.PumpNow();
    };
    bool stopped = false;
    const int made =
        BuildTextLessonRecords(lines, voice, lesson, &error, &lineOfItem, g_textLessonSpeaker, stop, &stopped);
    if (status && status->currentMessage() == progress)
        status->clearMessage();
    if (stopped) {
        qv::QvMessageBox(QStringLiteral("The text lesson was stopped after %1 of %2 lines; the lesson shown stays.")
                             .arg(reached)
                             .arg(lines.size()),
                         qv::MB_OK | qv::MB_ICONINFORMATION);
        return false;
    }
    if (made == 0) {
        qv::QvMessageBox(error.isEmpty() ? QStringLiteral("The text holds no line to speak.") : error);
        return false;
    }
    // A line the synthesiser could not speak is left out; the others are the items, numbered on
    // without a gap.
    QStringList unspoken;
    for (int line = 0; line < lines.size(); ++line)
        if (std::find(lineOfItem.begin(), lineOfItem.end(), line) == lineOfItem.end())
            unspoken.append(DisplayedLessonLine(lines[line]).trimmed());
    // The line is shown letter by letter at the times of its spoken words, each letter advancing by
    // its drawn width on the model pane.
    QFont font = m_pModelFrame && m_pModelFrame->GetAnalysisView() ? m_pModelFrame->GetAnalysisView()->font()
                                                                   : QFont();
    font.setPixelSize(20);
    const QFontMetrics metrics(font);
    // The letters keep the character formats of the text (what the rich edit of the lesson text holds).
    const FORMATTEDTEXT formatted = ReadTextLessonFormats(path);
    const int paneWidth = std::max(
        m_pModelFrame && m_pModelFrame->GetAnalysisView() ? m_pModelFrame->GetAnalysisView()->width() : 0,
        100);
    for (const RECORD& r : lesson.m_Records) {
        std::vector<TABLEITEM> words;
        for (const TABLEITEMEX& w : lesson.m_LayerItems[1])
            if (w.itemNumber == r.item)
                words.push_back(w.item);
        if (words.empty() || r.item < 0 || size_t(r.item) >= lineOfItem.size())
            continue;
        const double framesPerPixel = double(r.end - r.start) / paneWidth;
        const QString shown = DisplayedLessonLine(lines[lineOfItem[size_t(r.item)]]);
        std::vector<TEXTITEM> letters = PlaceLessonLetters(
            shown, words, r.rate, framesPerPixel,
            [&metrics](QChar c) { return metrics.horizontalAdvance(c); }, r.item,
            FormatsOfShownLine(formatted, shown));
        std::erase_if(lesson.m_TextItems, [&r](const TEXTITEM& t) { return t.RecordIndex == r.item; });
        lesson.m_TextItems.insert(lesson.m_TextItems.end(), letters.begin(), letters.end());
    }
    if (!MayReplaceLessonWindows())
        return false;
    m_strLessonSoundPath = soundPath;
    m_strLessonText = text;
    // Each line is spoken into the lesson's sound file beside the text, the last one remaining; the
    // file is replaced only once it is written whole.
    if (const RECORD* last = lesson.m_Records.empty() ? nullptr : &lesson.m_Records.back()) {
        WAVEFORMATEX format{};
        format.wFormatTag = 1;
        format.nChannels = uint16_t(last->channels);
        format.nSamplesPerSec = last->rate;
        format.wBitsPerSample = uint16_t(last->bytesPerSample * 8);
        format.nBlockAlign = uint16_t(last->channels * last->bytesPerSample);
        format.nAvgBytesPerSec = last->rate * format.nBlockAlign;
        if (WriteWaveFile(m_strLessonSoundPath, format,
                          reinterpret_cast<const uint8_t*>(last->sound.constData()),
                          uint32_t(last->sound.size())) != 0)
            qv::QvMessageBox(QStringLiteral("The sound %1 could not be written.").arg(m_strLessonSoundPath));
    }
    ShowLessonTexts(formatted.text.isEmpty() ? FORMATTEDTEXT{text, {}} : formatted);
    m_lesson = std::move(lesson);
    m_bTakesUnsaved = false;
    m_strLessonName = QFileInfo(path).completeBaseName();
    m_bLessonText = 1;
    m_nCurrentItem = 0;
    SetItemCount(m_lesson.CountModelItems());
    // The model window shows the speech's four layers: phones, words, sentences, bookmarks.
    if (m_pModelFrame)
        m_pModelFrame->SetNbTextLayer(4);
    ReshowCurrentItem();
    // The user learns which lines are missing from the lesson, and why.
    if (!unspoken.isEmpty())
        qv::QvMessageBox(
            QStringLiteral("These lines could not be spoken and are left out of the lesson:\n%1\n%2")
                .arg(unspoken.join(u'\n'), error));
    return true;
}

void CPageLanguageLab::ShowLessonTexts(const FORMATTEDTEXT& text)
{
    if (!m_editLessonText || !m_editShownText)
        return;
    const auto fill = [](QTextEdit* edit, const FORMATTEDTEXT& t) {
        edit->clear();
        QTextCursor cursor(edit->document());
        for (qsizetype i = 0; i < t.text.size(); ++i) {
            QTextCharFormat f;
            if (size_t(i) < t.formats.size()) {
                const LETTERFORMAT& l = t.formats[size_t(i)];
                if (l.hasColour)
                    f.setForeground(ColorRefToQColor(l.colour));
                f.setFontItalic(l.italic);
                f.setFontUnderline(l.underline);
            }
            cursor.insertText(QString(t.text[i]), f);
        }
    };
    fill(m_editLessonText, text);
    fill(m_editShownText, WithoutLessonTags(text));
}

LESSONSERVER CPageLanguageLab::Server() const
{
    LESSONSERVER s;
    s.address = m_strServerAddress;
    if (CMainFrame* main = GetMainFrame()) {
        s.user = main->m_strServerUser;
        s.password = main->m_strServerPassword;
        s.directory = main->m_strServerFolder;
    }
    s.localDirectory = m_strLocalDirectory;
    return s;
}

void CPageLanguageLab::ListServerFiles()
{
    m_comboServerFiles->clear();
    QStringList names;
    ::ListServerFiles(Server(), names);
    m_comboServerFiles->addItems(names);
    if (!names.isEmpty())
        m_comboServerFiles->setCurrentIndex(0);
}

void CPageLanguageLab::GetServerFile()
{
    if (m_comboServerFiles->currentIndex() < 0)
        return;
    const QString name = m_comboServerFiles->currentText();
    QString path;
    if (!::GetServerFile(Server(), name, &path))
        return;
    // A fetched sound becomes the sound of the window in front and a fetched data file is read through
    // the Load/Save page; any other file is only stored. Replacing the window's sound asks about its
    // unsaved changes first, as every open does.
    const QString ext = QFileInfo(path).suffix().toLower();
    // The opens show other pages; the exchange goes on from this one, as after Send.
    const auto backToLab = qScopeGuard([] {
        if (CMainFrame* main = GetMainFrame())
            main->SetActivePage(PAGE_LANGUAGE_LAB);
    });
    if (ext == u"qv2") {
        if (ITransferPageLink* transfer = TransferPageLink())
            transfer->OpenDataFile(path, 0);
    } else if (ext == u"wav") {
        CQuavelonDoc* doc = GetActiveQuavelonDoc();
        // Cancel on the question about the window's changes leaves it as it is, without a message.
        if (doc && !doc->AskSaveChanges())
            return;
        QString sound = path;
        if (!doc || !doc->OpenSoundByPath(sound))
            qv::QvMessageBox(QStringLiteral("Audio file could not be loaded!"));
    }
}

void CPageLanguageLab::DeleteServerFile()
{
    if (m_comboServerFiles->currentIndex() < 0)
        return;
    ::DeleteServerFile(Server(), m_comboServerFiles->currentText());
    ListServerFiles();
}

void CPageLanguageLab::SendUserFile()
{
    if (m_comboServerFiles->count() == 0)
        ListServerFiles();
    QStringList listed;
    for (int i = 0; i < m_comboServerFiles->count(); ++i)
        listed.append(m_comboServerFiles->itemText(i));
    // Every way out lists the server's folder again and shows the page.
    const auto finish = qScopeGuard([this] {
        ListServerFiles();
        if (CMainFrame* main = GetMainFrame())
            main->SetActivePage(PAGE_LANGUAGE_LAB);
    });
    if (m_strFileBase.isEmpty()) {
        qv::QvMessageBox(QStringLiteral("Please enter a user file name"));
        return;
    }
    // The student's work is the active document: its data file and its sound, named after the user
    // file, written to the private temporary folder and sent sound first.
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    ITransferPageLink* transfer = TransferPageLink();
    const uint32_t frames = doc ? doc->m_audio.ReadableFrames() : 0;
    if (!doc || frames == 0 || !transfer) {
        qv::QvMessageBox(QStringLiteral("User file could not be sent to server!\nThere is no sound to send."),
                         qv::MB_OK, QStringLiteral("Server access error"));
        return;
    }
    const QString folder = qv::PrivateTempDir() + QStringLiteral("send-") +
                           QString::number(qint64(QDateTime::currentMSecsSinceEpoch())) + u'/';
    QDir().mkpath(folder);
    const auto removeFolder = qScopeGuard([folder] { QDir(folder).removeRecursively(); });
    const QString dataPath = folder + UserFileName() + QStringLiteral(".qv2");
    const QString soundPath = folder + UserFileName() + QStringLiteral(".wav");
    QString error;
    if (WriteBufferAsWave(soundPath, doc->m_audio, 0, frames) != 0)
        error = QStringLiteral("The sound could not be written.");
    else if (transfer->WriteDataFileForDoc(*doc, 0, frames, dataPath, error) != 1 && error.isEmpty())
        error = QStringLiteral("The data file could not be written.");
    if (!error.isEmpty()) {
        qv::QvMessageBox(QStringLiteral("User file could not be sent to server!\n") + error, qv::MB_OK,
                         QStringLiteral("Server access error"));
        return;
    }
    bool sent = true;
    for (const QString& file : {soundPath, dataPath}) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            qv::QvMessageBox(QStringLiteral("User file could not be sent to server!\n%1 could not be read.")
                                 .arg(QFileInfo(file).fileName()),
                             qv::MB_OK, QStringLiteral("Server access error"));
            sent = false;
            break;
        }
        if (!SendServerFile(Server(), QFileInfo(file).fileName(), f.readAll(), listed)) {
            sent = false;
            break;
        }
    }
    if (sent) {
        ++m_nFileCounter;
        if (auto* counter = qobject_cast<QLineEdit*>(Control(IDC_LAB_FILE_COUNTER))) {
            const QSignalBlocker block(counter);
            counter->setText(QString::number(m_nFileCounter));
        }
    }
}
