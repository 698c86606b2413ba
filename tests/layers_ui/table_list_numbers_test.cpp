// The numbers of the Tables page's list lines after a line is deleted with "Del": a list shows its
// layer numbered 1, 2, 3 ... without a gap, also when the layer pane's rows have been scrolled past the
// layers it draws (a new user's pane draws one row).
#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTableWidget>

#include "app/ui/page_index.h"
#include "app/ui/setup_page.h"
#include "layers/segment_rules.h"
#include "tests/common/frame_fixture.h"

namespace {

class TableListNumbers : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(1400, 900));
        OpenGeneratedWave(QStringLiteral("tone.wav"), testkit::Sine(200, 8.0, 22050), 22050);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
        m_page = m_frame->GetPageAs<CSetupPage>(PAGE_TABLE);
        ASSERT_NE(m_page, nullptr);
        QApplication::processEvents();
    }
    // Seven segments of one second on the layer, numbered in time order as when they were made.
    void FillLayer(int layer)
    {
        CLayerTable& table = Doc().m_audio.LayerTables[layer];
        for (int k = 0; k < 7; ++k) {
            TABLEITEM segment = MakeSegment(layer, QStringLiteral("s%1").arg(k + 1), QStringLiteral("%1.000").arg(k),
                                            QStringLiteral("%1.000").arg(k + 1), QStringLiteral("M"));
            segment.rank = k + 1;
            table.Add(segment);
        }
        Layers().ResortLayers();
    }
    QTableWidget* List(int page)
    {
        auto* sheet = m_page->findChild<QTabWidget*>(QStringLiteral("TableSheet"));
        return sheet ? qobject_cast<QTableWidget*>(sheet->widget(page)) : nullptr;
    }
    // A click on the tab of list page `page`, then on line `line` of its list.
    void ClickLine(int page, int line)
    {
        auto* sheet = m_page->findChild<QTabWidget*>(QStringLiteral("TableSheet"));
        ASSERT_NE(sheet, nullptr);
        sheet->setCurrentIndex(page);
        QApplication::processEvents();
        QTableWidget* list = List(page);
        ASSERT_NE(list, nullptr);
        const QRect cell = list->visualItemRect(list->item(line, 1));
        ASSERT_FALSE(cell.isEmpty());
        QWidget* viewport = list->viewport();
        const QPointF at(cell.center());
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
        QApplication::processEvents();
    }
    QStringList Column(int page, int column)
    {
        QStringList out;
        QTableWidget* list = List(page);
        for (int r = 0; list && r < list->rowCount(); ++r)
            out << (list->item(r, column) ? list->item(r, column)->text() : QString());
        return out;
    }
    CSetupPage* m_page = nullptr;
};

} // namespace

TEST_F(TableListNumbers, DeletingTheFifthLineLeavesNoGapOnAnyListPage)
{
    ASSERT_EQ(m_split->m_nNbLayer, 1) << "a new user's layer pane draws one row";
    auto* del = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_1274"));
    ASSERT_NE(del, nullptr);
    // The first layer, and layers whose list pages are those of rows the pane does not draw: a click
    // on a line there brings the layer into the pane's one row, and its list becomes the first page.
    for (const int layer : {0, 1, 7}) {
        SCOPED_TRACE(layer);
        Doc().m_audio.LayerTables.RemoveAll();
        FillLayer(layer);
        ClickLine(Layers().FindLayerRow(layer), 0);
        const int page = Layers().FindLayerRow(layer);
        ASSERT_GE(page, 0);
        EXPECT_EQ(Column(page, 1), (QStringList{"s1", "s2", "s3", "s4", "s5", "s6", "s7"}));
        EXPECT_EQ(Column(page, 0), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
        ClickLine(page, 4);
        del->click();
        QApplication::processEvents();
        ASSERT_EQ(Doc().m_audio.LayerTables[layer].GetSize(), 6);
        EXPECT_EQ(Column(page, 1), (QStringList{"s1", "s2", "s3", "s4", "s6", "s7"}));
        EXPECT_EQ(Column(page, 0), (QStringList{"1", "2", "3", "4", "5", "6"}));
        EXPECT_EQ(Doc().m_audio.LayerTables[layer][4].rank, 5);
    }
}
