#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QSet>
#include <QTabWidget>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "alignment/ui/page_align.h"
#include "alignment/ui/text_window.h"
#include "app/ui/app_commands.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/profile_writer.h"
#include "app/ui/setup_sheet.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/splash.h"
#include "app/ui/split_frame.h"
#include "display/ui/analysis_pane.h"
#include "layers/ui/layers_register.h"
#include "layers/segment_rules.h"
#include "layers/ui/label_dialog.h"
#include "layers/ui/page_color_layer.h"
#include "layers/ui/page_table.h"
#include "layers/ui/tag_dialog.h"
#include "layers/ui/layer_pane.h"
#include "platform/excel_dispatch.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/wave_device.h"
#include "search/ui/table_search_pages.h"
#include "statistics/ui/page_statistics.h"
#include "synthesis/ui/page_synthe.h"

namespace {
// A main frame with one document holding a 4 s square wave at 10 kHz made by sox; the lower pane has
// 1000 pixels of strip and two layer rows and shows 1.000 .. 2.000 s, one millisecond per pixel.
class SegmentEditing : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSplashWnd::EnableSplash(false);
        qv::MessageLog::Clear();
        const QString path = m_dir.filePath(QStringLiteral("square.wav"));
        const int rc = QProcess::execute(QStringLiteral("sox"),
                                         {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("10000"),
                                          QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-c"),
                                          QStringLiteral("1"), path, QStringLiteral("synth"),
                                          QStringLiteral("4"), QStringLiteral("square"), QStringLiteral("50"),
                                          QStringLiteral("vol"), QStringLiteral("0.1")});
        if (rc != 0) {
            if (!qEnvironmentVariableIsEmpty("CI"))
                FAIL() << "sox is needed to make the square wave";
            GTEST_SKIP() << "sox not installed";
        }
        m_frame = std::make_unique<CMainFrame>(QRect(0, 0, 1600, 1000));
        m_split = m_frame->OpenSplitFrame();
        ASSERT_NE(m_split, nullptr);
        QString p = path;
        ASSERT_TRUE(Doc().OpenSoundByPath(p));
        qv::MessageLog::Clear();
        m_split->SetNbTextLayer(2);
        Pane().SetSplitFrame(m_split);
        Pane().resize(1000 + Pane().m_geometry.iconWidth + 20 + 10, 2 * 24 + 120 + 31);
        Pane().m_nShownWidth = 10000;
        Pane().ScrollToSample(10000);
        ASSERT_EQ(Pane().m_nShownBegin, 10000u);
        Pane().m_bPlayCursor = 0;
        Pane().m_nDeltaLock = 5;
        Doc().m_audio.EmptyAllLayerBanks();
    }
    void TearDown() override
    {
        if (m_split && m_split->GetDocument())
            m_split->GetDocument()->SetModifiedFlag(FALSE);
        m_frame.reset();
        QApplication::processEvents();
        qv::MessageLog::Clear();
    }
    CQuavelonDoc& Doc() { return *m_split->GetDocument(); }
    CLayerPane& Pane() { return static_cast<CLayerPane&>(*m_split->GetLayerView()); }
    CLayerTable& Table(int layer) { return Doc().m_audio.LayerTables[layer]; }
    // The frame's command `id` as its menu entry runs it.
    void TriggerAction(int id)
    {
        auto* action = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(id));
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
    }
    // The Edit menu's "Undo segment edit" (Ctrl+Z over the layer pane does the same).
    void UndoSegmentEdit() { TriggerAction(ID_EDIT_SEGMENT_UNDO); }
    // A left click on a cell of a list.
    static void ClickCell(QTableWidget* list, int row, int column)
    {
        const QRect cell = list->visualItemRect(list->item(row, column));
        ASSERT_FALSE(cell.isEmpty());
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, QPointF(cell.center()), list->viewport()->mapToGlobal(QPointF(cell.center())),
                              Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &click);
        }
    }
    void Add(int layer, const char* start, const char* end, const char* text = "")
    {
        Table(layer).Add(MakeSegment(layer, QString::fromUtf8(text), QString::fromLatin1(start),
                                     QString::fromLatin1(end), QStringLiteral("M")));
    }
    // Client x of a time in the shown second (mirrored when the pane runs right to left).
    int X(double seconds)
    {
        const int offset = int((seconds - 1.0) * 1000 + 0.5);
        return Pane().m_bRightToLeft ? Pane().m_geometry.R() - offset : Pane().m_geometry.L() + offset;
    }
    static int RowY(int row) { return row * 24 + 12; }
    int StripY() { return Pane().m_geometry.Strip().center().y(); }

    void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent event(type, QPointF(p), QPointF(Pane().mapToGlobal(p)), button, buttons, mods);
        QApplication::sendEvent(&Pane(), &event);
    }
    void Press(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        Send(QEvent::MouseButtonPress, p, button, button, mods);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(&Pane(), &press);
    }
    void Move(QPoint p, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        Send(QEvent::MouseMove, p, Qt::NoButton, buttons);
    }
    void Release(QPoint p) { Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
    // Drags from one time to others in row `row`, releasing at the end.
    void Drag(int row, double from, std::initializer_list<double> steps)
    {
        Press(QPoint(X(from), RowY(row)));
        for (double t : steps)
            Move(QPoint(X(t), RowY(row)));
        Release(QPoint(X(*(steps.end() - 1)), RowY(row)));
    }
    // Right-clicks at p and chooses the context-menu entry id (0: none); returns the entries offered.
    std::vector<std::pair<int, QString>> RightClick(QPoint p, int choose)
    {
        std::vector<std::pair<int, QString>> offered;
        Pane().m_menuChooser = [&](const std::vector<std::pair<int, QString>>& entries) {
            offered = entries;
            return choose;
        };
        Press(p, Qt::NoModifier, Qt::RightButton);
        Send(QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
        Pane().m_menuChooser = nullptr;
        return offered;
    }
    // A segment of 1..2 s on layer 0, opened in the label editor by the context menu's Edit.
    CLabelDlg* EditNewSegment()
    {
        Add(0, "1.000", "2.000", "");
        RightClick(QPoint(X(1.300), RowY(0)), CWaveView::ID_SEGMENT_EDIT);
        return Pane().LabelEditor();
    }
    // A key pressed and released in a widget, with the text it types.
    static void TypeInto(QWidget* widget, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(widget, &release);
    }
    QStringList Spans(int layer)
    {
        QStringList out;
        for (const TABLEITEM& item : Table(layer))
            out << item.start + QLatin1Char('-') + item.end;
        return out;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CMainFrame> m_frame;
    CSplitFrame* m_split = nullptr;
};
} // namespace

TEST_F(SegmentEditing, CreateByDraggingOnTheStripAndTheContextMenu)
{
    Press(QPoint(X(1.200), StripY()));
    Move(QPoint(X(1.350), StripY()));
    Move(QPoint(X(1.500), StripY()));
    Release(QPoint(X(1.500), StripY()));
    const auto entries = RightClick(QPoint(X(1.300), RowY(0)), CWaveView::ID_SEGMENT_CREATE);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].second, QStringLiteral("&Create"));
    EXPECT_EQ(entries[1].second, QStringLiteral("&Cancel"));
    ASSERT_EQ(Table(0).GetSize(), 1);
    EXPECT_NEAR(ReadTimeText(Table(0)[0].start), 1.200, 0.0015);
    EXPECT_NEAR(ReadTimeText(Table(0)[0].end), 1.500, 0.0015);
    EXPECT_EQ(Pane().m_nCurrentSegment, 0);
    ASSERT_NE(Pane().LabelEditor(), nullptr) << "Create opens the label editor";
    EXPECT_TRUE(Pane().LabelEditor()->Text().isEmpty());

    // Typing stores the text; Undo gives the layer back as it was before the segment existed.
    Pane().LabelEditor()->SetText(QStringLiteral("hello"));
    Pane().LabelEditor()->Write();
    EXPECT_EQ(Table(0)[0].text, QStringLiteral("hello"));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Table(0)[0].text, QString()) << "undo of the typing";

    // Neither segment nor block: the message, and no menu.
    Pane().ClearSelection();
    const auto none = RightClick(QPoint(X(1.800), RowY(1)), 0);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(qv::MessageLog::Messages().contains(
        QStringLiteral("Error: no block defined in the analysis (top) window or error in the file!")));
}

// "Create" on a selection over a segment of the layer: a segment inside the new one, or the new one
// inside a segment, is refused with its message and the layer and its marks stay; a partial overlap
// shortens the new segment to the existing one's end, and its two marks sit on its own boundaries
// (the existing segment is not cut where the selection began).
TEST_F(SegmentEditing, CreateRefusesOrShortensASelectionOverTheLayersSegments)
{
    CQuavelonView& view = *m_split->GetAnalysisView();
    view.m_analysisView.SegmentationMarksShown = 1;
    const struct {
        const char* start;
        const char* end;
        double from, to, press;
        const char* message;
        QStringList spans;
    } cases[] = {
        {"1.300", "1.600", 1.200, 1.700, 1.100, "Error: an existing segment is inside the new one!",
         {"1.300-1.600"}},
        {"1.100", "1.900", 1.300, 1.600, 1.950, "Error: the new segment is inside an existing one!",
         {"1.100-1.900"}},
        {"1.100", "1.400", 1.300, 1.700, 1.800, nullptr, {"1.100-1.400", "1.400-1.700"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        Table(0).RemoveAll();
        Add(0, c.start, c.end, "x");
        Pane().ResortLayers();
        Pane().ClearSelection();
        Doc().m_audio.SegmentationMarks.clear();
        qv::MessageLog::Clear();
        Press(QPoint(X(c.from), StripY()));
        Move(QPoint(X(c.to), StripY()));
        Release(QPoint(X(c.to), StripY()));
        const auto entries = RightClick(QPoint(X(c.press), RowY(0)), CWaveView::ID_SEGMENT_CREATE);
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries[0].second, QStringLiteral("&Create"));
        if (c.message)
            EXPECT_EQ(qv::MessageLog::Messages(), QStringList{QString::fromLatin1(c.message)});
        else
            EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'|').toStdString();
        const QStringList spans = Spans(0);
        ASSERT_EQ(spans.size(), c.spans.size()) << spans.join(u' ').toStdString();
        EXPECT_EQ(spans[0], c.spans[0]);
        std::vector<double> marks;
        for (const SEGMENTATION& mark : Doc().m_audio.SegmentationMarks)
            marks.push_back(double(mark.position) / Doc().m_audio.m_nSampleRate);
        if (spans.size() == 2) {
            // The new segment: its start at the existing end, its end where the selection ends.
            EXPECT_EQ(Table(0)[1].start, QStringLiteral("1.400"));
            EXPECT_NEAR(ReadTimeText(Table(0)[1].end), c.to, 0.0015);
            ASSERT_EQ(marks.size(), 2u);
            EXPECT_NEAR(marks[0], 1.4, 0.0002);
            EXPECT_NEAR(marks[1], ReadTimeText(Table(0)[1].end), 0.0002);
        } else {
            EXPECT_TRUE(marks.empty());
        }
        if (CLabelDlg* editor = Pane().LabelEditor())
            editor->close();
    }
}

TEST_F(SegmentEditing, DragRefusesSegmentsBelowTwentyMilliseconds)
{
    Add(0, "1.000", "1.100", "a");
    Add(0, "1.100", "1.300", "b");
    Add(0, "1.400", "1.900", "c");
    // The shared boundary at 1.100 s moves right, shrinking b.
    Press(QPoint(X(1.100), RowY(0)));
    EXPECT_EQ(Pane().m_nDragEdge, 3);
    ASSERT_EQ(Pane().BoundaryDrag().Items().size(), 2u);
    for (double t : {1.130, 1.160, 1.190, 1.220, 1.250, 1.270})
        Move(QPoint(X(t), RowY(0)));
    EXPECT_EQ(Table(0)[0].end, QStringLiteral("1.270"));
    EXPECT_EQ(Table(0)[1].start, QStringLiteral("1.270"));
    Move(QPoint(X(1.290), RowY(0))); // b would last 10 ms
    EXPECT_EQ(Table(0)[1].start, QStringLiteral("1.270"));
    EXPECT_EQ(Table(0)[1].duration, QStringLiteral("0.030"));
    Release(QPoint(X(1.290), RowY(0)));
    // Undo restores the state before the last accepted step.
    UndoSegmentEdit();
    EXPECT_EQ(Table(0)[1].start, QStringLiteral("1.250"));
}

TEST_F(SegmentEditing, EscapeDuringADragRestoresTheLayers)
{
    Add(0, "1.000", "1.500", "a");
    Add(0, "1.500", "1.900", "b");
    Add(1, "1.000", "1.502", "x");
    Pane().ResortLayers();
    const CLayerBank before = Doc().m_audio.LayerTables;
    Press(QPoint(X(1.500), RowY(0)));
    for (double t : {1.520, 1.550, 1.580})
        Move(QPoint(X(t), RowY(0)));
    EXPECT_EQ(Table(1)[0].end, QStringLiteral("1.580"));
    Key(Qt::Key_Escape);
    EXPECT_EQ(Doc().m_audio.LayerTables, before);
    Move(QPoint(X(1.600), RowY(0)));
    Release(QPoint(X(1.600), RowY(0)));
    EXPECT_EQ(Doc().m_audio.LayerTables, before) << "the drag ended with Escape";
    UndoSegmentEdit();
    EXPECT_EQ(Doc().m_audio.LayerTables, before);
}

TEST_F(SegmentEditing, SharedBoundaryOfAnotherLayerMovesWithinDeltaLock)
{
    // The boundaries lie 3 ms apart.
    for (const int deltaLock : {5, 2}) {
        Pane().m_nDeltaLock = deltaLock;
        // Dragged from either layer, every coincident boundary moves to the same time.
        for (int row : {0, 1}) {
            Doc().m_audio.EmptyAllLayerBanks();
            Add(0, "1.000", "1.500", "a");
            Add(0, "1.500", "1.900", "b");
            Add(1, "1.000", "1.503", "x");
            Add(1, "1.503", "1.900", "y");
            Drag(row, row == 0 ? 1.500 : 1.503, {1.530, 1.560, 1.600});
            const int other = 1 - row;
            EXPECT_EQ(Table(row)[0].end, QStringLiteral("1.600")) << deltaLock << " row " << row;
            EXPECT_EQ(Table(row)[1].start, QStringLiteral("1.600"));
            const QString expected = deltaLock == 5 ? QStringLiteral("1.600")
                                                    : QString::fromLatin1(other == 1 ? "1.503" : "1.500");
            EXPECT_EQ(Table(other)[0].end, expected) << deltaLock << " row " << row;
            EXPECT_EQ(Table(other)[1].start, expected) << deltaLock << " row " << row;
        }
    }
}

TEST_F(SegmentEditing, NeighbourOverlapToleranceFourAndSixMilliseconds)
{
    // The end of the middle segment is dragged past the next start (1.500): by 4 ms it is
    // accepted, by 6 ms refused (DeltaLock 5); the refused step leaves the previous one.
    for (const auto& [end, expected] : {std::pair{1.504, "1.504"}, std::pair{1.506, "1.490"}}) {
        Doc().m_audio.EmptyAllLayerBanks();
        Add(0, "1.000", "1.100", "a");
        Add(0, "1.100", "1.400", "mid");
        Add(0, "1.500", "1.900", "c");
        Drag(0, 1.400, {1.430, 1.460, 1.490, end});
        EXPECT_EQ(Table(0)[1].end, QString::fromLatin1(expected)) << end;
        EXPECT_EQ(Table(0)[2].start, QStringLiteral("1.500"));
    }
}

TEST_F(SegmentEditing, ShiftClickTogglesTheStarMark)
{
    Add(0, "1.100", "1.600", "a*b*");
    for (const char* text : {"ab", "ab*", "ab"}) {
        Press(QPoint(X(1.300), RowY(0)), Qt::ShiftModifier);
        EXPECT_EQ(Pane().m_nDragEdge, 0) << "no drag starts";
        EXPECT_EQ(Pane().m_nCurrentSegment, -1);
        Release(QPoint(X(1.300), RowY(0)));
        EXPECT_EQ(Table(0)[0].text, QString::fromLatin1(text));
    }
}

TEST_F(SegmentEditing, MirroredDisplayDragsTheEndFromTheLeftEdge)
{
    m_split->GetAnalysisView()->m_bRightToLeft = 1;
    Pane().RedrawLayerRows();
    ASSERT_TRUE(Pane().m_bRightToLeft);
    Add(0, "1.200", "1.500", "a");
    // On the screen the segment's end is its left edge.
    Press(QPoint(X(1.500), RowY(0)));
    EXPECT_EQ(Pane().m_nDragEdge, 1);
    ASSERT_EQ(Pane().BoundaryDrag().Items().size(), 1u);
    EXPECT_EQ(Pane().BoundaryDrag().Items()[0].kind, 3);
    for (double t : {1.520, 1.550})
        Move(QPoint(X(t), RowY(0)));
    Release(QPoint(X(1.550), RowY(0)));
    EXPECT_EQ(Spans(0), QStringList{"1.200-1.550"});
}

TEST_F(SegmentEditing, ContextMenuCommandsAndUndo)
{
    Add(0, "1.000", "1.120", "bon");
    Add(0, "1.121", "1.400", "jour");
    Add(0, "1.415", "1.700", "le monde");
    const auto entries = RightClick(QPoint(X(1.300), RowY(0)), CWaveView::ID_SEGMENT_CANCEL);
    QStringList captions;
    for (const auto& e : entries)
        captions << e.second;
    EXPECT_EQ(captions, (QStringList{"&Annotate", "&Copy", "&Delete", "&Divide", "&Edit", "&Merge left",
                                     "&Merge right", "&Split", "&Tag", "&Undo", "&Cancel"}));

    // Merge left of "jour": one segment 1.000-1.400 with the two texts.
    RightClick(QPoint(X(1.300), RowY(0)), CWaveView::ID_SEGMENT_MERGE_LEFT);
    EXPECT_EQ(Spans(0), (QStringList{"1.000-1.400", "1.415-1.700"}));
    EXPECT_EQ(Table(0)[0].text, QStringLiteral("bon jour"));
    EXPECT_EQ(Table(0)[0].duration, QStringLiteral("0.400"));
    const CLayerBank afterMerge = Doc().m_audio.LayerTables;

    // A refused merge (15 ms apart) leaves the undo bank as it was: Undo still undoes the merge.
    RightClick(QPoint(X(1.300), RowY(0)), CWaveView::ID_SEGMENT_MERGE_RIGHT);
    EXPECT_EQ(Doc().m_audio.LayerTables, afterMerge);
    RightClick(QPoint(X(1.300), RowY(0)), CWaveView::ID_SEGMENT_UNDO);
    EXPECT_EQ(Spans(0), (QStringList{"1.000-1.120", "1.121-1.400", "1.415-1.700"}));

    // Divide tiles the segment; Delete by key removes one; Undo restores it.
    RightClick(QPoint(X(1.600), RowY(0)), CWaveView::ID_SEGMENT_DIVIDE);
    EXPECT_EQ(Spans(0), (QStringList{"1.000-1.120", "1.121-1.400", "1.415-1.510", "1.510-1.700"}));
    RightClick(QPoint(X(1.050), RowY(0)), CWaveView::ID_SEGMENT_CANCEL);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Table(0).GetSize(), 3);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Table(0).GetSize(), 4);

    // Cut puts the text on the clipboard and removes the segment; paste writes a text.
    RightClick(QPoint(X(1.050), RowY(0)), CWaveView::ID_SEGMENT_CANCEL);
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("bon"));
    EXPECT_EQ(Table(0).GetSize(), 3);
    RightClick(QPoint(X(1.300), RowY(0)), CWaveView::ID_SEGMENT_CANCEL);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Table(0)[0].text, QStringLiteral("bon"));
}

TEST_F(SegmentEditing, UndoBringsBackTheOnlySegmentOfTheHighestLayer)
{
    // Row 1 shows the highest layer in use; its only segment is deleted, by the menu and by the key,
    // and each time the pane's own Undo (the menu entry, then Ctrl+Z) brings it back, on its row.
    Add(0, "1.000", "1.400", "bon");
    Add(0, "1.400", "1.800", "jour");
    Add(1, "1.200", "1.600", "top");
    // What the rows show: each layer's spans and texts.
    const auto shown = [&] {
        QStringList out;
        for (int layer : {0, 1})
            for (const TABLEITEM& item : Table(layer))
                out << QStringLiteral("%1 %2-%3 %4").arg(layer).arg(item.start, item.end, item.text);
        return out;
    };
    const QStringList before = shown();
    ASSERT_EQ(before.size(), 3);

    RightClick(QPoint(X(1.300), RowY(1)), CWaveView::ID_SEGMENT_DELETE);
    EXPECT_TRUE(Table(1).IsEmpty());
    EXPECT_EQ(Spans(0), (QStringList{"1.000-1.400", "1.400-1.800"}));
    // Nothing is left on row 1 to right-click: the pane's Undo is reached by its key.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shown(), before);
    ASSERT_EQ(Table(1).GetSize(), 1);
    EXPECT_EQ(Table(1)[0].text, QStringLiteral("top"));

    // The restored segment is on its row again: a press there finds it and a key deletes it.
    RightClick(QPoint(X(1.300), RowY(1)), CWaveView::ID_SEGMENT_CANCEL);
    ASSERT_EQ(Pane().m_nCurrentLayer, 1);
    ASSERT_EQ(Pane().m_nCurrentSegment, 0);
    Key(Qt::Key_Delete);
    EXPECT_TRUE(Table(1).IsEmpty());
    // The menu's Undo, offered on the other layer's segment, restores the deleted one.
    RightClick(QPoint(X(1.100), RowY(0)), CWaveView::ID_SEGMENT_UNDO);
    EXPECT_EQ(shown(), before);
    Pane().repaint();
}

TEST_F(SegmentEditing, SplitThroughTheLabelEditor)
{
    Add(0, "1.000", "2.000", "ab");
    RightClick(QPoint(X(1.300), RowY(0)), CWaveView::ID_SEGMENT_SPLIT);
    CLabelDlg* editor = Pane().LabelEditor();
    ASSERT_NE(editor, nullptr);
    editor->SetText(QStringLiteral("no separator"));
    editor->Write();
    EXPECT_EQ(Table(0).GetSize(), 1);
    EXPECT_TRUE(qv::MessageLog::Messages().contains(
        QStringLiteral("Please insert one single separation character $ inside the text to split!")));
    editor->SetText(QStringLiteral("left$right"));
    editor->Write();
    EXPECT_EQ(Spans(0), (QStringList{"1.000-1.500", "1.500-2.000"}));
    EXPECT_EQ(Table(0)[0].text, QStringLiteral("left"));
    EXPECT_EQ(Table(0)[1].text, QStringLiteral("right"));
    EXPECT_EQ(Table(0)[1].duration, QStringLiteral("0.500"));
    UndoSegmentEdit();
    EXPECT_EQ(Spans(0), QStringList{"1.000-2.000"});
    EXPECT_EQ(Table(0)[0].text, QStringLiteral("ab")) << "the bank was filled before the editor opened";

    // The layer's key map goes to a keyboard table and back.
    Pane().Layer(0).Symbols[0] = QChar(0x0259);
    const QString path = m_dir.filePath(QStringLiteral("keys.syl"));
    ASSERT_TRUE(editor->SaveKeyboardTable(path));
    Pane().Layer(0).Symbols = QString(96, QLatin1Char(' '));
    ASSERT_TRUE(editor->LoadKeyboardTable(path));
    EXPECT_EQ(Pane().Layer(0).Symbols.at(0), QChar(0x0259));
}

TEST_F(SegmentEditing, LabelEditorCharacterTableAndBlocks)
{
    CLabelDlg* editor = EditNewSegment();
    ASSERT_NE(editor, nullptr);
    auto* rightToLeft = editor->findChild<QCheckBox*>(QStringLiteral("IDC_1705"));
    ASSERT_NE(rightToLeft, nullptr);

    // Choosing a block shows it from its start; Hebrew and Arabic blocks switch right to left on.
    const struct {
        int block;
        int base;
        bool rightToLeft;
        const char* address;
    } blocks[] = {{10, 0x0590, true, "590"}, {8, 0x0400, false, "400"}, {58, 0xFB50, true, "FB50"},
                  {64, 0xFF80, false, "FF80"}};
    for (const auto& b : blocks) {
        editor->ChooseBlock(b.block);
        EXPECT_EQ(editor->TableBase(), b.base) << b.block;
        EXPECT_EQ(rightToLeft->isChecked(), b.rightToLeft) << b.block;
        EXPECT_EQ(editor->AddressText(), QString::fromLatin1(b.address)) << b.block;
    }
    // The scroll bar moves the table by rows of 16 characters.
    auto* scroll = editor->findChild<QScrollBar*>(QStringLiteral("IDC_1742"));
    ASSERT_NE(scroll, nullptr);
    editor->ChooseBlock(10);
    scroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(editor->TableBase(), 0x05A0);
    scroll->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(editor->TableBase(), 0x0520);

    // Right to left: three clicked characters build the text with the last one first, stored in
    // the segment at once.
    editor->ChooseBlock(10);
    editor->ClickTableCell(5, 0);  // U+05E0
    editor->ClickTableCell(5, 1);  // U+05E1
    editor->ClickTableCell(5, 2);  // U+05E2
    const QString hebrew = QString::fromUtf16(u"\u05E2\u05E1\u05E0");
    EXPECT_EQ(editor->Text(), hebrew);
    EXPECT_EQ(Table(0)[0].text, hebrew);
    editor->ChooseBlock(4); // IPA, left to right again
    editor->ClickTableCell(0, 9); // U+0259
    EXPECT_EQ(editor->Text(), hebrew + QChar(0x0259));

    // Write with an empty text keeps the segment's text.
    editor->findChild<QLineEdit*>(QStringLiteral("IDC_1693"))->setText(QString());
    editor->Write();
    EXPECT_EQ(Table(0)[0].text, hebrew + QChar(0x0259));

    // Escape typed in the editor closes it, as Cancel does; the segment keeps its text.
    TypeInto(editor->findChild<QLineEdit*>(QStringLiteral("IDC_1693")), Qt::Key_Escape, QString());
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Pane().LabelEditor(), nullptr);
    EXPECT_EQ(Table(0)[0].text, hebrew + QChar(0x0259));
}

TEST_F(SegmentEditing, LabelEditorKeyboardMapping)
{
    CLabelDlg* editor = EditNewSegment();
    ASSERT_NE(editor, nullptr);
    auto* edit = editor->findChild<QLineEdit*>(QStringLiteral("IDC_1693"));
    auto* mapKeys = editor->findChild<QCheckBox*>(QStringLiteral("IDC_1708"));
    auto* lock = editor->findChild<QCheckBox*>(QStringLiteral("IDC_1707"));
    auto* shift = editor->findChild<QCheckBox*>(QStringLiteral("IDC_1713"));
    ASSERT_TRUE(edit && mapKeys && lock && shift);
    editor->ChooseBlock(4); // IPA Extensions, U+0250..

    // Ctrl+click on the key A (key 25) defines it; the clicked IPA character is its new character
    // and is not put in the text.
    editor->ClickKey(25, true);
    EXPECT_EQ(editor->DefiningSlot(), 25);
    EXPECT_EQ(Pane().Layer(0).Symbols.at(25), QLatin1Char('?'));
    editor->ClickTableCell(0, 9); // U+0259
    EXPECT_EQ(Pane().Layer(0).Symbols.at(25), QChar(0x0259));
    EXPECT_EQ(editor->DefiningSlot(), -1);
    EXPECT_TRUE(editor->Text().isEmpty());
    // A plain click on the key types its character.
    editor->ClickKey(25, false);
    EXPECT_EQ(editor->Text(), QString(QChar(0x0259)));
    edit->clear();

    // With the Shift box the keyboard edits the shifted half of the map.
    shift->setChecked(true);
    editor->ClickKey(25, true);
    editor->ClickTableCell(0, 4); // U+0254
    EXPECT_EQ(Pane().Layer(0).Symbols.at(25 + 46), QChar(0x0254));
    EXPECT_EQ(Pane().Layer(0).Symbols.at(25), QChar(0x0259));
    shift->setChecked(false);

    // Lock protects the map.
    lock->setChecked(true);
    editor->ClickKey(26, true);
    EXPECT_EQ(editor->DefiningSlot(), -1);
    editor->findChild<QPushButton*>(QStringLiteral("IDC_7"))->click();
    EXPECT_EQ(Pane().Layer(0).Symbols.at(25), QChar(0x0259));
    lock->setChecked(false);

    // Typing with "Ctrl -> Map Kb": A gives its mapped character, B (unmapped) a capital B with
    // or without Shift; without mapping the keys type as usual.
    mapKeys->setChecked(true);
    edit->setFocus();
    TypeInto(edit, Qt::Key_A, QStringLiteral("a"));
    TypeInto(edit, Qt::Key_B, QStringLiteral("B"), Qt::ShiftModifier);
    TypeInto(edit, Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(edit->text(), QString(QChar(0x0259)) + QStringLiteral("BB"));
    EXPECT_EQ(Table(0)[0].text, edit->text());
    mapKeys->setChecked(false);
    TypeInto(edit, Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(edit->text(), QString(QChar(0x0259)) + QStringLiteral("BBa"));

    // Erase '?' and Erase all.
    editor->ClickKey(3, true);
    editor->findChild<QPushButton*>(QStringLiteral("IDC_3"))->click();
    EXPECT_EQ(Pane().Layer(0).Symbols.at(3), QLatin1Char(' '));
    editor->findChild<QPushButton*>(QStringLiteral("IDC_7"))->click();
    EXPECT_EQ(Pane().Layer(0).Symbols, QString(96, QLatin1Char(' ')));

    // Write hands the editor's settings back to the pane.
    lock->setChecked(true);
    mapKeys->setChecked(true);
    editor->Write();
    EXPECT_EQ(Pane().m_bLockTable, 1);
    EXPECT_EQ(Pane().m_bMapKeyboard, 1);
}

TEST_F(SegmentEditing, ListPagesShowTheTablesAndSortStartNumerically)
{
    auto* page = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
    ASSERT_NE(page, nullptr);
    page->EnsureCreated();
    Add(0, "10.000", "10.500", "a");
    Add(0, "2.000", "2.500", "b");
    Add(0, "9.500", "10.000", "c");
    Add(1, "1.000", "1.200", "x");
    Table(1)[0].tag = QStringLiteral("N");
    Pane().ResortLayers();
    QTableWidget* list0 = page->LayerList(0);
    QTableWidget* list1 = page->LayerList(1);
    ASSERT_NE(list0, nullptr);
    const auto column = [](QTableWidget* list, int c) {
        QStringList out;
        for (int r = 0; r < list->rowCount(); ++r)
            out << list->item(r, c)->text();
        return out;
    };
    EXPECT_EQ(column(list0, 2), (QStringList{"2.000", "9.500", "10.000"}));
    EXPECT_EQ(column(list0, 0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(column(list0, 4), (QStringList{"0.500", "0.500", "0.500"}));
    EXPECT_EQ(column(list1, 1), QStringList{"x"});
    EXPECT_EQ(column(list1, 5), QStringList{"M"});
    EXPECT_EQ(column(list1, 6), QStringList{"N"});
    EXPECT_EQ(list0->horizontalHeaderItem(2)->text(), QStringLiteral("Start [s]"));

    // Text order first, then a click on "Start [s]": numbers, not texts.
    page->SortLayerList(0, 1);
    EXPECT_EQ(column(list0, 2), (QStringList{"10.000", "2.000", "9.500"}));
    emit list0->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(column(list0, 2), (QStringList{"2.000", "9.500", "10.000"}));
    EXPECT_EQ(column(list0, 1), (QStringList{"b", "c", "a"})) << "whole lines move";
    page->SortLayerList(0, 1);
    page->SortLayerList(0, 4); // "Dur [s]" does not sort
    EXPECT_EQ(column(list0, 1), (QStringList{"a", "b", "c"}));
    // A click on a line puts the lines back in rank order and makes its segment current.
    ClickCell(list0, 0, 0); // the line of "a", segment 2
    EXPECT_EQ(column(list0, 0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Pane().m_nCurrentLayer, 0);
    EXPECT_EQ(Pane().m_nCurrentSegment, 2);
}

TEST_F(SegmentEditing, ListLineTextEditedInPlaceAfterARightClick)
{
    auto* page = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
    ASSERT_NE(page, nullptr);
    page->EnsureCreated();
    Add(0, "1.000", "1.200", "a");
    Add(0, "1.500", "1.800", "b");
    Add(0, "2.000", "2.500", "c");
    Pane().ResortLayers();
    QTableWidget* list = page->LayerList(0);
    ASSERT_NE(list, nullptr);

    // After a text sort the right-clicked line ("c", shown first) is found again in rank order.
    page->SortLayerList(0, 1);
    page->SortLayerList(0, 1);
    ASSERT_EQ(list->item(0, 1)->text(), QStringLiteral("a"));
    page->BeginListTextEdit(0, 2);
    EXPECT_EQ(list->currentRow(), 2);
    list->item(2, 1)->setText(QStringLiteral("see"));
    QApplication::processEvents();
    EXPECT_EQ(Table(0)[2].text, QStringLiteral("see"));
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->item(2, 1)->text(), QStringLiteral("see"));
    UndoSegmentEdit();
    EXPECT_EQ(Table(0)[2].text, QStringLiteral("c")) << "the edit can be undone";

    // An empty text puts the old one back and leaves the table alone; without a begun edit a
    // change of a cell is not an edit.
    ASSERT_EQ(list->rowCount(), 3);
    page->BeginListTextEdit(0, 1);
    list->item(1, 1)->setText(QString());
    QApplication::processEvents();
    EXPECT_EQ(list->item(1, 1)->text(), QStringLiteral("b"));
    EXPECT_EQ(Table(0)[1].text, QStringLiteral("b"));
    list->item(0, 1)->setText(QStringLiteral("zzz"));
    QApplication::processEvents();
    EXPECT_EQ(Table(0)[0].text, QStringLiteral("a"));
}

TEST_F(SegmentEditing, TablesPageDeleteActsOnTheShownListAndCanBeUndone)
{
    auto* page = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
    ASSERT_NE(page, nullptr);
    page->EnsureCreated();
    Add(0, "1.000", "1.200", "zero");
    Add(1, "1.000", "1.200", "one-a");
    Add(1, "1.200", "1.400", "one-b");
    Pane().ResortLayers();
    Pane().m_nDialogLayer = 0;
    page->ShowLayerListPage(1);
    Pane().m_nDialogLayer = 0;
    page->SelectLayerListItem(1, 1);
    page->LayerList(1)->setCurrentCell(1, 0);
    page->findChild<QAbstractButton*>(QStringLiteral("IDC_1274"))->click(); // "Del"
    EXPECT_EQ(Table(0).GetSize(), 1) << "the layer of the list, not DialogLayer";
    ASSERT_EQ(Table(1).GetSize(), 1);
    EXPECT_EQ(Table(1)[0].text, QStringLiteral("one-a"));
    UndoSegmentEdit();
    EXPECT_EQ(Table(1).GetSize(), 2);
}

TEST_F(SegmentEditing, TagDialogAssignsValuesAndKeepsTagFiles)
{
    Add(0, "1.100", "1.600", "word");
    RightClick(QPoint(X(1.300), RowY(0)), CWaveView::ID_SEGMENT_TAG);
    CTagDialog* dialog = Pane().TagDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->ShownLayer(), 0);
    for (const char* value : {"Noun", "Verb", "Noun", " "}) {
        dialog->ValueEdit()->setText(QString::fromLatin1(value));
        dialog->OnAddTag();
    }
    EXPECT_EQ(dialog->Entries(), (QStringList{"Noun", "Verb", " "}));
    dialog->OnEntryClicked(1, true);
    EXPECT_TRUE(Table(0)[0].tag.isEmpty()) << "Ctrl held: no change";
    dialog->OnEntryClicked(1, false);
    EXPECT_EQ(Table(0)[0].tag, QStringLiteral("Verb"));
    dialog->OnEntryClicked(2, false);
    EXPECT_TRUE(Table(0)[0].tag.isEmpty()) << "a single blank clears the tag";
    dialog->OnClearList(false);
    EXPECT_EQ(dialog->Entries().size(), 3);

    const QString path = m_dir.filePath(QStringLiteral("Grammar.tag"));
    ASSERT_TRUE(dialog->SaveTagFile(path));
    dialog->OnClearList(true);
    EXPECT_TRUE(dialog->Entries().isEmpty());
    ASSERT_TRUE(dialog->LoadTagFile(path));
    EXPECT_EQ(dialog->Entries(), (QStringList{"Noun", "Verb", " "}));
    EXPECT_EQ(Pane().m_tagNames[0], QStringLiteral("Grammar"));
    EXPECT_EQ(Pane().Layer(0).TagSet, dialog->Entries());
}

// The values typed for one layer stay with it when the layer combo shows another, and come back
// when it is chosen again; opening the dialog writes nothing over a layer's values.
TEST_F(SegmentEditing, TagDialogKeepsEachLayersEditsAcrossLayerChanges)
{
    Pane().Layer(1).TagSet = QStringList{"High", "Low"};
    Add(0, "1.100", "1.600", "word");
    Pane().Layer(0).TagSet = QStringList{"Old"};
    RightClick(QPoint(X(1.300), RowY(0)), CWaveView::ID_SEGMENT_TAG);
    CTagDialog* dialog = Pane().TagDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->ShownLayer(), 0);
    EXPECT_EQ(dialog->Entries(), QStringList{"Old"});
    dialog->ValueEdit()->setText(QStringLiteral("Noun"));
    dialog->OnAddTag();
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("IDC_1983"));
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(1);
    ASSERT_EQ(dialog->ShownLayer(), 1);
    EXPECT_EQ(dialog->Entries(), (QStringList{"High", "Low"}));
    EXPECT_EQ(Pane().Layer(0).TagSet, (QStringList{"Old", "Noun"}));
    dialog->ValueEdit()->setText(QStringLiteral("Mid"));
    dialog->OnAddTag();
    dialog->SelectLayer(0);
    EXPECT_EQ(dialog->Entries(), (QStringList{"Old", "Noun"}));
    EXPECT_EQ(Pane().Layer(1).TagSet, (QStringList{"High", "Low", "Mid"}));
}

TEST_F(SegmentEditing, LayerButtonWithCtrlTogglesTheTagDisplay)
{
    const QString before = Pane().m_layerShortNames[0];
    Pane().OnLayerButton(0, true);
    EXPECT_EQ(Pane().m_layerShortNames[0], QLatin1Char('*') + before);
    EXPECT_TRUE(Pane().IsTagLayer(0));
    Pane().OnLayerButton(0, true);
    EXPECT_EQ(Pane().m_layerShortNames[0], before);
    ASSERT_EQ(Pane().Layer(0).Link, 1);
    Pane().OnLayerButton(0, false);
    EXPECT_EQ(Pane().Layer(0).Link, 0);
    // An unlinked layer's boundaries do not move.
    Add(0, "1.100", "1.600", "a");
    Drag(0, 1.600, {1.620, 1.650});
    EXPECT_EQ(Spans(0), QStringList{"1.100-1.600"});
}

TEST_F(SegmentEditing, LabelEditorLayerComboAndTheTablesPage)
{
    // Opened while the Tables page is shown, the editor enters the Align page and then the Tables
    // page again, so the Tables page stays the one shown.
    auto* page = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
    ASSERT_NE(page, nullptr);
    page->EnsureCreated();
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    std::vector<int> entered;
    QObject::connect(m_frame->GetSheet(), &CPageSheet::activePageChanged,
                     [&entered](int index) { entered.push_back(index); });
    Pane().Layer(0).FontFace = QStringLiteral("Face Zero");
    Pane().Layer(1).FontFace = QStringLiteral("Face One");
    CLabelDlg* editor = EditNewSegment();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(entered, (std::vector<int>{PAGE_ALIGN, PAGE_TABLE}));
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_TABLE);

    // The layer combo can be typed in; typing while layer 1's entry is chosen makes layer 1 current
    // and shows its list page, but the editor keeps writing to the layer it was opened on, and shows
    // that layer's font.
    auto* combo = editor->findChild<QComboBox*>(QStringLiteral("IDC_1889"));
    auto* faces = editor->findChild<QComboBox*>(QStringLiteral("IDC_1694"));
    ASSERT_TRUE(combo && faces);
    ASSERT_TRUE(combo->isEditable());
    ASSERT_GE(combo->count(), 2);
    EXPECT_EQ(Pane().m_nDialogLayer, 0);
    {
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(1);
    }
    const int rowBefore = Pane().m_nCurrentRow;
    combo->setEditText(combo->currentText() + QLatin1Char('x'));
    EXPECT_EQ(Pane().m_nCurrentLayer, 1);
    EXPECT_EQ(page->ActiveInnerPage(), 1);
    EXPECT_EQ(Pane().m_nDialogLayer, 0);
    EXPECT_EQ(Pane().m_nCurrentRow, rowBefore);
    EXPECT_EQ(faces->currentText(), QStringLiteral("Face Zero"));
    EXPECT_EQ(combo->count(), 2) << "a typed ID adds no entry";

    // Choosing an entry moves everything to its layer.
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    EXPECT_EQ(Pane().m_nDialogLayer, 1);
    EXPECT_EQ(Pane().m_nCurrentRow, 1);
    EXPECT_EQ(faces->currentText(), QStringLiteral("Face One"));
}

TEST_F(SegmentEditing, TablesPageFieldCountAndAllTablesAreKeptInTheProfile)
{
    auto* page = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
    ASSERT_NE(page, nullptr);
    page->EnsureCreated();
    auto* fields = page->findChild<QSpinBox*>(QStringLiteral("IDC_2025"));
    ASSERT_NE(fields, nullptr);
    for (const auto& [typed, kept] : {std::pair{7, 7}, std::pair{40, 32}, std::pair{0, 0}}) {
        fields->setValue(typed);
        EXPECT_EQ(page->m_nFieldCount, kept) << typed;
    }
    fields->setValue(9);
    // "Tables" inverts the all-tables flag at each click.
    auto* allTables = page->findChild<QPushButton*>(QStringLiteral("IDC_2611"));
    ASSERT_NE(allTables, nullptr);
    const int before = page->m_bShowAllTables;
    allTables->click();
    EXPECT_EQ(page->m_bShowAllTables, before ? 0 : 1);
    allTables->click();
    allTables->click();
    ASSERT_TRUE(CProfileWriter::WriteAll());
    EXPECT_EQ(qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("TranslationField"), -1), 9);
    EXPECT_EQ(qv::Profile::GetInt(QStringLiteral("Table"), QStringLiteral("All"), -1), before ? 0 : 1);
}

// The label editor's "Block treshold" slider is kept in the profile ("Screen", "BlockThreshold",
// default 200) when the settings are written at exit, and the pane reads it back at the next start.
TEST_F(SegmentEditing, BlockThresholdIsKeptInTheProfile)
{
    const QString screen = QStringLiteral("Screen"), key = QStringLiteral("BlockThreshold");
    qv::Profile::Remove(screen, key);
    CLayerPaneModel fresh;
    fresh.ReadProfile();
    EXPECT_EQ(fresh.m_nBlockThreshold, 200u);
    CLabelDlg* editor = EditNewSegment();
    ASSERT_NE(editor, nullptr);
    auto* threshold = editor->findChild<QSlider*>(QStringLiteral("IDC_1893"));
    ASSERT_NE(threshold, nullptr);
    threshold->setValue(450);
    ASSERT_EQ(Pane().m_nBlockThreshold, 450u);
    ASSERT_TRUE(CProfileWriter::WriteAll());
    EXPECT_EQ(qv::Profile::GetInt(screen, key, -1), 450);
    CLayerPaneModel reread;
    reread.ReadProfile();
    EXPECT_EQ(reread.m_nBlockThreshold, 450u);
    qv::Profile::Remove(screen, key);
}

TEST_F(SegmentEditing, EachListPageRecordsItsOwnMacroKey)
{
    auto* page = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
    ASSERT_NE(page, nullptr);
    page->EnsureCreated();
    page->ShowLayerListPage(0);
    TriggerAction(ID_MACRO_START);
    page->ShowLayerListPage(1);
    page->ShowLayerListPage(0);
    TriggerAction(ID_MACRO_STOP);
    EXPECT_EQ(m_frame->m_macroText, QStringLiteral("\"PageTable2\"+\"Select\";\r\n\"PageTable1\"+\"Select\";\r\n"));
    EXPECT_EQ(Pane().m_nDialogLayer, Pane().LayerOfRow(0));

    // Replayed, the step shows the Tables page on that list page.
    m_frame->SetActivePage(PAGE_PLAY);
    m_frame->m_macroText = QStringLiteral("\"PageTable2\"+\"Select\";\r\n");
    TriggerAction(ID_MACRO_PLAY);
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_TABLE);
    EXPECT_EQ(page->ActiveInnerPage(), 1);
}

TEST_F(SegmentEditing, StripPressGrabsAnEdgeMovesTheSelectionOrStartsANewOne)
{
    // One selection changed press by press; a grabbed edge keeps its distance to the pointer.
    // Selection samples carry the pane's one-sample offset.
    const auto sample = [](double t) { return uint32_t(t * 10000 + 0.5) + 1; };
    struct Step {
        double press, to;
        Qt::CursorShape cursor;
        double begin, end;
    };
    const Step steps[] = {
        {1.200, 1.500, Qt::ArrowCursor, 1.200, 1.500},   // a new selection
        {1.505, 1.700, Qt::SizeHorCursor, 1.200, 1.695}, // its right edge, grabbed 5 ms inside
        {1.195, 1.100, Qt::SizeHorCursor, 1.105, 1.695}, // its left edge, grabbed 5 ms outside
        {1.400, 1.500, Qt::SizeAllCursor, 1.205, 1.795}, // the whole selection
        {1.900, 1.950, Qt::ArrowCursor, 1.900, 1.950},   // beyond it: a new one
    };
    for (const Step& s : steps) {
        Press(QPoint(X(s.press), StripY()));
        Move(QPoint(X((s.press + s.to) / 2), StripY()));
        Move(QPoint(X(s.to), StripY()));
        EXPECT_EQ(Pane().cursor().shape(), s.cursor) << s.press;
        Release(QPoint(X(s.to), StripY()));
        EXPECT_EQ(Pane().m_nSelectionBegin, sample(s.begin)) << s.press;
        EXPECT_EQ(Pane().m_nSelectionEnd, sample(s.end)) << s.press;
    }
}

TEST_F(SegmentEditing, StripDragScrollsNearTheEndsAndTheSelectionKeepsItsSound)
{
    const uint32_t first = Pane().m_nFirstSample;
    Press(QPoint(X(1.500), StripY()));
    Move(QPoint(X(1.800), StripY()));
    EXPECT_EQ(Pane().m_nFirstSample, first) << "away from the ends nothing scrolls";
    Move(QPoint(X(1.996), StripY()));
    Move(QPoint(X(1.997), StripY()));
    Release(QPoint(X(1.997), StripY()));
    const uint32_t scrolled = Pane().m_nFirstSample;
    EXPECT_GT(scrolled, first);
    EXPECT_NEAR(double(Pane().m_nSelectionBegin), 15001.0, 10.0) << "the anchor stays on its sound";
    EXPECT_GT(Pane().m_nSelectionEnd, 19971u) << "the end reaches past what was shown at the press";

    // A dragged edge with Shift held does not scroll.
    const int right = std::max(Pane().m_nSelectLeft, Pane().m_nSelectRight);
    Press(QPoint(right - 2, StripY()), Qt::ShiftModifier);
    Send(QEvent::MouseMove, QPoint(right + 1, StripY()), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    Send(QEvent::MouseMove, QPoint(right + 2, StripY()), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    Release(QPoint(right + 2, StripY()));
    EXPECT_EQ(Pane().m_nFirstSample, scrolled);
}

TEST_F(SegmentEditing, HeldButtonStaysInTheRowAndTheAnalysisPaneShowsTheSegmentCursors)
{
    Add(0, "1.200", "1.500", "a");
    CQuavelonView& analysis = *m_split->GetAnalysisView();
    Press(QPoint(X(1.500), RowY(0)));
    EXPECT_EQ(analysis.m_nSegmentCursorA, 12000);
    EXPECT_EQ(analysis.m_nSegmentCursorB, 15000);
    // The pointer wanders down over the strip: the drag goes on in the row.
    Move(QPoint(X(1.530), StripY()));
    EXPECT_EQ(Table(0)[0].end, QStringLiteral("1.530"));
    EXPECT_EQ(analysis.m_nSegmentCursorB, 15300) << "the cursor line follows the dragged end";
    Release(QPoint(X(1.530), StripY()));
    EXPECT_EQ(analysis.m_nSegmentCursorA, -1) << "the lines go at the release";
    EXPECT_EQ(analysis.m_nSegmentCursorB, -1);
    EXPECT_EQ(Pane().m_nSelectLeft, Pane().m_nSelectRight) << "the strip selection was not touched";
}

TEST_F(SegmentEditing, ClearLayerWithCtrlRemovesTheFreeMarksAndKeepsTheSegments)
{
    auto* page = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
    ASSERT_NE(page, nullptr);
    struct Case {
        bool ctrl;
        int segments;
        std::vector<int32_t> marks;
    };
    // Segment 1.100 .. 1.300 on layer 0 gives bound marks at 11000 and 13000; a free mark at 15000.
    for (const Case& c : {Case{true, 1, {11000, 13000}}, Case{false, 0, {15000}}}) {
        Doc().m_audio.EmptyAllLayerBanks();
        Add(0, "1.100", "1.300", "a");
        Pane().ResortLayers();
        Doc().m_audio.SegmentationMarks = {{15000, 0, 0, -1, 0, 0}};
        page->RebuildLayerSegmentation(0, 0);
        ASSERT_EQ(Doc().m_audio.SegmentationMarks.size(), 3u);
        qv::MessageLog::QueueAnswer(qv::IDYES);
        page->OnClearLayer(c.ctrl);
        EXPECT_EQ(Table(0).GetSize(), c.segments) << c.ctrl;
        std::vector<int32_t> positions;
        for (const SEGMENTATION& m : Doc().m_audio.SegmentationMarks)
            positions.push_back(m.position);
        EXPECT_EQ(positions, c.marks) << c.ctrl;
    }
}

TEST_F(SegmentEditing, ManualShowsTheLayerMarksOnTheAnalysisPane)
{
    auto* page = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
    ASSERT_NE(page, nullptr);
    CQuavelonView& analysis = *m_split->GetAnalysisView();
    Add(0, "1.100", "1.300", "a");
    Pane().m_nDialogLayer = 0;
    // The marks are kept while they are not drawn, so they are current when Manual shows them.
    page->RebuildLayerSegmentation(0, 0);
    EXPECT_EQ(Doc().m_audio.SegmentationMarks.size(), 2u);
    m_frame->SetActivePage(PAGE_TABLE);
    Pane().m_nDialogLayer = 0;
    Table(0)[0].end = QStringLiteral("1.400");
    auto* manual = page->findChild<QCheckBox*>(QStringLiteral("IDC_1692"));
    ASSERT_NE(manual, nullptr);
    EXPECT_FALSE(manual->isChecked()) << "the box shows the analysis pane's switch, off at start";
    manual->click();
    EXPECT_EQ(analysis.m_analysisView.SegmentationMarksShown, 1);
    ASSERT_EQ(Doc().m_audio.SegmentationMarks.size(), 2u);
    EXPECT_EQ(Doc().m_audio.SegmentationMarks[1].position, 14000) << "made again from the layer";
    manual->click();
    EXPECT_EQ(analysis.m_analysisView.SegmentationMarksShown, 0);
    // Entering the page loads the box from the pane.
    analysis.m_analysisView.SegmentationMarksShown = 1;
    m_frame->SetActivePage(PAGE_PLAY);
    m_frame->SetActivePage(PAGE_TABLE);
    EXPECT_TRUE(manual->isChecked());
}

TEST_F(SegmentEditing, EachListPageTabHasItsOwnIcon)
{
    auto* page = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
    ASSERT_NE(page, nullptr);
    auto* sheet = page->findChild<QTabWidget*>(QStringLiteral("TableSheet"));
    ASSERT_NE(sheet, nullptr);
    QSet<qint64> images;
    for (int k = 0; k < CPageTable::LIST_PAGES; ++k) {
        const QIcon icon = sheet->tabIcon(k);
        ASSERT_FALSE(icon.isNull()) << k;
        const QImage image = icon.pixmap(16, 16).toImage();
        images.insert(qint64(qHashBits(image.constBits(), size_t(image.sizeInBytes()))));
    }
    EXPECT_EQ(images.size(), CPageTable::LIST_PAGES) << "no two tabs look alike";
}

TEST_F(SegmentEditing, PressOnARowSelectsItsLayerOnTheShownLayerProperties)
{
    // The label margin shows the layer properties; a press on a row then selects its layer's line.
    Press(QPoint(5, RowY(0)));
    Release(QPoint(5, RowY(0)));
    ASSERT_EQ(m_frame->GetActivePageIndex(), PAGE_COLOR);
    CPageColorLayer* properties = CPageColorLayer::Live();
    ASSERT_NE(properties, nullptr);
    Pane().m_layers[0].View = 0; // row 1 then shows layer 2
    for (int row : {1, 0}) {
        Press(QPoint(X(1.500), RowY(row)));
        Release(QPoint(X(1.500), RowY(row)));
        EXPECT_EQ(properties->SelectedRow(), Pane().LayerOfRow(row)) << row;
    }
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_COLOR);
}

TEST_F(SegmentEditing, SegmentCommandsRebuildTheShownAlignedText)
{
    auto* align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
    ASSERT_NE(align, nullptr);
    Add(0, "1.100", "1.300", "alpha");
    Add(0, "1.300", "1.600", "beta");
    Pane().ResortLayers();
    align->ShowTextWindow(true);
    align->RegenerateAlignedText();
    ASSERT_NE(align->m_pTextWindow, nullptr);
    ASSERT_TRUE(align->m_pTextWindow->Text().contains(QStringLiteral("beta")));
    struct Step {
        double at;
        int command;
        bool alpha, beta, joined;
    };
    // Delete beta, undo it (from alpha's menu), then merge the two: the window follows each edit.
    for (const Step& s : {Step{1.450, CWaveView::ID_SEGMENT_DELETE, true, false, false},
                          Step{1.200, CWaveView::ID_SEGMENT_UNDO, true, true, false},
                          Step{1.450, CWaveView::ID_SEGMENT_MERGE_LEFT, true, true, true}}) {
        RightClick(QPoint(X(s.at), RowY(0)), s.command);
        const QString text = align->m_pTextWindow->Text();
        EXPECT_EQ(text.contains(QStringLiteral("alpha")), s.alpha) << s.command << " " << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("beta")), s.beta) << s.command << " " << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("alpha beta")), s.joined) << s.command;
    }
}

TEST_F(SegmentEditing, CtrlReleaseOnTheStripWritesAndReopensTheDataFile)
{
    Add(0, "1.300", "1.500", "kept"); // inside the selection the quick save writes
    Pane().ResortLayers();
    Pane().m_bRefresh = 1;
    Pane().m_bSyncSegments = 0;
    ASSERT_TRUE(Doc().m_strDataFile.isEmpty());
    Press(QPoint(X(1.200), StripY()), Qt::ControlModifier);
    Move(QPoint(X(1.600), StripY()));
    Send(QEvent::MouseButtonRelease, QPoint(X(1.600), StripY()), Qt::LeftButton, Qt::NoButton,
         Qt::ControlModifier);
    const QString path = Doc().m_strDataFile;
    ASSERT_FALSE(path.isEmpty()) << "the data file was written";
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(m_split->m_nNbLayer, 3);
    EXPECT_EQ(Pane().m_nFirstSample, 0u);
    // Ctrl is no longer held once the file is read: the Text page, with segment sync on.
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_TEXT);
    EXPECT_EQ(Pane().m_bSyncSegments, 1);
    bool found = false;
    for (const TABLEITEM& item : Table(0))
        found = found || item.text == QStringLiteral("kept");
    EXPECT_TRUE(found) << "the layers come back from the file";
}

TEST_F(SegmentEditing, PointerReadoutFollowsTheStripUnlessCtrlIsHeld)
{
    std::vector<uint32_t> told;
    CQuavelonView::SetCursorListener([&told](uint32_t sample) { told.push_back(sample); });
    struct Case {
        double at;
        Qt::KeyboardModifiers mods;
        bool heard;
    };
    for (const Case& c : {Case{1.250, Qt::NoModifier, true}, Case{1.500, Qt::ControlModifier, false},
                          Case{1.750, Qt::ShiftModifier, true}}) {
        told.clear();
        Send(QEvent::MouseMove, QPoint(X(c.at), StripY()), Qt::NoButton, Qt::NoButton, c.mods);
        ASSERT_EQ(told.size(), c.heard ? 1u : 0u) << c.at;
        if (c.heard)
            EXPECT_NEAR(double(told[0]), c.at * 10000, 2.0) << c.at;
    }
    CQuavelonView::SetCursorListener(nullptr);
}

TEST_F(SegmentEditing, CtrlLayerButtonShowsOnTheLayerProperties)
{
    // The label margin shows the layer properties; Ctrl on a row's button then puts the tag mark in
    // the layer's Short column, clears Rank and selects the layer's line.
    Press(QPoint(5, RowY(0)));
    Release(QPoint(5, RowY(0)));
    CPageColorLayer* properties = CPageColorLayer::Live();
    ASSERT_NE(properties, nullptr);
    // A press on row 1 maps the rows as they are drawn.
    Press(QPoint(X(1.500), RowY(1)));
    Release(QPoint(X(1.500), RowY(1)));
    const int layer = Pane().LayerOfRow(1);
    ASSERT_GE(layer, 0);
    const QString before = Pane().m_layerShortNames[size_t(layer)];
    const QString title = Pane().m_layerNames[size_t(layer)];
    const auto cell = [&](int column) { return properties->List()->item(layer, column)->text(); };
    struct Step {
        QString shortName;
        bool rank;
        QString tagColumn;
    };
    for (const Step& step : {Step{QLatin1Char('*') + before, false, QStringLiteral("X")},
                             Step{before, true, QStringLiteral(" ")}}) {
        Pane().OnLayerButton(1, true);
        EXPECT_EQ(properties->SelectedRow(), layer);
        EXPECT_EQ(cell(CPageColorLayer::COL_SHORT), step.shortName);
        EXPECT_EQ(properties->ShortEdit()->text(), step.shortName);
        EXPECT_EQ(cell(CPageColorLayer::COL_TAG), step.tagColumn);
        EXPECT_EQ(properties->RankCheck()->isChecked(), step.rank);
        // Writing the line back leaves the layer's name as it is.
        EXPECT_EQ(Pane().m_layerNames[size_t(layer)], title);
        EXPECT_EQ(Pane().m_layerShortNames[size_t(layer)], step.shortName);
    }
}

// The Tables page starts its own autosave timer of 180,000 ms when it is entered, and the timer keeps
// running after the page is left (the alignment is saved at every expiry).
TEST_F(SegmentEditing, TablesPageAutosaveTimerKeepsRunningOnceThePageWasEntered)
{
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    auto* page = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
    ASSERT_NE(page, nullptr);
    auto* timer = page->findChild<QTimer*>(QStringLiteral("TablesAutoSaveTimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 180000);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_PLAY));
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 180000);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    EXPECT_TRUE(timer->isActive());
}

TEST_F(SegmentEditing, PressOnARowGivesTheQueryPageItsLayerOrShowsTheRowsList)
{
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    auto* page = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
    auto* sheet = page->findChild<QTabWidget*>(QStringLiteral("TableSheet"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->count(), CPageTable::LIST_PAGES + 2);
    EXPECT_EQ(sheet->tabText(CPageTable::LEXICON_PAGE), QStringLiteral("Lex"));
    EXPECT_EQ(sheet->tabText(CPageTable::QUERY_PAGE), QStringLiteral("Query"));
    sheet->setCurrentIndex(CPageTable::QUERY_PAGE);
    const int layer = Pane().LayerOfRow(1);
    Press(QPoint(X(1.500), RowY(1)));
    Release(QPoint(X(1.500), RowY(1)));
    EXPECT_EQ(page->ActiveInnerPage(), CPageTable::QUERY_PAGE) << "the query page stays";
    EXPECT_EQ(qobject_cast<CPageTableQuery*>(page->InnerPage(CPageTable::QUERY_PAGE))->Layer(), layer);
    EXPECT_EQ(qobject_cast<CPageTableQuery*>(page->InnerPage(CPageTable::QUERY_PAGE))->LayerCaption(), Pane().m_layerNames[size_t(layer)]);
    // With a list page shown, the row's list comes up instead.
    sheet->setCurrentIndex(0);
    Press(QPoint(X(1.500), RowY(1)));
    Release(QPoint(X(1.500), RowY(1)));
    EXPECT_EQ(page->ActiveInnerPage(), 1);
}

TEST_F(SegmentEditing, PressOnARowMakesItsLayerTheSmoothingTransferLayer)
{
    for (int row : {1, 0}) {
        Press(QPoint(X(1.500), RowY(row)));
        Release(QPoint(X(1.500), RowY(row)));
        EXPECT_EQ(Doc().m_audio.m_segmentation.settings.TransferLayer, Pane().LayerOfRow(row)) << row;
    }
}

TEST_F(SegmentEditing, AnnotateOffersTheLexiconCategoriesOfTheWord)
{
    auto* tables = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
    ASSERT_NE(tables, nullptr);
    tables->EnsureCreated();
    auto* lexicon = qobject_cast<CPageTableDico*>(tables->InnerPage(CPageTable::LEXICON_PAGE));
    ASSERT_NE(lexicon, nullptr);
    // The Statistics page's layer choices as they start: layer A (0) takes the categories of the
    // words of layer B (1), segment for segment.
    Add(0, "1.100", "1.300", "?");
    Add(0, "1.300", "1.600", "?");
    Add(1, "1.100", "1.300", "est");
    Add(1, "1.300", "1.600", "chien");
    std::vector<std::vector<std::pair<int, QString>>> menus;
    int annotationChoice = 0;
    const auto annotate = [&](double at, int choice, int row = 0) {
        menus.clear();
        annotationChoice = choice;
        Pane().m_menuChooser = [&](const std::vector<std::pair<int, QString>>& entries) {
            menus.push_back(entries);
            return menus.size() == 1 ? int(CWaveView::ID_SEGMENT_ANNOTATE) : annotationChoice;
        };
        Press(QPoint(X(at), RowY(row)), Qt::NoModifier, Qt::RightButton);
        Send(QEvent::MouseButtonRelease, QPoint(X(at), RowY(row)), Qt::RightButton, Qt::NoButton);
        Pane().m_menuChooser = nullptr;
    };
    const auto captions = [&](size_t menu) {
        QStringList out;
        for (const auto& entry : menus.at(menu))
            out << entry.second;
        return out;
    };

    // Without a lexicon the dialog is asked for once; cancelled, the menu offers no category, and a
    // second Annotate does not ask again.
    int asked = 0;
    CQuavelonDoc::SetFileDialogChooser([&asked](const DocFileDialogRequest&) {
        ++asked;
        return QString();
    });
    annotate(1.200, CWaveView::ID_SEGMENT_CANCEL);
    annotate(1.200, CWaveView::ID_SEGMENT_CANCEL);
    CQuavelonDoc::SetFileDialogChooser({});
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(captions(1), (QStringList{"&Edit", "&Cancel"}));

    // A workbook written unsorted, with a word on three rows, is read back as the lexicon.
    qv::CExcelDispatch excel;
    excel.AddWorkbook();
    qv::CExcelWorksheet* sheet = excel.Worksheet(1);
    const std::vector<QStringList> rows = {{"un", "1", "ART:ind"},
                                           {"est", "E", "VER:ind"},
                                           {"chat", "S-a", "NOM"},
                                           {"est", "Est", "NOM"},
                                           {"est", "E-2", "VER:ind"}};
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[size_t(r)].size(); ++c)
            sheet->PutText(r + 1, c + 1, rows[size_t(r)][c]);
    const QString path = m_dir.filePath(QStringLiteral("lexicon.xlsx"));
    ASSERT_TRUE(excel.SaveAs(path));
    ASSERT_TRUE(lexicon->ReadLexiconWorkbook(path));
    EXPECT_EQ(lexicon->RowCount(), 5);
    EXPECT_EQ(lexicon->ReadLexiconFields(QStringLiteral("chat")), 1);
    EXPECT_EQ(lexicon->Field(1), QStringLiteral("S-a"));
    EXPECT_EQ(lexicon->ReadLexiconFields(QStringLiteral("chien")), 0);
    EXPECT_EQ(lexicon->Field(0), QStringLiteral("?"));

    // "est": one category per row, the first three characters of column 3, in row order; the
    // second becomes the segment's text.
    annotate(1.200, CWaveView::ID_SEGMENT_ANNOTATE + 2);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(captions(1), (QStringList{"VER", "NOM", "VER", "&Edit", "&Cancel"}));
    EXPECT_EQ(Table(0)[0].text, QStringLiteral("NOM"));
    EXPECT_EQ(Table(1)[0].text, QStringLiteral("est")) << "the word stays in layer B";
    // Pressed on layer B's segment, its word's category goes to layer A's segment of the same index;
    // a word the lexicon lacks is offered "NOM".
    ASSERT_EQ(Pane().LayerOfRow(1), 1);
    annotate(1.450, CWaveView::ID_SEGMENT_ANNOTATE + 1, 1);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(captions(1), (QStringList{"NOM", "&Edit", "&Cancel"}));
    EXPECT_EQ(Table(0)[1].text, QStringLiteral("NOM"));
    EXPECT_EQ(Table(1)[1].text, QStringLiteral("chien"));
    // A choice beyond the choices changes nothing; Undo gives the segment its text back.
    Pane().ApplyAnnotationChoice(5);
    EXPECT_EQ(Table(0)[1].text, QStringLiteral("NOM"));
    RightClick(QPoint(X(1.450), RowY(0)), CWaveView::ID_SEGMENT_UNDO);
    EXPECT_EQ(Table(0)[1].text, QStringLiteral("?"));
    // A segment of layer A that layer B has no word for offers no categories.
    Add(0, "1.700", "1.900", "?");
    annotate(1.800, CWaveView::ID_SEGMENT_ANNOTATE + 1);
    EXPECT_EQ(menus.size(), 1u) << "no category menu";
    EXPECT_EQ(Table(0)[2].text, QStringLiteral("?"));

    // Layer A chosen on the Statistics page: the category goes to that layer, layer 0 keeps its text.
    Add(2, "1.100", "1.300", "-");
    Add(2, "1.300", "1.600", "-");
    Pane().Layer(2).View = 1;
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_STATISTICS));
    auto* statistics = m_frame->GetPage(PAGE_STATISTICS);
    auto* layerA = statistics->findChild<QComboBox*>(QStringLiteral("IDC_%1").arg(CPageStatistics::IDC_COMPARE_A));
    ASSERT_NE(layerA, nullptr);
    const int third = layerA->findData(2);
    ASSERT_GE(third, 0) << "layer 2 is offered";
    layerA->setCurrentIndex(third);
    emit layerA->activated(third);
    const auto texts = [&](int layer) {
        QStringList out;
        for (const TABLEITEM& item : Table(layer))
            out << item.text;
        return out;
    };
    const QStringList layer0 = texts(0);
    annotate(1.200, CWaveView::ID_SEGMENT_ANNOTATE + 1, 1);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(captions(1), (QStringList{"VER", "NOM", "VER", "&Edit", "&Cancel"}));
    EXPECT_EQ(Table(2)[0].text, QStringLiteral("VER"));
    EXPECT_EQ(Table(2)[1].text, QStringLiteral("-"));
    EXPECT_EQ(texts(0), layer0);
}

// A lexicon workbook of one word, "est", with its category; the profile's lexicon key is taken out
// again when the test ends.
class LexiconProfile : public SegmentEditing {
protected:
    void TearDown() override
    {
        CQuavelonDoc::SetFileDialogChooser({});
        qv::Profile::Remove(QStringLiteral("Screen"), QStringLiteral("Lexicon"));
        qv::Profile::Remove(QStringLiteral("Screen"), QStringLiteral("Grammar"));
        SegmentEditing::TearDown();
    }
    QString WriteBook(const char* name, const char* category)
    {
        qv::CExcelDispatch excel;
        excel.AddWorkbook();
        excel.Worksheet(1)->PutText(1, 1, QStringLiteral("est"));
        excel.Worksheet(1)->PutText(1, 2, QStringLiteral("E"));
        excel.Worksheet(1)->PutText(1, 3, QString::fromLatin1(category));
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(excel.SaveAs(path));
        return path;
    }
    // Annotate on the segment of layer 0 under the word "est" of layer 1 (the Statistics page's
    // layer choices as they start); the captions of the category menu it offers.
    QStringList AnnotateCaptions()
    {
        std::vector<std::vector<std::pair<int, QString>>> menus;
        Pane().m_menuChooser = [&](const std::vector<std::pair<int, QString>>& entries) {
            menus.push_back(entries);
            return menus.size() == 1 ? int(CWaveView::ID_SEGMENT_ANNOTATE) : int(CWaveView::ID_SEGMENT_CANCEL);
        };
        Press(QPoint(X(1.200), RowY(0)), Qt::NoModifier, Qt::RightButton);
        Send(QEvent::MouseButtonRelease, QPoint(X(1.200), RowY(0)), Qt::RightButton, Qt::NoButton);
        Pane().m_menuChooser = nullptr;
        QStringList captions;
        if (menus.size() == 2)
            for (const auto& entry : menus[1])
                captions << entry.second;
        return captions;
    }
    int m_asked = 0;
};

// The program started with a workbook in its profile: Annotate reads it, with no question.
TEST_F(LexiconProfile, AnnotateReadsTheWorkbookTheProfileNames)
{
    const QString chosen = WriteBook("chosen.xlsx", "ADV");
    qv::Profile::WriteString(QStringLiteral("Screen"), QStringLiteral("Lexicon"),
                             WriteBook("named.xlsx", "VER:ind"));
    // The program starts again, with the workbook in its profile.
    SegmentEditing::TearDown();
    SegmentEditing::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest&) {
        ++m_asked;
        return chosen;
    });
    m_frame->GetPageAs<CPageTable>(PAGE_TABLE)->EnsureCreated();
    Add(0, "1.100", "1.300", "?");
    Add(1, "1.100", "1.300", "est");
    qv::MessageLog::StartRecording();
    EXPECT_EQ(AnnotateCaptions(), (QStringList{"VER", "&Edit", "&Cancel"}));
    EXPECT_EQ(m_asked, 0);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'|'));
}

// The program started with no workbook and no grammar in its profile: the dialog asks once, and the
// workbook chosen there, and the grammar chosen with the lexicon page's "Grammar", are written to the
// profile with the other settings, for the next start.
TEST_F(LexiconProfile, AWorkbookAndAGrammarChosenAreKeptInTheProfile)
{
    qv::Profile::Remove(QStringLiteral("Screen"), QStringLiteral("Lexicon"));
    qv::Profile::Remove(QStringLiteral("Screen"), QStringLiteral("Grammar"));
    const QString chosen = WriteBook("chosen.xlsx", "ADV");
    const QString grammar = m_dir.filePath(QStringLiteral("stress.gra"));
    {
        QFile file(grammar);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("ADV NOM\n");
    }
    QString answer = chosen;
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest&) {
        ++m_asked;
        return answer;
    });
    auto* tables = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
    tables->EnsureCreated();
    Add(0, "1.100", "1.300", "?");
    Add(1, "1.100", "1.300", "est");
    EXPECT_EQ(AnnotateCaptions(), (QStringList{"ADV", "&Edit", "&Cancel"}));
    EXPECT_EQ(AnnotateCaptions(), (QStringList{"ADV", "&Edit", "&Cancel"}));
    EXPECT_EQ(m_asked, 1);

    answer = grammar;
    auto* lexicon = qobject_cast<CPageTableDico*>(tables->InnerPage(CPageTable::LEXICON_PAGE));
    ASSERT_NE(lexicon, nullptr);
    auto* load = lexicon->findChild<QPushButton*>(QStringLiteral("GrammarLoad"));
    ASSERT_NE(load, nullptr);
    load->click();
    EXPECT_EQ(m_asked, 2);

    ASSERT_TRUE(CProfileWriter::WriteAll());
    EXPECT_EQ(qv::Profile::GetString(QStringLiteral("Screen"), QStringLiteral("Lexicon")), chosen);
    EXPECT_EQ(qv::Profile::GetString(QStringLiteral("Screen"), QStringLiteral("Grammar")), grammar);
}

TEST_F(SegmentEditing, OpenLabelEditorFollowsTheSegmentACommandLeavesCurrent)
{
    Add(0, "1.000", "1.300", "the quick brown");
    Add(0, "1.300", "1.600", "fox");
    RightClick(QPoint(X(1.100), RowY(0)), CWaveView::ID_SEGMENT_EDIT);
    CLabelDlg* editor = Pane().LabelEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->Text(), QStringLiteral("the quick brown"));
    const auto shown = [&] {
        const int k = Pane().m_nCurrentSegment;
        return k >= 0 && k < Table(0).GetSize() ? Table(0)[k].text : QString();
    };
    // After each command the editor shows the current segment's text, so that the next keystroke
    // does not write the old text into another segment.
    for (int command : {int(CWaveView::ID_SEGMENT_DIVIDE), int(CWaveView::ID_SEGMENT_UNDO),
                        int(CWaveView::ID_SEGMENT_MERGE_RIGHT), int(CWaveView::ID_SEGMENT_DELETE)}) {
        Pane().OnSegmentCommand(command);
        EXPECT_EQ(editor->Text(), shown()) << command;
    }
}

TEST_F(SegmentEditing, CreateFromSelectionMakesNothingWhileTheColourPageIsShown)
{
    struct Case {
        int page;
        int segments; // on the first row's layer afterwards
    };
    for (const Case& c : {Case{PAGE_COLOR, 0}, Case{PAGE_TABLE, 1}, Case{PAGE_ANNOTATION, 1}}) {
        Doc().m_audio.EmptyAllLayerBanks();
        Pane().ClearSelection();
        ASSERT_TRUE(m_frame->SetActivePage(c.page));
        Press(QPoint(X(1.200), StripY()));
        Move(QPoint(X(1.500), StripY()));
        Release(QPoint(X(1.500), StripY()));
        ASSERT_EQ(m_frame->GetActivePageIndex(), c.page) << "the page of the press comes back";
        Pane().m_nCurrentRow = 0;
        Pane().OnSegmentCommand(CWaveView::ID_SEGMENT_CREATE_FROM_SELECTION);
        EXPECT_EQ(Table(Pane().LayerOfRow(0)).GetSize(), c.segments) << c.page;
    }
}

TEST_F(SegmentEditing, RightPressOnTheTablesPageLeavesOnlyTheHitLineSelected)
{
    Add(0, "1.000", "1.200", "a");
    Add(0, "1.200", "1.400", "b");
    Add(1, "1.000", "1.300", "c");
    Pane().ResortLayers();
    ASSERT_EQ(Pane().LayerOfRow(1), 1);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    auto* page = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
    QTableWidget* first = page->LayerList(0);
    QTableWidget* second = page->LayerList(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    page->SelectLayerListItem(1, 0, false);
    ASSERT_FALSE(second->selectedItems().isEmpty());
    // On a segment: its line is selected, the other row's list loses its selection.
    RightClick(QPoint(X(1.300), RowY(0)), CWaveView::ID_SEGMENT_CANCEL);
    ASSERT_FALSE(first->selectedItems().isEmpty());
    EXPECT_EQ(first->selectedItems().first()->row(), 1);
    EXPECT_TRUE(second->selectedItems().isEmpty());
    // Off any segment: the row's own list loses its selection, the other lists keep theirs.
    page->SelectLayerListItem(1, 0, false);
    RightClick(QPoint(X(1.800), RowY(0)), 0);
    EXPECT_TRUE(first->selectedItems().isEmpty());
    EXPECT_FALSE(second->selectedItems().isEmpty());
    // On another page the lists are left as they are, but for the hit line.
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_PLAY));
    RightClick(QPoint(X(1.100), RowY(0)), CWaveView::ID_SEGMENT_CANCEL);
    ASSERT_FALSE(first->selectedItems().isEmpty());
    EXPECT_EQ(first->selectedItems().first()->row(), 0);
    EXPECT_FALSE(second->selectedItems().isEmpty());
}

// Lines of a layer list page made from a text segment: a line that holds the segment takes its
// times, others are inserted in start order and shortened against their neighbours unless overlaps
// are allowed; a segment, or what is left of it, of 1 ms or less is refused with its message.
TEST_F(SegmentEditing, TextSegmentsBecomeListLinesUnderTheOverlapRules)
{
    auto* page = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
    ASSERT_NE(page, nullptr);
    QTableWidget list(0, 7);
    const auto line = [&list](int row) {
        QStringList cells;
        for (int c = 0; c < 7; ++c)
            cells << (list.item(row, c) ? list.item(row, c)->text() : QString());
        return cells;
    };
    QString text = QStringLiteral("two\nwords");
    EXPECT_EQ(page->CreateTextSegment(&list, 3, text, QStringLiteral("1.000"), QStringLiteral("2.000"),
                                      QStringLiteral("M"), QString()),
              0);
    EXPECT_EQ(text, QStringLiteral("twowords")) << "the caller's text loses its line feeds";
    EXPECT_EQ(line(0), (QStringList{" ", "twowords", "1.000", "2.000", "1.000", "M", ""}));

    // Before it, overlapping its start: shortened to end where it starts.
    text = QStringLiteral("early");
    EXPECT_EQ(page->CreateTextSegment(&list, 4, text, QStringLiteral("0.500"), QStringLiteral("1.500"),
                                      QStringLiteral("M"), QStringLiteral("N")),
              0);
    EXPECT_EQ(line(0), (QStringList{"4", "early", "0.500", "1.000", "0.500", "M", "N"}));
    // Inside an existing line: that line takes the new times and tag.
    text = QStringLiteral("inner");
    EXPECT_EQ(page->CreateTextSegment(&list, 5, text, QStringLiteral("1.200"), QStringLiteral("1.800"),
                                      QStringLiteral("M"), QStringLiteral("V")),
              1);
    EXPECT_EQ(line(1), (QStringList{" ", "twowords", "1.200", "1.800", "0.600", "M", "V"}));
    EXPECT_EQ(list.rowCount(), 2);

    qv::MessageLog::Clear();
    text = QStringLiteral("short");
    EXPECT_EQ(page->CreateTextSegment(&list, 6, text, QStringLiteral("3.000"), QStringLiteral("3.001"),
                                      QStringLiteral("M"), QString()),
              -1);
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_EQ(qv::MessageLog::Messages()[0], QStringLiteral("This segment is too short (< 1 ms) and cannot be created!"));
    // A line that follows without a gap, then a segment squeezed between the two to nothing.
    text = QStringLiteral("next");
    EXPECT_EQ(page->CreateTextSegment(&list, 6, text, QStringLiteral("1.800"), QStringLiteral("2.000"),
                                      QStringLiteral("M"), QString()),
              2);
    text = QStringLiteral("squeezed");
    EXPECT_EQ(page->CreateTextSegment(&list, 7, text, QStringLiteral("1.700"), QStringLiteral("1.900"),
                                      QStringLiteral("1"), QString()),
              -1);
    EXPECT_EQ(qv::MessageLog::Messages().last(),
              QStringLiteral("The truncated ovelapping segment is too short (< 1 ms) and cannot be created!"));
    EXPECT_EQ(list.rowCount(), 3);
    // With overlaps allowed it keeps its times.
    Pane().m_bAllowOverlap = 1;
    EXPECT_EQ(page->CreateTextSegment(&list, 8, text, QStringLiteral("1.700"), QStringLiteral("1.900"),
                                      QStringLiteral("1"), QString()),
              2);
    EXPECT_EQ(line(2).mid(2, 3), (QStringList{"1.700", "1.900", "0.200"}));
    Pane().m_bAllowOverlap = 0;
}

// A segment moved to another layer shows in the aligned text at once.
TEST_F(SegmentEditing, MovingASegmentToAnotherLayerRebuildsTheAlignedText)
{
    auto* page = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
    auto* align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
    ASSERT_TRUE(page && align);
    Add(0, "1.000", "1.500", "wandering");
    align->EnsureTextWindow();
    align->SetTextWindowText(QString());
    page->MoveSegmentToLayer(0, 0, 1);
    ASSERT_EQ(Table(1).GetSize(), 1);
    EXPECT_TRUE(Table(0).IsEmpty());
    EXPECT_TRUE(align->TextWindowText().contains(QStringLiteral("wandering"))) << align->TextWindowText().toStdString();
}

// Create from a selection: the Tables page's checked creation makes the segment
// over that selection, and with the marks shown its two boundary marks are bound to the layer.
TEST_F(SegmentEditing, CreateFromASelectionAddsTheSegmentAndItsMarks)
{
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    CQuavelonView& view = *m_split->GetAnalysisView();
    view.m_analysisView.SegmentationMarksShown = 1;
    Doc().m_audio.SegmentationMarks.clear();
    Pane().ClearSelection();
    Press(QPoint(X(1.200), StripY()));
    Move(QPoint(X(1.500), StripY()));
    Release(QPoint(X(1.500), StripY()));
    ASSERT_EQ(m_frame->GetActivePageIndex(), PAGE_TABLE);
    Pane().m_nCurrentRow = 0;
    Pane().OnSegmentCommand(CWaveView::ID_SEGMENT_CREATE_FROM_SELECTION);
    const int layer = Pane().LayerOfRow(0);
    ASSERT_EQ(Table(layer).GetSize(), 1);
    EXPECT_NEAR(ReadTimeText(Table(layer)[0].start), 1.2, 0.003);
    EXPECT_NEAR(ReadTimeText(Table(layer)[0].end), 1.5, 0.003);
    int bound = 0;
    for (const SEGMENTATION& mark : Doc().m_audio.SegmentationMarks)
        bound += mark.layer >= 0 ? 1 : 0;
    EXPECT_EQ(bound, 2);
}

// What the layer pane shows on request is heard: a centred range always, a list entry's segment
// while the play cursor is on, and a key with no command of its own plays what the analysis pane
// shows.
TEST_F(SegmentEditing, ShownRangesAndPlainKeysPlay)
{
    const QString played = m_dir.filePath(QStringLiteral("played.wav"));
    qv::SelectOutputDevice(QStringLiteral("file:") + played);
    const auto heard = [&played] {
        const qint64 size = QFileInfo(played).size();
        QFile::remove(played);
        return size > 44 ? double(size - 44) / 2 : 0.0;
    };
    QFile::remove(played);
    Pane().CenterOnRange(12000, 14000);
    EXPECT_NEAR(heard(), 2000, 200);

    Pane().m_bPlayCursor = 1;
    Pane().GoToListEntry(1.1, 1.4);
    EXPECT_NEAR(heard(), 3000, 200);
    Pane().m_bPlayCursor = 0;
    Pane().GoToListEntry(1.1, 1.4);
    EXPECT_EQ(heard(), 0.0);

    int begin = 0, end = 0;
    m_split->GetAnalysisView()->GetDisplayRange(begin, end);
    ASSERT_GT(end, begin);
    Key(Qt::Key_A);
    EXPECT_NEAR(heard(), double(end - begin), 200);
    Key(Qt::Key_Alt);
    EXPECT_EQ(heard(), 0.0);
    qv::SelectOutputDevice(QString());
}

// On the Tables page, segments made one after the other by strip drags and Edit > Create segment
// never overlap: a drag that starts right on the end of the last selection (the boundary just made)
// takes that selection's edge along, so the selection then holds the previous segment; Create refuses
// it with its message instead of making a second segment over the first.
TEST_F(SegmentEditing, CreateSegmentAfterADragFromTheLastBoundaryMakesNoOverlap)
{
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    const int layer = Pane().LayerOfRow(0);
    ASSERT_GE(layer, 0);
    const auto dragAndCreate = [&](double from, double to) {
        Press(QPoint(X(from), StripY()));
        Move(QPoint(X((from + to) / 2), StripY()));
        Move(QPoint(X(to), StripY()));
        Release(QPoint(X(to), StripY()));
        ASSERT_EQ(m_frame->GetActivePageIndex(), PAGE_TABLE);
        TriggerAction(ID_EDIT_SEGMENT_CREATE);
        if (CLabelDlg* editor = Pane().LabelEditor())
            editor->close();
    };
    dragAndCreate(1.100, 1.300);
    dragAndCreate(1.350, 1.600);
    ASSERT_EQ(Spans(layer), (QStringList{"1.100-1.300", "1.350-1.600"}));
    qv::MessageLog::Clear();
    dragAndCreate(1.600, 1.800);
    const CLayerTable& table = Table(layer);
    for (int i = 0; i < table.GetSize(); ++i)
        for (int j = i + 1; j < table.GetSize(); ++j) {
            const bool overlap = ReadTimeText(table[i].start) < ReadTimeText(table[j].end) &&
                                 ReadTimeText(table[j].start) < ReadTimeText(table[i].end);
            EXPECT_FALSE(overlap) << Spans(layer).join(u' ').toStdString();
        }
    EXPECT_EQ(Spans(layer), (QStringList{"1.100-1.300", "1.350-1.600"}));
    EXPECT_EQ(qv::MessageLog::Messages(),
              QStringList{QStringLiteral("Error: an existing segment is inside the new one!")});

    // A drag started away from the last selection's edge makes the next segment, touching the last.
    qv::MessageLog::Clear();
    Pane().ClearSelection();
    dragAndCreate(1.900, 1.600);
    EXPECT_EQ(Spans(layer), (QStringList{"1.100-1.300", "1.350-1.600", "1.600-1.900"}));
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'|').toStdString();
}

// "-> Align" on the layer properties makes the aligned text again from the layers and keeps the
// unaligned rest of a loaded text after it: the words not yet clicked stay in the window.
TEST_F(SegmentEditing, AlignButtonKeepsTheUnalignedRestOfALoadedText)
{
    auto* align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
    ASSERT_NE(align, nullptr);
    const QString path = m_dir.filePath(QStringLiteral("six.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("one two three four five six");
    }
    QString loaded = path;
    ASSERT_TRUE(align->LoadTextFileMaybeEnciphered(loaded));
    ASSERT_NE(align->m_pTextWindow, nullptr);
    // The clicks after "one" and after "two" of a transcription gave the first layer two segments.
    Add(0, "1.000", "1.300", "one");
    Add(0, "1.300", "1.600", "two");
    Pane().ResortLayers();
    // The label margin shows the layer properties; their "-> Align" button.
    Press(QPoint(5, RowY(0)));
    Release(QPoint(5, RowY(0)));
    CPageColorLayer* properties = CPageColorLayer::Live();
    ASSERT_NE(properties, nullptr);
    auto* button = properties->findChild<QPushButton*>(QStringLiteral("IDC_1811"));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_ALIGN);
    const QString text = align->m_pTextWindow->Text();
    EXPECT_TRUE(text.contains(QStringLiteral("one$ two$"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("three four five six"))) << text.toStdString();
    EXPECT_TRUE(align->m_pTextWindow->isVisible());
}

// The release on a segment with the play cursor on and the text window open: the window shows the
// segment's text (selected), its search results are emptied and its search field takes the segment's
// text, the Tables page's list of the row selects the segment's line, the segment is played and the
// page of the press comes back.
TEST_F(SegmentEditing, ReleaseOnASegmentShowsItInTheTextWindowAndItsSearchField)
{
    auto* align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
    ASSERT_NE(align, nullptr);
    Add(0, "1.100", "1.300", "alpha");
    Add(0, "1.300", "1.600", "beta");
    Pane().ResortLayers();
    align->ShowTextWindow(true);
    align->RegenerateAlignedText();
    ASSERT_NE(align->m_pTextWindow, nullptr);
    CAlignDialog& window = *align->m_pTextWindow;
    auto* key = window.findChild<QLineEdit*>(QStringLiteral("IDC_1762"));
    auto* before = window.findChild<QLineEdit*>(QStringLiteral("IDC_1771"));
    auto* after = window.findChild<QLineEdit*>(QStringLiteral("IDC_1763"));
    ASSERT_TRUE(key && before && after);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_PLAY));
    const QString played = m_dir.filePath(QStringLiteral("played.wav"));
    qv::SelectOutputDevice(QStringLiteral("file:") + played);
    const auto click = [&](double at) {
        Press(QPoint(X(at), RowY(0)));
        Release(QPoint(X(at), RowY(0)));
    };
    // A first click makes beta current; then the window's selection and boxes are changed by hand.
    Pane().m_bPlayCursor = 0;
    click(1.450);
    window.SetCaret(0);
    key->setText(QStringLiteral("old search"));
    before->setText(QStringLiteral("left"));
    after->setText(QStringLiteral("right"));
    QFile::remove(played);
    // The second click on the same segment (its text is not selected again at the press).
    Pane().m_bPlayCursor = 1;
    click(1.450);
    QApplication::processEvents();
    EXPECT_EQ(window.Edit()->textCursor().selectedText().trimmed(), QStringLiteral("beta"));
    EXPECT_EQ(key->text(), QStringLiteral("beta"));
    EXPECT_TRUE(before->text().isEmpty());
    EXPECT_TRUE(after->text().isEmpty());
    auto* tables = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
    ASSERT_NE(tables, nullptr);
    QTableWidget* list = tables->LayerList(0);
    ASSERT_NE(list, nullptr);
    const QList<QTableWidgetItem*> selected = list->selectedItems();
    ASSERT_FALSE(selected.isEmpty());
    EXPECT_EQ(selected.front()->row(), 1);
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_PLAY);
    const qint64 size = QFileInfo(played).size();
    EXPECT_NEAR(size > 44 ? double(size - 44) / 2 : 0.0, 3000, 200) << "0.3 s of the segment played";
    qv::SelectOutputDevice(QString());

    // The text window hidden: the search field keeps its text and the Tables page is not shown.
    align->ShowTextWindow(false);
    key->setText(QStringLiteral("kept"));
    m_frame->SetActivePage(PAGE_SPECTRO);
    qv::SelectOutputDevice(QStringLiteral("file:") + played);
    click(1.200);
    QApplication::processEvents();
    qv::SelectOutputDevice(QString());
    EXPECT_EQ(key->text(), QStringLiteral("kept"));
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_SPECTRO);
    Pane().m_bPlayCursor = 0;
}

// The release on a segment with the Synthesis page in front empties the page's marks, hides the marks
// of the analysis pane and starts the page's creation of a parameter segment.
TEST_F(SegmentEditing, ReleaseOnASegmentWithTheSynthesisPageStartsASegmentWithoutMarks)
{
    Add(0, "1.100", "1.300", "alpha");
    Pane().ResortLayers();
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SYNTHE));
    auto* synthe = m_frame->GetPageAs<CPageSynthe>(PAGE_SYNTHE);
    ASSERT_NE(synthe, nullptr);
    CQuavelonView& view = *m_split->GetAnalysisView();
    for (int32_t at : {11000, 12000, 13000}) {
        SEGMENTATION mark;
        mark.position = at;
        Doc().m_audio.SegmentationMarks.push_back(mark);
    }
    view.m_analysisView.SegmentationMarksShown = 1;
    Press(QPoint(X(1.200), RowY(0)));
    Release(QPoint(X(1.200), RowY(0)));
    EXPECT_TRUE(Doc().m_audio.SegmentationMarks.empty());
    EXPECT_EQ(view.m_analysisView.SegmentationMarksShown, 0);
    EXPECT_EQ(synthe->m_nEditMode, 1) << "the page creates a parameter segment";
}
