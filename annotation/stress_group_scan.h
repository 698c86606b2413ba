#pragma once
// Pieces of the stress-group scan over the IPA, word and category layers: the categories that carry
// stress, the category of a word chosen from its neighbours' candidates against the grammar, the
// stressed vowel of a word, the layers' leading and trailing pauses, the mean interval between
// stresses, and the highlights the scan makes (told apart from the user's).
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "annotation/highlight.h"
#include "layers/table_item.h"

// "ADJ", "ADV", "AUX", "NOM" or "VER", exactly.
bool IsStressCategory(const QString& category);
// The current word's category: its only candidate; else the first current candidate c for which the
// grammar holds "/" + p + c + x + "/" (previous candidate p outer, next candidate x inner); else "".
QString ChooseWordCategory(const QStringList& previous, const QStringList& current, const QStringList& next,
                           const QString& grammar);
struct StressedVowel {
    int index = -1; // in the IPA layer; -1 when no vowel ends with the word
    uint32_t start = 0, end = 0;
    int vowels = 0; // vowels of the word
};
// The word's last vowel (its last but one when the last is a schwa after another vowel), searched
// from IPA item `start` on within 20 ms of the word's ends.
StressedVowel FindStressedVowel(const CLayerTable& words, int word, const CLayerTable& ipa, int start, uint32_t rate,
                                const std::function<bool(const QString&)>& isVowel);
// The layers made ready for the scan: a leading pause "_" on the IPA and word layers (and on the
// category layer, which becomes a copy of the word layer when empty), a trailing pause of 0.3 s on
// the word and category layers, and no doubled pause at either end.
void NormaliseStressLayers(CLayerTable& ipa, CLayerTable& words, CLayerTable& categories);
// Mean distance in seconds between the centres of the highlights before `index`, back to the last
// "250" one (exclusive) or the first; count gets the number of intervals. 0 when there is none.
double MeanStressInterval(const std::vector<HIGHLIGHT>& highlights, int index, uint32_t rate, int& count);
// A highlight of the scan: named "250", "GLI" or a stress category, with its Fo mark of width 12.
bool IsStressScanHighlight(const HIGHLIGHT& h);
