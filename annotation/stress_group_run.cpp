/*
 * Scans the words in time order, finds the stressed vowel of each and turns it into a highlight or
 * a contour. The layers are first normalised, sorted and, where needed, the category layer is
 * rebuilt, since the word loop pairs words and categories by index. Every new highlight is checked
 * against the one before it, which may remove, insert or recolour a stress. Resolving close
 * contours is a separate pass over segment items, which takes its glissando measure from the
 * caller.
 */
#include "annotation/stress_group_run.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "annotation/contours.h"
#include "annotation/stress_group_layers.h"
#include "annotation/stress_group_scan.h"

namespace {

// Red goes in the lowest byte: (247, 188, 122) gives 0x7ABCF7.
constexpr COLORREF Rgb(int r, int g, int b)
{
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}

// Milliseconds are truncated, not rounded: sample 20007 at 16000 Hz gives "1.250".
QString SampleTimeText(int64_t position, uint32_t rate)
{
    if (rate == 0 || position < 0)
        return QStringLiteral("0.000");
    return QString::asprintf("%u.%03u", unsigned(position / rate), unsigned(position * 1000 / rate % 1000));
}

// The indices are stored signed but read as unsigned, so positions above 2^31 stay positive; the
// sum is made in 64 bits.
int64_t Centre(const HIGHLIGHT& h)
{
    return (int64_t(uint32_t(h.StartIndex)) + uint32_t(h.EndIndex)) / 2;
}

// The point two thirds into the span: 1000 to 1300 gives 1200. Only the minimum gap is measured
// between these points; the maximum gap and the mean use centres.
int64_t TwoThirds(const HIGHLIGHT& h)
{
    const int64_t s = uint32_t(h.StartIndex), e = uint32_t(h.EndIndex);
    return s + 2 * (e - s) / 3;
}

// The checks between the new highlight (the last) and the one before it.
QString CheckGaps(std::vector<HIGHLIGHT>& hl, const CLayerTable& ipa, const CLayerTable& words,
                  const STRESSSCANSETTINGS& s, const StressScanEnvironment& env)
{
    const size_t n = hl.size();
    if (n < 2)
        return {};
    const uint32_t rate = env.rate;
    // Copies, because the erase and insert calls below would invalidate references into `hl`.
    const HIGHLIGHT P = hl[n - 2];
    const HIGHLIGHT L = hl[n - 1];
    int nb = 0;
    // Counts the vowels strictly between the two stressed ones.
    for (int j = P.RecordIndex + 1; j < L.RecordIndex && j < ipa.GetSize(); ++j)
        if (j >= 0 && env.isVowel && env.isVowel(ipa[j].text))
            ++nb;
    const int64_t d = TwoThirds(L) - TwoThirds(P);
    const double gap = double(Centre(L) - Centre(P)) / rate;
    int count = 0;
    const double mean = MeanStressInterval(hl, int(n - 1), rate, count);
    const double deviation = mean > 0 ? std::fabs(gap - mean) * 100.0 / mean : 0.0;
    const QString detail = u'"' + P.Text + u' ' + L.Text + QStringLiteral("\" (") + P.EndTime +
                           QStringLiteral("s-") + L.StartTime + QStringLiteral("s)");
    const bool pCat = IsStressCategory(P.Name), lCat = IsStressCategory(L.Name);
    // 250 ms at 16000 Hz is 4000 samples.
    if (s.CheckMinStressGap && d < int64_t(s.MinStressGap) * rate / 1000) {
        // The earlier stress yields to a pause stress, to a glissando unless it is itself a pause
        // stress, and to a second category stress when no vowel lies between them. Two category
        // stresses with a vowel between them both stay.
        if (L.Name == u"250" || (P.Name == u"GLI" && L.Name == u"GLI") || (pCat && L.Name == u"GLI") ||
            (pCat && lCat && nb == 0))
            hl.erase(hl.begin() + ptrdiff_t(n - 2)); // P gives way
        else if (P.Name == u"GLI" && lCat)
            hl.pop_back(); // L gives way
        // A pair that is too close is settled silently: the empty message means no question is
        // asked, and the other checks are skipped.
        return {};
    }
    if (s.CheckMaxStressGap && gap > s.MaxStressGap / 1000.0) {
        // An interval count of 0 leaves no mean: no stress is inserted then.
        int k = mean > 0 ? int(gap / mean) - 1 : 0;
        const int pw = FindCoveringLayerItem(ipa, P.RecordIndex, words, 0, rate);
        const int lw = FindCoveringLayerItem(ipa, L.RecordIndex, words, 0, rate);
        StressedVowel longest;
        // Looks only at words strictly between the two stresses. If either covering word was not
        // found, the loop does not run and nothing is inserted.
        for (int w = pw + 1; pw >= 0 && w < lw; ++w) {
            const StressedVowel v = FindStressedVowel(words, w, ipa, P.RecordIndex, rate, env.isVowel);
            // One word without a stressed vowel cancels the insertion altogether.
            if (v.index < 0) {
                k = 0;
                break;
            }
            if (longest.index < 0 || v.end - v.start > longest.end - longest.start)
                longest = v;
        }
        // `k` is the number of stresses that seem to be missing. With a gap of 1.5 s and a mean of
        // 0.6 s, int(2.5) - 1 = 1, so one is inserted; for two or more the gap is only reported.
        if (k == 1 && longest.index >= 0) {
            // Starting from a copy of L, the new stress keeps L's name, text and glissando values;
            // only its span, times and record index are replaced.
            HIGHLIGHT h = L;
            h.StartIndex = int32_t(longest.start);
            h.EndIndex = int32_t(longest.end);
            h.StartTime = SampleTimeText(longest.start, rate);
            h.EndTime = SampleTimeText(longest.end, rate);
            h.RecordIndex = longest.index;
            // Placed before L to keep the list in time order. L moves to index n, so the colour
            // set below goes to the inserted stress.
            hl.insert(hl.end() - 1, h);
        }
        hl[n - 1].FZeroColor = Rgb(247, 188, 122);
        return QStringLiteral("Stress group exceeds %1 ms ").arg(s.MaxStressGap) + detail;
    }
    // The mean is trusted only from three intervals on. With a mean of 0.6 s, a gap of 0.8 s
    // deviates by 33 % and is reported as too long.
    if (count >= 3 && deviation >= 30) {
        if (mean < gap) {
            hl[n - 1].FZeroColor = Rgb(247, 109, 198);
            return QStringLiteral("Stress group too long in ") + detail;
        }
        hl[n - 1].FZeroColor = Rgb(221, 155, 135);
        return QStringLiteral("Stress group too short in ") + detail;
    }
    return {};
}

bool AnyStressCategory(const CLayerTable& t)
{
    for (int i = 0; i < t.GetSize(); ++i)
        if (IsStressCategory(t[i].text))
            return true;
    return false;
}

} // namespace

// Prepares the layers, settles whether the category layer is rebuilt, then runs the word loop. The
// tables and `s` are changed in place, so a scan that is cancelled or stopped has already altered
// them.
StressScanResult ScanStressGroups(CLayerTable& ipa, CLayerTable& words, CLayerTable& categories,
                                  STRESSSCANSETTINGS& s, StressScanCandidates& lists,
                                  const StressScanEnvironment& env)
{
    StressScanResult r;
    if (words.IsEmpty())
        return r;
    if (ipa.IsEmpty()) {
        r.message = QStringLiteral("The IPA layer is empty: there is no vowel to scan.");
        return r;
    }
    if (env.rate == 0)
        return r;
    const uint32_t rate = env.rate;
    // Compared by address: when both names refer to one table, sorting it twice, rebuilding it and
    // writing categories over the words must all be avoided.
    const bool sameLayer = &categories == &words;
    NormaliseStressLayers(ipa, words, categories);
    auto sortAll = [&] {
        ipa.SortAndRenumber(ipa.IsEmpty() ? 0 : ipa[0].layer);
        words.SortAndRenumber(words[0].layer);
        if (!sameLayer && !categories.IsEmpty())
            categories.SortAndRenumber(categories[0].layer);
    };
    sortAll();
    r.ran = true;
    // Leaves `into` as it was when the index is out of range or there is no lexicon answer. A
    // known word with no category counts as "NOM".
    auto lookup = [&](int w, QStringList& into) {
        if (w < 0 || w >= words.GetSize())
            return;
        QStringList found;
        if (words[w].text == u"_")
            into = QStringList{QStringLiteral("_")};
        else if (env.lookup && env.lookup(words[w].text, found))
            into = found.isEmpty() ? QStringList{QStringLiteral("NOM")} : found;
    };
    for (;;) {
        if (!sameLayer && !AnyStressCategory(categories)) {
            categories.Copy(words);
            r.categoryRebuilt = true;
        }
        sortAll();
        if (words.GetSize() > 1) {
            lookup(0, lists.previous);
            lookup(1, lists.current);
        }
        // The word loop pairs the layers by index, so differing sizes need a decision from the
        // user.
        if (!sameLayer && categories.GetSize() != words.GetSize() && !s.KeepCategoryLayer) {
            const ScanAnswer a =
                env.ask ? env.ask(QStringLiteral(
                              "The Category layer should be updated from this point in time!\nAccept?"))
                        : ScanAnswer::No;
            if (a == ScanAnswer::Yes) {
                // With the layer emptied, the next pass finds no stress category and rebuilds it
                // from the words.
                categories.RemoveAll();
                continue;
            }
            if (a == ScanAnswer::Cancel)
                return r;
            // Stored in the caller's settings, so the question does not return in later scans
            // while it stays set. Having no `ask` function counts as "No".
            s.KeepCategoryLayer = 1;
        }
        break;
    }
    std::vector<HIGHLIGHT>& hl = r.highlights;
    int ipaStart = 0;
    // The last word is not scanned itself; it serves only as the follower `words[i + 1]`. With a
    // single word the loop does not run.
    const int lastWord = words.GetSize() - 2;
    for (int i = 0; i <= lastWord; ++i) {
        if (env.progress && !env.progress(lastWord > 0 ? i * 100 / lastWord : 100)) {
            r.cancelled = true;
            return r;
        }
        lookup(i + 1, lists.next);
        QString cat = ChooseWordCategory(lists.previous, lists.current, lists.next, env.grammar);
        if (cat.isEmpty() && !lists.current.isEmpty())
            cat = lists.current.front();
        // The lists move on before any `continue` below, so a word without a stressed vowel still
        // advances them.
        lists.previous = lists.current;
        lists.current = lists.next;
        if (!sameLayer) {
            // A rebuilt item takes the word's times and the chosen category, while pauses keep
            // "_". In a layer that was kept, the item's own text overrides the choice.
            if (r.categoryRebuilt) {
                TABLEITEM copy = words[i];
                copy.layer = categories.IsEmpty() ? copy.layer : categories[0].layer;
                if (copy.text != u"_")
                    copy.text = cat;
                if (i < categories.GetSize())
                    categories.SetAt(i, copy);
            } else if (i < categories.GetSize()) {
                cat = categories[i].text;
            } else {
                r.message = QStringLiteral("The Category layer has no item for the word \"%1\" (item %2).")
                                .arg(words[i].text)
                                .arg(i);
                break;
            }
        }
        const StressedVowel v = FindStressedVowel(words, i, ipa, ipaStart, rate, env.isVowel);
        if (v.index < 0)
            continue;
        const int64_t ws = LayerTimeToSample(words[i].start, rate),
                      we = LayerTimeToSample(words[i].end, rate);
        const int64_t nws = LayerTimeToSample(words[i + 1].start, rate);
        const int64_t nwe = LayerTimeToSample(words[i + 1].end, rate);
        const bool pauseAfter =
            words[i + 1].text == u"_" && nwe - nws > int64_t(s.MinStressGap) * rate / 1000;
        // The next word's vowel search starts from this one, which relies on both layers being
        // sorted.
        ipaStart = v.index;
        // In this mode only contours are collected: the `continue` skips highlights and gap
        // checks.
        if (s.AutoProsodicStructure) {
            int f1 = 0, f2 = 0;
            if (env.fitFo)
                env.fitFo(v.start, v.end, f1, f2);
            // A vowel before a pause is kept whatever its Fo, even 0; otherwise both ends of the
            // fitted line must reach 50.
            if ((IsStressCategory(cat) && f1 >= 50 && f2 >= 50) || pauseAfter)
                r.contours.push_back({v.start, v.end, f1, f2});
            continue;
        }
        HIGHLIGHT h;
        h.StartIndex = int32_t(v.start);
        h.EndIndex = int32_t(v.end);
        h.StartTime = SampleTimeText(v.start, rate);
        h.EndTime = SampleTimeText(v.end, rate);
        h.FZeroWidth = 12;
        h.FZeroOn = 1;
        h.RecordIndex = v.index;
        h.Text = words[i].text;
        int gli = 0, thr = 0;
        // The order sets the priority: pause, then glissando, then category. Before a pause the
        // glissando is not measured and both its values stay 0. "GLI" also needs a word of at
        // least 100 ms, and "AUX" more than one vowel.
        if (pauseAfter) {
            h.Name = QStringLiteral("250");
            h.FZeroColor = Rgb(255, 0, 0);
        } else if (env.glissando && env.glissando(v.start, v.end, gli, thr) && we - ws >= rate / 10) {
            h.Name = QStringLiteral("GLI");
            h.FZeroColor = Rgb(0, 192, 255);
        } else if (IsStressCategory(cat) && (cat != u"AUX" || v.vowels > 1)) {
            h.Name = cat;
            h.FZeroColor = Rgb(64, 255, 0);
        }
        h.Glissando = gli;
        h.GlissandoThreshold = thr;
        // Vowels under 50 ms, 800 samples at 16000 Hz, get no highlight, nor do those that matched
        // none of the cases above.
        if (h.Name.isEmpty() || int64_t(v.end) - v.start < int64_t(rate) * 50 / 1000)
            continue;
        hl.push_back(h);
        if (hl.size() < 2)
            continue;
        // The pair as it was before the checks insert or remove a stress.
        const HIGHLIGHT P = hl[hl.size() - 2];
        const HIGHLIGHT L = hl.back();
        const QString message = CheckGaps(hl, ipa, words, s, env);
        // Without StopOnError the checks have still recoloured or changed the list; only the
        // question is left out.
        if (message.isEmpty() || !s.StopOnError)
            continue;
        const ScanAnswer a = env.ask ? env.ask(message + QStringLiteral("\nContinue?")) : ScanAnswer::Yes;
        // "Cancel" ends the questions, not the scan, while "No" stops the scan and keeps the
        // highlights found so far.
        if (a == ScanAnswer::Cancel)
            s.StopOnError = 0;
        else if (a == ScanAnswer::No) {
            // Shows the pair with a quarter of a second on each side. At 16000 Hz, P starting at
            // 32000 and L ending at 48000 give a start of 28000 and a width of 24000, so the view
            // ends at 52000. The start is negative when P begins within the first quarter second.
            r.showFrom = int64_t(uint32_t(P.StartIndex)) - rate / 4;
            r.showWidth = int64_t(uint32_t(L.EndIndex)) + rate / 2 - uint32_t(P.StartIndex);
            break;
        }
    }
    return r;
}

void ResolveCloseContours(std::vector<SEGMENTITEM>& items, uint32_t rate, int minGapMs, uint32_t displayEnd,
                          const std::function<ContourGlissando(const SEGMENTITEM&)>& measure)
{
    SortContoursByStart(items);
    // Runs backwards so that an erase does not shift the indices still to visit. Only the spans
    // are compared, so contours with different Fo values also count as duplicates.
    for (size_t k = items.size(); k-- > 1;)
        if (items[k].StartSampleIndex == items[k - 1].StartSampleIndex &&
            items[k].EndSampleIndex == items[k - 1].EndSampleIndex)
            items.erase(items.begin() + ptrdiff_t(k));
    int last = int(items.size()) - 1;
    // The first contour ending past the display closes the range; it and those after it are never
    // compared or removed.
    for (size_t k = 0; k < items.size(); ++k)
        if (uint32_t(items[k].EndSampleIndex) > displayEnd) {
            last = int(k) - 1;
            break;
        }
    if (last < 1 || !measure)
        return;
    const int64_t limit = int64_t(minGapMs) * rate / 1000;
    auto centre = [](const SEGMENTITEM& c) {
        return (int64_t(uint32_t(c.StartSampleIndex)) + uint32_t(c.EndSampleIndex)) / 2;
    };
    // A threshold of 0 gives an infinite ratio, so such a contour counts as the strongest.
    auto ratio = [](const ContourGlissando& g) {
        return g.threshold > 0 ? g.glissando / g.threshold : std::numeric_limits<double>::infinity();
    };
    int i = 0;
    while (i < last && i + 1 < int(items.size())) {
        const SEGMENTITEM& A = items[size_t(i)];
        const SEGMENTITEM& B = items[size_t(i + 1)];
        const int64_t gap = centre(B) - centre(A);
        // Sorting by start does not order the centres: spans 0 to 1000 and 100 to 300 have centres
        // 500 and 200. Such a negative gap is passed over.
        if (gap < 0 || gap >= limit) {
            ++i;
            continue;
        }
        const ContourGlissando a = measure(A), b = measure(B);
        const double rA = ratio(a), rB = ratio(b);
        const int dirA = A.EndValue > A.StartValue ? 1 : A.EndValue < A.StartValue ? -1 : 0;
        const int dirB = B.EndValue > B.StartValue ? 1 : B.EndValue < B.StartValue ? -1 : 0;
        int remove = -1; // 0: A, 1: B
        // A contour below its threshold loses to one above it. If both are below, or both are
        // above and move in the same direction, the lower ratio goes: 30/20 against 24/12 is 1.5
        // against 2, so A is removed, as it also is on a tie. If both are above, a rise beats a
        // fall in either order, and a level contour leaves both in place.
        if (a.glissando < a.threshold && b.glissando < b.threshold)
            remove = rB >= rA ? 0 : 1;
        else if (a.glissando < a.threshold)
            remove = 0;
        else if (b.glissando <= b.threshold)
            remove = 1;
        else if (a.glissando == a.threshold)
            remove = 0;
        else if (dirA == 0 || dirB == 0)
            remove = -1;
        else if (dirA > 0 && dirB < 0)
            remove = 1;
        else if (dirA < 0 && dirB > 0)
            remove = 0;
        else
            remove = rB >= rA ? 0 : 1;
        if (remove < 0) {
            ++i;
            continue;
        }
        // The erase invalidates A and B, which must not be used after it. `i` stays where it is.
        items.erase(items.begin() + i + remove);
        --last; // the survivor is compared with the next contour
    }
}

// Compares the speed of the Fo change, in semitones per second plus a weighted intensity
// difference, with a threshold that falls with the square of the duration. A duration of zero,
// below zero or NaN gives false with both outputs 0.
bool VowelGlissando(double seconds, int f1, int f2, int intensityDiff, int glissandoConstant,
                    int intensityCoefficient, int& glissando, int& threshold)
{
    glissando = threshold = 0;
    if (!(seconds > 0))
        return false;
    double g = 0;
    // From 100 to 200 Hz in 0.2 s is 12 semitones, so 60 per second before the intensity part. If
    // either end is below 70 Hz, `g` stays 0 and the intensity part is dropped as well.
    if (f1 >= 70 && f2 >= 70)
        g = std::fabs(12.0 * std::log2(f2 / 100.0) - 12.0 * std::log2(f1 / 100.0)) / seconds +
            double(intensityCoefficient) * std::abs(intensityDiff);
    // A constant of 16 and 0.2 s give 16 / (0.2 * 20) = 4.
    const double t = glissandoConstant / (seconds * (seconds * 100.0));
    // Capped because very short durations could exceed the int range, where the conversion is
    // undefined.
    glissando = int(std::min(g, 2e9));
    threshold = int(std::min(t, 2e9));
    // Compares the values before truncation: 4.2 against 4.8 returns false although both outputs
    // are 4.
    return g >= t;
}
