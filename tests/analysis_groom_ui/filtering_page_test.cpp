// The Filtering page: its scope radios and layer choice are stored by the page, the layer list is the
// shown layers of the active split frame, and the Formant page never joins the sheet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>

#include "analysis/ui/page_filtering.h"
#include "analysis/ui/page_formant.h"
#include "app/ui/page_index.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/signal_kit.h"

namespace {

class FilteringPageTest : public DocFrameTest {
public:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        m_page = m_frame->GetPageAs<CPageFiltering>(PAGE_FILTERING);
        ASSERT_NE(m_page, nullptr);
        m_page->EnsureCreated();
    }
    QComboBox* Layers() { return m_page->findChild<QComboBox*>(QStringLiteral("IDC_1802")); }
    CPageFiltering* m_page = nullptr;
};

TEST_F(FilteringPageTest, ScopeRadiosSetTheScope)
{
    const struct {
        int id, scope;
    } cases[] = {{1798, 1}, {1799, 2}, {1800, 3}, {1801, 4}, {1803, 5}, {1797, 0}};
    for (const auto& c : cases) {
        auto* radio = m_page->findChild<QRadioButton*>(QStringLiteral("IDC_%1").arg(c.id));
        ASSERT_NE(radio, nullptr) << c.id;
        radio->click();
        EXPECT_EQ(m_page->m_nScope, c.scope) << c.id;
    }
}

// Entering lists as many layers as the split frame shows, with the layer pane's names, and selects
// the stored layer; a stored layer beyond the list selects nothing; the combo's choice is stored.
TEST_F(FilteringPageTest, LayerListFollowsTheShownLayers)
{
    QString path = m_dir + "/tone.wav";
    ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), testkit::HarmonicComplex(150, 0.3, 16000), 16000));
    ASSERT_TRUE(Doc().OpenSoundByPath(path));
    m_split->SetNbTextLayer(3);
    m_page->m_nLayer = 2;
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_FILTERING));
    ASSERT_EQ(Layers()->count(), 3);
    EXPECT_EQ(Layers()->itemText(1), QStringLiteral("Layer 2"));
    EXPECT_EQ(Layers()->currentIndex(), 2);
    Layers()->setCurrentIndex(1);
    emit Layers()->activated(1);
    EXPECT_EQ(m_page->m_nLayer, 1);

    m_page->m_nLayer = 7;
    m_page->UpdateData(false);
    EXPECT_EQ(Layers()->count(), 3);
    EXPECT_EQ(Layers()->currentIndex(), -1);
    // Leaving stores nothing.
    EXPECT_TRUE(m_page->UpdateData(true));
    EXPECT_EQ(m_page->m_nLayer, 7);
}

// Without a document shown (no main frame at all) the list stays as it was.
TEST(FilteringPage, NoDocumentLeavesTheListAlone)
{
    CPageFiltering page;
    page.EnsureCreated();
    auto* layers = page.findChild<QComboBox*>(QStringLiteral("IDC_1802"));
    ASSERT_NE(layers, nullptr);
    layers->addItem(QStringLiteral("kept"));
    page.UpdateData(false);
    ASSERT_EQ(layers->count(), 1);
    EXPECT_EQ(layers->itemText(0), QStringLiteral("kept"));
}

TEST(FormantPage, NeverInTheSheet)
{
    CPageFormant page;
    EXPECT_EQ(page.PageIndex(), PAGE_NOT_IN_SHEET);
    EXPECT_EQ(page.Caption(), QStringLiteral("Formant"));
    EXPECT_TRUE(page.PageKey().isEmpty());
}

} // namespace
