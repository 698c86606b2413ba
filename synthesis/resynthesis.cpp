/*
 * Drives CResynthesisEngine block by block in two ways: collecting a whole output in memory, or
 * keeping a four-block ring filled for a looping device. Both prepare the engine first and then
 * ask for blocks 0, 1, 2 and so on, since the engine refuses a block out of sequence. A collected
 * output can then be converted to the sound's sample width or saved as a WAVE file.
 */
#include "synthesis/resynthesis.h"

#include <algorithm>
#include <cstring>

#include <QSaveFile>

#include "app/audio_buffer.h"

void OutputInSoundWidth(const std::vector<int16_t>& samples, int bytesPerSample, std::vector<uint8_t>& block)
{
    if (bytesPerSample == 2) {
        block.resize(samples.size() * 2);
        std::memcpy(block.data(), samples.data(), block.size());
    } else {
        block.resize(samples.size());
        // The division truncates toward zero, so -255 to 255 all become the midpoint 128; -32768
        // gives 0 and 32767 gives 255.
        std::transform(samples.begin(), samples.end(), block.begin(),
                       [](int16_t v) { return uint8_t(std::clamp(v / 256 + 128, 0, 255)); });
    }
}

bool RenderResynthesis(CAudioBuffer& audio, const std::vector<SEGMENTITEM>& segments,
                       const RESYNTHESISSETTINGS& settings, uint32_t start, uint32_t end, RESYNTHESISOUTPUT& output,
                       QString* error, uint32_t maxSeconds)
{
    // Cleared first, so a failed Prepare does not leave an earlier result behind.
    output = RESYNTHESISOUTPUT{};
    CResynthesisEngine engine;
    if (!engine.Prepare(audio, segments, settings, start, end, error))
        return false;
    const uint32_t n = engine.BlockLength();
    output.rate = audio.m_nSampleRate;
    // The output grows block by block, never beyond the cap, instead of being sized in advance from
    // the speed and the segments (which can ask for far more than the result needs).
    const uint64_t cap = std::max<uint64_t>(uint64_t(maxSeconds) * audio.m_nSampleRate, 1);
    try {
        for (uint64_t k = 0;; ++k) {
            if (!engine.ResynthesizeBlock(k))
                return false;
            const uint64_t first = k * n;
            uint64_t take = n;
            // Finished can turn true a block early, because the engine works a margin ahead; that
            // block is then taken whole and the loop goes on. With n = 11025 and an end at 30000,
            // block 2 starts at 22050 and gives 7950 samples.
            if (engine.Finished())
                take = std::min<uint64_t>(n, engine.OutputEnd() > first ? engine.OutputEnd() - first : 0);
            // Cannot wrap: the loop goes on only while first + n is below the cap.
            take = std::min<uint64_t>(take, cap - first);
            const size_t slot = size_t(k % CResynthesisEngine::kRingBlocks) * n;
            // Copied at once, as block k + 4 reuses this slot.
            output.samples.insert(output.samples.end(), engine.Ring() + slot, engine.Ring() + slot + take);
            output.sourceFrames.insert(output.sourceFrames.end(), engine.SourceMap() + slot,
                                       engine.SourceMap() + slot + take);
            // An output that ends exactly at the cap is complete, not truncated.
            if (first + take >= cap && !(engine.Finished() && engine.OutputEnd() <= cap)) {
                output.truncated = true;
                break;
            }
            if (engine.Finished() && first + n >= engine.OutputEnd())
                break;
        }
    } catch (const std::bad_alloc&) {
        output = RESYNTHESISOUTPUT{};
        if (error)
            *error = QStringLiteral("Not enough memory for the resynthesis.");
        return false;
    }
    output.frameTargets = engine.FrameTargets();
    // The same floor of 1 as the engine's own step, so entry i of frameTargets starts at sample i
    // * frameStep.
    output.frameStep = std::max<uint32_t>(audio.m_nHop, 1);
    return true;
}

bool CResynthesisStream::Start(CAudioBuffer& audio, const std::vector<SEGMENTITEM>& segments,
                               const RESYNTHESISSETTINGS& settings, uint32_t start, uint32_t end, QString* error)
{
    m_nNextBlock = 0;
    if (!m_engine.Prepare(audio, segments, settings, start, end, error))
        return false;
    return FeedAhead(0);
}

bool CResynthesisStream::FeedAhead(uint64_t played)
{
    const uint64_t n = m_engine.BlockLength();
    // Block j takes the ring slot of block j - 4, which the device has left once it has played past
    // the start of block j - 3.
    while (m_nNextBlock < 3 || played >= (m_nNextBlock - 3) * n) {
        // Blocks after the end are still computed: once the last grains have run out they are
        // silence, which replaces old sound in the looping ring.
        if (!m_engine.ResynthesizeBlock(m_nNextBlock))
            return false;
        ++m_nNextBlock;
        if (m_nNextBlock >= CResynthesisEngine::kRingBlocks && played < (m_nNextBlock - 3) * n)
            break;
    }
    return true;
}

bool CResynthesisStream::Starved(uint64_t played) const
{
    // Blocks 0 to m_nNextBlock - 1 exist; beyond them the ring still holds sound from four blocks
    // earlier.
    return played >= m_nNextBlock * m_engine.BlockLength();
}

uint32_t CResynthesisStream::SourceAt(uint64_t played) const
{
    const uint64_t ring = RingSamples();
    if (ring == 0)
        return m_engine.RangeStart();
    // Valid only while the block holding `played` is still in the ring. With a ring of 44100,
    // sample 50000 reads entry 5900, in the slot of block 4.
    return m_engine.SourceMap()[played % ring];
}

bool SaveResynthesisWave(const QString& path, const RESYNTHESISOUTPUT& output, QString* error)
{
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const uint64_t bytes = uint64_t(output.samples.size()) * 2;
    // Leaves room for the 44 header bytes, so both 32-bit sizes below fit.
    if (output.rate == 0 || bytes > 0xFFFFFFFFull - 44)
        return fail(QStringLiteral("The synthesized speech cannot be written as a WAVE file."));
    QByteArray head;
    const auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            head.append(char((v >> (8 * i)) & 0xFF));
    };
    const auto put16 = [&](uint16_t v) {
        head.append(char(v & 0xFF));
        head.append(char(v >> 8));
    };
    head.append("RIFF", 4);
    // The size counts what follows this field: 1000 samples are 2000 data bytes, so 2036 here in a
    // file of 2044.
    put32(uint32_t(36 + bytes));
    head.append("WAVEfmt ", 8);
    // A 16-byte format chunk in fixed order: PCM, one channel, rate, bytes per second, bytes per
    // frame, bits per sample.
    put32(16);
    put16(1);
    put16(1);
    put32(output.rate);
    put32(output.rate * 2);
    put16(2);
    put16(16);
    head.append("data", 4);
    put32(uint32_t(bytes));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Cannot write %1").arg(path));
    QByteArray data(qsizetype(bytes), Qt::Uninitialized);
    for (size_t i = 0; i < output.samples.size(); ++i) {
        // Low byte first whatever the host's byte order: -2 becomes 0xFFFE, stored as FE FF.
        const uint16_t v = uint16_t(output.samples[i]);
        data[qsizetype(2 * i)] = char(v & 0xFF);
        data[qsizetype(2 * i + 1)] = char(v >> 8);
    }
    // commit runs only after both writes were complete; returning without it discards the
    // temporary file.
    if (file.write(head) != head.size() || file.write(data) != data.size() || !file.commit())
        return fail(QStringLiteral("Cannot write %1").arg(path));
    return true;
}
