// A hit of the Excel file list goes through the annotated-file opener: the file and the sound of its
// stem are read, the window takes the file's name, and the hit is shown as the text window's search
// shows one: its contexts cut to a word each in the window's edits, the item found, counted and left
// selected in the aligned text.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "datafiles/ui/datafiles_register.h"
#include "datafiles/ui/page_transfer.h"
#include "platform/message_box.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/workbook_rows.h"

namespace {

constexpr const char* kGrid = "File type = \"ooTextFile\"\nObject class = \"TextGrid\"\n\nxmin = 0\nxmax = 1\n"
                              "tiers? <exists>\nsize = 1\nitem []:\n    item [1]:\n        class = \"IntervalTier\"\n"
                              "        name = \"words\"\n        xmin = 0\n        xmax = 1\n"
                              "        intervals: size = 2\n        intervals [1]:\n            xmin = 0\n"
                              "            xmax = 0.5\n            text = \"the big\"\n        intervals [2]:\n"
                              "            xmin = 0.5\n            xmax = 1\n            text = \"dog barks\"\n";

class FileListHit : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(1400, 900));
        AnswerFileDialogsFromQueue();
        m_folder = QDir(m_dir).filePath(QStringLiteral("hits"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
    }
    void TearDown() override
    {
        CPageTransfer::SetFileListRowChooser({});
        DocFrameTest::TearDown();
    }
    QString InFolder(const QString& name) const { return QDir(m_folder).filePath(name); }
    QLineEdit* WindowEdit(int id) const
    {
        auto* align = Link<IAlignPageLink>();
        QWidget* window = align ? align->TextWindowEdit() : nullptr;
        while (window && window->objectName() != u"CAlignDialog")
            window = window->parentWidget();
        return window ? window->findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(id)) : nullptr;
    }
    QString m_folder;
};

} // namespace

TEST_F(FileListHit, TheHitIsFoundCountedAndSelectedInTheTextWindow)
{
    ASSERT_TRUE(testkit::WriteWave16(InFolder(QStringLiteral("talk.wav")).toStdString(),
                                     testkit::Sine(200, 1.0, 16000), 16000));
    QFile grid(InFolder(QStringLiteral("talk.TextGrid")));
    ASSERT_TRUE(grid.open(QIODevice::WriteOnly));
    grid.write(kGrid);
    grid.close();
    const QString list = InFolder(QStringLiteral("hits.xlsx"));
    ASSERT_TRUE(testfix::WriteRowsWorkbook(list, {{"No", "NB WORDS", "TEXT FILE", "LEFT CONTEXT", "ITEM", "RIGHT CONTEXT"},
                                                  {"1", "4", "talk.TextGrid", "the big  ", "dog", " barks"},
                                                  {"2", "4", "talk.TextGrid", "the", "big", "dog"}}));
    CPageTransfer::SetFileListRowChooser([](const auto&) { return 1; });
    qv::MessageLog::StartRecording();
    m_answers.push_back(list);
    auto* action = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_EXCEL_FILE_LIST));
    ASSERT_NE(action, nullptr);
    action->trigger();
    QApplication::processEvents();

    // Only the list's reminder was shown; the file and its sound are read.
    EXPECT_EQ(qv::MessageLog::Messages().size(), 1) << qPrintable(qv::MessageLog::Messages().join(u'|'));
    EXPECT_EQ(QFileInfo(Doc().m_strWaveFile).fileName(), QStringLiteral("talk.wav"));
    ASSERT_EQ(Doc().m_audio.LayerTables[0].GetSize(), 2);
    // The hit played: the window names the stretch it selected.
    EXPECT_TRUE(m_split->windowTitle().contains(QStringLiteral("talk 0.500 s 1.000 s"))) << qPrintable(m_split->windowTitle());

    // The contexts, cut to one word each, in the window's search edits, and the hit found once.
    ASSERT_TRUE(WindowEdit(1771) && WindowEdit(1762) && WindowEdit(1763) && WindowEdit(1767));
    EXPECT_EQ(WindowEdit(1771)->text(), QStringLiteral("big"));
    EXPECT_EQ(WindowEdit(1762)->text(), QStringLiteral("dog"));
    EXPECT_EQ(WindowEdit(1763)->text(), QStringLiteral("barks"));
    EXPECT_EQ(WindowEdit(1767)->text(), QStringLiteral("1 found"));
    auto* align = Link<IAlignPageLink>();
    ASSERT_TRUE(align && align->TextWindowEdit());
    EXPECT_TRUE(align->TextWindowShown());
    EXPECT_EQ(align->TextWindowEdit()->textCursor().selectedText(), QStringLiteral("dog"));
}
