#pragma once
// The edits of the prosodic contours held in the document's array: orderings, split, boundary drag,
// merge, chains of touching items and their deletion, deletion over a range, the levels chained from
// item to item, the straight-line Fo fit of a selection, and the labels written into a layer.
// Every edit checks its indexes first and changes nothing (undo copy included) when one is not in
// the array; an edit that changes the array copies it into `undo` just before.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "annotation/contour_types.h"
#include "layers/table_item.h"

// Orderings of the standard sort: StartSampleIndex compared as signed, or as unsigned, 32-bit
// integers; -1, 0 or 1.
int CompareSegmentStart(const SEGMENTITEM* a, const SEGMENTITEM* b);
int CompareSegmentStartUnsigned(const SEGMENTITEM* a, const SEGMENTITEM* b);
// Sorts by CompareSegmentStart (equal starts keep their order).
void SortContoursByStart(std::vector<SEGMENTITEM>& items);

inline bool ValidContourIndex(const std::vector<SEGMENTITEM>& items, int i)
{
    return i >= 0 && size_t(i) < items.size();
}

// Where the pane drew an item: its start and end points in pixels.
struct ContourScreenPoints {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// What the pointer carries into an edit: its sample, the Fo and level there, and whether the level
// comes from the spectrogram.
struct ContourPointer {
    uint32_t sample = 0;
    int fo = 0;
    int level = 0;
    int spectro = 0;
};

// Item i cut at the pointer: item i ends and item i + 1 starts there (the second half continues the
// contour: Start 0). The cut is kept inside the item. False (nothing changed) for an invalid i.
bool SplitContour(std::vector<SEGMENTITEM>& items, int i, const ContourPointer& at,
                  std::vector<SEGMENTITEM>* undo);
// The end of item a and the start of item b (either -1) follow the pointer: a's end stays at or
// after a's start, b's start at or before b's end. Nothing moves when a equals b. False when neither
// is a valid index or one that is not -1 lies outside the array.
bool DragContourBoundary(std::vector<SEGMENTITEM>& items, int a, int b, const ContourPointer& at);
// Item a takes over b's end; b is removed. a keeps its type. False when either is invalid or equal.
bool MergeContours(std::vector<SEGMENTITEM>& items, int a, int b, std::vector<SEGMENTITEM>* undo);
// The chain of item k: backward, every earlier item whose end point is the current start point
// (the walk stops after an item that starts a contour); forward, every later item whose start point
// is the current end point. Indexes ascending, k included; empty for an invalid k.
std::vector<int> ContourChain(const std::vector<ContourScreenPoints>& points,
                              const std::vector<SEGMENTITEM>& items, int k);
// Item k with its chain, and every item marked Selected, removed. False for an invalid k.
bool DeleteContourChain(std::vector<SEGMENTITEM>& items, const std::vector<ContourScreenPoints>& points,
                        int k, std::vector<SEGMENTITEM>* undo);
// Removes every contour item lying wholly inside [begin, end] (every contour item with `all`);
// returns how many. The undo copy is taken only when something is removed.
int RemoveContours(std::vector<SEGMENTITEM>& items, uint32_t begin, uint32_t end, bool all,
                   std::vector<SEGMENTITEM>* undo);
// Each item's start level becomes the previous item's end level.
void ChainContourLevels(std::vector<SEGMENTITEM>& items);

// A straight line fitted through `count` Fo values taken evenly from `start` to `end` (values above
// 70 Hz only): its values at the first and last retained positions; 0 and 0 when none is retained.
void FitFoLine(const std::function<int(uint32_t sample)>& foAt, int count, uint32_t start, uint32_t end,
               int& startFo, int& endFo);

// Time text of a layer segment from samples: whole seconds and three digits of milliseconds.
QString ContourTimeText(uint32_t samples, uint32_t rate);
// The layer rebuilt as one segment per contour item (rank = index + 1, text = the type's current
// label, channel "M").
void RebuildContourLayer(CLayerTable& table, int layer, const std::vector<SEGMENTITEM>& items,
                         const CONTOURTYPESETTINGS& types, uint32_t rate);
// A segment text with a contour label: a label appended by an earlier run (the last whole word of
// the text, when it equals a current label) is replaced; the user's own words are never touched; the
// text keeps one leading blank however often it is annotated.
QString WithContourLabel(const QString& text, const QString& label, const CONTOURTYPESETTINGS& types);
// The contour labels carried into layer `layer` named `name`: a layer named "Contour", or an empty
// one (which is then named so), is rebuilt; otherwise the first segment that wholly contains an item
// gets that item's label. Returns true when the layer was rebuilt.
bool AnnotateContourLayer(CLayerTable& table, QString& name, int layer, const std::vector<SEGMENTITEM>& items,
                          const CONTOURTYPESETTINGS& types, uint32_t rate);
