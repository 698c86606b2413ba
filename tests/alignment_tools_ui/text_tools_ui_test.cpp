// The outside-tool and text-to-speech commands in a running frame: the Align page's translation
// engines with their language lists and the text layer's language, the Text page's "Play" and
// "Translate", the stretch-by-stretch transcription's layer choice, and the Bandpass intensity page's
// mapping of a text synthesis onto a recording in a speech window and a synthesis window.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include "alignment/ui/page_align.h"
#include "alignment/ui/page_text.h"
#include "alignment/ui/text_mapping_tools.h"
#include "analysis/ui/page_smoothing.h"
#include "app/time_format.h"
#include "app/ui/page_index.h"
#include "platform/long_operation.h"
#include "platform/speech_voices.h"
#include "synthesis/ui/page_synthe.h"
#include "synthesis/ui/tts_speak.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/signal_kit.h"

namespace {

TABLEITEM Item(const QString& text, uint32_t startMs, uint32_t endMs)
{
    TABLEITEM item;
    item.text = text;
    item.start = FormatMilliseconds(startMs);
    item.end = FormatMilliseconds(endMs);
    item.duration = FormatMilliseconds(endMs - startMs);
    item.channel = "M";
    return item;
}

int EnglishVoice()
{
    const std::vector<qv::SpeechVoice> voices = qv::ListSpeechVoices();
    for (size_t i = 0; i < voices.size(); ++i)
        if (voices[i].language == QLatin1String("en-us"))
            return int(i);
    return -1;
}

class TextTools : public DocFrameTest {
public:
    static void SetUpTestSuite()
    {
        // The private temporary folder of this program alone (other test programs run beside it).
        static QTemporaryDir root;
        if (root.isValid())
            qputenv("TMPDIR", QFile::encodeName(root.path()));
    }
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1700, 1000));
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(1600, 1000));
        CTextToSpeech::SetPlaysAloud(false);
        qv::MessageLog::Clear();
        qv::MessageLog::StartRecording();
    }
    void TearDown() override
    {
        qv::MessageLog::StopRecording();
        CTextToSpeech::SetPlaysAloud(true);
        DocFrameTest::TearDown();
    }
    // A recording of two sentences spoken by eSpeak NG with half a second of silence between them,
    // layer 1 holding one segment per sentence; each segment opens with leadingMs of silence before
    // its speech.
    void OpenSpokenSentences(const QStringList& sentences, uint32_t leadingMs = 0)
    {
        const int voice = EnglishVoice();
        ASSERT_GE(voice, 0) << "no en-us voice";
        const qv::SpeechVoice v = qv::ListSpeechVoices()[size_t(voice)];
        std::vector<int16_t> samples;
        uint32_t rate = 0;
        std::vector<std::pair<uint32_t, uint32_t>> spans;
        for (const QString& sentence : sentences) {
            qv::SpeechOutput out;
            QString error;
            ASSERT_TRUE(
                qv::SpeakToMemory(v.identifier.isEmpty() ? v.name : v.identifier, sentence, 0, out, &error))
                << error.toStdString();
            rate = out.rate;
            const uint32_t start = uint32_t(samples.size());
            samples.insert(samples.end(), size_t(uint64_t(leadingMs) * rate / 1000), int16_t(0));
            samples.insert(samples.end(), out.samples.begin(), out.samples.end());
            spans.push_back({start, uint32_t(samples.size())});
            samples.insert(samples.end(), size_t(rate / 2), int16_t(0));
        }
        const QString sound = QDir(m_dir).filePath(QStringLiteral("speech.wav"));
        ASSERT_TRUE(testkit::WriteWave16(sound.toStdString(), samples, int(rate), 1));
        QString path = sound;
        ASSERT_TRUE(Doc().OpenSoundByPath(path));
        Doc().m_audio.m_nLanguageIndex = voice;
        CLayerTable& layer = Doc().m_audio.LayerTables[0];
        layer.RemoveAll();
        for (size_t i = 0; i < spans.size(); ++i)
            layer.Add(Item(sentences[qsizetype(i)], uint32_t(uint64_t(spans[i].first) * 1000 / rate),
                           uint32_t(uint64_t(spans[i].second) * 1000 / rate)));
        layer.SortAndRenumber(0);
        m_spans = spans;
        m_rate = rate;
    }
    // The document saved as a data file with its whole sound (the Load/Save page's data-file save,
    // 1616, its file dialog answered).
    QString SaveDataFile(const QString& name)
    {
        m_frame->SetActivePage(PAGE_TRANSFER);
        QApplication::processEvents();
        AnswerFileDialogsWithChosen();
        m_chosen = QDir(m_dir).filePath(name);
        auto* save = m_frame->GetPage(PAGE_TRANSFER)->findChild<QAbstractButton*>(QStringLiteral("IDC_1616"));
        EXPECT_NE(save, nullptr);
        if (save)
            save->click();
        EXPECT_TRUE(QFileInfo::exists(m_chosen)) << m_chosen.toStdString();
        EXPECT_FALSE(Doc().IsModified());
        return m_chosen;
    }
    CTextMappingTools* Mapping()
    {
        m_frame->SetActivePage(PAGE_SMOOTHING);
        QApplication::processEvents();
        auto* page = m_frame->GetPageAs<CPageSmoothing>(PAGE_SMOOTHING);
        return page ? page->findChild<CTextMappingTools*>(QStringLiteral("TextMappingTools")) : nullptr;
    }
    // A click on the analysis pane away from the selection: nothing is selected any more.
    static void Deselect(CQuavelonView& view)
    {
        const QRect r = view.m_rcSelection.normalized();
        const uint32_t last = view.PixelToSample(view.width() - 10), first = view.PixelToSample(view.width() / 10);
        const bool nearEnd = view.m_bSelectionActive && r.right() + 20 >= view.width() - 10;
        Select(view, nearEnd ? first : last, nearEnd ? first : last);
    }
    // The selection [begin, end) dragged with the left button over the analysis pane (begin equal
    // to end: a click, which leaves nothing selected).
    static void Select(CQuavelonView& view, uint32_t begin, uint32_t end)
    {
        const auto send = [&view](QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons held) {
            const QPointF p(x, view.height() / 2);
            QMouseEvent e(type, p, view.mapToGlobal(p), button, held, Qt::NoModifier);
            QApplication::sendEvent(&view, &e);
        };
        // The pane's x of a sample: the first column whose sample is not before it (for the start,
        // the last column whose sample is not after it: the curve area's first column for sample 0).
        const auto column = [&view](uint32_t sample, bool start) {
            int x = 0;
            while (x + 1 < view.width() && view.PixelToSample(x) < sample)
                ++x;
            while (start && x + 1 < view.width() && view.PixelToSample(x + 1) <= sample)
                ++x;
            return x;
        };
        const int x0 = column(begin, true), x1 = begin == end ? x0 : column(end, false);
        send(QEvent::MouseButtonPress, x0, Qt::LeftButton, Qt::LeftButton);
        if (x1 != x0) {
            send(QEvent::MouseMove, (x0 + x1) / 2, Qt::NoButton, Qt::LeftButton);
            send(QEvent::MouseMove, x1, Qt::NoButton, Qt::LeftButton);
        }
        send(QEvent::MouseButtonRelease, x1, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    void Click(QWidget* page, const QString& name)
    {
        auto* button = page->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
    }
    // An entry chosen in a combo box as a click on it does (index -1: none).
    static void Choose(QComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    QString SpansText() const
    {
        QStringList parts;
        for (const auto& [s, e] : m_spans)
            parts << QStringLiteral("%1-%2").arg(double(s) / m_rate).arg(double(e) / m_rate);
        return parts.join(u' ');
    }
    std::vector<std::pair<uint32_t, uint32_t>> m_spans;
    uint32_t m_rate = 0;
};

} // namespace

TEST_F(TextTools, EnginesListTheirLanguagesAndTheTextLayerNamesTheSource)
{
    QString path = QDir(m_dir).filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), testkit::Sine(200.0, 1.0, 16000), 16000));
    ASSERT_TRUE(Doc().OpenSoundByPath(path));
    m_split->SetNbTextLayer(3);
    auto* align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
    m_frame->SetActivePage(PAGE_ALIGN);
    QApplication::processEvents();
    auto* source = align->findChild<QComboBox*>(QStringLiteral("IDC_3170"));
    auto* target = align->findChild<QComboBox*>(QStringLiteral("IDC_3171"));
    auto* translate = align->findChild<QPushButton*>(QStringLiteral("IDC_3169"));
    ASSERT_TRUE(source && target && translate);

    Click(align, QStringLiteral("IDC_2512"));
    EXPECT_EQ(align->m_bUseDeepL, 1);
    EXPECT_EQ(translate->text(), "DeepL");
    EXPECT_EQ(source->count(), 31);
    EXPECT_EQ(source->currentText(), "FR");
    EXPECT_EQ(target->currentText(), "NL");
    // A DeepL target chosen: the copy follows; Google shows the copy in its own (lower-case) list.
    Choose(target, target->findText("EN-US"));
    EXPECT_EQ(align->m_strTargetLanguageCopy, "EN-US");
    Click(align, QStringLiteral("IDC_2511"));
    EXPECT_EQ(align->m_bUseDeepL, 0);
    EXPECT_EQ(translate->text(), "Google");
    EXPECT_TRUE(source->findText("haw") >= 0);
    EXPECT_EQ(target->currentIndex(), -1); // Google's list has no "EN-US": no entry is chosen
    EXPECT_EQ(source->currentText(), "fr");
    // A layer named by a transcription ("W-DE") makes German the source.
    Layers().m_layerShortNames[1] = QStringLiteral("W-DE");
    align->FillLayerCombos();
    auto* layers = align->findChild<QComboBox*>(QStringLiteral("IDC_2510"));
    ASSERT_NE(layers, nullptr);
    Choose(layers, 1);
    EXPECT_EQ(align->m_nTranslateLayer, 1);
    EXPECT_EQ(source->currentText(), "de");
    EXPECT_EQ(align->m_strSourceLanguageCopy, "de");
    // A name whose code is in no list leaves the source as it was, also when a translation run
    // finds no source chosen.
    Layers().m_layerShortNames[1] = QStringLiteral("L 2");
    align->FillLayerCombos();
    Choose(layers, 1);
    EXPECT_EQ(align->m_strSourceLanguage, "de");
    Choose(source, -1);
    EXPECT_EQ(align->m_strSourceLanguage, "de");
}

TEST_F(TextTools, TextPagePlaySpeaksTheSegmentsInsideTheSelectionAndTranslateCopiesTwoLayers)
{
    ASSERT_NO_FATAL_FAILURE(OpenSpokenSentences({"The cat sat on the mat.", "A dog ran in the park."}));
    auto* text = m_frame->GetPageAs<CPageText>(PAGE_TEXT);
    m_frame->SetActivePage(PAGE_TEXT);
    QApplication::processEvents();
    QStringList heard;
    text->m_speechSink = [&heard](const QString& t, const std::vector<int16_t>& samples, uint32_t) {
        EXPECT_FALSE(samples.empty());
        heard << t;
    };
    const CLayerBank before = Doc().m_audio.LayerTables;
    const uint32_t frames = Doc().m_audio.m_nValidFrames;
    text->SetTextLayer(0);
    // The whole sound: both sentences (punctuation left out), the sound untouched.
    Deselect(View());
    Click(text, QStringLiteral("IDC_2501"));
    EXPECT_EQ(heard, (QStringList{"The cat sat on the mat", "A dog ran in the park"}));
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, frames);
    EXPECT_EQ(Doc().m_audio.LayerTables, before);
    // A selection holding the second sentence's speech only.
    heard.clear();
    Select(View(), m_spans[1].first - m_rate / 10, frames);
    Click(text, QStringLiteral("IDC_2501"));
    EXPECT_EQ(heard, (QStringList{"A dog ran in the park"}));
    // Pauses say nothing.
    heard.clear();
    Deselect(View());
    CLayerTable& pauses = Doc().m_audio.LayerTables[4];
    pauses.Add(Item("_", 0, 500));
    text->SetTextLayer(4);
    Click(text, QStringLiteral("IDC_2501"));
    EXPECT_TRUE(heard.isEmpty());

    // "Translate": layers 2 and 3 (display numbers) copied to 4 and 5, five rows shown; layer 5 holds
    // the pause now, so the copy asks first, and No changes nothing.
    Doc().m_audio.LayerTables[1].Add(Item("b", 100, 200));
    Doc().m_audio.LayerTables[2].Add(Item("c", 300, 400));
    const CLayerBank ready = Doc().m_audio.LayerTables;
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDNO);
    Click(text, QStringLiteral("IDC_2500"));
    EXPECT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_EQ(Doc().m_audio.LayerTables, ready);
    qv::MessageLog::QueueAnswer(qv::IDYES);
    Click(text, QStringLiteral("IDC_2500"));
    const CLayerBank& bank = Doc().m_audio.LayerTables;
    ASSERT_EQ(bank[3].GetSize(), 1);
    ASSERT_EQ(bank[4].GetSize(), 1);
    EXPECT_EQ(bank[3][0].text, "b");
    EXPECT_EQ(bank[3][0].layer, 3);
    EXPECT_EQ(bank[4][0].text, "c");
    EXPECT_EQ(m_split->m_nNbLayer, 5);
    EXPECT_EQ(Doc().m_audio.UndoLayerTables, ready);
}

TEST_F(TextTools, SpeakingTheTextLayerTakesItsLanguageAndOnlySegmentsWhoseSpeechIsSelected)
{
    ASSERT_NO_FATAL_FAILURE(OpenSpokenSentences({"The cat sat on the mat.", "A dog ran in the park."}));
    m_split->SetNbTextLayer(2);
    auto* align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
    m_frame->SetActivePage(PAGE_ALIGN);
    QApplication::processEvents();
    align->m_strToolsFolder = QStringLiteral(QUAVELON_SOURCE_DIR "/tests/alignment_tools/tools");
    // The sentences on layer 2, named as a transcription in English; each segment reaches 0.3 s into
    // the silence after its speech.
    CLayerTable& layer = Doc().m_audio.LayerTables[1];
    for (size_t i = 0; i < m_spans.size(); ++i)
        layer.Add(Item(i == 0 ? "first" : "second", uint32_t(uint64_t(m_spans[i].first) * 1000 / m_rate),
                       uint32_t(uint64_t(m_spans[i].second) * 1000 / m_rate) + 300));
    Layers().m_layerShortNames[1] = QStringLiteral("W-EN");
    Click(align, QStringLiteral("IDC_2511")); // Google
    align->FillLayerCombos();
    align->findChild<QComboBox*>(QStringLiteral("IDC_2510"))->setCurrentIndex(1);
    // The selection ends between the end of the first sentence's speech and the end of its segment.
    Select(View(), 0, m_spans[0].second + m_rate / 10);
    Click(align, QStringLiteral("IDC_3173"));
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'\n'));
    EXPECT_EQ(QString::fromUtf8(align->m_lastSpokenAudio), "en:first");
    // The whole sound: the second one is the last spoken.
    Deselect(View());
    Click(align, QStringLiteral("IDC_3173"));
    EXPECT_EQ(QString::fromUtf8(align->m_lastSpokenAudio), "en:second");
}

TEST_F(TextTools, StretchByStretchTranscriptionWorksOnLayerOne)
{
    QString path = QDir(m_dir).filePath(QStringLiteral("hum.wav"));
    ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), testkit::Sine(200.0, 1.0, 16000), 16000));
    ASSERT_TRUE(Doc().OpenSoundByPath(path));
    auto* align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
    auto* text = m_frame->GetPageAs<CPageText>(PAGE_TEXT);
    m_frame->SetActivePage(PAGE_TEXT);
    m_frame->SetActivePage(PAGE_ALIGN);
    QApplication::processEvents();
    text->SetTextLayer(3);
    Layers().m_nCurrentLayer = 2;
    // A steady tone holds no pause: nothing to transcribe, but layer 1 is the layer of the run.
    align->SegmentAndTranscribe();
    EXPECT_EQ(Layers().m_nCurrentLayer, 0);
    EXPECT_EQ(text->m_nTextLayer, 0);
}

TEST_F(TextTools, SynthesisIsMappedOntoTheSpeechWindowWithoutClosingTheUsersWindows)
{
    ASSERT_NO_FATAL_FAILURE(OpenSpokenSentences({"The cat sat on the mat.", "A dog ran in the park."}));
    const QString data = SaveDataFile(QStringLiteral("speech.qv2"));
    ASSERT_TRUE(QFileInfo::exists(data));
    CTextMappingTools* tools = Mapping();
    ASSERT_NE(tools, nullptr);
    tools->findChild<QCheckBox*>(QStringLiteral("TextMap_2210"))->setChecked(false);
    CSplitFrame* users = m_split;

    // Load: the user's window stays; a speech window and a synthesis window, the data file in the first.
    m_chosen = data;
    Click(tools, QStringLiteral("TextMap_2209"));
    ASSERT_TRUE(tools->m_pSpeechFrame && tools->m_pSynthesisFrame);
    const std::vector<CSplitFrame*> frames = m_frame->SplitFrames();
    EXPECT_NE(std::find(frames.begin(), frames.end(), users), frames.end());
    EXPECT_NE(tools->m_pSpeechFrame.data(), users);
    EXPECT_NE(tools->m_pSynthesisFrame.data(), tools->m_pSpeechFrame.data());
    CQuavelonDoc& speech = *tools->m_pSpeechFrame->GetDocument();
    ASSERT_EQ(speech.m_audio.LayerTables[0].GetSize(), 2);
    speech.m_audio.m_nLanguageIndex = EnglishVoice(); // the synthesis speaks with the speech's voice
    EXPECT_EQ(tools->m_strSpeechDataFile, data);

    // Segmentation: each sentence spoken into the synthesis window and its words mapped inside it.
    qv::MessageLog::Clear();
    Click(tools, QStringLiteral("TextMap_2208"));
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'\n'));
    QStringList words, timed;
    const uint32_t rate = speech.m_audio.m_nSampleRate;
    for (const TABLEITEM& w : speech.m_audio.LayerTables[2]) {
        if (w.text == u"_")
            continue;
        words << w.text.toLower();
        timed << w.text + "@" + w.start + "-" + w.end;
        const uint32_t s = TimeToSample(ReadTimeText(w.start), rate),
                       e = TimeToSample(ReadTimeText(w.end), rate);
        const uint32_t ms = rate / 500 + 1; // times are whole milliseconds, truncated twice on the way
        const bool inFirst = s + ms >= m_spans[0].first && e <= m_spans[0].second + ms;
        const bool inSecond = s + ms >= m_spans[1].first && e <= m_spans[1].second + ms;
        EXPECT_TRUE(inFirst || inSecond)
            << w.text.toStdString() << " " << w.start.toStdString() << " " << SpansText().toStdString();
    }
    // The words come in the order of the text (the synthesis may join a short word with its
    // neighbour), each word of weight among them.
    const QStringList text = QString("the cat sat on the mat a dog ran in the park").split(u' ');
    qsizetype at = 0;
    for (const QString& w : words) {
        const qsizetype found = text.indexOf(w, at);
        ASSERT_GE(found, 0) << qPrintable(timed.join(u' '));
        at = found + 1;
    }
    for (const char* w : {"cat", "sat", "mat", "dog", "ran", "park"})
        EXPECT_TRUE(words.contains(QString::fromLatin1(w))) << w << " " << qPrintable(timed.join(u' '));
    EXPECT_FALSE(speech.m_audio.LayerTables[1].IsEmpty());
    EXPECT_EQ(speech.m_audio.LayerTables[0].GetSize(), 2); // the transcription keeps its segments
    EXPECT_TRUE(speech.IsModified());

    // Running it again replaces the units instead of adding a second set.
    const int wordCount = speech.m_audio.LayerTables[2].GetSize();
    Click(tools, QStringLiteral("TextMap_2208"));
    EXPECT_EQ(speech.m_audio.LayerTables[2].GetSize(), wordCount);

    // A closed synthesis window is forgotten: the next run sets up a new one.
    tools->m_pSynthesisFrame->GetDocument()->SetModifiedFlag(FALSE);
    CSplitFrame* closed = tools->m_pSynthesisFrame;
    closed->close();
    QApplication::processEvents();
    Click(tools, QStringLiteral("TextMap_2208"));
    ASSERT_FALSE(tools->m_pSynthesisFrame.isNull());
    EXPECT_NE(tools->m_pSynthesisFrame.data(), closed);
    EXPECT_EQ(speech.m_audio.LayerTables[2].GetSize(), wordCount);
}

// "Segmentation" drops only the pause that opens each synthesis: the first word spoken of every
// segment is mapped onto the speech and is the first word of that segment's span.
TEST_F(TextTools, SegmentationKeepsTheFirstWordOfEverySegment)
{
    ASSERT_NO_FATAL_FAILURE(OpenSpokenSentences({"Seven green apples fell.", "Purple rain came down."}));
    const QString data = SaveDataFile(QStringLiteral("speech.qv2"));
    CTextMappingTools* tools = Mapping();
    ASSERT_NE(tools, nullptr);
    tools->findChild<QCheckBox*>(QStringLiteral("TextMap_2210"))->setChecked(false);
    m_chosen = data;
    Click(tools, QStringLiteral("TextMap_2209"));
    ASSERT_TRUE(tools->m_pSpeechFrame && tools->m_pSynthesisFrame);
    CQuavelonDoc& speech = *tools->m_pSpeechFrame->GetDocument();
    speech.m_audio.m_nLanguageIndex = EnglishVoice();
    qv::MessageLog::Clear();
    Click(tools, QStringLiteral("TextMap_2208"));
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'\n'));
    const uint32_t rate = speech.m_audio.m_nSampleRate;
    const uint32_t ms = rate / 500 + 1; // times are whole milliseconds, truncated twice on the way
    const char* firstWords[] = {"seven", "purple"};
    for (size_t k = 0; k < m_spans.size(); ++k) {
        SCOPED_TRACE(firstWords[k]);
        QString first;
        uint32_t firstStart = UINT32_MAX;
        QStringList timed;
        for (const TABLEITEM& w : speech.m_audio.LayerTables[2]) {
            const uint32_t s = TimeToSample(ReadTimeText(w.start), rate),
                           e = TimeToSample(ReadTimeText(w.end), rate);
            if (w.text == u"_" || s + ms < m_spans[k].first || e > m_spans[k].second + ms)
                continue;
            timed << w.text + "@" + w.start + "-" + w.end;
            if (s < firstStart) {
                firstStart = s;
                first = w.text.toLower();
            }
        }
        EXPECT_EQ(first, QString::fromLatin1(firstWords[k])) << qPrintable(timed.join(u' '));
    }
}

TEST_F(TextTools, PausesAreCalibratedAndPlacedInTheTranscription)
{
    ASSERT_NO_FATAL_FAILURE(OpenSpokenSentences({"The cat sat on the mat.", "A dog ran in the park."}));
    const QString data = SaveDataFile(QStringLiteral("speech.qv2"));
    CTextMappingTools* tools = Mapping();
    ASSERT_NE(tools, nullptr);
    m_chosen = data;
    Click(tools, QStringLiteral("TextMap_2209")); // "Load qv2 text"
    ASSERT_NE(tools->m_pSpeechFrame, nullptr);
    CQuavelonDoc& speech = *tools->m_pSpeechFrame->GetDocument();
    CQuavelonView& view = *tools->m_pSpeechFrame->GetAnalysisView();
    // Without a selection (a click on the pane) the calibration asks for one.
    Deselect(view);
    ASSERT_FALSE(view.HasPaneSelection());
    qv::MessageLog::Clear();
    const int minPause = tools->m_nMinPauseDuration;
    Click(tools, QStringLiteral("TextMap_2213")); // "Calibrate pauses"
    EXPECT_EQ(tools->m_nMinPauseDuration, minPause);
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_TRUE(qv::MessageLog::Messages()[0].startsWith("Please block select one typical pause"));
    // The silence between the sentences (0.3 s of it) is the typical pause.
    Select(view, m_spans[0].second + m_rate / 10, m_spans[0].second + m_rate * 4 / 10);
    qv::MessageLog::Clear();
    Click(tools, QStringLiteral("TextMap_2213"));
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'|').toStdString();
    EXPECT_NEAR(tools->m_nMinPauseDuration, 300, 20);
    Click(tools, QStringLiteral("TextMap_2211")); // "Generate pauses"
    const CLayerTable& layer = speech.m_audio.LayerTables[0];
    QStringList texts;
    for (const TABLEITEM& item : layer)
        texts << item.text;
    // One pause between the sentences, whose texts stay whole; the layer is in time order.
    ASSERT_GE(texts.indexOf("_"), 1);
    EXPECT_EQ(texts.filter("The cat").size(), 1);
    EXPECT_EQ(texts.filter("A dog").size(), 1);
    EXPECT_LT(texts.indexOf("The cat sat on the mat."), texts.indexOf("A dog ran in the park."));
    for (int i = 1; i < layer.GetSize(); ++i)
        EXPECT_LE(ReadTimeText(layer[i - 1].start), ReadTimeText(layer[i].start));
    EXPECT_EQ(speech.m_audio.UndoLayerTables[0].GetSize(), 2);
    // "<>": the synthesis language is chosen on the colour page's Screen tab.
    Click(tools, QStringLiteral("TextMap_2212"));
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_COLOR);
}

TEST_F(TextTools, MappingATextHandlesSevenSegmentsAndSaysSo)
{
    QStringList sentences;
    for (int i = 0; i < 9; ++i)
        sentences << QStringLiteral("Word %1.").arg(i + 1);
    ASSERT_NO_FATAL_FAILURE(OpenSpokenSentences(sentences));
    const QString data = SaveDataFile(QStringLiteral("nine.qv2"));
    CTextMappingTools* tools = Mapping();
    ASSERT_NE(tools, nullptr);
    m_chosen = data;
    qv::MessageLog::Clear();
    // "Map text" (1642).
    Click(tools, QStringLiteral("TextMap_1642"));
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1) << qPrintable(qv::MessageLog::Messages().join(u'\n'));
    EXPECT_TRUE(qv::MessageLog::Messages()[0].contains("at most 7"))
        << qPrintable(qv::MessageLog::Messages()[0]);
    CQuavelonDoc& speech = *tools->m_pSpeechFrame->GetDocument();
    const uint32_t rate = speech.m_audio.m_nSampleRate;
    // The sentence units land inside their own segments, the eighth and ninth get none.
    for (const TABLEITEM& unit : speech.m_audio.LayerTables[3]) {
        if (unit.text == u"_")
            continue;
        const uint32_t s = TimeToSample(ReadTimeText(unit.start), rate);
        const uint32_t ms = rate / 500 + 1;
        const auto it = std::find_if(m_spans.begin(), m_spans.end(), [s, ms](const auto& span) {
            return s + ms >= span.first && s < span.second;
        });
        ASSERT_NE(it, m_spans.end()) << unit.start.toStdString() << " " << SpansText().toStdString();
        EXPECT_LT(it - m_spans.begin(), 7);
    }
    EXPECT_FALSE(speech.m_audio.LayerTables[3].IsEmpty());
    // Cancelling the data-file dialog maps nothing and leaves the layers as they are.
    const CLayerBank mapped = speech.m_audio.LayerTables;
    m_chosen.clear();
    qv::MessageLog::Clear();
    Click(tools, QStringLiteral("TextMap_1642"));
    EXPECT_EQ(speech.m_audio.LayerTables, mapped);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
}

// "Map text" on a recording of a sentence spoken by the same voice: the rendering matches the speech,
// so every word lands where the voice spoke it. The closing pause of the rendering's phones (and any
// pause after its first sound) moves nothing. The recording keeps the pauses its commas make, which
// the rendering of the transcription makes too; a segment that opens with silence before its speech
// gets its first word where the speech starts, not at the segment's start.
TEST_F(TextTools, MappingATextPlacesTheWordsWhereTheyAreSpoken)
{
    struct Case {
        const char* sentence;
        uint32_t leadingMs; // silence inside the segment before its speech
        double tolerance;   // seconds
    };
    // Within a frame of the alignment (20 ms) and the millisecond the times are written in; 50 ms
    // where the speech pauses (a pause's edge lies between two frames of the alignment).
    const Case cases[] = {
        {"Open the door please.", 0, 0.025},
        {"I think, so, please come here.", 0, 0.05},
        {"Well, open the door, please, and come in.", 0, 0.05},
        {"Open the door please.", 400, 0.05},
        {"I think, so, please come here.", 400, 0.05},
    };
    for (const Case& c : cases) {
        const QString sentence = QString::fromUtf8(c.sentence);
        SCOPED_TRACE(QStringLiteral("%1 (%2 ms of silence first)").arg(sentence).arg(c.leadingMs).toStdString());
        if (&c != &cases[0]) { // a fresh frame for each case
            TearDown();
            SetUp();
            ASSERT_FALSE(HasFatalFailure());
        }
        ASSERT_NO_FATAL_FAILURE(OpenSpokenSentences({sentence}, c.leadingMs));
        // The word times of the recording, from the voice's own events.
        const qv::SpeechVoice v = qv::ListSpeechVoices()[size_t(EnglishVoice())];
        qv::SpeechOutput out;
        ASSERT_TRUE(qv::SpeakToMemory(v.identifier.isEmpty() ? v.name : v.identifier, sentence, 0, out));
        std::vector<double> spoken;
        for (const qv::SpeechEvent& event : out.events)
            if (event.kind == qv::SpeechEvent::Word)
                spoken.push_back(double(m_spans[0].first) / m_rate + c.leadingMs / 1000.0 + event.timeMs / 1000.0);
        ASSERT_EQ(spoken.size(), size_t(sentence.split(u' ').size()));
        const QString data = SaveDataFile(QStringLiteral("door.qv2"));
        CTextMappingTools* tools = Mapping();
        ASSERT_NE(tools, nullptr);
        m_chosen = data;
        Click(tools, QStringLiteral("TextMap_1642")); // "Map text"
        ASSERT_NE(tools->m_pSpeechFrame, nullptr);
        const CLayerTable& words = tools->m_pSpeechFrame->GetDocument()->m_audio.LayerTables[2];
        std::vector<double> placed;
        QStringList texts;
        for (const TABLEITEM& word : words)
            if (word.text != u"_") {
                placed.push_back(ReadTimeText(word.start));
                texts << word.text;
            }
        ASSERT_EQ(placed.size(), spoken.size()) << texts.join(u' ').toStdString();
        EXPECT_EQ(texts, QString(sentence).remove(u'.').remove(u',').split(u' '));
        for (size_t i = 0; i < spoken.size(); ++i)
            EXPECT_NEAR(placed[i], spoken[i], c.tolerance) << texts[qsizetype(i)].toStdString();
    }
}

// "Map text" on a transcription of a one-word segment and one with accented letters: each segment's
// words are placed within the segment (to a frame of the alignment), named as in the text.
TEST_F(TextTools, MapTextPlacesTheWordsOfAOneWordSegmentAndOfAnAccentedTextInsideTheirSegments)
{
    const QStringList sentences = {QStringLiteral("Hello."), QStringLiteral("The café in Zürich was très naïve.")};
    ASSERT_NO_FATAL_FAILURE(OpenSpokenSentences(sentences));
    const QString data = SaveDataFile(QStringLiteral("accents.qv2"));
    CTextMappingTools* tools = Mapping();
    ASSERT_NE(tools, nullptr);
    tools->findChild<QCheckBox*>(QStringLiteral("TextMap_2210"))->setChecked(false);
    m_chosen = data;
    qv::MessageLog::Clear();
    Click(tools, QStringLiteral("TextMap_1642")); // "Map text"
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'\n'));
    ASSERT_NE(tools->m_pSpeechFrame, nullptr);
    const CAudioBuffer& speech = tools->m_pSpeechFrame->GetDocument()->m_audio;
    // The transcription came back from the file as it was written.
    ASSERT_EQ(speech.LayerTables[0].GetSize(), 2);
    EXPECT_EQ(speech.LayerTables[0][1].text, sentences[1]);
    const uint32_t rate = speech.m_nSampleRate;
    // Within a frame of the alignment (20 ms) and the millisecond the times are written in.
    const uint32_t ms = rate / 50 + rate / 1000 + 1;
    std::vector<QStringList> words(2);
    for (const TABLEITEM& word : speech.LayerTables[2]) {
        if (word.text == u"_")
            continue;
        const uint32_t s = TimeToSample(ReadTimeText(word.start), rate), e = TimeToSample(ReadTimeText(word.end), rate);
        size_t k = 0;
        while (k < 2 && !(s + ms >= m_spans[k].first && e <= m_spans[k].second + ms))
            ++k;
        ASSERT_LT(k, 2u) << word.text.toStdString() << " " << word.start.toStdString() << "-"
                         << word.end.toStdString() << " " << SpansText().toStdString();
        words[k] << word.text;
    }
    EXPECT_EQ(words[0], QStringList{QStringLiteral("Hello")});
    EXPECT_EQ(words[1], QString(sentences[1]).remove(u'.').split(u' '));
}

// The Load/Save page's hidden button 1642 runs "Map text": the words land on the speech, and every
// layer of the speech window takes the synthesis window's title, identifier, short name, tag name and
// colour, rank 0.
TEST_F(TextTools, MapTextOfTheLoadSavePageMapsAndNamesTheLayersAfterTheSynthesis)
{
    ASSERT_NO_FATAL_FAILURE(OpenSpokenSentences({QStringLiteral("Open the door please.")}));
    const QString data = SaveDataFile(QStringLiteral("door.qv2"));
    CTextMappingTools* tools = Mapping();
    ASSERT_NE(tools, nullptr);
    tools->findChild<QCheckBox*>(QStringLiteral("TextMap_2210"))->setChecked(false);
    m_chosen = data;
    Click(tools, QStringLiteral("TextMap_2209")); // "Load qv2 text" sets up the two windows
    ASSERT_TRUE(tools->m_pSpeechFrame && tools->m_pSynthesisFrame);
    CWaveView* fromPane = tools->m_pSynthesisFrame->GetLayerView();
    CWaveView* toPane = tools->m_pSpeechFrame->GetLayerView();
    ASSERT_TRUE(fromPane && toPane);
    // Names of the speech window's own, which the synthesis window's replace.
    toPane->Layer(40).Rank = 1;
    toPane->m_layerNames[70] = QStringLiteral("Mine");
    toPane->m_tagNames[5] = QStringLiteral("POS");

    // The Load/Save page's hidden "Map text".
    m_frame->SetActivePage(PAGE_TRANSFER);
    QApplication::processEvents();
    auto* map = m_frame->GetPage(PAGE_TRANSFER)->findChild<QAbstractButton*>(QStringLiteral("IDC_1642"));
    ASSERT_NE(map, nullptr);
    m_chosen = data;
    map->click();

    CAudioBuffer& speech = tools->m_pSpeechFrame->GetDocument()->m_audio;
    EXPECT_FALSE(speech.LayerTables[2].IsEmpty()); // the words were mapped
    for (int l = 0; l < kLayerCount; ++l) {
        SCOPED_TRACE(l);
        EXPECT_EQ(toPane->m_layerNames[size_t(l)], fromPane->m_layerNames[size_t(l)]);
        EXPECT_EQ(toPane->m_layerKeys[size_t(l)], fromPane->m_layerKeys[size_t(l)]);
        EXPECT_EQ(toPane->m_layerShortNames[size_t(l)], fromPane->m_layerShortNames[size_t(l)]);
        EXPECT_EQ(toPane->m_tagNames[size_t(l)], fromPane->m_tagNames[size_t(l)]);
        EXPECT_EQ(toPane->Layer(l).Color, fromPane->Layer(l).Color);
        EXPECT_EQ(toPane->Layer(l).Rank, 0);
    }
    EXPECT_NE(toPane->m_layerNames[70], QStringLiteral("Mine"));
    EXPECT_NE(toPane->m_tagNames[5], QStringLiteral("POS"));
}

// The mapping commands redraw the speech window's layer pane at its current position: zoomed in and
// scrolled away from the start with its bars, the pane shows the same first sample after
// "Segmentation"; "Map text" shows it where its own load of the data file put it.
TEST_F(TextTools, MappingLeavesTheSpeechLayerPaneAtItsCurrentPosition)
{
    ASSERT_NO_FATAL_FAILURE(OpenSpokenSentences({QStringLiteral("Open the door please.")}));
    const QString data = SaveDataFile(QStringLiteral("door.qv2"));
    CTextMappingTools* tools = Mapping();
    ASSERT_NE(tools, nullptr);
    tools->findChild<QCheckBox*>(QStringLiteral("TextMap_2210"))->setChecked(false);
    m_chosen = data;
    Click(tools, QStringLiteral("TextMap_2209"));
    ASSERT_TRUE(tools->m_pSpeechFrame && tools->m_pSynthesisFrame);
    CWaveView* pane = tools->m_pSpeechFrame->GetLayerView();
    ASSERT_NE(pane, nullptr);
    const uint32_t frames = tools->m_pSpeechFrame->GetDocument()->m_audio.m_nValidFrames;
    auto* zoom = pane->findChild<QScrollBar*>(QStringLiteral("IDC_%1").arg(CWaveView::IDC_ZOOMBAR));
    auto* time = pane->findChild<QScrollBar*>(QStringLiteral("IDC_%1").arg(CWaveView::IDC_TIMEBAR));
    ASSERT_TRUE(zoom && time);
    // The zoom bar's page steps, one way and then the other, until the pane shows a third of the sound.
    for (const auto action : {QAbstractSlider::SliderPageStepAdd, QAbstractSlider::SliderPageStepSub})
        for (int i = 0; i < 40 && pane->m_nShownWidth * 3 > frames; ++i) {
            const uint32_t before = pane->m_nShownWidth;
            zoom->triggerAction(action);
            QApplication::processEvents();
            if (pane->m_nShownWidth > before)
                break;
        }
    ASSERT_LE(pane->m_nShownWidth * 3, frames) << "the pane zooms in";
    time->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QApplication::processEvents();
    const uint32_t scrolled = pane->m_nFirstSample;
    ASSERT_GT(scrolled, 0u) << "the pane scrolls away from the start";

    // "Segmentation" maps on the speech already loaded: the pane stays where it was scrolled.
    tools->m_pSpeechFrame->GetDocument()->m_audio.m_nLanguageIndex = EnglishVoice();
    Click(tools, QStringLiteral("TextMap_2208"));
    QApplication::processEvents();
    EXPECT_FALSE(tools->m_pSpeechFrame->GetDocument()->m_audio.LayerTables[2].IsEmpty()) << "the words were mapped";
    ASSERT_EQ(tools->m_pSpeechFrame->GetLayerView(), pane);
    EXPECT_EQ(pane->m_nFirstSample, scrolled);

    // "Map text" loads the data file into the speech window again, which shows the sound from its
    // start; the mapping ends with the pane where that load left it.
    m_frame->SetActivePage(PAGE_TRANSFER);
    QApplication::processEvents();
    auto* map = m_frame->GetPage(PAGE_TRANSFER)->findChild<QAbstractButton*>(QStringLiteral("IDC_1642"));
    ASSERT_NE(map, nullptr);
    m_chosen = data;
    map->click();
    QApplication::processEvents();
    EXPECT_FALSE(tools->m_pSpeechFrame->GetDocument()->m_audio.LayerTables[2].IsEmpty()) << "the words were mapped";
    ASSERT_EQ(tools->m_pSpeechFrame->GetLayerView(), pane);
    EXPECT_EQ(pane->m_nFirstSample, 0u);
}

// "Map text" carries the marks, highlights and text items drawn over the synthesis window onto each
// segment of the speech, where the same sound is spoken: a rendering identical to the speech puts
// each at the segment's start plus its offset in the synthesis. The text items take the speech
// pane's placement value (the Text page's position, 40 %, for the next item), and the layer
// properties page, showing the speech pane, shows the layer names the speech took from the
// synthesis.
TEST_F(TextTools, MapTextCarriesTheSynthesisMarksHighlightsAndTextItemsOntoEachSegment)
{
    ASSERT_NO_FATAL_FAILURE(
        OpenSpokenSentences({QStringLiteral("Open the door please."), QStringLiteral("Close the window now.")}));
    const QString data = SaveDataFile(QStringLiteral("doors.qv2"));
    CTextMappingTools* tools = Mapping();
    ASSERT_NE(tools, nullptr);
    tools->findChild<QCheckBox*>(QStringLiteral("TextMap_2210"))->setChecked(false);
    m_chosen = data;
    Click(tools, QStringLiteral("TextMap_2209")); // "Load qv2 text" sets up the two windows
    ASSERT_TRUE(tools->m_pSpeechFrame && tools->m_pSynthesisFrame);
    CWaveView* fromPane = tools->m_pSynthesisFrame->GetLayerView();
    CWaveView* toPane = tools->m_pSpeechFrame->GetLayerView();
    ASSERT_TRUE(fromPane && toPane);
    toPane->m_layerNames[70] = QStringLiteral("Mine");

    // The Text page's position for the next item placed on the speech pane.
    m_frame->SetActivePage(PAGE_TEXT);
    QApplication::processEvents();
    auto* position = m_frame->GetPage(PAGE_TEXT)->findChild<QSpinBox*>(QStringLiteral("IDC_1265"));
    ASSERT_NE(position, nullptr);
    position->setValue(40);
    // An item placed now would take the locked position minus 3.
    const int placement = tools->m_pSpeechFrame->GetAnalysisView()->m_nTextPlacement;
    EXPECT_EQ(placement, 37);
    // The synthesis window brought to the front takes its own position; the speech pane keeps its.
    m_frame->MdiArea()->setActiveSubWindow(tools->m_pSynthesisFrame);
    QApplication::processEvents();
    position->setValue(60);
    EXPECT_EQ(tools->m_pSynthesisFrame->GetAnalysisView()->m_nTextPlacement, 57);
    EXPECT_EQ(tools->m_pSpeechFrame->GetAnalysisView()->m_nTextPlacement, 37);
    m_frame->MdiArea()->setActiveSubWindow(tools->m_pSpeechFrame);
    QApplication::processEvents();
    // The layer properties page shows the speech pane's layers ("<>" opens the colour sheet).
    Click(Mapping(), QStringLiteral("TextMap_2212"));
    QApplication::processEvents();
    // Its "Layer" tab chosen.
    bool shown = false;
    for (QTabWidget* tabs : m_frame->GetPage(PAGE_COLOR)->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count() && !shown; ++i)
            if (tabs->tabText(i) == QStringLiteral("Layer")) {
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
                shown = true;
            }
    ASSERT_TRUE(shown);
    auto* lines = m_frame->findChild<QTableWidget*>(QStringLiteral("1290"));
    ASSERT_NE(lines, nullptr);
    ASSERT_GT(lines->rowCount(), 70);
    ASSERT_EQ(lines->item(70, 1)->text(), QStringLiteral("Mine"));

    // Drawn over the synthesis window (each rendering is longer than 0.9 s).
    const uint32_t rate = m_rate;
    const auto at = [rate](double seconds) { return int32_t(seconds * rate); };
    CAudioBuffer& drawn = tools->m_pSynthesisFrame->GetDocument()->m_audio;
    drawn.SegmentationMarks.clear();
    for (double t : {0.30, 0.60}) {
        SEGMENTATION mark;
        mark.position = at(t);
        drawn.SegmentationMarks.push_back(mark);
    }
    HIGHLIGHT h;
    h.StartIndex = at(0.35);
    h.EndIndex = at(0.55);
    drawn.m_highlights = {h};
    TEXTITEM label;
    label.Text = QStringLiteral("door");
    label.SampleIndex = at(0.50);
    drawn.m_textItems = {label};

    CTextMappingTools* again = Mapping();
    ASSERT_EQ(again, tools);
    m_chosen = data;
    Click(tools, QStringLiteral("TextMap_1642")); // "Map text"
    ASSERT_TRUE(tools->m_pSpeechFrame && tools->m_pSynthesisFrame);

    const CAudioBuffer& speech = tools->m_pSpeechFrame->GetDocument()->m_audio;
    const auto seconds = [rate](int64_t sample) { return double(sample) / rate; };
    ASSERT_EQ(speech.SegmentationMarks.size(), 4u);
    ASSERT_EQ(speech.m_highlights.size(), 2u);
    ASSERT_EQ(speech.m_textItems.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const double origin = seconds(m_spans[k].first);
        // Marks keep their offset within the frame: within the alignment's 20 ms frame.
        EXPECT_NEAR(seconds(speech.SegmentationMarks[2 * k].position), origin + 0.30, 0.025);
        EXPECT_NEAR(seconds(speech.SegmentationMarks[2 * k + 1].position), origin + 0.60, 0.025);
        const HIGHLIGHT& carried = speech.m_highlights[k];
        EXPECT_NEAR(seconds(carried.StartIndex), origin + 0.35, 0.025);
        // The end's and the item's offsets within their frames are scaled by the range ratio.
        EXPECT_NEAR(seconds(carried.EndIndex), origin + 0.55, 0.06);
        EXPECT_EQ(carried.StartTime, FormatMilliseconds(uint32_t(int64_t(carried.StartIndex) * 1000 / rate)) +
                                         QStringLiteral(" s"));
        const TEXTITEM& item = speech.m_textItems[k];
        EXPECT_EQ(item.Text, QStringLiteral("door"));
        EXPECT_NEAR(seconds(item.SampleIndex), origin + 0.50, 0.06);
        EXPECT_EQ(item.Position, placement);
    }
    // What was drawn over the synthesis window is still there.
    const CAudioBuffer& synthesis = tools->m_pSynthesisFrame->GetDocument()->m_audio;
    EXPECT_EQ(synthesis.SegmentationMarks.size(), 2u);
    EXPECT_EQ(synthesis.m_textItems.size(), 1u);
    // The layer names came from the synthesis, in the pane and on the layer properties page.
    EXPECT_EQ(toPane->m_layerNames[70], fromPane->m_layerNames[70]);
    EXPECT_EQ(lines->item(70, 1)->text(), fromPane->m_layerNames[70]);
    EXPECT_EQ(lines->item(2, 3)->text(), fromPane->m_layerShortNames[2]);
}

// Escape pressed while a segment's text is being spoken cuts the speech short: "Segmentation" and
// "Map text" end there, mapping nothing from a speech that is not the segment's text.
TEST_F(TextTools, EscapeDuringTheSpeechOfASegmentMapsNothingFromIt)
{
    // One long segment, whose speech takes the voice long enough for the run to let events through
    // many times while it speaks.
    QStringList parts;
    for (int i = 0; i < 6; ++i)
        parts << QStringLiteral("The quick brown fox jumps over the lazy dog while the old cat sleeps on the warm "
                                "mat, and a small dog runs round the green park all afternoon.");
    ASSERT_NO_FATAL_FAILURE(OpenSpokenSentences({parts.join(u' ')}));
    const QString data = SaveDataFile(QStringLiteral("long.qv2"));
    const uint32_t fullSpeech = m_spans[0].second - m_spans[0].first;
    CTextMappingTools* tools = Mapping();
    ASSERT_NE(tools, nullptr);
    tools->findChild<QCheckBox*>(QStringLiteral("TextMap_2210"))->setChecked(false);
    m_chosen = data;
    Click(tools, QStringLiteral("TextMap_2209")); // "Load qv2 text"
    ASSERT_TRUE(tools->m_pSpeechFrame && tools->m_pSynthesisFrame);
    CQuavelonDoc& speech = *tools->m_pSpeechFrame->GetDocument();
    speech.m_audio.m_nLanguageIndex = EnglishVoice();
    for (const char* button : {"TextMap_2208", "TextMap_1642"}) {
        SCOPED_TRACE(button);
        m_chosen = data; // "Map text" loads the data file again
        for (int layer : {1, 2, 3})
            speech.m_audio.LayerTables[layer].RemoveAll();
        // The run lets events through once before the segment is spoken, then again and again while
        // the voice speaks: from the second time on, the user presses Escape (a busy machine can let
        // events through twice before the speech starts, and an Escape there must not be the only one).
        int ticks = 0;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!qv::LongOperation::IsRunning() || ++ticks < 2)
                return;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(m_frame.get(), &press);
        });
        watch.start();
        Click(tools, QString::fromLatin1(button));
        watch.stop();
        ASSERT_GE(ticks, 2);
        // The speech was cut short ...
        ASSERT_FALSE(tools->m_pSynthesisFrame.isNull());
        const CAudioBuffer& synthesis = tools->m_pSynthesisFrame->GetDocument()->m_audio;
        EXPECT_LT(uint64_t(synthesis.m_nValidFrames) * m_rate,
                  uint64_t(fullSpeech) * std::max<uint32_t>(synthesis.m_nSampleRate, 1) * 9 / 10);
        // ... and nothing was mapped from it.
        for (int layer : {1, 2, 3})
            EXPECT_TRUE(speech.m_audio.LayerTables[layer].IsEmpty())
                << layer << ": " << speech.m_audio.LayerTables[layer].GetSize() << " segments";
    }
}

// Escape pressed once the first segment of "Map text" is mapped stops the run after it: the first
// segment keeps its words, the later segments get none, and nothing is said about it.
TEST_F(TextTools, EscapeAfterTheFirstSegmentOfMapTextKeepsItAndMapsNoMore)
{
    const QStringList sentences = {QStringLiteral("Open the door please."), QStringLiteral("Close the window now."),
                                   QStringLiteral("Turn off the light.")};
    ASSERT_NO_FATAL_FAILURE(OpenSpokenSentences(sentences));
    const QString data = SaveDataFile(QStringLiteral("three.qv2"));
    CTextMappingTools* tools = Mapping();
    ASSERT_NE(tools, nullptr);
    tools->findChild<QCheckBox*>(QStringLiteral("TextMap_2210"))->setChecked(false);
    m_chosen = data;
    Click(tools, QStringLiteral("TextMap_2209")); // "Load qv2 text" sets up the two windows
    ASSERT_TRUE(tools->m_pSpeechFrame && tools->m_pSynthesisFrame);
    const CAudioBuffer& speech = tools->m_pSpeechFrame->GetDocument()->m_audio;
    // Once words stand on the speech (the first segment is mapped), the user presses Escape.
    bool pressed = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (pressed || !qv::LongOperation::IsRunning() || speech.LayerTables[2].IsEmpty())
            return;
        pressed = true;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(m_frame.get(), &press);
    });
    qv::MessageLog::Clear();
    m_chosen = data;
    watch.start();
    Click(tools, QStringLiteral("TextMap_1642")); // "Map text"
    watch.stop();
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'\n'));
    const uint32_t rate = speech.m_nSampleRate;
    QStringList first;
    for (const TABLEITEM& word : speech.LayerTables[2]) {
        if (word.text == u"_")
            continue;
        const uint32_t s = TimeToSample(ReadTimeText(word.start), rate);
        EXPECT_LT(s, m_spans[1].first) << word.text.toStdString() << " " << word.start.toStdString();
        first << word.text;
    }
    EXPECT_EQ(first, QString(sentences[0]).remove(u'.').split(u' '));
    // The transcription is whole.
    EXPECT_EQ(speech.LayerTables[0].GetSize(), 3);
}

// "Segmentation" and "Map text" make the synthesis window the Synthesis page's source and the speech
// window its target, and name and colour the speech window's layers as the synthesis window's, whose
// units they took; Edit > "Undo segment edit" afterwards gives back the speech window's layers from
// before the run, with their names.
TEST_F(TextTools, UndoSegmentEditGivesBackTheLayersFromBeforeTheMapping)
{
    ASSERT_NO_FATAL_FAILURE(OpenSpokenSentences({"The cat sat on the mat.", "A dog ran in the park."}));
    const QString data = SaveDataFile(QStringLiteral("speech.qv2"));
    CTextMappingTools* tools = Mapping();
    ASSERT_NE(tools, nullptr);
    tools->findChild<QCheckBox*>(QStringLiteral("TextMap_2210"))->setChecked(false);
    for (const char* button : {"TextMap_2208", "TextMap_1642"}) {
        SCOPED_TRACE(button);
        m_chosen = data;
        Click(tools, QStringLiteral("TextMap_2209")); // "Load qv2 text"
        ASSERT_TRUE(tools->m_pSpeechFrame && tools->m_pSynthesisFrame);
        CQuavelonDoc& speech = *tools->m_pSpeechFrame->GetDocument();
        speech.m_audio.m_nLanguageIndex = EnglishVoice();
        CWaveView* fromPane = tools->m_pSynthesisFrame->GetLayerView();
        CWaveView* toPane = tools->m_pSpeechFrame->GetLayerView();
        ASSERT_TRUE(fromPane && toPane);
        // Names given by hand: "Map text" loads the data file again (its names come back), the
        // segmentation works on the window as it is.
        const auto loadedNames = toPane->m_layerNames;
        const auto loadedShortNames = toPane->m_layerShortNames;
        toPane->m_layerNames[70] = QStringLiteral("Mine");
        toPane->m_layerShortNames[2] = QStringLiteral("Wd");
        toPane->Layer(3).Rank = 1;
        const bool reloads = QString::fromLatin1(button) == QStringLiteral("TextMap_1642");
        const CLayerBank before = speech.m_audio.LayerTables;
        const auto names = reloads ? loadedNames : toPane->m_layerNames;
        const auto shortNames = reloads ? loadedShortNames : toPane->m_layerShortNames;
        m_chosen = data;
        Click(tools, QString::fromLatin1(button));
        ASSERT_FALSE(speech.m_audio.LayerTables[2].IsEmpty());
        auto* synthe = m_frame->GetPageAs<CPageSynthe>(PAGE_SYNTHE);
        ASSERT_NE(synthe, nullptr);
        EXPECT_EQ(synthe->MorphWindow(true), tools->m_pSynthesisFrame.data());
        EXPECT_EQ(synthe->MorphWindow(false), tools->m_pSpeechFrame.data());
        for (const char* check : {"IDC_1105", "IDC_1106"}) // "Source", "Target"
            EXPECT_TRUE(synthe->findChild<QCheckBox*>(QString::fromLatin1(check))->isChecked()) << check;
        for (int l : {0, 2, 3, 70}) {
            SCOPED_TRACE(l);
            EXPECT_EQ(toPane->m_layerNames[size_t(l)], fromPane->m_layerNames[size_t(l)]);
            EXPECT_EQ(toPane->m_layerKeys[size_t(l)], fromPane->m_layerKeys[size_t(l)]);
            EXPECT_EQ(toPane->m_layerShortNames[size_t(l)], fromPane->m_layerShortNames[size_t(l)]);
            EXPECT_EQ(toPane->m_tagNames[size_t(l)], fromPane->m_tagNames[size_t(l)]);
            EXPECT_EQ(toPane->Layer(l).Color, fromPane->Layer(l).Color);
            EXPECT_EQ(toPane->Layer(l).Rank, 0);
        }
        auto* undo = m_frame->findChild<QAction*>(QStringLiteral("ID_3135"));
        ASSERT_NE(undo, nullptr);
        undo->trigger();
        QApplication::processEvents();
        for (int layer = 0; layer < kLayerCount; ++layer)
            EXPECT_EQ(speech.m_audio.LayerTables[layer], before[layer]) << "layer " << layer + 1;
        EXPECT_EQ(toPane->m_layerNames, names);
        EXPECT_EQ(toPane->m_layerShortNames, shortNames);
        if (!reloads)
            EXPECT_EQ(toPane->m_layerNames[70], QStringLiteral("Mine"));
    }
}

// "Map text" on recordings the alignment was not shaped on: other voices than the synthesis' own
// (female and male variants of English, French), a faster and a slower speaker, a semicolon and a
// question mark, a long pause inside the segment, a segment that ends in silence, and the recording
// at 8 kHz and at 44.1 kHz. Each word starts where the recording's voice began it (its own word
// events), within three frames of the alignment.
TEST_F(TextTools, MapTextPlacesTheWordsOfOtherVoicesAndRecordingsWhereTheyAreSpoken)
{
    struct Part {
        const char* text;
        uint32_t silenceBeforeMs;
    };
    struct Case {
        const char* name;
        const char* recordingVoice; // eSpeak NG voice of the recording
        const char* language;       // the synthesis language of the document
        int rateShift;              // the recording's speed against the synthesis'
        std::vector<Part> parts;    // spoken one after the other inside the segment
        uint32_t trailingMs;        // silence closing the segment
        uint32_t rate;              // the recording's sampling rate (0: the voice's own)
        double tolerance;           // seconds
    };
    const std::vector<Case> cases = {
        {"female, semicolon", "gmw/en-US+f2", "en-us", 0, {{"It was late; we went home.", 0}}, 0, 0, 0.06},
        {"female, question, slower", "gmw/en-US+f2", "en-us", -3, {{"Where did you put the key?", 0}}, 0, 0, 0.06},
        {"female, commas, faster", "gmw/en-US+f2", "en-us", 3, {{"Well, open the door, please, and come in.", 0}}, 0, 0, 0.06},
        {"male m3, commas, slower", "gmw/en-US+m3", "en-us", -2, {{"I think, so, please come here.", 0}}, 0, 0, 0.06},
        {"French, same speed", "roa/fr", "fr-fr", 0, {{"Il fait beau; nous partons, et toi?", 0}}, 0, 0, 0.06},
        {"long pause inside", "gmw/en-US+f2", "en-us", 0, {{"Open the door.", 0}, {"Then close the window.", 900}}, 0, 0, 0.06},
        {"ends in silence", "gmw/en-US", "en-us", 0, {{"Bring me the green cup, please.", 300}}, 900, 0, 0.06},
        {"8 kHz", "gmw/en-US+f2", "en-us", 0, {{"It was late; we went home.", 0}}, 0, 8000, 0.06},
        {"44.1 kHz", "gmw/en-US+f2", "en-us", 0, {{"Where did you put the key?", 0}}, 0, 44100, 0.06},
    };
    const std::vector<qv::SpeechVoice> voices = qv::ListSpeechVoices();
    std::printf("%-26s %-8s %8s %8s %8s\n", "case", "word", "spoken", "placed", "offset");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases.front()) {
            TearDown();
            SetUp();
            ASSERT_FALSE(HasFatalFailure());
        }
        int language = -1;
        for (size_t i = 0; i < voices.size() && language < 0; ++i)
            if (voices[i].language == QLatin1String(c.language))
                language = int(i);
        ASSERT_GE(language, 0) << c.language;
        // The recording: half a second of silence, the segment, half a second of silence.
        std::vector<int16_t> samples;
        std::vector<double> spoken; // seconds, at the voice's rate
        QStringList text;
        uint32_t voiceRate = 0;
        const auto silence = [&](uint32_t ms) { samples.insert(samples.end(), size_t(uint64_t(ms) * voiceRate / 1000), int16_t(0)); };
        uint32_t segmentStart = 0;
        for (const Part& p : c.parts) {
            qv::SpeechOutput out;
            QString error;
            ASSERT_TRUE(qv::SpeakToMemory(QString::fromLatin1(c.recordingVoice), QString::fromUtf8(p.text),
                                          c.rateShift, out, &error))
                << error.toStdString();
            if (voiceRate == 0) {
                voiceRate = out.rate;
                silence(500);
                segmentStart = uint32_t(samples.size());
            }
            silence(p.silenceBeforeMs);
            const double at = double(samples.size()) / voiceRate;
            for (const qv::SpeechEvent& event : out.events)
                if (event.kind == qv::SpeechEvent::Word)
                    spoken.push_back(at + event.timeMs / 1000.0);
            // The closing pause the synthesiser adds is not part of the speech.
            size_t last = out.samples.size();
            while (last > 0 && std::abs(out.samples[last - 1]) < 64)
                --last;
            samples.insert(samples.end(), out.samples.begin(), out.samples.begin() + qsizetype(last));
            text << QString::fromUtf8(p.text);
        }
        silence(c.trailingMs);
        const uint32_t segmentEnd = uint32_t(samples.size());
        silence(500);
        // Resampled by linear interpolation (averaged over the step first when it lowers the rate).
        uint32_t rate = voiceRate;
        if (c.rate != 0 && c.rate != voiceRate) {
            std::vector<int16_t> smooth = samples;
            const double step = double(voiceRate) / c.rate;
            if (step > 1.0) {
                const int half = int(step / 2);
                for (size_t i = 0; i < samples.size(); ++i) {
                    double sum = 0;
                    int n = 0;
                    for (int k = -half; k <= half; ++k)
                        if (int64_t(i) + k >= 0 && size_t(int64_t(i) + k) < samples.size()) {
                            sum += samples[size_t(int64_t(i) + k)];
                            ++n;
                        }
                    smooth[i] = int16_t(sum / n);
                }
            }
            std::vector<int16_t> out(size_t(double(samples.size()) / step));
            for (size_t i = 0; i < out.size(); ++i) {
                const double x = i * step;
                const size_t k = std::min(size_t(x), smooth.size() - 2);
                out[i] = int16_t(smooth[k] + (x - double(k)) * (smooth[k + 1] - smooth[k]));
            }
            samples = std::move(out);
            rate = c.rate;
        }
        const QString sound = QDir(m_dir).filePath(QStringLiteral("speech.wav"));
        ASSERT_TRUE(testkit::WriteWave16(sound.toStdString(), samples, int(rate), 1));
        QString path = sound;
        ASSERT_TRUE(Doc().OpenSoundByPath(path));
        ASSERT_EQ(Doc().m_audio.m_nSampleRate, rate);
        Doc().m_audio.m_nLanguageIndex = language;
        CLayerTable& layer = Doc().m_audio.LayerTables[0];
        layer.RemoveAll();
        const QString sentence = text.join(u' ');
        layer.Add(Item(sentence, uint32_t(uint64_t(segmentStart) * 1000 / voiceRate),
                       uint32_t(uint64_t(segmentEnd) * 1000 / voiceRate)));
        const QString data = SaveDataFile(QStringLiteral("other.qv2"));
        CTextMappingTools* tools = Mapping();
        ASSERT_NE(tools, nullptr);
        tools->findChild<QCheckBox*>(QStringLiteral("TextMap_2210"))->setChecked(false);
        m_chosen = data;
        qv::MessageLog::Clear();
        Click(tools, QStringLiteral("TextMap_1642")); // "Map text"
        EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'\n'));
        ASSERT_NE(tools->m_pSpeechFrame, nullptr);
        const CLayerTable& words = tools->m_pSpeechFrame->GetDocument()->m_audio.LayerTables[2];
        std::vector<double> placed;
        QStringList texts;
        for (const TABLEITEM& word : words)
            if (word.text != u"_") {
                placed.push_back(ReadTimeText(word.start));
                texts << word.text;
            }
        ASSERT_EQ(placed.size(), spoken.size()) << texts.join(u' ').toStdString();
        for (size_t i = 0; i < spoken.size(); ++i) {
            std::printf("%-26s %-8s %8.3f %8.3f %+8.3f\n", c.name, qPrintable(texts[qsizetype(i)]), spoken[i],
                        placed[i], placed[i] - spoken[i]);
            EXPECT_NEAR(placed[i], spoken[i], c.tolerance) << texts[qsizetype(i)].toStdString();
        }
    }
}

// Segments with nothing to speak (an empty text, only punctuation) are passed over by "Segmentation"
// and "Map text" without a message, and a text with letters beyond ASCII is spoken and mapped with
// its words named as written; the transcription stays as it was.
TEST_F(TextTools, MappingPassesOverSegmentsWithNothingToSpeakAndKeepsAccentedWords)
{
    const QString sentence = QStringLiteral("Ça va, très bien.");
    ASSERT_NO_FATAL_FAILURE(OpenSpokenSentences({sentence}));
    const uint32_t endMs = uint32_t(uint64_t(m_spans[0].second) * 1000 / m_rate);
    CLayerTable& layer = Doc().m_audio.LayerTables[0];
    layer.Add(Item(QString(), endMs + 50, endMs + 200));
    layer.Add(Item(QStringLiteral(", ; ."), endMs + 250, endMs + 450));
    layer.SortAndRenumber(0);
    const CLayerTable transcription = layer;
    const QString data = SaveDataFile(QStringLiteral("accents.qv2"));
    CTextMappingTools* tools = Mapping();
    ASSERT_NE(tools, nullptr);
    tools->findChild<QCheckBox*>(QStringLiteral("TextMap_2210"))->setChecked(false);
    m_chosen = data;
    Click(tools, QStringLiteral("TextMap_2209")); // "Load qv2 text"
    ASSERT_TRUE(tools->m_pSpeechFrame && tools->m_pSynthesisFrame);
    CAudioBuffer& speech = tools->m_pSpeechFrame->GetDocument()->m_audio;
    speech.m_nLanguageIndex = EnglishVoice();
    const uint32_t slack = m_rate / 50 + m_rate / 1000 + 1; // a frame of the alignment and a millisecond
    // "Map text" first: it loads the data file again, which Segmentation's changes would ask about.
    for (const char* button : {"TextMap_1642", "TextMap_2208"}) {
        SCOPED_TRACE(button);
        m_chosen = data;
        qv::MessageLog::Clear();
        Click(tools, QString::fromLatin1(button));
        EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'\n'));
        ASSERT_EQ(speech.LayerTables[0].GetSize(), transcription.GetSize());
        for (int i = 0; i < transcription.GetSize(); ++i)
            EXPECT_TRUE(speech.LayerTables[0][i].text == transcription[i].text &&
                        speech.LayerTables[0][i].start == transcription[i].start &&
                        speech.LayerTables[0][i].end == transcription[i].end)
                << i;
        QStringList words;
        for (const TABLEITEM& word : speech.LayerTables[2]) {
            if (word.text == u"_")
                continue;
            words << word.text;
            EXPECT_LE(TimeToSample(ReadTimeText(word.end), m_rate), m_spans[0].second + slack) << word.text.toStdString();
        }
        EXPECT_EQ(words, (QStringList{QStringLiteral("Ça"), QStringLiteral("va"), QStringLiteral("très"),
                                      QStringLiteral("bien")}));
    }
}

// "Map text" over a speech window whose segmentation is not saved asks before its data file is read
// again: No, and Cancel on the question whether to save the changes, leave the segmented layers as
// they are and map nothing.
TEST_F(TextTools, MapTextOverUnsavedWorkAnsweredNoOrCancelKeepsTheLayers)
{
    ASSERT_NO_FATAL_FAILURE(OpenSpokenSentences({QStringLiteral("Open the door, please.")}));
    const QString data = SaveDataFile(QStringLiteral("door.qv2"));
    const QByteArray written = [&] {
        QFile f(data);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    CTextMappingTools* tools = Mapping();
    ASSERT_NE(tools, nullptr);
    tools->findChild<QCheckBox*>(QStringLiteral("TextMap_2210"))->setChecked(false);
    m_chosen = data;
    Click(tools, QStringLiteral("TextMap_2209")); // "Load qv2 text"
    ASSERT_TRUE(tools->m_pSpeechFrame && tools->m_pSynthesisFrame);
    CQuavelonDoc& speech = *tools->m_pSpeechFrame->GetDocument();
    speech.m_audio.m_nLanguageIndex = EnglishVoice();
    Click(tools, QStringLiteral("TextMap_2208")); // "Segmentation": words on the speech, not saved
    ASSERT_FALSE(speech.m_audio.LayerTables[2].IsEmpty());
    ASSERT_TRUE(speech.IsModified());
    const CLayerBank segmented = speech.m_audio.LayerTables;
    const std::vector<std::vector<int>> answers = {{qv::IDNO}, {qv::IDYES, qv::IDCANCEL}};
    for (const std::vector<int>& queue : answers) {
        SCOPED_TRACE(queue.size());
        qv::MessageLog::Clear();
        for (int answer : queue)
            qv::MessageLog::QueueAnswer(answer);
        m_chosen = data;
        Click(tools, QStringLiteral("TextMap_1642")); // "Map text"
        // Each answer went to a question.
        EXPECT_EQ(qv::MessageLog::Messages().size(), qsizetype(queue.size()))
            << qPrintable(qv::MessageLog::Messages().join(u'\n'));
        ASSERT_EQ(tools->m_pSpeechFrame->GetDocument(), &speech);
        EXPECT_EQ(speech.m_audio.LayerTables, segmented);
        EXPECT_TRUE(speech.IsModified());
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), written);
    }
}

// A transcription that joins words with a slash or marks a word in brackets ("black/white",
// "[yes]no") is spoken by "Map text" and "Segmentation" as the separate words it holds: each word
// lands on the speech under its own name, where it is spoken.
TEST_F(TextTools, MappingSpeaksWordsJoinedBySlashesOrBracketsAsSeparateWords)
{
    ASSERT_NO_FATAL_FAILURE(OpenSpokenSentences({QStringLiteral("Black white, yes no, right left.")}));
    const qv::SpeechVoice v = qv::ListSpeechVoices()[size_t(EnglishVoice())];
    qv::SpeechOutput out;
    ASSERT_TRUE(qv::SpeakToMemory(v.identifier.isEmpty() ? v.name : v.identifier,
                                  QStringLiteral("Black white, yes no, right left."), 0, out));
    std::vector<double> spoken;
    for (const qv::SpeechEvent& event : out.events)
        if (event.kind == qv::SpeechEvent::Word)
            spoken.push_back(double(m_spans[0].first) / m_rate + event.timeMs / 1000.0);
    ASSERT_EQ(spoken.size(), 6u);
    Doc().m_audio.LayerTables[0][0].text = QStringLiteral("Black/white, [yes]no, right\\left.");
    const QString data = SaveDataFile(QStringLiteral("slash.qv2"));
    CTextMappingTools* tools = Mapping();
    ASSERT_NE(tools, nullptr);
    tools->findChild<QCheckBox*>(QStringLiteral("TextMap_2210"))->setChecked(false);
    for (const char* button : {"TextMap_1642", "TextMap_2208"}) {
        SCOPED_TRACE(button);
        m_chosen = data;
        Click(tools, QString::fromLatin1(button));
        ASSERT_NE(tools->m_pSpeechFrame, nullptr);
        CAudioBuffer& speech = tools->m_pSpeechFrame->GetDocument()->m_audio;
        speech.m_nLanguageIndex = EnglishVoice();
        std::vector<double> placed;
        QStringList texts;
        for (const TABLEITEM& word : speech.LayerTables[2])
            if (word.text != u"_") {
                placed.push_back(ReadTimeText(word.start));
                texts << word.text;
            }
        EXPECT_EQ(texts, (QStringList{"Black", "white", "yes", "no", "right", "left"}));
        if (placed.size() == spoken.size())
            for (size_t i = 0; i < spoken.size(); ++i)
                EXPECT_NEAR(placed[i], spoken[i], 0.05) << texts[qsizetype(i)].toStdString();
    }
}

// "Mapping only" maps the synthesis already in the synthesis window onto every segment without
// speaking; a block selected in the speech window limits "Segmentation" to the first segment inside
// it and says so the first time only; a segment beyond the end of the sound stops the run with
// "Error: unexpected end of file!", keeping what was done.
TEST_F(TextTools, MappingOnlyBlockAndSegmentPastTheEndThroughTheirButtons)
{
    ASSERT_NO_FATAL_FAILURE(OpenSpokenSentences({"Seven green apples fell.", "Purple rain came down."}));
    const QString data = SaveDataFile(QStringLiteral("speech.qv2"));
    CTextMappingTools* tools = Mapping();
    ASSERT_NE(tools, nullptr);
    tools->findChild<QCheckBox*>(QStringLiteral("TextMap_2210"))->setChecked(false);
    m_chosen = data;
    Click(tools, QStringLiteral("TextMap_2209")); // "Load qv2 text"
    ASSERT_TRUE(tools->m_pSpeechFrame && tools->m_pSynthesisFrame);
    CQuavelonDoc& speech = *tools->m_pSpeechFrame->GetDocument();
    CAudioBuffer& audio = speech.m_audio;
    audio.m_nLanguageIndex = EnglishVoice();
    const uint32_t rate = audio.m_nSampleRate;
    const uint32_t slack = rate / 50 + rate / 1000 + 1;
    // The words of layer 2 lying in segment k.
    const auto wordsIn = [&](size_t k) {
        QStringList words;
        for (const TABLEITEM& w : audio.LayerTables[2]) {
            const uint32_t s = TimeToSample(ReadTimeText(w.start), rate), e = TimeToSample(ReadTimeText(w.end), rate);
            if (w.text != u"_" && s + slack >= m_spans[k].first && e <= m_spans[k].second + slack)
                words << w.text;
        }
        return words;
    };
    // A block over the first segment: only it is segmented, and the message comes the first time.
    CQuavelonView* view = tools->m_pSpeechFrame->GetAnalysisView();
    ASSERT_NE(view, nullptr);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Deselect(*view);
        Select(*view, m_spans[0].first, m_spans[0].second + rate / 10);
        ASSERT_TRUE(view->HasPaneSelection());
        qv::MessageLog::Clear();
        Click(tools, QStringLiteral("TextMap_2208"));
        if (run == 0)
            EXPECT_EQ(qv::MessageLog::Messages(),
                      QStringList{QStringLiteral("Segmentation will be done only on the currently displayed segment\n"
                                                 "if a block is defined in the navigation window!")});
        else
            EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
        EXPECT_EQ(wordsIn(0), (QStringList{"Seven", "green", "apples", "fell"}));
        EXPECT_TRUE(wordsIn(1).isEmpty()) << qPrintable(wordsIn(1).join(u' '));
    }
    Deselect(*view);
    ASSERT_FALSE(view->HasPaneSelection());
    Click(tools, QStringLiteral("TextMap_2208")); // "Segmentation": the second sentence is spoken last
    ASSERT_EQ(wordsIn(1), (QStringList{"Purple", "rain", "came", "down"}));

    // "Mapping only": the synthesis of the second sentence, as it stands, onto both segments.
    const CAudioBuffer& synthesis = tools->m_pSynthesisFrame->GetDocument()->m_audio;
    const uint32_t synthesisFrames = synthesis.m_nValidFrames;
    const CLayerTable synthesisWords = synthesis.LayerTables[2];
    qv::MessageLog::Clear();
    Click(tools, QStringLiteral("TextMap_2214"));
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'\n'));
    EXPECT_EQ(synthesis.m_nValidFrames, synthesisFrames); // nothing was spoken
    EXPECT_EQ(synthesis.LayerTables[2], synthesisWords);
    EXPECT_EQ(wordsIn(0), (QStringList{"Purple", "rain", "came", "down"}));
    EXPECT_EQ(wordsIn(1), (QStringList{"Purple", "rain", "came", "down"}));

    // A third segment past the end of the sound: the first two are segmented, then the run stops.
    const uint32_t endMs = uint32_t(uint64_t(audio.m_nValidFrames) * 1000 / rate);
    audio.LayerTables[0].Add(Item(QStringLiteral("Too late."), endMs + 100, endMs + 900));
    audio.LayerTables[0].SortAndRenumber(0);
    qv::MessageLog::Clear();
    Click(tools, QStringLiteral("TextMap_2208"));
    EXPECT_EQ(qv::MessageLog::Messages(), QStringList{QStringLiteral("Error: unexpected end of file!")});
    EXPECT_EQ(wordsIn(0), (QStringList{"Seven", "green", "apples", "fell"}));
    EXPECT_EQ(wordsIn(1), (QStringList{"Purple", "rain", "came", "down"}));
}

// The transcription layer chosen in the combo box (2267) is the one "Segmentation" reads and keeps:
// with the transcription in the second layer, that layer stays as it was and the words land in the
// third.
TEST_F(TextTools, SegmentationReadsTheTranscriptionLayerChosenInTheCombo)
{
    const QStringList sentences = {"Seven green apples fell.", "Purple rain came down."};
    ASSERT_NO_FATAL_FAILURE(OpenSpokenSentences(sentences));
    Doc().m_audio.LayerTables[1] = Doc().m_audio.LayerTables[0];
    Doc().m_audio.LayerTables[0].RemoveAll();
    const QString data = SaveDataFile(QStringLiteral("second.qv2"));
    CTextMappingTools* tools = Mapping();
    ASSERT_NE(tools, nullptr);
    tools->findChild<QCheckBox*>(QStringLiteral("TextMap_2210"))->setChecked(false);
    m_chosen = data;
    Click(tools, QStringLiteral("TextMap_2209")); // "Load qv2 text"
    ASSERT_TRUE(tools->m_pSpeechFrame && tools->m_pSynthesisFrame);
    CAudioBuffer& audio = tools->m_pSpeechFrame->GetDocument()->m_audio;
    audio.m_nLanguageIndex = EnglishVoice();
    const CLayerTable transcription = audio.LayerTables[1];
    ASSERT_EQ(transcription.GetSize(), 2);
    auto* combo = tools->findChild<QComboBox*>(QStringLiteral("TextMap_2267"));
    ASSERT_NE(combo, nullptr);
    const int entry = combo->findData(1);
    ASSERT_GE(entry, 0);
    Choose(combo, entry);
    qv::MessageLog::Clear();
    Click(tools, QStringLiteral("TextMap_2208")); // "Segmentation"
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'\n'));
    ASSERT_EQ(audio.LayerTables[1].GetSize(), transcription.GetSize());
    for (int i = 0; i < transcription.GetSize(); ++i)
        EXPECT_EQ(audio.LayerTables[1][i].text, transcription[i].text);
    QStringList words;
    for (const TABLEITEM& w : audio.LayerTables[2])
        if (w.text != u"_")
            words << w.text;
    EXPECT_EQ(words, (QStringList{"Seven", "green", "apples", "fell", "Purple", "rain", "came", "down"}));
}
