/*
 * Relabels contours and checks the spacing between them, on lists of segment items that the caller
 * owns. ValidateRecord makes two passes over the contours inside the selection: the first runs
 * backwards to find the terminal contours, the second runs forwards and labels the rest by
 * glissando, direction and place relative to those terminals. Pause markers share the last contour
 * type with hesitations, so the relabelling functions ask IsPauseMarker first and leave them out.
 * CheckStressSpacing tests the type only, so markers count there like contours.
 */
#include "annotation/contour_validation.h"

#include <algorithm>

#include "annotation/contours.h"

namespace {

// Starts are compared as unsigned, so a sample index past 2^31 sorts last instead of first; equal
// starts keep their order.
void SortUnsigned(std::vector<SEGMENTITEM>& items)
{
    std::stable_sort(items.begin(), items.end(), [](const SEGMENTITEM& a, const SEGMENTITEM& b) {
        return CompareSegmentStartUnsigned(&a, &b) < 0;
    });
}

// Items k - 1 and k - 2 join item k without a jump.
bool ChainsBack(const std::vector<SEGMENTITEM>& w, int k)
{
    // The test k >= 2 must come first, as it keeps the indexes in range. Values 120-150, 150-140,
    // 140-100 chain; a start of 141 in the last item would break the chain.
    return k >= 2 && w[size_t(k - 1)].EndValue == w[size_t(k)].StartValue &&
           w[size_t(k - 2)].EndValue == w[size_t(k - 1)].StartValue;
}

QString TimeText(uint64_t ms)
{
    return QString::asprintf("%u.%03u", unsigned(ms / 1000), unsigned(ms % 1000));
}

HIGHLIGHT SpacingHighlight(bool minimum, double from, double to, uint32_t rate)
{
    HIGHLIGHT h;
    h.Name = minimum ? QStringLiteral("MinSpace") : QStringLiteral("MaxSpace");
    h.StartIndex = int32_t(uint32_t(double(rate) * from));
    h.EndIndex = int32_t(uint32_t(double(rate) * to));
    h.StartTime = TimeText(uint64_t(from * 1000));
    h.EndTime = TimeText(uint64_t(to * 1000));
    h.FZeroWidth = 6;
    h.SpectroColor = h.BackgroundColor = minimum ? 0xB088FB : 0x5CF884;
    h.SpectroOn = 1;
    h.BackgroundOn = 1;
    return h;
}

} // namespace

void ApplyCurrentLabels(std::vector<SEGMENTITEM>& items, const CONTOURTYPESETTINGS& types)
{
    static const struct {
        const char16_t* old;
        const char16_t* name;
        int type;
    } kOld[] = {{u"Ci", u"Cint", 15}, {u"C0", u"Cdec", 14}, {u"Cc", u"Ccom", 13},
                {u"C1", u"Cris", 12}, {u"C2", u"Cfal", 11}, {u"Cn", u"Cneu", 10}};
    for (SEGMENTITEM& s : items) {
        if (IsPauseMarker(s))
            continue;
        for (const auto& o : kOld)
            if (s.Name == QStringView(o.old)) {
                s.Name = QString::fromUtf16(o.name);
                s.Type = o.type;
                break;
            }
        // The type, not the new name, picks the final label: "Ci" becomes type 15, index 5, and
        // ends with whatever ContourName[5] holds now.
        if (IsContourType(s.Type)) {
            const size_t i = size_t(s.Type - SEGMENT_CONTOUR0);
            s.Name = types.ContourName[i];
            s.Color = types.SegmentContourColor[i];
            s.Width = types.SegmentContourWidth[i];
        }
    }
}

void ValidateRecord(std::vector<SEGMENTITEM>& items, int R, const ValidationContext& c)
{
    if (!c.types)
        return;
    // Only items strictly inside the selection are worked on; one that touches an edge goes to
    // rest unchanged, as do pause markers.
    std::vector<SEGMENTITEM> w;
    std::vector<SEGMENTITEM> rest;
    for (const SEGMENTITEM& s : items) {
        if (!IsPauseMarker(s) && uint32_t(s.StartSampleIndex) > c.selectionStart &&
            uint32_t(s.EndSampleIndex) < c.selectionEnd)
            w.push_back(s);
        else
            rest.push_back(s);
    }
    SortUnsigned(w);
    const QString& cins = c.roles[CONTOUR_CINS];
    const QString& euh = c.roles[CONTOUR_EUH];
    const bool block = c.selectionStart < c.blockBegin && c.blockEnd < c.selectionEnd;
    // The record is derived anew for every item of w, whatever R is. A contour that gets the
    // hesitation label below therefore belongs to record 2 in the next call.
    for (SEGMENTITEM& s : w) {
        if (s.Name == cins || s.Name == euh)
            s.RecordIndex = 2;
        else
            s.RecordIndex = block && uint32_t(s.StartSampleIndex) > c.blockBegin && uint32_t(s.EndSampleIndex) < c.blockEnd
                                ? 1
                                : 0;
    }
    const int n = int(w.size());
    int vmax = 0, vmin = 1000;
    bool any = false;
    for (const SEGMENTITEM& s : w)
        if (s.RecordIndex == R) {
            vmax = any ? std::max(vmax, s.EndValue) : s.EndValue;
            vmin = any ? std::min(vmin, s.EndValue) : s.EndValue;
            any = true;
        }
    // The role label is written first, then looked up among the current labels. If these do not
    // contain it, the name changes but type, colour and width stay.
    auto label = [&](int k, int type) {
        w[size_t(k)].Name = c.roles[size_t(type)];
        w[size_t(k)] = ::ApplyLabelType(w[size_t(k)], *c.types);
    };
    auto measure = [&](int k) {
        return c.glissando ? c.glissando(w[size_t(k)]) : GlissandoMeasure{};
    };
    const bool french = c.structureLanguage == 3;
    int d0 = -1, d1 = -1, q0 = -1, q1 = -1;
    int dS = 0, dE = 0;
    // Terminal contours, from the end of the selection back.
    for (int k = n - 1; k >= 0; --k) {
        const SEGMENTITEM& s = w[size_t(k)];
        if (s.RecordIndex != R)
            continue;
        const GlissandoMeasure g = measure(k);
        // Walking backwards, the first match is the last one in time. A fall needs either the
        // threshold or the record's lowest end value; the interrogative test below needs the
        // threshold and the highest end value together.
        if (d0 < 0 && (g.glissando > g.threshold || s.EndValue == vmin) && s.EndValue < s.StartValue) {
            label(k, CONTOUR_CDEC);
            d0 = d1 = k;
            dS = w[size_t(k)].StartValue;
            dE = w[size_t(k)].EndValue;
            // Outside French a terminal may span three joined contours. Stepping k over the two
            // just labelled keeps this walk from taking them for the other terminal.
            if (!french && ChainsBack(w, k)) {
                label(k - 1, CONTOUR_CDEC);
                label(k - 2, CONTOUR_CDEC);
                d0 = k - 2;
                k -= 2;
            }
            continue;
        }
        if (q0 < 0 && g.glissando > g.threshold && s.EndValue > s.StartValue && s.EndValue == vmax) {
            label(k, CONTOUR_CINT);
            q0 = q1 = k;
            if (!french && ChainsBack(w, k)) {
                label(k - 1, CONTOUR_CINT);
                label(k - 2, CONTOUR_CINT);
                q0 = k - 2;
                k -= 2;
            }
        }
    }
    // With both terminals, the earlier group no longer counts; its contours keep their new labels.
    int k0 = -1, k1 = -1;
    if (d0 >= 0 && q0 >= 0) {
        if (uint32_t(w[size_t(d0)].StartSampleIndex) < uint32_t(w[size_t(q0)].StartSampleIndex)) {
            k0 = d0;
            k1 = d1;
            d0 = d1 = -1;
        } else {
            k0 = q0;
            k1 = q1;
            q0 = q1 = -1;
        }
    }
    const uint32_t N = c.nominalRate;
    for (int l = 0; l < n; ++l) {
        if (w[size_t(l)].RecordIndex != R || (d0 >= 0 && l >= d0 && l <= d1) || (q0 >= 0 && l >= q0 && l <= q1) ||
            (k0 >= 0 && l >= k0 && l <= k1))
            continue;
        const SEGMENTITEM s = w[size_t(l)];
        const GlissandoMeasure g = measure(l);
        const bool before = (d0 >= 0 && l < d0) || (q0 >= 0 && l < q0);
        const double D = c.rate ? double(uint32_t(s.EndSampleIndex)) / c.rate - double(uint32_t(s.StartSampleIndex)) / c.rate
                                : 0.0;
        // Below the threshold, duration decides first: with 250 ms, a contour of 0.3 s is a
        // hesitation wherever it stands.
        if (g.glissando < g.threshold) {
            if (double(c.euhDurationMs) / 1000 < D)
                label(l, CONTOUR_EUH);
            else if (d0 >= 0 && l > d1)
                label(l, CONTOUR_C0N);
            else if (before)
                label(l, CONTOUR_CNEU);
            else
                w[size_t(l)] = ::ApplyLabelType(w[size_t(l)], *c.types);
        } else if (before && s.EndValue > s.StartValue) {
            if (!french && ChainsBack(w, l)) {
                label(l, CONTOUR_CCOM);
                label(l - 1, CONTOUR_CCOM);
                label(l - 2, CONTOUR_CCOM);
            } else {
                label(l, CONTOUR_CRIS);
            }
        } else if (s.EndValue < s.StartValue) {
            const uint32_t end = uint32_t(s.EndSampleIndex);
            const uint32_t pz = c.pauseAfter ? c.pauseAfter(end) : 0;
            // A pauseAfter result of 0 (no pause) counts as far away: for an end of 48000 the
            // unsigned difference wraps to 4294919296. CONTOUR_CFAP needs French, a pause at most
            // a quarter of N samples after the end, and an end value from dE to dS. When no
            // declarative terminal was found dS is 0, so a positive end value gives CONTOUR_CFAL.
            const bool falling = uint32_t(pz - end) > N / 4 || dS < s.EndValue || s.EndValue < dE || !french;
            label(l, falling ? CONTOUR_CFAL : CONTOUR_CFAP);
        } else if (q0 >= 0 && l > q1) {
            label(l, CONTOUR_CIN);
        }
    }
    // At equal starts the stable sort keeps the items of rest ahead of the validated ones.
    rest.insert(rest.end(), w.begin(), w.end());
    SortUnsigned(rest);
    items = std::move(rest);
}

SEGMENTITEM MakePauseMarker(uint32_t position, int spectroIntensity)
{
    SEGMENTITEM s;
    s.Type = SEGMENT_LAST_CONTOUR;
    s.Name = QStringLiteral("Cf");
    s.Start = 1;
    s.Color = 0xFFFFFF;
    s.Width = 2;
    s.Deep = 60;
    s.StartSampleIndex = s.EndSampleIndex = int32_t(position);
    s.StartValue = 0;
    s.EndValue = 100;
    s.StartIntensity = s.EndIntensity = 10;
    s.SpectroIntensity = spectroIntensity;
    s.FormantWidthValue = kPauseMarkerTag;
    return s;
}

bool IsPauseMarker(const SEGMENTITEM& s)
{
    return s.Type == SEGMENT_LAST_CONTOUR && s.FormantWidthValue == kPauseMarkerTag &&
           s.StartSampleIndex == s.EndSampleIndex;
}

int RemovePauseMarkers(std::vector<SEGMENTITEM>& items)
{
    return int(std::erase_if(items, IsPauseMarker));
}

std::vector<uint32_t> PauseMarkerPositions(const std::vector<int>& frameTypes, uint32_t step)
{
    std::vector<uint32_t> out;
    int count = 0;
    uint64_t p = 0;
    // The count runs on across speech and is cleared only by a marker, so short pauses add up.
    // With step 100 and pause steps 0 to 12 followed by speech, count reaches 13 at j = 12 and the
    // marker lands on sample 1200.
    for (size_t j = 0; j + 1 < frameTypes.size(); ++j, p += step) {
        const bool pause = frameTypes[j] == 0 || frameTypes[j] == 3;
        if (pause)
            ++count;
        const int next = frameTypes[j + 1];
        if (pause && (next == 1 || next == 2) && count > 12) {
            out.push_back(uint32_t(p));
            count = 0;
        }
    }
    return out;
}

SpacingCheck CheckStressSpacing(const std::vector<SEGMENTITEM>& items, uint32_t rate, int minSpaceMs, int maxSpaceMs)
{
    SpacingCheck r;
    if (rate == 0)
        return r;
    double t = 0, t2 = 0;
    for (const SEGMENTITEM& s : items) {
        if (!IsContourType(s.Type))
            continue;
        // The sum is made in 64 bits, as two large positions could overflow 32.
        const uint32_t m = uint32_t((uint64_t(uint32_t(s.StartSampleIndex)) + uint32_t(s.EndSampleIndex)) / 2);
        const double U = double(m) / rate;
        // An interrogative moves only t2: the next gap is measured from it for the maximum, but
        // still from the contour before it for the minimum.
        if (s.Type == SEGMENT_CONTOUR0 + CONTOUR_CINT) {
            t2 = U;
        } else if (U - t < double(minSpaceMs) / 1000) {
            r.highlights.push_back(SpacingHighlight(true, t, U, rate));
            t = t2 = U;
        } else if (U - t2 > double(maxSpaceMs) / 1000) {
            // A later long gap overwrites this value. With rate 16000, a maximum of 1000 ms and m
            // = 40000 it is 24000.
            r.maxSelectionStart = int64_t(m) - int64_t(maxSpaceMs) * rate / 1000;
            r.highlights.push_back(SpacingHighlight(false, t2, U, rate));
            t = t2 = U;
        } else {
            t = t2 = U;
        }
    }
    return r;
}

bool IsSpacingHighlight(const HIGHLIGHT& h)
{
    return h.Name == u"MinSpace" || h.Name == u"MaxSpace";
}
