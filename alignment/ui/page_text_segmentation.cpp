// The Text page's segmentation commands that work on the text layer as a whole: speaking its
// segments and copying a pair of layers for their translation.
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include "alignment/text_segmentation_batch.h"
#include "alignment/transcription_batch.h"
#include "alignment/tts_alignment.h"
#include "alignment/ui/page_text.h"
#include "alignment/ui/tts_align_command.h"
#include "app/audio_buffer.h"
#include "app/time_format.h"
#include "app/ui/active_panes.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "app/wave_file.h"
#include "datafiles/data_file_text.h"
#include "platform/excel_dispatch.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/speech_voices.h"
#include "platform/ui/wait_cursor.h"
#include "statistics/workbook_batch_list.h"
#include "synthesis/sample_player.h"

void CPageText::SetTextLayer(int layer)
{
    m_nTextLayer = std::clamp(layer, 0, kLayerCount - 1);
    if (m_textLayerList) {
        const int entry = m_textLayerList->findData(m_nTextLayer);
        if (entry >= 0)
            m_textLayerList->setCurrentIndex(entry);
    }
}

int CPageText::OnSpeakLayer()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !doc->m_audio.HasSound() || m_nTextLayer < 0 || m_nTextLayer >= kLayerCount)
        return 0;
    CAudioBuffer& audio = doc->m_audio;
    const QString voice = DocumentVoice(*doc);
    if (voice.isEmpty())
        return 0;
    uint32_t selBegin = 0, selEnd = audio.m_nValidFrames;
    audio.GetViewSelection(selBegin, selEnd);
    const uint32_t rate = audio.m_nSampleRate;
    // The segments are read first: the layer may change while a segment is heard.
    const CLayerTable segments = audio.LayerTables[m_nTextLayer];
    qv::ResetEscape();
    int spoken = 0;
    for (const TABLEITEM& item : segments) {
        if (qv::EscapeSeen())
            break;
        if (item.text == u"_")
            continue;
        uint32_t s = TimeToSample(ReadTimeText(item.start), rate),
                 e = TimeToSample(ReadTimeText(item.end), rate);
        NarrowSegmentToSpeech(*doc, s, e);
        if (s < selBegin || e > selEnd)
            continue;
        const QString text = StripTextForSynthesis(item.text).trimmed();
        if (text.isEmpty())
            continue;
        qv::SpeechOutput out;
        QString error;
        bool made = false;
        {
            const CWaitCursor wait;
            made = qv::SpeakToMemory(voice, text, 0, out, &error) && !out.samples.empty();
        }
        if (!made) {
            qv::QvMessageBox(
                QStringLiteral("The segment \"%1\" could not be spoken.\n%2").arg(item.text, error),
                qv::MB_OK | qv::MB_ICONWARNING);
            break;
        }
        ++spoken;
        if (m_speechSink) {
            m_speechSink(text, out.samples, out.rate);
            continue;
        }
        // Escape during a segment ends the playback early, and with it the run.
        uint64_t heard = 0;
        if (!PlaySamples(
                audio.m_nOutputDevice, out.samples, out.rate, [&heard](uint64_t h) { heard = h; }, &error)) {
            qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
            break;
        }
        if (heard + out.rate / 10 < out.samples.size())
            break;
    }
    return spoken;
}

bool CPageText::DuplicateLayerPair(int a, int b)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    if (!doc || !pane || a < 0 || b < 0 || a + 2 >= kLayerCount || b + 2 >= kLayerCount)
        return false;
    CLayerBank& bank = doc->m_audio.LayerTables;
    QStringList replaced;
    for (int target : {a + 2, b + 2})
        if (!bank[target].IsEmpty())
            replaced << QString::number(target + 1);
    if (!replaced.isEmpty() &&
        qv::QvMessageBox(
            QStringLiteral("Layers %1 hold segments.\nReplace them with copies of layers %2 and %3?")
                .arg(replaced.join(QStringLiteral(", ")))
                .arg(a + 1)
                .arg(b + 1),
            qv::MB_YESNO | qv::MB_ICONQUESTION) != qv::IDYES)
        return false;
    doc->m_audio.UndoLayerTables = bank;
    for (const auto& [from, to] : {std::pair{a, a + 2}, std::pair{b, b + 2}}) {
        CLayerTable copy;
        copy.Copy(bank[from]);
        bank[to].Copy(copy);
        bank[to].SortAndRenumber(to);
    }
    ShowRewrittenLayers(*doc, *pane, unsigned(std::min(b + 3, 8)));
    return true;
}

int CPageText::BatchSegmentFromWorkbook(bool ctrl, bool shift)
{
    SetAutoLimit(1);
    const QString workbook = CQuavelonDoc::AskOpenName(
        QStringLiteral("xlsx"), QStringLiteral("Excel Files (*.xlsx) |*.xlsx|All Files (*.*) |*.*||"));
    if (workbook.isEmpty())
        return -1;
    qv::CExcelDispatch excel;
    QString error;
    const qv::CExcelWorksheet* sheet = excel.OpenWorkbook(workbook, &error) ? excel.Worksheet(1) : nullptr;
    if (!sheet) {
        qv::QvMessageBox(QStringLiteral("The workbook could not be read:\n%1\n%2").arg(workbook, error),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return -1;
    }
    const std::vector<BatchListRow> rows = ReadBatchList(*sheet, true);
    const QString folder = QFileInfo(workbook).absolutePath();
    const bool align = !ctrl && !shift;
    TTSALIGNSETTINGS settings;
    if (align) {
        CQuavelonDoc* doc = GetActiveQuavelonDoc();
        settings.voice = doc ? DocumentVoice(*doc) : QString();
        if (settings.voice.isEmpty())
            return 0;
        settings.bandMinHz = m_nBandPassMinFreq;
        settings.bandMaxHz = m_nBandPassMaxFreq;
        settings.fftSize = 1 << std::clamp(m_nTargetLogNbPoint, 6, 14);
    }
    QStringList report;
    int written = 0, listed = 0;
    qv::LongOperation operation;
    for (const BatchListRow& row : rows) {
        if (operation.Started() && operation.Pump()) {
            report << QStringLiteral("Stopped by Escape.");
            break;
        }
        QString text, textFile;
        if (!BatchTranscription(folder, row.transcript, text, textFile, &error)) {
            report << QStringLiteral("Row %1: %2").arg(row.row).arg(error);
            continue;
        }
        if (text.isEmpty() || row.sound.trimmed().isEmpty())
            continue;
        ++listed;
        const QString sound = ResolveListedPath(folder, row.sound.trimmed());
        CAudioBuffer buffer;
        CWave wave;
        wave.SetShowMessages(false);
        if (sound.isEmpty() || !QFileInfo(sound).isFile() || !wave.Load(sound, buffer) ||
            buffer.m_nValidFrames == 0) {
            report << QStringLiteral(
                          "Row %1: %2 is not a sound file of the workbook's folder the program reads.")
                          .arg(row.row)
                          .arg(row.sound);
            continue;
        }
        CLayerBank layers;
        bool ok = false;
        {
            const CWaitCursor wait;
            ok = SegmentSoundFromText(buffer, text, align, settings, layers, &error);
        }
        if (!ok) {
            report
                << QStringLiteral("Row %1 (%2): %3").arg(row.row).arg(row.sound, error.section(u'\n', 0, 0));
            continue;
        }
        if (shift) {
            // The sound heard to its speech end, then two seconds before the next one.
            const uint32_t end = std::min(buffer.m_nValidFrames,
                                          TimeToSample(ReadTimeText(layers[0][0].end), buffer.m_nSampleRate));
            const PcmChannelView view = buffer.ChannelView(buffer.m_nAnalysisChannel);
            std::vector<int16_t> samples(end);
            for (uint32_t p = 0; p < end; ++p)
                samples[p] = int16_t(std::clamp(PcmSampleValue(view, p, 256.0), -32768.0, 32767.0));
            const CQuavelonDoc* doc = GetActiveQuavelonDoc();
            PlaySamples(doc ? doc->m_audio.m_nOutputDevice : 0, samples, buffer.m_nSampleRate, {}, nullptr);
            QElapsedTimer pause;
            pause.start();
            while (pause.elapsed() < 2000 && !(operation.Started() && operation.Pump()))
                QThread::msleep(10);
        }
        const qv::tools::BatchOutputs out = qv::tools::BatchOutputsFor(sound);
        if (QFileInfo::exists(out.dataFile)) {
            const int answer =
                qv::QvMessageBox(QStringLiteral("%1 exists already.\nReplace it with the segmentation of %2?")
                                     .arg(out.dataFile, row.sound),
                                 qv::MB_YESNOCANCEL | qv::MB_ICONQUESTION);
            if (answer == qv::IDCANCEL) {
                report << QStringLiteral("Stopped before %1.").arg(row.sound);
                break;
            }
            if (answer != qv::IDYES) {
                report << QStringLiteral("%1: kept the existing data file.").arg(row.sound);
                continue;
            }
        }
        std::vector<QString> titles(static_cast<size_t>(kLayerCount));
        if (align) {
            titles[0] = QStringLiteral("Phone");
            titles[1] = QStringLiteral("Word");
            titles[2] = QStringLiteral("Sentence");
        } else {
            titles[0] = QStringLiteral("Text");
        }
        DATAFILECONTENT content;
        content.audioFilename = QFileInfo(sound).fileName();
        content.units = qv::datafile::CollectLayerUnits(layers, titles);
        content.hasSegmentation = !content.units.empty();
        if (!qv::datafile::WriteDataFile(out.dataFile, content, buffer.m_nValidFrames, buffer.m_nSampleRate,
                                         QDateTime::currentDateTime(), {}, error)) {
            report << QStringLiteral("%1: %2").arg(row.sound, error);
            continue;
        }
        ++written;
    }
    QString text = QStringLiteral("%1 of %2 listed sounds segmented and saved as data files beside them.")
                       .arg(written)
                       .arg(listed);
    if (!report.isEmpty())
        text += QLatin1Char('\n') + report.mid(0, 12).join(u'\n');
    qv::QvMessageBox(text, qv::MB_OK | qv::MB_ICONINFORMATION);
    return written;
}
