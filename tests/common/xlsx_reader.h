/*
 * Turns one worksheet into a map from cell reference to text and formatting. Load takes three
 * parts of the package through Part, fills the string and style lists first and then walks the
 * sheet once, resolving the indices in each cell against those lists. The lookups afterwards
 * answer from the maps that Load filled. The lists are only appended to and indices count from
 * their start, so each sheet to be read needs an XlsxFile of its own.
 */
#pragma once
// Reads back the cells of a written .xlsx file for tests: the package is unzipped with the unzip
// tool and the sheet, shared-string and style parts are parsed with QXmlStreamReader. Tests that
// use it start with QV_REQUIRE_TOOL("unzip").
#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <optional>

namespace testkit {

// Also serves as the entry type of the style list: there value and number keep their defaults, and
// a cell starts as a copy of its style.
struct XlsxCell {
    QString value; // the shown text of a string cell, the number's text of a number cell
    bool number = false;
    QString fillRgb; // "FFRRGGBB" of a solid fill, empty without a fill
    bool bold = false;
    QString numberFormat; // the custom format code, empty for a built-in one
    QString align;        // "center", "right" or empty
};

class XlsxFile {
public:
    // With -p, unzip writes the part to standard output, so nothing is extracted to disk. An empty
    // result stands for a failure as well as for an empty part.
    static QByteArray Part(const QString& path, const QString& part)
    {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, part});
        // The wait comes first because the exit code means something only once the process has
        // ended. It also returns false when unzip could not be started.
        if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
            return {};
        return unzip.readAllStandardOutput();
    }

    // Loads sheet number `sheet` (from 1); false when the file or the sheet part cannot be read.
    bool Load(const QString& path, int sheet = 1)
    {
        const QByteArray xml = Part(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet));
        // Only the sheet part is required. Without shared strings or styles the lists stay empty,
        // and lookups in them give defaults.
        if (xml.isEmpty())
            return false;
        ReadSharedStrings(Part(path, QStringLiteral("xl/sharedStrings.xml")));
        ReadStyles(Part(path, QStringLiteral("xl/styles.xml")));
        QXmlStreamReader r(xml);
        // These outlive one pass of the loop because the value element carries no reference or
        // type: it uses those of the cell element opened before it.
        QString ref, type, styleIndex;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == u"c") {
                ref = r.attributes().value(QLatin1String("r")).toString();
                type = r.attributes().value(QLatin1String("t")).toString();
                styleIndex = r.attributes().value(QLatin1String("s")).toString();
                // A cell without a style attribute converts to index 0 and so takes the first
                // style.
                XlsxCell cell = StyleOf(styleIndex.toInt());
                // Stored before any value is seen, so a cell that has only formatting is still
                // found by Cell.
                m_cells[ref] = cell;
            } else if (r.isStartElement() && r.name() == u"v") {
                const QString v = r.readElementText();
                XlsxCell& cell = m_cells[ref];
                // The element holds an index here, not text: with the strings "a" and "b", a value
                // of 1 gives "b". An index past the end gives an empty string.
                if (type == u"s") {
                    cell.value = m_strings.value(v.toInt());
                } else {
                    cell.value = v;
                    // A missing type means a number. Other types keep their raw text with number
                    // left false.
                    cell.number = type.isEmpty() || type == u"n";
                }
            } else if (r.isStartElement() && r.name() == u"col") {
                // The width is filed under the first column of the range only: for min 2 and max
                // 4, ColumnWidth(2) finds it.
                m_widths.insert(r.attributes().value(QLatin1String("min")).toInt(),
                                r.attributes().value(QLatin1String("width")).toDouble());
            }
        }
        // Only errors in the sheet's own XML count here, and cells read before an error stay in
        // the map.
        return !r.hasError();
    }

    // Tells an absent cell (nullopt) from a present one with no text, which Value does not: it
    // gives an empty string for both.
    std::optional<XlsxCell> Cell(const QString& ref) const
    {
        const auto it = m_cells.find(ref);
        if (it == m_cells.end())
            return std::nullopt;
        return *it;
    }
    QString Value(const QString& ref) const { return m_cells.value(ref).value; }
    double ColumnWidth(int column) const { return m_widths.value(column, 0.0); }

private:
    // Adds one entry per si element, even an empty one, so that list positions match the indices
    // in the sheet. Text split into formatted runs is joined: runs "ab" and "c" give "abc".
    void ReadSharedStrings(const QByteArray& xml)
    {
        QXmlStreamReader r(xml);
        QString current;
        bool inString = false;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == u"si") {
                inString = true;
                current.clear();
            } else if (r.isStartElement() && r.name() == u"t" && inString) {
                current += r.readElementText();
            } else if (r.isEndElement() && r.name() == u"si") {
                m_strings << current;
                inString = false;
            }
        }
    }

    // Works in one pass because the styles part lists number formats, fonts and fills before
    // cellXfs, so the tables an xf points into are already filled when it is reached.
    void ReadStyles(const QByteArray& xml)
    {
        QXmlStreamReader r(xml);
        QMap<int, QString> formats;
        QStringList fills;
        QList<bool> boldFonts;
        // The same element names occur in several places, such as xf under cellStyleXfs. Only
        // those inside the wanted section may be appended, or the positions would no longer match
        // the ids.
        enum { None, Fonts, Fills, CellXfs } section = None;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                const auto name = r.name();
                if (name == u"numFmt")
                    formats.insert(r.attributes().value(QLatin1String("numFmtId")).toInt(),
                                   r.attributes().value(QLatin1String("formatCode")).toString());
                else if (name == u"fonts")
                    section = Fonts;
                else if (name == u"fills")
                    section = Fills;
                else if (name == u"cellXfs")
                    section = CellXfs;
                else if (name == u"cellStyleXfs")
                    section = None;
                else if (section == Fonts && name == u"font")
                    boldFonts << false;
                else if (section == Fonts && name == u"b" && !boldFonts.isEmpty())
                    boldFonts.back() = true;
                else if (section == Fills && name == u"fill")
                    fills << QString();
                else if (section == Fills && name == u"fgColor" && !fills.isEmpty())
                    fills.back() = r.attributes().value(QLatin1String("rgb")).toString();
                else if (section == CellXfs && name == u"xf") {
                    // Ids are resolved to plain values here. An id that is not in its table, such
                    // as that of a built-in number format, gives an empty string or false.
                    XlsxCell style;
                    style.numberFormat =
                        formats.value(r.attributes().value(QLatin1String("numFmtId")).toInt());
                    style.fillRgb = fills.value(r.attributes().value(QLatin1String("fillId")).toInt());
                    style.bold = boldFonts.value(r.attributes().value(QLatin1String("fontId")).toInt());
                    m_styles << style;
                } else if (section == CellXfs && name == u"alignment" && !m_styles.isEmpty())
                    m_styles.back().align = r.attributes().value(QLatin1String("horizontal")).toString();
            } else if (r.isEndElement() &&
                       (r.name() == u"fonts" || r.name() == u"fills" || r.name() == u"cellXfs")) {
                // Fonts and fills of differential formats come after these sections and must not
                // be appended to the lists.
                section = None;
            }
        }
    }

    XlsxCell StyleOf(int index) const { return m_styles.value(index); }

    QStringList m_strings;
    // In cellXfs order, so that a cell's style attribute is the position in this list.
    QList<XlsxCell> m_styles;
    QMap<QString, XlsxCell> m_cells;
    QMap<int, double> m_widths;
};

} // namespace testkit
