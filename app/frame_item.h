#pragma once
// The per-frame analysis record: one per analysis step and channel, 19 signed 32-bit fields.
// The spectrum blocks of fields 16 and 18 are a cache: the frame engine makes them when first asked
// (CAudioBufferFrames::RecordSpectrum) and drops the oldest beyond a byte budget, so a reader that
// finds 0 asks again rather than assuming the frame has no spectrum.
#include <cstdint>

struct FRAMEITEM {
    int32_t position = 0;      // 0: first sample of the frame = record index x step
    int32_t fo = 0;            // 1: Fo in Hz, 0 when unvoiced
    int32_t smoothedFo = 0;    // 2: Fo after smoothing or tracking, Hz
    int32_t zeroCrossings = 0; // 3: sign changes per 256 samples
    int32_t intensity = 0;     // 4: dB, max(0, trunc(10 log10 E) - 57)
    int32_t resynthFo = 0;     // 5: Fo copy made and used by the resynthesis
    int32_t reserved6 = 0;
    int32_t reserved7 = 0;
    int32_t resynthValue = 0;  // 8: per-frame value of the resynthesis
    int32_t reserved9 = 0;
    int32_t reserved10 = 0;
    int32_t reserved11 = 0;
    int32_t mark = 0;          // 12: cleared by the whole-range Fo pass
    int32_t reserved13 = 0;
    int32_t reserved14 = 0;
    int32_t frameSize = 0;     // 15: N used for this record
    int32_t spectrum = 0;      // 16: handle of N/2 int16 dB values (long frame) in the frame block store, 0 = none
    int32_t shortSize = 0;     // 17: M used for this record
    int32_t shortSpectrum = 0; // 18: handle of M/2 int16 dB values (short frame), 0 = none
};
static_assert(sizeof(FRAMEITEM) == 19 * 4);
