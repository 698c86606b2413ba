#include "alignment/transcription_batch.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace qv::tools {

std::vector<std::pair<uint32_t, uint32_t>> FindSpeechStretches(const std::vector<int32_t>& frameTypes,
                                                               uint32_t rate, uint32_t stepSamples, int pauseMs,
                                                               int percentage)
{
    std::vector<std::pair<uint32_t, uint32_t>> stretches;
    const int n = int(frameTypes.size());
    if (n == 0 || rate == 0 || stepSamples == 0 || pauseMs <= 0)
        return stretches;
    // c: the steps of the shortest pause.
    const int c = std::max<int>(1, int(uint64_t(rate) * uint64_t(pauseMs) / (uint64_t(stepSamples) * 1000)));
    auto share = [&](int k) {
        int pauses = 0;
        for (int i = k; i < k + c && i < n; ++i)
            pauses += frameTypes[size_t(i)] == 0;
        return 100 * pauses / c;
    };
    // The pauses, in milliseconds of 20 ms steps: a run of more than c windows whose pause share
    // exceeds the percentage, centred on its windows.
    std::vector<std::pair<uint32_t, uint32_t>> pauses;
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
                pauses.push_back({uint32_t(pauseStart + c / 2) * 20, uint32_t(k + c / 2) * 20});
            inPause = false;
            run = 0;
        }
    }
    // A stretch between each two consecutive pauses; speech before the first or after the last has
    // none.
    for (size_t i = 0; i + 1 < pauses.size(); ++i)
        if (pauses[i + 1].first > pauses[i].second)
            stretches.push_back({pauses[i].second, pauses[i + 1].first});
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
