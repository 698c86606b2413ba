#pragma once
// The spectrogram band of the analysis pane, painted into the curve image under the curves: the
// column spectra come from the column cache (computed on all cores when missing), every column's
// rows are coloured in parallel, then the formant and harmonic-peak marks are drawn over them.
#include <QImage>
#include <cstdint>
#include <vector>

#include "analysis/lpc.h"
#include "display/analysis_pane_settings.h"
#include "display/spectrogram_columns.h"

class CAudioBuffer;
class CWaveletBank;

// A time span coloured in the spectrogram with its own tint.
struct SpectroHighlightSpan {
    uint32_t start = 0;
    uint32_t end = 0;
    int side = 0; // channel of a stereo sound
    COLORREF color = 0;
    bool on = false;
};

struct SpectrogramPaint {
    const CAnalysisPaneSettings* settings = nullptr;
    int curveWidth = 0; // columns (the image's width)
    int curveHeight = 0;
    int curveBottom = 0; // client height less the bottom band
    uint32_t first = 0;
    uint32_t last = 0;
    SpectroPassRequest request;
    int selectedChannel = 0;
    bool stereo = false;
    std::vector<SpectroHighlightSpan> highlights;
};

struct SpectrogramResult {
    bool painted = false;
    int computed = 0;              // columns analysed by this paint (the others came from the cache)
    std::vector<FORMANT> formants; // per column (after the median), empty without formants
};

// The request of the pane's settings over the sound buffer: kind, channel, sizes and windows of the
// buffer, the wavelet bank when the wavelet analysis is chosen. The bank is (re)built here for the
// buffer's rate when needed; false when nothing can be analysed (no sound, no bank).
bool MakeSpectroPassRequest(CAudioBuffer& buffer, const CAnalysisPaneSettings& settings, CWaveletBank& bank,
                            const struct WaveletSettings& waveletSettings, SpectroPassRequest& request);

// Paints the band into the image (x = column, y = client row).
SpectrogramResult DrawSpectrogramBand(QImage& image, CSpectrogramColumnCache& cache,
                                      const SpectrogramPaint& paint);
