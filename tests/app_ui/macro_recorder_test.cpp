// The macro recorder and player: the step format, the parser, escaping of fields, replay through
// the main frame, and macro files in the RTF store.
#include "tests/app_ui/doc_fixture.h"

#include <stdexcept>

#include "app/ui/app_commands.h"
#include "app/ui/main_frame_macro.h"
#include "datafiles/ui/page_transfer.h"
#include "platform/rtf_store.h"

namespace {

// Exercises the macro text from both ends: steps are formatted and recorded into m_macroText,
// parsed back into MacroStep values, then dispatched in order. The MacroFormat, MacroParse and
// MacroPlay tests work on the text or on a bare CMainFrameMacro, while the DocTest cases drive the
// real frame with sound files and macro files on disk. Both halves rest on one rule: parsing what
// was formatted gives back equal steps, whatever characters the fields hold. Comparisons are
// therefore mostly made on parsed steps, with Step building the expected values.
MacroStep Step(const char* page, const char* command, const char* argument = "")
{
    return {QString::fromUtf8(page), QString::fromUtf8(command), QString::fromUtf8(argument)};
}

// A recorder that logs what the player dispatches instead of acting.
class LoggingMacro : public CMainFrameMacro {
public:
    std::vector<MacroStep> dispatched;
    // Logs the step, then feeds it back to the recorder as a real page command would. If replay
    // left recording on, m_macroText would grow during playback and differ from the copy taken
    // before it.
    void DispatchMacroStep(const QString& page, const QString& command, const QString& argument) override
    {
        dispatched.push_back({page, command, argument});
        // A replayed step that records must not reach the text: recording is off during replay.
        RecordMacroStep(page, command, argument);
    }
};

} // namespace

TEST(MacroFormat, StepsHaveTwoOrThreeFields)
{
    // An empty argument drops the colon and the third field altogether; no empty pair of quotes is
    // written.
    EXPECT_EQ(FormatMacroStep(QStringLiteral("PagePlay"), QStringLiteral("Select"), QString()),
              QStringLiteral("\"PagePlay\"+\"Select\";\r\n"));
    EXPECT_EQ(FormatMacroStep(QStringLiteral("PageDoc"), QStringLiteral("LoadWavFile"),
                              QStringLiteral("/data/a.wav")),
              QStringLiteral("\"PageDoc\"+\"LoadWavFile\":\"/data/a.wav\";\r\n"));
}

TEST(MacroFormat, RecordingOnlyWhileOn)
{
    CMainFrameMacro macro;
    macro.RecordMacroStep(QStringLiteral("PagePlay"), QStringLiteral("Select"));
    EXPECT_TRUE(macro.m_macroText.isEmpty());
    macro.OnStartMacroRecording();
    macro.RecordMacroStep(QStringLiteral("PagePlay"), QStringLiteral("Select"));
    macro.OnStopMacroRecording();
    // Recording has stopped, so this PageLens step must be missing from the text compared below.
    macro.RecordMacroStep(QStringLiteral("PageLens"), QStringLiteral("Select"));
    EXPECT_EQ(macro.m_macroText, QStringLiteral("\"PagePlay\"+\"Select\";\r\n"));
    // Starting again discards the earlier macro; new steps are not appended to it.
    macro.OnStartMacroRecording();
    EXPECT_TRUE(macro.m_macroText.isEmpty());
}

TEST(MacroParse, StepsAreReadAsThePlayerReadsThem)
{
    const struct {
        const char* text;
        std::vector<MacroStep> steps;
    } cases[] = {
        {"\"PagePlay\"+\"Select\";\r\n", {Step("PagePlay", "Select")}},
        // The colon part of the next step is not taken into a two-field step.
        {"\"PagePlay\"+\"Select\";\r\n\"PageDoc\"+\"LoadWavFile\":\"/x/a.wav\";\r\n",
         {Step("PagePlay", "Select"), Step("PageDoc", "LoadWavFile", "/x/a.wav")}},
        // Text between steps is skipped; a step without "+" is skipped.
        {"junk \"NoPlus\"; more \"PageLens\"+\"Select\";", {Step("PageLens", "Select")}},
        // An unterminated last step ends the replay.
        {"\"PagePlay\"+\"Select\";\"PageDoc\"+\"LoadWavFile\":\"/x", {Step("PagePlay", "Select")}},
        // Macros written by older versions: Windows paths keep their backslashes.
        {"\"PageDoc\"+\"LoadWavFile\":\"C:\\sons\\new\\a.wav\";\r\n",
         {Step("PageDoc", "LoadWavFile", "C:\\sons\\new\\a.wav")}},
        {"", {}},
    };
    // In the Windows path case the parser sees single backslashes, so \n in \new must stay a
    // backslash and a letter and not turn into a line break.
    for (const auto& c : cases)
        EXPECT_EQ(ParseMacroText(QString::fromUtf8(c.text)), c.steps) << c.text;
}

TEST(MacroParse, FieldsWithQuotesAndSemicolonsCannotInjectSteps)
{
    // Each entry holds characters that are also syntax. Written raw, the first argument would
    // close its own step at the quote and semicolon and the parser would find a PageTransfer
    // Select step after it. A final backslash would sit right before the closing quote and could
    // be taken as escaping it.
    const std::vector<MacroStep> fields = {
        Step("PageDoc", "LoadWavFile", "/tmp/a\";\r\n\"PageTransfer\"+\"Select\";.wav"),
        Step("PageDoc", "LoadWavFile", "/tmp/x\":\"y.wav"),
        Step("PageDoc", "LoadWavFile", "/tmp/ends with backslash\\"),
        Step("PageDoc", "LoadWavFile", "/tmp/b\\\";c.wav"),
        Step("Page\"+\"Odd", "Sel;ect"),
    };
    QString text;
    for (const MacroStep& s : fields)
        text += FormatMacroStep(s.page, s.command, s.argument);
    // All five steps are joined into one text before parsing, so a field that ends too early or
    // too late also spoils its neighbours or changes the count.
    EXPECT_EQ(ParseMacroText(text), fields);
}

TEST(MacroPlay, ReplayTurnsRecordingOffAndDispatchesEveryStep)
{
    LoggingMacro macro;
    macro.OnStartMacroRecording();
    macro.RecordMacroStep(QStringLiteral("PagePlay"), QStringLiteral("Select"));
    macro.RecordMacroStep(QStringLiteral("PageDoc"), QStringLiteral("LoadWavFile"),
                          QStringLiteral("/a b/c.wav"));
    const QString recorded = macro.m_macroText;
    // Recording is still on here, so it is the player that has to switch it off.
    macro.OnPlayMacro();
    EXPECT_EQ(macro.m_bMacroRecording, 0);
    EXPECT_EQ(macro.m_macroText, recorded);
    EXPECT_EQ(macro.dispatched, (std::vector<MacroStep>{Step("PagePlay", "Select"),
                                                        Step("PageDoc", "LoadWavFile", "/a b/c.wav")}));
}

TEST(MacroCopy, CopyStringRangeRejectsIndexesOutsideTheSource)
{
    EXPECT_EQ(CopyStringRange(QStringLiteral("abcdef"), 2, 3), QStringLiteral("cde"));
    // A start equal to the length is still valid and gives an empty string, though 2 characters
    // were asked for; start 4 of a 3-character source throws.
    EXPECT_EQ(CopyStringRange(QStringLiteral("abc"), 3, 2), QString());
    EXPECT_THROW(CopyStringRange(QStringLiteral("abc"), -1, 1), std::invalid_argument);
    EXPECT_THROW(CopyStringRange(QStringLiteral("abc"), 4, 1), std::invalid_argument);
}

TEST_F(DocTest, MacroRoundTripThroughAFileReplaysTheSteps)
{
    // The quotes and semicolon in the name carry the escaping through recording, file and replay.
    // Half a second at 22050 Hz gives the 11025 frames expected at the end.
    const QString sound = MakeWave(QStringLiteral("a \"quoted\"; name.wav"), 0.5, 22050);
    // Done before recording starts, so this page change is not part of the macro.
    m_frame->SetActivePage(PAGE_TRANSFER);
    TriggerAction(ID_MACRO_START);
    QString buffer = sound;
    ASSERT_TRUE(Doc().OpenSoundByPath(buffer)); // records PageDoc LoadWavFile and shows page 1
    m_frame->SetActivePage(PAGE_TRANSFER);      // records PageTransfer Select
    TriggerAction(ID_MACRO_STOP);
    const std::vector<MacroStep> recorded = ParseMacroText(m_frame->m_macroText);
    ASSERT_GE(recorded.size(), 2u);
    EXPECT_EQ(recorded.front(), (MacroStep{QStringLiteral("PageDoc"), QStringLiteral("LoadWavFile"), sound}));

    auto* transfer = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
    ASSERT_NE(transfer, nullptr);
    const QString file = Path(QStringLiteral("steps.qvm"));
    m_chosenPath = file;
    ASSERT_TRUE(transfer->SaveMacroFile());
    ASSERT_EQ(m_requests.back().defaultExtension, QStringLiteral("qvm"));
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(qv::RtfStore::IsRtf(stored.readAll()));
    EXPECT_EQ(transfer->m_strMacroFilePath, file);

    // Emptied so that the steps compared below can only have come from the file.
    m_frame->m_macroText.clear();
    ASSERT_TRUE(transfer->LoadMacroFile());
    EXPECT_EQ(ParseMacroText(m_frame->m_macroText), recorded);

    // Replay into a fresh sound: the file is opened again, then the Load Save page comes to the front.
    QString other = MakeWave(QStringLiteral("other.wav"), 1.0, 22050);
    // This sound has 22050 frames, so finding 11025 after the replay shows that the recorded file
    // was opened again.
    ASSERT_TRUE(Doc().OpenSoundByPath(other));
    qv::MessageLog::Clear();
    TriggerAction(ID_MACRO_PLAY);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'|').toStdString();
    EXPECT_EQ(Doc().m_strWaveFile, sound);
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, 11025u);
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_TRANSFER);
}

TEST_F(DocTest, ReplayReportsASoundThatCannotBeOpenedAndGoesOn)
{
    m_frame->m_macroText = FormatMacroStep(QStringLiteral("PageDoc"), QStringLiteral("LoadWavFile"),
                                           Path(QStringLiteral("gone.wav"))) +
                           FormatMacroStep(QStringLiteral("PagePlay"), QStringLiteral("Select"), QString());
    // Starting away from the Play page means that only the second step can bring it to the front,
    // which proves the failed first step did not end the replay.
    m_frame->SetActivePage(PAGE_TRANSFER);
    qv::MessageLog::Clear();
    TriggerAction(ID_MACRO_PLAY);
    EXPECT_TRUE(Logged(QStringLiteral("Audio file could not be loaded!")));
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_PLAY);
}

TEST_F(DocTest, MacroFileThatCannotBeReadChangesNothing)
{
    m_frame->m_macroText = QStringLiteral("\"PagePlay\"+\"Select\";\r\n");
    qv::MessageLog::Clear();
    EXPECT_FALSE(m_frame->LoadMacroFile(Path(QStringLiteral("absent.qvm"))));
    EXPECT_EQ(m_frame->m_macroText, QStringLiteral("\"PagePlay\"+\"Select\";\r\n"));
    EXPECT_FALSE(qv::MessageLog::Messages().isEmpty());
    // Cancelling the dialog changes nothing either.
    auto* transfer = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
    // An empty chosen path stands for a cancelled dialog.
    m_chosenPath.clear();
    EXPECT_FALSE(transfer->LoadMacroFile());
    EXPECT_EQ(m_frame->m_macroText, QStringLiteral("\"PagePlay\"+\"Select\";\r\n"));
}

TEST_F(DocTest, PlainTextMacroFileIsTakenAsIs)
{
    // The inner block closes the file, so its contents are written out before the frame loads it.
    const QString file = Path(QStringLiteral("plain.qvm"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\"PageLens\"+\"Select\";\r\n\"PagePlay\"+\"Select\";\r\n");
    }
    ASSERT_TRUE(m_frame->LoadMacroFile(file));
    EXPECT_EQ(ParseMacroText(m_frame->m_macroText),
              (std::vector<MacroStep>{Step("PageLens", "Select"), Step("PagePlay", "Select")}));
}

TEST_F(DocTest, SavingAMacroToAnUnwritablePlaceIsReported)
{
    m_frame->m_macroText = QStringLiteral("\"PagePlay\"+\"Select\";\r\n");
    qv::MessageLog::Clear();
    // The folder is never created here, so the file cannot be opened for writing; the failure must
    // show in both the return value and a message.
    EXPECT_FALSE(m_frame->SaveMacroFile(Path(QStringLiteral("no folder/m.qvm"))));
    EXPECT_FALSE(qv::MessageLog::Messages().isEmpty());
}
