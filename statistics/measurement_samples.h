#pragma once
// The rows that measurement sampling makes (one STATVALUE per sampled point) and their plain table
// form (header names and rows of cell texts), which the workbook writer takes.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// The sampling scopes of the Statistics page's scope radios, in radio order.
enum SamplingScope : int {
    SCOPE_BLOCK = 0,
    SCOPE_SCREEN = 1,
    SCOPE_HIGHLIGHTS = 2,
    SCOPE_NOT_HIGHLIGHTED = 3,
    SCOPE_LAYER = 4,
    SCOPE_BUFFER = 5,
};

// The sampling modes of the page's mode radios, in radio order.
enum SamplingMode : int {
    MODE_MARKERS = 0,
    MODE_TIME = 1,
    MODE_IN_SCOPE = 2,
    MODE_PERIODS = 3,
    MODE_CONTOURS = 4,
};

// One sampled point.
struct STATVALUE {
    int32_t rank = 0;
    QString time;         // the sample's time as the document writes it ("1.250 s" or the clock form)
    QString type;         // "Block", "Screen", "NotHighlighted", "Buffer", a highlight's name, a segment's text
    int32_t reserved = 0;
    int32_t sample = 0;   // the sample measured
    int32_t duration = 0; // of the row's item: ms (highlight ends), samples (in scope), else 0
    QString durationText;
    int32_t fzero = 0;    // Hz, or tenths of a semitone re 100 Hz with the semitone scale
    int32_t intensity = 0;
    int32_t channel[4] = {0, 0, 0, 0}; // raw codes of the signal channels recorded beside the sound
    int32_t reserved2[2] = {0, 0};
    int32_t formants[8] = {0, 0, 0, 0, 0, 0, 0, 0}; // F1, 0, F2, 0, F3, 0, F4, 0
};

// An item to sample: a highlight, a layer segment or the block.
struct LAYERSEGMENT {
    QString text;
    int32_t start = 0; // samples
    int32_t end = 0;
};

// Units and spans of the four signal channels: a raw value v of channel c reads as
// v x physicalSpan[c] / digitalSpan[c]. Without a channel the unit is empty and the spans 0.
struct SampleChannelUnits {
    QString unit[4];
    // The channel was recorded beside the sound (a sound without signal channels has none).
    bool present[4] = {false, false, false, false};
    double physicalSpan[4] = {0, 0, 0, 0};
    double digitalSpan[4] = {0, 0, 0, 0};
    // The physical value of a raw channel value; 0 when the channel has no digital span.
    double Physical(int c, int32_t raw) const
    {
        return digitalSpan[c] != 0 ? raw * physicalSpan[c] / digitalSpan[c] : 0.0;
    }
};

// Tenths of a semitone re 100 Hz of an Fo in Hz, truncated (the Fo scale's semitone form); 0 for 0 Hz.
int32_t FZeroToSemitoneTenths(int32_t hz);

