/*
 * Changes text items in memory and converts between them and timed segments, without drawing
 * anything. Most functions work directly on the caller's vector, and those that act on a selection
 * read each item's Selected flag. Pixel distances become samples by scaling with the displayed
 * range over the curve width, multiplied in 64 bits before dividing. Removing or splitting items
 * shifts the indexes of those behind them, so indexes held from before are stale afterwards.
 */
#include "alignment/text_item_edit.h"

#include <algorithm>
#include <cmath>

#include "app/time_format.h"

QString SpaceOutCharacters(const QString& text)
{
    QString out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i > 0)
            out += u' ';
        out += text[i];
    }
    return out;
}

QStringList SplitTextPieces(const QString& text)
{
    // "a  b " with two inner blanks gives "a", an empty piece and "b"; an empty text gives no
    // pieces at all.
    QStringList pieces;
    qsizetype index = 0;
    while (index < text.size()) {
        qsizetype blank = text.indexOf(u' ', index);
        if (blank < 0)
            blank = text.size();
        pieces.append(text.mid(index, blank - index));
        index = blank + 1;
    }
    return pieces;
}

bool AddTextItemIfNew(std::vector<TEXTITEM>& items, const TEXTITEM& item)
{
    // An item at the very first sample is a real item: only a negative sample is refused.
    if (item.SampleIndex < 0)
        return false;
    // Likeness ignores the URL, the playback count and the font weight, so an item differing only
    // in those is refused as a duplicate.
    for (const TEXTITEM& other : items)
        if (!other.Erased && other.IsAlike(item))
            return false;
    items.push_back(item);
    return true;
}

int DeleteSelectedTextItems(std::vector<TEXTITEM>& items)
{
    const size_t before = items.size();
    items.erase(std::remove_if(items.begin(), items.end(), [](const TEXTITEM& t) { return t.Selected != 0; }),
                items.end());
    items.shrink_to_fit();
    return int(before - items.size());
}

TextItemEditAction EditActionFor(const TEXTITEM& item, int playbackCount)
{
    if (playbackCount == 0 && item.NbPlayback > 0)
        return TextItemEditAction::ClearPlayback;
    if (playbackCount > 0 && item.NbPlayback == 0)
        return TextItemEditAction::SetPlayback;
    // Reached when both counts are zero or both are positive, even if the two positive counts
    // differ.
    return TextItemEditAction::Recreate;
}

void ResizeTextItems(std::vector<TEXTITEM>& items, bool larger, bool ctrl)
{
    const int step = ctrl ? 32 : 8;
    for (TEXTITEM& item : items) {
        // The step works on the size without its sign: -13 grows to -21 or shrinks to -5, and -5
        // then stays, because 5 is not above 8. A height therefore never reaches zero or changes
        // sign by shrinking.
        const int height = std::abs(item.Font.lfHeight);
        const int sign = item.Font.lfHeight < 0 ? -1 : 1;
        if (larger)
            item.Font.lfHeight = sign * (height + step);
        else if (height > step)
            item.Font.lfHeight = sign * (height - step);
    }
}

void MoveSelectedTextItems(std::vector<TEXTITEM>& items, const std::vector<TEXTITEM>& origin, int dx, int dy,
                           uint32_t first, uint32_t last, int curveWidth, int curveHeight, bool locked,
                           int lockedPosition)
{
    // Items are matched to their drag-start copies by index, so nothing moves if the two arrays
    // differ in length.
    if (items.size() != origin.size() || curveWidth <= 0 || last <= first)
        return;
    // Dragging 50 pixels over a curve 1000 wide that shows 20000 samples moves an item by 1000
    // samples.
    const int64_t samples = int64_t(dx) * int64_t(last - first) / curveWidth;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].Selected)
            continue;
        const int64_t moved = std::clamp<int64_t>(int64_t(origin[i].SampleIndex) + samples, 0, INT32_MAX);
        items[i].SampleIndex = int32_t(moved);
        // The lock sets the position whatever the curve type, while the pointer's vertical
        // movement affects Screen items only.
        if (locked)
            items[i].Position = lockedPosition;
        else if (items[i].CurveType == TEXTCURVE_SCREEN && curveHeight > 0)
            items[i].Position = origin[i].Position + int32_t(int64_t(dy) * 100 / curveHeight);
    }
}

int64_t SegmentMiddleSample(double start, double end, uint32_t rate)
{
    // A segment from 1 s to 2 s at rate 16000 gives sample 24000.
    return int64_t(double(rate) * (start + (end - start) * 0.5));
}

bool SegmentStrictlyInside(double start, double end, uint32_t rate, uint32_t first, uint32_t last)
{
    // A segment that just touches either edge of the range does not count as inside.
    return double(rate) * start > double(first) && double(rate) * end < double(last);
}

QString ShortTextSegmentMessage()
{
    return QStringLiteral("The text segment is too short (20 ms or less) and cannot be created!");
}

bool TextItemToSegment(const TEXTITEM& item, int number, uint32_t rate, uint32_t channels, TABLEITEM& segment,
                       QString& message)
{
    message.clear();
    // This failure leaves the message empty, unlike the one for a segment that is too short; in
    // both cases the caller's segment is untouched.
    if (rate == 0)
        return false;
    const QString text = item.Text.left(kTextItemSegmentLength);
    const int64_t n = text.size();
    // Half the span in samples: four characters at rate 16000 give 1920 / 2 = 960 on each side.
    const int64_t half = (30 * n * int64_t(rate) / 1000) / 2;
    const int64_t sample = std::max<int64_t>(item.SampleIndex, 0);
    const int64_t startSample = std::max<int64_t>(sample - half, 0);
    const int64_t endSample = std::min<int64_t>(sample + half, UINT32_MAX);
    auto seconds = [rate](int64_t s) { return FormatMilliseconds(uint32_t(s * 1000 / rate)); };
    const QString start = seconds(startSample);
    const QString end = seconds(endSample);
    // The length is measured from the formatted times, after rounding to whole milliseconds and
    // after the cut at zero. One character at sample 0 and rate 16000 keeps only its right half,
    // 15 ms, and is refused. The small tolerance keeps a length of exactly 20 ms refused despite
    // floating-point error.
    const double duration = std::abs(ReadTimeText(end) - ReadTimeText(start));
    if (duration <= kShortestTextSegmentSeconds + 1e-9) {
        message = ShortTextSegmentMessage();
        return false;
    }
    segment = TABLEITEM{};
    segment.rank = number;
    segment.creation = number;
    segment.text = text;
    segment.start = start;
    segment.end = end;
    segment.channel = channels == 1 ? QStringLiteral("M")
                      : channels == 2 && (item.StereoSide == 0 || item.StereoSide == 1)
                          ? QString::number(item.StereoSide + 1)
                          : QString();
    segment.duration = FormatSegmentDuration(ReadTimeText(start), ReadTimeText(end));
    return true;
}

int SplitSelectedItemsIntoCharacters(std::vector<TEXTITEM>& items, uint32_t first, uint32_t last,
                                     int curveWidth)
{
    if (last <= first || curveWidth <= 0)
        return 0;
    // New pieces are collected apart and appended after the loop, so the scan never meets them;
    // they end up behind all the unsplit items.
    std::vector<TEXTITEM> pieces;
    int split = 0;
    for (size_t i = 0; i < items.size();) {
        const TEXTITEM& item = items[i];
        const int n = int(item.Text.size());
        if (!item.Selected || n <= 1) {
            ++i;
            continue;
        }
        // A text 60 pixels wide with 5 characters gives 12 pixels each, or 120 samples when 1000
        // pixels show 10000 samples. The width per character is cut to whole pixels first.
        const int64_t step = int64_t(item.Rect.right / n) * (int64_t(last) - first) / curveWidth;
        for (int j = 0; j < n; ++j) {
            TEXTITEM piece = item;
            piece.Text = item.Text.mid(j, 1);
            piece.SampleIndex =
                int32_t(std::clamp<int64_t>(int64_t(item.SampleIndex) + j * step, 0, INT32_MAX));
            piece.Selected = 1;
            pieces.push_back(piece);
        }
        // The index stays put because the next item slides into this slot; the item reference must
        // not be used after this.
        items.erase(items.begin() + std::ptrdiff_t(i));
        ++split;
    }
    items.insert(items.end(), pieces.begin(), pieces.end());
    return split;
}

int FZeroCurveItemPosition(int curveLift, int textHeight, int fzeroSize, int direction)
{
    // Clamping keeps the scale at 1 or more, so the division below is valid.
    const int scale = 1000 - std::clamp(fzeroSize, 0, 999);
    const int lift = direction == 0 ? curveLift + std::max(0, textHeight) : curveLift - 2;
    // Inverts the pane's scaling: curve lift 100, text height 20 and size 200 give 120 * 1000 /
    // 800 = 150 for "Up", which is drawn at 800 * 150 / 1000 = 120 pixels.
    return int(int64_t(lift) * 1000 / scale);
}
