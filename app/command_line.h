#pragma once
// The program's command line: "quavelon [file]", "quavelon -pt <sound> <start s> <end s>" (show
// and play that range of the sound), and the automation switches "-Automation" and "-Embedding".
#include <QString>
#include <QStringList>
#include <cstdint>

struct CCommandLineInfo {
    QString m_strFileName;     // the first plain argument
    bool m_bShowSplash = true; // cleared by the automation switches and "-nosplash"
    bool m_bRunEmbedded = false;
    bool m_bRunAutomated = false;
    bool m_bPrintTo = false;  // the "pt" switch: file, start seconds, end seconds
    QString m_strPrinterName; // with "pt": the start time
    QString m_strDriverName;  // with "pt": the end time
    bool m_bHelp = false;

    // See ParseQuavelonCommandLine.
    static CCommandLineInfo Parse(const QStringList& arguments);
    // The start and end times in seconds of the print-to form (0 when absent or not numbers).
    double StartSeconds() const;
    double EndSeconds() const;
};

// Parses the arguments after the program name. Switches start with '/' or '-' and are matched
// without case: "pt", "Embedding", "Automation", "nosplash", "h"/"help"/"?".
CCommandLineInfo ParseQuavelonCommandLine(const QStringList& arguments);

// A command-line path made absolute from the current folder (doubled backslashes made single).
QString NormaliseCommandLinePath(const QString& path, const QString& currentDir);
// True for a data file: the last three characters are "qv2" in any case.
bool IsDataFilePath(const QString& path);
// The samples of a range in seconds at a rate within a sound of frames samples: each time is
// truncated toward zero and clamped to 0..frames before any conversion, so that no time, however
// large, negative or not a number, overflows.
void CommandLineRangeToSamples(double start, double end, uint32_t rate, uint32_t frames,
                               uint32_t& startSample, uint32_t& endSample);
