#pragma once
// Where a time or a sample position lands after a block edit of the sound: the frames
// spanStart..spanEnd removed (mode 0) or spanEnd - spanStart frames inserted at spanStart (mode 1).
// A span given in reverse order with mode 0 makes room at spanStart, as an insertion does.
// Everything stamped with a time (layers, marks, highlights, contours, text items, parameter
// segments, Fo ranges) is moved with this one mapping, so that it stays on the same sound.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

class CAudioBuffer;
class CAudioBufferCore;

// Times in seconds, a and b the span's edges:
//   x <= a stays; mode 0 with a <= b: x in (a, b] becomes a, x > b moves back by b - a;
//   mode 1 (or mode 0 with a > b): x > a moves on by |b - a|.
inline double MapTimeAfterBlockEdit(double a, double b, double x, int mode)
{
    if (x <= a)
        return x;
    if (mode == 0 && a <= b) {
        if (x <= b)
            return a;
        return x - (b - a);
    }
    return x + std::fabs(b - a);
}

struct CBlockEditShift {
    int64_t spanStart = 0; // frames
    int64_t spanEnd = 0;
    int mode = 0;
    uint32_t rate = 0;

    // True when the edit removed frames (a cut) rather than making room.
    bool Removes() const { return mode == 0 && spanStart <= spanEnd; }
    // The span's edges in seconds.
    double StartSeconds() const { return rate ? double(spanStart) / rate : 0.0; }
    double EndSeconds() const { return rate ? double(spanEnd) / rate : 0.0; }
    double MapSeconds(double x) const { return MapTimeAfterBlockEdit(StartSeconds(), EndSeconds(), x, mode); }

    // The same mapping on a sample position, done in whole frames so that no rounding moves a
    // position the edit does not touch. Positions are unsigned sample indexes stored in int32.
    int32_t MapSample(int32_t position) const
    {
        const int64_t x = int64_t(uint32_t(position));
        int64_t y = x;
        if (x > spanStart) {
            if (Removes())
                y = x <= spanEnd ? spanStart : x - (spanEnd - spanStart);
            else
                y = x + (spanEnd > spanStart ? spanEnd - spanStart : spanStart - spanEnd);
        }
        return int32_t(uint32_t(std::clamp<int64_t>(y, 0, UINT32_MAX)));
    }
    // A position that fell inside the removed frames (it has no sound left under it).
    bool InRemovedSpan(int32_t position) const
    {
        const int64_t x = int64_t(uint32_t(position));
        return Removes() && x > spanStart && x < spanEnd;
    }
};

// Who follows the block edits. Each subsystem adds a follower for what it keeps stamped with a time
// (the layers and their boundary marks, the highlights and contours, the text items, the Fo ranges,
// a page's per-document segments) when it registers; the sound buffer's edits that change the number
// of samples call FollowEdit after they changed them, so the commands need not. A follower moves its
// data and returns how to put it back as it was (null when it moved nothing); the returned undos are
// kept with the buffer until its next samples backup, so that the sound's undo
// (CAudioBufferCore::RestoreSamplesBackup) brings everything back with the samples.
class CBlockEditFollowers {
public:
    using Undo = std::function<void()>;
    using Follower = std::function<Undo(CAudioBuffer&, const CBlockEditShift&)>;
    // Adding a follower for an owner that has one replaces it.
    static void Add(const void* owner, Follower follower);
    static void Remove(const void* owner);
    // After the edit of buffer's samples: the period marks move (those on removed sound go with it),
    // then every follower runs. Nothing moves without a sampling rate.
    static void Shift(CAudioBuffer& buffer, int32_t spanStart, int32_t spanEnd, int mode);
    // The same, called by the sound buffer's own edits that change the number of samples (removal,
    // insertion, replacement by a block), so that no command that edits the samples can leave what
    // is stamped on them behind. A bare core (not a whole sound buffer) has nothing stamped on it.
    static void FollowEdit(CAudioBufferCore& buffer, int32_t spanStart, int32_t spanEnd, int mode);
    // The undos kept for buffer run, the last first, and are dropped; ForgetUndo only drops them.
    static void RunUndo(const CAudioBufferCore* buffer);
    static void ForgetUndo(const CAudioBufferCore* buffer);
};
