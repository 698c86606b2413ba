/*
 * Works out the spacing of the EEG tracks, the sample behind a pixel column, the row of a value
 * and the text the pointer shows.
 */
#include "eeg/eeg_tracks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "eeg/eeg_folder.h"

namespace eeg {

EegTrackSpacing EegTrackSpacingFor(int height, bool trialsOrOneTrial)
{
    // Height 480 gives step 20: advance 30 and unit 10 in the first case, 20 and 20 in the other.
    const int step = std::max(height, 0) / 24;
    if (trialsOrOneTrial)
        return {step * 3 / 2, std::max(height, 0) / 48};
    return {step, step};
}

int EegTrackSample(int column, int columns, uint32_t begin, uint32_t end, double ratio, int rows)
{
    if (columns <= 0 || rows <= 0)
        return 0;
    const auto base = static_cast<int64_t>(double(begin) * ratio);
    const auto width = static_cast<int64_t>(double(end >= begin ? end - begin : 0) * ratio);
    const int64_t index = int64_t(column) * width / columns + base;
    return static_cast<int>(std::clamp<int64_t>(index, 0, std::min<int64_t>(kMaxSamples, rows - 1)));
}

int EegTrackRow(int y, double value, int unit)
{
    // Positive values go up: 50 microvolts with unit 10 on a track at 100 land on row 80.
    return y - static_cast<int>(std::trunc(value * unit / 25.0));
}

bool EegColumnReadouts::At(int column, int y, double& v, QString& label) const
{
    const EegTrackReadout* nearest = nullptr;
    // A later track must be strictly nearer to replace the one held, so on a tie the earlier in
    // the list stays.
    for (const EegTrackReadout& track : tracks)
        if (!track.values.empty() && (!nearest || std::abs(track.y - y) < std::abs(nearest->y - y)))
            nearest = &track;
    if (!nearest)
        return false;
    const int last = int(nearest->values.size()) - 1;
    // The lower bound is normally 1, but a track with a single value needs 0, since std::clamp
    // requires its bounds in order.
    v = nearest->values[size_t(std::clamp(column, std::min(1, last), last))];
    label = nearest->label;
    return true;
}

QString EegValueReadout(double microvolts)
{
    return QString::asprintf("%.03f ", microvolts) + QChar(0x00B5) + QLatin1Char('V');
}

} // namespace eeg
