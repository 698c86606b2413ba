/*
 * Turns contours and their dependency rules into the line segments of a structure drawing.
 * ComputeProsodicStructure sorts the contours by start, widens the view to whole sentences,
 * derives a top and a level step from the drawn contours, and then emits stems, arrows to the
 * right and arrows to the left, in that order. Heights come from rule ranks, so a contour's arrows
 * leave at the level of its own rank.
 */
#include "annotation/prosodic_structure.h"

#include <algorithm>
#include <numeric>

namespace {

// A contour with its drawn position and current label. The pointer refers into the caller's items,
// which must outlive it.
struct Placed {
    const SEGMENTITEM* item;
    ContourScreenPoints p;
    QString label;
};

// The tip is at (x, y) and the strokes run back by head: a tip at 300 with head 25 starts them at
// 275, pointing right. A negative head puts them at 325, pointing left.
void AddArrowHead(std::vector<StructureLine>& lines, int x, int y, int head)
{
    lines.push_back({x, y, x - head, y - kArrowHeadSpread});
    lines.push_back({x, y, x - head, y + kArrowHeadSpread});
}

} // namespace

std::vector<StructureLine> ComputeProsodicStructure(const std::vector<SEGMENTITEM>& items,
                                                    const std::vector<ContourScreenPoints>& points,
                                                    const DependencyRules& rules, const CONTOURTYPESETTINGS& types,
                                                    const ContourRoles& roles, int record,
                                                    const StructureGeometry& g)
{
    std::vector<StructureLine> lines;
    // The shorter of the two arrays counts, so a contour without a drawn position is left out.
    const size_t count = std::min(items.size(), points.size());
    if (count == 0)
        return lines;
    // The contours in order of start (the document's array is not reordered for drawing).
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&items](size_t a, size_t b) {
        return items[a].StartSampleIndex < items[b].StartSampleIndex;
    });
    std::vector<Placed> c;
    c.reserve(count);
    for (size_t i : order)
        c.push_back({&items[i], points[i], ContourLabelOf(items[i], types)});
    const int n = int(c.size());
    auto inRecord = [&](int i) { return c[size_t(i)].item->RecordIndex == record; };
    auto startOf = [&](int i) { return uint32_t(c[size_t(i)].item->StartSampleIndex); };

    // At least one contour of the record must lie wholly inside the view, or nothing is drawn.
    bool inView = false;
    for (int i = 0; i < n; ++i)
        if (inRecord(i) && startOf(i) >= g.begin && uint32_t(c[size_t(i)].item->EndSampleIndex) <= g.end)
            inView = true;
    if (!inView)
        return lines;

    // First and last contour in view.
    int first = 0;
    for (int i = n - 1; i >= 0; --i)
        if (inRecord(i) && startOf(i) < g.begin) {
            first = i + 1;
            break;
        }
    int last = n - 1;
    for (int i = first; i < n; ++i)
        if (inRecord(i) && startOf(i) > g.end) {
            last = i - 1;
            break;
        }
    // Whole sentences: from the terminal declarative before the view to the one after it.
    const QString& cdec = roles[size_t(CONTOUR_CDEC)];
    const QString& cint = roles[size_t(CONTOUR_CINT)];
    auto isSentenceEnd = [&](int i) { return inRecord(i) && c[size_t(i)].item->Start && c[size_t(i)].label == cdec; };
    int S = 0;
    // Both searches include their starting contour. With contours 5 to 7 in view and sentence ends
    // at 3 and 9, S is 3 and E is 9; where no end is found, the range runs to the first or last
    // contour.
    for (int i = std::min(first, n - 1); i >= 0; --i)
        if (isSentenceEnd(i)) {
            S = i;
            break;
        }
    int E = n - 1;
    for (int i = std::max(last, 0); i < n; ++i)
        if (isSentenceEnd(i)) {
            E = i;
            break;
        }

    // The top of the contours and the level step.
    static constexpr int kTopTypes[] = {CONTOUR_CDEC, CONTOUR_CINT, CONTOUR_C0N, CONTOUR_CIN,  CONTOUR_CCOM,
                                        CONTOUR_CRIS, CONTOUR_CHI,  CONTOUR_CFAL, CONTOUR_CFAP, CONTOUR_CNEU};
    // Screen y grows downwards, so the smallest y is the highest point.
    int T = 10000;
    for (int i = S; i <= E; ++i) {
        const Placed& a = c[size_t(i)];
        if (!inRecord(i) || a.p.x1 < 1)
            continue;
        for (int t : kTopTypes)
            if (a.label == roles[size_t(t)]) {
                T = std::min({T, a.p.y1, a.p.y2});
                break;
            }
    }
    T = std::max(T, 0);
    // One sixth of the space above the contours per rank: with T at 150 the step is 25 and rank 2
    // lies at y 100.
    const int P = T / 6;
    // Highest rank among the other contours, so that the stems of the two terminal types can end
    // one level above them.
    int M = 0;
    for (int i = S; i <= E; ++i)
        if (inRecord(i) && c[size_t(i)].label != cdec && c[size_t(i)].label != cint)
            M = std::max(M, GetRuleRank(rules, c[size_t(i)].label));
    if (g.begin == g.end)
        return lines;

    // Mirrors x within the curve area: with a margin of 50 and 800 columns, 50 becomes 850 and 850
    // becomes 50. The head's sign flips too, so arrows still point along the time axis.
    auto reflect = [&](int x) { return g.rightToLeft ? g.leftMargin * 2 + g.columns - x : x; };
    const int head = g.rightToLeft ? -kArrowHeadLength : kArrowHeadLength;
    auto anchors = [&](int i) { return inRecord(i) && c[size_t(i)].item->Start && c[size_t(i)].p.x1 >= 1; };
    auto stemX = [&](int i) {
        const ContourScreenPoints& p = c[size_t(i)].p;
        // The margin limit is applied before mirroring, while x still grows with time.
        return reflect(std::max((p.x1 + p.x2) / 2, g.leftMargin));
    };

    // Stems.
    for (int i = S; i <= E; ++i) {
        if (!anchors(i))
            continue;
        const Placed& a = c[size_t(i)];
        const int r = GetRuleRank(rules, a.label);
        if (r == 0)
            continue;
        const int xm = reflect((a.p.x1 + a.p.x2) / 2);
        const int ym = (a.p.y1 + a.p.y2) / 2;
        const bool terminal = a.label == cdec || a.label == cint;
        lines.push_back({xm, ym, xm, T - (terminal ? M + 1 : r) * P});
    }
    // The first rule that ties A to B in the given direction.
    auto ruleTies = [&](int a, int b, int direction) {
        // Direction 1 looks for a later contour and 0 for an earlier one; both labels must match
        // exactly.
        for (const DEPENDENCYITEM& r : rules)
            if (r.Direction == direction && r.Contour == c[size_t(a)].label && r.Target == c[size_t(b)].label)
                return true;
        return false;
    };
    // Arrows to the right: to the first later contour A depends on.
    for (int a = S; a <= E; ++a) {
        if (!anchors(a))
            continue;
        const int yA = T - GetRuleRank(rules, c[size_t(a)].label) * P;
        const int xA = stemX(a);
        // The search goes on past E, so an arrow may reach a contour beyond the last sentence
        // shown. The target needs only the right record, not the conditions of anchors.
        for (int b = a + 1; b < n; ++b) {
            if (!inRecord(b) || !ruleTies(a, b, 1))
                continue;
            const int xB = stemX(b);
            lines.push_back({xA, yA, xB, yA});
            // No head where its strokes would touch the left margin: with a margin of 50 and head
            // 25, a target at 75 gets the line alone and one at 76 gets the head.
            if (xB - head > g.leftMargin)
                AddArrowHead(lines, xB, yA, head);
            break;
        }
    }
    // Arrows to the left: to the first earlier contour A depends on; the head points back.
    for (int a = E; a >= S; --a) {
        if (!anchors(a))
            continue;
        const int yA = T - GetRuleRank(rules, c[size_t(a)].label) * P;
        const int xA = stemX(a);
        // Runs down to the first contour, past S if need be, and stops at the nearest match, so a
        // contour has at most one arrow each way.
        for (int b = a - 1; b >= 0; --b) {
            if (!inRecord(b) || !ruleTies(a, b, 0))
                continue;
            const int xB = stemX(b);
            lines.push_back({xA, yA, xB, yA});
            if (xB - head > g.leftMargin)
                AddArrowHead(lines, xB, yA, -head);
            break;
        }
    }
    return lines;
}
