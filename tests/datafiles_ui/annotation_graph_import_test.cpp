// The Load/Save page's Transcriber import of an annotation graph (".tag"): the media the graph names is
// loaded with its section before the layers are put in, and new segments are numbered from 1 again.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "datafiles/ui/page_transfer.h"
#include "layers/ui/layer_pane.h"
#include "platform/message_box.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/signal_kit.h"

namespace {

// Runs the annotation graph import against a real main frame and checks that it either replaces
// the document's sound and layers or leaves both as they were. SetUp writes two sounds at
// different sample rates and opens the one the graph does not name, so the document's rate
// afterwards tells which sound is loaded. The test then puts the document back to that state
// before each case, writes a graph and imports it through the page.
class AnnotationGraphImportTest : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        // A fatal failure inside OpenFrame returns only from OpenFrame, so it is checked here
        // before m_frame is used.
        if (HasFatalFailure())
            return;
        m_page = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
        ASSERT_NE(m_page, nullptr);
        // The graph's media: half a second at 16 kHz; the document holds a different sound.
        ASSERT_TRUE(testkit::WriteWave16(QDir(m_dir).filePath(QStringLiteral("interview.wav")).toStdString(),
                                         testkit::Sine(300.0, 0.5, 16000), 16000, 1));
        QString other = QDir(m_dir).filePath(QStringLiteral("other.wav"));
        ASSERT_TRUE(testkit::WriteWave16(other.toStdString(), testkit::Sine(220.0, 1.0, 22050), 22050, 1));
        ASSERT_TRUE(Doc().OpenSoundFile(other, FALSE));
    }

    // Writes a graph whose turn and text unit share the anchors 0.1 and 0.4 s, so one segment,
    // "hello", is expected on layer 0. The href goes in without an extension: "interview" has to
    // lead to interview.wav. Each call overwrites talk.tag, and the file is closed on return,
    // before the import reads it.
    QString WriteGraph(const QString& href)
    {
        const QString path = QDir(m_dir).filePath(QStringLiteral("talk.tag"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(
                       "<?xml version=\"1.0\"?><AG id=\"t1\"><Signal mimeClass=\"audio\" mimeType=\"wav\" "
                       "href=\"%1\"/><Speakers><Speaker id=\"spk1\" name=\"Ann\"/></Speakers>"
                       "<Anchor id=\"a0\" offset=\"0.1\" unit=\"sec\"></Anchor>"
                       "<Anchor id=\"a1\" offset=\"0.4\" unit=\"sec\"></Anchor>"
                       "<Annotation id=\"T1\" type=\"turn\" start=\"a0\" end=\"a1\"><Feature name=\"speaker\">"
                       "spk1</Feature><Feature name=\"order\">1</Feature></Annotation>"
                       "<Annotation id=\"U1\" type=\"unit_text\" start=\"a0\" end=\"a1\"><Feature name=\"order\">1"
                       "</Feature><Feature name=\"value\">hello</Feature></Annotation></AG>")
                       .arg(href)
                       .toUtf8());
        return path;
    }

    CPageTransfer* m_page = nullptr;
};

} // namespace

TEST_F(AnnotationGraphImportTest, MediaLoadedThenLayersPutInAndTheSegmentCounterRestarts)
{
    CWaveView* pane = Doc().LayerView();
    ASSERT_NE(pane, nullptr);
    const struct {
        const char* what;
        QString href;
        bool read;
    } cases[] = {
        {"media beside the graph", QStringLiteral("interview"), true},
        {"media missing", QStringLiteral("absent"), false},
    };
    for (const auto& c : cases) {
        QString other = QDir(m_dir).filePath(QStringLiteral("other.wav"));
        // Cleared before the sound is opened again, so that the layers imported by the case before
        // raise no question about saving.
        Doc().SetModifiedFlag(FALSE);
        ASSERT_TRUE(Doc().OpenSoundFile(other, FALSE)) << c.what;
        Doc().m_audio.LayerTables[0].RemoveAll();
        // Any value other than 1 would do: a restart shows as 1, an untouched counter as 40.
        pane->m_nSegmentCounter = 40;
        // Emptied last, so that the messages checked below come from the import alone.
        qv::MessageLog::Clear();
        const int layers = m_page->ImportTranscriber(WriteGraph(c.href));
        if (c.read) {
            EXPECT_EQ(layers, 2) << c.what; // the speaker and "Event"
            EXPECT_EQ(Doc().m_audio.m_nSampleRate, 16000u) << c.what;
            ASSERT_EQ(Doc().m_audio.LayerTables[0].GetSize(), 1) << c.what;
            EXPECT_EQ(Doc().m_audio.LayerTables[0][0].text, QStringLiteral("hello")) << c.what;
            EXPECT_EQ(pane->m_nSegmentCounter, 1) << c.what;
            EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << c.what;
        } else {
            EXPECT_EQ(layers, 0) << c.what;
            // Still the rate of other.wav: the failed import has not replaced the sound.
            EXPECT_EQ(Doc().m_audio.m_nSampleRate, 22050u) << c.what;
            EXPECT_EQ(Doc().m_audio.LayerTables[0].GetSize(), 0) << c.what;
            EXPECT_EQ(pane->m_nSegmentCounter, 40) << c.what;
            EXPECT_TRUE(qv::MessageLog::Messages().join(u'\n').contains(QStringLiteral("Media file not found!")))
                << c.what;
        }
    }
}
