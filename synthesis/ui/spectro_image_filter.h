#pragma once
// The phase vocoder's filter by the spectrogram picture: each bin of the resynthesis takes its
// magnitude from the level the analysis pane shows at that time and frequency, so what plays is
// what the picture shows (its voicing gone: "Whisper").
#include "synthesis/resynthesis_engine.h"

class CQuavelonView;

class CSpectroImageFilter {
public:
    // Makes the pane show its spectrogram in grey levels for the reading (a pane in another mode,
    // or with no spectrogram, is switched and repainted; the destructor puts it back).
    explicit CSpectroImageFilter(CQuavelonView* view);
    ~CSpectroImageFilter();
    CSpectroImageFilter(const CSpectroImageFilter&) = delete;
    CSpectroImageFilter& operator=(const CSpectroImageFilter&) = delete;

    // False when the pane holds no spectrogram picture to read.
    bool Ready() const;
    // Sets the phase vocoder at normal speed with the picture filter that reads this pane.
    void Apply(RESYNTHESISSETTINGS& settings) const;

private:
    CQuavelonView* m_view = nullptr;
    int m_savedMode = 0;
    bool m_switched = false;
    uint32_t m_first = 0, m_last = 0; // the pane's shown range, in sample frames
};
