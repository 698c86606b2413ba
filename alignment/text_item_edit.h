#pragma once
// The operations of the Text page on text items that need no window: cutting a text into the pieces
// placed one item each, adding an item unless an alike one is there, deleting the selected items, the
// playback-count rule of Edit, growing and shrinking the fonts, and the conversions between text items
// and layer segments.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "alignment/text_item.h"
#include "layers/table_item.h"

// How a text is cut into items: one item per word, per character, or the whole text as one item.
enum class TextSplitMode { Word, Character, Group };

// The character form of a selection: a blank after every character but the last ("abc" -> "a b c").
QString SpaceOutCharacters(const QString& text);

// The pieces of a text cut at every blank: each piece runs up to the next blank, and the next one
// starts after it, so two blanks in a row give an empty piece between them; a blank at the very end
// gives none.
QStringList SplitTextPieces(const QString& text);

// Adds item at the end of the array unless an item alike to it that is not erased is there already, or
// its sample is negative. True when it was added.
bool AddTextItemIfNew(std::vector<TEXTITEM>& items, const TEXTITEM& item);

// Removes every selected item, keeping the order of the others, and shrinks the array's storage to its
// count. Returns the number removed.
int DeleteSelectedTextItems(std::vector<TEXTITEM>& items);

// What Edit does with one item when the page's playback count is S.
enum class TextItemEditAction {
    ClearPlayback, // S is 0 and the item has a count: only the count is cleared
    SetPlayback,   // S is above 0 and the item has none: the item takes S
    Recreate,      // the item is made again from the text
};
TextItemEditAction EditActionFor(const TEXTITEM& item, int playbackCount);

// "+" and "-": every item's font height grows by the step (8, or 32 with Ctrl); "-" lowers it only
// when the height is above the step. The sign of a height (a negative height asks for the character
// height rather than the cell height) is kept.
void ResizeTextItems(std::vector<TEXTITEM>& items, bool larger, bool ctrl);

// Dragging the selected items with the pointer: each selected item's sample moves by dx x (last -
// first) / curveWidth samples (never below 0); its position becomes the locked position when the lock
// is on, else a Screen item's position moves by dy x 100 / curveHeight percent. origin holds the items
// as they were when the drag began, so a drag applied again and again never accumulates rounding.
void MoveSelectedTextItems(std::vector<TEXTITEM>& items, const std::vector<TEXTITEM>& origin, int dx, int dy,
                           uint32_t first, uint32_t last, int curveWidth, int curveHeight, bool locked,
                           int lockedPosition);

// "Up"/"Dn" on the Fo curve, first step: every selected item becomes one selected item per character,
// the characters spaced by (Rect.right / n) x (last - first) / curveWidth samples from the item's
// sample (n its text length). Returns the number of items split.
int SplitSelectedItemsIntoCharacters(std::vector<TEXTITEM>& items, uint32_t first, uint32_t last,
                                     int curveWidth);

// The Position that sets an Fo-curve item on the Fo curve, in the unit the pane draws such items with
// (the item's top sits (1000 - fzeroSize) x Position / 1000 pixels above the Fo baseline): "Up"
// (direction 0) puts the item's bottom on the curve, "Dn" (1) its top just below it. curveLift is the
// curve's height in pixels above its baseline at the item's sample (0 where there is no Fo).
int FZeroCurveItemPosition(int curveLift, int textHeight, int fzeroSize, int direction);

// Layer to screen: the sample in the middle of a segment, trunc(rate x (start + (end - start) / 2)),
// and whether the segment lies strictly inside the displayed range (rate x start above first, rate x
// end below last).
int64_t SegmentMiddleSample(double start, double end, uint32_t rate);
bool SegmentStrictlyInside(double start, double end, uint32_t rate, uint32_t first, uint32_t last);

// Screen to layer: the segment of an item, n x 30 ms long for a text of n characters, centred on the
// item's sample. A span reaching before the start of the sound begins at 0. Texts are cut to
// kTextItemSegmentLength characters. A segment of kShortestTextSegmentSeconds or less is refused: false
// and the message in message.
constexpr int kTextItemSegmentLength = 127;
constexpr double kShortestTextSegmentSeconds = 0.02;
bool TextItemToSegment(const TEXTITEM& item, int number, uint32_t rate, uint32_t channels, TABLEITEM& segment,
                       QString& message);
QString ShortTextSegmentMessage();
