/*
 * Finds syllables in a sound and rates how strongly each stands out. In the automatic path
 * SampleProminenceSteps fills an array of Fo and intensity steps, from which
 * DetectProminentSyllables picks and scores nuclei; in the path with marks ScoreMarkedSyllables
 * makes one syllable per gap between marks. Both end in RankSyllables, so v.rank holds a
 * percentage fit for ProminenceClassOf only after that call. ProminenceHighlights and
 * ProminenceNuclei read the finished result.
 */
#include "annotation/prominence.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "annotation/stress_group_layers.h"
#include "display/screen_columns.h"

namespace {

constexpr COLORREF Rgb(int r, int g, int b)
{
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}

// Root of the sum of the squared scores: 3 and 4 with three zeros give 5, and a score's sign has
// no effect. The squares are taken in double because they can overflow int, and the cap is needed
// since several scores near the int limit give a root above it.
int CombinedScore(const SHIFTVOWEL& v)
{
    const double sum = double(v.diffDurScore) * v.diffDurScore + double(v.durationScore) * v.durationScore +
                       double(v.diffFoScore) * v.diffFoScore + double(v.slopeScore) * v.slopeScore +
                       double(v.intensityScore) * v.intensityScore;
    return int(std::min(std::sqrt(sum), 2147483647.0));
}

// Scores are computed in 64 bits and saturate here instead of wrapping, so a huge score still
// ranks as huge.
int ClampInt(int64_t v)
{
    return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

int ProminenceClassOf(int p)
{
    // The limits are exclusive: 80 is still blue, 81 is red, and 0 falls through to grey.
    if (p > 80)
        return PROMINENCE_RED;
    if (p > 60)
        return PROMINENCE_BLUE;
    if (p > 40)
        return PROMINENCE_TURQ;
    if (p > 20)
        return PROMINENCE_GREEN;
    return PROMINENCE_GREY;
}

COLORREF ProminenceClassColour(int cls)
{
    switch (cls) {
    case PROMINENCE_RED: return Rgb(255, 0, 0);
    case PROMINENCE_BLUE: return Rgb(0, 0, 255);
    case PROMINENCE_TURQ: return Rgb(0, 255, 255);
    case PROMINENCE_GREEN: return Rgb(0, 255, 0);
    default: return Rgb(192, 192, 192);
    }
}

bool SampleProminenceSteps(IColumnAnalysis& analysis, int step, int frameSize, std::vector<SHIFTVALUE>& steps,
                           const std::function<bool(int percent)>& progress)
{
    steps.clear();
    const uint32_t frames = analysis.SampleFrames();
    // BeginPass stands last in the chain, so a pass is opened only when the other conditions hold.
    if (step <= 0 || frameSize <= 0 || !analysis.HasSound() || frames == 0 || !analysis.BeginPass())
        return false;
    const uint32_t rate = analysis.SampleRate();
    // One entry per multiple of step. The loop skips entry 0 and stops where a frame no longer
    // fits, so entry 0 and the last ones keep zeros; their zero Fo bars them from becoming nuclei.
    steps.assign(size_t(frames / uint32_t(step)) + 1, SHIFTVALUE{});
    const int delay = std::max(0, analysis.SmoothingDelay());
    bool stopped = false;
    for (int64_t pos = step; pos < int64_t(frames) - frameSize; pos += step) {
        const size_t index = size_t(pos / step);
        int intensity = 0, zc = 0, method = 0;
        const TRACKINGSELECTION record = analysis.SettingsAt(uint32_t(pos));
        const int fo = analysis.ComputeFZeroAtPosition(int(pos), intensity, zc, record, method);
        SHIFTVALUE& s = steps[index];
        s.position = int(pos);
        s.rate = int(rate);
        s.fo = fo;
        s.intensity = intensity;
        // The smoothing chain gives its value `delay` steps late.
        const int smoothed = analysis.PushSmoothingValue(fo);
        // With a delay of 3 the value returned at step 10 belongs to step 7. The guard keeps the
        // unsigned index from wrapping during the first steps.
        if (index >= size_t(delay))
            steps[index - size_t(delay)].foSmoothed = smoothed;
        // Stopping leaves by break, not return, so that EndPass still closes the pass.
        if (progress && index % 64 == 0 && !progress(int(pos * 100 / frames))) {
            stopped = true;
            break;
        }
    }
    analysis.EndPass();
    if (stopped)
        steps.clear();
    return !stopped;
}

ProminenceResult DetectProminentSyllables(std::vector<SHIFTVALUE>& steps, int step, uint32_t rate,
                                          const PROMINENCEWEIGHTS& w, const PhoneLayer& phones)
{
    ProminenceResult result;
    const int f = int(steps.size());
    if (f == 0 || step <= 0 || rate == 0)
        return result;
    int64_t sumI = 0;
    for (const SHIFTVALUE& s : steps)
        sumI += s.intensity;
    const int meanI = int(sumI / f);
    const int64_t perMs = int64_t(step) * 1000;
    // Times turned into steps: F is 50 ms, Q 25 ms and G half of 300 ms. At 44100 Hz with a step
    // of 256 they are 8, 4 and 25. F must be at least 1, or a step would be compared with itself
    // below and the boundary walk could start before the array.
    const int F = std::max<int>(1, int(int64_t(rate) * 50 / perMs));
    const int Q = int(int64_t(rate) * 25 / perMs);
    const int G = int(int64_t(rate) * 300 / perMs) / 2;
    auto I = [&](int i) { return steps[size_t(i)].intensity; };
    int phoneFrom = 0;

    for (int i = F; i < f - F;) {
        SHIFTVALUE& s = steps[size_t(i)];
        // Strictly louder than F steps before but only as loud as F steps after, so a level
        // stretch is taken at its early side. The loop limits keep both neighbours inside the
        // array; with 2 * F steps or fewer there are no nuclei.
        if (!(I(i) > meanI && I(i - F) < I(i) && I(i) >= I(i + F) && s.fo != 0)) {
            ++i;
            continue;
        }
        // The syllable's boundaries: the intensity falls away from the nucleus by less than 6 dB.
        int k = i - 1;
        // The step beside the nucleus is taken untested; further ones must not rise again, must
        // stay above the mean and lie within G steps. foLeft is overwritten on the way, so it ends
        // as the outermost positive smoothed Fo.
        for (;;) {
            if (steps[size_t(k)].foSmoothed > 0)
                s.foLeft = steps[size_t(k)].foSmoothed;
            if (k - 1 > i - G && k - 1 >= 0 && I(k - 1) <= I(k) && I(k - 1) > I(i) - 6 && I(k - 1) > meanI)
                --k;
            else
                break;
        }
        int l = i + 1;
        for (;;) {
            if (steps[size_t(l)].foSmoothed > 0)
                s.foRight = steps[size_t(l)].foSmoothed;
            if (l + 1 < i + G && l + 1 < f && I(l + 1) <= I(l) && I(l + 1) > I(i) - 6 && I(l + 1) > meanI)
                ++l;
            else
                break;
        }
        s.isNucleus = 1;
        // U is the previous nucleus, or 0 when there is none. The search reads the flags in steps,
        // so these must come in cleared, as SampleProminenceSteps leaves them.
        int U = 0;
        for (int j = i - 1; j >= 1; --j)
            if (steps[size_t(j)].isNucleus) {
                U = j;
                break;
            }
        int64_t diffDur = int64_t(i - U) * w.DiffDur;
        // Half the weight per millisecond: 20 steps of 256 samples at 44100 Hz last 116 ms, so a
        // weight of 2 scores 116.
        int64_t duration = int64_t(l - k) * (int64_t(w.Duration) * 1000 / 2) * step / rate;
        ProminenceSyllable syl;
        // A phone of the "pho" layer enclosing the nucleus gives the duration and the vowel span.
        if (phones.table) {
            const int64_t t = int64_t(i) * step * 1000 / rate;
            // Nuclei and phones both run forward in time, so the search resumes after the last
            // phone used. A phone therefore serves one nucleus at most, and a second nucleus
            // inside it keeps the duration from its intensity boundaries.
            for (int p = phoneFrom; p < phones.table->GetSize(); ++p) {
                const TABLEITEM& item = (*phones.table)[p];
                const int64_t ps = int64_t(LayerTimeToSample(item.start, 1000));
                const int64_t pe = int64_t(LayerTimeToSample(item.end, 1000));
                if (ps < t && t < pe) {
                    duration = pe - ps;
                    if (phones.isVowel && phones.isVowel(item.text)) {
                        syl.phoneVowel = true;
                        syl.vowelStart = uint32_t(ps * rate / 1000);
                        syl.vowelEnd = uint32_t(pe * rate / 1000);
                    }
                    phoneFrom = p + 1;
                    break;
                }
            }
        }
        const SHIFTVALUE& u = steps[size_t(U)];
        int64_t diffFo = s.foSmoothed > 0 && u.foSmoothed > 0 ? int64_t(std::abs(s.foSmoothed - u.foSmoothed)) * w.DiffFZero : 0;
        const int64_t slope = s.foLeft >= 1 && s.foRight >= 1 ? int64_t(std::abs(s.foLeft - s.foRight)) * w.FZero : 0;
        int64_t intensity = int64_t(std::abs(I(i) - I(U))) * w.Intensity * 2;
        // Without a previous nucleus U points at step 0, which is no syllable, so every score that
        // compares with it is dropped. After a gap above 500 ms (87 steps of 256 at 44100 Hz) only
        // the distance still counts.
        if (U == 0) {
            diffDur = intensity = diffFo = 0;
        } else if (int64_t(i - U) * step * 1000 / rate > 500) {
            intensity = diffFo = 0;
        }
        s.diffDurScore = ClampInt(diffDur);
        s.durationScore = ClampInt(duration);
        s.diffFoScore = ClampInt(diffFo);
        s.slopeScore = ClampInt(slope);
        s.intensityScore = ClampInt(intensity);
        syl.v = {int(int64_t(i) * step), s.foSmoothed, I(i), s.diffDurScore, s.durationScore, s.diffFoScore,
                 s.slopeScore, s.intensityScore, 0, 0, 0};
        if (!syl.phoneVowel) {
            syl.vowelStart = uint32_t(std::max<int64_t>(0, int64_t(step) * (i + Q - 1)));
            syl.vowelEnd = uint32_t(int64_t(step) * (i + Q + 1));
        }
        syl.syllableStart = uint32_t(int64_t(step) * k);
        syl.syllableEnd = uint32_t(int64_t(step) * l);
        result.syllables.push_back(syl);
        // Skips the next F steps, so two nuclei lie at least F + 1 steps apart.
        i += F + 1;
    }
    // The distance score measures the way to the next nucleus.
    for (size_t n = 0; n < result.syllables.size(); ++n)
        result.syllables[n].v.diffDurScore =
            n + 1 < result.syllables.size() ? result.syllables[n + 1].v.diffDurScore : 0;
    // Has to follow the shift above, since the distance score is part of the sum.
    for (ProminenceSyllable& syl : result.syllables)
        syl.v.score = CombinedScore(syl.v);
    RankSyllables(result.syllables, false);
    for (const ProminenceSyllable& syl : result.syllables)
        if (const int cls = ProminenceClassOf(syl.v.rank); cls < 4)
            ++result.classCounts[size_t(cls)];
    return result;
}

ProminenceResult ScoreMarkedSyllables(const std::vector<uint32_t>& marks, uint32_t rate, const PROMINENCEWEIGHTS& w,
                                      const std::function<void(uint32_t sample, int& fo, int& intensity)>& measure)
{
    ProminenceResult result;
    if (marks.size() < 2 || rate == 0 || !measure)
        return result;
    for (size_t m = 0; m + 1 < marks.size(); ++m) {
        const uint32_t d = marks[m], g = marks[m + 1];
        int foD = 0, iD = 0, foG = 0, iG = 0, foC = 0, iC = 0;
        measure(d, foD, iD);
        measure(g, foG, iG);
        // Added in 64 bits, as two late marks can exceed 32 bits together.
        const uint32_t c = uint32_t((uint64_t(d) + g) / 2);
        measure(c, foC, iC);
        ProminenceSyllable syl;
        syl.v.position = int(c);
        syl.v.fo = foC;
        syl.v.intensity = (iD + iG) / 2;
        // Relies on ascending marks; a span of 11025 samples at 44100 Hz with a weight of 2 scores
        // 500.
        const int64_t span = int64_t(g) - int64_t(d);
        syl.v.durationScore = ClampInt(uint32_t(span * w.Duration * 1000 / rate));
        syl.v.slopeScore = ClampInt(int64_t(std::abs(foG - foD)) * w.FZero);
        const uint32_t half = rate * 10 / 1000;
        syl.vowelStart = syl.syllableStart = c > half ? c - half : 0;
        syl.vowelEnd = syl.syllableEnd = c + half;
        result.syllables.push_back(syl);
    }
    // Only duration and slope are scored here, and v.score is not filled: RankSyllables works it
    // out inside each window.
    RankSyllables(result.syllables, true);
    for (const ProminenceSyllable& syl : result.syllables)
        if (const int cls = ProminenceClassOf(syl.v.rank); cls < 4)
            ++result.classCounts[size_t(cls)];
    return result;
}

void RankSyllables(std::vector<ProminenceSyllable>& syllables, bool perWindowScores)
{
    const size_t count = syllables.size();
    constexpr size_t kWindow = 7;
    if (count >= kWindow) {
        for (size_t s = 0; s + kWindow <= count; ++s) {
            std::array<std::pair<int, size_t>, kWindow> window; // {score, syllable}
            for (size_t k = 0; k < kWindow; ++k) {
                const SHIFTVOWEL& v = syllables[s + k].v;
                const int score = perWindowScores ? (v.fo == 0 ? 0 : CombinedScore(v)) : v.score;
                window[k] = {score, s + k};
            }
            // Highest score first. Equal scores keep their time order, so the earlier syllable
            // gets the better place.
            std::stable_sort(window.begin(), window.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
            for (size_t place = 0; place < kWindow; ++place)
                if (window[place].second == s + kWindow - 1) {
                    // A syllable enters as the last of its first window and starts from its place
                    // there; the loop below adds the same place again. Third place gives 5, then
                    // 10 over 2 windows.
                    syllables[s + kWindow - 1].v.rank = int(kWindow - place);
                    syllables[s + kWindow - 1].v.windows = 1;
                }
            for (size_t place = 0; place < kWindow; ++place) {
                SHIFTVOWEL& v = syllables[window[place].second].v;
                v.rank += int(kWindow - place);
                v.windows += 1;
            }
        }
    }
    int64_t max = 0;
    std::vector<int64_t> ranks(count);
    for (size_t n = 0; n < count; ++n) {
        const SHIFTVOWEL& v = syllables[n].v;
        // Dividing by the number of windows makes syllables near the ends, which lie in fewer
        // windows, comparable with the rest. Fewer than seven syllables form no window, so their
        // plain scores are compared instead.
        ranks[n] = v.windows == 0 ? int64_t(v.score) * 100 : int64_t(v.rank) * 100 / v.windows;
        max = std::max(max, ranks[n]);
    }
    // Percentage of the best value: an average place of 4 against a best of 7 gives 400 and 700,
    // hence 57, turquoise. The test on max avoids a division by zero.
    for (size_t n = 0; n < count; ++n)
        syllables[n].v.rank = max > 0 ? int(100 * ranks[n] / max) : 0;
}

std::vector<HIGHLIGHT> ProminenceHighlights(const ProminenceResult& r, bool vowelMode, bool marks, uint32_t rate)
{
    std::vector<HIGHLIGHT> out;
    for (const ProminenceSyllable& syl : r.syllables) {
        HIGHLIGHT h;
        const bool vowel = vowelMode && !marks;
        h.Name = vowel ? QStringLiteral("Vowel") : QStringLiteral("Syllabe");
        h.StartIndex = int32_t(vowel || marks ? syl.vowelStart : syl.syllableStart);
        h.EndIndex = int32_t(vowel || marks ? syl.vowelEnd : syl.syllableEnd);
        // Cuts to whole milliseconds: sample 66150 at 44100 Hz reads "1.500". A rate of 0 gives
        // "0.000".
        auto time = [rate](uint32_t p) {
            const uint64_t ms = rate ? uint64_t(p) * 1000 / rate : 0;
            return QString::asprintf("%u.%03u", unsigned(ms / 1000), unsigned(ms % 1000));
        };
        h.StartTime = time(uint32_t(h.StartIndex));
        h.EndTime = time(uint32_t(h.EndIndex));
        h.IntensityColor = Rgb(43, 24, 244);
        h.SpectroColor = Rgb(43, 24, 244);
        if (!marks) {
            h.FZeroWidth = 4;
            h.FZeroColor = Rgb(0, 0, 255);
            h.WaveColor = Rgb(255, 0, 0);
        }
        h.BackgroundOn = 1;
        h.BackgroundColor = ProminenceClassColour(ProminenceClassOf(syl.v.rank));
        out.push_back(h);
    }
    return out;
}

int ClearProminenceHighlights(std::vector<HIGHLIGHT>& highlights)
{
    const auto before = highlights.size();
    // The name is the only test, so these two strings must match those set in
    // ProminenceHighlights, and a highlight given such a name by other means goes too.
    std::erase_if(highlights, [](const HIGHLIGHT& h) { return h.Name == u"Vowel" || h.Name == u"Syllabe"; });
    highlights.shrink_to_fit();
    return int(before - highlights.size());
}

std::vector<uint32_t> ProminenceNuclei(const ProminenceResult& r)
{
    std::vector<uint32_t> nuclei;
    // Without a vowel phone this middle lies Q steps after the intensity nucleus, not on it.
    for (const ProminenceSyllable& syl : r.syllables)
        nuclei.push_back(uint32_t((uint64_t(syl.vowelStart) + syl.vowelEnd) / 2));
    return nuclei;
}
