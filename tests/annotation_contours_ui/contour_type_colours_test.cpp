// The contour types' colours live with the Annotation page for the whole session: the profile is
// read once at start, a colour chosen on the page stays when another window or sound is opened, the
// swatches show the colours the contours get, and the same colours go back to the profile at exit.
#include <QLabel>
#include <QPushButton>
#include <QApplication>
#include <QMouseEvent>

#include "annotation/contour_type_profile.h"
#include "annotation/contour_types.h"
#include "annotation/ui/page_annotation.h"
#include "app/ui/page_index.h"
#include "app/ui/profile_writer.h"
#include "platform/profile.h"
#include "tests/common/two_window_fixture.h"

namespace {

const QString kContour = QStringLiteral("Contour");
constexpr COLORREF kStored = 0x123456;
constexpr COLORREF kChosen = 0x0A0B0C;

QColor Shown(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

class ContourTypeColours : public TwoWindowTest {
protected:
    void SetUp() override
    {
        // A colour the user kept from an earlier session; the other types have none stored.
        for (int t = 0; t < kContourTypeCount; ++t)
            qv::Profile::Remove(kContour, ContourColorKey(t));
        qv::Profile::WriteInt(kContour, ContourColorKey(CONTOUR_CCOM), int(kStored));
        m_previous = CPageAnnotation::SetColorChooser([](COLORREF) { return std::optional<COLORREF>(kChosen); });
        TwoWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_frame->SetActivePage(PAGE_ANNOTATION));
        m_page = m_frame->GetPageAs<CPageAnnotation>(PAGE_ANNOTATION);
        ASSERT_NE(m_page, nullptr);
        Settle();
    }
    void TearDown() override
    {
        CPageAnnotation::SetColorChooser(m_previous);
        TwoWindowTest::TearDown();
        for (int t = 0; t < kContourTypeCount; ++t)
            qv::Profile::Remove(kContour, ContourColorKey(t));
    }
    QLabel* Swatch(int type)
    {
        return m_page->findChild<QLabel*>(QStringLiteral("IDC_%1").arg(kContourTypeInfo[size_t(type)].swatch));
    }
    QPushButton* TypeButton(int type)
    {
        return m_page->findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(kContourTypeInfo[size_t(type)].button));
    }
    // The colour each type should have: the page's own, the stored one, and the one chosen.
    COLORREF Expected(int type, bool chosen) const
    {
        if (type == CONTOUR_CCOM)
            return kStored;
        if (chosen && type == CONTOUR_CINT)
            return kChosen;
        return kContourTypeInfo[size_t(type)].colour;
    }
    void ExpectColours(bool chosen)
    {
        for (int t = 0; t < kContourTypeCount; ++t) {
            SCOPED_TRACE(t);
            EXPECT_EQ(m_page->ContourTypes().SegmentContourColor[size_t(t)], Expected(t, chosen));
            ASSERT_NE(Swatch(t), nullptr);
            EXPECT_EQ(Swatch(t)->palette().color(QPalette::Window), Shown(Expected(t, chosen)));
        }
    }

    CPageAnnotation* m_page = nullptr;
    CPageAnnotation::ColorChooserFn m_previous;
};

} // namespace

TEST_F(ContourTypeColours, OpeningWindowsAndSoundsKeepsTheColoursChosen)
{
    // Two windows are open: the stored colour and the page's own colours, none white or yellow.
    ExpectColours(false);

    // A Ctrl click on Cint's button chooses its colour.
    ASSERT_NE(TypeButton(CONTOUR_CINT), nullptr);
    QPushButton* cint = TypeButton(CONTOUR_CINT);
    const QPointF at = cint->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, cint->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::ControlModifier);
        QApplication::sendEvent(cint, &e);
    }
    ASSERT_EQ(m_page->m_nCurrentType, SEGMENT_CONTOUR0 + CONTOUR_CINT);
    EXPECT_EQ(m_page->m_crCurrentColor, kChosen);
    ExpectColours(true);

    // A third window, and another sound opened into the window in front.
    ASSERT_NE(m_frame->OpenSplitFrame(), nullptr);
    OpenByMenu(m_soundC);
    Activate(m_first);
    OpenByMenu(m_soundC);
    ExpectColours(true);

    // At exit the profile gets the colours the page holds.
    ASSERT_TRUE(CProfileWriter::WriteAll());
    for (int t = 0; t < kContourTypeCount; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(COLORREF(qv::Profile::GetInt(kContour, ContourColorKey(t), -1)), Expected(t, true));
    }
}
