// The macro text: step lines, the one-pass parser, fields that hold the format's own delimiters,
// macros written without escapes, and macro files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/macro_text.h"

namespace {

MacroStep Step(const char* page, const char* command, const char* argument = "")
{
    return {QString::fromUtf8(page), QString::fromUtf8(command), QString::fromUtf8(argument)};
}

QString Format(const std::vector<MacroStep>& steps)
{
    QString text;
    for (const MacroStep& s : steps)
        text += FormatMacroStep(s.page, s.command, s.argument);
    return text;
}

} // namespace

TEST(MacroText, EveryStepSurvivesTheRoundTrip)
{
    // Each row is one macro: fields holding the delimiters of the format, page keys and commands
    // made of a delimiter's middle character, backslashes where they could be read as escapes.
    const std::vector<std::vector<MacroStep>> macros = {
        {Step("+", "Select"), Step(":", "Select"), Step("PagePlay", ":")},
        {Step(":", ":", ":"), Step("+", "+", "+"), Step("PageDoc", ":", "x")},
        {Step("", "Select"), Step("PageDoc", "", "a"), Step("\"", ";")},
        {Step("PageDoc", "LoadWavFile", "/tmp/a\";\r\n\"PageTransfer\"+\"Select\";.wav")},
        {Step("PageDoc", "LoadWavFile", "/tmp/x\":\"y.wav"), Step("Page\"+\"Odd", "Sel;ect")},
        {Step("PageDoc", "LoadWavFile", "ends with backslash\\"), Step("PageDoc", "LoadWavFile", "two\\\\")},
        {Step("PageDoc", "LoadWavFile", "\\\\server\\share\\a.wav"),
         Step("PageDoc", "LoadWavFile", "b\\\";c")},
        {Step("PageDoc", "LoadWavFile", "\\\"\\;\\\\\"")},
    };
    for (const auto& steps : macros) {
        const QString text = Format(steps);
        EXPECT_EQ(ParseMacroText(text), steps) << text.toStdString();
    }
}

TEST(MacroText, MacrosWrittenWithoutEscapesReadUnchanged)
{
    // Text as the plain writer puts it: every field as it stands, backslashes included.
    const struct {
        const char* text;
        std::vector<MacroStep> steps;
    } cases[] = {
        {"\"PageDoc\"+\"LoadWavFile\":\"\\\\server\\a.wav\";\r\n",
         {Step("PageDoc", "LoadWavFile", "\\\\server\\a.wav")}},
        {"\"PageDoc\"+\"LoadWavFile\":\"C:\\sons\\new\\a.wav\";\r\n",
         {Step("PageDoc", "LoadWavFile", "C:\\sons\\new\\a.wav")}},
        {"\"PageDoc\"+\"LoadWavFile\":\"C:\\a;b.wav\";\r\n\"PagePlay\"+\"Select\";\r\n",
         {Step("PageDoc", "LoadWavFile", "C:\\a;b.wav"), Step("PagePlay", "Select")}},
        // The colon part of the next step is not taken into a two-field step.
        {"\"PagePlay\"+\"Select\";\r\n\"PageDoc\"+\"LoadWavFile\":\"/x/a.wav\";\r\n",
         {Step("PagePlay", "Select"), Step("PageDoc", "LoadWavFile", "/x/a.wav")}},
        // Text between steps is skipped; a step without "+" is skipped.
        {"junk \"NoPlus\"; more \"PageLens\"+\"Select\";", {Step("PageLens", "Select")}},
        // An unterminated last step ends the text.
        {"\"PagePlay\"+\"Select\";\"PageDoc\"+\"LoadWavFile\":\"/x", {Step("PagePlay", "Select")}},
        {"", {}},
        {"\"", {}},
        {"\";", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseMacroText(QString::fromUtf8(c.text)), c.steps) << c.text;
}

TEST(MacroText, StepLinesHaveTwoOrThreeFields)
{
    EXPECT_EQ(FormatMacroStep(QStringLiteral("PagePlay"), QStringLiteral("Select"), QString()),
              QStringLiteral("\"PagePlay\"+\"Select\";\r\n"));
    EXPECT_EQ(FormatMacroStep(QStringLiteral("PageDoc"), QStringLiteral("LoadWavFile"),
                              QStringLiteral("\\\\server\\a.wav")),
              QStringLiteral("\"PageDoc\"+\"LoadWavFile\":\"\\\\server\\a.wav\";\r\n"));
}

TEST(MacroText, LongMacroOfMixedStepsReadsBackStepForStep)
{
    // A long macro where two-field steps sit between three-field ones: a two-field step that looked
    // for its colon beyond its own end would take the next step's command and argument, and a step
    // that ended at the wrong quote would shift every step after it. The time this takes is measured
    // in bench/bench_macro_text.cpp.
    std::vector<MacroStep> steps;
    for (int i = 0; i < 3000; ++i) {
        const QString n = QString::number(i);
        switch (i % 4) {
        case 0:
            steps.push_back({QStringLiteral("PagePlay"), QStringLiteral("Select") + n, QString()});
            break;
        case 1:
            steps.push_back({QStringLiteral("PageDoc"), QStringLiteral("LoadWavFile"),
                             QStringLiteral("C:\\sons\\a;b ") + n + QStringLiteral(".wav")});
            break;
        case 2:
            steps.push_back({QStringLiteral("PageLens"), n, QString()});
            break;
        default:
            steps.push_back({QStringLiteral("PageDoc"), QStringLiteral(":"), QStringLiteral("x\":\"") + n});
            break;
        }
    }
    const std::vector<MacroStep> read = ParseMacroText(Format(steps));
    ASSERT_EQ(read.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i)
        ASSERT_EQ(read[i], steps[i]) << "step " << i;
}

TEST(MacroFile, WrittenFileReadsBackAndFailuresGiveTheSystemsReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("m.qvm"));
    const std::vector<MacroStep> steps = {Step("PageDoc", "LoadWavFile", "\\\\server\\a.wav"),
                                          Step("PagePlay", "Select")};
    const QString text = Format(steps);
    QString error;
    ASSERT_TRUE(WriteMacroFile(path, text, error)) << error.toStdString();
    QString read;
    ASSERT_TRUE(ReadMacroFile(path, read, error));
    EXPECT_EQ(ParseMacroText(read), steps);

    // A folder that does not exist, and a target that is a folder: the file on disk stays as it was.
    EXPECT_FALSE(WriteMacroFile(dir.filePath(QStringLiteral("absent/m.qvm")), text, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_NE(error, QStringLiteral("Unknown error"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder/inside")));
    EXPECT_FALSE(WriteMacroFile(dir.filePath(QStringLiteral("folder")), text, error));
    EXPECT_NE(error, QStringLiteral("Unknown error"));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("folder/inside"))).isDir());

    read = QStringLiteral("kept");
    EXPECT_FALSE(ReadMacroFile(dir.filePath(QStringLiteral("absent.qvm")), read, error));
    EXPECT_EQ(read, QStringLiteral("kept"));
}
