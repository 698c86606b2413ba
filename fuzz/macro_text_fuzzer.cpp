// Macro texts and ".qvm" files: ParseMacroText on any text, FormatMacroStep on any fields, and
// ReadMacroFile / WriteMacroFile on the files that store them. Besides running them, it checks the
// promises the macro editor and player rely on: steps written and read back are the same steps, the
// steps read from any text are written again as a text that reads back as those steps, and a macro
// saved to a file reads back as the text it was (with its line breaks as the RTF store gives them).
//
// Input: u8 mode (mod 3), then
//   0: the bytes of a macro file (RTF or plain text), read by path as the program reads it
//   1: the rest as UTF-16 code units: a macro text as the editor holds it
//   2: u8 step count, then for each step three fields (u8 length, then that many bytes of UTF-8):
//      page, command, argument; the steps are written, read back, saved to a file and read again
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/macro_text.h"
#include "fuzz_input.h"
#include "harness_env.h"
#include "memory_file.h"
#include "platform/rtf_store.h"

namespace {

using qvfuzz::FuzzInput;

QString Utf8Field(FuzzInput& in)
{
    const auto bytes = in.SizedBytes();
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

QString UpToZero(QString text)
{
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text.truncate(zero);
    return text;
}

// What a text reads back as from a file: the store writes "\r\n" and a lone "\r" as one line break.
QString AsReadBack(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString Format(const std::vector<MacroStep>& steps)
{
    QString text;
    for (const MacroStep& step : steps)
        text += FormatMacroStep(step.page, step.command, step.argument);
    return text;
}

// The steps read from a text are written again as a text that gives the same steps.
void CheckRewrite(const QString& text)
{
    const std::vector<MacroStep> steps = ParseMacroText(text);
    QVFUZZ_CHECK(ParseMacroText(Format(steps)) == steps);
}

// Removed with its files when the process ends.
const QString& ScratchFolder()
{
    static QTemporaryDir dir;
    QVFUZZ_CHECK(dir.isValid());
    static const QString path = dir.path();
    return path;
}

void ReadFileBytes(FuzzInput& in)
{
    static qvfuzz::MemoryFile* file = new qvfuzz::MemoryFile;
    file->Assign(in.Rest());
    QString text = QStringLiteral("unchanged");
    QString error;
    QVFUZZ_CHECK(ReadMacroFile(file->Path(), text, error));
    QString stored;
    QVFUZZ_CHECK(qv::RtfStore::Load(file->Path(), stored, &error));
    QVFUZZ_CHECK(text == UpToZero(stored));
    CheckRewrite(text);
}

void ReadText(FuzzInput& in)
{
    const auto bytes = in.Rest();
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()), qsizetype(bytes.size() / 2));
    CheckRewrite(text);
}

void WriteSteps(FuzzInput& in)
{
    std::vector<MacroStep> steps(in.U8() % 16);
    for (MacroStep& step : steps) {
        step.page = Utf8Field(in);
        step.command = Utf8Field(in);
        step.argument = Utf8Field(in);
    }
    const QString text = Format(steps);
    QVFUZZ_CHECK(ParseMacroText(text) == steps);

    // Saved and read back as the macro dialogs do. A zero character ends the stored text.
    const QString path = ScratchFolder() + QStringLiteral("/macro.qvm");
    QString error;
    QVFUZZ_CHECK(WriteMacroFile(path, text, error));
    QString read = QStringLiteral("unchanged");
    QVFUZZ_CHECK(ReadMacroFile(path, read, error));
    QVFUZZ_CHECK(read == AsReadBack(UpToZero(text)));
    if (text.contains(QChar(0)))
        return;
    std::vector<MacroStep> expected = steps;
    for (MacroStep& step : expected) {
        step.page = AsReadBack(step.page);
        step.command = AsReadBack(step.command);
        step.argument = AsReadBack(step.argument);
    }
    QVFUZZ_CHECK(ParseMacroText(read) == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    FuzzInput in(data, size);
    switch (in.U8() % 3) {
    case 0:
        ReadFileBytes(in);
        break;
    case 1:
        ReadText(in);
        break;
    default:
        WriteSteps(in);
        break;
    }
    qvfuzz::EndInput();
    return 0;
}
