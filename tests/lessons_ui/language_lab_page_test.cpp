// The language-lab page in the main frame: entering it arranges a model and a student window without
// closing unsaved work, a lesson file loads into items, takes are recorded from the program's input
// device (a file device here) and stored, and a saved lesson loads back.
#include <QApplication>
#include <QDir>
#include <QLineEdit>

#include "app/ui/link_registry.h"
#include "lessons/lesson_file.h"
#include "lessons/ui/page_language_lab.h"
#include "platform/wave_device.h"
#include "tests/common/frame_fixture.h"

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

class LanguageLabPageTest : public DocFrameTest {
public:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(1500, 950));
        m_page = m_frame->GetPageAs<CPageLanguageLab>(PAGE_LANGUAGE_LAB);
        ASSERT_NE(m_page, nullptr);
        CPageLanguageLab::SetCountDownScaleForTest(0.0);
        qv::MessageLog::Clear();
        qv::MessageLog::StartRecording();
    }
    void TearDown() override
    {
        qv::MessageLog::StopRecording();
        qv::SelectInputDevice(QString());
        DocFrameTest::TearDown();
    }
    // A lesson of two items (0.5 s and 0.25 s) of a noisy 16-bit sound at 8000 Hz.
    QString WriteLesson()
    {
        LESSONSOUND sound;
        sound.rate = kRate;
        sound.samples.resize(10000 * 2);
        uint32_t seed = 3;
        for (char& c : sound.samples) {
            seed = seed * 1103515245u + 12345u;
            c = char(seed >> 24);
        }
        const QString path = QDir(m_dir).filePath(QStringLiteral("lesson.qv2"));
        QString error;
        EXPECT_TRUE(
            SaveLessonFile(path, sound, {Limit("LIMIT", 4000, 5000), Limit("LIMIT", 7000, 8000)}, {}, error))
            << error.toStdString();
        return path;
    }
    CPageLanguageLab* m_page = nullptr;
};

} // namespace

TEST_F(LanguageLabPageTest, EnteringKeepsUnsavedWindowsAndSetsUpModelAndStudent)
{
    std::vector<CSplitFrame*> opened{m_split};
    for (int i = 0; i < 3; ++i)
        opened.push_back(m_frame->OpenSplitFrame());
    opened[1]->GetDocument()->SetModifiedFlag(TRUE); // unsaved work
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_LANGUAGE_LAB));
    QApplication::processEvents();
    std::vector<CSplitFrame*> open;
    for (CSplitFrame* f : m_frame->SplitFrames())
        if (!f->isHidden())
            open.push_back(f);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_NE(std::find(open.begin(), open.end(), opened[1]), open.end());
    ASSERT_NE(m_page->m_pModelFrame, nullptr);
    ASSERT_NE(m_page->m_pStudentFrame, nullptr);
    EXPECT_NE(m_page->m_pModelFrame, m_page->m_pStudentFrame);
    auto* password = qobject_cast<QLineEdit*>(m_page->Control(IDC_LAB_PASSWORD));
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
}

TEST_F(LanguageLabPageTest, LoadsItemsRecordsTakesAndSavesTheLesson)
{
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_LANGUAGE_LAB));
    // Recording without a lesson stores nothing.
    m_page->m_nDelay = 0;
    m_page->RecordTake();
    EXPECT_TRUE(
        qv::MessageLog::Messages().contains(QStringLiteral("Please load a model file (qv2 or wav format)")));
    EXPECT_TRUE(m_page->m_lesson.m_Records.empty());

    ASSERT_TRUE(m_page->LoadLessonFromPath(WriteLesson()));
    EXPECT_EQ(m_page->m_lesson.CountModelItems(), 2);
    EXPECT_EQ(m_page->m_pModelFrame->GetDocument()->m_audio.m_nValidFrames, 4000u);
    EXPECT_EQ(m_page->ShowPreviousItem(), 0);
    EXPECT_EQ(m_page->ShowNextItem(), 1);
    EXPECT_EQ(m_page->m_pModelFrame->GetDocument()->m_audio.m_nValidFrames, 2000u);
    EXPECT_EQ(m_page->ShowNextItem(), 0);

    // A take of item 1 is 1.6 times its length, recorded from the input device.
    const QString input = QDir(m_dir).filePath(QStringLiteral("input.wav"));
    ASSERT_TRUE(
        testkit::WriteWave16(input.toStdString(), testkit::HarmonicComplex(200.0, 1.0, kRate), kRate));
    qv::SelectInputDevice(QStringLiteral("file:") + input);
    m_page->RecordTake();
    ASSERT_EQ(m_page->m_lesson.GetLastTake(1), 1);
    const RECORD* take = m_page->m_lesson.FindRecord(1, 1);
    ASSERT_NE(take, nullptr);
    EXPECT_EQ(take->end - take->start, 3200);
    EXPECT_EQ(m_page->m_nRecordLight, 0);
    EXPECT_TRUE(m_page->Control(IDC_LAB_TAKE1)->isEnabled());
    EXPECT_FALSE(m_page->Control(IDC_LAB_TAKE1 + 1)->isEnabled());

    const QString saved = QDir(m_dir).filePath(QStringLiteral("saved.qv2"));
    ASSERT_TRUE(m_page->SaveLessonToPath(saved));
    ASSERT_TRUE(m_page->LoadLessonFromPath(saved));
    EXPECT_EQ(m_page->m_lesson.CountModelItems(), 2);
    EXPECT_EQ(m_page->m_lesson.GetLastTake(1), 1);

    m_page->m_nCurrentItem = 1;
    m_page->m_nSelectedTake = 1;
    m_page->DeleteSelectedTake();
    EXPECT_EQ(m_page->m_lesson.GetLastTake(1), 0);
}

TEST_F(LanguageLabPageTest, ABadLessonFileIsReportedAndTheProgramGoesOn)
{
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_LANGUAGE_LAB));
    ASSERT_TRUE(m_page->LoadLessonFromPath(WriteLesson()));
    const QString bad = QDir(m_dir).filePath(QStringLiteral("bad.qv2"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a data file");
    f.close();
    EXPECT_FALSE(m_page->LoadLessonFromPath(bad));
    ASSERT_FALSE(qv::MessageLog::Messages().isEmpty());
    EXPECT_TRUE(qv::MessageLog::Messages().back().startsWith(QStringLiteral("Error in ZRK file!")));
    EXPECT_EQ(m_page->m_lesson.CountModelItems(), 2); // the lesson shown stays
}
