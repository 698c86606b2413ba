/*
 * Turns rows of contour samples into one score per item, then writes the scores to layer 2 and
 * picks the segments to highlight. Scoring takes fixed-size blocks of rows and combines duration,
 * Fo movement, curvature and intensity change. Applying the scores needs layer 1 filled
 * beforehand, because its labels decide which patterns are pauses, where a stretch ends and how
 * many highlights it gets. Layer 0 is read only for the syllable count.
 */
#include "statistics/contour_pattern_scoring.h"

#include <algorithm>
#include <cmath>

#include "app/time_format.h"
#include "layers/table_item.h"

namespace {

// Mean of the Fo values above 60 Hz among rows [from, to); 0 when there is none.
double VoicedMean(const std::vector<STATVALUE>& rows, size_t from, size_t to)
{
    double sum = 0;
    int count = 0;
    for (size_t k = from; k < to; ++k) {
        if (rows[k].fzero > 60) {
            sum += rows[k].fzero;
            ++count;
        }
    }
    return count == 0 ? 0.0 : sum / count;
}

QString SampleTimeText(int32_t sample, uint32_t rate)
{
    return FormatMilliseconds(rate == 0 ? 0 : uint32_t(uint64_t(uint32_t(sample)) * 1000 / rate));
}

bool HasAny(const QString& text, const char* chars)
{
    for (const char* c = chars; *c; ++c) {
        if (text.contains(QLatin1Char(*c)))
            return true;
    }
    return false;
}

} // namespace

std::vector<FZEROPATTERN> ScoreContourPatterns(const std::vector<STATVALUE>& rows, int samplesPerItem,
                                               const PatternScoreWeights& weights)
{
    std::vector<FZEROPATTERN> patterns;
    if (samplesPerItem <= 0)
        return patterns;
    const size_t n = size_t(samplesPerItem);
    // Integer division drops an incomplete last block: 10 rows at 4 per item give 2 items.
    const size_t items = rows.size() / n;
    patterns.resize(items);
    // Scoring starts at block 1; entry 0 stays as resize made it, so an index in the result is
    // still the block number.
    for (size_t g = 1; g < items; ++g) {
        const size_t h = g * n;
        FZEROPATTERN& p = patterns[g];
        p.name = rows[h].type;
        p.firstSample = rows[h].sample;
        p.lastSample = rows[h + n - 1].sample;
        p.duration = rows[h].duration;
        p.durationText = rows[h].durationText;
        p.samplesPerItem = samplesPerItem;
        p.itemIndex = p.itemIndex2 = int32_t(g);
        const double dI = std::abs(double(rows[h + n - 1].intensity) - rows[h].intensity) * 20.0;
        // The halves meet at n / 2, so with an odd count the second half holds the extra row: 5
        // rows split into 2 and 3.
        const double m1 = VoicedMean(rows, h, h + n / 2);
        const double m2 = VoicedMean(rows, h + n / 2, h + n);
        const double dF = std::abs(m2 - m1) * 100.0;
        double curvature = 0;
        bool unvoiced = false;
        for (size_t k = h; k < h + n; ++k)
            unvoiced = unvoiced || rows[k].fzero == 0;
        if (!unvoiced && n >= 3) {
            std::vector<double> d1(n - 1);
            for (size_t j = 0; j + 1 < n; ++j)
                d1[j] = double(rows[h + j].fzero) - rows[h + j + 1].fzero;
            double sum = 0;
            // The sum telescopes to the first difference minus the last. Fo 100, 110, 130, 135
            // gives differences -10, -20, -5, a sum of -5 and a curvature of 2000. A single row
            // with Fo 0 leaves the curvature at 0.
            for (size_t j = 0; j + 2 < n; ++j)
                sum += d1[j] - d1[j + 1];
            curvature = std::abs(sum) * 400.0;
        }
        // Without a voiced half the score is 0, whatever the duration and intensity would add.
        if (m1 == 0 && m2 == 0) {
            p.score = 0;
            continue;
        }
        const double dur = p.duration;
        const double total = weights.duration * dur * dur + weights.fzero * dF * dF +
                             weights.derivee * curvature * curvature + 10.0 * weights.intensity * dI * dI;
        // Square root of the weighted squares, cut to a whole number: terms of 90000 and 160000
        // give 500. The limit is applied before the cast because converting a double outside the
        // int32_t range is undefined.
        p.score = int32_t(std::min(std::trunc(std::sqrt(std::max(0.0, total))), double(INT32_MAX)));
    }
    return patterns;
}

PatternScoringResult ApplyPatternScores(const std::vector<FZEROPATTERN>& patterns, CLayerBank& layers,
                                        uint32_t rate)
{
    PatternScoringResult result;
    const CLayerTable& layer1 = layers[1];
    CLayerTable& layer2 = layers[2];
    layer2.RemoveAll();
    const double r = rate == 0 ? 1.0 : double(rate);
    for (const FZEROPATTERN& p : patterns) {
        const double s = double(uint32_t(p.firstSample)) / r, e = double(uint32_t(p.lastSample)) / r;
        bool pause = false;
        for (const TABLEITEM& seg : layer1.Items()) {
            // Both ends must agree within 10 ms, since the layer's times are read back from text
            // while the pattern's come from samples.
            if (std::abs(ReadTimeText(seg.start) - s) <= 0.01 &&
                std::abs(ReadTimeText(seg.end) - e) <= 0.01 && HasAny(seg.text, "z_")) {
                pause = true;
                break;
            }
        }
        if (pause)
            continue;
        TABLEITEM item;
        item.layer = 2;
        item.channel = QStringLiteral("M");
        item.start = SampleTimeText(p.firstSample, rate);
        item.end = SampleTimeText(p.lastSample, rate);
        item.duration = p.durationText;
        item.tag = p.name;
        item.text = QString::number(uint32_t(p.score));
        // The ranking below compares this number; as text, "90" would sort above "100".
        item.reserved1 = p.score;
        layer2.Add(item);
        ++result.segmentsWritten;
    }

    // Ranking: highest score first; equal scores keep layer order.
    std::vector<TABLEITEM> ranked(layer2.Items());
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const TABLEITEM& a, const TABLEITEM& b) { return a.reserved1 > b.reserved1; });

    // A stretch runs from the first segment after the previous stretch to the next segment whose
    // label holds "_". The marked segments in it set how many of the best-scored candidates are
    // highlighted: two marks with scores 500, 300 and 200 inside highlight 500 and 300.
    int prominent = 0;
    bool stretchOpen = false;
    double stretchStart = 0;
    for (const TABLEITEM& seg : layer1.Items()) {
        const bool marked = HasAny(seg.text, "pP");
        if (!stretchOpen) {
            stretchStart = ReadTimeText(seg.start);
            stretchOpen = true;
        }
        // This test comes before the one for "_", so a label holding both is counted and does not
        // close the stretch. Marks after the last "_" produce no highlight.
        if (marked) {
            ++prominent;
            continue;
        }
        if (!seg.text.contains(u'_'))
            continue;
        const double stretchEnd = ReadTimeText(seg.end);
        int made = 0;
        for (const TABLEITEM& cand : ranked) {
            if (made >= prominent)
                break;
            const double cs = ReadTimeText(cand.start), ce = ReadTimeText(cand.end);
            // A candidate must lie wholly inside the stretch; one that crosses a boundary is
            // passed over and the next in rank is tried.
            if (cs >= stretchStart && ce <= stretchEnd) {
                result.highlights.push_back(
                    {cand.text, int32_t(TimeToSample(cs, rate)), int32_t(TimeToSample(ce, rate))});
                ++made;
            }
        }
        prominent = 0;
        stretchOpen = false;
    }
    for (const TABLEITEM& seg : layers[0].Items()) {
        if (!HasAny(seg.text, "z@$!%*_"))
            ++result.syllables;
    }
    return result;
}
