#pragma once
// The comb's workbench on the Grooming page, without widgets: one frame's spectrum with the peaks
// and the Fo the comb finds there, the creak test around a frame, the "Default" table by sampling
// rate and the texts of the resolution and band readouts. The page draws and shows what these
// return (page_grooming_draw.h).
#include <QString>
#include <cstdint>
#include <vector>

#include "analysis/peak_picking.h"

class CAudioBuffer;
class IPaneColumnsSource;

// Bounds of the frame-size order the page sets (N = 2^order): the slider's lower end and the
// largest frame the analysis builds tables for.
constexpr int kGroomingMinOrder = 7;
constexpr int kGroomingMaxOrder = 12;

// One frame as the comb sees it.
struct CombWorkbenchFrame {
    bool measured = false;        // false: the frame analysis could not be prepared
    uint32_t rate = 0;
    int frameSize = 0;            // N; the spectrum holds N / 2 values
    std::vector<int16_t> spectrum; // dB, bin i at i x rate / N Hz
    std::vector<HARMONIC> harmonics; // the peaks the comb kept, in frequency order
    int fo = 0;                   // the comb's Fo (0: none, or the method is not a comb method)
    int intensity = 0;
    int zeroCrossings = 0;
};

// Measures the frame at `position` with the sound's frame size and, when the Fo method (`method`)
// is the spectral comb (0) or brush (4), runs the comb on it. The analysis windows are released
// at the end.
CombWorkbenchFrame MeasureCombWorkbench(CAudioBuffer& audio, uint32_t position, int method);

// The creak test: peaks found by the comb in ten probes 4 ms apart from the frame on (left) and
// from 50 ms after it (right), with a 1024-point frame and no S/N requirement; the spectral mean
// and spread at the frame. A left side whose last probe crosses zero more often than VoisSeuil
// counts as unvoiced and both sums become 0. The frame size and S/N ratio are put back whatever
// happens.
struct CreakTestResult {
    bool measured = false;
    int leftPeaks = 0;
    int rightPeaks = 0;
    int creak = 0; // right x 100 / left, 0 when left is 0
    int zeroCrossings = 0;
    int mean = 0;
    int deviation = 0;
};
CreakTestResult RunCreakTest(CAudioBuffer& audio, const IPaneColumnsSource* pane, uint32_t position);

// Sets the frame size N = 2^order for the Fo analysis (order brought into the bounds above); the
// analysis windows are released first so the next pass builds them for the new size.
void SetProcessFrameOrder(CAudioBuffer& audio, int order);

// "Default": the comb's shaping and peak-picking defaults, one pass, and the frame size (and at
// 8000 Hz the contrast) of the sound's sampling rate; another rate keeps its frame size.
void ApplyGroomingDefaults(CAudioBuffer& audio);
// The frame-size order "Default" gives at a rate, 0 when the rate keeps its size.
int GroomingDefaultOrder(uint32_t rate);

// "Freq resol: / 43 Hz / 86 Hz " for each pass (the bin width doubling per pass) and
// "Time resol: / 23 ms / 11 ms " (the frame duration halving per pass).
QString FrequencyResolutionText(uint32_t rate, int frameSize, int passes);
QString TimeResolutionText(uint32_t rate, int frameSize, int passes);

// The band of a segmentation channel, "%u Hz - %u Hz": channel 0 spans the minimum to the maximum;
// channel k > 0 the k-th step of width x (100 - overlap) / 100 from the minimum.
QString ChannelBandText(int minFreq, int maxFreq, int width, int overlap, int channel);
