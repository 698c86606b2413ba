#include "alignment/transcription_batch.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace qv::tools {

std::vector<std::pair<uint32_t, uint32_t>> FindSpeechStretches(const PcmChannelView& view, uint32_t rate,
                                                               uint32_t begin, uint32_t end, int pauseMs,
                                                               int percentage)
{
    std::vector<std::pair<uint32_t, uint32_t>> stretches;
    const uint32_t step = rate / 50; // 20 ms
    end = std::min(end, view.frames);
    if (step == 0 || end <= begin)
        return stretches;
    std::vector<double> levels;
    for (uint32_t p = begin; p + step <= end; p += step) {
        double sum = 0;
        for (uint32_t i = 0; i < step; ++i) {
            const double v = PcmSampleValue(view, int64_t(p) + i, 256.0) / 32768.0;
            sum += v * v;
        }
        levels.push_back(10.0 * std::log10(sum / step + 1e-12));
    }
    const int n = int(levels.size());
    if (n == 0)
        return stretches;
    const double threshold = std::max(*std::max_element(levels.begin(), levels.end()) - 35.0, -60.0);
    const int c = std::max(1, pauseMs / 20);
    auto share = [&](int k) {
        int pauses = 0;
        for (int i = k; i < k + c && i < n; ++i)
            pauses += levels[size_t(i)] < threshold;
        return 100 * pauses / c;
    };
    // Pauses as step ranges, found as the run rule says.
    std::vector<std::pair<int, int>> pauses;
    bool inPause = share(0) > 50;
    int pauseStart = 0, run = 0;
    for (int k = 0; k < n - c; ++k) {
        const int x = k < n - 2 * c ? share(k) : 0;
        if (x > percentage) {
            if (!inPause) {
                inPause = true;
                pauseStart = k + c / 2;
                run = 0;
            } else {
                ++run;
            }
        } else {
            if (inPause && run > c)
                pauses.push_back({pauseStart + c / 2, k + c / 2});
            inPause = false;
            run = 0;
        }
    }
    // The edges of the range bound a stretch as a pause does: speech before the first pause or after
    // the last one (a recording cut at the first word, a sound with no pause at all) is transcribed
    // too, but only where some step is louder than the pause threshold.
    auto hasSpeech = [&](int from, int to) {
        for (int k = std::max(from, 0); k < std::min(to, n); ++k)
            if (levels[size_t(k)] >= threshold)
                return true;
        return false;
    };
    std::vector<std::pair<int, int>> bounds; // pause step ranges, the range's edges included
    bounds.push_back({0, 0});
    bounds.insert(bounds.end(), pauses.begin(), pauses.end());
    bounds.push_back({n, n});
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        const int from = bounds[i].second, to = bounds[i + 1].first;
        const bool edge = i == 0 || i + 2 == bounds.size();
        if (to <= from || (edge && !hasSpeech(from, to)))
            continue;
        const uint32_t s = begin + uint32_t(from) * step;
        const uint32_t e = i + 2 == bounds.size() ? end : begin + uint32_t(to) * step;
        if (e > s)
            stretches.push_back({s, std::min(e, end)});
    }
    return stretches;
}

QStringList ListBatchSounds(const QString& chosen)
{
    const QFileInfo info(chosen);
    const QString extension = info.suffix().toLower();
    QStringList out;
    if (extension != u"wav" && extension != u"mp3" && extension != u"mp4")
        return out;
    const QDir dir = info.absoluteDir();
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name))
        if (f.suffix().toLower() == extension)
            out << f.absoluteFilePath();
    return out;
}

BatchOutputs BatchOutputsFor(const QString& sound)
{
    const QFileInfo info(sound);
    const QString base = info.absoluteDir().filePath(info.completeBaseName());
    BatchOutputs out;
    out.dataFile = base + QStringLiteral(".qv2");
    if (info.suffix().toLower() != u"wav")
        out.wave = base + QStringLiteral(".wav");
    return out;
}

} // namespace qv::tools
