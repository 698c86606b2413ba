#pragma once
// A typed segment drawn over the Fo display: the synthesis page's parameter segments (types 0 to 9)
// and the prosodic contours (types 10 to 21).
#include <QString>
#include <cstdint>

using COLORREF = uint32_t;

enum SegmentItemType : int32_t {
    SEGMENT_FZERO = 0,
    SEGMENT_FZERO_REL = 1,
    SEGMENT_INTENSITY = 2,
    SEGMENT_TIME = 3,
    SEGMENT_TIME_ABS = 4,
    SEGMENT_PAUSE = 5,
    SEGMENT_FORMANT1 = 6, // 6 to 9: formants 1 to 4
    SEGMENT_CONTOUR0 = 10, // 10 to 21: contour types 0 to 11
    SEGMENT_LAST_CONTOUR = 21,
};

struct SEGMENTITEM {
    int32_t Type = SEGMENT_FZERO;
    int32_t Start = 0; // start flag
    COLORREF Color = 0;
    int32_t Width = 1;
    int32_t Deep = 0;
    int32_t StartSampleIndex = 0; // compared as unsigned positions
    int32_t StartValue = 0;
    int32_t EndSampleIndex = 0;
    int32_t EndValue = 0;
    int32_t FormantWidthValue = 0;
    int32_t FormantIntensityValue = 0;
    int32_t StartIntensity = 0;
    int32_t EndIntensity = 0;
    int32_t SpectroIntensity = 0;
    int32_t RecordIndex = 0;
    int32_t NbImitation = 0;
    QString Name;
    int32_t Selected = 0; // selection mark; never saved

    bool operator==(const SEGMENTITEM&) const = default;
};
