/*
 * Finds a key in the records' texts, makes one row per occurrence and writes the rows out as text
 * or into a worksheet. Search pads both the key and the text with blanks, so a plain substring
 * search finds whole words, then cuts the two contexts around each hit. Its rows are the input of
 * TextExport and WriteWorkbook, which both leave an empty row before the first occurrence. The
 * methods work on their arguments alone and keep nothing between calls.
 */
#include "search/corpus_search.h"

#include "platform/excel_dispatch.h"

QString CCorpusSearch::PaddedKey(const QString& key, bool noBlankCorpus)
{
    if (noBlankCorpus)
        return key.trimmed();
    // An elided form is written against the next word: " l'" is found in " l'ami ", where " l' "
    // would not be.
    if (key.endsWith(u'\''))
        return u' ' + key.trimmed();
    return u' ' + key.trimmed() + u' ';
}

CORPUSSEARCHRESULT CCorpusSearch::Search(const std::vector<WAVEFILETEXT>& records, const QString& key,
                                         const CORPUSSEARCHOPTIONS& options)
{
    CORPUSSEARCHRESULT result;
    result.files = int(records.size());
    const QString item = key.trimmed();
    if (item.isEmpty())
        return result;
    const QString paddedWords = PaddedKey(key, false), paddedChars = PaddedKey(key, true);
    QString text;
    for (const WAVEFILETEXT& record : records) {
        // toInt gives 0 for a count that is not a number, so such a record is passed over like one
        // without words.
        const int count = record.words.trimmed().toInt();
        if (count <= 0)
            continue;
        result.words += count;
        // Each record is searched as its own text is written.
        const bool noBlank = options.noBlankCorpus || record.noBlank;
        const QString& padded = noBlank ? paddedChars : paddedWords;
        const qsizetype step = noBlank ? 2 : 1;
        const int leftChars = noBlank && options.noBlankLeftChars > 0 ? options.noBlankLeftChars : options.leftChars;
        const int rightChars =
            noBlank && options.noBlankRightChars > 0 ? options.noBlankRightChars : options.rightChars;
        if (noBlank) {
            text = record.text;
        } else {
            text.resize(0);
            text.reserve(record.text.size() + 2);
            text += u' ';
            text += record.text;
            text += u' ';
        }
        const qsizetype L = text.size();
        qsizetype x = 0;
        while (true) {
            const qsizetype p = text.indexOf(padded, x);
            if (p < 0)
                break;
            // Tested only once a further occurrence is found, so exactly kMaxRows occurrences do
            // not set truncated. The word total then covers the records reached so far, while
            // files counts them all.
            if (int(result.rows.size()) >= kMaxRows) {
                result.truncated = true;
                return result;
            }
            // The occurrence as the user typed it: the padding blanks belong to the contexts.
            const qsizetype itemStart = noBlank ? p : p + 1;
            const qsizetype itemEnd = itemStart + item.size();
            const qsizetype s = std::max<qsizetype>(0, itemStart - leftChars);
            QString left = text.mid(s, itemStart - s);
            // A window that starts inside the text may cut a word, so what precedes its first
            // blank is dropped. With leftChars 6, "cat" in " the old cat " has the window "e old
            // ", which gives "old".
            if (s > 0) {
                const qsizetype blank = left.indexOf(u' ');
                if (blank >= 0)
                    left = left.mid(blank);
            }
            const qsizetype e = std::min<qsizetype>(L, itemEnd + rightChars);
            QString right = text.mid(itemEnd, e - itemEnd);
            if (e < L) {
                // The cut word at the end is dropped: " sat d" gives "sat". A blank at index 0 is
                // only the one after the item; cutting there would leave nothing, so the cut word
                // stays.
                const qsizetype blank = right.lastIndexOf(u' ');
                if (blank > 0)
                    right = right.left(blank);
            }
            result.rows.push_back({QString::number(result.rows.size() + 1), record.words, record.name,
                                   left.trimmed().isEmpty() ? QString() : left.trimmed(), item,
                                   right.trimmed()});
            // Stepping by the padded key's length would miss repeats, because neighbours share a
            // blank: in " a a " the key " a " is found at 0 and again at 2.
            x = p + step;
        }
    }
    return result;
}

QString CCorpusSearch::TextExport(const std::vector<CONCORDANCEROW>& rows)
{
    QString out =
        QStringLiteral("No\tNb Words\tFileName\t                         Left context                       "
                       " item \t\t            Right context\r\n");
    const auto line = [&out](const CONCORDANCEROW& r) {
        QString left = r.left;
        // The end of a long left context is kept, being the part nearest the item, and the fixed
        // width lines the items up.
        left = left.size() > 60 ? left.right(60) : QString(60 - left.size(), u' ') + left;
        out += r.number + u'\t' + r.words + u'\t' + r.name + u'\t' + left + u' ' + r.item + u' ' +
               r.right.left(60) + QStringLiteral("\r\n");
    };
    line(CONCORDANCEROW{});
    for (const CONCORDANCEROW& r : rows)
        line(r);
    return out;
}

int CCorpusSearch::WriteWorkbook(qv::CExcelWorksheet& sheet, const std::vector<CONCORDANCEROW>& rows)
{
    static const char* const kHeaders[] = {"No",           "NB WORDS", "TEXT FILE",
                                           "LEFT CONTEXT", "ITEM",     "RIGHT CONTEXT"};
    for (int c = 0; c < 6; ++c)
        sheet.PutValue(1, c + 1, QString::fromLatin1(kHeaders[c]));
    sheet.SetHorizontalAlignment({1, 1, 1, 6}, qv::ExcelAlign::Center);
    // Row 2 stands for the empty row 0 of the results; occurrence r lands in row 2 + r.
    const int n = int(rows.size()) + 1;
    std::vector<std::vector<QString>> block;
    block.reserve(rows.size());
    for (const CONCORDANCEROW& r : rows)
        block.push_back({r.number, r.words, r.name, r.left, r.item, r.right});
    if (!block.empty())
        sheet.PutBlock(3, 1, int(block.size()), 6, block);
    const int last = n + 1;
    for (int row = 3; row < n + 3; row += 2)
        sheet.SetInteriorColor({row, 1, row, 6}, 0xE1DAD0);
    if (last >= 2) {
        // The order matters: columns 3 to 5 are centred first, then 3 and 4 are set to the right,
        // which leaves only the items centred.
        sheet.SetHorizontalAlignment({2, 3, last, 5}, qv::ExcelAlign::Center);
        sheet.SetHorizontalAlignment({2, 3, last, 4}, qv::ExcelAlign::Right);
    }
    sheet.AutoFitColumns(1, 6);
    return last;
}

int CCorpusSearch::ItemColumnWidth(int keyLength, QChar firstCharacter, int screenWidth)
{
    const int L = std::max(0, keyLength);
    int b = 0;
    if (L <= 2)
        b = 2 * L;
    else if (L == 3)
        b = 3;
    else if (L <= 7)
        b = 7 * L / 10;
    else if (L <= 11)
        b = 65 * L / 100;
    else if (L <= 15)
        b = 60 * L / 100;
    else if (L <= 23)
        b = 45 * L / 100;
    else if (L <= 31)
        b = 40 * L / 100;
    else
        b = 35 * L / 100;
    // Letters of either case pass this test, digits and the apostrophe do not. For 10 letters, b
    // is 65 * 10 / 100 = 6, then 9, and a screen of 1920 pixels gives 9 * 1920 / 80 = 216.
    if (firstCharacter.unicode() >= u'A')
        b = (b / 2) * 3;
    return int(qint64(b) * screenWidth / 80);
}
