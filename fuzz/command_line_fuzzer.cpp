// The program's command line: ParseQuavelonCommandLine on any argument list, the paths and times it
// gives, and CommandLineRangeToSamples on any times and sound. Besides running them, it checks what
// the start-up code relies on: the file is the first argument that is not a switch, the switches set
// their flags, and the range of "-pt" always lies within the sound, whatever the times.
//
// Input: u8 mode (mod 2), then
//   0: u32 rate, u32 frames, then the arguments as UTF-8, separated by zero bytes
//   1: f64 start, f64 end, u32 rate, u32 frames: the range in samples, from the numbers and from the
//      same numbers written as arguments
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/command_line.h"
#include "app/time_format.h"
#include "fuzz_input.h"
#include "harness_env.h"

namespace {

using qvfuzz::FuzzInput;

double F64(FuzzInput& in)
{
    const uint64_t bits = uint64_t(in.U32()) | (uint64_t(in.U32()) << 32);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The switch an argument names ("-pt", "/PT", "--pt" all give "pt"), or an empty text.
QString SwitchOf(const QString& argument)
{
    if (argument.size() < 2 || (argument[0] != u'/' && argument[0] != u'-'))
        return QString();
    QString name = argument.mid(1);
    if (name.startsWith(u'-'))
        name = name.mid(1);
    return name.toLower();
}

bool IsSwitch(const QString& name)
{
    for (const char* known : {"pt", "embedding", "automation", "nosplash", "h", "help", "?"})
        if (name == QLatin1String(known))
            return true;
    return false;
}

// The samples of a time as the conversion promises them: truncated toward zero, clamped to the sound.
uint64_t ExpectedSample(double seconds, uint32_t rate, uint32_t frames)
{
    const double samples = seconds * double(rate);
    if (!(samples > 0.0))
        return 0;
    if (samples >= double(frames))
        return frames;
    return uint64_t(std::trunc(samples));
}

void CheckRange(double start, double end, uint32_t rate, uint32_t frames)
{
    uint32_t startSample = 0xDEADBEEF, endSample = 0xDEADBEEF;
    CommandLineRangeToSamples(start, end, rate, frames, startSample, endSample);
    QVFUZZ_CHECK(startSample <= frames && endSample <= frames);
    QVFUZZ_CHECK(startSample == ExpectedSample(start, rate, frames));
    QVFUZZ_CHECK(endSample == ExpectedSample(end, rate, frames));
    if (start <= end)
        QVFUZZ_CHECK(startSample <= endSample);
}

void Arguments(FuzzInput& in)
{
    const uint32_t rate = in.U32();
    const uint32_t frames = in.U32();
    const auto rest = in.Rest();
    QStringList arguments;
    if (!rest.empty()) {
        const QByteArray bytes(reinterpret_cast<const char*>(rest.data()), qsizetype(rest.size()));
        for (const QByteArray& part : bytes.split('\0'))
            arguments.append(QString::fromUtf8(part));
    }

    const CCommandLineInfo info = ParseQuavelonCommandLine(arguments);
    const CCommandLineInfo viaMember = CCommandLineInfo::Parse(arguments);
    QVFUZZ_CHECK(viaMember.m_strFileName == info.m_strFileName &&
                 viaMember.m_strPrinterName == info.m_strPrinterName &&
                 viaMember.m_strDriverName == info.m_strDriverName);

    // Each flag is set by its switch alone; the file is the first argument that is no switch.
    bool printTo = false, embedded = false, automated = false, splash = true, help = false;
    QString file;
    for (const QString& argument : arguments) {
        const QString name = SwitchOf(argument);
        printTo |= name == QLatin1String("pt");
        embedded |= name == QLatin1String("embedding");
        automated |= name == QLatin1String("automation");
        help |= name == QLatin1String("h") || name == QLatin1String("help") || name == QLatin1String("?");
        if (name == QLatin1String("embedding") || name == QLatin1String("automation") ||
            name == QLatin1String("nosplash"))
            splash = false;
        if (file.isEmpty() && !IsSwitch(name))
            file = argument;
    }
    QVFUZZ_CHECK(info.m_bPrintTo == printTo && info.m_bRunEmbedded == embedded &&
                 info.m_bRunAutomated == automated && info.m_bShowSplash == splash && info.m_bHelp == help);
    QVFUZZ_CHECK(info.m_strFileName == file);
    if (!printTo)
        QVFUZZ_CHECK(info.m_strPrinterName.isEmpty() && info.m_strDriverName.isEmpty());
    // The times are arguments as they stand (an empty argument is an empty time).
    QVFUZZ_CHECK(info.m_strPrinterName.isEmpty() || arguments.contains(info.m_strPrinterName));
    QVFUZZ_CHECK(info.m_strDriverName.isEmpty() || arguments.contains(info.m_strDriverName));

    // The start-up code opens the file and shows the range of the print-to form within its sound.
    const double start = info.StartSeconds();
    const double end = info.EndSeconds();
    QVFUZZ_CHECK(std::isfinite(start) && std::isfinite(end));
    CheckRange(start, end, rate, frames);
    const QString path = NormaliseCommandLinePath(info.m_strFileName, QStringLiteral("/tmp/work dir"));
    if (!path.isEmpty())
        QVFUZZ_CHECK(path.startsWith(u'/'));
    (void)IsDataFilePath(path);
}

void Times(FuzzInput& in)
{
    const double start = F64(in);
    const double end = F64(in);
    const uint32_t rate = in.U32();
    const uint32_t frames = in.U32();
    CheckRange(start, end, rate, frames);

    // The same times as they come on the command line.
    const QStringList arguments{QStringLiteral("-pt"), QStringLiteral("s.wav"),
                                QString::number(start, 'g', 17), QString::number(end, 'g', 17)};
    const CCommandLineInfo info = ParseQuavelonCommandLine(arguments);
    QVFUZZ_CHECK(info.m_bPrintTo && info.m_strFileName == QLatin1String("s.wav"));
    const double readStart = info.StartSeconds();
    const double readEnd = info.EndSeconds();
    QVFUZZ_CHECK(std::isfinite(readStart) && std::isfinite(readEnd));
    if (std::isfinite(start))
        QVFUZZ_CHECK(readStart == start);
    if (std::isfinite(end))
        QVFUZZ_CHECK(readEnd == end);
    CheckRange(readStart, readEnd, rate, frames);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    FuzzInput in(data, size);
    if (in.U8() % 2 == 0)
        Arguments(in);
    else
        Times(in);
    qvfuzz::EndInput();
    return 0;
}
