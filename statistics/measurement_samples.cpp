#include "statistics/measurement_samples.h"

#include <cmath>
#include <cstdlib>

QString FormatSemitoneTenths(int32_t tenths)
{
    const int32_t whole = tenths / 10;
    const int32_t rest = std::abs(tenths % 10);
    // -0.5: the whole part is 0 but the value is negative.
    const QString sign = (tenths < 0 && whole == 0) ? QStringLiteral("-") : QString();
    return sign + QString::number(whole) + u'.' + QString::number(rest);
}

int32_t FZeroToSemitoneTenths(int32_t hz)
{
    if (hz <= 0)
        return 0;
    return static_cast<int32_t>(std::trunc(120.0 * std::log2(hz / 100.0)));
}

SampleTable BuildSampleTable(const std::vector<STATVALUE>& rows, const SampleChannelUnits& units,
                             bool semitones)
{
    SampleTable table;
    table.header << QStringLiteral("Rank ") << QStringLiteral("Sample ") << QStringLiteral("Time [s]")
                 << QStringLiteral("Type    ") << QStringLiteral("Dur [s]    ")
                 << (semitones ? QStringLiteral("FZero [St]") : QStringLiteral("FZero [Hz]"))
                 << QStringLiteral("Intensity [dB]");
    for (int c = 0; c < 4; ++c)
        table.header << QStringLiteral("Channel %1 [%2]").arg(c + 1).arg(units.unit[c]);
    table.rows.reserve(rows.size());
    for (const STATVALUE& v : rows) {
        QStringList cells;
        cells << QString::number(int64_t(v.rank) + 1) << QString::number(v.sample) << v.time << v.type
              << v.durationText
              << (semitones ? FormatSemitoneTenths(v.fzero) : QString::number(v.fzero))
              << QString::number(v.intensity);
        for (int c = 0; c < 4; ++c)
            cells << QString::asprintf("%1.2f", units.Physical(c, v.channel[c]));
        table.rows.push_back(cells);
    }
    return table;
}
