// layers_convert IN OUT
// Reads IN (a Praat TextGrid in any of its text forms, a data file ".qv2", or a transcription of another
// tool or corpus told by its extension: Transcriber ".trs", annotation graph ".tag", NECTE TEI ".xml",
// context text ".tsv", TXT/ALG ".alg" (with the ".txt" of the same stem), PFC ".pfc", CTS-CN or plain
// text ".txt", annotation JSON ".json", Santa Barbara ".trn") into a document's layers with the program's
// readers, and writes them in the format OUT's extension names: ".TextGrid" with the program's TextGrid
// writer, so that the readers and the writer can be checked against Praat on any file; ".qv2" as the
// program's Save writes a data file, naming the sound of IN (the WAVE file of IN's name beside it, or
// the sound a data file names), so that the program opens it with its layers. Any other extension is
// refused. A data file gives the layers a user sees on opening it in the program: those of the
// alignment body that follows its data, with their layer numbers and titles. Exits with 0 on success;
// on a file the program refuses it prints the program's message and exits with 1 (2 for wrong
// arguments or an output format it does not write).
#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <QString>

#include "app/audio_buffer.h"
#include "corpus/cts_cn_reader.h"
#include "corpus/json_annotation.h"
#include "corpus/necte_reader.h"
#include "corpus/plain_text_tier.h"
#include "corpus/textgrid_reader.h"
#include "corpus/textgrid_writer.h"
#include "corpus/transcription_imports.h"
#include "datafiles/alignment_xml.h"
#include "app/wave_file.h"
#include "datafiles/data_file_layers.h"

namespace {

QByteArray ReadBytes(const QString& path, bool& ok)
{
    QFile file(path);
    ok = file.open(QIODevice::ReadOnly) && file.size() <= CTranscriptionImports::kMaxFileBytes;
    return ok ? file.readAll() : QByteArray();
}

// The layers read from IN, their titles, and the sound they belong to (empty when none is known).
struct LayersRead {
    CLayerBank tables;
    std::vector<QString> titles;
    int layerCount = 0;
    QString sound;
};

// The WAVE file of path's name beside it, empty when there is none.
QString SoundBeside(const QString& path)
{
    const QFileInfo info(path);
    QString stem = info.dir().filePath(info.completeBaseName());
    // "talk.TextGrid.txt" and "talk.trs.txt" belong to "talk.wav".
    for (int k = 0; k < 2; ++k) {
        for (const char* extension : {".wav", ".WAV"})
            if (QFileInfo::exists(stem + QLatin1String(extension)))
                return stem + QLatin1String(extension);
        const qsizetype dot = stem.lastIndexOf(u'.');
        if (dot <= stem.lastIndexOf(u'/'))
            break;
        stem = stem.left(dot);
    }
    return QString();
}

// The transcription formats by extension: -1 when IN is none of them, 0 when it was read into result,
// else the exit code. Times are not limited by a sound; the plain-text tier spans no time.
int ReadTranscription(const QString& in, LayersRead& result)
{
    const QString suffix = QFileInfo(in).suffix().toLower();
    const QStringList kinds = {QStringLiteral("trs"), QStringLiteral("tag"), QStringLiteral("xml"),
                               QStringLiteral("tsv"), QStringLiteral("alg"), QStringLiteral("pfc"),
                               QStringLiteral("txt"), QStringLiteral("json"), QStringLiteral("trn")};
    if (!kinds.contains(suffix))
        return -1;
    bool ok = false;
    const QByteArray bytes = ReadBytes(in, ok);
    if (!ok) {
        std::fprintf(stderr, "%s cannot be read\n", qPrintable(in));
        return 1;
    }
    const QString text = CTranscriptionImports::DecodeTextBytes(bytes);
    constexpr double kNoLimit = 4294967.0;
    CLayerBank tables;
    TRANSCRIPTIONREAD read;
    QString error;
    if (suffix == u"trs") {
        error = CTranscriptionImports::ParseTranscriber(text, tables, read);
    } else if (suffix == u"tag") {
        error = CTranscriptionImports::ParseTranscriberTag(text, tables, read);
    } else if (suffix == u"xml") {
        error = CNecteReader::ParseNecteTei(text, {}, false, tables, read);
    } else if (suffix == u"tsv") {
        error = CTranscriptionImports::ParseContextTsv(text, kNoLimit, tables, read);
    } else if (suffix == u"alg") {
        const QString txtPath = in.left(in.size() - 3) + QStringLiteral("txt");
        const QByteArray txt = ReadBytes(txtPath, ok);
        if (!ok) {
            std::fprintf(stderr, "%s cannot be read\n", qPrintable(txtPath));
            return 1;
        }
        error = CTranscriptionImports::ParseContextText(CTranscriptionImports::DecodeTextBytes(txt), text, kNoLimit,
                                                        tables, read);
    } else if (suffix == u"pfc") {
        error = CTranscriptionImports::ParsePfcText(text, kNoLimit, tables, read);
    } else if (suffix == u"txt") {
        bool notInFormat = false;
        error = CCtsCnReader::ParseCtsCn(bytes, CCtsCnReader::IsCtsCnPath(in), tables, read, &notInFormat);
        if (notInFormat) {
            CPlainTextTier::ParseTxtTier(CPlainTextTier::DecodePlainText(bytes), 0, 0, 0, tables, read);
            error.clear();
        }
    } else if (suffix == u"json") {
        JSONANNOTATIONREAD json;
        error = CJsonAnnotation::ParseJsonAnnotation(CJsonAnnotation::DecodeFileBytes(bytes), tables, false, json);
        read.m_nLayerCount = 3;
        for (int L = 0; L < 3; ++L)
            read.m_aNames[size_t(L)] = json.m_aNames[L];
    } else {
        error = CTranscriptionImports::ParseSantaBarbara(text, tables, read);
    }
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(in), error.toLocal8Bit().constData());
        return 1;
    }
    // The layers as the program shows them after an import: sorted by start, except the Santa Barbara
    // lines, which keep their order.
    CAudioBuffer buffer;
    buffer.LayerTables = tables;
    if (suffix != u"trn")
        buffer.SortLayerSegments(std::max(read.m_nLayerCount, 1));
    result.tables = buffer.LayerTables;
    for (int L = 0; L < kLayerCount; ++L)
        result.titles.push_back(read.m_aNames[size_t(L)].m_strTitle);
    result.layerCount = read.m_nLayerCount;
    result.sound = SoundBeside(in);
    return 0;
}

// Reads IN by its extension: 0 when read, else the exit code after the message.
int ReadLayers(const QString& in, LayersRead& result)
{
    if (QFileInfo(in).suffix().compare(QStringLiteral("qv2"), Qt::CaseInsensitive) == 0) {
        // The layers a user sees on opening the file: the data file read as the program reads it, then
        // its alignment body read by the alignment reader into the layer names of a new pane, and the
        // layers sorted as the pane sorts them.
        QString error;
        DATAFILECONTENT content;
        if (qv::datafile::ReadDataFile(in, content, error) != qv::datafile::DataFileRead::Read) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(in), error.toLocal8Bit().constData());
            return 1;
        }
        if (content.alignmentBody.isEmpty()) {
            std::fprintf(stderr, "%s holds no layers (no alignment body).\n", qPrintable(in));
            return 1;
        }
        CAudioBuffer buffer;
        if (!qv::datafile::DataFileLayers(content, buffer.LayerTables, result.titles, result.layerCount, error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(in), error.toLocal8Bit().constData());
            return 1;
        }
        buffer.SortLayerSegments(result.layerCount);
        result.tables = buffer.LayerTables;
        if (!content.audioFilename.isEmpty())
            result.sound = QFileInfo(in).dir().filePath(QString(content.audioFilename).replace(u'\\', u'/'));
        return 0;
    }
    if (const int read = ReadTranscription(in, result); read >= 0)
        return read;

    CAudioBuffer buffer;
    TEXTGRIDREAD read;
    const QString error = CTextGridReader::LoadTextGridFile(in, buffer.LayerTables, TEXTGRIDOPTIONS(), read);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    result.tables = buffer.LayerTables;
    for (int L = 0; L < kLayerCount; ++L)
        result.titles.push_back(read.m_aNames[size_t(L)].m_strTitle);
    result.layerCount = read.m_nTierCount;
    result.sound = SoundBeside(in);
    return 0;
}

int WriteTextGrid(const LayersRead& layers, const QString& out)
{
    CTextGridWriter::LayerTitles titles;
    for (int L = 0; L < kLayerCount; ++L) {
        const QString title = size_t(L) < layers.titles.size() ? layers.titles[size_t(L)] : QString();
        titles[size_t(L)] = title.isEmpty() ? QStringLiteral("Layer %1").arg(L + 1) : title;
    }
    const QString written = CTextGridWriter::ExportTextGrid(out, layers.tables, titles);
    if (!written.isEmpty()) {
        std::fprintf(stderr, "%s\n", written.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

// A data file names its sound and spans it: without a sound there is no data file to write.
int WriteDataFile(const LayersRead& layers, const QString& in, const QString& out)
{
    if (layers.sound.isEmpty() || !QFileInfo::exists(layers.sound)) {
        std::fprintf(stderr, "%s: no sound of the same name beside it; a data file needs the sound it belongs to\n",
                     qPrintable(in));
        return 1;
    }
    CAudioBuffer sound;
    CWave wave;
    wave.SetShowMessages(false);
    if (!wave.Load(layers.sound, sound)) {
        std::fprintf(stderr, "%s: cannot read the sound %s as a PCM WAVE file\n", qPrintable(in),
                     qPrintable(layers.sound));
        return 1;
    }
    DATAFILECONTENT content;
    content.audioFilename = qv::datafile::SoundNameForDataFile(out, layers.sound);
    QString error;
    if (!qv::datafile::WriteDataFileWithLayers(out, content, layers.tables,
                                               qv::datafile::LayerPropertiesWithTitles(layers.titles),
                                               sound.m_nValidFrames, sound.m_nSampleRate,
                                               QDateTime::currentDateTime(), error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(out), error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: layers_convert IN OUT\n  IN: a TextGrid, a data file (.qv2) or a transcription "
                             "(.trs .tag .xml .tsv .alg .pfc .txt .json .trn)\n  OUT: a TextGrid (.TextGrid) or a "
                             "data file (.qv2)\n");
        return 2;
    }
    const QString in = args[1];
    const QString out = args[2];
    const QString outSuffix = QFileInfo(out).suffix();
    const bool toTextGrid = outSuffix.compare(QStringLiteral("TextGrid"), Qt::CaseInsensitive) == 0;
    const bool toDataFile = outSuffix.compare(QStringLiteral("qv2"), Qt::CaseInsensitive) == 0;
    if (!toTextGrid && !toDataFile) {
        std::fprintf(stderr, "layers_convert: %s: the output is written as a TextGrid (.TextGrid) or a data file "
                             "(.qv2); no other format\n",
                     qPrintable(out));
        return 2;
    }
    LayersRead layers;
    if (const int read = ReadLayers(in, layers); read != 0)
        return read;
    if (const int written = toTextGrid ? WriteTextGrid(layers, out) : WriteDataFile(layers, in, out); written != 0)
        return written;
    std::fprintf(stdout, "%d layers read from %s, written to %s\n", layers.layerCount, qPrintable(in),
                 qPrintable(out));
    return 0;
}
