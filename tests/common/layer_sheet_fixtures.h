// Small layer tables for the layer-sheet and workbook tests: segments typed as the layer pane stores
// them (times as decimal text, the duration derived from them).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "app/time_format.h"
#include "statistics/layer_sheets.h"

namespace testfix {

inline TABLEITEM Segment(const char* text, const char* start, const char* end, int rank = 1)
{
    TABLEITEM s;
    s.rank = rank;
    s.text = QString::fromUtf8(text);
    s.start = QString::fromLatin1(start);
    s.end = QString::fromLatin1(end);
    s.duration = QString::number(ReadDecimalNumber(s.end) - ReadDecimalNumber(s.start), 'f', 3);
    s.channel = QStringLiteral("M");
    return s;
}

inline CLayerTable Table(std::initializer_list<TABLEITEM> items)
{
    CLayerTable t;
    for (const TABLEITEM& s : items)
        t.Add(s);
    return t;
}

// Layer L is titled "Layer L", short-named "LL" and coloured firstColor + L * colorStep (BGR).
inline LayerSheetInput Input(const std::vector<const CLayerTable*>& tables, uint32_t firstColor = 0x0000FF,
                             int colorStep = 1)
{
    LayerSheetInput in;
    in.tables = tables;
    for (int L = 0; L < int(tables.size()); ++L) {
        in.titles << QStringLiteral("Layer %1").arg(L);
        in.shortNames << QStringLiteral("L%1").arg(L);
        in.colors.push_back(uint32_t(int64_t(firstColor) + int64_t(L) * colorStep));
    }
    return in;
}

} // namespace testfix
