/*
 * Turns a list cell into a transcription and lays that text over the speech in a sound.
 * SegmentSoundFromText first puts the whole text on layer 0 as one segment; with align set, the
 * layers of AlignTextBySynthesis then replace it and their gaps are filled with pauses. The layers
 * are emptied at the start, so nothing from an earlier sound remains.
 */
#include "alignment/text_segmentation_batch.h"

#include <QFile>

#include "alignment/band_minima.h"
#include "app/audio_buffer.h"
#include "app/time_format.h"
#include "statistics/workbook_batch_list.h"

bool BatchTranscription(const QString& folder, const QString& cell, QString& text, QString& textFile,
                        QString* error)
{
    textFile.clear();
    const QString trimmed = cell.trimmed();
    if (!trimmed.contains(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
        text = trimmed;
        return true;
    }
    textFile = ResolveListedPath(folder, trimmed);
    QFile file(textFile);
    if (textFile.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Error reading file %1").arg(trimmed);
        return false;
    }
    // At most 4 MiB are read; the rest of a longer file is ignored.
    QString read = QString::fromUtf8(file.read(4 * 1024 * 1024));
    // A byte-order mark is not white space, so simplified() would leave it at the head of the
    // text.
    if (read.startsWith(QChar(0xFEFF)))
        read.remove(0, 1);
    text = read.simplified();
    return true;
}

bool SegmentSoundFromText(const CAudioBuffer& buffer, const QString& text, bool align,
                          const TTSALIGNSETTINGS& settings, CLayerBank& layers, QString* error)
{
    layers = CLayerBank();
    const uint32_t rate = buffer.m_nSampleRate, frames = buffer.m_nValidFrames;
    if (rate == 0 || frames == 0 || text.isEmpty()) {
        if (error)
            *error = text.isEmpty() ? QStringLiteral("no transcription") : QStringLiteral("no sound");
        return false;
    }
    const PcmChannelView view = buffer.ChannelView(buffer.m_nAnalysisChannel);
    uint32_t begin = 0, end = frames;
    NarrowToSpeech(view, rate, begin, end);
    TABLEITEM segment;
    segment.text = text;
    segment.layer = 0;
    // The product needs 64 bits: at rate 44100, begin * 1000 passes the 32-bit range after about
    // 97 seconds.
    const uint32_t ms0 = uint32_t(uint64_t(begin) * 1000 / rate), ms1 = uint32_t(uint64_t(end) * 1000 / rate);
    segment.start = FormatMilliseconds(ms0);
    segment.end = FormatMilliseconds(ms1);
    segment.duration = FormatMilliseconds(ms1 - ms0);
    layers[0].Add(segment);
    layers[0].SortAndRenumber(0);
    if (!align)
        return true;
    TTSALIGNRESULT result;
    if (!AlignTextBySynthesis(view, rate, {{text, begin, end}}, settings, result, error))
        return false;
    if (result.segmentsAligned == 0) {
        if (error)
            *error = result.warning.isEmpty() ? QStringLiteral("nothing of the text could be spoken")
                                              : result.warning.section(u'\n', 0, 0);
        return false;
    }
    // Copying layer 0 replaces the single segment, so this waits until the alignment has given at
    // least one aligned segment.
    for (int k = 0; k < 3; ++k)
        layers[k].Copy(result.layers[k]);
    FillLayerPauses(layers, 3, rate, frames);
    return true;
}
