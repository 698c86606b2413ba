/*
 * Groups words by the stress items of the IPA layer and ties each group to a pattern of word
 * categories. A stress item closes a group: its covering word is the group's last, and the next
 * group begins after it. The matcher collects lexicon candidates for those words, lets a
 * depth-first search pick a combination the grammar text holds, and writes it into the category
 * layer. The report and the grammar builder walk the same layers without changing them. The layers
 * must be in time order, because the cursors only move forward.
 */
#include "annotation/stress_group_grammar.h"

#include "annotation/stress_group_layers.h"

namespace {

// State of one depth-first search. The candidates and the grammar are held by reference and must
// outlive it. Each Step appends one entry to `chosen` and removes it on return, so `chosen` has
// one entry per word above the current depth.
struct Search {
    const std::vector<QStringList>& candidates;
    const QString& grammar;
    int64_t maxTests;
    CategoryMatch result;
    QStringList chosen;

    // True when a match was found or the search has to stop.
    bool Step(size_t word, const QString& joined)
    {
        if (result.tests >= maxTests) {
            result.capped = true;
            return true;
        }
        // The closing slash matters here: with the grammar "/DETNOMVER/", the prefix "/DETNOM"
        // passes the test below, but the two-word group "/DETNOM/" is not a match.
        if (word == candidates.size()) {
            ++result.tests;
            if (grammar.contains(u'/' + joined + u'/')) {
                result.matched = true;
                result.categories = chosen;
                return true;
            }
            return false;
        }
        const QStringList& list = candidates[word];
        // An empty entry keeps `chosen` aligned with the words, and the caller skips it when
        // writing categories.
        if (list.isEmpty()) {
            chosen.append(QString());
            const bool stop = Step(word + 1, joined);
            chosen.removeLast();
            return stop;
        }
        for (const QString& c : list) {
            const QString next = joined + c;
            // Counted before the prefix test, so rejected branches also use up the budget.
            ++result.tests;
            // A pattern the grammar holds begins with every one of its prefixes.
            if (!grammar.contains(u'/' + next))
                continue;
            chosen.append(c);
            const bool stop = Step(word + 1, next);
            chosen.removeLast();
            if (stop)
                return true;
            if (result.tests >= maxTests) {
                result.capped = true;
                return true;
            }
        }
        return false;
    }
};

// The lowest digit wins, not the first one in the text: "2a1" gives "1".
QString StressDigit(const QString& text)
{
    for (QChar d : {u'1', u'2', u'3'})
        if (text.contains(d))
            return QString(d);
    return {};
}

} // namespace

CategoryMatch MatchCategoryCombination(const std::vector<QStringList>& candidates, const QString& grammar,
                                       int64_t maxTests)
{
    // With no candidates the result stays unmatched with 0 tests, and "//" is not looked for.
    Search s{candidates, grammar, maxTests, {}, {}};
    if (!candidates.empty())
        s.Step(0, QString());
    return s.result;
}

GrammarMatchResult MatchStressGroupsToGrammar(const CLayerTable& ipa, const CLayerTable& words, CLayerTable& categories,
                                              const std::function<QStringList(const QString&)>& lookup,
                                              const QString& grammar, uint32_t rate,
                                              const std::function<bool()>& cancelled)
{
    GrammarMatchResult r;
    // Both cursors start at 1, so item 0 of either layer never belongs to a group.
    int wordStart = 1, categoryStart = 1;
    for (int i = 0; i < ipa.GetSize(); ++i) {
        if (!IsStressItem(ipa[i].text))
            continue;
        if (cancelled && cancelled())
            break;
        const int v = FindCoveringLayerItem(ipa, i, words, wordStart, rate);
        const int o = FindCoveringLayerItem(ipa, i, categories, categoryStart, rate);
        // Without a covering word the start of the next group is unknown, so the whole walk ends
        // here.
        if (v < 0)
            break;
        QString text;
        for (int w = wordStart; w <= v; ++w)
            text += words[w].text + u' ';
        // A pause item leaves only a space behind, which the split drops: "le _ chat " gives "le"
        // and "chat".
        text.remove(u'_');
        QStringList tokens = text.split(u' ', Qt::SkipEmptyParts);
        // Only the first ten words are matched, and they must form a complete pattern by
        // themselves.
        if (tokens.size() > kMaxGroupWords)
            tokens = tokens.mid(0, kMaxGroupWords);
        std::vector<QStringList> candidates;
        for (const QString& t : tokens) {
            QStringList c = lookup ? lookup(t) : QStringList();
            candidates.push_back(c.isEmpty() ? QStringList{QStringLiteral("NOM")} : c);
        }
        ++r.groups;
        const CategoryMatch m = MatchCategoryCombination(candidates, grammar);
        if (m.capped)
            r.messages << QStringLiteral("The words \"%1\" allow too many category combinations: the search "
                                         "stopped after %2 tests and their categories were left as they were.")
                              .arg(tokens.join(u' '))
                              .arg(m.tests);
        if (m.matched) {
            ++r.matchedGroups;
            for (int w = 0; w < m.categories.size(); ++w) {
                const int k = categoryStart + w;
                if (k < 0 || k >= categories.GetSize() || m.categories[w].isEmpty())
                    continue;
                // Equal texts are skipped so that changedItems counts real changes only.
                if (categories[k].text != m.categories[w]) {
                    categories[k].text = m.categories[w];
                    ++r.changedItems;
                }
            }
        }
        // Tested after the write: this group's categories need only categoryStart, but the next
        // group's start depends on `o`.
        if (o < 0)
            break;
        wordStart = v + 1;
        categoryStart = o + 1;
    }
    return r;
}

std::vector<STRESSGROUP> ExportStressGroups(const CLayerTable& ipa, const CLayerTable& words, uint32_t rate,
                                            QString* error)
{
    std::vector<STRESSGROUP> groups;
    QString start, lastEnd;
    int wordIndex = 0;
    for (int i = 0; i < ipa.GetSize(); ++i) {
        const QString& text = ipa[i].text;
        if (text.isEmpty())
            continue;
        // A pause moves the start of the next group to the pause's end, so the silence is not part
        // of the group.
        if (text.contains(u'_')) {
            start = ipa[i].end;
            continue;
        }
        const QString digit = StressDigit(text);
        if (digit.isEmpty())
            continue;
        const int k = FindCoveringItemTolerant(ipa, i, words, wordIndex, rate, error);
        if (k >= 0) {
            // The search resumes at the same word, not the one after it, so two stress items
            // inside one word are both placed.
            wordIndex = k;
            lastEnd = words[k].end;
        }
        // Pushed even when no word was found. Such a group carries the end of the last word placed
        // and is the last one in the list.
        groups.push_back({start, lastEnd, digit});
        if (k < 0)
            break;
        start = lastEnd;
    }
    return groups;
}

QString StressGroupReportText(const std::vector<STRESSGROUP>& groups)
{
    QString text;
    for (const STRESSGROUP& g : groups)
        text += g.start + u' ' + g.end + u' ' + g.stress + QStringLiteral("\r\n");
    return text;
}

QString BuildGrammarFromLayers(const CLayerTable& ipa, const CLayerTable& categories, uint32_t rate)
{
    QString grammar;
    int search = 1, first = 1;
    for (int i = 0; i < ipa.GetSize(); ++i) {
        if (!IsStressItem(ipa[i].text))
            continue;
        const int k = FindCoveringLayerItem(ipa, i, categories, search, rate);
        if (k < 0)
            break;
        QString joined;
        for (int c = first; c <= k; ++c)
            joined += categories[c].text;
        joined.remove(u'_');
        const QString pattern = u'/' + joined + u'/';
        // The slashes keep the duplicate test exact: "/NOM/" is not found inside "/DETNOM/", so
        // the shorter pattern is still added.
        if (!joined.isEmpty() && !grammar.contains(pattern))
            grammar += pattern + u'\n';
        // The search may find item k again while the next pattern starts after it. A second stress
        // in the same item therefore gives an empty pattern, which is not added.
        search = k;
        first = k + 1;
    }
    return grammar;
}
