#include "analysis/spectral_brush.h"

bool CBrushPeaks::Compute(const PcmChannelView&, uint32_t, int, int, const CFoSettings&, uint32_t, uint32_t,
                          int)
{
    return false;
}
void CBrushPeaks::Free() {}
std::vector<double> CBrushPeaks::ColumnLevels(int) const
{
    return {};
}
void CBrushPeaks::ColumnSpectrum(const PcmChannelView&, uint32_t, int64_t, const std::vector<double>&,
                                 const CFoSettings&, bool, std::vector<double>&)
{
}
void CBrushPeaks::RemoveTones(int) {}
int ComputeBrushFo(const CBrushPeaks&, int, int, uint32_t, const CFoSettings&, CCombState&)
{
    return 0;
}
