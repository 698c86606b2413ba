// Every page of the setup sheet fits the setup bar: at the bar's default width on the program's
// default windows (the bar is not widened for any page, with every folding group of the page opened),
// and at its narrowest, no shown control reaches past the page's visible width and no caption is
// cut short.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

#include "app/ui/page_index.h"
#include "app/ui/setup_page.h"
#include "app/ui/setup_sheet.h"
#include "tests/common/frame_fixture.h"

#include <vector>

namespace {

// Widgets whose children are laid out and clipped by the widget itself (item views, tab bars with
// their scroll buttons, spin and combo internals): only the widget itself is checked.
bool OwnsItsChildren(const QWidget* w)
{
    return qobject_cast<const QTabBar*>(w) || w->inherits("QAbstractItemView") || w->inherits("QAbstractSpinBox") ||
           w->inherits("QComboBox") || w->inherits("QTextEdit") || w->inherits("QPlainTextEdit") ||
           w->inherits("QLineEdit") || w->inherits("QScrollBar");
}

// The text a control shows in one line, or empty when it shows none or wraps it.
QString OneLineText(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->wordWrap() || label->text().contains(u'<') ? QString() : label->text();
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return static_cast<const QAbstractButton*>(w)->text();
    return QString();
}

// The width a push button's caption (with its icon) takes, 0 for other widgets.
int CaptionNeed(const QWidget* w)
{
    const auto* button = qobject_cast<const QPushButton*>(w);
    if (!button || button->text().isEmpty())
        return 0;
    const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    return button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width() + icon;
}

// The width the style leaves a push button's caption inside its frame at the button's width.
int CaptionRoom(const QWidget* w)
{
    const auto* button = qobject_cast<const QPushButton*>(w);
    if (!button || button->text().isEmpty())
        return 0;
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    opt.icon = button->icon();
    opt.iconSize = button->iconSize();
    if (button->isFlat())
        opt.features |= QStyleOptionButton::Flat;
    if (button->autoDefault())
        opt.features |= QStyleOptionButton::AutoDefaultButton;
    int room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button).width();
    if (button->menu())
        room -= button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, button);
    return room;
}

// What of a page is cut off: each entry names the control and how.

void CollectClipped(QWidget* parent, QWidget* page, QStringList& clipped)
{
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow() || !w->isVisible())
            continue;
        const QRect r = w->geometry();
        const QString name = QStringLiteral("%1 (%2 \"%3\")")
                                 .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()),
                                      OneLineText(w).left(20));
        // Sideways nothing scrolls: a control that would need the bar scrolled sideways is cut off.
        const bool insideWidth = r.right() < parent->width();
        // A control wholly outside its parent (moved away on purpose) is not shown at all.
        const bool shown = r.left() < parent->width() && r.top() < parent->height() && r.right() >= 0 && r.bottom() >= 0;
        if (shown && r.width() > 0 && r.height() > 0) {
            if (!insideWidth)
                clipped << name + QStringLiteral(": right edge %1 past %2").arg(r.right()).arg(parent->width() - 1);
            const QString text = OneLineText(w);
            if (!text.trimmed().isEmpty() && w->width() < w->minimumSizeHint().width())
                clipped << name + QStringLiteral(": %1 wide, its text needs %2")
                                      .arg(w->width())
                                      .arg(w->minimumSizeHint().width());
            if (const int room = CaptionRoom(w), need = CaptionNeed(w); room < need)
                clipped << name + QStringLiteral(": caption \"%1\" has %2 px, needs %3")
                                      .arg(static_cast<QAbstractButton*>(w)->text())
                                      .arg(room)
                                      .arg(need);
        }
        if (!OwnsItsChildren(w))
            CollectClipped(w, page, clipped);
    }
}

struct BarWidth {
    QSize screen;
    bool narrowest; // the user dragged the bar to its narrowest
};

// A folding group of a page: the button that opens it and the frame it opens.
struct Fold {
    const char* toggle;
    const char* frame;
};

// The pages of the sheet, each with the folding groups that are opened before it is looked at.
struct SheetPage {
    int index;
    const char* name;
    std::vector<Fold> folds;
};

const SheetPage kSheetPages[] = {
    {PAGE_RECORD, "Record", {{"IDC_2605", "IDC_2606"}, {"IDC_1062", "IDC_2607"}, {"IDC_1063", "IDC_2608"}}},
    {PAGE_PLAY, "Play", {{"IDC_2603", "IDC_2605"}, {"IDC_2602", "IDC_2604"}}},
    {PAGE_SPECTRO, "Spectro", {}},
    {PAGE_FILE, "File", {}},
    {PAGE_TRANSFER,
     "Load Save",
     {{"IDC_1047", "IDC_2289"},
      {"IDC_1045", "IDC_2536"},
      {"IDC_1041", "IDC_2514"},
      {"IDC_1040", "IDC_1951"},
      {"IDC_1042", "IDC_2517"},
      {"IDC_1043", "IDC_2527"},
      {"IDC_1044", "IDC_2532"}}},
    {PAGE_SYNTHE, "Synthesis", {{"IDC_2596", "IDC_2597"}, {"IDC_2598", "IDC_2599"}}},
    {PAGE_TABLE, "Tables", {}},
    {PAGE_ANNOTATION, "Annotation", {{"IDC_2609", "IDC_2610"}}},
    {PAGE_ALIGN,
     "Align",
     {{"IDC_2549", "IDC_2550"},
      {"IDC_2551", "IDC_2552"},
      {"IDC_2560", "IDC_1357"},
      {"IDC_2554", "IDC_2555"},
      {"IDC_2556", "IDC_2557"},
      {"IDC_2558", "IDC_2559"},
      {"IDC_2561", "IDC_2562"},
      {"IDC_2563", "IDC_2564"}}},
    {PAGE_TEXT, "Text", {{"IDC_2566", "IDC_2568"}, {"IDC_2565", "IDC_2567"}, {"IDC_2569", "IDC_2570"}}},
    {PAGE_BOOKMARK, "Comment", {}},
    {PAGE_MARKER, "Highlight", {{"IDC_2619", "IDC_1091"}}},
    {PAGE_LENS, "Lens", {}},
    {PAGE_MIDI, "MIDI", {}},
    {PAGE_PRINT, "Print", {{"IDC_2618", "IDC_2617"}}},
    {PAGE_GROOMING, "Grooming", {{"IDC_2600", "IDC_2601"}}},
    {PAGE_FZERO, "Fo tracking", {}},
    {PAGE_SMOOTHING, "Smoothing", {{"IDC_2590", "IDC_2591"}, {"IDC_2588", "IDC_2589"}}},
    {PAGE_COLOR, "Display colours", {}},
    {PAGE_STATISTICS, "Statistics", {}},
    {PAGE_AVI, "Media", {}},
    {PAGE_ANALYSIS, "Tools", {}},
    {PAGE_FILTERING, "Filtering", {}},
    // The language lab arranges windows of its own; its bar is checked by the lab's tests.
};

// A folding group is open when its frame shows and so does a control of its own.
bool IsOpen(const QWidget* frame, const QWidget* toggle)
{
    if (!frame->isVisible())
        return false;
    for (QWidget* child : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child != toggle && child->isVisible())
            return true;
    return false;
}

class SetupPageFitTest : public DocFrameTest, public ::testing::WithParamInterface<BarWidth> {};

TEST_P(SetupPageFitTest, EveryPageFitsTheSetupBar)
{
    const BarWidth bar = GetParam();
    OpenFrame(QRect(QPoint(0, 0), bar.screen));
    ASSERT_FALSE(HasFatalFailure());
    ShowFrame(bar.screen);
    OpenGeneratedWave(QStringLiteral("sound.wav"), testkit::Sine(180.0, 1.0, 22050, 8000.0), 22050);
    ASSERT_FALSE(HasFatalFailure());
    QDockWidget* dock = m_frame->SetupBar();
    ASSERT_NE(dock, nullptr);
    const int defaultWidth = dock->sizeHint().width();
    // The room of a page in the bar at its default width (the bar may have been widened already).
    ASSERT_TRUE(m_frame->SetActivePage(kSheetPages[0].index));
    QApplication::processEvents();
    const int room = m_frame->GetPage(kSheetPages[0].index)->width() - (dock->width() - defaultWidth);
    std::vector<bool> looked(size_t(m_frame->GetPageCount()), false);
    for (const SheetPage& entry : kSheetPages) {
        SCOPED_TRACE(entry.name);
        looked[size_t(entry.index)] = true;
        ASSERT_TRUE(m_frame->SetActivePage(entry.index));
        QApplication::processEvents();
        CSetupPage* page = m_frame->GetPage(entry.index);
        ASSERT_TRUE(page->isVisible());
        for (const Fold& fold : entry.folds) {
            auto* toggle = page->findChild<QAbstractButton*>(QString::fromLatin1(fold.toggle));
            auto* frame = page->findChild<QWidget*>(QString::fromLatin1(fold.frame));
            ASSERT_TRUE(toggle && frame) << fold.toggle << " " << fold.frame;
            if (!IsOpen(frame, toggle))
                toggle->click();
            EXPECT_TRUE(IsOpen(frame, toggle)) << fold.toggle;
        }
        if (bar.narrowest)
            m_frame->resizeDocks({dock}, {1}, Qt::Horizontal);
        for (int k = 0; k < 6; ++k)
            QApplication::processEvents();
        if (!bar.narrowest) {
            // The page fits the bar as the program opens it: the bar was not widened for it.
            EXPECT_EQ(dock->width(), defaultWidth);
            EXPECT_LE(page->minimumSizeHint().width(), room) << entry.name;
        }
        QStringList clipped;
        CollectClipped(page, page, clipped);
        // The tabs inside a page (the Fo methods, the display colours) are each looked at too.
        for (QTabWidget* tabs : page->findChildren<QTabWidget*>()) {
            if (!tabs->isVisible())
                continue;
            for (int tab = 0; tab < tabs->count(); ++tab) {
                tabs->tabBar()->setCurrentIndex(tab);
                for (int k = 0; k < 4; ++k)
                    QApplication::processEvents();
                CollectClipped(page, page, clipped);
                if (!bar.narrowest)
                    EXPECT_EQ(dock->width(), defaultWidth) << tabs->tabText(tab).toStdString();
            }
        }
        clipped.removeDuplicates();
        EXPECT_TRUE(clipped.isEmpty()) << "\"" << page->Caption().toStdString() << "\" at " << page->width()
                                       << " px:\n  " << clipped.join(QStringLiteral("\n  ")).toStdString();
    }
    for (int index = 0; index < m_frame->GetPageCount(); ++index)
        EXPECT_TRUE(looked[size_t(index)] || index == PAGE_LANGUAGE_LAB) << "page " << index << " is not looked at";
}

// A button whose caption changes after the page was built (the Align page's transcribe button
// names the recogniser chosen beside it) keeps room for its new caption at the least width its
// layout may give it.
TEST_P(SetupPageFitTest, AButtonKeepsRoomForItsChangedCaption)
{
    const BarWidth bar = GetParam();
    OpenFrame(QRect(QPoint(0, 0), bar.screen));
    ASSERT_FALSE(HasFatalFailure());
    ShowFrame(bar.screen);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_ALIGN));
    QApplication::processEvents();
    CSetupPage* page = m_frame->GetPage(PAGE_ALIGN);
    auto* toggle = page->findChild<QAbstractButton*>(QStringLiteral("IDC_2554"));
    auto* frame = page->findChild<QWidget*>(QStringLiteral("IDC_2555"));
    ASSERT_TRUE(toggle && frame);
    if (!IsOpen(frame, toggle))
        toggle->click();
    auto* run = page->findChild<QPushButton*>(QStringLiteral("IDC_3167"));
    ASSERT_NE(run, nullptr);
    // The caption at the least width the layout may give the button.
    const auto leastRoom = [run] {
        for (int k = 0; k < 4; ++k)
            QApplication::processEvents();
        const QRect kept = run->geometry();
        QWidgetItem item(run);
        run->resize(item.minimumSize().width(), kept.height());
        const int room = CaptionRoom(run);
        run->setGeometry(kept);
        return room;
    };
    const struct {
        const char* radio;
        const char* caption;
    } recognisers[] = {{"IDC_1029", "Whisper"}, {"IDC_1510", "WhisperX"}, {"IDC_1509", "English"}};
    for (const auto& r : recognisers) {
        auto* radio = page->findChild<QAbstractButton*>(QString::fromLatin1(r.radio));
        ASSERT_NE(radio, nullptr) << r.radio;
        radio->click();
        ASSERT_EQ(run->text(), QString::fromLatin1(r.caption));
        EXPECT_GE(leastRoom(), CaptionNeed(run)) << r.caption;
    }
}

// The Tag page's place for the comment window (its bottom part) lies inside the page the bar shows,
// so that the window placed "In" the page is not cut off at the bar's bottom edge.
TEST_P(SetupPageFitTest, TheCommentWindowPlaceLiesInsideTheTagPage)
{
    const BarWidth bar = GetParam();
    OpenFrame(QRect(QPoint(0, 0), bar.screen));
    ASSERT_FALSE(HasFatalFailure());
    ShowFrame(bar.screen);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_BOOKMARK));
    for (int k = 0; k < 6; ++k)
        QApplication::processEvents();
    CSetupPage* page = m_frame->GetPage(PAGE_BOOKMARK);
    QWidget* place = page->findChild<QWidget*>(QStringLiteral("IDC_1438"));
    ASSERT_NE(place, nullptr);
    const QRect r(place->mapTo(page, QPoint(0, 0)), place->size());
    EXPECT_LT(r.bottom(), page->height()) << r.bottom() << " " << page->height();
    EXPECT_GE(r.height(), 40);
}

INSTANTIATE_TEST_SUITE_P(DefaultWindows, SetupPageFitTest,
                         ::testing::Values(BarWidth{QSize(1600, 1000), false}, BarWidth{QSize(1366, 768), false},
                                           BarWidth{QSize(1600, 1000), true}));

} // namespace
