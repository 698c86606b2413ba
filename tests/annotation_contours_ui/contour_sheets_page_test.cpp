// The Annotation page's workbooks on a real frame: "Excel" writes the contour table of the
// document's contours in the list's order; Ctrl with "Check" writes the check table and keeps the
// relabelling (with the labels before it as the undo step) only once the table is written.
#include <QDir>
#include <QPushButton>

#include "annotation/ui/page_annotation.h"
#include "app/ui/page_index.h"
#include "app/ui/show_workbook.h"
#include "platform/excel_dispatch.h"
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

    // Undo gives the labels back.
    m_page->OnUndo();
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
