/*
 * Sorts the program's arguments into switches and plain values, and makes the path and time range
 * they give usable. The parser takes the arguments in order, and SwitchName gives the name that is
 * matched against the known switches. The print-to switch puts times in the printer and driver
 * fields, kept as text until StartSeconds and EndSeconds read them. CommandLineRangeToSamples fits
 * a range in seconds to a sound's length.
 */
#include "app/command_line.h"

#include <QDir>
#include <algorithm>

#include "app/time_format.h"

namespace {

QString SwitchName(const QString& argument)
{
    // A lone "-" or "/" gives no name and so counts as a plain argument.
    if (argument.size() < 2 || (argument[0] != u'/' && argument[0] != u'-'))
        return QString();
    QString name = argument.mid(1);
    // A second dash goes too, so "--help" matches as "-help" does.
    if (name.startsWith(u'-'))
        name = name.mid(1);
    return name.toLower();
}

} // namespace

CCommandLineInfo ParseQuavelonCommandLine(const QStringList& arguments)
{
    CCommandLineInfo info;
    int extra = 0; // plain arguments still owed to the print-to switch
    for (const QString& argument : arguments) {
        const QString name = SwitchName(argument);
        if (name == QLatin1String("pt")) {
            info.m_bPrintTo = true;
            // For "-pt a.wav 1.5 3" the file name takes a.wav, then extra 2 stores 1.5 as the
            // start and extra 1 stores 3 as the end; later plain arguments are ignored.
            extra = 2;
            continue;
        }
        if (name == QLatin1String("embedding")) {
            info.m_bRunEmbedded = true;
            info.m_bShowSplash = false;
            continue;
        }
        if (name == QLatin1String("automation")) {
            info.m_bRunAutomated = true;
            info.m_bShowSplash = false;
            continue;
        }
        if (name == QLatin1String("h") || name == QLatin1String("help") || name == QLatin1String("?")) {
            info.m_bHelp = true;
            continue;
        }
        if (name == QLatin1String("nosplash")) {
            info.m_bShowSplash = false;
            continue;
        }
        // Anything else is a plain argument: absolute paths start with '/' too.
        if (info.m_strFileName.isEmpty()) {
            info.m_strFileName = argument;
        } else if (info.m_bPrintTo && extra == 2) {
            info.m_strPrinterName = argument;
            extra = 1;
        } else if (info.m_bPrintTo && extra == 1) {
            info.m_strDriverName = argument;
            extra = 0;
        }
    }
    return info;
}

CCommandLineInfo CCommandLineInfo::Parse(const QStringList& arguments)
{
    return ParseQuavelonCommandLine(arguments);
}

double CCommandLineInfo::StartSeconds() const
{
    return m_bPrintTo ? ReadDecimalNumber(m_strPrinterName) : 0.0;
}

double CCommandLineInfo::EndSeconds() const
{
    return m_bPrintTo ? ReadDecimalNumber(m_strDriverName) : 0.0;
}

QString NormaliseCommandLinePath(const QString& path, const QString& currentDir)
{
    QString p = path;
    p.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    // An empty path stays empty; joined below, it would become the current folder.
    if (p.isEmpty())
        return p;
    if (p.startsWith(u'/'))
        return QDir::cleanPath(p);
    // Joined by hand: QFileInfo and QDir take a name that starts with ':' for a Qt resource and
    // would leave it as it is, so a file ":talk.wav" of the current folder would not be found.
    return QDir::cleanPath(currentDir + u'/' + p);
}

bool IsDataFilePath(const QString& path)
{
    return path.right(3).compare(QLatin1String("qv2"), Qt::CaseInsensitive) == 0;
}

void CommandLineRangeToSamples(double start, double end, uint32_t rate, uint32_t frames,
                               uint32_t& startSample, uint32_t& endSample)
{
    // With 44100 frames at 44100 Hz, 0.5 s gives 22050 and 3 s gives 44100; a range wholly past
    // the end becomes empty.
    startSample = std::min(CQuavelonDocFormats::SecondsToSamples(start, rate), frames);
    endSample = std::min(CQuavelonDocFormats::SecondsToSamples(end, rate), frames);
}
