// The language-lab page in the main frame: entering it arranges a model and a student window without
// closing unsaved work, a lesson file loads into items, takes are recorded from the program's input
// device (a file device here) and stored, and a saved lesson loads back.
#include <algorithm>
#include <array>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QSlider>
#include <QTextEdit>

#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/links/bookmark_link.h"
#include "app/ui/links/synthe_link.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "audio_io/ui/page_record.h"
#include "common/peer_tools.h"
#include "display/ui/comment_window.h"
#include "lessons/lesson_file.h"
#include "lessons/ui/dialog_bar_zrk.h"
#include "lessons/ui/page_language_lab.h"
#include "platform/speech_voices.h"
#include "platform/wave_device.h"
#include "synthesis/resynthesis_service.h"
#include "synthesis/ui/page_synthe.h"
#include "synthesis/ui/tts_speak.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/signal_kit.h"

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
    // A lesson of one item: 0.5 s of a 150 Hz harmonic sound followed by its limit.
    QString WriteToneLesson()
    {
        std::vector<int16_t> tone = testkit::HarmonicComplex(150.0, 0.5, kRate);
        tone.resize(tone.size() + kRate / 5, 0);
        LESSONSOUND sound;
        sound.rate = kRate;
        sound.samples = QByteArray(reinterpret_cast<const char*>(tone.data()), qsizetype(tone.size() * 2));
        const QString path = QDir(m_dir).filePath(QStringLiteral("tone.qv2"));
        QString error;
        EXPECT_TRUE(SaveLessonFile(path, sound, {Limit("LIMIT", 4000, 5000)}, {}, error))
            << error.toStdString();
        return path;
    }
    void SetCheck(int id, bool on)
    {
        auto* c = qobject_cast<QCheckBox*>(m_page->Control(id));
        ASSERT_NE(c, nullptr);
        c->setChecked(on);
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

TEST_F(LanguageLabPageTest, TheWindowInFrontIsTheModelAndAStudentWindowOpenedForItIsSilent)
{
    // One window holding a recording: it is the model, and the student window opened beside it
    // has the model's format and silence.
    QString wave = QDir(m_dir).filePath(QStringLiteral("model.wav"));
    ASSERT_TRUE(testkit::WriteWave16(wave.toStdString(), testkit::HarmonicComplex(150.0, 1.5, 16000), 16000));
    ASSERT_TRUE(Doc().OpenSoundByPath(wave));
    const uint32_t frames = Doc().m_audio.m_nValidFrames;
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_LANGUAGE_LAB));
    QApplication::processEvents();
    ASSERT_EQ(m_page->m_pModelFrame, m_split);
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, frames);
    ASSERT_NE(m_page->m_pStudentFrame, nullptr);
    const CAudioBuffer& student = m_page->m_pStudentFrame->GetDocument()->m_audio;
    EXPECT_EQ(student.m_nSampleRate, 16000u);
    const uint8_t* bytes = student.Samples();
    EXPECT_TRUE(
        std::all_of(bytes, bytes + size_t(student.m_nValidFrames) * 2, [](uint8_t b) { return b == 0; }));

    // A lesson replacing the model's unsaved recording asks first; Cancel keeps it as it was.
    Doc().SetModifiedFlag(TRUE);
    const QString lesson = WriteLesson();
    qv::MessageLog::QueueAnswer(qv::IDCANCEL);
    EXPECT_FALSE(m_page->LoadLessonFromPath(lesson));
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, frames);
    EXPECT_TRUE(Doc().IsModified());
    qv::MessageLog::QueueAnswer(qv::IDNO);
    ASSERT_TRUE(m_page->LoadLessonFromPath(lesson));
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, 4000u);
    // Once a lesson is shown, the next one loads without a question.
    const int asked = int(qv::MessageLog::Messages().size());
    ASSERT_TRUE(m_page->LoadLessonFromPath(lesson));
    EXPECT_EQ(int(qv::MessageLog::Messages().size()), asked);
    m_page->m_lesson.FreeRecords();

    // Two windows of other formats stay as they are when the page is entered again. Leaving the page
    // without a lesson closed the empty student window it had opened.
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    QApplication::processEvents();
    EXPECT_EQ(m_page->m_pStudentFrame, nullptr);
    QString other = QDir(m_dir).filePath(QStringLiteral("other.wav"));
    ASSERT_TRUE(testkit::WriteWave16(other.toStdString(), testkit::HarmonicComplex(200.0, 1.0, 8000), 8000));
    CSplitFrame* second = m_frame->OpenSplitFrame();
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->GetDocument()->OpenSoundByPath(other));
    m_frame->MdiArea()->setActiveSubWindow(m_split);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_LANGUAGE_LAB));
    ASSERT_EQ(m_page->m_pStudentFrame.data(), second);
    EXPECT_EQ(m_page->m_pStudentFrame->GetDocument()->m_audio.m_nSampleRate, 8000u);
    EXPECT_EQ(m_page->m_pStudentFrame->GetDocument()->m_audio.m_nValidFrames, 8000u);
}

TEST_F(LanguageLabPageTest, LoadsItemsRecordsTakesAndSavesTheLesson)
{
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_LANGUAGE_LAB));
    // Rec without a lesson asks for a model, then records and stores an empty take of the current
    // item: the student's sound is silenced, its annotations go, the take button comes on. A second
    // Rec stores the next take.
    m_page->m_nDelay = 0;
    CQuavelonDoc* student = m_page->m_pStudentFrame ? m_page->m_pStudentFrame->GetDocument() : nullptr;
    ASSERT_NE(student, nullptr);
    CAudioBuffer& sa = student->m_audio;
    ASSERT_GT(sa.m_samples.size(), 4u);
    if (sa.m_nValidFrames == 0) {
        sa.m_nValidFrames = 1;
        sa.m_dwDataSize = sa.FrameWidth();
    }
    std::fill_n(sa.m_samples.data(), std::min<size_t>(sa.m_dwDataSize, sa.m_samples.size()), uint8_t(0x11));
    sa.m_textItems.push_back(TEXTITEM{});
    auto* rec = qobject_cast<QAbstractButton*>(m_page->Control(IDC_LAB_REC));
    ASSERT_NE(rec, nullptr);
    for (int press = 1; press <= 2; ++press) {
        qv::MessageLog::Clear();
        rec->click();
        QApplication::processEvents();
        EXPECT_TRUE(qv::MessageLog::Messages().contains(
            QStringLiteral("Please load a model file (qv2 or wav format)")))
            << press;
        const RECORD* empty = m_page->m_lesson.FindRecord(0, press);
        ASSERT_NE(empty, nullptr) << press;
        EXPECT_EQ(empty->end - empty->start, 0);
        EXPECT_TRUE(empty->sound.isEmpty());
        EXPECT_EQ(m_page->m_lesson.GetLastTake(0), press);
        EXPECT_EQ(m_page->m_nShownTake, press);
        EXPECT_TRUE(m_page->Control(IDC_LAB_TAKE1 + press - 1)->isEnabled());
    }
    EXPECT_FALSE(m_page->Control(IDC_LAB_TAKE1 + 2)->isEnabled());
    EXPECT_TRUE(sa.m_textItems.empty());
    EXPECT_TRUE(std::all_of(sa.m_samples.begin(),
                            sa.m_samples.begin() + std::min<size_t>(sa.m_dwDataSize, sa.m_samples.size()),
                            [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(m_page->m_lesson.FindRecord(0, 0), nullptr);
    // The silenced student window names no sound file a save could overwrite, and empty takes are
    // no lesson: loading the first lesson asks about the changed window first (No here).
    EXPECT_TRUE(student->m_strWaveFile.isEmpty());
    EXPECT_TRUE(student->m_strSoundPath.isEmpty());
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDNO);

    ASSERT_TRUE(m_page->LoadLessonFromPath(WriteLesson()));
    EXPECT_EQ(qv::MessageLog::Messages().size(), 1) << qv::MessageLog::Messages().join(u'|').toStdString();
    EXPECT_EQ(m_page->m_lesson.CountModelItems(), 2);
    EXPECT_EQ(m_page->m_pModelFrame->GetDocument()->m_audio.m_nValidFrames, 4000u);
    // The Record page records at the lesson's rate.
    auto* record = m_frame->GetPageAs<CPageRecord>(PAGE_RECORD);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Format().rate, kRate);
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

// Load (the lab's button) offers WAVE files beside lesson files, as the request for a model says
// ("qv2 or wav format"): a WAVE file becomes a lesson of one item shown in the model window; a file
// named .wav that is not one is refused with a message and the lesson shown stays.
TEST_F(LanguageLabPageTest, LoadTakesAWaveFileAsAOneItemModel)
{
    AnswerFileDialogsFromQueue();
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_LANGUAGE_LAB));
    const QString wave = QDir(m_dir).filePath(QStringLiteral("model.wav"));
    ASSERT_TRUE(testkit::WriteWave16(wave.toStdString(), testkit::HarmonicComplex(200.0, 1.0, kRate), kRate));
    const QString notWave = QDir(m_dir).filePath(QStringLiteral("broken.wav"));
    {
        QFile f(notWave);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a sound");
    }
    auto* load = qobject_cast<QAbstractButton*>(m_page->Control(IDC_LAB_LOAD));
    ASSERT_NE(load, nullptr);
    m_answers = {wave};
    load->click();
    QApplication::processEvents();
    ASSERT_FALSE(m_requests.empty());
    EXPECT_TRUE(m_requests.back().filter.contains(QStringLiteral("*.wav"))) << m_requests.back().filter.toStdString();
    EXPECT_TRUE(m_requests.back().filter.contains(QStringLiteral("*.qv2"))) << m_requests.back().filter.toStdString();
    EXPECT_FALSE(qv::MessageLog::Messages().join(u'|').contains(QStringLiteral("Error in ZRK file!")))
        << qv::MessageLog::Messages().join(u'|').toStdString();
    ASSERT_EQ(m_page->m_lesson.CountModelItems(), 1);
    const CAudioBuffer& model = m_page->m_pModelFrame->GetDocument()->m_audio;
    EXPECT_EQ(model.m_nSampleRate, kRate);
    EXPECT_GT(model.m_nValidFrames, 0u);
    EXPECT_LE(model.m_nValidFrames, kRate);
    qv::MessageLog::Clear();
    m_answers = {notWave};
    load->click();
    QApplication::processEvents();
    ASSERT_FALSE(qv::MessageLog::Messages().isEmpty());
    EXPECT_TRUE(qv::MessageLog::Messages().back().startsWith(QStringLiteral("Error in ZRK file!")));
    EXPECT_TRUE(qv::MessageLog::Messages().back().contains(QStringLiteral("broken.wav")));
    EXPECT_EQ(m_page->m_lesson.CountModelItems(), 1);
}

TEST_F(LanguageLabPageTest, AMorphedTakeGetsTheModelsFoAndDurations)
{
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_LANGUAGE_LAB));
    ASSERT_TRUE(m_page->LoadLessonFromPath(WriteToneLesson()));
    const QString input = QDir(m_dir).filePath(QStringLiteral("input.wav"));
    ASSERT_TRUE(
        testkit::WriteWave16(input.toStdString(), testkit::HarmonicComplex(220.0, 1.0, kRate), kRate));
    qv::SelectInputDevice(QStringLiteral("file:") + input);
    m_page->m_nDelay = 0;

    SetCheck(IDC_LAB_MORPHING, true);
    m_page->RecordTake();
    ASSERT_EQ(m_page->m_lesson.GetLastTake(0), 1);
    const std::vector<SEGMENTITEM> segments = m_page->m_lesson.SegmentsOf(0, 1);
    ASSERT_FALSE(segments.empty());
    EXPECT_EQ(m_page->m_morphSegments, segments); // the shown take plays with its morphing
    int fzero = 0, time = 0;
    for (const SEGMENTITEM& s : segments) {
        EXPECT_LE(uint32_t(s.EndSampleIndex), 6400u); // inside the 0.8 s take
        if (s.Type == SEGMENT_FZERO) {
            ++fzero;
            EXPECT_NEAR(s.StartValue, 150, 15);
        } else if (s.Type == SEGMENT_TIME) {
            ++time;
        }
    }
    EXPECT_GT(fzero, 0);
    EXPECT_GT(time, 0);
    // The regular anchors stay on the model.
    EXPECT_FALSE(m_page->m_pModelFrame->GetDocument()->m_audio.SegmentationMarks.empty());

    // Only the Fo: no time segments.
    SetCheck(IDC_LAB_MORPH_FZERO, true);
    m_page->RecordTake();
    ASSERT_EQ(m_page->m_lesson.GetLastTake(0), 2);
    for (const SEGMENTITEM& s : m_page->m_lesson.SegmentsOf(0, 2))
        EXPECT_EQ(s.Type, SEGMENT_FZERO);

    // Without "Morphing" a take is stored as recorded.
    SetCheck(IDC_LAB_MORPH_FZERO, false);
    SetCheck(IDC_LAB_MORPHING, false);
    m_page->RecordTake();
    ASSERT_EQ(m_page->m_lesson.GetLastTake(0), 3);
    EXPECT_TRUE(m_page->m_lesson.SegmentsOf(0, 3).empty());
    EXPECT_TRUE(m_page->m_morphSegments.empty());

    // Map: the Synthesis page morphs from the model window to the student window.
    QMetaObject::invokeMethod(m_page->Control(IDC_LAB_MAP), "click");
    ISynthePageLink* synthe = Link<ISynthePageLink>();
    ASSERT_NE(synthe, nullptr);
    EXPECT_EQ(synthe->MorphWindow(true), m_page->m_pModelFrame.data());
    EXPECT_EQ(synthe->MorphWindow(false), m_page->m_pStudentFrame.data());

    // The first take keeps its morphing when it is shown again; deleting it renumbers the others.
    ASSERT_EQ(m_page->ShowItem(0, 1), 1);
    EXPECT_EQ(m_page->m_morphSegments, segments);
    m_page->m_nSelectedTake = 1;
    m_page->DeleteSelectedTake();
    EXPECT_EQ(m_page->m_lesson.GetLastTake(0), 2);
    EXPECT_TRUE(m_page->m_lesson.SegmentsOf(0, 2).empty());
}

// What a saved and loaded lesson must give back of a take's morphing: the kind, place and values of
// each synthesis segment.
static std::vector<std::array<int32_t, 5>> MorphShape(const std::vector<SEGMENTITEM>& segments)
{
    std::vector<std::array<int32_t, 5>> out;
    for (const SEGMENTITEM& s : segments)
        out.push_back({s.Type, s.StartSampleIndex, s.EndSampleIndex, s.StartValue, s.EndValue});
    return out;
}

// Through the page's buttons: Load, Rec with "Morphing", Rec without it and then "Mapping" with only
// "F0", Save (cancelled, then to a file) and Load again. Each take comes back with the morphing it
// played with, and shows with it again from its take button.
TEST_F(LanguageLabPageTest, ASavedLessonKeepsHowEachTakeWasMorphed)
{
    AnswerFileDialogsFromQueue();
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_LANGUAGE_LAB));
    const auto click = [this](int id) {
        auto* b = qobject_cast<QAbstractButton*>(m_page->Control(id));
        ASSERT_NE(b, nullptr) << id;
        b->click();
        QApplication::processEvents();
    };
    m_answers = {WriteToneLesson()};
    click(IDC_LAB_LOAD);
    ASSERT_EQ(m_page->m_lesson.CountModelItems(), 1);
    auto* delay = qobject_cast<QSlider*>(m_page->Control(IDC_LAB_DELAY));
    ASSERT_NE(delay, nullptr);
    delay->setValue(0);
    const QString input = QDir(m_dir).filePath(QStringLiteral("input.wav"));
    ASSERT_TRUE(
        testkit::WriteWave16(input.toStdString(), testkit::HarmonicComplex(220.0, 1.0, kRate), kRate));
    qv::SelectInputDevice(QStringLiteral("file:") + input);

    SetCheck(IDC_LAB_MORPHING, true);
    click(IDC_LAB_REC);
    ASSERT_EQ(m_page->m_lesson.GetLastTake(0), 1);
    const auto first = MorphShape(m_page->m_lesson.SegmentsOf(0, 1));
    ASSERT_FALSE(first.empty());

    SetCheck(IDC_LAB_MORPHING, false);
    click(IDC_LAB_REC);
    ASSERT_EQ(m_page->m_lesson.GetLastTake(0), 2);
    EXPECT_TRUE(m_page->m_lesson.SegmentsOf(0, 2).empty());
    SetCheck(IDC_LAB_MORPHING, true);
    SetCheck(IDC_LAB_MORPH_FZERO, true);
    click(IDC_LAB_MAPPING);
    const auto second = MorphShape(m_page->m_morphSegments);
    ASSERT_FALSE(second.empty());
    for (const auto& s : second)
        EXPECT_EQ(s[0], SEGMENT_FZERO);
    // The take plays with it, and the lesson holds it.
    EXPECT_EQ(MorphShape(m_page->m_lesson.SegmentsOf(0, 2)), second);

    // Another sound opened into the student window (the page's Sound button) is not take 2: Mapping
    // over it leaves the take's morphing as it was.
    const QString other = QDir(m_dir).filePath(QStringLiteral("other.wav"));
    ASSERT_TRUE(
        testkit::WriteWave16(other.toStdString(), testkit::HarmonicComplex(300.0, 0.7, kRate), kRate));
    ASSERT_EQ(GetActiveQuavelonDoc(), m_page->m_pStudentFrame->GetDocument());
    m_answers = {other};
    qv::MessageLog::QueueAnswer(qv::IDNO); // the take's window is not saved
    click(IDC_LAB_SOUND);
    ASSERT_EQ(m_page->m_pStudentFrame->GetDocument()->m_audio.m_nValidFrames, uint32_t(0.7 * kRate));
    click(IDC_LAB_MAPPING);
    EXPECT_EQ(MorphShape(m_page->m_lesson.SegmentsOf(0, 2)), second);
    qv::MessageLog::Clear();

    // A cancelled save dialog writes nothing.
    const QString saved = QDir(m_dir).filePath(QStringLiteral("morphed.qv2"));
    m_answers.clear();
    click(IDC_LAB_SAVE);
    EXPECT_FALSE(QFile::exists(saved));
    m_answers = {saved};
    click(IDC_LAB_SAVE);
    ASSERT_TRUE(QFile::exists(saved));

    m_answers = {saved};
    click(IDC_LAB_LOAD);
    ASSERT_EQ(m_page->m_lesson.CountModelItems(), 1);
    ASSERT_EQ(m_page->m_lesson.GetLastTake(0), 2);
    EXPECT_EQ(MorphShape(m_page->m_lesson.SegmentsOf(0, 1)), first);
    EXPECT_EQ(MorphShape(m_page->m_lesson.SegmentsOf(0, 2)), second);
    EXPECT_TRUE(m_page->m_lesson.SegmentsOf(0, 0).empty());
    click(IDC_LAB_TAKE1);
    EXPECT_EQ(MorphShape(m_page->m_morphSegments), first);
    click(IDC_LAB_TAKE1 + 1);
    EXPECT_EQ(MorphShape(m_page->m_morphSegments), second);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'|').toStdString();
}

TEST_F(LanguageLabPageTest, SynthesisSegmentSpeaksTheSelectedSegmentAndMorphsItOntoTheRecording)
{
    QV_REQUIRE_PEER(!qv::ListSpeechVoices().empty(), "an eSpeak NG voice");
    CTextToSpeech::SetPlaysAloud(false);
    // The recording: 0.8 s of a harmonic sound between silences, under the segment "hello" on
    // layer 0, selected.
    CQuavelonDoc* doc = m_split->GetDocument();
    std::vector<int16_t> recording = testkit::Silence(1.0, 22050);
    const std::vector<int16_t> voiced = testkit::HarmonicComplex(140.0, 0.8, 22050);
    recording.insert(recording.end(), voiced.begin(), voiced.end());
    recording.resize(recording.size() + 22050, 0);
    testkit::FillBuffer(doc->m_audio, recording, 22050);
    doc->OnSoundLoaded();
    TABLEITEM hello;
    hello.text = QStringLiteral("hello");
    hello.start = QStringLiteral("1.000");
    hello.end = QStringLiteral("1.800");
    doc->m_audio.LayerTables[0].Add(hello);
    CWaveView* pane = m_split->GetLayerView();
    ASSERT_NE(pane, nullptr);
    pane->m_nCurrentLayer = 0;
    pane->m_nCurrentSegment = 0;

    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SYNTHE));
    QWidget* synthe = m_frame->GetPage(PAGE_SYNTHE);
    auto* segment = synthe->findChild<QPushButton*>(QStringLiteral("IDC_2247"));
    ASSERT_NE(segment, nullptr);
    segment->click();

    // A second window holds the spoken segment; the lab took it as its student, the recording as
    // its model, and morphed the speech toward the recording.
    ASSERT_EQ(m_page->m_pModelFrame.data(), m_split);
    ASSERT_NE(m_page->m_pStudentFrame, nullptr);
    ASSERT_NE(m_page->m_pStudentFrame.data(), m_split);
    EXPECT_GT(m_page->m_pStudentFrame->GetDocument()->m_audio.m_nValidFrames, 0u);
    EXPECT_EQ(m_page->m_bMorphing, 1);
    EXPECT_FALSE(m_page->m_morphSegments.empty());
    // The recording shows the segment the speech was aligned with.
    uint32_t begin = 0, end = 0;
    m_split->GetAnalysisView()->GetDisplayRange(begin, end);
    EXPECT_EQ(begin, 22050u);
    EXPECT_EQ(end, 39690u);
    // The selected layer was kept in the layer after it.
    ASSERT_EQ(doc->m_audio.LayerTables[1].GetSize(), 1);
    EXPECT_EQ(doc->m_audio.LayerTables[1][0].text, QStringLiteral("hello"));
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'|').toStdString();
}

TEST_F(LanguageLabPageTest, BlockModeRecordsAndInsertsOverTheSelection)
{
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_LANGUAGE_LAB));
    ASSERT_TRUE(m_page->LoadLessonFromPath(WriteToneLesson()));
    CSplitFrame* model = m_page->m_pModelFrame;
    CQuavelonDoc* doc = model->GetDocument();
    const uint32_t frames = doc->m_audio.m_nValidFrames;
    ASSERT_EQ(frames, 4000u);
    const QString input = QDir(m_dir).filePath(QStringLiteral("input.wav"));
    ASSERT_TRUE(testkit::WriteWave16(input.toStdString(), testkit::Sine(500.0, 1.0, kRate), kRate));
    qv::SelectInputDevice(QStringLiteral("file:") + input);
    m_page->ActivateLessonFrame();
    const auto select = [&](int begin, int end, uint32_t& b, uint32_t& e) {
        CWaveView& pane = *model->GetLayerView();
        pane.m_bSelectionActive = 1;
        pane.m_nSelectLeft = pane.LeftMargin();
        pane.m_nSelectRight = pane.LeftMargin() + 1;
        pane.MoveSelection(begin, end, 0);
        model->GetAnalysisView()->m_bSelectionActive = true; // a block is defined, as after a drag
        int ib = 0, ie = 0;
        model->GetAnalysisView()->GetSelectionSamples(ib, ie);
        b = uint32_t(ib);
        e = uint32_t(ie);
    };
    const auto silent = [&](uint32_t b, uint32_t e) {
        const auto* s = reinterpret_cast<const int16_t*>(doc->m_audio.Samples());
        return std::all_of(s + b, s + e, [](int16_t v) { return v == 0; });
    };
    uint32_t b = 0, e = 0;
    select(1000, 2000, b, e);
    ASSERT_LT(b, e);
    // Insert: silence of the selection's length at its start, then the recording over it.
    QMetaObject::invokeMethod(m_page->Control(IDC_LAB_INSERT), "click");
    EXPECT_EQ(doc->m_audio.m_nValidFrames, frames + (e - b));
    EXPECT_FALSE(silent(b, e));
    EXPECT_TRUE(doc->IsModified());

    // Buffer mode is a choice of the radio buttons; Block mode records over the selection only.
    QMetaObject::invokeMethod(m_page->Control(IDC_LAB_BUFFER), "click");
    EXPECT_EQ(m_page->m_nPlayMode, 1);
    QMetaObject::invokeMethod(m_page->Control(IDC_LAB_BLOCK), "click");
    EXPECT_EQ(m_page->m_nPlayMode, 0);
    doc->m_audio.SilenceRange(0, doc->m_audio.m_nValidFrames);
    select(3000, 3500, b, e);
    QMetaObject::invokeMethod(m_page->Control(IDC_LAB_RECORD_BLOCK), "click");
    EXPECT_FALSE(silent(b, e));
    EXPECT_TRUE(silent(0, b));
    EXPECT_TRUE(silent(e, doc->m_audio.m_nValidFrames));
}

TEST_F(LanguageLabPageTest, ToolsPageKeepsTheModelAndShowsItsSegmentsAgain)
{
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_LANGUAGE_LAB));
    ASSERT_TRUE(m_page->LoadLessonFromPath(WriteToneLesson()));
    m_page->ActivateLessonFrame();
    CQuavelonDoc* doc = m_page->m_pModelFrame->GetDocument();
    HIGHLIGHT vowel;
    vowel.Name = QStringLiteral("a");
    vowel.StartIndex = 500;
    vowel.EndIndex = 3000;
    doc->m_audio.m_highlights = {vowel};
    const QByteArray before(reinterpret_cast<const char*>(doc->m_audio.Samples()),
                            qsizetype(doc->m_audio.m_nValidFrames) * 2);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_ANALYSIS));
    QWidget* tools = m_frame->GetPage(PAGE_ANALYSIS);
    const auto click = [tools](int id) {
        auto* b = tools->findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(id));
        ASSERT_NE(b, nullptr) << id;
        b->click();
    };
    // Show does nothing before Model has kept a sound.
    click(1461);
    EXPECT_EQ(doc->m_audio.m_highlights.size(), 1u);
    // Set measures the segments; Model keeps the sound.
    click(1464);
    click(1458);
    doc->m_audio.SilenceRange(0, doc->m_audio.m_nValidFrames);
    click(1461);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(doc->m_audio.Samples()), before.size()), before);
    ASSERT_EQ(doc->m_audio.m_highlights.size(), 2u); // the segment shown as a highlight
    EXPECT_EQ(doc->m_audio.m_highlights[1].SpectroColor, 0x80FFFFu);
    // Set measures the whole sound again and forgets the kept one.
    click(1464);
    const size_t shown = doc->m_audio.m_highlights.size();
    click(1461);
    EXPECT_EQ(doc->m_audio.m_highlights.size(), shown);
}

TEST_F(LanguageLabPageTest, TheStudentPaneNamesItsItemAndTheBarDrivesSynthesisAndAlignedText)
{
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_LANGUAGE_LAB));
    ASSERT_TRUE(m_page->LoadLessonFromPath(WriteLesson()));
    // The empty student window takes the item's length, so both windows share a time scale, and an
    // item without takes shows no take chosen.
    EXPECT_EQ(m_page->m_pStudentFrame->GetDocument()->m_audio.m_nValidFrames, 4000u);
    EXPECT_EQ(m_page->m_pStudentFrame->GetDocument()->m_audio.m_nSampleRate, kRate);
    m_page->EnableTakeButtons(2);
    m_page->EnableTakeButtons(0);
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(qobject_cast<QAbstractButton*>(m_page->Control(IDC_LAB_TAKE1 + i))->isChecked()) << i;
    // Each take button has a swatch of its take's colour (0x00BBGGRR).
    for (int i = 0; i < 8; ++i) {
        const uint32_t c = m_page->m_crPlayColor[size_t(i)];
        EXPECT_EQ(m_page->Control(IDC_LAB_SWATCH1 + i)->palette().color(QPalette::Window),
                  QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)))
            << i;
    }
    ASSERT_EQ(m_page->ShowNextItem(), 1);
    EXPECT_EQ(m_page->m_pStudentFrame->GetDocument()->m_audio.m_nValidFrames, 2000u);
    // The refresh names the current item and the chosen take for the student pane.
    m_page->m_nCurrentItem = 1;
    m_page->m_nSelectedTake = 3;
    m_page->RefreshItemDisplay();
    EXPECT_EQ(m_page->m_nComparedItem, 1);
    EXPECT_EQ(m_page->m_nComparedTake, 3);
    EXPECT_EQ(m_page->m_pStudentFrame->GetDocument(), GetActiveQuavelonDoc());

    auto* bar = m_frame->findChild<CDialogBar_ZRK*>();
    ASSERT_NE(bar, nullptr);
    // The bar's item slider follows the item the page shows.
    auto* barItem = bar->findChild<QSlider*>(QStringLiteral("IDC_%1").arg(IDC_ZRK_ITEM));
    ASSERT_NE(barItem, nullptr);
    EXPECT_EQ(barItem->value(), 1);
    EXPECT_EQ(barItem->maximum(), 1);
    auto click = [bar](int id) {
        auto* b = bar->findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(id));
        ASSERT_NE(b, nullptr) << id;
        b->click();
    };
    // Analyze leaves the Synthesis page in its Edit mode.
    auto* synthe = m_frame->GetPageAs<CPageSynthe>(PAGE_SYNTHE);
    ASSERT_NE(synthe, nullptr);
    synthe->EnsureCreated();
    synthe->m_nEditMode = 0;
    // Analyze plays the item through the resynthesis with the item shown in the lower pane, which
    // then shows again what it showed before.
    struct RecordingService : IResynthesisService {
        bool Available() const override { return true; }
        bool Play(const ResynthesisRequest& r) override
        {
            request = r;
            if (CWaveView* pane = GetActiveLayerView())
                shown = {pane->m_nFirstSample, pane->m_nShownWidth};
            return true;
        }
        bool Stop() override { return false; }
        bool SaveSpeech(const ResynthesisRequest&, const QString&) override { return false; }
        ResynthesisRequest request;
        std::pair<uint32_t, uint32_t> shown;
    } service;
    // The service the program registered comes back afterwards, for the tests after this one.
    IResynthesisService* const registered = &ResynthesisService();
    SetResynthesisService(&service);
    CWaveView* model = m_page->m_pModelFrame->GetLayerView();
    model->SetShownWidth(500);
    model->ScrollToSample(1000);
    const std::pair<uint32_t, uint32_t> shownBefore{model->m_nFirstSample, model->m_nShownWidth};
    ASSERT_EQ(shownBefore.second, 500u);
    click(IDC_ZRK_ANALYZE);
    SetResynthesisService(registered);
    EXPECT_EQ(GetActiveLayerView(), model);
    EXPECT_EQ(service.request.document, m_page->m_pModelFrame->GetDocument());
    EXPECT_EQ(service.request.begin, 0u);
    EXPECT_EQ(service.request.end, 2000u);
    EXPECT_EQ(service.shown, std::make_pair(0u, 2000u));
    EXPECT_EQ(std::make_pair(model->m_nFirstSample, model->m_nShownWidth), shownBefore);
    EXPECT_EQ(synthe->m_nEditMode, 2);

    // The aligned-text window's characters grow and shrink by half a point; without a window the
    // buttons do nothing.
    IAlignPageLink* align = Link<IAlignPageLink>();
    ASSERT_NE(align, nullptr);
    click(IDC_ZRK_FONT_UP);
    align->EnsurePageCreated();
    align->EnsureTextWindow();
    ASSERT_NE(align->TextWindowEdit(), nullptr);
    const double before = align->TextWindowEdit()->document()->defaultFont().pointSizeF();
    click(IDC_ZRK_FONT_UP);
    EXPECT_DOUBLE_EQ(align->TextWindowEdit()->document()->defaultFont().pointSizeF(), before + 0.5);
    click(IDC_ZRK_FONT_DOWN);
    click(IDC_ZRK_FONT_DOWN);
    EXPECT_DOUBLE_EQ(align->TextWindowEdit()->document()->defaultFont().pointSizeF(), before - 0.5);
}

TEST_F(LanguageLabPageTest, TheCommentWindowWaitsLeftOfTheMainWindowAndTheCommentCheckShowsItInThePage)
{
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_BOOKMARK)); // the comment window is made with its page
    IBookmarkPageLink* bookmark = Link<IBookmarkPageLink>();
    ASSERT_NE(bookmark, nullptr);
    bookmark->PlaceCommentWindowAt(1);
    QApplication::processEvents();
    QWidget* window = m_frame->findChild<CHtmlDialog*>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());

    // Entering the page hides the window and parks it left of the main window, 170 pixels below its
    // top and 50 above its bottom; entering again parks it at the same place.
    const QRect parked = bookmark->PlacementRect(3).adjusted(0, 170, 0, -50);
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(m_frame->SetActivePage(PAGE_LANGUAGE_LAB));
        QApplication::processEvents();
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(window->geometry(), parked) << pass;
        ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    }
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_LANGUAGE_LAB));
    QApplication::processEvents();
    // The Comment check stays on, and Show shows the window where it waits.
    auto* show = qobject_cast<QPushButton*>(m_page->Control(IDC_LAB_COMMENT_SHOW));
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->text(), QStringLiteral("Show"));
    show->click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), parked);
    EXPECT_EQ(show->text(), QStringLiteral("Hide"));

    // The Comment check shows it over the Comment group's free area; Hide and the check hide it.
    auto* check = qobject_cast<QCheckBox*>(m_page->Control(IDC_LAB_COMMENT));
    QWidget* area = m_page->Control(IDC_LAB_COMMENT_AREA);
    ASSERT_TRUE(check && area);
    check->setChecked(false);
    check->setChecked(true);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), QRect(area->mapToGlobal(QPoint(0, 0)), area->size()));
    show->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(check->isChecked());
    check->setChecked(true);
    EXPECT_TRUE(window->isVisible());
    check->setChecked(false);
    EXPECT_FALSE(window->isVisible());
}
