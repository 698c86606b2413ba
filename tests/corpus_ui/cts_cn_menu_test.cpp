// File > "CTS-CN or plain text file..." with Ctrl held offers each speaker's tier for text entry: Yes
// keeps it in the aligned text, No leaves it out, Cancel stops asking; without Ctrl nothing is asked.
#include <QAction>
#include <QApplication>
#include <QFile>

#include "app/ui/active_panes.h"
#include "app/ui/wave_view.h"
#include "corpus/ui/corpus_register.h"
#include "datafiles/ui/page_transfer.h"
#include "tests/app_ui/doc_fixture.h"

namespace {

class CtsCnMenu : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(1400, 900));
        MakeWave(QStringLiteral("s.wav"), 3.0, 16000);
        QString sound = Path(QStringLiteral("s.wav"));
        ASSERT_TRUE(Doc().OpenSoundByPath(sound));
        QFile file(Path(QStringLiteral("cts-cn_talk.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[0.00,1.00]\tA\tF\tone\n[1.00,1.50]\tB\tM\ttwo\n[1.50,2.00]\tC\tM\tthree\n");
        file.close();
        m_chosenPath = Path(QStringLiteral("cts-cn_talk.txt"));
    }
    // The menu entry, triggered with or without Ctrl held down.
    void Import(bool ctrl)
    {
        auto* action = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_IMPORT_CTS_CN));
        ASSERT_NE(action, nullptr);
        CPageTransfer::SetCtrlOverride(ctrl ? 1 : 0); // Ctrl held down or not
        action->trigger();
        CPageTransfer::SetCtrlOverride(-1);
        QApplication::processEvents();
    }
    int Rank(int layer) { return GetActiveLayerView()->m_layers[size_t(layer)].Rank; }
};

} // namespace

TEST_F(CtsCnMenu, CtrlAsksWhichSpeakersToRetain)
{
    qv::MessageLog::StartRecording();
    qv::MessageLog::QueueAnswer(qv::IDYES);
    qv::MessageLog::QueueAnswer(qv::IDNO);
    qv::MessageLog::QueueAnswer(qv::IDYES);
    Import(true);
    ASSERT_EQ(Doc().m_audio.LayerTables[1].GetSize(), 1);
    const QStringList asked = qv::MessageLog::Messages();
    ASSERT_EQ(asked.size(), 3) << qPrintable(asked.join(u'|'));
    const CWaveView* pane = GetActiveLayerView();
    for (int L = 0; L < 3; ++L)
        EXPECT_EQ(asked[L], QStringLiteral("Do you want to retain tier '%1' for text entry?")
                                .arg(pane->m_layerNames[size_t(L)]));
    EXPECT_EQ(Rank(0), 1);
    EXPECT_EQ(Rank(1), 0);
    EXPECT_EQ(Rank(2), 1);

    // Cancel at the first question stops asking.
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDCANCEL);
    Import(true);
    EXPECT_EQ(qv::MessageLog::Messages().size(), 1);

    // Without Ctrl every speaker is kept and nothing is asked.
    qv::MessageLog::Clear();
    Import(false);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'|'));
    EXPECT_EQ(Rank(1), 1);
}
