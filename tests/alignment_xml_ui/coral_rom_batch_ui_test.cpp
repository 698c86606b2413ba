// The Load Save page's folder conversion of alignment files: every file with the chosen extension
// becomes a TextGrid, or a rich-text file, beside it; the others are left alone.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QThread>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "datafiles/ui/coral_rom_batch_ui.h"
#include "datafiles/ui/page_transfer.h"
#include "layers/ui/page_table.h"
#include "platform/message_box.h"
#include "tests/common/frame_fixture.h"

namespace {

class CoralRomBatch : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        for (int index : {PAGE_TABLE, PAGE_ALIGN, PAGE_TRANSFER})
            m_frame->GetPage(index)->EnsureCreated();
        m_page = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
        AnswerFileDialogsWithChosen();
    }
    QString Path(const QString& name) const { return QDir(m_dir).filePath(name); }
    // An alignment file with one word on layer 0, saved by the page, copied under each name.
    void WriteAlignments(const QStringList& names)
    {
        const std::vector<int16_t> sine = testkit::Sine(200, 2.0, 8000);
        ASSERT_TRUE(testkit::WriteWave16(Path("s.wav").toStdString(), sine, 8000));
        QString sound = Path("s.wav");
        ASSERT_TRUE(Doc().OpenSoundByPath(sound));
        TABLEITEM item;
        item.start = QStringLiteral("0.500");
        item.end = QStringLiteral("1.000");
        item.text = QStringLiteral("hello");
        Doc().m_audio.LayerTables[0].Add(item);
        m_chosen = Path("source.xml");
        m_page->SaveAlignmentFile();
        ASSERT_TRUE(QFile::exists(m_chosen));
        for (const QString& name : names)
            ASSERT_TRUE(QFile::copy(m_chosen, Path(name)));
        QFile::remove(m_chosen);
    }
    CPageTransfer* m_page = nullptr;
};

} // namespace

TEST_F(CoralRomBatch, ConvertsEveryFileWithTheExtension)
{
    WriteAlignments({"a.xml", "c.xml", "b.XML"});
    m_page->m_bRtf = 0;
    m_chosen = Path("a.xml");
    // The page's text box names the end for two seconds, then gives back what it held.
    auto* status = m_page->findChild<QLineEdit*>(QStringLiteral("IDC_2124"));
    ASSERT_NE(status, nullptr);
    status->setText(QStringLiteral("key"));
    ConvertCoralRomFolder(*m_page);
    EXPECT_EQ(status->text(), QStringLiteral("End of conversion"));
    for (QElapsedTimer clock; !clock.isValid() || clock.elapsed() < 2200; QThread::msleep(20)) {
        if (!clock.isValid())
            clock.start();
        QApplication::processEvents();
    }
    EXPECT_EQ(status->text(), QStringLiteral("key"));
    EXPECT_TRUE(QFile::exists(Path("a.TextGrid")));
    EXPECT_TRUE(QFile::exists(Path("c.TextGrid")));
    EXPECT_FALSE(QFile::exists(Path("b.TextGrid")));
    QFile grid(Path("c.TextGrid"));
    ASSERT_TRUE(grid.open(QIODevice::ReadOnly));
    EXPECT_TRUE(grid.readAll().contains("hello"));

    // The rich-text form goes beside each file under its own name; the sources stay as they were.
    const qint64 size = QFileInfo(Path("a.xml")).size();
    m_page->m_bRtf = 1;
    m_chosen = Path("b.XML");
    ConvertCoralRomFolder(*m_page);
    EXPECT_TRUE(QFile::exists(Path("b.RTF")));
    EXPECT_FALSE(QFile::exists(Path("a.rtf")));
    m_chosen = Path("a.xml");
    ConvertCoralRomFolder(*m_page);
    EXPECT_TRUE(QFile::exists(Path("a.rtf")));
    EXPECT_EQ(QFileInfo(Path("a.xml")).size(), size);

    // Cancel converts nothing.
    m_chosen.clear();
    qv::MessageLog::Clear();
    ConvertCoralRomFolder(*m_page);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
}

// A single load: the input format is automatic again and, with "Concat.", the Load/Save page comes
// back for the next file.
TEST_F(CoralRomBatch, SingleLoadRelocksTheInputFormatAndConcatShowsThePageAgain)
{
    WriteAlignments({"one.xml"});
    auto* unlock = m_page->findChild<QCheckBox*>(QStringLiteral("IDC_1672"));
    auto* format = m_page->findChild<QComboBox*>(QStringLiteral("IDC_1089"));
    ASSERT_TRUE(unlock && format);
    unlock->setChecked(true);
    ASSERT_TRUE(format->isEnabled());
    m_page->m_bConcatenate = 1;
    m_chosen = Path("one.xml");
    m_page->LoadAlignmentThroughTables();
    EXPECT_FALSE(unlock->isChecked());
    EXPECT_FALSE(format->isEnabled());
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_TRANSFER);
    EXPECT_EQ(Doc().m_audio.LayerTables[0][0].text, QStringLiteral("hello"));
}
