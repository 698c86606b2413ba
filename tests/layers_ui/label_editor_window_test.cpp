// The label editor as a window beside the panes: opened on a segment (a click on it, then F2) it
// leaves that segment's row in sight, Return writes the text into the segment, and Escape closes
// the editor from the keyboard.
#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QKeyEvent>
#include <QMouseEvent>

#include "app/ui/page_index.h"
#include "app/ui/setup_page.h"
#include "app/ui/setup_sheet.h"
#include "layers/segment_rules.h"
#include "layers/ui/label_dialog.h"
#include "tests/common/frame_fixture.h"

namespace {

class LabelEditorWindow : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(1400, 900));
        const QString path = m_dir + QStringLiteral("/tone.wav");
        ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), testkit::Sine(200, 2.0, 22050), 22050));
        QString name = path;
        ASSERT_TRUE(Doc().OpenSoundByPath(name));
        Doc().m_audio.LayerTables[0].Add(
            MakeSegment(0, QStringLiteral("ba"), QStringLiteral("0.500"), QStringLiteral("1.000"), QStringLiteral("M")));
        Layers().RefreshLayerLists();
        Layers().InvalidateBackingImage();
        Layers().grab(); // a paint finds the segments the rows show
        Settle();
    }
    static void Key(QWidget* widget, int key, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &release);
    }
    static void Click(QWidget* widget, const QPoint& at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), widget->mapToGlobal(QPointF(at)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }
    static void Settle()
    {
        for (int k = 0; k < 5; ++k) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The screen rectangle of layer row `row`, across the whole pane.
    QRect RowOnScreen(int row)
    {
        QRect local;
        Layers().GetLayerRowRect(row, local);
        return QRect(Layers().mapToGlobal(QPoint(0, local.top())), QSize(Layers().width(), local.height()));
    }
};

TEST_F(LabelEditorWindow, OpensOffItsRowWritesWithReturnAndClosesWithEscape)
{
    // Where the segment lies in row 0 (the pane measures it on its current layer).
    QRect segment;
    Layers().m_nCurrentLayer = 0;
    ASSERT_TRUE(Layers().GetSegmentRect(0, 0, segment));
    Layers().m_nCurrentLayer = -1;
    Click(&Layers(), segment.center());
    Settle();
    ASSERT_EQ(Layers().m_nCurrentSegment, 0);
    Key(&Layers(), Qt::Key_F2);
    Settle();
    CLabelDlg* editor = Layers().LabelEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    const QRect row = RowOnScreen(Layers().FindLayerRow(0));
    ASSERT_FALSE(row.isEmpty());
    EXPECT_FALSE(editor->frameGeometry().intersects(row))
        << "editor at " << editor->frameGeometry().x() << "," << editor->frameGeometry().y() << " "
        << editor->frameGeometry().width() << "x" << editor->frameGeometry().height() << ", row at " << row.x()
        << "," << row.y() << " " << row.width() << "x" << row.height();

    // Return writes the typed text into the segment and keeps the editor for the next one.
    auto* edit = editor->findChild<QLineEdit*>(QStringLiteral("IDC_1693"));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    Key(edit, Qt::Key_D, QStringLiteral("d"));
    Key(edit, Qt::Key_A, QStringLiteral("a"));
    Key(edit, Qt::Key_Return, QStringLiteral("\r"));
    Settle();
    EXPECT_EQ(Doc().m_audio.LayerTables[0][0].text, QStringLiteral("da"));
    ASSERT_EQ(Layers().LabelEditor(), editor);

    // Escape closes it; the segment keeps its text.
    Key(edit, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(Layers().LabelEditor(), nullptr);
    EXPECT_EQ(Doc().m_audio.LayerTables[0][0].text, QStringLiteral("da"));
}

// The Tables page at the sheet's width shows its check boxes' captions whole, inside the page.
using TablesPageLayout = LabelEditorWindow;

TEST_F(TablesPageLayout, CheckBoxCaptionsAreNotCut)
{
    CSetupSheet* sheet = m_frame->GetSheet();
    sheet->TabControl()->setCurrentIndex(PAGE_TABLE);
    Settle();
    CSetupPage* page = sheet->GetPage(PAGE_TABLE);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isVisible());
    for (const char* name : {"IDC_2271", "IDC_2272", "IDC_2273", "IDC_1692"}) {
        SCOPED_TRACE(name);
        auto* box = page->findChild<QCheckBox*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr);
        EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
        // Inside the sheet, not under its right edge.
        const QPoint right = box->mapTo(sheet, QPoint(box->width() - 1, 0));
        EXPECT_LT(right.x(), sheet->width());
    }
}

} // namespace
