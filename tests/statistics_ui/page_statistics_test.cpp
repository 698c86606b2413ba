// The settings the Statistics page holds for other parts: the sampling period the layer pane's
// times snap to and the "AutoLimit" flag of the speech-limit search, both read through its link.
#include <QCheckBox>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "app/ui/link_registry.h"
#include "app/ui/links/statistics_link.h"
#include "statistics/ui/page_statistics.h"

TEST(StatisticsPage, ItsControlsDriveWhatOtherPartsReadThroughItsLink)
{
    CPageStatistics page;
    auto* link = Link<IStatisticsPageLink>();
    ASSERT_EQ(link, static_cast<IStatisticsPageLink*>(&page));
    auto* autoLimit = page.findChild<QCheckBox*>(QStringLiteral("autoLimit"));
    auto* period = page.findChild<QSpinBox*>(QStringLiteral("samplingPeriod"));
    ASSERT_NE(autoLimit, nullptr);
    ASSERT_NE(period, nullptr);

    // Off by default: a range handed to the speech-limit search is kept.
    EXPECT_FALSE(link->AutoLimit());
    autoLimit->click();
    EXPECT_TRUE(link->AutoLimit());
    link->SetAutoLimit(false);
    EXPECT_FALSE(autoLimit->isChecked()) << "the box shows the flag set by another part";
    EXPECT_FALSE(link->AutoLimit());

    // The sampling period stays within 5..1000 ms whatever is typed.
    EXPECT_EQ(link->SamplingPeriodMs(), 20);
    for (const auto& [typed, kept] : {std::pair{10, 10}, {2, 5}, {5000, 1000}}) {
        period->setValue(typed);
        EXPECT_EQ(link->SamplingPeriodMs(), kept) << typed;
    }
}
