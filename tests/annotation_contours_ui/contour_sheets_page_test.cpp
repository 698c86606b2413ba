// The Annotation page's workbooks on a real frame: "Excel" writes the contour table of the
// document's contours in the list's order; Ctrl with "Check" writes the check table and keeps the
// relabelling (with the labels before it as the undo step) only once the table is written.
#include <QAbstractButton>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "annotation/ui/page_annotation.h"
#include "app/ui/page_index.h"
#include "app/ui/show_workbook.h"
#include "datafiles/data_file_text.h"
#include "platform/excel_dispatch.h"
#include "statistics/ui/page_statistics.h"
#include "tests/display_ui/pane_fixture.h"

namespace {

class ContourSheetsPage : public PaneTest {
public:
    void SetUp() override
    {
        PaneTest::SetUp();
        if (HasFatalFailure())
            return;
        LoadSamples(testkit::Silence(2.0, 22050));
        ASSERT_TRUE(m_frame->SetActivePage(PAGE_ANNOTATION));
        m_page = m_frame->GetPageAs<CPageAnnotation>(PAGE_ANNOTATION);
        ASSERT_NE(m_page, nullptr);
        AnswerFileDialogsFromQueue();
        SetWorkbookOpener([this](const QString& path) { m_opened << path; });
    }
    void TearDown() override
    {
        SetWorkbookOpener({});
        PaneTest::TearDown();
    }
    SEGMENTITEM Contour(uint32_t start, uint32_t end, int vs, int ve, int type)
    {
        SEGMENTITEM s;
        s.Type = SEGMENT_CONTOUR0 + type;
        s.Name = m_page->ContourTypes().ContourName[size_t(type)];
        s.Color = m_page->ContourTypes().SegmentContourColor[size_t(type)];
        s.Width = 4;
        s.Start = 1;
        s.StartSampleIndex = int32_t(start);
        s.EndSampleIndex = int32_t(end);
        s.StartValue = vs;
        s.EndValue = ve;
        s.StartIntensity = 60;
        s.EndIntensity = 66;
        return s;
    }
    // The first sheet of a written workbook.
    std::unique_ptr<qv::CExcelDispatch> Read(const QString& path)
    {
        auto excel = std::make_unique<qv::CExcelDispatch>();
        QString error;
        EXPECT_TRUE(excel->OpenWorkbook(path, &error)) << error.toStdString();
        return excel;
    }
    QString Path(const char* name) const { return QDir(m_dir).filePath(QString::fromLatin1(name)); }
    // A data file with its one-second WAVE sound beside it.
    void WriteDataFile(const char* base, const std::vector<SEGMENTITEM>& contours)
    {
        const QString name = QString::fromLatin1(base);
        ASSERT_TRUE(
            testkit::WriteWave16(Path(base).toStdString() + ".wav", std::vector<int16_t>(16000, 0), 16000));
        DATAFILECONTENT content;
        content.audioFilename = name + QStringLiteral(".wav");
        content.contours = contours;
        QString error;
        ASSERT_TRUE(qv::datafile::WriteDataFile(Path(base) + QStringLiteral(".qv2"), content, 16000, 16000,
                                                QDateTime::currentDateTime(), QString(), error))
            << error.toStdString();
    }

    CPageAnnotation* m_page = nullptr;
    QStringList m_opened;
};

} // namespace

TEST_F(ContourSheetsPage, ExcelWritesTheContourTableInStartOrder)
{
    auto& items = Doc().m_audio.m_contours;
    items = {Contour(22050, 33075, 200, 150, CONTOUR_CFAL), Contour(0, 11025, 100, 200, CONTOUR_CRIS)};
    m_answers = {Path("table.xlsx")};
    auto* excel = m_page->findChild<QPushButton*>(QStringLiteral("IDC_2242"));
    ASSERT_NE(excel, nullptr);
    excel->click();
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_TRUE(m_requests.back().initialName.endsWith(QStringLiteral("_contours.xlsx")));
    auto book = Read(m_opened.front());
    const qv::CExcelWorksheet& sheet = *book->Worksheet(1);
    EXPECT_EQ(sheet.Value(1, 1), QStringLiteral("Name  "));
    EXPECT_EQ(sheet.Value(1, 16), QStringLiteral("Text"));
    // The list sorts the contours by start: the rise comes first, on sheet row 3.
    EXPECT_EQ(sheet.Value(3, 1), QStringLiteral("Cris"));
    // Times are stored as numbers (formatted "0.000").
    EXPECT_TRUE(sheet.IsNumber(3, 3));
    EXPECT_DOUBLE_EQ(sheet.Number(3, 3), 0.0);
    EXPECT_EQ(sheet.Value(3, 9), QStringLiteral("0 "));   // 100 Hz: 0 semitones
    EXPECT_EQ(sheet.Value(3, 10), QStringLiteral("12 ")); // 200 Hz: an octave
    EXPECT_EQ(sheet.Value(4, 1), QStringLiteral("Cfal"));
    EXPECT_DOUBLE_EQ(sheet.Number(4, 4), 1.5);
    EXPECT_TRUE(sheet.Value(5, 1).isEmpty());
    EXPECT_EQ(items.front().StartSampleIndex, 0);

    // A document without contours writes nothing and asks nothing.
    items.clear();
    m_requests.clear();
    excel->click();
    EXPECT_TRUE(m_requests.empty());
    EXPECT_EQ(m_opened.size(), 1);
}

TEST_F(ContourSheetsPage, CheckTableRelabelsOnlyOnceWrittenWithAnUndoStep)
{
    auto& items = Doc().m_audio.m_contours;
    // A sentence of three: a steep rise, a flat 100 ms, then the terminal declarative; a fourth item
    // after it belongs to no finished sentence.
    items = {Contour(0, 4410, 100, 200, CONTOUR_CCOM), Contour(4410, 6615, 150, 151, CONTOUR_CCOM),
             Contour(6615, 26460, 180, 110, CONTOUR_CDEC), Contour(30000, 34410, 100, 200, CONTOUR_CCOM)};
    const std::vector<SEGMENTITEM> before = items;
    const QString cris = m_page->ContourTypes().ContourName[CONTOUR_CRIS];
    const QString cneu = m_page->ContourTypes().ContourName[CONTOUR_CNEU];

    // The save dialog cancelled: nothing is relabelled.
    m_answers.clear();
    EXPECT_FALSE(m_page->ExportCheckTable());
    EXPECT_EQ(items, before);
    EXPECT_TRUE(m_opened.isEmpty());

    m_answers = {Path("check.xlsx")};
    m_page->m_nTimerId = 0;
    ASSERT_TRUE(m_page->ExportCheckTable());
    ASSERT_EQ(m_opened.size(), 1);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].Name, cris);
    EXPECT_EQ(items[0].Type, SEGMENT_CONTOUR0 + CONTOUR_CRIS);
    EXPECT_EQ(items[1].Name, cneu);
    EXPECT_EQ(items[2].Name, m_page->ContourTypes().ContourName[CONTOUR_CDEC]);
    EXPECT_EQ(items[3].Name, before[3].Name);
    EXPECT_EQ(Doc().m_audio.m_contourUndo, before);
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_NE(m_page->m_nTimerId, 0); // the pane is redrawn by the page's timer

    auto book = Read(m_opened.front());
    const qv::CExcelWorksheet& sheet = *book->Worksheet(1);
    EXPECT_EQ(sheet.Value(1, 1), QStringLiteral("Name "));
    EXPECT_EQ(sheet.Value(3, 1), cris);
    EXPECT_EQ(sheet.Value(4, 1), cneu);
    EXPECT_EQ(sheet.Value(5, 1), m_page->ContourTypes().ContourName[CONTOUR_CDEC]);
    EXPECT_TRUE(sheet.Value(6, 1).isEmpty());

    // Undo (2243) gives the labels back.
    auto* undo = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(int(CPageAnnotation::IDC_UNDO)));
    ASSERT_NE(undo, nullptr);
    undo->click();
    EXPECT_EQ(items, before);
}

TEST_F(ContourSheetsPage, ACheckTableWithoutASentenceSaysSoAndChangesNothing)
{
    auto& items = Doc().m_audio.m_contours;
    items = {Contour(0, 4410, 100, 200, CONTOUR_CCOM)};
    const std::vector<SEGMENTITEM> before = items;
    qv::MessageLog::Clear();
    EXPECT_FALSE(m_page->ExportCheckTable());
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_TRUE(qv::MessageLog::Messages().front().contains(QStringLiteral("terminal declarative")));
    EXPECT_TRUE(m_requests.empty());
    EXPECT_EQ(items, before);
}

// The Statistics page's "Contour" runs the folder transfer on the Annotation page: the readable data
// files become one consolidated sheet, the unreadable one is named, the status edit tells the count;
// with the rule view shown the contours of each file keep their stored order.
TEST_F(ContourSheetsPage, FolderTransferFromTheStatisticsPage)
{
    WriteDataFile(
        "a1", {Contour(11200, 16000, 150, 90, CONTOUR_CDEC), Contour(1600, 3200, 100, 150, CONTOUR_CRIS)});
    {
        QFile broken(Path("a2.qv2"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("{\\rtf1 <QuavelonData><Contour> cut");
    }
    WriteDataFile("a3", {Contour(0, 1600, 120, 120, CONTOUR_CNEU)});
    auto* statistics = m_frame->GetPageAs<CPageStatistics>(PAGE_STATISTICS);
    ASSERT_NE(statistics, nullptr);
    statistics->EnsureCreated();
    auto* contour = statistics->findChild<QAbstractButton*>(QStringLiteral("IDC_2589"));
    ASSERT_NE(contour, nullptr);
    qobject_cast<QGroupBox*>(contour->parentWidget())->setChecked(true);

    for (const bool rules : {false, true}) {
        SCOPED_TRACE(rules ? "rule view" : "contour view");
        if (rules)
            m_page->ShowRulesInList();
        else
            m_page->ShowContoursInList();
        m_opened.clear();
        qv::MessageLog::Clear();
        m_answers = {Path("a1.qv2"), Path(rules ? "rules.xlsx" : "folder.xlsx")};
        contour->click();
        ASSERT_EQ(m_opened.size(), 1);
        EXPECT_EQ(m_page->m_aSheetRowCounts.size(), 2u);
        EXPECT_EQ(m_page->findChild<QLineEdit*>(QStringLiteral("IDC_2257"))->text(),
                  QStringLiteral("Data of 2 files transferred in Excel"));
        ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
        EXPECT_TRUE(qv::MessageLog::Messages().front().contains(QStringLiteral("a2.qv2")));
        qv::CExcelDispatch book;
        ASSERT_TRUE(book.OpenWorkbook(m_opened.front()));
        ASSERT_EQ(book.WorksheetCount(), 1);
        EXPECT_EQ(book.Worksheet(1)->Name(), QStringLiteral("Consolidate"));
        EXPECT_EQ(book.Worksheet(1)->Value(4, 1), QStringLiteral("a1"));
        EXPECT_EQ(book.Worksheet(1)->Value(4, 2),
                  rules ? QStringLiteral("  Cdec ") : QStringLiteral("  Cris "));
    }
}

// "B": the contour patterns of a folder's data files, read one after another into the document
// (16 kHz: 19 time steps of 153 bins); the summary workbook and the three training files of the
// sizes their layout gives, for the three contours whose labels name a class.
TEST_F(ContourSheetsPage, TrainingFilesOfAFolderFromTheBButton)
{
    WriteDataFile("a1",
                  {Contour(1600, 3200, 100, 150, CONTOUR_CRIS), Contour(4800, 8000, 150, 90, CONTOUR_CDEC)});
    WriteDataFile("a3",
                  {Contour(0, 1600, 120, 120, CONTOUR_CNEU), Contour(2000, 3000, 120, 120, CONTOUR_CINS)});
    QString sound = Path("a3.wav");
    ASSERT_TRUE(Doc().OpenSoundByPath(sound));
    ASSERT_EQ(Doc().m_audio.m_nSampleRate, 16000u);
    m_answers = {Path("a1.qv2"), Path("summary.xlsx"), Path("x.bin"), Path("y.bin"), Path("f.bin")};
    qv::MessageLog::Clear();
    auto* b = m_page->findChild<QPushButton*>(QStringLiteral("IDC_2249"));
    ASSERT_NE(b, nullptr);
    b->click();
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'|').toStdString();
    ASSERT_EQ(m_opened.size(), 1); // the summary; the pattern table only without the FZero file
    const int n = 3;
    EXPECT_EQ(QFileInfo(Path("x.bin")).size(), n * 19 * 153 + 6);
    EXPECT_EQ(QFileInfo(Path("y.bin")).size(), n + 2);
    EXPECT_EQ(QFileInfo(Path("f.bin")).size(), 8 * n + 12);
    qv::CExcelDispatch summary;
    ASSERT_TRUE(summary.OpenWorkbook(m_opened.front()));
    EXPECT_EQ(summary.Worksheet(1)->Value(2, 1), QStringLiteral("a1.qv2"));
    EXPECT_EQ(summary.Worksheet(1)->Value(3, 4), QStringLiteral(" Cneu "));
    EXPECT_TRUE(m_page->findChild<QLineEdit*>(QStringLiteral("IDC_2257"))->text().isEmpty());
}
