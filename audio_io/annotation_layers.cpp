/*
 * Fills the layers of a bank by splitting word segments and looking each word up in a lexicon. A
 * loaded lexicon is kept as a sorted list, and the generator sees it only through a field reader,
 * so another source can take its place. Transcribe turns a word segment into a phonetic text and a
 * category, which become segments of layers 1 to 3. The words must be divided before the lookup,
 * and the symbols before the stress layer, which is fed by the vowels their division returns.
 */
#include "audio_io/annotation_layers.h"

#include <QFile>
#include <QTextBoundaryFinder>
#include <algorithm>

#include "corpus/text_conversions.h"
#include "corpus/transcription_imports.h"
#include "layers/segment_edit.h"
#include "layers/table_item.h"

const AnnotationLayerName kAnnotationLayerNames[6] = {{"ORT", "Orthograph"}, {"CAT", "Category"},
                                                      {"SYL", "Syllable"},   {"API", "API"},
                                                      {"STR", "Stress"},     {"SEG", "Segment"}};

namespace {

// Positions in the bank, in the same order as the names above. Layer 5 is emptied and renumbered
// with the others but receives no segment here.
constexpr int kWords = 0, kCategories = 1, kSyllables = 2, kSymbols = 3, kStress = 4, kLastLayer = 5;

bool WordLess(const QStringList& a, const QStringList& b)
{
    // Only the first field is compared, so a search key needs no other field, but neither list may
    // be empty.
    return a.front() < b.front();
}

// The symbols of a phonetic form: each user-perceived character (a base letter with its combining
// marks) on its own, hyphens and blanks left out, one blank between two symbols.
QString SymbolText(const QString& phonetic)
{
    QString compact = phonetic;
    compact.remove(QLatin1Char('-'));
    compact.remove(QLatin1Char(' '));
    QStringList symbols;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, compact);
    qsizetype from = 0;
    // The finder starts at position 0, so each step gives the end of one character while from
    // still marks its start.
    while (finder.toNextBoundary() != -1) {
        symbols << compact.mid(from, finder.position() - from);
        from = finder.position();
    }
    return symbols.join(QLatin1Char(' '));
}

bool IsVowelPart(const QString& text)
{
    return !text.isEmpty() && CTextConversions::IsIpaVowel(text.left(1));
}

bool IsStressedClass(const QString& tag)
{
    static const QStringList classes = {QStringLiteral("VER"), QStringLiteral("NOM"), QStringLiteral("AUX"),
                                        QStringLiteral("ADJ"), QStringLiteral("ADV"), QStringLiteral("ONO")};
    return classes.contains(tag);
}

// The phonetic text and category of one word segment's text.
void Transcribe(const LexiconFieldReader& readFields, const QString& text, QString& phonetic, QString& category)
{
    // Phonetic forms are appended with a blank after each, while the category is overwritten, so
    // the last word of the segment decides it. A text of quotes and blanks alone adds nothing.
    QString plain = text;
    plain.remove(QLatin1Char('"'));
    QStringList fields;
    for (const QString& word : plain.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The whole word is tried first, so an entry that itself contains an apostrophe wins over
        // the split below.
        if (readFields(word, fields)) {
            phonetic += fields.value(2, QStringLiteral("?")) + QLatin1Char(' ');
            category = fields.value(1, QStringLiteral("?")).left(3);
        } else if (word.contains(QLatin1Char('\''))) {
            // An elided word and its host ("l'homme"): each part on its own, the category from the host.
            QString split = word;
            // The apostrophe stays with the elided part: "l'homme" is looked up as "l'" and
            // "homme". With one part only, as in "l'", the category stays "?".
            split.replace(QLatin1Char('\''), QStringLiteral("' "));
            const QStringList parts = split.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            category = QStringLiteral("?");
            for (int i = 0; i < std::min<qsizetype>(2, parts.size()); ++i) {
                const bool found = readFields(parts[i], fields);
                phonetic += (found ? fields.value(2, QStringLiteral("?")) : QStringLiteral("?")) + QLatin1Char(' ');
                if (i == 1)
                    category = fields.value(1, QStringLiteral("?")).left(3);
            }
        } else {
            phonetic += QStringLiteral("? ");
            category = QStringLiteral("?");
        }
    }
}

// Divides every segment of the table into its blank-separated parts, from the last segment to the
// first; returns, for each segment, the last part that begins with a vowel (tag "?" when none).
std::vector<TABLEITEM> DivideAll(CLayerTable& table)
{
    std::vector<TABLEITEM> vowels;
    // Going backwards keeps the indexes still to be visited valid when a division adds segments
    // behind k.
    for (int k = table.GetSize() - 1; k >= 0; --k) {
        TABLEITEM vowel = CSegmentEdit::EmptyDivideResult();
        // A copy, taken before the division can change the entry at k.
        const TABLEITEM whole = table[k];
        if (!CSegmentEdit::Divide(table, k, &CTextConversions::IsIpaVowel, &vowel) &&
            IsVowelPart(whole.text.trimmed()) && !whole.text.trimmed().contains(QLatin1Char(' '))) {
            // A segment of one part is its own last part.
            vowel = whole;
            vowel.text = whole.text.trimmed();
        }
        vowels.push_back(vowel);
    }
    // Results were collected from the last segment to the first; reversing puts them back in table
    // order.
    std::reverse(vowels.begin(), vowels.end());
    return vowels;
}

} // namespace

bool CPronouncingLexicon::Load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read the lexicon %1").arg(path);
        return false;
    }
    const QString text = CTranscriptionImports::DecodeTextBytes(file.readAll());
    std::vector<QStringList> entries;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.front().trimmed().isEmpty())
            continue;
        // Lookups compare exactly, so blanks around the word would make the entry impossible to
        // find.
        fields.front() = fields.front().trimmed();
        entries.push_back(std::move(fields));
    }
    if (entries.empty()) {
        if (error)
            *error = QStringLiteral("The lexicon %1 holds no entry.").arg(path);
        return false;
    }
    SetEntries(std::move(entries));
    return true;
}

void CPronouncingLexicon::SetEntries(std::vector<QStringList> entries)
{
    for (QStringList& e : entries) {
        // Every stored entry gets exactly eight fields, so even an empty list has a first field
        // for the sort to compare.
        while (e.size() < kFieldCount)
            e << QStringLiteral("?");
        e = e.mid(0, kFieldCount);
    }
    // The stable sort keeps entries of the same word in their given order, and the lower bound
    // search in ReadFields then returns the first of them.
    std::stable_sort(entries.begin(), entries.end(), WordLess);
    m_entries = std::move(entries);
}

bool CPronouncingLexicon::ReadFields(const QString& word, QStringList& fields) const
{
    fields = QStringList(kFieldCount, QStringLiteral("?"));
    const QStringList key{word};
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key, WordLess);
    // The search gives the first entry not less than the word, which may be another one: with
    // "abc" and "abe" held, "abd" lands on "abe".
    if (it == m_entries.end() || it->front() != word)
        return false;
    fields = *it;
    return true;
}

void GenerateAnnotationLayers(CLayerBank& layers, const CPronouncingLexicon& lexicon)
{
    GenerateAnnotationLayers(layers, [&lexicon](const QString& word, QStringList& fields) {
        return lexicon.ReadFields(word, fields);
    });
}

void GenerateAnnotationLayers(CLayerBank& layers, const LexiconFieldReader& readFields)
{
    for (int layer = kCategories; layer <= kLastLayer; ++layer)
        layers[layer].RemoveAll();
    CLayerTable& words = layers[kWords];
    for (int k = words.GetSize() - 1; k >= 0; --k)
        CSegmentEdit::Divide(words, k, nullptr, nullptr);

    for (const TABLEITEM& segment : words) {
        QString phonetic, category;
        Transcribe(readFields, segment.text, phonetic, category);
        TABLEITEM copy = segment;
        copy.tag.clear();
        copy.text = category;
        layers[kCategories].Add(copy);
        // Hyphens become blanks because the division splits at blanks: "ka-fe" gives "ka fe" here
        // and "k a f e" in the symbol layer.
        copy.text = QString(phonetic).replace(QLatin1Char('-'), QLatin1Char(' ')).simplified();
        layers[kSyllables].Add(copy);
        copy.text = SymbolText(phonetic);
        copy.tag = category;
        layers[kSymbols].Add(copy);
    }

    DivideAll(layers[kSyllables]);
    // Words without a vowel come back with the tag "?", which is no stressed class, so they are
    // dropped here.
    for (const TABLEITEM& vowel : DivideAll(layers[kSymbols]))
        if (IsStressedClass(vowel.tag))
            layers[kStress].Add(vowel);
    for (int layer = kWords; layer <= kLastLayer; ++layer)
        layers[layer].SortAndRenumber(layer);
}
