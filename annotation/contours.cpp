/*
 * Edits contour lists in place and writes their times and labels into layer tables. Functions that
 * take an item index check it before changing anything, and those with an undo parameter copy the
 * whole list there just before the first change, so a refused edit leaves both list and undo
 * untouched. On the output side AnnotateContourLayer chooses between rebuilding a layer from the
 * contours and adding labels to the text it already has.
 */
#include "annotation/contours.h"

#include <algorithm>
#include <cmath>

int CompareSegmentStart(const SEGMENTITEM* a, const SEGMENTITEM* b)
{
    return a->StartSampleIndex < b->StartSampleIndex ? -1 : a->StartSampleIndex > b->StartSampleIndex ? 1 : 0;
}

// A start of 0x80000000 is negative as a signed number: CompareSegmentStart puts it before 0, this
// one after.
int CompareSegmentStartUnsigned(const SEGMENTITEM* a, const SEGMENTITEM* b)
{
    const uint32_t x = uint32_t(a->StartSampleIndex), y = uint32_t(b->StartSampleIndex);
    return x < y ? -1 : x > y ? 1 : 0;
}

void SortContoursByStart(std::vector<SEGMENTITEM>& items)
{
    std::stable_sort(items.begin(), items.end(), [](const SEGMENTITEM& a, const SEGMENTITEM& b) {
        return CompareSegmentStart(&a, &b) < 0;
    });
}

bool SplitContour(std::vector<SEGMENTITEM>& items, int i, const ContourPointer& at,
                  std::vector<SEGMENTITEM>* undo)
{
    if (!ValidContourIndex(items, i))
        return false;
    SEGMENTITEM a = items[size_t(i)];
    SEGMENTITEM b = a;
    // std::clamp needs a lower bound that is not above the upper one. The inner max ensures this
    // for an item whose end lies before its start; the cut then falls on the start.
    const uint32_t cut = std::clamp(at.sample, uint32_t(a.StartSampleIndex),
                                    std::max(uint32_t(a.StartSampleIndex), uint32_t(a.EndSampleIndex)));
    if (undo)
        *undo = items;
    if (IsContourType(a.Type)) {
        a.EndValue = b.StartValue = at.fo;
        a.EndIntensity = b.StartIntensity = at.level;
        a.SpectroIntensity = b.SpectroIntensity = at.spectro;
    }
    a.EndSampleIndex = b.StartSampleIndex = int32_t(cut);
    // The second half is not a first item, so ContourChain can walk back from it into the first
    // half.
    b.Start = 0;
    items.insert(items.begin() + i, a);
    items[size_t(i) + 1] = b;
    return true;
}

bool DragContourBoundary(std::vector<SEGMENTITEM>& items, int a, int b, const ContourPointer& at)
{
    const bool va = ValidContourIndex(items, a), vb = ValidContourIndex(items, b);
    // An index of -1 means no item on that side. At least one side must exist, and other invalid
    // indexes are refused.
    if ((!va && a != -1) || (!vb && b != -1) || (!va && !vb) || a == b)
        return false;
    // The pointer position is limited by the start of a and the end of b, then written to both so
    // that they meet. With a from 1000 to 2000 and b from 2000 to 3000, a pointer at 3500 gives
    // 3000 and leaves b without length.
    uint32_t m = at.sample;
    if (va) {
        SEGMENTITEM& x = items[size_t(a)];
        if (IsContourType(x.Type)) {
            x.EndValue = at.fo;
            x.EndIntensity = at.level;
            x.SpectroIntensity = at.spectro;
        }
        m = std::max(m, uint32_t(x.StartSampleIndex));
    }
    if (vb) {
        SEGMENTITEM& y = items[size_t(b)];
        if (IsContourType(y.Type)) {
            y.StartValue = at.fo;
            y.StartIntensity = at.level;
        }
        m = std::min(m, uint32_t(y.EndSampleIndex));
    }
    if (va)
        items[size_t(a)].EndSampleIndex = int32_t(m);
    if (vb)
        items[size_t(b)].StartSampleIndex = int32_t(m);
    return true;
}

bool MergeContours(std::vector<SEGMENTITEM>& items, int a, int b, std::vector<SEGMENTITEM>* undo)
{
    if (!ValidContourIndex(items, a) || !ValidContourIndex(items, b) || a == b || items.size() < 2)
        return false;
    if (undo)
        *undo = items;
    SEGMENTITEM x = items[size_t(a)];
    const SEGMENTITEM& y = items[size_t(b)];
    x.EndValue = y.EndValue;
    x.EndIntensity = y.EndIntensity;
    x.EndSampleIndex = y.EndSampleIndex;
    x.Selected = 0;
    // The merged item must be stored before the erase, which shifts the indexes when b is below a
    // and invalidates y.
    items[size_t(a)] = x;
    items.erase(items.begin() + b);
    return true;
}

std::vector<int> ContourChain(const std::vector<ContourScreenPoints>& points,
                              const std::vector<SEGMENTITEM>& items, int k)
{
    std::vector<int> chain;
    if (!ValidContourIndex(items, k) || points.size() < items.size())
        return chain;
    chain.push_back(k);
    // The next neighbour must touch the point px, py exactly. Items that do not are skipped, but
    // only lower indexes are searched backwards and only higher ones forwards, so a chain is found
    // whole only when its items stand in order.
    int px = points[size_t(k)].x1, py = points[size_t(k)].y1;
    // A first item of a contour ends the backward walk, unless the walk starts on it.
    if (!items[size_t(k)].Start)
        for (int i = k - 1; i >= 0; --i) {
            const ContourScreenPoints& p = points[size_t(i)];
            if (p.x2 != px || p.y2 != py)
                continue;
            chain.push_back(i);
            px = p.x1;
            py = p.y1;
            if (items[size_t(i)].Start)
                break;
        }
    px = points[size_t(k)].x2;
    py = points[size_t(k)].y2;
    for (size_t j = size_t(k) + 1; j < items.size(); ++j) {
        const ContourScreenPoints& p = points[j];
        if (p.x1 != px || p.y1 != py)
            continue;
        chain.push_back(int(j));
        px = p.x2;
        py = p.y2;
    }
    std::sort(chain.begin(), chain.end());
    return chain;
}

bool DeleteContourChain(std::vector<SEGMENTITEM>& items, const std::vector<ContourScreenPoints>& points,
                        int k, std::vector<SEGMENTITEM>* undo)
{
    const std::vector<int> chain = ContourChain(points, items, k);
    if (chain.empty())
        return false;
    // Saved before the marking below, so a restored list has its old selection.
    if (undo)
        *undo = items;
    for (int i : chain)
        items[size_t(i)].Selected = 1;
    // Removal goes by the mark, so items that were already selected go along with the chain.
    items.erase(
        std::remove_if(items.begin(), items.end(), [](const SEGMENTITEM& s) { return s.Selected != 0; }),
        items.end());
    return true;
}

int RemoveContours(std::vector<SEGMENTITEM>& items, uint32_t begin, uint32_t end, bool all,
                   std::vector<SEGMENTITEM>* undo)
{
    // A contour must lie wholly inside, edges included: for 1000 to 2000, one from 900 to 1500
    // stays unless all is set.
    const auto doomed = [&](const SEGMENTITEM& s) {
        return IsContourType(s.Type) &&
               (all || (uint32_t(s.StartSampleIndex) >= begin && uint32_t(s.EndSampleIndex) <= end));
    };
    const int count = int(std::count_if(items.begin(), items.end(), doomed));
    if (count == 0)
        return 0;
    if (undo)
        *undo = items;
    items.erase(std::remove_if(items.begin(), items.end(), doomed), items.end());
    return count;
}

void ChainContourLevels(std::vector<SEGMENTITEM>& items)
{
    // Starting at 1 leaves the first item's start level alone and makes an empty list harmless.
    for (size_t i = 1; i < items.size(); ++i)
        items[i].StartIntensity = items[i - 1].EndIntensity;
}

void FitFoLine(const std::function<int(uint32_t)>& foAt, int count, uint32_t start, uint32_t end,
               int& startFo, int& endFo)
{
    startFo = endFo = 0;
    if (!foAt || count < 1 || end < start)
        return;
    std::vector<double> xs, ys;
    for (int k = 0; k < count; ++k) {
        // Both ends are sampled: 5 points from 1000 to 2000 fall on 1000, 1250, 1500, 1750 and
        // 2000. A count of 1 is set apart, as the divisor would be 0.
        const uint32_t p =
            count == 1 ? start
                       : uint32_t(start + (uint64_t(end - start) * uint64_t(k)) / uint64_t(count - 1));
        const int fo = foAt(p);
        if (fo > 70) {
            xs.push_back(double(p));
            ys.push_back(double(fo));
        }
    }
    if (xs.empty())
        return;
    const double n = double(xs.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
        // Counting x from the first kept point keeps the squares small and makes the intercept the
        // value there. Values 100, 110, 120 at 0, 100, 200 give d = 60000, slope 0.1 and icept
        // 100, so the results are 100 and 120.
        const double x = xs[i] - xs.front();
        sx += x;
        sy += ys[i];
        sxx += x * x;
        sxy += x * ys[i];
    }
    const double d = n * sxx - sx * sx;
    // With a single kept point d is 0, and the line is flat at that point's value.
    const double slope = d != 0 ? (n * sxy - sx * sy) / d : 0.0;
    const double icept = (sy - slope * sx) / n;
    // The results belong to the first and last kept points, which may lie inside start and end
    // when values of 70 or less were left out there.
    startFo = int(std::lround(icept));
    endFo = int(std::lround(icept + slope * (xs.back() - xs.front())));
}

QString ContourTimeText(uint32_t samples, uint32_t rate)
{
    const uint64_t ms = rate ? uint64_t(samples) * 1000 / rate : 0;
    return QString::asprintf("%u.%03u", unsigned(ms / 1000), unsigned(ms % 1000));
}

void RebuildContourLayer(CLayerTable& table, int layer, const std::vector<SEGMENTITEM>& items,
                         const CONTOURTYPESETTINGS& types, uint32_t rate)
{
    table.RemoveAll();
    for (size_t i = 0; i < items.size(); ++i) {
        const SEGMENTITEM& s = items[i];
        if (!IsContourType(s.Type))
            continue;
        TABLEITEM t;
        // The rank is the place in items, so ranks have gaps where items of other types lie
        // between.
        t.rank = int32_t(i + 1);
        t.layer = layer;
        t.text = ContourLabelOf(s, types);
        t.start = ContourTimeText(uint32_t(s.StartSampleIndex), rate);
        t.end = ContourTimeText(uint32_t(s.EndSampleIndex), rate);
        t.channel = QStringLiteral("M");
        t.duration = ContourTimeText(uint32_t(s.EndSampleIndex) - uint32_t(s.StartSampleIndex), rate);
        table.Add(t);
    }
}

QString WithContourLabel(const QString& text, const QString& label, const CONTOURTYPESETTINGS& types)
{
    QString core = text.trimmed();
    // The label of an earlier run is the text's last word.
    const qsizetype blank = core.lastIndexOf(QChar(u' '));
    const QString last = blank < 0 ? core : core.mid(blank + 1);
    // A label is replaced, not added to: " Bonjour Cfal" with the new label "Cris" gives " Bonjour
    // Cris". Only current labels are recognised, so one that has been renamed since stays in the
    // text.
    for (int i = 0; i < kContourTypeCount; ++i)
        if (!types.ContourName[size_t(i)].isEmpty() && last == types.ContourName[size_t(i)]) {
            core = blank < 0 ? QString() : core.left(blank).trimmed();
            break;
        }
    return core.isEmpty() ? QStringLiteral(" ") + label
                          : QStringLiteral(" ") + core + QStringLiteral(" ") + label;
}

bool AnnotateContourLayer(CLayerTable& table, QString& name, int layer, const std::vector<SEGMENTITEM>& items,
                          const CONTOURTYPESETTINGS& types, uint32_t rate)
{
    if (name == u"Contour") {
        RebuildContourLayer(table, layer, items, types, rate);
        return true;
    }
    for (const SEGMENTITEM& s : items) {
        if (!IsContourType(s.Type))
            continue;
        // An unnamed use of an empty layer needs at least one contour; without any, the layer
        // keeps its name and stays empty.
        if (table.IsEmpty()) {
            name = QStringLiteral("Contour");
            RebuildContourLayer(table, layer, items, types, rate);
            return true;
        }
        // The first segment that encloses the contour, edges included, takes the label. A later
        // contour in the same segment replaces a label that WithContourLabel recognises, so the
        // last one in items order remains.
        for (int k = 0; k < table.GetSize(); ++k) {
            TABLEITEM& seg = table.ElementAt(k);
            const uint32_t b = TimeToSample(ReadTimeText(seg.start), rate);
            const uint32_t e = TimeToSample(ReadTimeText(seg.end), rate);
            if (b <= uint32_t(s.StartSampleIndex) && uint32_t(s.EndSampleIndex) <= e) {
                seg.text = WithContourLabel(seg.text, ContourLabelOf(s, types), types);
                break;
            }
        }
    }
    // True is returned only for a rebuilt table; false covers both added labels and no change at
    // all.
    return false;
}
