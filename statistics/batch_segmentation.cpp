/*
 * Prepares one sound of a batch for the layers: the speech range is searched first, the transcript
 * is put over it as a single segment, and only then is the optional alignment run. Sample
 * positions stay integers throughout and become time text only when a segment is built. The
 * alignment works in a result of its own, so the layers change again only after it succeeds. The
 * transcript reader is independent of the sound and hands back one line of text.
 */
#include "statistics/batch_segmentation.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>

#include "alignment/band_minima.h"
#include "analysis/pause_classification.h"
#include "app/audio_buffer.h"
#include "app/time_format.h"
#include "platform/codepage.h"

namespace {

uint32_t Milliseconds(uint64_t samples, uint32_t rate)
{
    return rate == 0 ? 0 : uint32_t(std::min<uint64_t>(samples * 1000 / rate, UINT32_MAX));
}

} // namespace

TABLEITEM BatchTranscriptSegment(uint32_t start, uint32_t end, uint32_t rate, const QString& text)
{
    TABLEITEM item;
    item.layer = 0;
    item.text = text;
    item.start = FormatMilliseconds(Milliseconds(start, rate));
    item.end = FormatMilliseconds(Milliseconds(end, rate));
    // The duration is converted from the sample difference, so it can differ by a millisecond from
    // the two printed times: at 48000 Hz, samples 47 to 97 print 0 and 2 ms, but 50 samples give 1
    // ms.
    item.duration = FormatMilliseconds(Milliseconds(end >= start ? end - start : 0, rate));
    return item;
}

bool SegmentBatchSound(CAudioBuffer& audio, const QString& transcript,
                       const BatchSegmentationSettings& settings, BatchRowOutcome& outcome,
                       const std::function<bool()>& cancel)
{
    outcome = BatchRowOutcome{};
    for (int L = 0; L < 3; ++L)
        audio.LayerTables[L].RemoveAll();
    const uint32_t rate = audio.m_nSampleRate;
    const uint32_t frames = audio.m_nValidFrames;
    if (!audio.HasSound() || rate == 0 || frames == 0) {
        outcome.error = QStringLiteral("The sound holds no samples.");
        return false;
    }
    uint32_t start = 0, end = frames;
    if (!FindSpeechLimits(audio, nullptr, 0, frames, settings.riseDb, SpeechLimitOptions{}, start, end) ||
        end <= start) {
        start = 0;
        end = frames;
    }
    outcome.speechStart = start;
    outcome.speechEnd = end;
    audio.LayerTables[0].Add(BatchTranscriptSegment(start, end, rate, transcript));
    audio.LayerTables[0].SortAndRenumber(0);
    if (!settings.segment)
        return true;

    TTSALIGNRESULT result;
    QString error;
    const std::vector<TTSTEXTSPAN> spans{TTSTEXTSPAN{transcript, start, end}};
    if (!AlignTextBySynthesis(audio.ChannelView(audio.m_nAnalysisChannel), rate, spans, settings.tts, result,
                              &error, cancel) ||
        result.segmentsAligned == 0) {
        outcome.error = error.isEmpty() ? QStringLiteral("The text could not be aligned.") : error;
        return false;
    }
    for (int L = 0; L < 3; ++L)
        audio.LayerTables[L].Copy(result.layers[L]);
    FillLayerPauses(audio.LayerTables, 3, rate, frames);
    outcome.segmented = true;
    return true;
}

bool ReadTranscriptFile(const QString& path, QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // Stateless makes a sequence cut off at the end of the file count as an error, which then
    // selects the Windows-1252 reading.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        decoded = qv::FromWindows1252(bytes);
    if (decoded.startsWith(QChar(0xFEFF)))
        decoded.remove(0, 1);
    // Pairs go first, otherwise each CR LF would leave two blanks.
    decoded.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    decoded.replace(u'\r', u' ');
    decoded.replace(u'\n', u' ');
    text = decoded.trimmed();
    return true;
}
