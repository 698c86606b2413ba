/*
 * Chooses a contour's label by rules tried in order and lets ApplyLabelType derive the rest from
 * it. Classify first looks for a complex contour, which settles the label at once, then weighs
 * glissando against threshold and looks for a later terminal contour. It returns the item without
 * storing it, though it may relabel earlier entries of the list. ReclassifyAll stores each result
 * before going on, so later items are judged against the new labels.
 */
#include "annotation/contour_classify.h"

#include "annotation/contour_measures.h"

bool ContourClassifier::IsTerminal(const SEGMENTITEM& f) const
{
    return f.Name == roles[CONTOUR_CDEC] || f.Name == roles[CONTOUR_CINT] || f.Name == roles[CONTOUR_C0N];
}

SEGMENTITEM ContourClassifier::Classify(std::vector<SEGMENTITEM>& items, SEGMENTITEM x) const
{
    if (!autoAssign || !types)
        return x;
    const GlissandoMeasure m = ComputeGlissando(x, rate, glissandoConstant);
    const int g = m.glissando, th = m.threshold;
    const int vs = x.StartValue, ve = x.EndValue;
    const uint32_t e = uint32_t(x.EndSampleIndex);
    const double t = rate ? double(e) / rate - double(uint32_t(x.StartSampleIndex)) / rate : 0.0;

    // Complex: the item continues a contour whose previous item ends where it starts and starts
    // below where it ends; both (and the one before, when it joins) become complex.
    for (size_t i = 1; i < items.size(); ++i) {
        // The item is found by its sample range, so the complex rule applies only when it is
        // already in the list.
        if (items[i].StartSampleIndex != x.StartSampleIndex || items[i].EndSampleIndex != x.EndSampleIndex)
            continue;
        SEGMENTITEM p = items[i - 1];
        // Joining is judged by Fo alone: 180 to 150 Hz followed by 150 to 200 Hz meet at 150, and
        // 180 is below 200, so both become complex.
        if (!(p.EndValue == vs && p.StartValue < ve))
            continue;
        p.Name = roles[CONTOUR_CCOM];
        p = ApplyLabelType(p, *types);
        items[i - 1] = p;
        SEGMENTITEM y = x;
        y.Name = roles[CONTOUR_CCOM];
        if (i >= 2) {
            SEGMENTITEM q = items[i - 2];
            if (q.EndValue == p.StartValue) {
                q.Name = roles[CONTOUR_CCOM];
                items[i - 2] = ApplyLabelType(q, *types);
            }
        }
        return ApplyLabelType(y, *types);
    }

    SEGMENTITEM y = x;
    // Until a later terminal contour is met, a glissando above the threshold gives a provisional
    // terminal label, which the first branch then replaces. Without such a contour and at or below
    // the threshold, the old label stays.
    for (const SEGMENTITEM& f : items) {
        if (IsTerminal(f) && uint32_t(f.StartSampleIndex) > e) {
            // A terminal contour follows: the item is not the last of its utterance.
            if (g < th) {
                y.Name = euhDurationMs / 1000.0 < t ? roles[CONTOUR_EUH] : roles[CONTOUR_CNEU];
            } else if (ve > vs) {
                y.Name = roles[CONTOUR_CRIS];
            } else if (ve < vs) {
                const uint32_t r = nominalRate;
                // A result of 0 means no pause; the unsigned difference then wraps (0 - 30000
                // gives 4294937296), exceeds r / 4 and so counts as no pause nearby.
                const uint32_t pz = quietAfter ? quietAfter(e, r / 4, r / 20) : 0;
                if (pz - e > r / 4)
                    y.Name = roles[CONTOUR_CFAL]; // no pause begins within a quarter second
                else if (f.StartValue < ve || ve < f.EndValue)
                    y.Name = roles[CONTOUR_CFAL];
                else
                    y.Name = structureLanguage == 3 ? roles[CONTOUR_CFAP] : roles[CONTOUR_CFAL];
            }
            break;
        }
        if (g > th) {
            if (ve > vs)
                y.Name = roles[CONTOUR_CINT];
            else if (ve < vs)
                y.Name = roles[CONTOUR_CDEC];
        }
    }
    return ApplyLabelType(y, *types);
}

void ContourClassifier::ReclassifyAll(std::vector<SEGMENTITEM>& items) const
{
    // The pass runs on a copy, so the caller's autoAssign setting is left as it was.
    ContourClassifier pass = *this;
    pass.autoAssign = true;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].Name != roles[CONTOUR_CCOM] && items[i].Name != roles[CONTOUR_CDEC])
            items[i] = pass.Classify(items, items[i]);
}
