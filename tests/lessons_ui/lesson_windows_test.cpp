// The language lab and the Tools page with two windows of the user's: entering arranges a model and
// a student window, leaving puts the user's windows back; a take recorded into the student window
// leaves the model window's range alone; a take's marks and Fo ranges go with it; the Tools page's
// Record asks before it replaces the student's sound, and the sound Model keeps belongs to its window.
#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QScopeGuard>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolBar>
#include <QWheelEvent>
#include <tuple>
#include <cmath>

#include "app/ui/app_commands.h"
#include "app/ui/wave_view.h"
#include "app/ui/quavelon_view.h"
#include "layers/segment_rules.h"
#include "layers/table_item.h"
#include "layers/ui/layers_register.h"
#include "common/peer_tools.h"
#include "display/ui/page_color.h"
#include "lessons/lesson_file.h"
#include "lessons/ui/dialog_bar_zrk.h"
#include "lessons/ui/lessons_register.h"
#include "lessons/ui/page_analysis.h"
#include "lessons/ui/page_language_lab.h"
#include "platform/long_operation.h"
#include "platform/rtf_store.h"
#include "platform/speech_voices.h"
#include "platform/wave_device.h"
#include "synthesis/default_voice.h"
#include "tests/common/two_window_fixture.h"
#include "tests/synthesis_page_ui/recording_resynthesis.h"
#include "synthesis/resynthesis_engine.h"
#include "app/ui/page_index.h"
#include "display/spectrogram_rows.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/synthe_link.h"
#include "tests/datafiles_net/local_servers.h"

namespace {

constexpr uint32_t kRate = 8000;

HIGHLIGHT Limit(const char* name, int32_t start, int32_t end)
{
    HIGHLIGHT h;
    h.Name = QString::fromLatin1(name);
    h.StartIndex = start;
    h.EndIndex = end;
    return h;
}

QByteArray SamplesOf(CQuavelonDoc& doc)
{
    const CAudioBuffer& a = doc.m_audio;
    return QByteArray(reinterpret_cast<const char*>(a.Samples()),
                      qsizetype(a.m_nValidFrames) * a.FrameWidth());
}

class LessonWindowsTest : public TwoWindowTest {
public:
    void SetUp() override
    {
        TwoWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        m_lab = m_frame->GetPageAs<CPageLanguageLab>(PAGE_LANGUAGE_LAB);
        m_tools = m_frame->GetPageAs<CPageAnalysis>(PAGE_ANALYSIS);
        ASSERT_NE(m_lab, nullptr);
        ASSERT_NE(m_tools, nullptr);
        CPageLanguageLab::SetCountDownScaleForTest(0.0);
        qv::MessageLog::Clear();
        qv::MessageLog::StartRecording();
    }
    void TearDown() override
    {
        qv::MessageLog::StopRecording();
        qv::SelectInputDevice(QString());
        qv::SelectOutputDevice(QString());
        TwoWindowTest::TearDown();
    }

    // A click on a page's button, found by its id, as the user gives it.
    static void Click(QWidget* page, int id)
    {
        auto* b = page->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(id));
        ASSERT_NE(b, nullptr) << id;
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << id;
        // A press and a release over the button's centre, as the mouse gives them; over a radio
        // button's or check box's indicator, since a wide cell leaves its centre outside the part
        // that takes clicks.
        const bool indicator = qobject_cast<QRadioButton*>(b) || qobject_cast<QCheckBox*>(b);
        const QPointF at = indicator ? QPointF(std::min(8, b->width() / 2), b->height() / 2.0) : b->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(b, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, b->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(b, &release);
        Settle();
    }

    // The Screen page's "Default duration" of the window set to its least, as the user sets it: a
    // Tools > Record take lasts one screen and is recorded in real time, 30 s at the default. The
    // window in front before stays in front.
    void ShortestScreen(CSplitFrame* window)
    {
        CSplitFrame* front = m_frame->MDIGetActive();
        Activate(window);
        ASSERT_TRUE(CPageColor::ShowInnerPage(QStringLiteral("CPageColorScreen")));
        Settle();
        auto* colour = m_frame->findChild<CPageColor*>();
        ASSERT_NE(colour, nullptr);
        auto* duration = colour->Sheet()->GetActivePage()->findChild<QSpinBox*>(QStringLiteral("IDC_1237"));
        ASSERT_NE(duration, nullptr);
        ASSERT_EQ(duration->value(), window->GetLayerView()->m_nDefaultDuration);
        duration->setValue(duration->minimum());
        Settle();
        ASSERT_EQ(window->GetLayerView()->m_nDefaultDuration, duration->minimum());
        Activate(front);
    }

    std::vector<CSplitFrame*> VisibleFrames() const
    {
        std::vector<CSplitFrame*> frames;
        for (CSplitFrame* f : m_frame->SplitFrames())
            if (!f->isHidden())
                frames.push_back(f);
        return frames;
    }

    // A lesson at 8000 Hz: item 0 [0, 4000) and item 1 [5000, 7000), with the given takes of item 0
    // after it and their free marks and Fo ranges.
    QString WriteLesson(int takes = 0)
    {
        LESSONSOUND sound;
        sound.rate = kRate;
        const int frames = 8000 + takes * 1000;
        sound.samples.resize(frames * 2);
        uint32_t seed = 7;
        for (char& c : sound.samples) {
            seed = seed * 1103515245u + 12345u;
            c = char(seed >> 24);
        }
        std::vector<HIGHLIGHT> limits{Limit("LIMIT", 4000, 5000)};
        LESSONEXTRAS extras;
        for (int take = 1; take <= takes; ++take) {
            // Take n: [5000 + 1000 (n - 1), 5000 + 1000 n - 200), its limit over the last 200 frames.
            const int start = 5000 + 1000 * (take - 1);
            limits.push_back(Limit(LimitNameForTake(take).toLatin1().constData(), start + 800, start + 1000));
            SEGMENTATION mark;
            mark.position = start + 100 * take;
            extras.marks.push_back(mark);
            TRACKINGSELECTION range;
            range.StartIndex = start + 10 * take;
            range.EndIndex = start + 700;
            range.ZRKStartSampleIndex = range.StartIndex;
            range.ZRKEndSampleIndex = range.EndIndex;
            extras.trackingSelections.push_back(range);
        }
        const int item1 = 5000 + takes * 1000;
        limits.push_back(Limit("LIMIT", item1 + 2000, item1 + 3000));
        const QString path = QDir(m_dir).filePath(QStringLiteral("lesson%1.qv2").arg(takes));
        QString error;
        EXPECT_TRUE(SaveLessonFile(path, sound, limits, {}, error, &extras)) << error.toStdString();
        return path;
    }

    // Enters the language lab from its toolbar button and loads a lesson with its Load button.
    void EnterLabAndLoad(const QString& lesson)
    {
        TriggerCommand(ID_LANGUAGE_LAB);
        ASSERT_EQ(m_frame->GetActivePageIndex(), PAGE_LANGUAGE_LAB);
        m_answers.push_back(lesson);
        Click(m_lab, IDC_LAB_LOAD);
        ASSERT_GT(m_lab->m_lesson.CountModelItems(), 0);
    }

    // The takes are recorded from a WAVE file, at once.
    void RecordFromFile()
    {
        const QString input = QDir(m_dir).filePath(QStringLiteral("input.wav"));
        ASSERT_TRUE(
            testkit::WriteWave16(input.toStdString(), testkit::HarmonicComplex(200.0, 1.5, kRate), kRate));
        qv::SelectInputDevice(QStringLiteral("file:") + input);
        auto* delay = m_lab->findChild<QSlider*>(QStringLiteral("IDC_%1").arg(IDC_LAB_DELAY));
        ASSERT_NE(delay, nullptr);
        QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
        QApplication::sendEvent(delay, &home);
        ASSERT_EQ(m_lab->m_nDelay, 0);
    }

    CPageLanguageLab* m_lab = nullptr;
    CPageAnalysis* m_tools = nullptr;
};

} // namespace

TEST_F(LessonWindowsTest, RecordingATakeLeavesTheModelWindowShowingItsItem)
{
    EnterLabAndLoad(WriteLesson());
    RecordFromFile();
    CWaveView* model = m_lab->m_pModelFrame->GetLayerView();
    CWaveView* student = m_lab->m_pStudentFrame->GetLayerView();
    ASSERT_EQ(model->m_nShownWidth, 4000u);
    m_lab->ActivateLessonFrame(); // the model in front, as after Listen
    Click(m_lab, IDC_LAB_REC);
    ASSERT_EQ(m_lab->m_lesson.GetLastTake(0), 1);
    // The student's memory was made for the take while the model was in front: the model's pane
    // still shows its 0.5 s item, the student's the 0.8 s take.
    EXPECT_EQ(model->m_nFirstSample, 0u);
    EXPECT_EQ(model->m_nShownWidth, 4000u);
    EXPECT_EQ(student->m_nShownWidth, 6400u);
}

// File > Open into the student window while a take is recorded ends the take: the opened sound is
// not stored as a take of the lesson, and it stays as it was opened.
TEST_F(LessonWindowsTest, ASoundOpenedDuringATakeIsNotStoredAsTheTake)
{
    EnterLabAndLoad(WriteLesson());
    RecordFromFile();
    CSplitFrame* studentFrame = m_lab->m_pStudentFrame;
    ASSERT_NE(studentFrame, nullptr);
    CQuavelonDoc& student = DocOf(studentFrame);
    bool opened = false;
    QTimer::singleShot(300, [&] {
        m_answers.push_back(m_soundC);
        qv::MessageLog::QueueAnswer(qv::IDNO); // the take's window is not saved
        auto* open = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_FILE_OPEN));
        ASSERT_NE(open, nullptr);
        open->trigger();
        opened = student.m_strWaveFile == m_soundC;
    });
    Click(m_lab, IDC_LAB_REC);
    Settle();
    ASSERT_TRUE(opened);
    EXPECT_EQ(m_lab->m_lesson.GetLastTake(0), 0);
    EXPECT_EQ(student.m_strWaveFile, m_soundC);
    EXPECT_EQ(student.m_audio.m_nValidFrames, 22050u);
    EXPECT_FALSE(student.IsModified());
}

TEST_F(LessonWindowsTest, EraseTakesTheMarksAndFoRangesOfTheTakeAndTheLaterTakesMoveDown)
{
    EnterLabAndLoad(WriteLesson(3));
    ASSERT_EQ(m_lab->m_lesson.GetLastTake(0), 3);
    ASSERT_EQ(m_lab->m_lesson.m_Segmentations.size(), 3u);
    // Take 2 is chosen with its button (which shows it and plays the item), then erased.
    qv::SelectOutputDevice(QStringLiteral("file:") + QDir(m_dir).filePath(QStringLiteral("played.wav")));
    Click(m_lab, IDC_LAB_TAKE1 + 1);
    ASSERT_EQ(m_lab->m_nSelectedTake, 2);
    Click(m_lab, IDC_LAB_ERASE);
    EXPECT_EQ(m_lab->m_lesson.GetLastTake(0), 2);
    LESSONEXTRAS second, first, third;
    m_lab->m_lesson.ExtrasOf(0, 1, first);
    m_lab->m_lesson.ExtrasOf(0, 2, second);
    m_lab->m_lesson.ExtrasOf(0, 3, third);
    ASSERT_EQ(first.marks.size(), 1u);
    EXPECT_EQ(first.marks[0].position, 100);
    // The former take 3 is take 2, with its own mark and range; take 2's are gone.
    ASSERT_EQ(second.marks.size(), 1u);
    EXPECT_EQ(second.marks[0].position, 300);
    ASSERT_EQ(second.trackingSelections.size(), 1u);
    EXPECT_EQ(second.trackingSelections[0].StartIndex, 30);
    EXPECT_TRUE(third.marks.empty());
    EXPECT_TRUE(third.trackingSelections.empty());
    EXPECT_EQ(m_lab->m_lesson.m_TrackingSelections.size(), 2u);
    EXPECT_FALSE(m_lab->Control(IDC_LAB_TAKE1 + 2)->isEnabled());
}

TEST_F(LessonWindowsTest, LeavingTheLabPutsTheUsersWindowsBack)
{
    const QRect firstBefore = m_first->geometry();
    const QRect secondBefore = m_second->geometry();
    const bool firstMaximized = m_first->isMaximized();
    const bool secondMaximized = m_second->isMaximized();
    const QString firstTitle = m_first->windowTitle();
    const QString secondTitle = m_second->windowTitle();
    const QByteArray samplesA = SamplesOf(DocOf(m_first));
    const QByteArray samplesB = SamplesOf(DocOf(m_second));

    TriggerCommand(ID_LANGUAGE_LAB);
    ASSERT_EQ(VisibleFrames().size(), 2u);
    // The window in front is the model, above the other.
    EXPECT_EQ(m_lab->m_pModelFrame.data(), m_second);
    EXPECT_EQ(m_lab->m_pStudentFrame.data(), m_first);
    EXPECT_LT(m_second->geometry().top(), m_first->geometry().top());
    // The user's windows keep the names of their sounds while the lab shows them.
    EXPECT_EQ(m_second->windowTitle(), secondTitle);
    EXPECT_EQ(m_first->windowTitle(), firstTitle);
    // The window switch and a page left: each window is as it was, with its own sound.
    Activate(m_first);
    Activate(m_second);
    TriggerCommand(ID_TOOLS);
    ASSERT_EQ(m_frame->GetActivePageIndex(), PAGE_ANALYSIS);
    EXPECT_EQ(m_second->windowTitle(), secondTitle);
    EXPECT_EQ(m_first->windowTitle(), firstTitle);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    Settle();
    ASSERT_EQ(VisibleFrames().size(), 2u);
    EXPECT_EQ(m_first->windowTitle(), firstTitle);
    EXPECT_EQ(m_second->windowTitle(), secondTitle);
    EXPECT_EQ(m_first->isMaximized(), firstMaximized);
    EXPECT_EQ(m_second->isMaximized(), secondMaximized);
    if (!firstMaximized)
        EXPECT_EQ(m_first->geometry(), firstBefore);
    if (!secondMaximized)
        EXPECT_EQ(m_second->geometry(), secondBefore);
    EXPECT_EQ(m_frame->MDIGetActive(), m_second);
    EXPECT_EQ(SamplesOf(DocOf(m_first)), samplesA);
    EXPECT_EQ(SamplesOf(DocOf(m_second)), samplesB);
    EXPECT_EQ(DocOf(m_first).m_strWaveFile, m_soundA);
    EXPECT_EQ(DocOf(m_second).m_strWaveFile, m_soundB);
    // Looking at the pages changed nothing the user would be asked to save.
    EXPECT_FALSE(DocOf(m_first).IsModified());
    EXPECT_FALSE(DocOf(m_second).IsModified());

    // A sound opened into the model window while the page is shown keeps its own title.
    TriggerCommand(ID_LANGUAGE_LAB);
    OpenByMenu(m_soundC);
    ASSERT_EQ(DocOf(m_second).m_strWaveFile, m_soundC);
    const QString thirdTitle = m_second->windowTitle();
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    Settle();
    EXPECT_EQ(m_second->windowTitle(), thirdTitle);
    EXPECT_EQ(m_first->windowTitle(), firstTitle);
}

TEST_F(LessonWindowsTest, TheStudentWindowOpenedForTheLabClosesWhenThePageIsLeft)
{
    ASSERT_TRUE(m_second->close());
    Settle();
    ASSERT_EQ(VisibleFrames().size(), 1u);
    const bool maximized = m_first->isMaximized();
    const QRect before = m_first->geometry();
    TriggerCommand(ID_LANGUAGE_LAB);
    ASSERT_EQ(VisibleFrames().size(), 2u);
    // The document window shares the area with the student's.
    EXPECT_LT(m_first->geometry().height(), m_frame->MdiArea()->viewport()->height() * 2 / 3);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    Settle();
    ASSERT_EQ(VisibleFrames().size(), 1u);
    EXPECT_EQ(m_first->isMaximized(), maximized);
    EXPECT_EQ(m_first->geometry(), before);
    EXPECT_EQ(DocOf(m_first).m_strWaveFile, m_soundA);

    // With a lesson loaded the lab's windows stay when another page is shown.
    EnterLabAndLoad(WriteLesson());
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    Settle();
    EXPECT_EQ(VisibleFrames().size(), 2u);
    EXPECT_NE(m_lab->m_pStudentFrame, nullptr);
}

TEST_F(LessonWindowsTest, ToolsRecordAsksBeforeItReplacesTheStudentsSound)
{
    ShortestScreen(m_first);
    TriggerCommand(ID_TOOLS);
    ASSERT_EQ(m_frame->GetActivePageIndex(), PAGE_ANALYSIS);
    CSplitFrame* student = m_tools->StudentWindow();
    ASSERT_EQ(student, m_first);
    CQuavelonDoc& doc = DocOf(student);
    doc.SetModifiedFlag(TRUE); // unsaved work in the student window
    const QByteArray before = SamplesOf(doc);
    const QString input = QDir(m_dir).filePath(QStringLiteral("repeat.wav"));
    ASSERT_TRUE(testkit::WriteWave16(input.toStdString(), testkit::Sine(500.0, 3.5, 22050), 22050));
    qv::SelectInputDevice(QStringLiteral("file:") + input);

    // Cancel: nothing is recorded, the work stays.
    qv::MessageLog::QueueAnswer(qv::IDCANCEL);
    Click(m_tools, IDC_TOOLS_RECORD);
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_EQ(SamplesOf(doc), before);
    EXPECT_TRUE(doc.IsModified());
    // Discard: the repetition replaces the sound and is itself unsaved work. It lasts one screen of
    // the layer pane, which shows it whole.
    qv::MessageLog::QueueAnswer(qv::IDNO);
    Click(m_tools, IDC_TOOLS_RECORD);
    EXPECT_NE(SamplesOf(doc), before);
    const uint32_t screen = uint32_t(student->GetLayerView()->m_nDefaultDuration);
    ASSERT_NE(int(screen), m_tools->m_nRepeatSeconds);
    EXPECT_EQ(doc.m_audio.m_nValidFrames, screen * 22050u);
    EXPECT_EQ(student->GetLayerView()->m_nShownWidth, screen * 22050u);
    EXPECT_TRUE(doc.IsModified());
}

// A sound opened into the student window while the repetition is recorded ends the repetition and
// stays as it was opened: it is not the take, and closing it asks nothing.
TEST_F(LessonWindowsTest, ASoundOpenedDuringAToolsRecordIsNotMarkedModified)
{
    TriggerCommand(ID_TOOLS);
    CSplitFrame* student = m_tools->StudentWindow();
    ASSERT_EQ(student, m_first);
    CQuavelonDoc& doc = DocOf(student);
    const QString input = QDir(m_dir).filePath(QStringLiteral("repeat.wav"));
    ASSERT_TRUE(testkit::WriteWave16(input.toStdString(), testkit::Sine(500.0, 3.5, 22050), 22050));
    qv::SelectInputDevice(QStringLiteral("file:") + input);
    bool opened = false;
    QTimer::singleShot(400, [&] {
        m_answers.push_back(m_soundC);
        auto* open = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_FILE_OPEN));
        ASSERT_NE(open, nullptr);
        open->trigger();
        opened = doc.m_strWaveFile == m_soundC;
    });
    Click(m_tools, IDC_TOOLS_RECORD);
    Settle();
    ASSERT_TRUE(opened);
    EXPECT_EQ(doc.m_strWaveFile, m_soundC);
    EXPECT_EQ(doc.m_audio.m_nValidFrames, 22050u);
    EXPECT_FALSE(doc.IsModified());
}

// After Discard the repetition is the window's only sound: the old sound's highlights, layer segments,
// marks, file name and title are gone, and a Save asks for a new name instead of writing the take
// over the old file.
TEST_F(LessonWindowsTest, ToolsRecordAfterDiscardHoldsOnlyTheRepetition)
{
    ShortestScreen(m_first);
    TriggerCommand(ID_TOOLS);
    CSplitFrame* student = m_tools->StudentWindow();
    ASSERT_EQ(student, m_first);
    CQuavelonDoc& doc = DocOf(student);
    HIGHLIGHT vowel;
    vowel.Name = QStringLiteral("a");
    vowel.StartIndex = 2000;
    vowel.EndIndex = 20000;
    doc.m_audio.m_highlights = {vowel};
    TABLEITEM word;
    word.text = QStringLiteral("hello");
    word.start = QStringLiteral("0.100");
    word.end = QStringLiteral("0.900");
    doc.m_audio.LayerTables[0].Add(word);
    SEGMENTATION mark;
    mark.position = 1000;
    doc.m_audio.SegmentationMarks = {mark};
    doc.SetModifiedFlag(TRUE);
    const QByteArray oldFile = [this] {
        QFile f(m_soundA);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(oldFile.isEmpty());
    const QString input = QDir(m_dir).filePath(QStringLiteral("repeat.wav"));
    ASSERT_TRUE(testkit::WriteWave16(input.toStdString(), testkit::Sine(500.0, 3.5, 22050), 22050));
    qv::SelectInputDevice(QStringLiteral("file:") + input);

    qv::MessageLog::QueueAnswer(qv::IDNO);
    Click(m_tools, IDC_TOOLS_RECORD);
    ASSERT_EQ(doc.m_audio.m_nValidFrames, uint32_t(student->GetLayerView()->m_nDefaultDuration) * 22050u);
    EXPECT_TRUE(doc.m_audio.m_highlights.empty());
    EXPECT_TRUE(doc.m_audio.LayerTables[0].IsEmpty());
    EXPECT_TRUE(doc.m_audio.SegmentationMarks.empty());
    EXPECT_TRUE(doc.m_strWaveFile.isEmpty());
    EXPECT_FALSE(student->windowTitle().contains(QStringLiteral("first"))) << student->windowTitle().toStdString();
    // The take is unsaved work of its own.
    EXPECT_TRUE(doc.IsModified());
    // Save proposes no name of the old sound; cancelled, it writes nothing.
    Activate(student);
    const auto asked = m_requests.size();
    TriggerCommand(ID_FILE_SAVE);
    ASSERT_EQ(m_requests.size(), asked + 1);
    EXPECT_FALSE(m_requests.back().initialName.contains(QStringLiteral("first")))
        << m_requests.back().initialName.toStdString();
    QFile f(m_soundA);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), oldFile);
}

// The repetition recorded by Tools > Record is a new sound: the undo copy of an edit of the old sound
// is gone with it, so Edit > Undo sound edit leaves the repetition in the window.
TEST_F(LessonWindowsTest, ToolsRecordDropsTheUndoOfTheOldSound)
{
    ShortestScreen(m_first);
    TriggerCommand(ID_TOOLS);
    CSplitFrame* student = m_tools->StudentWindow();
    ASSERT_EQ(student, m_first);
    CQuavelonDoc& doc = DocOf(student);
    Activate(student);
    CWaveView& layers = *student->GetLayerView();
    layers.m_bSelectionActive = 1;
    layers.m_nSelectLeft = layers.LeftMargin();
    layers.m_nSelectRight = layers.LeftMargin() + 1;
    layers.MoveSelection(1000, 5000, 0);
    student->GetAnalysisView()->m_bSelectionActive = 1;
    const QByteArray old = SamplesOf(doc);
    uint32_t b = 0, e = 0;
    doc.m_audio.GetViewSelection(b, e);
    ASSERT_LT(b, e);
    TriggerCommand(ID_EDIT_SAMPLES_DELETE);
    ASSERT_LT(SamplesOf(doc).size(), old.size());

    const QString input = QDir(m_dir).filePath(QStringLiteral("repeat.wav"));
    ASSERT_TRUE(testkit::WriteWave16(input.toStdString(), testkit::Sine(500.0, 3.5, 22050), 22050));
    qv::SelectInputDevice(QStringLiteral("file:") + input);
    qv::MessageLog::QueueAnswer(qv::IDNO);
    Click(m_tools, IDC_TOOLS_RECORD);
    // The repetition lasts the layer pane's screen length.
    const uint32_t takeFrames = doc.m_audio.m_nValidFrames;
    ASSERT_GT(takeFrames, 0u);
    const QByteArray take = SamplesOf(doc);
    ASSERT_NE(take, old);
    Activate(student);
    TriggerCommand(ID_EDIT_SAMPLES_UNDO);
    EXPECT_EQ(doc.m_audio.m_nValidFrames, takeFrames);
    EXPECT_EQ(SamplesOf(doc), take);
}

// The lesson windows name what they hold: after File > Open Qv2 the lesson's item and, after Rec, its
// take; never the sounds the windows held before, whose files a Save must not overwrite.
TEST_F(LessonWindowsTest, TheLessonWindowsNameTheItemAndTheTakeTheyHold)
{
    const QString lesson = WriteLesson();
    TriggerCommand(ID_LANGUAGE_LAB);
    m_answers.push_back(lesson);
    TriggerCommand(ID_LESSON_OPEN);
    ASSERT_EQ(m_lab->m_lesson.CountModelItems(), 2);
    CSplitFrame* model = m_lab->m_pModelFrame;
    CSplitFrame* student = m_lab->m_pStudentFrame;
    ASSERT_TRUE(model && student);
    for (CSplitFrame* f : {model, student}) {
        EXPECT_TRUE(DocOf(f).m_strWaveFile.isEmpty());
        EXPECT_FALSE(f->windowTitle().contains(QStringLiteral("first"))) << f->windowTitle().toStdString();
        EXPECT_FALSE(f->windowTitle().contains(QStringLiteral("second"))) << f->windowTitle().toStdString();
    }
    EXPECT_TRUE(model->windowTitle().startsWith(QStringLiteral("lesson0 item 1"))) << model->windowTitle().toStdString();

    RecordFromFile();
    Click(m_lab, IDC_LAB_REC);
    ASSERT_EQ(m_lab->m_lesson.GetLastTake(0), 1);
    EXPECT_TRUE(student->windowTitle().startsWith(QStringLiteral("lesson0 item 1 take 1")))
        << student->windowTitle().toStdString();
    // Save of the take proposes the take's name, not the file the window held before the lesson.
    Activate(student);
    const auto asked = m_requests.size();
    TriggerCommand(ID_FILE_SAVE);
    ASSERT_EQ(m_requests.size(), asked + 1);
    EXPECT_TRUE(m_requests.back().initialName.startsWith(QStringLiteral("lesson0 item 1 take 1")))
        << m_requests.back().initialName.toStdString();
    // The next item names itself in the model window.
    Click(m_lab, IDC_LAB_NEXT);
    EXPECT_TRUE(model->windowTitle().startsWith(QStringLiteral("lesson0 item 2"))) << model->windowTitle().toStdString();
}

// Erase asks first: No keeps the take with its marks, Yes erases it.
TEST_F(LessonWindowsTest, EraseAsksBeforeItDeletesATake)
{
    EnterLabAndLoad(WriteLesson(2));
    ASSERT_EQ(m_lab->m_lesson.GetLastTake(0), 2);
    qv::SelectOutputDevice(QStringLiteral("file:") + QDir(m_dir).filePath(QStringLiteral("played.wav")));
    Click(m_lab, IDC_LAB_TAKE1 + 1);
    ASSERT_EQ(m_lab->m_nSelectedTake, 2);
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDNO);
    Click(m_lab, IDC_LAB_ERASE);
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_EQ(qv::MessageLog::Messages()[0], QStringLiteral("Erase take 2 of item 1?"));
    EXPECT_EQ(m_lab->m_lesson.GetLastTake(0), 2);
    ASSERT_NE(m_lab->m_lesson.FindRecord(0, 2), nullptr);
    EXPECT_EQ(m_lab->m_lesson.m_Segmentations.size(), 2u);
    qv::MessageLog::QueueAnswer(qv::IDYES);
    Click(m_lab, IDC_LAB_ERASE);
    EXPECT_EQ(m_lab->m_lesson.GetLastTake(0), 1);
    EXPECT_EQ(m_lab->m_lesson.FindRecord(0, 2), nullptr);
}

TEST_F(LessonWindowsTest, TheSoundThatModelKeepsGoesBackOnlyIntoItsOwnWindow)
{
    // The window in front when the page is entered is the model.
    TriggerCommand(ID_TOOLS);
    ASSERT_EQ(m_tools->ModelWindow(), m_second);
    HIGHLIGHT vowel;
    vowel.Name = QStringLiteral("a");
    vowel.StartIndex = 2000;
    vowel.EndIndex = 20000;
    DocOf(m_second).m_audio.m_highlights = {vowel};
    const QByteArray samplesB = SamplesOf(DocOf(m_second));
    Click(m_tools, IDC_TOOLS_SET);
    ASSERT_EQ(m_tools->m_segments.size(), 1u);
    Click(m_tools, IDC_TOOLS_MODEL_SELECTION);
    EXPECT_FALSE(m_tools->m_aModelVectors.empty());
    // Show in the other window puts nothing of the model's sound there.
    Activate(m_first);
    const QByteArray samplesA = SamplesOf(DocOf(m_first));
    const size_t highlightsA = DocOf(m_first).m_audio.m_highlights.size();
    Click(m_tools, IDC_TOOLS_SHOW_MODEL);
    EXPECT_EQ(SamplesOf(DocOf(m_first)), samplesA);
    EXPECT_EQ(DocOf(m_first).m_audio.m_highlights.size(), highlightsA);
    // In its own window it puts the sound back and shows the segment once, however often pressed.
    Activate(m_second);
    DocOf(m_second).m_audio.SilenceRange(0, DocOf(m_second).m_audio.m_nValidFrames);
    Click(m_tools, IDC_TOOLS_SHOW_MODEL);
    EXPECT_EQ(SamplesOf(DocOf(m_second)), samplesB);
    ASSERT_EQ(DocOf(m_second).m_audio.m_highlights.size(), 2u);
    Click(m_tools, IDC_TOOLS_SHOW_MODEL);
    EXPECT_EQ(DocOf(m_second).m_audio.m_highlights.size(), 2u);
    // A new sound in that window: the kept one no longer belongs to it.
    OpenByMenu(m_soundC);
    ASSERT_EQ(DocOf(m_second).m_strWaveFile, m_soundC);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_ANALYSIS));
    Activate(m_second);
    const QByteArray samplesC = SamplesOf(DocOf(m_second));
    Click(m_tools, IDC_TOOLS_SHOW_MODEL);
    EXPECT_EQ(SamplesOf(DocOf(m_second)), samplesC);
}

TEST_F(LessonWindowsTest, ClearTakesTheSegmentationMarksOfBothWindowsAfterAsking)
{
    TriggerCommand(ID_TOOLS);
    SEGMENTATION mark;
    mark.position = 1000;
    DocOf(m_first).m_audio.SegmentationMarks = {mark};
    DocOf(m_second).m_audio.SegmentationMarks = {mark, mark};
    qv::MessageLog::QueueAnswer(qv::IDNO);
    Click(m_tools, IDC_TOOLS_CLEAR);
    EXPECT_EQ(DocOf(m_second).m_audio.SegmentationMarks.size(), 2u);
    qv::MessageLog::QueueAnswer(qv::IDYES);
    Click(m_tools, IDC_TOOLS_CLEAR);
    EXPECT_TRUE(DocOf(m_first).m_audio.SegmentationMarks.empty());
    EXPECT_TRUE(DocOf(m_second).m_audio.SegmentationMarks.empty());
    EXPECT_EQ(qv::MessageLog::Messages().count(QStringLiteral("ViewSegmentationClear")), 2);
}

TEST_F(LessonWindowsTest, TheToolsPageHasAMenuEntry)
{
    QAction* tools = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_TOOLS));
    ASSERT_NE(tools, nullptr);
    bool inMenu = false;
    for (QMenu* menu : m_frame->menuBar()->findChildren<QMenu*>())
        if (menu->actions().contains(tools))
            inMenu = true;
    EXPECT_TRUE(inMenu);
    tools->trigger();
    Settle();
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_ANALYSIS);
}

namespace {

// Frames of 16-bit mono sound the file device wrote (its header left out).
double PlayedFrames(const QString& path)
{
    return double(QFileInfo(path).size() - 44) / 2;
}

// The frames of a 16-bit mono file written by the file output device up to its last sample that is
// not silence: a resynthesised playback streams from a ring, and the device goes on writing the
// ring's cleared tail until the playback loop's next poll, which comes later on a loaded machine.
double HeardFrames(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = f.readAll();
    if (bytes.size() <= 44)
        return 0;
    const auto* samples = reinterpret_cast<const int16_t*>(bytes.constData() + 44);
    qsizetype n = (bytes.size() - 44) / 2;
    while (n > 0 && std::abs(int(samples[n - 1])) < 8)
        --n;
    return double(n);
}

} // namespace

TEST_F(LessonWindowsTest, ListenRecAndTheTakeButtonsOfPageAndBar)
{
    EnterLabAndLoad(WriteLesson());
    RecordFromFile();
    const QString played = QDir(m_dir).filePath(QStringLiteral("played.wav"));
    qv::SelectOutputDevice(QStringLiteral("file:") + played);
    // Listen plays the shown model item (0.5 s).
    Click(m_lab, IDC_LAB_LISTEN);
    EXPECT_NEAR(PlayedFrames(played), 4000, 200);
    EXPECT_EQ(m_frame->MDIGetActive(), m_lab->m_pModelFrame.data());
    // Rec makes take 1, then take 2, each 1.6 times the item; the take buttons follow.
    Click(m_lab, IDC_LAB_REC);
    Click(m_lab, IDC_LAB_REC);
    ASSERT_EQ(m_lab->m_lesson.GetLastTake(0), 2);
    EXPECT_TRUE(m_lab->Control(IDC_LAB_TAKE1 + 1)->isEnabled());
    EXPECT_FALSE(m_lab->Control(IDC_LAB_TAKE1 + 2)->isEnabled());
    // The page's take button shows the take in the student window; Play plays it (0.8 s).
    Click(m_lab, IDC_LAB_TAKE1);
    EXPECT_EQ(m_lab->m_nShownTake, 1);
    EXPECT_EQ(m_lab->m_pStudentFrame->GetDocument()->m_audio.m_nValidFrames, 6400u);
    QFile::remove(played);
    Click(m_lab, IDC_LAB_PLAY_TAKE);
    EXPECT_NEAR(PlayedFrames(played), 6400, 200);

    // The bar's take button shows the take and plays the model item for the next imitation.
    auto* bar = m_frame->findChild<CDialogBar_ZRK*>();
    ASSERT_NE(bar, nullptr);
    bar->show();
    Settle();
    QFile::remove(played);
    Click(bar, IDC_ZRK_TAKE1 + 1);
    EXPECT_EQ(m_lab->m_nShownTake, 2);
    EXPECT_NEAR(PlayedFrames(played), 4000, 200);
}

TEST_F(LessonWindowsTest, TheBarStepsItemsWithTheStudentInFrontAndTheWheelStepsThemOverThePane)
{
    EnterLabAndLoad(WriteLesson());
    auto* bar = m_frame->findChild<CDialogBar_ZRK*>();
    ASSERT_NE(bar, nullptr);
    bar->show();
    Settle();
    CSplitFrame* student = m_lab->m_pStudentFrame;
    Activate(student);
    Click(bar, IDC_ZRK_NEXT);
    EXPECT_EQ(m_lab->m_nCurrentItem, 1);
    EXPECT_EQ(m_lab->m_pModelFrame->GetDocument()->m_audio.m_nValidFrames, 2000u);
    EXPECT_EQ(m_frame->MDIGetActive(), student);
    Click(bar, IDC_ZRK_PREVIOUS);
    EXPECT_EQ(m_lab->m_nCurrentItem, 0);
    EXPECT_EQ(m_frame->MDIGetActive(), student);
    // The page's buttons bring the model to the front.
    Click(m_lab, IDC_LAB_NEXT);
    EXPECT_EQ(m_lab->m_nCurrentItem, 1);
    EXPECT_EQ(m_frame->MDIGetActive(), m_lab->m_pModelFrame.data());

    // The wheel over the analysis pane: up the previous item, down the next.
    QWidget* pane = m_lab->m_pModelFrame->GetAnalysisView();
    const auto wheel = [pane](int delta) {
        const QPointF at(pane->width() / 2.0, pane->height() / 2.0);
        QWheelEvent event(at, pane->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(pane, &event);
        Settle();
    };
    wheel(120);
    EXPECT_EQ(m_lab->m_nCurrentItem, 0);
    EXPECT_EQ(m_lab->m_pModelFrame->GetDocument()->m_audio.m_nValidFrames, 4000u);
    wheel(-120);
    EXPECT_EQ(m_lab->m_nCurrentItem, 1);
    wheel(-120); // the last item stays
    EXPECT_EQ(m_lab->m_nCurrentItem, 1);
}

TEST_F(LessonWindowsTest, TheServerButtonsListGetSendAndDeleteOnAnFtpServer)
{
    const QString python = nettest::PythonWithFtpServer();
    QV_REQUIRE_PEER(!python.isEmpty(), "python3 with pyftpdlib");
    QTemporaryDir root, scripts, local;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("student1")));
    const auto remote = [&root](const QString& name) {
        return QDir(root.path()).filePath(QStringLiteral("student1/") + name);
    };
    {
        QFile f(remote(QStringLiteral("lesson1.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the teacher's notes");
    }
    const QString script =
        nettest::WriteScript(scripts, QStringLiteral("ftp.py"), QByteArrayLiteral(R"(import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
root, user, password = sys.argv[1:4]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmw")
FTPHandler.authorizer = authorizer
server = FTPServer(("127.0.0.1", 0), FTPHandler)
print("PORT", server.address[1], flush=True)
server.serve_forever()
)"));
    nettest::LocalServer ftp;
    ASSERT_TRUE(ftp.Start(python, {script, root.path(), QStringLiteral("student"), QStringLiteral("pw-L4b")}))
        << ftp.Output().toStdString();

    TriggerCommand(ID_LANGUAGE_LAB);
    const auto type = [this](int id, const QString& text) {
        auto* edit = m_lab->findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(id));
        ASSERT_NE(edit, nullptr) << id;
        edit->clear();
        edit->insert(text);
    };
    type(IDC_LAB_ADDRESS, QStringLiteral("127.0.0.1:%1").arg(ftp.Port()));
    type(IDC_LAB_USER, QStringLiteral("student"));
    type(IDC_LAB_PASSWORD, QStringLiteral("pw-L4b"));
    type(IDC_LAB_DIRECTORY, QStringLiteral("student1"));
    type(IDC_LAB_LOCAL, local.path() + u'/');
    auto* files = m_lab->findChild<QComboBox*>(QStringLiteral("IDC_%1").arg(IDC_LAB_SERVER_FILES));
    ASSERT_NE(files, nullptr);

    Click(m_lab, IDC_LAB_LIST);
    ASSERT_EQ(files->count(), 1);
    EXPECT_EQ(files->itemText(0), QStringLiteral("lesson1.txt"));
    Click(m_lab, IDC_LAB_GET);
    QFile fetched(QDir(local.path()).filePath(QStringLiteral("lesson1.txt")));
    ASSERT_TRUE(fetched.open(QIODevice::ReadOnly));
    EXPECT_EQ(fetched.readAll(), "the teacher's notes");

    // Send: the window in front, its sound and its data file (with a highlight) under the user
    // file's name.
    CSplitFrame* front = m_frame->MDIGetActive();
    ASSERT_NE(front, nullptr);
    HIGHLIGHT sentMark;
    sentMark.Name = QStringLiteral("sent");
    sentMark.StartIndex = 1000;
    sentMark.EndIndex = 3000;
    DocOf(front).m_audio.m_highlights = {sentMark};
    const uint32_t frames = DocOf(front).m_audio.m_nValidFrames;
    ASSERT_GT(frames, 0u);
    Click(m_lab, IDC_LAB_SEND);
    EXPECT_TRUE(QFileInfo::exists(remote(QStringLiteral("MyFile1.qv2"))));
    ASSERT_TRUE(QFileInfo::exists(remote(QStringLiteral("MyFile1.wav"))));
    const qint64 sent = QFileInfo(remote(QStringLiteral("MyFile1.wav"))).size();
    EXPECT_GE(sent, qint64(frames) * 2 + 44);
    EXPECT_LE(sent, qint64(frames) * 2 + 64);
    EXPECT_EQ(m_lab->m_nFileCounter, 2);
    EXPECT_EQ(files->count(), 3);
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_LANGUAGE_LAB);

    // Get of the sent sound opens it in the window in front, and of its data file reads that through
    // the Load/Save page (not as a lesson), both without a further question.
    CQuavelonDoc& doc = DocOf(front);
    OpenByMenu(m_soundC);
    ASSERT_EQ(doc.m_strWaveFile, m_soundC);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_LANGUAGE_LAB));
    Settle();
    Activate(front);
    qv::MessageLog::Clear();
    files->setCurrentIndex(files->findText(QStringLiteral("MyFile1.wav")));
    Click(m_lab, IDC_LAB_GET);
    const QString localSound = QDir(local.path()).filePath(QStringLiteral("MyFile1.wav"));
    EXPECT_EQ(QFileInfo(doc.m_strWaveFile).canonicalFilePath(), QFileInfo(localSound).canonicalFilePath());
    EXPECT_EQ(doc.m_audio.m_nValidFrames, frames);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'|').toStdString();
    // The lab's page stays in front for the next exchange.
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_LANGUAGE_LAB);
    doc.m_audio.m_highlights.clear();
    files->setCurrentIndex(files->findText(QStringLiteral("MyFile1.qv2")));
    Click(m_lab, IDC_LAB_GET);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'|').toStdString();
    EXPECT_TRUE(m_lab->m_lesson.m_Records.empty());
    ASSERT_EQ(doc.m_audio.m_highlights.size(), 1u);
    EXPECT_EQ(doc.m_audio.m_highlights[0].Name, QStringLiteral("sent"));

    // With unsaved changes in the window in front, Get of a sound asks first; Cancel leaves the
    // window as it is.
    doc.SetModifiedFlag(TRUE);
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDCANCEL);
    files->setCurrentIndex(files->findText(QStringLiteral("MyFile1.wav")));
    Click(m_lab, IDC_LAB_GET);
    EXPECT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(doc.m_audio.m_highlights.size(), 1u);
    EXPECT_EQ(doc.m_audio.m_highlights[0].Name, QStringLiteral("sent"));
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_LANGUAGE_LAB);

    // Delete the chosen file; the list follows.
    files->setCurrentIndex(files->findText(QStringLiteral("lesson1.txt")));
    Click(m_lab, IDC_LAB_DELETE);
    EXPECT_FALSE(QFileInfo::exists(remote(QStringLiteral("lesson1.txt"))));
    EXPECT_EQ(files->findText(QStringLiteral("lesson1.txt")), -1);
    EXPECT_EQ(files->count(), 2);
    DocOf(front).SetModifiedFlag(FALSE);
}

TEST_F(LessonWindowsTest, ATextLessonShowsFourLayerRowsWritesItsSpeechAndShowsTheTextWithoutTags)
{
    QV_REQUIRE_PEER(!qv::ListSpeechVoices().empty(), "an eSpeak NG voice");
    const QString rtf = QDir(m_dir).filePath(QStringLiteral("words.rtf"));
    ASSERT_TRUE(qv::RtfStore::Save(rtf, QStringLiteral("one two\n\nthree <emphasis>four</emphasis>\n")));
    TriggerCommand(ID_LANGUAGE_LAB);
    m_answers.push_back(rtf);
    Click(m_lab, IDC_LAB_TEXT_LESSON);
    ASSERT_EQ(m_lab->m_lesson.CountModelItems(), 2);
    EXPECT_EQ(m_lab->m_bLessonText, 1);
    EXPECT_EQ(m_lab->m_pModelFrame->m_nNbLayer, 4);
    // The speech is written beside the text, under its name.
    EXPECT_EQ(m_lab->m_strLessonSoundPath, QDir(m_dir).filePath(QStringLiteral("words.wav")));
    EXPECT_GT(QFileInfo(m_lab->m_strLessonSoundPath).size(), 1000);
    auto* loaded = m_lab->findChild<QTextEdit*>(QStringLiteral("IDC_%1").arg(IDC_LAB_LESSON_TEXT));
    auto* shown = m_lab->findChild<QTextEdit*>(QStringLiteral("IDC_%1").arg(IDC_LAB_SHOWN_TEXT));
    ASSERT_TRUE(loaded && shown);
    EXPECT_TRUE(loaded->toPlainText().contains(QStringLiteral("<emphasis>four</emphasis>")));
    EXPECT_TRUE(shown->toPlainText().contains(QStringLiteral("three four")));
    EXPECT_FALSE(shown->toPlainText().contains(u'<'));
    // The second item is reached with Next.
    Click(m_lab, IDC_LAB_NEXT);
    EXPECT_EQ(m_lab->m_nCurrentItem, 1);
}

// A text lesson is spoken by the model document's voice, an English one by default, whatever the
// locale: under the C locale no voice is picked by the locale's name.
TEST_F(LessonWindowsTest, ATextLessonIsSpokenByTheDefaultEnglishVoiceUnderTheCLocale)
{
    const std::vector<qv::SpeechVoice> voices = qv::ListSpeechVoices();
    QV_REQUIRE_PEER(!voices.empty(), "an eSpeak NG voice");
    const QString english = voices[size_t(DefaultVoiceIndex(voices))].identifier;
    QV_REQUIRE_PEER(voices[size_t(DefaultVoiceIndex(voices))].language.startsWith(QStringLiteral("en")),
                    "an English eSpeak NG voice");
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    QStringList used;
    CPageLanguageLab::SetTextLessonSpeakerForTest(
        [&used](const QString& voice, const QString& text, qv::SpeechOutput& out, QString* error) {
            used.append(voice);
            return qv::SpeakToMemory(voice, text, 0, out, error);
        });
    const auto restore = qScopeGuard([&before] {
        CPageLanguageLab::SetTextLessonSpeakerForTest({});
        QLocale::setDefault(before);
    });
    const QString rtf = QDir(m_dir).filePath(QStringLiteral("english.rtf"));
    ASSERT_TRUE(qv::RtfStore::Save(rtf, QStringLiteral("good morning\nthank you\n")));
    TriggerCommand(ID_LANGUAGE_LAB);
    m_answers.push_back(rtf);
    Click(m_lab, IDC_LAB_TEXT_LESSON);
    ASSERT_EQ(m_lab->m_lesson.CountModelItems(), 2);
    ASSERT_FALSE(used.isEmpty());
    for (const QString& voice : used)
        EXPECT_EQ(voice, english);
    // The model window holds the speech of the lesson, not the sound it was opened with.
    CSplitFrame* model = m_lab->m_pModelFrame;
    EXPECT_TRUE(DocOf(model).m_strWaveFile.isEmpty());
    EXPECT_TRUE(model->windowTitle().startsWith(QStringLiteral("english item 1"))) << model->windowTitle().toStdString();
}

// A line the synthesiser cannot speak is left out of a text lesson and the user is told which one;
// the other lines are items numbered without a gap, each with its own letters, and Next reaches the
// last of them.
TEST_F(LessonWindowsTest, ATextLessonLineThatCannotBeSpokenLeavesNoGapInTheItems)
{
    QV_REQUIRE_PEER(!qv::ListSpeechVoices().empty(), "an eSpeak NG voice");
    // The synthesiser reports a failure on the line that holds "three", as it does for an error.
    CPageLanguageLab::SetTextLessonSpeakerForTest(
        [](const QString& voice, const QString& text, qv::SpeechOutput& out, QString* error) {
            if (text.contains(QLatin1String("three"))) {
                out = qv::SpeechOutput();
                if (error)
                    *error = QStringLiteral("The speech synthesiser failed (error 2).");
                return false;
            }
            return qv::SpeakToMemory(voice, text, 0, out, error);
        });
    const auto restore = qScopeGuard([] { CPageLanguageLab::SetTextLessonSpeakerForTest({}); });
    const QString rtf = QDir(m_dir).filePath(QStringLiteral("gap.rtf"));
    ASSERT_TRUE(qv::RtfStore::Save(rtf, QStringLiteral("one two\nthree four\nfive six seven\n")));
    TriggerCommand(ID_LANGUAGE_LAB);
    m_answers.push_back(rtf);
    Click(m_lab, IDC_LAB_TEXT_LESSON);

    ASSERT_EQ(m_lab->m_lesson.CountModelItems(), 2);
    const std::vector<RECORD>& records = m_lab->m_lesson.m_Records;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].item, 0);
    EXPECT_EQ(records[1].item, 1);
    const QStringList messages = qv::MessageLog::Messages();
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("could not be spoken"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("three four"))) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(QStringLiteral("five"))) << messages[0].toStdString();
    // Each item shows the letters of its own line.
    for (const auto& [item, letters] :
         {std::pair{0, QStringLiteral("onetwo")}, std::pair{1, QStringLiteral("fivesixseven")}}) {
        QString shown;
        for (const TEXTITEM& t : m_lab->m_lesson.m_TextItems)
            if (t.RecordIndex == item)
                shown += t.Text;
        EXPECT_EQ(shown, letters) << item;
    }
    // Next reaches the second item, the third line's speech, and stops there.
    CQuavelonDoc& model = *m_lab->m_pModelFrame->GetDocument();
    EXPECT_EQ(model.m_audio.m_nValidFrames, uint32_t(records[0].end));
    Click(m_lab, IDC_LAB_NEXT);
    EXPECT_EQ(m_lab->m_nCurrentItem, 1);
    EXPECT_EQ(model.m_audio.m_nValidFrames, uint32_t(records[1].end));
    Click(m_lab, IDC_LAB_NEXT);
    EXPECT_EQ(m_lab->m_nCurrentItem, 1);
}

// Escape while a text lesson is spoken (here pressed as the second of three lines is spoken) stops
// the building before the next line: a message says where it stopped and the lesson shown stays.
TEST_F(LessonWindowsTest, EscapeStopsBuildingATextLessonAndKeepsTheLessonShown)
{
    QV_REQUIRE_PEER(!qv::ListSpeechVoices().empty(), "an eSpeak NG voice");
    int spoken = 0;
    CPageLanguageLab::SetTextLessonSpeakerForTest(
        [&spoken](const QString&, const QString& text, qv::SpeechOutput& out, QString*) {
            ++spoken;
            if (spoken == 2)
                qv::SignalEscape(); // what the application's key filter does on Escape
            out = qv::SpeechOutput();
            out.rate = 22050;
            out.samples.assign(size_t(22050 / 2 + text.size()), int16_t(0));
            return true;
        });
    const auto restore = qScopeGuard([] { CPageLanguageLab::SetTextLessonSpeakerForTest({}); });
    const QString rtf = QDir(m_dir).filePath(QStringLiteral("long.rtf"));
    ASSERT_TRUE(qv::RtfStore::Save(rtf, QStringLiteral("one two\nthree four\nfive six seven\n")));
    TriggerCommand(ID_LANGUAGE_LAB);
    const std::vector<RECORD> before = m_lab->m_lesson.m_Records;
    m_answers.push_back(rtf);
    Click(m_lab, IDC_LAB_TEXT_LESSON);
    EXPECT_EQ(spoken, 2);
    EXPECT_EQ(m_lab->m_lesson.m_Records.size(), before.size());
    const QStringList messages = qv::MessageLog::Messages();
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_EQ(messages[0], QStringLiteral("The text lesson was stopped after 2 of 3 lines; the lesson shown stays."));
}

TEST_F(LessonWindowsTest, SetMeasuresTheModelsVoicingAndSaveNamesItsTextFile)
{
    TriggerCommand(ID_TOOLS);
    CQuavelonDoc& model = DocOf(m_tools->ModelWindow());
    // A harmonic sound under one segment: voiced through most of it.
    testkit::FillBuffer(model.m_audio, testkit::HarmonicComplex(150.0, 1.0, 22050), 22050);
    model.OnSoundLoaded();
    model.m_strTextFilePath = QDir(m_dir).filePath(QStringLiteral("notes.txt"));
    HIGHLIGHT vowel;
    vowel.Name = QStringLiteral("a");
    vowel.StartIndex = 2000;
    vowel.EndIndex = 20000;
    model.m_audio.m_highlights = {vowel};
    Click(m_tools, IDC_TOOLS_SET);
    ASSERT_EQ(m_tools->m_segments.size(), 1u);
    EXPECT_GT(m_tools->m_segments[0].PercentVoicing, 50);
    const QString teaching = QDir(m_dir).filePath(QStringLiteral("model.seg"));
    m_answers.push_back(teaching);
    Click(m_tools, IDC_TOOLS_SAVE);
    QFile file(teaching);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    EXPECT_TRUE(text.contains(QStringLiteral("TextFilename=\"") + model.m_strTextFilePath + u'"'))
        << text.left(300).toStdString();
}

namespace {

class SmallScreenToolsTest : public DocFrameTest {};

} // namespace

TEST_F(SmallScreenToolsTest, TheToolButtonOfTheSmallToolbarShowsTheToolsPage)
{
    // A wide but low desktop: the small screen's toolbar, all of it in view.
    OpenFrame(QRect(0, 0, 2600, 720));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(m_frame->m_bSmallScreen, 1);
    ShowFrame(QSize(2400, 680));
    QAction* tool = nullptr;
    QToolBar* bar = nullptr;
    for (QToolBar* b : m_frame->findChildren<QToolBar*>())
        for (QAction* a : b->actions())
            if (a->data().toInt() == ID_TOOLS) {
                tool = a;
                bar = b;
            }
    ASSERT_NE(tool, nullptr);
    QWidget* button = bar->widgetForAction(tool);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    const QPointF at = button->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(button, &release);
    QApplication::processEvents();
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_ANALYSIS);
}

TEST_F(LessonWindowsTest, TheBarLoadsListensRecordsAndErasesWithThePageHidden)
{
    TriggerCommand(ID_LANGUAGE_LAB); // the page is made and sets up its windows
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    auto* bar = m_frame->findChild<CDialogBar_ZRK*>();
    ASSERT_NE(bar, nullptr);
    bar->show();
    Settle();
    m_answers.push_back(WriteLesson());
    Click(bar, IDC_ZRK_LOAD);
    ASSERT_EQ(m_lab->m_lesson.CountModelItems(), 2);
    auto* item = bar->findChild<QSlider*>(QStringLiteral("IDC_%1").arg(IDC_ZRK_ITEM));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->maximum(), 1);
    RecordFromFile();
    const QString played = QDir(m_dir).filePath(QStringLiteral("bar.wav"));
    qv::SelectOutputDevice(QStringLiteral("file:") + played);
    Click(bar, IDC_ZRK_LISTEN);
    EXPECT_NEAR(PlayedFrames(played), 4000, 200);
    Click(bar, IDC_ZRK_RECORD);
    Click(bar, IDC_ZRK_RECORD);
    ASSERT_EQ(m_lab->m_lesson.GetLastTake(0), 2);
    // The bar's Erase deletes the take its buttons chose last.
    Click(bar, IDC_ZRK_TAKE1);
    Click(bar, IDC_ZRK_ERASE);
    EXPECT_EQ(m_lab->m_lesson.GetLastTake(0), 1);
    ASSERT_NE(m_lab->m_lesson.FindRecord(0, 1), nullptr);
}

// After a take the count box names the next take to record.
TEST_F(LessonWindowsTest, AfterATakeTheTakeCountNamesTheNextTake)
{
    EnterLabAndLoad(WriteLesson());
    RecordFromFile();
    auto* count = m_lab->findChild<QSpinBox*>(QStringLiteral("IDC_%1").arg(IDC_LAB_TAKE_COUNT));
    ASSERT_NE(count, nullptr);
    Click(m_lab, IDC_LAB_REC);
    ASSERT_EQ(m_lab->m_lesson.GetLastTake(0), 1);
    EXPECT_EQ(m_lab->m_nTakeCount, 2);
    EXPECT_EQ(count->value(), 2);
}

// Slow (1473 for the student, 1469 for the model) plays the window's range through the resynthesis
// with that window's parameter segments, also at the normal speed; Play plays the sound as it is.
TEST_F(LessonWindowsTest, ToolsSlowPlaysThroughTheResynthesisWithTheParameterSegments)
{
    Activate(m_first);
    OpenByMenu(MakeSound(QStringLiteral("long.wav"), 220.0, 2.0));
    Activate(m_second);
    TriggerCommand(ID_TOOLS);
    CSplitFrame* student = m_tools->StudentWindow();
    CSplitFrame* model = m_tools->ModelWindow();
    ASSERT_TRUE(student && model);
    ISynthePageLink* synthe = Link<ISynthePageLink>();
    ASSERT_NE(synthe, nullptr);
    // One Fo parameter segment in each window, told apart by their values.
    for (const auto& [window, value] : {std::pair{student, 150}, std::pair{model, 260}}) {
        SEGMENTITEM segment;
        segment.Type = SEGMENT_FZERO;
        segment.StartSampleIndex = 1000;
        segment.EndSampleIndex = 20000;
        segment.StartValue = segment.EndValue = value;
        synthe->SynthesisSegments(DocOf(window)).segments = {segment};
    }
    ASSERT_EQ(DocOf(student).m_audio.m_nSpeed, 100);
    const struct {
        CSplitFrame* window;
        int button;
        int value;
    } cases[] = {{student, IDC_TOOLS_SLOW_STUDENT, 150}, {model, IDC_TOOLS_SLOW_MODEL, 260}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        RecordingResynthesis resynthesis;
        Click(m_tools, c.button);
        const ResynthesisRequest& r = resynthesis.played;
        EXPECT_EQ(r.document, &DocOf(c.window));
        EXPECT_EQ(r.begin, 0u);
        EXPECT_EQ(r.end, DocOf(c.window).m_audio.m_nValidFrames);
        EXPECT_EQ(r.speedPercent, 100);
        ASSERT_NE(r.segments, nullptr);
        ASSERT_EQ(r.segments->size(), 1u);
        EXPECT_EQ((*r.segments)[0].StartValue, c.value);
    }
    // Play does not resynthesise.
    RecordingResynthesis resynthesis;
    const QString played = QDir(m_dir).filePath(QStringLiteral("plain.wav"));
    qv::SelectOutputDevice(QStringLiteral("file:") + played);
    Click(m_tools, IDC_TOOLS_PLAY_STUDENT);
    EXPECT_EQ(resynthesis.played.document, nullptr);
    EXPECT_NEAR(PlayedFrames(played), 2.0 * 22050, 0.02 * 22050);
}

// Segment (1269) draws the spectral change curve of the window in front over its waveform: a
// spectrogram switched on with Spectro (1658) goes, and the box is unticked with it.
TEST_F(LessonWindowsTest, ToolsSegmentTurnsTheSpectrogramOff)
{
    Activate(m_first);
    OpenByMenu(MakeSound(QStringLiteral("long.wav"), 220.0, 1.0));
    TriggerCommand(ID_TOOLS);
    CSplitFrame* window = m_frame->MDIGetActive();
    ASSERT_NE(window, nullptr);
    CQuavelonView* pane = window->GetAnalysisView();
    auto* spectro = m_tools->findChild<QCheckBox*>(QStringLiteral("IDC_%1").arg(IDC_TOOLS_SPECTRO));
    ASSERT_NE(spectro, nullptr);
    if (!spectro->isChecked())
        Click(m_tools, IDC_TOOLS_SPECTRO);
    ASSERT_TRUE(spectro->isChecked());
    ASSERT_EQ(pane->SpectroMode, 1);
    const uint32_t frames = DocOf(window).m_audio.m_nValidFrames;
    ASSERT_TRUE(DocOf(window).m_audio.SegmentationMarks.empty());
    Click(m_tools, IDC_TOOLS_SEGMENT);
    // A free mark at each end of the range: here, without a selection, the whole sound.
    const std::vector<SEGMENTATION>& marks = DocOf(window).m_audio.SegmentationMarks;
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].position, 0);
    EXPECT_EQ(uint32_t(marks[1].position), frames);
    EXPECT_EQ(marks[0].layer, -1);
    EXPECT_EQ(marks[1].layer, -1);
    EXPECT_EQ(pane->SpectroMode, 0);
    EXPECT_FALSE(spectro->isChecked());
    EXPECT_EQ(m_tools->m_bSpectro, 0);
    EXPECT_FALSE(pane->m_featureArrays[0].empty());
}

// The Tools page's speed slider sets the speed of the window in front, which Slow plays at; Align
// cuts the student's sound to the repetition's length.
TEST_F(LessonWindowsTest, ToolsSpeedSliderSetsTheDocumentsSpeedAndAlignCutsTheStudentsSound)
{
    // The student window holds a 4 s sound; the window in front when the page is entered is the model.
    Activate(m_first);
    OpenByMenu(MakeSound(QStringLiteral("long.wav"), 220.0, 4.0));
    Activate(m_second);
    TriggerCommand(ID_TOOLS);
    CSplitFrame* student = m_tools->StudentWindow();
    CSplitFrame* model = m_tools->ModelWindow();
    ASSERT_EQ(student, m_first);
    ASSERT_EQ(model, m_second);
    ASSERT_EQ(DocOf(student).m_audio.m_nValidFrames, 4u * 22050u);
    Activate(student);
    auto* speed = m_tools->findChild<QSlider*>(QStringLiteral("IDC_%1").arg(IDC_TOOLS_SPEED));
    auto* speedText = m_tools->findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(IDC_TOOLS_SPEED_TEXT));
    ASSERT_TRUE(speed && speedText);
    // The bottom of the slider: the highest speed, 200 %.
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QApplication::sendEvent(speed, &home);
    ASSERT_EQ(speed->value(), speed->minimum());
    const int percent = m_tools->m_nSpeedMax - speed->value();
    ASSERT_EQ(percent, 200);
    EXPECT_EQ(DocOf(student).m_audio.m_nSpeed, percent);
    EXPECT_EQ(speedText->text(), QStringLiteral("%1 %").arg(percent));
    EXPECT_EQ(DocOf(model).m_audio.m_nSpeed, 100);
    // Slow plays the student's 4 s at that speed.
    const QString played = QDir(m_dir).filePath(QStringLiteral("slow.wav"));
    qv::SelectOutputDevice(QStringLiteral("file:") + played);
    Click(m_tools, IDC_TOOLS_SLOW_STUDENT);
    EXPECT_NEAR(HeardFrames(played), 4.0 * 22050 * 100 / percent, 0.1 * 22050);

    // With a selection dragged on the student's pane, Play and Slow play the selection only.
    CQuavelonView* pane = student->GetAnalysisView();
    ASSERT_NE(pane, nullptr);
    const int y = pane->height() / 2;
    const int x1 = pane->width() / 4, x2 = pane->width() / 2;
    for (const auto& [type, x, buttons] :
         {std::tuple{QEvent::MouseButtonPress, x1, Qt::LeftButton}, std::tuple{QEvent::MouseMove, (x1 + x2) / 2, Qt::LeftButton},
          std::tuple{QEvent::MouseMove, x2, Qt::LeftButton}, std::tuple{QEvent::MouseButtonRelease, x2, Qt::NoButton}}) {
        QMouseEvent e(type, QPointF(x, y), pane->mapToGlobal(QPointF(x, y)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::MouseButtons(buttons),
                      Qt::NoModifier);
        QApplication::sendEvent(pane, &e);
    }
    uint32_t begin = 0, end = 0;
    DocOf(student).m_audio.GetViewSelection(begin, end);
    ASSERT_LT(begin, end);
    ASSERT_LT(end - begin, 2u * 22050u);
    const QString playedSelection = QDir(m_dir).filePath(QStringLiteral("selection.wav"));
    qv::SelectOutputDevice(QStringLiteral("file:") + playedSelection);
    Click(m_tools, IDC_TOOLS_PLAY_STUDENT);
    EXPECT_NEAR(PlayedFrames(playedSelection), double(end - begin), 0.02 * 22050);
    const QString slowSelection = QDir(m_dir).filePath(QStringLiteral("slow-selection.wav"));
    qv::SelectOutputDevice(QStringLiteral("file:") + slowSelection);
    Click(m_tools, IDC_TOOLS_SLOW_STUDENT);
    EXPECT_NEAR(HeardFrames(slowSelection), double(end - begin) * 100 / percent, 0.05 * 22050);

    // Align keeps the first m_nRepeatSeconds of the student's sound.
    Click(m_tools, IDC_TOOLS_ALIGN);
    EXPECT_EQ(DocOf(student).m_audio.m_nValidFrames, uint32_t(m_tools->m_nRepeatSeconds) * 22050u);
    EXPECT_FALSE(m_tools->m_anAlignPath.empty());
    EXPECT_TRUE(DocOf(student).IsModified());
}

// The repetition recorded by Tools > Record is a new sound: each question about its changes (File >
// Open, closing the window) names it as the window's title does, never the file it replaced. Cancel
// keeps it.
TEST_F(LessonWindowsTest, TheQuestionsAboutAToolsRecordDoNotNameTheFileItReplaced)
{
    TriggerCommand(ID_TOOLS);
    CSplitFrame* student = m_tools->StudentWindow();
    ASSERT_EQ(student, m_first);
    CQuavelonDoc& doc = DocOf(student);
    const QString oldName = QFileInfo(m_soundA).fileName();
    ASSERT_FALSE(doc.IsModified());
    const QString input = QDir(m_dir).filePath(QStringLiteral("repeat.wav"));
    ASSERT_TRUE(testkit::WriteWave16(input.toStdString(), testkit::Sine(500.0, 3.5, 22050), 22050));
    qv::SelectInputDevice(QStringLiteral("file:") + input);
    Click(m_tools, IDC_TOOLS_RECORD);
    ASSERT_TRUE(doc.IsModified());
    const QByteArray take = SamplesOf(doc);
    Activate(student);
    const struct {
        const char* asker;
        std::function<void()> ask;
    } askers[] = {
        {"File > Open",
         [this] {
             m_answers.push_back(m_soundC); // the file is chosen first, then the question comes
             TriggerCommand(ID_FILE_OPEN);
         }},
        {"close", [student] { EXPECT_FALSE(student->close()); }},
    };
    for (const auto& a : askers) {
        SCOPED_TRACE(a.asker);
        qv::MessageLog::Clear();
        qv::MessageLog::QueueAnswer(qv::IDCANCEL);
        a.ask();
        Settle();
        ASSERT_EQ(qv::MessageLog::Messages().size(), 1) << qPrintable(qv::MessageLog::Messages().join(u'|'));
        const QString question = qv::MessageLog::Messages().front();
        EXPECT_TRUE(question.startsWith(QStringLiteral("The sound Recording has been modified.")))
            << qPrintable(question);
        EXPECT_FALSE(question.contains(oldName)) << qPrintable(question);
        // Cancel: the repetition stays, unsaved.
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(SamplesOf(doc), take);
    }
}

namespace {

// What is stamped on a sound, read back after each step: a layer segment (seconds, to the
// millisecond of its time texts), a boundary mark, a highlight, a contour, a text item, a Fo range.
struct LabStamps {
    double segmentStart = 0, segmentEnd = 0;
    int32_t boundary = 0, highlightStart = 0, highlightEnd = 0, contourStart = 0, contourEnd = 0, text = 0,
            foStart = 0, foEnd = 0;
    bool operator==(const LabStamps&) const = default;
};

void PrintTo(const LabStamps& s, std::ostream* os)
{
    *os << "segment " << s.segmentStart << "-" << s.segmentEnd << ", boundary " << s.boundary << ", highlight "
        << s.highlightStart << "-" << s.highlightEnd << ", contour " << s.contourStart << "-" << s.contourEnd
        << ", text " << s.text << ", Fo range " << s.foStart << "-" << s.foEnd;
}

// One of each kind over samples 4000 .. 5000 (0.5 .. 0.625 s at 8 kHz).
void StampLab(CQuavelonDoc& doc)
{
    CAudioBuffer& audio = doc.m_audio;
    audio.LayerTables[0].RemoveAll();
    audio.LayerTables[0].Add(
        MakeSegment(0, QStringLiteral("word"), QStringLiteral("0.500"), QStringLiteral("0.625"), QStringLiteral("M")));
    if (CWaveView* layers = doc.LayerView())
        layers->ResortLayers();
    audio.SegmentationMarks = {{4000, 1, 0, -1, -1, 0}};
    HIGHLIGHT h;
    h.Name = QStringLiteral("stress");
    h.StartIndex = 4000;
    h.EndIndex = 5000;
    audio.m_highlights = {h};
    SEGMENTITEM contour;
    contour.Type = SEGMENT_CONTOUR0;
    contour.StartSampleIndex = 4000;
    contour.EndSampleIndex = 5000;
    audio.m_contours = {contour};
    TEXTITEM text;
    text.SampleIndex = 4000;
    text.Text = QStringLiteral("H*");
    audio.m_textItems = {text};
    TRACKINGSELECTION range = audio.m_globalSettings;
    range.StartIndex = 4000;
    range.EndIndex = 5000;
    audio.m_trackingSelections = {range};
}

LabStamps ReadLab(CQuavelonDoc& doc)
{
    const CAudioBuffer& audio = doc.m_audio;
    LabStamps s;
    if (audio.LayerTables[0].GetSize() == 1) {
        s.segmentStart = std::round(ReadTimeText(audio.LayerTables[0][0].start) * 1000) / 1000;
        s.segmentEnd = std::round(ReadTimeText(audio.LayerTables[0][0].end) * 1000) / 1000;
    }
    if (audio.SegmentationMarks.size() == 1)
        s.boundary = audio.SegmentationMarks[0].position;
    if (audio.m_highlights.size() == 1) {
        s.highlightStart = audio.m_highlights[0].StartIndex;
        s.highlightEnd = audio.m_highlights[0].EndIndex;
    }
    if (audio.m_contours.size() == 1) {
        s.contourStart = audio.m_contours[0].StartSampleIndex;
        s.contourEnd = audio.m_contours[0].EndSampleIndex;
    }
    if (audio.m_textItems.size() == 1)
        s.text = audio.m_textItems[0].SampleIndex;
    if (audio.m_trackingSelections.size() == 1) {
        s.foStart = audio.m_trackingSelections[0].StartIndex;
        s.foEnd = audio.m_trackingSelections[0].EndIndex;
    }
    return s;
}

// A drag over a window's analysis pane from sample `from` to sample `to`.
void DragInPane(CQuavelonView& view, uint32_t from, uint32_t to)
{
    const PaneGeometry& g = view.Geometry();
    const auto x = [&](uint32_t sample) { return view.SampleToPixel(sample) + g.LeftMargin - g.ScrollOffset; };
    const int y = view.height() / 2;
    const auto mouse = [&](QEvent::Type type, Qt::MouseButton button, int px, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(px, y), view.mapToGlobal(QPointF(px, y)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    };
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, x(from), Qt::LeftButton);
    mouse(QEvent::MouseMove, Qt::NoButton, (x(from) + x(to)) / 2, Qt::LeftButton);
    mouse(QEvent::MouseMove, Qt::NoButton, x(to), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, x(to), Qt::NoButton);
    QApplication::processEvents();
}

} // namespace

// The lab's Insert makes room of the selection's length at its start and records into it: everything
// stamped after the start moves on with the sound, the other window keeps its own, and Edit > "Undo
// sound edit" gives back the sound and the stamps as they were before the Insert.
TEST_F(LessonWindowsTest, LabInsertMovesTheStampsAndTheUndoTakesItBack)
{
    EnterLabAndLoad(WriteLesson());
    RecordFromFile();
    Click(m_lab, IDC_LAB_REC);
    ASSERT_EQ(m_lab->m_lesson.GetLastTake(0), 1);
    CSplitFrame* studentFrame = m_lab->m_pStudentFrame;
    CSplitFrame* modelFrame = m_lab->m_pModelFrame;
    ASSERT_NE(studentFrame, nullptr);
    ASSERT_NE(modelFrame, nullptr);
    CQuavelonDoc& student = DocOf(studentFrame);
    CQuavelonDoc& model = DocOf(modelFrame);
    ASSERT_NE(&student, &model);
    Activate(studentFrame);
    ASSERT_GE(student.m_audio.m_nValidFrames, 6000u);
    StampLab(student);
    StampLab(model);
    const LabStamps before = ReadLab(student);
    const LabStamps modelBefore = ReadLab(model);
    const QByteArray samplesBefore = SamplesOf(student);
    const QByteArray modelSamples = SamplesOf(model);
    const uint32_t frames = student.m_audio.m_nValidFrames;

    DragInPane(*studentFrame->GetAnalysisView(), 1000, 2000);
    uint32_t b = 0, e = 0;
    student.m_audio.GetViewSelection(b, e);
    ASSERT_LT(b, e);
    ASSERT_LT(e, 4000u);
    qv::MessageLog::Clear();
    Click(m_lab, IDC_LAB_INSERT);
    EXPECT_TRUE(qv::MessageLog::Messages().filter(QStringLiteral("No block")).isEmpty());
    const int64_t by = int64_t(student.m_audio.m_nValidFrames) - int64_t(frames);
    // The room has the selection's length (to the pixel the selection was drawn to).
    CQuavelonView* pane = studentFrame->GetAnalysisView();
    const int64_t perPixel = std::abs(int64_t(pane->PixelToSample(101)) - int64_t(pane->PixelToSample(100))) + 1;
    ASSERT_NEAR(double(by), double(e - b), double(perPixel));
    ASSERT_GT(by, 0);
    LabStamps expected = before;
    for (int32_t* p : {&expected.boundary, &expected.highlightStart, &expected.highlightEnd, &expected.contourStart,
                       &expected.contourEnd, &expected.text, &expected.foStart, &expected.foEnd})
        *p += int32_t(by);
    expected.segmentStart = 0.5 + double(by) / kRate;
    expected.segmentEnd = 0.625 + double(by) / kRate;
    LabStamps after = ReadLab(student);
    EXPECT_NEAR(after.segmentStart, expected.segmentStart, 0.0011);
    EXPECT_NEAR(after.segmentEnd, expected.segmentEnd, 0.0011);
    after.segmentStart = expected.segmentStart;
    after.segmentEnd = expected.segmentEnd;
    EXPECT_EQ(after, expected);
    // The sound that was selected follows the take, kept whole.
    const qsizetype w = qsizetype(student.m_audio.FrameWidth());
    EXPECT_EQ(SamplesOf(student).mid(qsizetype(e + by) * w, 200 * w), samplesBefore.mid(qsizetype(e) * w, 200 * w));
    // The other window holds what it held.
    EXPECT_EQ(ReadLab(model), modelBefore);
    EXPECT_EQ(SamplesOf(model), modelSamples);

    // Edit > "Undo sound edit": the sound and every stamp as before the Insert.
    TriggerCommand(ID_EDIT_SAMPLES_UNDO);
    EXPECT_EQ(student.m_audio.m_nValidFrames, frames);
    EXPECT_EQ(SamplesOf(student), samplesBefore);
    EXPECT_EQ(ReadLab(student), before);
    EXPECT_EQ(ReadLab(model), modelBefore);
}

namespace {

// A resynthesis service that keeps every request with a copy of its parameter segments (the caller's
// list may be gone once the request has been answered).
class KeptResynthesis final : public IResynthesisService {
public:
    KeptResynthesis() : m_replaced(&ResynthesisService()) { SetResynthesisService(this); }
    ~KeptResynthesis() override { SetResynthesisService(m_replaced); }
    KeptResynthesis(const KeptResynthesis&) = delete;
    KeptResynthesis& operator=(const KeptResynthesis&) = delete;

    bool Available() const override { return true; }
    bool Play(const ResynthesisRequest& r) override
    {
        requests.push_back(r);
        segments.push_back(r.segments ? *r.segments : std::vector<SEGMENTITEM>{});
        requests.back().segments = nullptr;
        return true;
    }
    bool Stop() override { return true; }
    bool SaveSpeech(const ResynthesisRequest&, const QString&) override { return true; }

    std::vector<ResynthesisRequest> requests;
    std::vector<std::vector<SEGMENTITEM>> segments;

private:
    IResynthesisService* m_replaced;
};

SEGMENTITEM FoSegment(int32_t begin, int32_t end, int value)
{
    SEGMENTITEM s;
    s.Type = SEGMENT_FZERO;
    s.StartSampleIndex = begin;
    s.EndSampleIndex = end;
    s.StartValue = s.EndValue = value;
    return s;
}

bool HoldsFoValue(const std::vector<SEGMENTITEM>& segments, int value)
{
    return std::any_of(segments.begin(), segments.end(),
                       [value](const SEGMENTITEM& s) { return s.Type == SEGMENT_FZERO && s.StartValue == value; });
}

// A drag over the waveform strip of a layer pane, from x1 to x2 at the strip's middle.
void DragOnStrip(CWaveView* pane, int x1, int x2)
{
    const QRect strip = pane->m_geometry.Strip();
    const int y = strip.center().y();
    for (const auto& [type, x, buttons] :
         {std::tuple{QEvent::MouseButtonPress, x1, Qt::LeftButton}, std::tuple{QEvent::MouseMove, (x1 + x2) / 2, Qt::LeftButton},
          std::tuple{QEvent::MouseMove, x2, Qt::LeftButton}, std::tuple{QEvent::MouseButtonRelease, x2, Qt::NoButton}}) {
        QMouseEvent e(type, QPointF(x, y), pane->mapToGlobal(QPointF(x, y)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::MouseButtons(buttons),
                      Qt::NoModifier);
        QApplication::sendEvent(pane, &e);
    }
}

} // namespace

// Listen (1737), Play (1736, the take), Synthe (1717), Morph (1755) and the bar's Play (1854) and
// Analyze (1861) play through the resynthesis at the lab's speed, by the method of the Align page's
// buttons (here "Phase", 1886), with the window's parameter segments: Listen the range the model pane
// shows, Play the student layer pane's selection (the whole take without one), Synthe the layer
// pane's selection of the window in front.
TEST_F(LessonWindowsTest, TheLabsPlaybacksGoThroughTheResynthesisWithTheAlignMethodAndTheWindowsSegments)
{
    m_frame->SetActivePage(PAGE_ALIGN);
    Settle();
    QWidget* align = m_frame->GetPage(PAGE_ALIGN);
    ASSERT_NE(align, nullptr);
    Click(align, 1886);
    EnterLabAndLoad(WriteLesson(1));
    CSplitFrame* modelFrame = m_lab->m_pModelFrame;
    CSplitFrame* studentFrame = m_lab->m_pStudentFrame;
    ASSERT_TRUE(modelFrame && studentFrame);
    CQuavelonDoc& model = DocOf(modelFrame);
    CQuavelonDoc& student = DocOf(studentFrame);
    // The speed slider at its top: 200 %.
    auto* speed = m_lab->findChild<QSlider*>(QStringLiteral("IDC_%1").arg(IDC_LAB_SPEED));
    ASSERT_NE(speed, nullptr);
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(speed, &end);
    Settle();
    ASSERT_EQ(model.m_audio.m_nSpeed, 200);
    // The take of item 0 in the student window; one Fo parameter segment in each window.
    Click(m_lab, IDC_LAB_TAKE1);
    ASSERT_EQ(m_lab->m_nShownTake, 1);
    const uint32_t takeFrames = student.m_audio.m_nValidFrames;
    ASSERT_EQ(takeFrames, 800u);
    ISynthePageLink* synthe = Link<ISynthePageLink>();
    ASSERT_NE(synthe, nullptr);
    synthe->SynthesisSegments(model).segments = {FoSegment(100, 3000, 260)};
    synthe->SynthesisSegments(student).segments = {FoSegment(50, 700, 150)};

    KeptResynthesis resynthesis;
    const auto expect = [&](const char* what, CQuavelonDoc& doc, uint32_t begin, uint32_t endFrame, int value) {
        SCOPED_TRACE(what);
        ASSERT_FALSE(resynthesis.requests.empty());
        const ResynthesisRequest& r = resynthesis.requests.back();
        EXPECT_EQ(r.document, &doc);
        EXPECT_EQ(r.begin, begin);
        EXPECT_EQ(r.end, endFrame);
        EXPECT_EQ(r.speedPercent, 200);
        EXPECT_EQ(ResynthesisSettingsOf(r).m_nSpeedMethod, RESYNTH_PHASE);
        EXPECT_TRUE(HoldsFoValue(resynthesis.segments.back(), value));
    };
    // Listen: the model item, [0, 4000) as the model pane shows it.
    Click(m_lab, IDC_LAB_LISTEN);
    expect("Listen", model, 0, 4000, 260);
    EXPECT_EQ(m_frame->MDIGetActive(), modelFrame);
    // Play: the whole take, without a selection in the student's lower pane.
    studentFrame->GetLayerView()->ClearSelection();
    Click(m_lab, IDC_LAB_PLAY_TAKE);
    expect("Play take", student, 0, takeFrames, 150);
    EXPECT_EQ(m_frame->MDIGetActive(), studentFrame);
    // Morph: the take with its morphing.
    Click(m_lab, IDC_LAB_MORPH);
    expect("Morph", student, 0, takeFrames, 150);
    // Morph is the Synthesis page's Synthe: it plays the window in front, here the model's item as
    // its pane shows it, with the model's own segments.
    Activate(modelFrame);
    Click(m_lab, IDC_LAB_MORPH);
    expect("Morph on the model", model, 0, 4000, 260);
    EXPECT_EQ(m_frame->MDIGetActive(), modelFrame);
    Activate(studentFrame);

    // A selection dragged over the student's waveform strip: the bar's Play plays only that.
    CWaveView* pane = studentFrame->GetLayerView();
    const QRect strip = pane->m_geometry.Strip();
    DragOnStrip(pane, strip.left() + strip.width() / 4, strip.left() + strip.width() / 2);
    Settle();
    ASSERT_TRUE(pane->m_bSelectionActive);
    const uint32_t selBegin = std::min(pane->m_nSelectionBegin, pane->m_nSelectionEnd);
    const uint32_t selEnd = std::max(pane->m_nSelectionBegin, pane->m_nSelectionEnd);
    ASSERT_GT(selBegin, 0u);
    ASSERT_LT(selEnd, takeFrames);
    ASSERT_LT(selBegin, selEnd);
    auto* bar = m_frame->findChild<CDialogBar_ZRK*>();
    ASSERT_NE(bar, nullptr);
    bar->show();
    Settle();
    Click(bar, IDC_ZRK_PLAY);
    expect("bar Play", student, selBegin, selEnd, 150);
    // Back on the lab page, Synthe plays the selection of the window in front, the student's.
    m_frame->SetActivePage(PAGE_LANGUAGE_LAB);
    Settle();
    Activate(studentFrame);
    Click(m_lab, IDC_LAB_SYNTHE);
    expect("Synthe", student, selBegin, selEnd, 150);
    // The bar's Analyze: the page's item range (that of the record shown last, the take) in the
    // model window, the Synthesis page's source.
    const size_t before = resynthesis.requests.size();
    ASSERT_EQ(m_lab->m_nItemStart, 0);
    ASSERT_EQ(m_lab->m_nItemEnd, int32_t(takeFrames));
    Click(bar, IDC_ZRK_ANALYZE);
    ASSERT_EQ(resynthesis.requests.size(), before + 1);
    expect("bar Analyze", model, 0, takeFrames, 260);
}

// Listen and Play are heard through the resynthesis: at 50 % the model item and the take last twice
// as long on the output device.
TEST_F(LessonWindowsTest, ListenAndPlayAreHeardAtTheLabsSpeed)
{
    EnterLabAndLoad(WriteLesson(1));
    auto* speed = m_lab->findChild<QSlider*>(QStringLiteral("IDC_%1").arg(IDC_LAB_SPEED));
    ASSERT_NE(speed, nullptr);
    // From the top (200 %) fifteen page steps of 10 down: 50 %.
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(speed, &end);
    while (speed->value() > 50) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        QApplication::sendEvent(speed, &down);
    }
    Settle();
    ASSERT_EQ(DocOf(m_lab->m_pModelFrame).m_audio.m_nSpeed, 50);
    const QString played = QDir(m_dir).filePath(QStringLiteral("listen.wav"));
    qv::SelectOutputDevice(QStringLiteral("file:") + played);
    Click(m_lab, IDC_LAB_LISTEN);
    EXPECT_NEAR(HeardFrames(played), 2 * 4000, 600);
    Click(m_lab, IDC_LAB_TAKE1);
    const QString take = QDir(m_dir).filePath(QStringLiteral("take.wav"));
    qv::SelectOutputDevice(QStringLiteral("file:") + take);
    Click(m_lab, IDC_LAB_PLAY_TAKE);
    EXPECT_NEAR(HeardFrames(take), 2 * 800, 400);
}

// File > "Save Qv2" without a lesson says why nothing is saved and asks for no file; with a lesson
// it asks for the file and writes it.
TEST_F(LessonWindowsTest, SaveQv2WithoutALessonSaysThereIsNothingToSave)
{
    const auto asked = m_requests.size();
    TriggerCommand(ID_LESSON_SAVE);
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_EQ(qv::MessageLog::Messages().front(), QString::fromLatin1(kNoLessonToSave));
    EXPECT_EQ(m_requests.size(), asked);

    EnterLabAndLoad(WriteLesson());
    qv::MessageLog::Clear();
    const QString saved = QDir(m_dir).filePath(QStringLiteral("saved.qv2"));
    m_answers.push_back(saved);
    m_frame->SetActivePage(PAGE_TRANSFER);
    Settle();
    TriggerCommand(ID_LESSON_SAVE);
    EXPECT_TRUE(QFileInfo::exists(saved));
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'|'));
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_LANGUAGE_LAB);
}

// Every handler of the Tools page that works in the model or the student window brings it in front
// titled "Model" or "Student"; Set (1464) carries the page's tool tip "Test".
TEST_F(LessonWindowsTest, ToolsNamesTheModelAndStudentWindowsAndSetSaysTest)
{
    TriggerCommand(ID_TOOLS);
    CSplitFrame* student = m_tools->StudentWindow();
    CSplitFrame* model = m_tools->ModelWindow();
    ASSERT_TRUE(student && model);
    qv::SelectOutputDevice(QStringLiteral("file:") + QDir(m_dir).filePath(QStringLiteral("tools.wav")));
    Click(m_tools, IDC_TOOLS_PLAY_STUDENT);
    EXPECT_EQ(m_frame->MDIGetActive(), student);
    EXPECT_EQ(student->windowTitle(), QStringLiteral("Student"));
    Click(m_tools, IDC_TOOLS_PLAY_MODEL);
    EXPECT_EQ(m_frame->MDIGetActive(), model);
    EXPECT_EQ(model->windowTitle(), QStringLiteral("Model"));
    auto* set = m_tools->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(IDC_TOOLS_SET));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->toolTip(), QStringLiteral("Test"));
}

namespace {

// The pane drawn afresh once a series of size changes has ended.
void DrawAfterResize(CQuavelonView& view)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 1300)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    view.RefreshPane();
    view.grab();
}

// The median of the Fo that the pane's columns [from, to) show; 0 when none is voiced.
int MedianColumnFo(CQuavelonView& view, int from, int to)
{
    std::vector<int> values;
    for (int i = from; i < to; ++i)
        if (const int fo = view.ScreenColumns()[size_t(i)].ColumnFZero; fo > 0)
            values.push_back(fo);
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// A Ctrl drag over the pane's spectrogram from its lowest row up to a third of its height, over the
// middle three fifths of the curve area: a harmonic selection rectangle over the lowest frequencies
// shown. Returns the columns it covers.
std::pair<int, int> DrawLowBandRectangle(CQuavelonView& view)
{
    const SpectroBand band = ComputeSpectroBand(view.Size, view.Position, view.CurveHeight(), view.CurveHeight(),
                                                view.SecondHarmonic != 0);
    EXPECT_GT(band.height, 3);
    const int w = view.CurveWidth();
    const int left = view.LeftMargin() + w / 5, right = view.LeftMargin() + w * 4 / 5;
    const int bottom = band.bottom - 1, top = band.bottom - 1 - band.height / 3;
    const auto mouse = [&view](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), view.mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::ControlModifier);
        QApplication::sendEvent(&view, &event);
    };
    mouse(QEvent::MouseButtonPress, QPoint(left, bottom), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint((left + right) / 2, (top + bottom) / 2), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(right, top), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(right, top), Qt::NoButton);
    view.RefreshPane();
    view.grab();
    return {w / 5 + 2, w * 4 / 5 - 2};
}

} // namespace

// The harmonic selection finds the Fo of a voice near 100 Hz in a small model window of the lab as in
// the same window maximised, for the whole sound and within a rectangle drawn over the lowest rows
// of the spectrogram: the analysis does not depend on the pane's size.
TEST_F(LessonWindowsTest, HarmonicSelectionFoDoesNotDependOnThePanesSize)
{
    // A one-item lesson: 2 s of a vowel at 100 Hz, then its limit.
    LESSONSOUND sound;
    sound.rate = 22050;
    const std::vector<int16_t> vowel = testkit::Vowel(100.0, {{700, 80}, {1200, 90}, {2600, 120}}, 2.5, 22050);
    sound.samples = QByteArray(reinterpret_cast<const char*>(vowel.data()), qsizetype(vowel.size() * 2));
    const QString lesson = QDir(m_dir).filePath(QStringLiteral("voice100.qv2"));
    QString error;
    ASSERT_TRUE(SaveLessonFile(lesson, sound, {Limit("LIMIT", 44100, 50000)}, {}, error)) << error.toStdString();
    EnterLabAndLoad(lesson);
    CSplitFrame* model = m_lab->m_pModelFrame;
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(DocOf(model).m_audio.m_nValidFrames, 44100u);
    Activate(model);
    // The Fo page's harmonic selection tab, its method chosen in the Global method list.
    m_frame->SetActivePage(PAGE_FZERO);
    Settle();
    auto* methods = m_frame->GetPage(PAGE_FZERO)->findChild<QComboBox*>(QStringLiteral("IDC_1645"));
    ASSERT_NE(methods, nullptr);
    methods->setCurrentIndex(2);
    emit methods->activated(2);
    Settle();
    ASSERT_EQ(DocOf(model).m_audio.m_globalSettings.FZeroTracking, 2);
    CQuavelonView& pane = *model->GetAnalysisView();
    const struct {
        const char* window;
        QSize size;
    } cases[] = {{"small", QSize(520, 330)}, {"maximised", QSize()}};
    QSize smallPane;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        if (c.size.isValid()) {
            model->showNormal();
            model->resize(c.size);
        } else {
            model->showMaximized();
        }
        DrawAfterResize(pane);
        if (c.size.isValid()) {
            smallPane = pane.size();
        } else {
            EXPECT_GT(pane.width(), smallPane.width() * 3 / 2);
            EXPECT_GT(pane.height(), smallPane.height() * 3 / 2);
        }
        // The whole sound's setting, then a rectangle over the lowest rows (those of the case before
        // go first).
        DocOf(model).m_audio.m_trackingSelections.clear();
        pane.RefreshPane();
        pane.grab();
        EXPECT_NEAR(MedianColumnFo(pane, pane.CurveWidth() / 5, pane.CurveWidth() * 4 / 5), 100, 5);
        const auto [from, to] = DrawLowBandRectangle(pane);
        ASSERT_FALSE(DocOf(model).m_audio.m_trackingSelections.empty());
        const TRACKINGSELECTION& drawn = DocOf(model).m_audio.m_trackingSelections.back();
        EXPECT_EQ(drawn.FZeroTracking, 2);
        EXPECT_LE(drawn.BottomFrequency, 100);
        EXPECT_GE(drawn.TopFrequency, 200);
        EXPECT_NEAR(MedianColumnFo(pane, from, to), 100, 5);
    }
}

// The lab bar's Spectro check gives the window in front a short-window spectrum of 128 points, of
// order 7: the size and its order change together.
TEST_F(LessonWindowsTest, TheBarsSpectroGivesASpectrumOf128PointsOfOrder7)
{
    EnterLabAndLoad(WriteLesson());
    CSplitFrame* model = m_lab->m_pModelFrame;
    ASSERT_NE(model, nullptr);
    auto* bar = m_frame->findChild<CDialogBar_ZRK*>();
    ASSERT_NE(bar, nullptr);
    bar->show();
    Settle();
    Activate(model);
    Click(bar, IDC_ZRK_SPECTRO);
    EXPECT_EQ(DocOf(model).m_audio.m_nSpectrumSize, 128u);
    EXPECT_EQ(DocOf(model).m_audio.m_nSpectrumSizeLog2, 7u);
    EXPECT_EQ(model->GetAnalysisView()->SpectroMode, 1);
}

// The lab bar's Spectro narrows the short-window spectrum to 128 points for the spectrogram; the
// harmonic selection Fo of the model pane still finds a low voice (at 22050 Hz a 128-point bin is
// 172 Hz wide, so a Fo measured on it would read two to four times too high). Two voices, other
// formants, the method chosen before the check is ticked.
TEST_F(LessonWindowsTest, TheBarsSpectroLeavesTheHarmonicSelectionFoOfALowVoice)
{
    const struct {
        double fo;
        std::vector<testkit::Formant> formants;
    } voices[] = {{100.0, {{700, 80}, {1200, 90}, {2600, 120}}}, {118.0, {{400, 60}, {2100, 110}, {2900, 150}}}};
    for (const auto& v : voices) {
        SCOPED_TRACE(v.fo);
        LESSONSOUND sound;
        sound.rate = 22050;
        const std::vector<int16_t> vowel = testkit::Vowel(v.fo, v.formants, 2.5, 22050);
        sound.samples = QByteArray(reinterpret_cast<const char*>(vowel.data()), qsizetype(vowel.size() * 2));
        const QString lesson = QDir(m_dir).filePath(QStringLiteral("voice%1.qv2").arg(int(v.fo)));
        QString error;
        ASSERT_TRUE(SaveLessonFile(lesson, sound, {Limit("LIMIT", 44100, 50000)}, {}, error)) << error.toStdString();
        EnterLabAndLoad(lesson);
        CSplitFrame* model = m_lab->m_pModelFrame;
        ASSERT_NE(model, nullptr);
        Activate(model);
        m_frame->SetActivePage(PAGE_FZERO);
        Settle();
        auto* methods = m_frame->GetPage(PAGE_FZERO)->findChild<QComboBox*>(QStringLiteral("IDC_1645"));
        ASSERT_NE(methods, nullptr);
        methods->setCurrentIndex(2);
        emit methods->activated(2);
        Settle();
        ASSERT_EQ(DocOf(model).m_audio.m_globalSettings.FZeroTracking, 2);
        auto* bar = m_frame->findChild<CDialogBar_ZRK*>();
        ASSERT_NE(bar, nullptr);
        bar->show();
        Settle();
        Activate(model);
        auto* spectro = bar->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(IDC_ZRK_SPECTRO));
        ASSERT_NE(spectro, nullptr);
        if (spectro->isChecked())
            Click(bar, IDC_ZRK_SPECTRO); // the voice before left it ticked
        Click(bar, IDC_ZRK_SPECTRO);
        Settle();
        ASSERT_TRUE(spectro->isChecked());
        ASSERT_EQ(DocOf(model).m_audio.m_nSpectrumSize, 128u);
        CQuavelonView& pane = *model->GetAnalysisView();
        DocOf(model).m_audio.m_trackingSelections.clear();
        DrawAfterResize(pane);
        ASSERT_EQ(pane.SpectroMode, 1);
        const int fo = MedianColumnFo(pane, pane.CurveWidth() / 5, pane.CurveWidth() * 4 / 5);
        EXPECT_NEAR(fo, v.fo, v.fo * 0.05);
        // A rectangle drawn over the lowest rows of the spectrogram keeps the same Fo.
        const auto [from, to] = DrawLowBandRectangle(pane);
        ASSERT_FALSE(DocOf(model).m_audio.m_trackingSelections.empty());
        EXPECT_EQ(DocOf(model).m_audio.m_trackingSelections.back().FZeroTracking, 2);
        EXPECT_NEAR(MedianColumnFo(pane, from, to), v.fo, v.fo * 0.05);
    }
}

// While Listen plays the model item, the student goes on: Next shows the next item, which keeps its
// own sound and length when the playback ends; Stop (1740) and Escape end the playback early; a
// close of the model window while it plays stops it and leaves the window and the lesson in place.
TEST_F(LessonWindowsTest, WhileListenPlaysNextStopEscapeAndACloseLeaveTheLessonWhole)
{
    EnterLabAndLoad(WriteLesson(1));
    CSplitFrame* modelFrame = m_lab->m_pModelFrame;
    ASSERT_NE(modelFrame, nullptr);
    CQuavelonDoc& model = DocOf(modelFrame);
    ASSERT_EQ(model.m_audio.m_nValidFrames, 4000u);
    const RECORD* item1 = m_lab->m_lesson.FindRecord(1, 0);
    ASSERT_NE(item1, nullptr);
    const uint32_t item1Frames = uint32_t(item1->end - item1->start);
    ASSERT_EQ(item1Frames, 2000u);

    // Next pressed while item 1 (4000 frames, 0.5 s) plays.
    const auto duringListen = [&](const char* name, std::function<void()> during) {
        const QString played = QDir(m_dir).filePath(QString::fromLatin1(name) + QStringLiteral(".wav"));
        qv::SelectOutputDevice(QStringLiteral("file:") + played);
        QTimer::singleShot(120, m_lab, during);
        Click(m_lab, IDC_LAB_LISTEN);
        Settle();
        return HeardFrames(played);
    };
    duringListen("next", [&] { Click(m_lab, IDC_LAB_NEXT); });
    EXPECT_EQ(m_lab->m_nCurrentItem, 1);
    EXPECT_EQ(model.m_audio.m_nValidFrames, item1Frames);
    EXPECT_EQ(SamplesOf(model).size(), qsizetype(item1Frames) * 2);
    // Listen again plays item 1 whole: 2000 frames.
    {
        const QString played = QDir(m_dir).filePath(QStringLiteral("item1.wav"));
        qv::SelectOutputDevice(QStringLiteral("file:") + played);
        Click(m_lab, IDC_LAB_LISTEN);
        EXPECT_NEAR(HeardFrames(played), double(item1Frames), 400);
    }
    Click(m_lab, IDC_LAB_PREV);
    ASSERT_EQ(m_lab->m_nCurrentItem, 0);
    ASSERT_EQ(model.m_audio.m_nValidFrames, 4000u);

    // Stop and Escape end the playback of the 4000 frames early.
    EXPECT_LT(duringListen("stop", [&] { Click(m_lab, IDC_LAB_STOP_TAKE); }), 3000);
    EXPECT_LT(duringListen("escape",
                           [&] {
                               QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                               QApplication::sendEvent(modelFrame->GetAnalysisView(), &esc);
                           }),
              3000);
    EXPECT_EQ(model.m_audio.m_nValidFrames, 4000u);

    // The model window asked to close while it plays: the playback stops, the window stays.
    const QPointer<CSplitFrame> kept = modelFrame;
    EXPECT_LT(duringListen("close", [&] { modelFrame->close(); }), 3000);
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(m_lab->m_pModelFrame, modelFrame);
    EXPECT_EQ(model.m_audio.m_nValidFrames, 4000u);
    // The lesson goes on: Next shows item 1.
    Click(m_lab, IDC_LAB_NEXT);
    EXPECT_EQ(m_lab->m_nCurrentItem, 1);
    EXPECT_EQ(model.m_audio.m_nValidFrames, item1Frames);
}

// A stereo model at 44.1 kHz whose file name is not ASCII, of one item: it loads, Listen plays the
// item through the resynthesis, Next and Prec change nothing and the windows name the lesson.
TEST_F(LessonWindowsTest, AStereoOneItemLessonWithANonAsciiNameLoadsAndPlays)
{
    constexpr uint32_t rate = 44100;
    LESSONSOUND sound;
    sound.rate = rate;
    sound.channels = 2;
    const int frames = rate;
    std::vector<int16_t> pcm(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
        pcm[size_t(i) * 2] = pcm[size_t(i) * 2 + 1] = int16_t(8000 * std::sin(2 * M_PI * 180.0 * i / rate));
    sound.samples = QByteArray(reinterpret_cast<const char*>(pcm.data()), qsizetype(pcm.size() * 2));
    const QString path = QDir(m_dir).filePath(QStringLiteral("leçon Ünterricht 日本.qv2"));
    QString error;
    ASSERT_TRUE(SaveLessonFile(path, sound, {Limit("LIMIT", 30000, 35000)}, {}, error)) << error.toStdString();
    EnterLabAndLoad(path);
    ASSERT_EQ(m_lab->m_lesson.CountModelItems(), 1);
    CQuavelonDoc& model = DocOf(m_lab->m_pModelFrame);
    EXPECT_EQ(model.m_audio.m_nChannels, 2u);
    EXPECT_EQ(model.m_audio.m_nValidFrames, 30000u);
    EXPECT_TRUE(m_lab->m_pModelFrame->windowTitle().contains(QStringLiteral("leçon Ünterricht 日本")))
        << m_lab->m_pModelFrame->windowTitle().toStdString();
    Click(m_lab, IDC_LAB_NEXT);
    Click(m_lab, IDC_LAB_PREV);
    EXPECT_EQ(m_lab->m_nCurrentItem, 0);
    EXPECT_EQ(model.m_audio.m_nValidFrames, 30000u);
    const QString played = QDir(m_dir).filePath(QStringLiteral("stereo.wav"));
    qv::SelectOutputDevice(QStringLiteral("file:") + played);
    Click(m_lab, IDC_LAB_LISTEN);
    EXPECT_NEAR(HeardFrames(played), 30000.0, 3000);
}

// A take recorded in a lesson lives only in the page until the lesson is saved: loading another
// lesson asks first. Cancel keeps the lesson and its take; Yes saves the lesson (with the take) to
// the file chosen and then loads the other; a lesson without new takes loads without a question.
TEST_F(LessonWindowsTest, LoadingAnotherLessonAsksAboutTakesNotSaved)
{
    const QString first = WriteLesson(0);
    const QString other = WriteLesson(1);
    EnterLabAndLoad(first);
    RecordFromFile();
    Click(m_lab, IDC_LAB_REC);
    ASSERT_EQ(m_lab->m_lesson.GetLastTake(0), 1);

    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDCANCEL);
    m_answers.push_back(other);
    Click(m_lab, IDC_LAB_LOAD);
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1u);
    EXPECT_EQ(qv::MessageLog::Messages()[0], QString::fromLatin1(kUnsavedTakes));
    EXPECT_EQ(m_lab->m_lesson.GetLastTake(0), 1);
    EXPECT_NE(m_lab->m_lesson.FindRecord(0, 1), nullptr);

    // Yes, then Cancel on the file dialog: nothing is written and the lesson stays.
    qv::MessageLog::QueueAnswer(qv::IDYES);
    m_answers.push_back(other);
    m_answers.push_back(QString());
    Click(m_lab, IDC_LAB_LOAD);
    EXPECT_EQ(m_lab->m_lesson.GetLastTake(0), 1);

    // Yes with a file: the lesson with its take is saved there, then the other lesson loads.
    const QString saved = QDir(m_dir).filePath(QStringLiteral("withtake.qv2"));
    qv::MessageLog::QueueAnswer(qv::IDYES);
    m_answers.push_back(other);
    m_answers.push_back(saved);
    Click(m_lab, IDC_LAB_LOAD);
    ASSERT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(m_lab->m_strLessonName, QStringLiteral("lesson1"));

    // Nothing recorded since: the saved lesson loads without a question and holds the take.
    qv::MessageLog::Clear();
    m_answers.push_back(saved);
    Click(m_lab, IDC_LAB_LOAD);
    EXPECT_TRUE(qv::MessageLog::Messages().empty());
    EXPECT_EQ(m_lab->m_strLessonName, QStringLiteral("withtake"));
    EXPECT_EQ(m_lab->m_lesson.GetLastTake(0), 1);
}

// The count-down before a take keeps the window answering: the student window closed during it, or
// Escape pressed while the take records, leave the program running and the lesson whole; a stopped
// take keeps its whole width, the rest silent.
TEST_F(LessonWindowsTest, ACloseDuringTheCountDownAndEscapeDuringATakeLeaveTheLessonWhole)
{
    EnterLabAndLoad(WriteLesson());
    RecordFromFile();
    auto* delay = m_lab->findChild<QSlider*>(QStringLiteral("IDC_%1").arg(IDC_LAB_DELAY));
    ASSERT_NE(delay, nullptr);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(delay, &right);
    ASSERT_EQ(m_lab->m_nDelay, 1);
    CPageLanguageLab::SetCountDownScaleForTest(0.4);
    const auto restore = qScopeGuard([] { CPageLanguageLab::SetCountDownScaleForTest(0.0); });

    // Escape 0.2 s into the 0.8 s take (after the 0.4 s count-down).
    QTimer::singleShot(600, m_lab, [this] {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(m_lab->m_pStudentFrame->GetAnalysisView(), &esc);
    });
    Click(m_lab, IDC_LAB_REC);
    ASSERT_EQ(m_lab->m_lesson.GetLastTake(0), 1);
    const RECORD* take = m_lab->m_lesson.FindRecord(0, 1);
    ASSERT_NE(take, nullptr);
    EXPECT_EQ(take->end - take->start, 6400);
    const auto* pcm = reinterpret_cast<const int16_t*>(take->sound.constData());
    const qsizetype n = take->sound.size() / 2;
    ASSERT_EQ(n, 6400);
    EXPECT_TRUE(std::all_of(pcm + 5000, pcm + n, [](int16_t v) { return v == 0; }));

    // The student window closed during the count-down.
    const QPointer<CSplitFrame> student = m_lab->m_pStudentFrame.data();
    QTimer::singleShot(100, m_lab, [student] {
        // The window's unsaved take is given up.
        qv::MessageLog::QueueAnswer(qv::IDNO);
        if (student)
            student->close();
    });
    Click(m_lab, IDC_LAB_REC);
    Settle();
    // The window went, and with it the take that was to be recorded into it.
    EXPECT_TRUE(student.isNull());
    EXPECT_EQ(m_lab->m_lesson.CountModelItems(), 2);
    EXPECT_EQ(m_lab->m_lesson.GetLastTake(0), 1);
    EXPECT_NE(m_lab->m_lesson.FindRecord(0, 1), nullptr);
    EXPECT_EQ(m_lab->m_nRecordLight, 0);
}

// The item slider moved by a key or a click beside its handle shows the item it names at once: the
// model window holds that item, so Listen and Rec work on the item the slider shows.
TEST_F(LessonWindowsTest, TheItemSliderMovedByAKeyShowsItsItem)
{
    EnterLabAndLoad(WriteLesson());
    auto* slider = m_lab->findChild<QSlider*>(QStringLiteral("IDC_%1").arg(IDC_LAB_ITEM_SLIDER));
    ASSERT_NE(slider, nullptr);
    ASSERT_EQ(slider->maximum(), 1);
    CQuavelonDoc& model = DocOf(m_lab->m_pModelFrame);
    ASSERT_EQ(model.m_audio.m_nValidFrames, 4000u);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(slider, &right);
    Settle();
    EXPECT_EQ(m_lab->m_nCurrentItem, 1);
    // Item 1 is [5000, 7000) of the lesson.
    EXPECT_EQ(model.m_audio.m_nValidFrames, 2000u);
    EXPECT_EQ(m_lab->m_nShownItem, 1);
    // A click on the groove left of the handle steps back to item 0.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    ASSERT_GT(handle.left(), 2);
    const QPoint at(handle.left() / 2, slider->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, slider->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(slider, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, slider->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(slider, &release);
    Settle();
    EXPECT_EQ(m_lab->m_nCurrentItem, 0);
    EXPECT_EQ(model.m_audio.m_nValidFrames, 4000u);
}

// Play (the take) pressed while Listen plays the model item: the item stops and the take is heard
// whole, after it.
TEST_F(LessonWindowsTest, PlayPressedWhileListenPlaysStopsTheItemAndPlaysTheTake)
{
    EnterLabAndLoad(WriteLesson(1));
    Click(m_lab, IDC_LAB_TAKE1);
    Click(m_lab, IDC_LAB_PREV);
    ASSERT_EQ(m_lab->m_lesson.FindRecord(0, 1)->end - m_lab->m_lesson.FindRecord(0, 1)->start, 800);
    const QString listened = QDir(m_dir).filePath(QStringLiteral("listened.wav"));
    const QString take = QDir(m_dir).filePath(QStringLiteral("take.wav"));
    qv::SelectOutputDevice(QStringLiteral("file:") + listened);
    QTimer::singleShot(100, m_lab, [&] {
        qv::SelectOutputDevice(QStringLiteral("file:") + take);
        Click(m_lab, IDC_LAB_PLAY_TAKE);
    });
    Click(m_lab, IDC_LAB_LISTEN);
    // The take's playback starts once the item's has ended.
    QElapsedTimer waited;
    waited.start();
    while (HeardFrames(take) < 600 && waited.elapsed() < 5000)
    {
        QEventLoop pause;
        QTimer::singleShot(20, &pause, &QEventLoop::quit);
        pause.exec();
    }
    Settle();
    EXPECT_LT(HeardFrames(listened), 3000);
    EXPECT_NEAR(HeardFrames(take), 800, 200);
    EXPECT_EQ(m_frame->MDIGetActive(), m_lab->m_pStudentFrame.data());
}
