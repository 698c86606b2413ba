#pragma once
// Workbooks as LibreOffice reads them: saved, converted to CSV by soffice, read back as rows of cells.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <ostream>
#include <vector>

namespace testfix {

// One CSV line into its fields (fields in double quotes may hold commas and doubled quotes).
inline QStringList CsvFields(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        if (quoted) {
            if (ch == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == u',') {
            fields << field;
            field.clear();
        } else {
            field += ch;
        }
    }
    fields << field;
    return fields;
}

// The rows of a CSV file, without the empty rows at its end; empty when it cannot be read.
inline std::vector<QStringList> ReadCsv(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<QStringList> rows;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString& line : lines)
        rows.push_back(CsvFields(QString(line).remove(u'\r')));
    while (!rows.empty() && rows.back().join(QString()).isEmpty())
        rows.pop_back();
    return rows;
}

// Converts the workbooks (first sheet) to CSV in dir; true when soffice ran to its end.
inline bool ConvertToCsv(const QString& dir, const QStringList& files)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start(
        QStandardPaths::findExecutable(QStringLiteral("soffice")),
        QStringList{QStringLiteral("-env:UserInstallation=file://") + dir + QStringLiteral("/profile"),
                    QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                    QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"),
                    dir} +
            files);
    return process.waitForFinished(240000) && process.exitCode() == 0;
}

} // namespace testfix

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
