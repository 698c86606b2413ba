/*
 * Turns a list of tiers into TextGrid text, long or short, and on request into UTF-16 bytes, so
 * that a test can state its input as data and hand it to the reader. Both text forms share one
 * quoting rule and one number format, so the same list gives two spellings of the same content.
 * The layers a test gets back are flattened to one string per segment and compared with literal
 * rows. Nothing here sorts or checks the tiers: gaps, overlaps and odd order go into the text as
 * given.
 */
#pragma once
// Small TextGrid texts built in the tests, and a compact view of layer tables to compare against.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>
#include <vector>

#include "layers/table_item.h"

namespace corpustest {

struct Interval {
    double xmin;
    double xmax;
    QString text;
};

struct Tier {
    QString name;
    bool point = false;
    std::vector<Interval> items; // for a point tier xmin is the time
};

// A quote inside a label is doubled before the outer quotes go on: say "hi" becomes "say ""hi""".
// Doubling afterwards would also double the outer pair.
inline QString Quote(QString s)
{
    s.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

// Twelve significant digits without trailing zeros: 2.0 gives 2 and 1.2345 stays whole, while
// 0.00001 comes out as 1e-05, so tests can feed the reader an exponent.
inline QString Num(double v)
{
    return QString::number(v, 'g', 12);
}

// The long text form as Praat writes it (LF line ends).
inline QString LongTextGrid(const std::vector<Tier>& tiers, double xmax = 2.0)
{
    // The arg call binds to the last literal only, so the tier count cannot land in the text
    // joined before it.
    QString t =
        QStringLiteral("File type = \"ooTextFile\"\nObject class = \"TextGrid\"\n\nxmin = 0 \nxmax = ") +
        Num(xmax) + QStringLiteral(" \ntiers? <exists> \nsize = %1 \nitem []: \n").arg(tiers.size());
    int k = 1;
    for (const Tier& tier : tiers) {
        t += QStringLiteral("    item [%1]:\n").arg(k++);
        t += QStringLiteral("        class = ") +
             Quote(tier.point ? QStringLiteral("TextTier") : QStringLiteral("IntervalTier")) +
             QStringLiteral(" \n");
        t += QStringLiteral("        name = ") + Quote(tier.name) + QStringLiteral(" \n");
        t += QStringLiteral("        xmin = 0 \n        xmax = ") + Num(xmax) + QStringLiteral(" \n");
        t += QString::fromLatin1(tier.point ? "        points: size = %1 \n"
                                            : "        intervals: size = %1 \n")
                 .arg(tier.items.size());
        int j = 1;
        for (const Interval& it : tier.items) {
            if (tier.point) {
                t += QStringLiteral("        points [%1]:\n            number = ").arg(j++) + Num(it.xmin) +
                     QStringLiteral(" \n            mark = ") + Quote(it.text) + QStringLiteral(" \n");
            } else {
                t += QStringLiteral("        intervals [%1]:\n            xmin = ").arg(j++) + Num(it.xmin) +
                     QStringLiteral(" \n            xmax = ") + Num(it.xmax) +
                     QStringLiteral(" \n            text = ") + Quote(it.text) + QStringLiteral(" \n");
            }
        }
    }
    return t;
}

// The short text form (values only).
inline QString ShortTextGrid(const std::vector<Tier>& tiers, double xmax = 2.0,
                             const QString& nl = QStringLiteral("\n"))
{
    QString t = QStringLiteral("File type = \"ooTextFile\"") + nl +
                QStringLiteral("Object class = \"TextGrid\"") + nl + nl + QStringLiteral("0") + nl +
                Num(xmax) + nl + QStringLiteral("<exists>") + nl + QString::number(tiers.size()) + nl;
    for (const Tier& tier : tiers) {
        t += Quote(tier.point ? QStringLiteral("TextTier") : QStringLiteral("IntervalTier")) + nl +
             Quote(tier.name) + nl + QStringLiteral("0") + nl + Num(xmax) + nl +
             QString::number(tier.items.size()) + nl;
        for (const Interval& it : tier.items) {
            t += Num(it.xmin) + nl;
            // A point has a time and a mark only; a second number here would shift every value
            // after it, as the short form has no keys.
            if (!tier.point)
                t += Num(it.xmax) + nl;
            t += Quote(it.text) + nl;
        }
    }
    return t;
}

// A layer as "start-end text" lines, in table order.
inline QStringList Rows(const CLayerTable& table)
{
    QStringList rows;
    for (const TABLEITEM& item : table)
        rows << item.start + u'-' + item.end + u' ' + item.text;
    return rows;
}

inline QByteArray Utf16(const QString& text, bool bigEndian, bool bom = true)
{
    QByteArray out;
    if (bom)
        out += bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar c : text) {
        // Works on UTF-16 code units, so a character beyond the first plane goes out as its two
        // surrogates, in order.
        const char hi = static_cast<char>(c.unicode() >> 8), lo = static_cast<char>(c.unicode() & 0xFF);
        // The explicit length 1 keeps zero bytes, such as the high byte of an ASCII letter, which
        // a plain C string would end at.
        out += bigEndian ? QByteArray{&hi, 1} + QByteArray{&lo, 1} : QByteArray{&lo, 1} + QByteArray{&hi, 1};
    }
    return out;
}

} // namespace corpustest
