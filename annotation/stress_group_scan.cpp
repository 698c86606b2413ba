/*
 * Gets the IPA, word and category layers ready for the stress-group scan and answers its questions
 * about words, vowels and highlights. NormaliseStressLayers edits the tables in place; the other
 * public functions only read what they are given and keep nothing between calls. Layer times are
 * text in seconds, so they are turned into samples before they are measured against each other. A
 * pause is an item whose text is "_", which is how the helpers see that one is already there.
 */
#include "annotation/stress_group_scan.h"

#include "annotation/stress_group_layers.h"
#include "app/time_format.h"

#include <cstdlib>

bool IsStressCategory(const QString& c)
{
    return c == u"ADJ" || c == u"ADV" || c == u"AUX" || c == u"NOM" || c == u"VER";
}

QString ChooseWordCategory(const QStringList& previous, const QStringList& current, const QStringList& next,
                           const QString& grammar)
{
    if (current.size() == 1)
        return current.front();
    if (current.isEmpty())
        return {};
    // With previous A and B, current X and Y, next N and a grammar holding /AYN/ and /BXN/, the
    // result is Y: A is tried with X and Y before B is tried. An empty neighbour list leaves
    // nothing to try.
    for (const QString& p : previous)
        for (const QString& c : current)
            for (const QString& x : next)
                if (grammar.contains(u'/' + p + c + x + u'/'))
                    return c;
    return {};
}

StressedVowel FindStressedVowel(const CLayerTable& words, int word, const CLayerTable& ipa, int start, uint32_t rate,
                                const std::function<bool(const QString&)>& isVowel)
{
    StressedVowel r;
    if (word < 0 || word >= words.GetSize())
        return r;
    const int64_t ws = LayerTimeToSample(words[word].start, rate);
    const int64_t we = LayerTimeToSample(words[word].end, rate);
    // A fiftieth of a second, 441 samples at 22050 Hz.
    const int64_t tol = rate / 50;
    int current = -1, previous = -1;
    for (int j = std::max(0, start); j < ipa.GetSize(); ++j) {
        const int64_t s = LayerTimeToSample(ipa[j].start, rate);
        const int64_t e = LayerTimeToSample(ipa[j].end, rate);
        if (s >= ws - tol && e <= we + tol && isVowel && isVowel(ipa[j].text)) {
            previous = current;
            current = j;
            ++r.vowels;
        }
        // The item that ends with the word closes the search once a vowel was found.
        if (current >= 0 && std::abs(e - we) < tol) {
            // With vowels at items 4 and 7 and a schwa in 7, item 4 is chosen; a lone schwa is
            // kept.
            const int chosen = ipa[current].text.contains(QChar(0x0259)) && r.vowels > 1 && previous >= 0 ? previous
                                                                                                           : current;
            r.index = chosen;
            r.start = LayerTimeToSample(ipa[chosen].start, rate);
            r.end = LayerTimeToSample(ipa[chosen].end, rate);
            return r;
        }
    }
    // No item closed the search: index stays -1, though vowels may be above zero.
    return r;
}

namespace {

TABLEITEM Pause(const TABLEITEM& model, const QString& start, const QString& end)
{
    TABLEITEM t = model;
    t.text = QStringLiteral("_");
    t.start = start;
    t.end = end;
    return t;
}

void LeadingPause(CLayerTable& t)
{
    if (t.IsEmpty() || t[0].text == u"_")
        return;
    // Compared as text: an item starting at "0.000" becomes the pause itself, while one starting
    // at "0.120" gets a pause from 0.000 to 0.120 before it.
    if (t[0].start == u"0.000")
        t[0].text = QStringLiteral("_");
    else
        t.InsertAt(0, Pause(t[0], QStringLiteral("0.000"), t[0].start));
}

void TrailingPause(CLayerTable& t)
{
    if (t.IsEmpty() || t[t.GetSize() - 1].text == u"_")
        return;
    const TABLEITEM last = t[t.GetSize() - 1];
    // An end of "1.250" gives 1550 ms.
    const uint32_t end = SecondsToMilliseconds(ReadDecimalNumber(last.end)) + 300;
    t.Add(Pause(last, last.end, FormatMilliseconds(end)));
}

void NoDoubledPauses(CLayerTable& t)
{
    const int n = t.GetSize();
    if (n >= 2 && t[n - 1].text == u"_" && t[n - 2].text == u"_")
        t.RemoveAt(n - 1);
    // The size is read again: of a table of two pauses one is left by now, and it must stay.
    if (t.GetSize() >= 2 && t[0].text == u"_" && t[1].text == u"_")
        t.RemoveAt(0);
}

} // namespace

void NormaliseStressLayers(CLayerTable& ipa, CLayerTable& words, CLayerTable& categories)
{
    LeadingPause(ipa);
    LeadingPause(words);
    // The copy takes the words' leading pause but not yet their trailing one. Both arguments may
    // be one table; the address checks keep NoDoubledPauses from running on it twice and taking a
    // further pause.
    if (categories.IsEmpty() && &categories != &words)
        categories.Copy(words);
    LeadingPause(categories);
    TrailingPause(words);
    if (&categories != &words)
        TrailingPause(categories);
    NoDoubledPauses(ipa);
    NoDoubledPauses(words);
    if (&categories != &words)
        NoDoubledPauses(categories);
}

double MeanStressInterval(const std::vector<HIGHLIGHT>& highlights, int index, uint32_t rate, int& count)
{
    count = 0;
    if (index <= 0 || size_t(index) > highlights.size() || rate == 0)
        return 0.0;
    int from = 0;
    for (int k = index - 1; k >= 0; --k)
        if (highlights[size_t(k)].Name == u"250") {
            from = k + 1;
            break;
        }
    auto centre = [&](int k) {
        return (int64_t(highlights[size_t(k)].StartIndex) + highlights[size_t(k)].EndIndex) / 2;
    };
    int64_t sum = 0;
    // Centres 1000, 3000 and 7000 at rate 1000 give 6000 over 2 intervals, 3.0 s; with the first
    // named "250", 4000 over 1, 4.0 s.
    for (int k = from; k + 1 <= index - 1; ++k) {
        sum += centre(k + 1) - centre(k);
        ++count;
    }
    return count ? double(sum) / (double(rate) * count) : 0.0;
}

bool IsStressScanHighlight(const HIGHLIGHT& h)
{
    return (h.Name == u"250" || h.Name == u"GLI" || IsStressCategory(h.Name)) && h.FZeroWidth == 12 && h.FZeroOn == 1;
}
