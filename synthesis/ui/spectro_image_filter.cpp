#include "synthesis/ui/spectro_image_filter.h"

#include "app/ui/quavelon_view.h"

namespace {
// The grey mode whose darkness is the level (white is silence).
constexpr int kGreySpectro = 1;
} // namespace

CSpectroImageFilter::CSpectroImageFilter(CQuavelonView* view) : m_view(view)
{
    if (!m_view)
        return;
    m_savedMode = m_view->SpectroMode;
    if (m_savedMode != kGreySpectro) {
        m_view->SpectroMode = kGreySpectro;
        m_switched = true;
        m_view->RefreshPane();
        m_view->repaint(); // drawn now, so that the picture is there to read
    }
    if (!m_view->GetDisplayRange(m_first, m_last))
        m_first = m_last = 0;
}

CSpectroImageFilter::~CSpectroImageFilter()
{
    if (m_view && m_switched) {
        m_view->SpectroMode = m_savedMode;
        m_view->RefreshPane();
    }
}

bool CSpectroImageFilter::Ready() const
{
    // A level read anywhere in the shown range answers only when a picture was kept.
    if (!m_view || m_last <= m_first)
        return false;
    for (uint32_t at : {(m_last - m_first) / 4, (m_last - m_first) / 2, 3 * (m_last - m_first) / 4})
        for (double hz : {300.0, 700.0, 1200.0, 2500.0})
            if (m_view->GetSpectroLevel(at, hz) > 0)
                return true;
    return false;
}

void CSpectroImageFilter::Apply(RESYNTHESISSETTINGS& settings) const
{
    settings.m_nSpeedMethod = RESYNTH_PHASE;
    settings.m_nSpeedPercent = 100;
    settings.m_bIgnoreParameterSegments = true;
    settings.m_bFilteredPlayback = true;
    settings.m_nFilterType = RESYNTH_FILTER_SPECTRO_IMAGE;
    CQuavelonView* view = m_view;
    const uint32_t first = m_first, last = m_last;
    // The engine asks by input frame; the picture covers the shown range only (silence elsewhere).
    settings.spectroLevel = [view, first, last](uint32_t frame, double hz) {
        if (!view || frame < first || frame >= last)
            return 0;
        return view->GetSpectroLevel(frame - first, hz);
    };
}
