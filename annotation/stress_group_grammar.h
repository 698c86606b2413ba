#pragma once
// Stress groups against the grammar of category patterns: the category of each word of a group
// chosen so that the group's pattern ("/" + the categories written together + "/") is a line of the
// grammar, the stress-group report, and a grammar built from an annotated category layer.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "layers/table_item.h"

constexpr int kMaxGroupWords = 10;
// Bound of one group's search: beyond this many tested combinations the group is left unmatched.
constexpr int64_t kMaxCombinationTests = 200000;

struct CategoryMatch {
    bool matched = false;
    bool capped = false;   // the search stopped at kMaxCombinationTests
    QStringList categories; // one per word when matched
    int64_t tests = 0;
};

// The first combination, first word varying slowest, whose pattern the grammar contains. A word
// with no candidate adds nothing to the pattern. Branches whose pattern so far the grammar does not
// contain are not followed (no completion of them can be found either).
CategoryMatch MatchCategoryCombination(const std::vector<QStringList>& candidates, const QString& grammar,
                                       int64_t maxTests = kMaxCombinationTests);

// What the category matching changed and what it has to say.
struct GrammarMatchResult {
    int groups = 0;
    int matchedGroups = 0;
    int changedItems = 0;
    QStringList messages; // groups whose search was cut short
};
// Words are looked up by `lookup` (an empty list: the word is not in the lexicon, "NOM"). Each
// group whose combination matched writes its categories into the category items from the group's
// first one on; an unmatched group leaves them as they were. `cancelled` is asked between groups.
GrammarMatchResult MatchStressGroupsToGrammar(const CLayerTable& ipa, const CLayerTable& words, CLayerTable& categories,
                                              const std::function<QStringList(const QString&)>& lookup,
                                              const QString& grammar, uint32_t rate,
                                              const std::function<bool()>& cancelled = {});

struct STRESSGROUP {
    QString start;
    QString end;
    QString stress;
};
// The groups of the report and, when a word could not be placed, the message to show.
std::vector<STRESSGROUP> ExportStressGroups(const CLayerTable& ipa, const CLayerTable& words, uint32_t rate,
                                            QString* error = nullptr);
// The report text: "start end stress" per group, CRLF after each.
QString StressGroupReportText(const std::vector<STRESSGROUP>& groups);
// The grammar of the category layer: one pattern per distinct category sequence, line-feed ended.
// An empty pattern ("//") is never added.
QString BuildGrammarFromLayers(const CLayerTable& ipa, const CLayerTable& categories, uint32_t rate);
