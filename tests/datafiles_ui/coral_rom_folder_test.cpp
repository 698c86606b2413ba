// The Load/Save page's folder conversion of alignment files, started by its alignment "Load" with
// Ctrl held: every file of the folder is read in a window of its own and written beside itself, and
// the user's document, with its unsaved layers, is left exactly as it was.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "datafiles/alignment_xml.h"
#include "datafiles/ui/page_transfer.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/rtf_store.h"
#include "tests/common/frame_fixture.h"

namespace {

TABLEITEM Segment(const char* start, const char* end, const char* text)
{
    TABLEITEM item;
    item.start = QString::fromLatin1(start);
    item.end = QString::fromLatin1(end);
    item.text = QString::fromLatin1(text);
    return item;
}

class CoralRomFolder : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(1400, 900));
        for (int index : {PAGE_TABLE, PAGE_ALIGN, PAGE_TRANSFER})
            m_frame->GetPage(index)->EnsureCreated();
        m_page = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
        ASSERT_NE(m_page, nullptr);
        AnswerFileDialogsWithChosen();
        m_folder = QDir(m_dir).filePath(QStringLiteral("corpus"));
        ASSERT_TRUE(QDir().mkpath(m_folder));

        // The user's own work: a sound with two segments typed on layer 0, not saved yet.
        const QString sound = QDir(m_dir).filePath(QStringLiteral("mine.wav"));
        ASSERT_TRUE(testkit::WriteWave16(sound.toStdString(), testkit::Sine(200, 2.0, 8000), 8000));
        QString open = sound;
        ASSERT_TRUE(Doc().OpenSoundFile(open, FALSE));
        Doc().m_audio.LayerTables[0].Add(Segment("0.100", "0.400", "my"));
        Doc().m_audio.LayerTables[0].Add(Segment("0.400", "0.900", "words"));
        Doc().SetModifiedFlag(TRUE);
        m_frame->SetActivePage(PAGE_TRANSFER);
        QApplication::processEvents();
    }

    // An alignment file of the folder, written by the program's alignment writer.
    void WriteAlignment(const QString& name, const CLayerBank& tables)
    {
        ALIGNMENTWRITE options;
        options.sampleRate = 16000;
        options.now = QDateTime(QDate(2024, 1, 1), QTime(12, 0));
        options.soundFileName = name.left(name.size() - 3) + QStringLiteral("wav");
        const ALIGNMENTTEXTS texts = CAlignmentXml::WriteAlignment(tables, DefaultAlignmentLayers(), options);
        QFile file(QDir(m_folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(CAlignmentXml::FileBytes(texts.fileText));
    }
    void WriteCorpus()
    {
        CLayerBank first;
        first[0].Add(Segment("0.000", "0.500", "hello"));
        first[0].Add(Segment("0.500", "1.200", "world"));
        WriteAlignment(QStringLiteral("a.xml"), first);
        // Nothing on layer 0, a speaker on layer 1.
        CLayerBank second;
        second[1].Add(Segment("0.200", "0.800", "second"));
        WriteAlignment(QStringLiteral("b.xml"), second);
    }
    // The page's alignment "Load" clicked with Ctrl held.
    void CtrlClickLoad()
    {
        auto* load = m_page->findChild<QPushButton*>(QStringLiteral("IDC_1632"));
        ASSERT_NE(load, nullptr);
        CPageTransfer::SetCtrlOverride(1); // Ctrl held down
        load->click();
        CPageTransfer::SetCtrlOverride(-1);
        for (int k = 0; k < 5; ++k) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    QString ReadRtf(const QString& name)
    {
        QString text, error;
        EXPECT_TRUE(qv::RtfStore::Load(QDir(m_folder).filePath(name), text, &error)) << qPrintable(error);
        return text;
    }
    void ExpectUserDocumentUntouched()
    {
        ASSERT_EQ(m_frame->SplitFrames().size(), 1u);
        EXPECT_EQ(m_frame->MDIGetActive(), m_split);
        const CLayerTable& layer = Doc().m_audio.LayerTables[0];
        ASSERT_EQ(layer.GetSize(), 2);
        EXPECT_EQ(layer[0].text, QStringLiteral("my"));
        EXPECT_EQ(layer[1].text, QStringLiteral("words"));
        EXPECT_TRUE(Doc().m_audio.LayerTables[1].IsEmpty());
        EXPECT_TRUE(Doc().IsModified());
        EXPECT_EQ(Doc().m_audio.m_nSampleRate, 8000u);
    }

    CPageTransfer* m_page = nullptr;
    QString m_folder;
};

} // namespace

TEST_F(CoralRomFolder, RichTextOfEveryFileAndTheUsersLayersKept)
{
    WriteCorpus();
    auto* rtf = m_page->findChild<QCheckBox*>(QStringLiteral("IDC_1679"));
    ASSERT_NE(rtf, nullptr);
    if (!rtf->isChecked())
        rtf->click();
    ASSERT_EQ(m_page->m_bRtf, 1);
    qv::MessageLog::StartRecording();
    m_chosen = QDir(m_folder).filePath(QStringLiteral("a.xml"));
    CtrlClickLoad();

    // No question about the user's unsaved work, and the work is still there.
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'|'));
    ExpectUserDocumentUntouched();
    // Each file's own words in its rich-text file, nothing of the user's nor of the other file.
    const QString a = ReadRtf(QStringLiteral("a.rtf"));
    EXPECT_TRUE(a.contains(QStringLiteral("hello")) && a.contains(QStringLiteral("world"))) << qPrintable(a);
    EXPECT_FALSE(a.contains(QStringLiteral("words")) || a.contains(QStringLiteral("second"))) << qPrintable(a);
    // A file whose words are all on layer 1 is converted too.
    const QString b = ReadRtf(QStringLiteral("b.rtf"));
    EXPECT_TRUE(b.contains(QStringLiteral("second"))) << qPrintable(b);
    EXPECT_FALSE(b.contains(QStringLiteral("hello"))) << qPrintable(b);
}

TEST_F(CoralRomFolder, TextGridsOfEveryFileAndTheUsersLayersKept)
{
    WriteCorpus();
    m_page->m_bRtf = 0;
    qv::MessageLog::StartRecording();
    m_chosen = QDir(m_folder).filePath(QStringLiteral("b.xml"));
    CtrlClickLoad();
    // The TextGrid writer refuses a file with nothing on layer 0 and says so; the batch goes on.
    EXPECT_EQ(qv::MessageLog::Messages(),
              QStringList{QStringLiteral(
                  "There should be at least one segment on the first layer!\r\nAborting conversion...")});
    EXPECT_FALSE(QFile::exists(QDir(m_folder).filePath(QStringLiteral("b.TextGrid"))));
    ExpectUserDocumentUntouched();
    QFile a(QDir(m_folder).filePath(QStringLiteral("a.TextGrid")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    const QByteArray grid = a.readAll();
    EXPECT_TRUE(grid.contains("hello") && grid.contains("world"));
    EXPECT_FALSE(grid.contains("words"));
}

// Escape pressed while the first file of a batch is converted stops the batch before the next file:
// the window took the key during the batch, and the Escape state is clear once the batch has ended.
TEST_F(CoralRomFolder, EscapeStopsTheBatchAfterTheFileInHand)
{
    for (const char* name : {"a.xml", "b.xml", "c.xml", "d.xml"}) {
        CLayerBank tables;
        tables[0].Add(Segment("0.000", "0.500", name));
        WriteAlignment(QString::fromLatin1(name), tables);
    }
    m_page->m_bRtf = 0;
    auto* status = m_page->findChild<QLineEdit*>(QStringLiteral("IDC_2124"));
    ASSERT_NE(status, nullptr);
    // The user presses Escape when the page names the first file.
    const QMetaObject::Connection pressed = QObject::connect(status, &QLineEdit::textChanged, [status](const QString& text) {
        if (text == u"a.xml")
            QCoreApplication::postEvent(status, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    qv::MessageLog::StartRecording();
    m_chosen = QDir(m_folder).filePath(QStringLiteral("a.xml"));
    CtrlClickLoad();
    QObject::disconnect(pressed);

    EXPECT_TRUE(QFile::exists(QDir(m_folder).filePath(QStringLiteral("a.TextGrid"))));
    for (const char* stem : {"b", "c", "d"})
        EXPECT_FALSE(QFile::exists(QDir(m_folder).filePath(QString::fromLatin1(stem) + QStringLiteral(".TextGrid"))))
            << stem;
    EXPECT_FALSE(qv::EscapeSeen());
    ExpectUserDocumentUntouched();

    // The next batch, with no Escape, converts every file.
    m_chosen = QDir(m_folder).filePath(QStringLiteral("a.xml"));
    CtrlClickLoad();
    for (const char* stem : {"a", "b", "c", "d"})
        EXPECT_TRUE(QFile::exists(QDir(m_folder).filePath(QString::fromLatin1(stem) + QStringLiteral(".TextGrid"))))
            << stem;
}
