// A take recorded on the Record page replaces the window's sound: when its save is cancelled the
// document holds the whole take, unsaved and untitled, so that a later Save asks for a name instead
// of writing the take over the file the window had shown, and closing asks about it.
#include <QPushButton>
#include <QTimer>

#include "app/ui/page_index.h"
#include "app/ui/setup_page.h"
#include "platform/wave_device.h"
#include "tests/common/two_window_fixture.h"

namespace {

class RecordTakeDocumentTest : public TwoWindowTest {
public:
    void TearDown() override
    {
        qv::MessageLog::StopRecording();
        qv::SelectInputDevice(QString());
        TwoWindowTest::TearDown();
    }
    QPushButton* RecordButton(const char* id)
    {
        for (QPushButton* b : m_frame->findChildren<QPushButton*>(QString::fromLatin1(id)))
            if (b->isVisible())
                return b;
        return nullptr;
    }
};

} // namespace

TEST_F(RecordTakeDocumentTest, ACancelledSaveLeavesTheWholeTakeUnsavedAndUntitled)
{
    qv::MessageLog::Clear();
    qv::MessageLog::StartRecording();
    Activate(m_first);
    CQuavelonDoc& doc = DocOf(m_first);
    QFile original(m_soundA);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray onDisk = original.readAll();
    original.close();
    const QString input = QDir(m_dir).filePath(QStringLiteral("voice.wav"));
    ASSERT_TRUE(
        testkit::WriteWave16(input.toStdString(), testkit::HarmonicComplex(150.0, 5.0, 22050), 22050));
    qv::SelectInputDevice(QStringLiteral("file:") + input);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_RECORD));
    Settle();
    QPushButton* record = RecordButton("IDC_1591");
    QPushButton* stop = RecordButton("IDC_1593");
    ASSERT_TRUE(record && stop);
    // About 1.5 s of the voice, then Stop; the save dialog that follows is cancelled.
    QTimer::singleShot(1500, stop, [stop] { stop->click(); });
    record->click();
    Settle();

    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.m_strWaveFile.isEmpty());
    EXPECT_EQ(m_first->windowTitle(), QStringLiteral("Recording"));
    EXPECT_GT(doc.m_audio.m_nValidFrames, 22050u);
    const auto* samples = reinterpret_cast<const int16_t*>(doc.m_audio.Samples());
    EXPECT_TRUE(std::any_of(samples, samples + doc.m_audio.m_nValidFrames, [](int16_t v) { return v != 0; }));

    // Closing asks about the take; Cancel keeps it.
    qv::MessageLog::QueueAnswer(qv::IDCANCEL);
    EXPECT_FALSE(doc.AskSaveChanges());
    EXPECT_FALSE(qv::MessageLog::Messages().isEmpty());
    // The file the window showed before is untouched.
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), onDisk);
}
