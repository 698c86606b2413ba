// The Load Save page's own actions on a real document: the silent tail, symbol files of the lower
// pane's palettes, macro files and the macro player's refusal of steps no page offers, the current
// file names, the recording environment file and the input format handed to the media decoder.
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/ui/app_commands.h"
#include "app/macro_text.h"
#include "app/media_loading.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "audio_io/ui/page_record.h"
#include "datafiles/ui/page_transfer.h"
#include "display/ui/analysis_pane.h"
#include "layers/ui/page_table.h"
#include "layers/ui/layer_pane.h"
#include "platform/message_box.h"
#include "synthesis/ui/page_synthe.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/signal_kit.h"

namespace {

class PageActionsTest : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        m_page = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
        ASSERT_NE(m_page, nullptr);
        m_page->EnsureCreated();
        AnswerFileDialogsWithChosen();
    }
    QString Path(const QString& name) const { return QDir(m_dir).filePath(name); }
    // A 16-bit mono sound of `frames` frames at `rate`: a sine for the first soundFrames frames,
    // zeros after them.
    void OpenSound(size_t frames, size_t soundFrames, int rate)
    {
        std::vector<int16_t> samples = testkit::Sine(220.0, double(frames) / rate, rate);
        samples.resize(frames, 0);
        for (size_t i = soundFrames; i < frames; ++i)
            samples[i] = 0;
        if (soundFrames > 0)
            samples[soundFrames - 1] = 1000; // the last frame of sound is never a zero of the sine
        Doc().SetModifiedFlag(FALSE);
        const QString path = Path(QStringLiteral("s%1.wav").arg(frames));
        ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), samples, rate, 1));
        QString open = path;
        ASSERT_TRUE(Doc().OpenSoundFile(open, FALSE));
    }
    // A button of the page, also one of the controls it keeps hidden (the symbol and environment
    // files): clicked as a replayed macro step clicks it.
    void ClickButton(int id)
    {
        auto* button = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    static constexpr int IDC_LOAD_SYMBOLS = 1786;
    static constexpr int IDC_SAVE_SYMBOLS = 7;
    static constexpr int IDC_LOAD_ENVIRONMENT = 1628;
    static constexpr int IDC_SAVE_ENVIRONMENT = 1629;

    CPageTransfer* m_page = nullptr;
};

} // namespace

TEST_F(PageActionsTest, SilentTailIsAppendedOnlyWhenRequestedAndTheSoundEndsInSound)
{
    Layers().m_nDefaultDuration = 2;
    const struct {
        size_t frames;
        size_t soundFrames;
        int requested;
        uint32_t expected;
    } cases[] = {
        {8000, 8000, 1, 8000 + 2 * 8000}, // short sound ending in a non-zero sample: 2 s appended
        {40000, 20000, 1, 40000},         // the last 2 s are silence: nothing added
        {40000, 24001, 1, 40000 + 16000}, // one sounding frame inside the last 2 s
        {8000, 8000, 0, 8000},            // no request: nothing
    };
    for (const auto& c : cases) {
        OpenSound(c.frames, c.soundFrames, 8000);
        ASSERT_EQ(Doc().m_audio.m_nValidFrames, c.frames);
        m_page->m_bAppendSilence = c.requested;
        m_page->AppendSilentTail();
        EXPECT_EQ(m_page->m_bAppendSilence, 0);
        EXPECT_EQ(Doc().m_audio.m_whdr.dwBytesRecorded / 2, c.expected) << c.frames << " " << c.soundFrames;
        EXPECT_EQ(View().m_bSelectionActive, 0);
        // The appended frames are silence and the sound before them is kept.
        const auto* s = reinterpret_cast<const int16_t*>(Doc().m_audio.Samples());
        if (c.soundFrames > 0)
            EXPECT_EQ(s[c.soundFrames - 1], 1000);
        for (uint32_t i = uint32_t(c.frames); i < c.expected; i += 997)
            ASSERT_EQ(s[i], 0) << i;
    }
}

TEST_F(PageActionsTest, SymbolFilesCarryTheFirstFourPalettes)
{
    OpenSound(4000, 4000, 8000);
    for (int L = 0; L < 6; ++L)
        Layers().Layer(L).Symbols = QString(96, QChar(u'a' + L));
    Layers().Layer(0).Symbols[0] = QChar(0x0283); // ʃ
    const QString file = Path(QStringLiteral("ipa.sym"));
    m_chosen = file;
    ClickButton(IDC_SAVE_SYMBOLS);
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_TRUE(m_requests.back().save);
    EXPECT_EQ(m_requests.back().defaultExtension, QStringLiteral("sym"));
    EXPECT_EQ(QFileInfo(file).size(), 768);

    for (int L = 0; L < 6; ++L)
        Layers().Layer(L).Symbols = QString(96, u'#');
    ClickButton(IDC_LOAD_SYMBOLS);
    EXPECT_FALSE(m_requests.back().save);
    EXPECT_EQ(Layers().Layer(0).Symbols, QString(QChar(0x0283)) + QString(95, u'a'));
    for (int L = 1; L < 4; ++L)
        EXPECT_EQ(Layers().Layer(L).Symbols, QString(96, QChar(u'a' + L))) << L;
    for (int L = 4; L < 6; ++L)
        EXPECT_EQ(Layers().Layer(L).Symbols, QString(96, u'#')) << L;

    // A file of four bytes changes the first two symbols only.
    QFile shortFile(Path(QStringLiteral("short.sym")));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write(QByteArray("x\0y\0", 4));
    shortFile.close();
    EXPECT_TRUE(m_page->LoadSymbolFile(shortFile.fileName()));
    EXPECT_EQ(Layers().Layer(0).Symbols, QStringLiteral("xy") + QString(94, u'a'));
    EXPECT_EQ(Layers().Layer(1).Symbols, QString(96, u'b'));
}

TEST_F(PageActionsTest, SymbolFailuresAreReportedAndCancelChangesNothing)
{
    OpenSound(4000, 4000, 8000);
    Layers().Layer(0).Symbols = QString(96, u'k');
    const QString good = Path(QStringLiteral("good.sym"));
    ASSERT_TRUE(m_page->SaveSymbolFile(good));
    QFile before(good);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();

    qv::MessageLog::Clear();
    EXPECT_FALSE(m_page->LoadSymbolFile(Path(QStringLiteral("absent.sym"))));
    EXPECT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_EQ(Layers().Layer(0).Symbols, QString(96, u'k'));
    EXPECT_FALSE(m_page->SaveSymbolFile(Path(QStringLiteral("no folder/x.sym"))));
    EXPECT_EQ(qv::MessageLog::Messages().size(), 2);

    // Cancelled dialogs: no file written, palettes unchanged, nothing reported.
    m_chosen.clear();
    Layers().Layer(0).Symbols = QString(96, u'm');
    ClickButton(IDC_SAVE_SYMBOLS);
    ClickButton(IDC_LOAD_SYMBOLS);
    EXPECT_EQ(Layers().Layer(0).Symbols, QString(96, u'm'));
    EXPECT_EQ(qv::MessageLog::Messages().size(), 2);
    QFile after(good);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
}

TEST_F(PageActionsTest, MacroFilesRoundTripAndForeignStepsAreRefused)
{
    OpenSound(4000, 4000, 8000);
    const QString sound = Doc().m_strWaveFile;
    m_frame->m_macroText = FormatMacroStep(QStringLiteral("PageDoc"), QStringLiteral("LoadWavFile"), sound) +
                           FormatMacroStep(QStringLiteral("PagePlay"), QStringLiteral("Select"), QString()) +
                           FormatMacroStep(QStringLiteral("PageLens"), QStringLiteral("Select"), QString());
    const QString recorded = m_frame->m_macroText;
    m_chosen = Path(QStringLiteral("steps.qvm"));
    ASSERT_TRUE(m_page->SaveMacroFile());
    m_frame->m_macroText.clear();
    ASSERT_TRUE(m_page->LoadMacroFile());
    // The same text; the RTF store gives its paragraphs back as line feeds.
    EXPECT_EQ(m_frame->m_macroText, QString(recorded).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_EQ(ParseMacroText(m_frame->m_macroText), ParseMacroText(recorded));
    EXPECT_EQ(m_page->m_strMacroFilePath, m_chosen);

    // Every step a page records is played.
    for (const MacroStep& step : ParseMacroText(recorded))
        EXPECT_TRUE(CMainFrameMacro::IsPageCommand(step)) << step.page.toStdString();
    qv::MessageLog::Clear();
    TriggerAction(ID_MACRO_PLAY);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'|').toStdString();

    // A plain-text macro with a step no page offers loads, but is refused whole when played: the
    // sound named before the foreign step is not opened either.
    const QString other = Path(QStringLiteral("other.wav"));
    ASSERT_TRUE(testkit::WriteWave16(other.toStdString(), testkit::Sine(220.0, 0.25, 8000), 8000, 1));
    const struct {
        const char* page;
        const char* command;
        const char* argument;
    } foreign[] = {{"PageDoc", "DeleteFile", "/tmp/x"},
                   {"PageNowhere", "Select", ""},
                   {"PagePlay", "LoadWavFile", "/tmp/a.wav"},
                   {"PageDoc", "LoadWavFile", ""},
                   {"PageRecord", "Format", "c:"}};
    for (const auto& f : foreign) {
        QFile plain(Path(QStringLiteral("plain.qvm")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write(QStringLiteral("\"PageDoc\"+\"LoadWavFile\":\"%1\";\r\n").arg(other).toUtf8());
        plain.write(FormatMacroStep(QString::fromUtf8(f.page), QString::fromUtf8(f.command),
                                    QString::fromUtf8(f.argument))
                        .toUtf8());
        plain.close();
        m_chosen = plain.fileName();
        ASSERT_TRUE(m_page->LoadMacroFile());
        EXPECT_EQ(ParseMacroText(m_frame->m_macroText).size(), 2u) << f.command;
        qv::MessageLog::Clear();
        TriggerAction(ID_MACRO_PLAY);
        EXPECT_EQ(qv::MessageLog::Messages().size(), 1) << f.page << " " << f.command;
        EXPECT_EQ(Doc().m_strWaveFile, sound) << f.page << " " << f.command;
    }
}

TEST_F(PageActionsTest, CurrentFileNamesReachBothFrames)
{
    // A morphing source and target chosen for the previous file are forgotten.
    auto* synthe = m_frame->GetPageAs<CPageSynthe>(PAGE_SYNTHE);
    ASSERT_NE(synthe, nullptr);
    synthe->m_bMorphSource = synthe->m_bMorphTarget = 1;
    m_page->SetCurrentFileNames(QStringLiteral("/corpus.v2/talk.one.qv2"));
    EXPECT_EQ(synthe->m_bMorphSource, 0);
    EXPECT_EQ(synthe->m_bMorphTarget, 0);
    const auto check = [](const auto& f, const char* which) {
        EXPECT_EQ(f.m_strFolderName, QStringLiteral("/corpus.v2/")) << which;
        EXPECT_EQ(f.m_strSoundFileName, QStringLiteral("/corpus.v2/talk.one.wav")) << which;
        EXPECT_EQ(f.m_strAlignFileName, QStringLiteral("/corpus.v2/talk.one.xml")) << which;
        EXPECT_EQ(f.m_strTextFileName, QStringLiteral("/corpus.v2/talk.one.rtf")) << which;
        EXPECT_EQ(f.m_strDataFileName, QStringLiteral("/corpus.v2/talk.one.qv2")) << which;
    };
    check(*m_frame, "main frame");
    check(*m_split, "split frame");
    EXPECT_EQ(m_split->m_strFileStem, QStringLiteral("/corpus.v2/talk.one"));
    EXPECT_EQ(m_split->windowTitle(), QStringLiteral("/corpus.v2/talk.one.wav"));
    EXPECT_EQ(m_frame->windowTitle(), QStringLiteral("Quavelux - [/corpus.v2/talk.one.wav]"));
    EXPECT_EQ(m_page->CurrentFileNameText(), QStringLiteral("/corpus.v2/talk.one.qv2"));

    // While a file dragged from the File page opens, the names stay.
    auto* table = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
    ASSERT_NE(table, nullptr);
    table->m_bBatchOpen = 1;
    synthe->m_bMorphSource = 1;
    m_page->SetCurrentFileNames(QStringLiteral("/other/b.qv2"));
    table->m_bBatchOpen = 0;
    EXPECT_EQ(synthe->m_bMorphSource, 1);
    check(*m_frame, "main frame, batch");
    check(*m_split, "split frame, batch");
    EXPECT_EQ(m_split->m_strFileStem, QStringLiteral("/corpus.v2/talk.one"));
}

TEST_F(PageActionsTest, EnvironmentFileButtonsGoThroughTheRecordPage)
{
    auto* record = m_frame->GetPageAs<CPageRecord>(PAGE_RECORD);
    ASSERT_NE(record, nullptr);
    record->EnsureCreated();
    const QString file = Path(QStringLiteral("studio.qve"));
    m_chosen = file;
    ClickButton(IDC_SAVE_ENVIRONMENT);
    ASSERT_FALSE(m_requests.empty());
    EXPECT_EQ(m_requests.back().defaultExtension, QStringLiteral("qve"));
    ASSERT_TRUE(QFileInfo::exists(file));
    qv::MessageLog::Clear();
    ClickButton(IDC_LOAD_ENVIRONMENT);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
    // A file that cannot be read is reported.
    m_chosen = Path(QStringLiteral("absent.qve"));
    ClickButton(IDC_LOAD_ENVIRONMENT);
    EXPECT_EQ(qv::MessageLog::Messages().size(), 1);
}

TEST_F(PageActionsTest, TheMediaDecoderTakesTheInputFormatOnlyWhileItIsUnlocked)
{
    auto* combo = m_page->findChild<QComboBox*>(QStringLiteral("IDC_1089"));
    ASSERT_NE(combo, nullptr);
    const auto& hook = CMediaLoader::Instance().m_inputFormatOverride;
    ASSERT_TRUE(hook);
    combo->setCurrentIndex(CPageTransfer::FindSoundFormat({1, 11025, 2})); // 8-bit stereo 11025 Hz
    qv::PcmFormat format;
    m_page->m_bInputFormatUnlocked = 0;
    EXPECT_FALSE(hook(format));
    m_page->m_bInputFormatUnlocked = 1;
    ASSERT_TRUE(hook(format));
    EXPECT_EQ(format.rate, 11025u);
    EXPECT_EQ(format.channels, 2u);
    EXPECT_EQ(format.bits, 8u);
    // Without a selection the page's own input triple is used.
    combo->setCurrentIndex(-1);
    m_page->m_nInRate = 16000;
    m_page->m_nInChannels = 1;
    m_page->m_nInBits = 16;
    ASSERT_TRUE(hook(format));
    EXPECT_EQ(format.rate, 16000u);
    EXPECT_EQ(format.channels, 1u);
    EXPECT_EQ(format.bits, 16u);
}

TEST_F(PageActionsTest, LayersReadAfterAConcatenationFollowTheAppendedSound)
{
    OpenSound(16000, 16000, 8000); // 2 s
    CAudioBuffer& audio = Doc().m_audio;
    TABLEITEM item;
    item.start = QStringLiteral("1.000");
    item.end = QStringLiteral("1.500");
    item.text = QStringLiteral("la");
    item.channel = QStringLiteral("M");
    audio.LayerTables[0].Add(item);
    const QString xml = Path(QStringLiteral("first.xml"));
    m_chosen = xml;
    m_page->SaveAlignmentFile();
    ASSERT_TRUE(QFile::exists(xml));
    auto* table = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
    ASSERT_NE(table, nullptr);

    // A second sound of the same format appended; loading the alignment appends the sound it names
    // (first.wav, 2 s) after the 3 s now loaded, and its layers start there.
    const QString second = Path(QStringLiteral("second.wav"));
    ASSERT_TRUE(testkit::WriteWave16(second.toStdString(), testkit::Sine(330.0, 1.0, 8000), 8000, 1));
    m_page->m_bConcatenate = 1;
    QString open = second;
    ASSERT_TRUE(Doc().OpenSoundFile(open, FALSE));
    EXPECT_EQ(Doc().m_nConcatOffset, 16000u);
    for (CLayerTable& table : audio.LayerTables)
        table.RemoveAll();
    QString path = xml;
    ASSERT_GT(table->LoadAlignmentFile(path, 0, 0), 1) << qv::MessageLog::Messages().join(u'|').toStdString();
    EXPECT_EQ(audio.m_nValidFrames, 16000u + 8000u + 16000u);
    EXPECT_EQ(Doc().m_nConcatOffset, 24000u);
    ASSERT_EQ(audio.LayerTables[0].GetSize(), 1);
    EXPECT_EQ(audio.LayerTables[0][0].start, QStringLiteral("4.000"));
    EXPECT_EQ(audio.LayerTables[0][0].end, QStringLiteral("4.500"));

    // Without "Concat." the sound is opened on its own and the times are read as written (the joined
    // sound counts as a change: it is given up here so that no save question stops the open).
    m_page->m_bConcatenate = 0;
    Doc().SetModifiedFlag(FALSE);
    path = xml;
    ASSERT_GT(table->LoadAlignmentFile(path, 0, 0), 1);
    EXPECT_EQ(audio.m_nValidFrames, 16000u);
    ASSERT_EQ(audio.LayerTables[0].GetSize(), 1);
    EXPECT_EQ(audio.LayerTables[0][0].start, QStringLiteral("1.000"));
}

TEST_F(PageActionsTest, JsonButtonReadsTheAnnotationAndOpensItsSound)
{
    const std::vector<int16_t> samples = testkit::Sine(220.0, 1.0, 16000);
    ASSERT_TRUE(testkit::WriteWave16(Path(QStringLiteral("talk.wav")).toStdString(), samples, 16000, 1));
    const QString json = Path(QStringLiteral("talk_annot.json"));
    QFile file(json);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({
  "annotates": "talk.wav",
  "sampleRate": 16000,
  "levels": [
    {"name": "ORT", "type": "ITEM", "items": [{"id": 3, "labels": [{"name": "ORT", "value": "gro\u00DF"}]}]},
    {"name": "MAU", "type": "SEGMENT", "items": [
      {"id": 7, "sampleStart": 1600, "sampleDur": 3200, "labels": [{"name": "MAU", "value": "g"}]}]}],
  "links": [{"fromID": 3, "toID": 7}]
})");
    file.close();
    Layers().m_layerNames[1] = QStringLiteral("old");

    m_chosen = json;
    auto* button = m_page->findChild<QPushButton*>(QStringLiteral("IDC_3163"));
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_FALSE(m_requests.empty());
    EXPECT_EQ(m_requests.back().defaultExtension, QStringLiteral("json"));
    EXPECT_EQ(QFileInfo(Doc().m_strWaveFile).fileName(), QStringLiteral("talk.wav"));
    EXPECT_EQ(Doc().m_audio.m_nSampleRate, 16000u);
    const CLayerBank& tables = Doc().m_audio.LayerTables;
    ASSERT_EQ(tables[1].GetSize(), 1);
    EXPECT_EQ(tables[1][0].text, QStringLiteral("gro\u00DF"));
    EXPECT_EQ(tables[1][0].start, QStringLiteral("0.100"));
    EXPECT_EQ(tables[1][0].end, QStringLiteral("0.300"));
    EXPECT_EQ(Layers().m_layerNames[1], QStringLiteral("Word"));
    EXPECT_EQ(Layers().m_layerShortNames[0], QStringLiteral("API"));
    EXPECT_TRUE(Doc().IsModified());

    // Reading it again for the sound already loaded keeps that sound: no question about saving the
    // modified document, no file dialog.
    qv::MessageLog::Clear();
    m_requests.clear();
    EXPECT_EQ(m_page->ImportJsonAnnotation(json, false), 3);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'|').toStdString();
    EXPECT_TRUE(m_requests.empty());
    EXPECT_EQ(Doc().m_audio.LayerTables[1].GetSize(), 1);

    // A file without a sample rate is refused with a message; the layers stay.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"({"annotates": "talk.wav"})");
    file.close();
    qv::MessageLog::Clear();
    EXPECT_EQ(m_page->ImportJsonAnnotation(json, false), 0);
    EXPECT_FALSE(qv::MessageLog::Messages().isEmpty());
    EXPECT_EQ(Doc().m_audio.LayerTables[1].GetSize(), 1);
}
