// The Statistics page with two windows: its readouts describe the document in front, so that the
// counts of one sound are never shown over another.
#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "app/ui/page_index.h"
#include "app/ui/wave_view.h"
#include "statistics/measurement_samples.h"
#include "statistics/ui/page_statistics.h"
#include "tests/common/two_window_fixture.h"

namespace {

class StatisticsWindows : public TwoWindowTest {
protected:
    template <class W = QAbstractButton> W* Control(int id)
    {
        return m_page->findChild<W*>(QStringLiteral("IDC_%1").arg(id));
    }
    QString Text(int id) { return Control<QLineEdit>(id)->text(); }
    CPageStatistics* m_page = nullptr;
};

} // namespace

TEST_F(StatisticsWindows, ReadoutsFollowTheWindowInFront)
{
    m_page = m_frame->GetPageAs<CPageStatistics>(PAGE_STATISTICS);
    ASSERT_NE(m_page, nullptr);
    m_page->EnsureCreated();
    m_page->m_nScreenPauseMs = 0;
    for (QGroupBox* box : m_page->findChildren<QGroupBox*>())
        if (box->isCheckable())
            box->setChecked(true);
    // The second sound's IPA layer holds vowels; the first one's holds none.
    CLayerTable& ipa = DocOf(m_second).m_audio.LayerTables[0];
    for (int i = 0; i < 10; ++i) {
        TABLEITEM item;
        item.start = QString::number(0.1 * i, 'f', 3);
        item.end = QString::number(0.1 * (i + 1), 'f', 3);
        item.text = QStringLiteral("a");
        item.channel = QStringLiteral("M");
        ipa.Add(item);
    }
    m_page->m_nApiLayer = 0;

    Activate(m_first);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_STATISTICS));
    Control(CPageStatistics::IDC_MODE_MARKERS + MODE_TIME)->click();
    m_answers.push_back(QDir(m_dir).filePath(QStringLiteral("first.txt")));
    Control(CPageStatistics::IDC_FILE_TEXT)->click();
    ASSERT_EQ(Text(CPageStatistics::IDC_SAMPLE_COUNT), QStringLiteral("74 samples"));
    const QString firstRate = Text(CPageStatistics::IDC_SPEECH_RATE);

    // The second window in front: no count of the first sound, the rate of the second.
    Activate(m_second);
    EXPECT_EQ(Text(CPageStatistics::IDC_SAMPLE_COUNT), QStringLiteral("0"));
    const QString secondRate = Text(CPageStatistics::IDC_SPEECH_RATE);
    EXPECT_NE(secondRate, firstRate);
    Control(CPageStatistics::IDC_RATE_ARROW)->click();
    EXPECT_EQ(Text(CPageStatistics::IDC_SPEECH_RATE), secondRate);
    Control(CPageStatistics::IDC_FILE_TEXT)->click(); // its dialog cancelled: nothing sampled
    EXPECT_EQ(Text(CPageStatistics::IDC_SAMPLE_COUNT), QStringLiteral("0"));

    // Back to the first window, then its sound replaced through File > Open.
    Activate(m_first);
    EXPECT_EQ(Text(CPageStatistics::IDC_SPEECH_RATE), firstRate);
    m_answers.push_back(QDir(m_dir).filePath(QStringLiteral("first.txt")));
    Control(CPageStatistics::IDC_FILE_TEXT)->click();
    ASSERT_EQ(Text(CPageStatistics::IDC_SAMPLE_COUNT), QStringLiteral("74 samples"));
    OpenByMenu(m_soundC);
    EXPECT_EQ(DocOf(m_first).m_strWaveFile, m_soundC);
    EXPECT_EQ(Text(CPageStatistics::IDC_SAMPLE_COUNT), QStringLiteral("0"));
    EXPECT_EQ(DocOf(m_second).m_audio.LayerTables[0].GetCount(), 10) << "the other document is untouched";
}
