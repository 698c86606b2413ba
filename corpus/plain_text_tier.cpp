/*
 * Makes one timed segment out of a transcription that carries no times: the bytes become a single
 * line, the line is repaired, and the speech limits given in samples become its start, end and
 * duration.
 */
#include "corpus/plain_text_tier.h"

#include "app/time_format.h"
#include "corpus/text_conversions.h"

QString CPlainTextTier::DecodePlainText(const QByteArray& bytes)
{
    QString text = CTranscriptionImports::DecodeTextBytes(bytes);
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

QString CPlainTextTier::SampleTimeText(uint64_t sample, uint32_t rate)
{
    if (rate == 0)
        return FormatMilliseconds(0);
    // At 44100 Hz, sample 66150 gives 1500 ms. The cap must come before the narrowing to 32 bits,
    // which would wrap a larger value.
    const uint64_t ms = sample * 1000 / rate;
    return FormatMilliseconds(uint32_t(std::min<uint64_t>(ms, kMaxFileTimeMs)));
}

void CPlainTextTier::ParseTxtTier(const QString& text, uint32_t speechBegin, uint32_t speechEnd,
                                  uint32_t rate, CLayerBank& tables, TRANSCRIPTIONREAD& read)
{
    read = TRANSCRIPTIONREAD{};
    read.m_aNames[0] = LAYERNAMES{QStringLiteral("TXT"), QStringLiteral("TXT"), QStringLiteral("TXT")};
    read.m_nLayerCount = 1;
    CLayerBank out;
    const QString segmentText = CTextConversions::RepairImportedText(text);
    if (!segmentText.isEmpty()) {
        TABLEITEM item;
        item.layer = 0;
        item.creation = 1;
        item.text = segmentText;
        item.start = SampleTimeText(speechBegin, rate);
        item.end = SampleTimeText(speechEnd, rate);
        const uint64_t beginMs = rate ? uint64_t(speechBegin) * 1000 / rate : 0;
        const uint64_t endMs = rate ? uint64_t(speechEnd) * 1000 / rate : 0;
        // Limits that fall on the same millisecond, or an end before the start, give an empty
        // duration; the test also keeps the subtraction from wrapping.
        item.duration = endMs >= beginMs + 1 ? FormatMilliseconds(uint32_t(endMs - beginMs)) : QString();
        out[0].Add(item);
        read.m_nSegments = 1;
    }
    tables = std::move(out);
}
