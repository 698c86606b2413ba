/*
 * Converts the rows of a concordance search to query-file XML and back, and checks the folder and
 * file names such a file brings in. Writing and reading go through one tag table and one field
 * accessor, tied together by index, so both directions agree on the eight columns. The disk
 * functions wrap the byte functions and pass on the reason of a failure.
 */
#include "search/query_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// The index joins this table to FieldOf: a column added or moved here must change there too, and
// index 6 must stay the note, the one with the longer limit.
const char* const kFieldTags[] = {"Rank", "NbWords",      "FileName", "LeftContext",
                                  "Item", "RightContext", "Notes",    "Sound"};

// Gives a pointer into row, valid only as long as row lives; i must lie in 0..7.
QString* FieldOf(QUERYFILEROW& row, int i)
{
    QString* fields[] = {&row.rank, &row.nbWords,      &row.fileName, &row.leftContext,
                         &row.item, &row.rightContext, &row.notes,    &row.sound};
    return fields[i];
}

// Characters XML 1.0 cannot hold are left out.
QString XmlSafe(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // The test works on UTF-16 units, so both halves of a surrogate pair pass and characters
        // beyond the 16-bit range stay whole.
        const char16_t u = c.unicode();
        if (u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u != 0xFFFE && u != 0xFFFF))
            out.append(c);
    }
    return out;
}

} // namespace

QString CQueryFile::DateText(const QDateTime& date)
{
    // The C locale keeps day and month names English on every system; 9:05:07 gives "Time: 09h 05m
    // 07s".
    const QLocale c = QLocale::c();
    return c.toString(date, QStringLiteral("dddd, MMMM dd, yyyy")) + QStringLiteral(" Time: ") +
           c.toString(date, QStringLiteral("HH'h 'mm'm 'ss's'"));
}

QByteArray CQueryFile::Write(const std::vector<QUERYFILEROW>& rows, const QDateTime& date,
                             const QString& folder)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeCharacters(QStringLiteral("\n"));
    xml.writeStartElement(QStringLiteral("QueryFile"));
    xml.writeCharacters(QStringLiteral("\n\nQuavelux Query file - Version 1.0 \nDate:") + DateText(date) +
                        QStringLiteral("\n\n\n"));
    if (!folder.isEmpty()) {
        xml.writeTextElement(QStringLiteral("Folder"), XmlSafe(folder));
        xml.writeCharacters(QStringLiteral("\n"));
    }
    for (const QUERYFILEROW& source : rows) {
        QUERYFILEROW row = source;
        xml.writeCharacters(QStringLiteral("       "));
        xml.writeStartElement(QStringLiteral("Line"));
        for (int i = 0; i < 8; ++i) {
            const int limit = i == 6 ? kMaxNote : kMaxField;
            xml.writeCharacters(QStringLiteral("\n\t"));
            xml.writeTextElement(QString::fromLatin1(kFieldTags[i]), XmlSafe(FieldOf(row, i)->left(limit)));
        }
        xml.writeCharacters(QStringLiteral("\n       "));
        xml.writeEndElement();
        xml.writeCharacters(QStringLiteral("\n"));
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // Line ends already in CRLF form are folded first; otherwise the next replacement would turn
    // them into CR CR LF.
    bytes.replace("\r\n", "\n");
    bytes.replace("\n", "\r\n");
    return bytes;
}

bool CQueryFile::Save(const QString& path, const std::vector<QUERYFILEROW>& rows, const QDateTime& date,
                      QString* error)
{
    QSaveFile file(path);
    // No folder is passed on, so saved files carry no "Folder" element.
    if (!file.open(QIODevice::WriteOnly) || file.write(Write(rows, date)) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool CQueryFile::Read(const QByteArray& bytes, QUERYFILE& out, QString* error)
{
    // Filled apart and moved to out at the end, so a failed read leaves the caller's data as it
    // was.
    QUERYFILE file;
    QXmlStreamReader xml(bytes);
    bool root = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.name();
        if (!root) {
            if (name != u"QueryFile") {
                xml.raiseError(QStringLiteral("not a query file"));
                break;
            }
            root = true;
            continue;
        }
        if (name == u"Folder") {
            file.folder = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (name == u"Line") {
            QUERYFILEROW row;
            // Ends at the closing tag of the line or at an error; after an error the row is still
            // pushed, but the hasError test below rejects the whole file.
            while (xml.readNextStartElement()) {
                bool known = false;
                for (int i = 0; i < 8; ++i) {
                    if (xml.name() == QLatin1String(kFieldTags[i])) {
                        *FieldOf(row, i) = xml.readElementText(QXmlStreamReader::IncludeChildElements)
                                               .left(i == 6 ? kMaxNote : kMaxField);
                        known = true;
                        break;
                    }
                }
                if (!known)
                    xml.skipCurrentElement();
            }
            file.rows.push_back(std::move(row));
        }
    }
    if (xml.hasError() || !root) {
        if (error)
            *error = root ? xml.errorString() : QStringLiteral("not a query file");
        return false;
    }
    out = std::move(file);
    return true;
}

bool CQueryFile::Load(const QString& path, QUERYFILE& file, QString* error)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    // The limit is 64 << 20 = 67108864 bytes, tested before readAll takes the whole file into
    // memory.
    if (in.size() > (qint64(64) << 20)) {
        if (error)
            *error = QStringLiteral("The query file is too large.");
        return false;
    }
    return Read(in.readAll(), file, error);
}

QString CQueryFile::SafeCorpusFolder(const QString& queryFileFolder, const QString& namedFolder)
{
    const QString base = QDir::cleanPath(QFileInfo(queryFileFolder).absoluteFilePath());
    QString named = namedFolder.trimmed();
    named.replace(u'\\', u'/');
    if (!named.isEmpty()) {
        // With base "/corpus/a" the name "../b" cleans to "/corpus/b" and is refused; the slash
        // added to base below also refuses the sibling "/corpus/ab".
        const QString resolved = QDir::cleanPath(QDir(base).absoluteFilePath(named));
        if (resolved == base || resolved.startsWith(base + u'/'))
            return resolved + u'/';
    }
    return base + u'/';
}

QString CQueryFile::SafeFileName(const QString& name)
{
    // An empty result is the callers' sign to open nothing.
    const QString n = name.trimmed();
    if (n.isEmpty() || n == u"." || n == u".." || n.contains(u'/') || n.contains(u'\\'))
        return QString();
    return n;
}
