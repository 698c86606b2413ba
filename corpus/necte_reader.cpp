/*
 * Turns a NECTE TEI file into speaker, phonetic and event layers. One pass over the XML flattens
 * the orthographic and phonetic sections into lists of items in file order and gathers the persons
 * and the sound name. After the checks the layer list is fixed, and both lists are then replayed,
 * with anchors setting the clock in blocks of 20 seconds. Phonetic codes become symbols through a
 * table loaded beforehand from a workbook.
 */
#include "corpus/necte_reader.h"

#include <QFileInfo>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

#include "app/time_format.h"
#include "corpus/corpus_paths.h"
#include "platform/excel_dispatch.h"

namespace {

// Last worksheet row read; row 1 is passed over, so a table holds at most 398 symbols.
constexpr int kSymbolRows = 399;

// What a text section holds, in file order.
struct SECTIONITEM {
    enum Kind { Who, Anchor, Pause, Event, Text } kind;
    QString value;            // the person id, the anchor id, the event description or the text
    bool afterAnchor = false; // a text standing directly behind an anchor element
};

struct SECTION {
    // Tells an empty section from an absent one, and keeps a second element with a matching id
    // from adding to the first.
    bool found = false;
    std::vector<SECTIONITEM> items;
};

// Seconds given by the last four characters of an anchor id ("...0040" is 40 s).
double AnchorSeconds(const QString& id)
{
    const double seconds = ReadDecimalNumber(QStringView(id).right(4));
    // An id whose ending gives no finite positive number puts its block at 0 s.
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
}

} // namespace

QString CNecteReader::LoadNecteSymbolTable(const QString& path, std::vector<SYMBOLITEM>& symbols)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QStringLiteral("Default NECTE symbol table not found!\nPlease select another file");
    qv::CExcelDispatch excel;
    QString error;
    if (!excel.OpenWorkbook(path, &error))
        return QStringLiteral("The NECTE symbol table could not be read:\n%1").arg(error);
    const qv::CExcelWorksheet* sheet = excel.Worksheet(1);
    if (!sheet)
        return QStringLiteral("The NECTE symbol table has no worksheet.");
    // The caller's table is replaced only after at least one symbol has been read; each failure
    // leaves it as it was.
    std::vector<SYMBOLITEM> read;
    for (int row = 2; row <= kSymbolRows; ++row) {
        const QString code = sheet->Value(row, 1);
        // The first empty code cell ends the table, even when filled rows follow.
        if (code.isEmpty())
            break;
        bool ok = false;
        const int value = code.trimmed().toInt(&ok);
        // A code that is not a whole number is stored as 0 rather than dropped.
        read.push_back(SYMBOLITEM{ok ? value : 0, sheet->Value(row, 2)});
    }
    if (read.empty())
        return QStringLiteral("The NECTE symbol table holds no symbols (codes in column A from row 2).");
    symbols = std::move(read);
    return QString();
}

// Codes are compared as numbers, so "0012" finds the entry 12, and the first of several equal
// entries wins. An unknown code gives a space, which keeps one place in the text for each code.
QString CNecteReader::LookupNecteSymbol(const std::vector<SYMBOLITEM>& symbols, const QString& code)
{
    bool ok = false;
    const int value = code.trimmed().toInt(&ok);
    if (ok)
        for (const SYMBOLITEM& item : symbols)
            if (item.code == value)
                return item.symbol;
    return QStringLiteral(" ");
}

QString CNecteReader::ParseNecteTei(const QString& text, const std::vector<SYMBOLITEM>& symbols,
                                    bool concordance, CLayerBank& tables, TRANSCRIPTIONREAD& read)
{
    read = TRANSCRIPTIONREAD{};
    QXmlStreamReader xml(text);
    // With namespace processing off, a prefix that the file never declares is not an error.
    xml.setNamespaceProcessing(false);
    QString teiId;
    QStringList persons;
    bool profileSeen = false, inProfile = false;
    QStringList personsOutsideProfile;
    SECTION ortho, pho;
    SECTION* section = nullptr;
    int sectionDepth = 0, depth = 0;
    bool justAfterAnchor = false;

    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // Counts the open elements. A section remembers the depth of its own element and
            // closes when the end tag at that depth arrives, so elements nested inside do not end
            // it.
            ++depth;
            const QStringView name = xml.name();
            const QXmlStreamAttributes attributes = xml.attributes();
            const QString id = attributes.value(QStringLiteral("id")).toString();
            // Any start tag clears the mark and only the end of an anchor sets it, so it holds
            // just for text directly behind the anchor.
            justAfterAnchor = false;
            if (name == u"TEI.2" && teiId.isEmpty()) {
                teiId = id;
            } else if (name == u"audio" && attributes.hasAttribute(QStringLiteral("entity")) &&
                       !read.m_bMediaNamed) {
                read.m_bMediaNamed = true;
                read.m_strMediaName = attributes.value(QStringLiteral("entity")).toString();
            } else if (name == u"profileDesc") {
                profileSeen = inProfile = true;
            } else if (name == u"person" && !id.isEmpty()) {
                QStringList& list = inProfile ? persons : personsOutsideProfile;
                if (!list.contains(id))
                    list.append(id);
            }
            // Sections are sought only while none is open. With the TEI.2 id "x01" the element
            // "x01necteortho" opens the orthographic one; if TEI.2 has no id, the ending alone
            // decides.
            if (!section && !id.isEmpty() && id.startsWith(teiId)) {
                SECTION* s = id.endsWith(QStringLiteral("necteortho")) ? &ortho
                             : id.endsWith(QStringLiteral("phonetic")) ? &pho
                                                                       : nullptr;
                if (s && !s->found) {
                    s->found = true;
                    section = s;
                    sectionDepth = depth;
                    // The section's own element adds no item, so a "who" on it is not recorded.
                    continue;
                }
            }
            if (!section)
                continue;
            // The speaker goes in before the element's own item, so an event that carries "who"
            // already follows its speaker when the list is replayed.
            if (attributes.hasAttribute(QStringLiteral("who")))
                section->items.push_back(
                    {SECTIONITEM::Who, attributes.value(QStringLiteral("who")).toString()});
            if (name == u"anchor") {
                section->items.push_back({SECTIONITEM::Anchor, id});
            } else if (name == u"pause") {
                section->items.push_back({SECTIONITEM::Pause, QString()});
            } else if (attributes.hasAttribute(QStringLiteral("desc"))) {
                section->items.push_back(
                    {SECTIONITEM::Event, attributes.value(QStringLiteral("desc")).toString()});
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = xml.name();
            if (name == u"profileDesc")
                inProfile = false;
            if (section && depth == sectionDepth)
                section = nullptr;
            --depth;
            justAfterAnchor = name == u"anchor";
        } else if (token == QXmlStreamReader::Characters && section) {
            const QString run = xml.text().toString();
            // The reader may deliver one text in several pieces. Joining them keeps an utterance
            // whole, also across elements that add no item: the words of two neighbouring plain
            // elements become one text. Text directly behind an anchor is kept apart from what
            // follows it.
            if (!section->items.empty() && section->items.back().kind == SECTIONITEM::Text &&
                section->items.back().afterAnchor == justAfterAnchor)
                section->items.back().value += run;
            else
                section->items.push_back({SECTIONITEM::Text, run, justAfterAnchor});
        }
    }
    // An XML error refuses the file even when both sections were read before it.
    if (xml.hasError())
        return QStringLiteral("This NECTE file is not well-formed XML (line %1: %2).")
            .arg(xml.lineNumber())
            .arg(xml.errorString());
    if (!ortho.found)
        return QStringLiteral("This is not a NECTE transcription: it has no orthographic text section "
                              "(an id ending in \"necteortho\").");
    if (read.m_bMediaNamed &&
        (read.m_strMediaName.isEmpty() || !corpus::IsSafeRelativeName(read.m_strMediaName)))
        return read.m_strMediaName.isEmpty()
                   ? QStringLiteral("The file names an empty sound (<audio entity>).")
                   : corpus::UnsafeNameMessage(read.m_strMediaName);

    // The speaker table: each person, its phonetic layer in a phonetic file (one with a phonetic section,
    // or naming "phonetic" twice), then the event layer.
    const bool phonetic = pho.found || text.count(QStringLiteral("phonetic")) >= 2;
    // Persons listed elsewhere count only when the file has no profileDesc at all.
    if (!profileSeen)
        persons = personsOutsideProfile;
    // For persons A and B in a phonetic file the list is A, APho, B, BPho, EventEvt. The replay
    // relies on this order: a phonetic layer stands directly behind its person, and the events
    // come last, at n - 1.
    QStringList entries;
    for (const QString& person : persons) {
        entries.append(person);
        if (phonetic)
            entries.append(person + QStringLiteral("Pho"));
    }
    entries.append(QStringLiteral("EventEvt"));
    if (entries.size() > kLayerCount)
        return QStringLiteral("The file names more persons than the %1 layers can hold.").arg(kLayerCount);
    const int n = int(entries.size());
    for (int i = 0; i < n; ++i) {
        const QString& entry = entries[i];
        // In that example APho, longer than three characters, gets the short name "Lc2", while A
        // stays "A".
        read.m_aNames[size_t(i)] =
            LAYERNAMES{entry, entry, entry.size() > 3 ? QStringLiteral("Lc%1").arg(i + 1) : entry};
    }

    CLayerBank out;
    int segments = 0;
    const QString channel = concordance ? QStringLiteral("M") : QString();
    // Adds one segment to a layer. The event layer always exists, so n is at least 1 and the clamp
    // has a valid range.
    const auto append = [&](int layer, const QString& segmentText, double start, double end) {
        layer = std::clamp(layer, 0, n - 1);
        CLayerTable& table = out[layer];
        TABLEITEM item;
        item.layer = layer;
        item.rank = item.creation = table.GetSize();
        item.text = segmentText;
        const uint32_t startMs = CTextGridReader::TruncateToMilliseconds(start);
        const uint32_t endMs = CTextGridReader::TruncateToMilliseconds(end);
        item.start = FormatMilliseconds(startMs);
        item.end = FormatMilliseconds(endMs);
        // Compared before subtracting because the values are unsigned: an end before the start
        // would wrap to a huge duration. Under a millisecond the duration stays empty.
        item.duration = endMs >= startMs + 1 ? FormatMilliseconds(endMs - startMs) : QString();
        item.channel = channel;
        table.Add(item);
        ++segments;
    };
    const auto bounded = [](double end, double blockEnd) { return std::min(end, std::floor(blockEnd)); };

    // The phonetic section: after each anchor, one run of codes, read six characters a code (the
    // first four of each group are the code).
    if (!concordance && pho.found) {
        // Codes that come before any known speaker go to the first layer.
        int layer = 0;
        for (size_t i = 0; i < pho.items.size(); ++i) {
            const SECTIONITEM& item = pho.items[i];
            if (item.kind == SECTIONITEM::Who) {
                // The step of one leads from the person to its phonetic layer. An unknown id, or
                // that of the event layer, leaves the layer unchanged.
                if (const qsizetype k = entries.indexOf(item.value); k >= 0 && k + 1 < n)
                    layer = int(k) + 1;
                continue;
            }
            if (item.kind != SECTIONITEM::Anchor)
                continue;
            const double t = AnchorSeconds(item.value);
            int pauses = 0;
            bool nextAnchor = false;
            for (size_t j = i + 1; j < pho.items.size() && !nextAnchor; ++j) {
                nextAnchor = pho.items[j].kind == SECTIONITEM::Anchor;
                pauses += pho.items[j].kind == SECTIONITEM::Pause;
            }
            // A block of 20 s is shared among its pauses and the stretches around them: two pauses
            // make five parts of 4 s, so an anchor at 40 gives a segment from 40 to 44. Without a
            // pause it fills the block; after the last anchor it has no length.
            const double step = nextAnchor ? 20.0 / (2.0 * pauses + 1.0) : 0.0;
            QString codes;
            // If something else follows the anchor the codes stay empty, and a segment without
            // text is still added.
            if (i + 1 < pho.items.size() && pho.items[i + 1].kind == SECTIONITEM::Text &&
                pho.items[i + 1].afterAnchor)
                codes = pho.items[i + 1].value.trimmed();
            QString symbolText;
            // A run of 16 characters has groups at 0, 6 and 12; the last one may end right after
            // its four code characters.
            for (qsizetype c = 0; c < codes.size(); c += 6)
                symbolText += LookupNecteSymbol(symbols, codes.mid(c, 4));
            append(layer, symbolText, t, bounded(t + step, t + 20));
        }
    }

    // The orthographic section: each utterance one second from the block's current time.
    double x = 0, blockEnd = 20, step = 0;
    int layer = 0;
    for (size_t i = 0; i < ortho.items.size(); ++i) {
        const SECTIONITEM& item = ortho.items[i];
        switch (item.kind) {
        case SECTIONITEM::Who:
            // Here the person's own layer is taken, not the one behind it; the event layer is
            // excluded as a speaker.
            if (const qsizetype k = entries.indexOf(item.value); k >= 0 && k < n - 1)
                layer = int(k);
            break;
        case SECTIONITEM::Anchor: {
            x = AnchorSeconds(item.value);
            blockEnd = x + 20;
            const bool more = std::any_of(ortho.items.begin() + qsizetype(i) + 1, ortho.items.end(),
                                          [](const SECTIONITEM& s) { return s.kind == SECTIONITEM::Anchor; });
            // Nothing marks where the last block ends, so its step is 0 and its texts all share
            // the anchor's time without a duration.
            step = more ? 1.0 : 0.0;
            break;
        }
        case SECTIONITEM::Event:
            // An event does not move the clock, so it shares its start with the utterance that
            // follows.
            if (!item.value.isEmpty())
                append(n - 1, item.value, x, bounded(x + step, blockEnd));
            break;
        case SECTIONITEM::Text: {
            QString words = item.value.simplified();
            words.remove(u'"');
            // Text made only of spaces, line breaks or quotes between elements gives no segment
            // and takes no time.
            if (!words.isEmpty()) {
                append(layer, words, x, bounded(x + step, blockEnd));
                // After an anchor at 40 the first utterance runs from 40 to 41 and the second from
                // 41 to 42.
                x += step;
            }
            break;
        }
        // Pauses take no time here; only the phonetic section counts them.
        case SECTIONITEM::Pause:
            break;
        }
    }
    read.m_nLayerCount = n;
    read.m_nSegments = segments;
    tables = std::move(out);
    return QString();
}
