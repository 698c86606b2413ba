#pragma once
// The column arithmetic of a stretch of frames drawn over pixel columns: a screen of `frames` frames
// from `first` over `width` columns. The live columns of a take (CLiveColumns) and the pages a zoomed
// upper pane turns while a take or a playback passes them (UpperPanePages) both use it, so that a
// frame is never put in one column by the drawing and in its neighbour by the page turn.
//
// A frame lies in the column the pane draws it in: (frame - first) x width / frames, rounded down.
// Column k therefore begins at the first frame of that column, first + k x frames / width rounded
// up, and holds the frames before the next column's first one (none when frames < width leaves it
// empty).
#include <algorithm>
#include <cstdint>

struct ColumnSpan {
    uint32_t first = 0;
    uint32_t frames = 0;
    int width = 0;

    // The column of a frame; 0 before the span or for an empty one, width and more past its end.
    int ColumnOf(uint64_t frame) const
    {
        if (frames == 0 || width <= 0 || frame <= first)
            return 0;
        return int(std::min<uint64_t>((frame - first) * uint64_t(width) / frames, INT32_MAX));
    }
    // The first frame of column k (k is held to 0..width; width gives the span's end).
    uint32_t FirstFrame(int k) const
    {
        if (width <= 0)
            return first;
        const uint64_t w = uint64_t(width);
        const uint64_t column = uint64_t(std::clamp(k, 0, width));
        return first + uint32_t((column * frames + w - 1) / w);
    }
};
