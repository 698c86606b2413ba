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
    // Speech before the first pause and after the last is a stretch too: a recording that begins or
    // ends with speech (no silence around it) loses neither its first nor its last sentence. An edge
    // counts as speech when it holds more than c / 2 speech steps, so that the few steps the windows
    // leave at the sound's start or end before or after a pause make no stretch.
    const auto speechSteps = [&](int from, int to) {
        int count = 0;
        for (int i = std::max(0, from); i < std::min(n, to); ++i)
            count += frameTypes[size_t(i)] != 0;
        return count;
    };
    const uint32_t total = uint32_t(n) * 20;
    if (pauses.empty()) {
        if (speechSteps(0, n) > c / 2)
            stretches.push_back({0, total});
        return stretches;
    }
    if (pauses.front().first > 0 && speechSteps(0, int(pauses.front().first / 20)) > c / 2)
        stretches.push_back({0, pauses.front().first});
    // A stretch between each two consecutive pauses.
    for (size_t i = 0; i + 1 < pauses.size(); ++i)
        if (pauses[i + 1].first > pauses[i].second)
            stretches.push_back({pauses[i].second, pauses[i + 1].first});
    if (pauses.back().second < total && speechSteps(int(pauses.back().second / 20), n) > c / 2)
        stretches.push_back({pauses.back().second, total});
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
