// layers_convert IN OUT
// Reads IN (a Praat TextGrid in any of its text forms, a data file ".qv2", or a transcription of another
// tool or corpus told by its extension: Transcriber ".trs", annotation graph ".tag", NECTE TEI ".xml",
// context text ".tsv", TXT/ALG ".alg" (with the ".txt" of the same stem), PFC ".pfc", CTS-CN or plain
// text ".txt", annotation JSON ".json", Santa Barbara ".trn") into a document's layers
// with the program's readers and writes the layers to OUT with the program's TextGrid writer, so that
// the readers and the writer can be checked against Praat on any file. A data file gives the layers a
// user sees on opening it in the program: those of the alignment body that follows its data, with their
// layer numbers and titles. Exits with 0 on success;
// on a file the program refuses it prints the program's message and exits with 1 (2 for wrong
// arguments).
#include <cstdio>

#include <QCoreApplication>
#include <QFile>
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
#include "datafiles/data_file_text.h"

namespace {

QByteArray ReadBytes(const QString& path, bool& ok)
{
    QFile file(path);
    ok = file.open(QIODevice::ReadOnly) && file.size() <= CTranscriptionImports::kMaxFileBytes;
    return ok ? file.readAll() : QByteArray();
}

// The transcription formats by extension: -1 when IN is none of them, else the exit code. Times are
// not limited by a sound (there is none); the plain-text tier spans no time.
int ConvertTranscription(const QString& in, const QString& out)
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
    CTextGridWriter::LayerTitles titles;
    for (int L = 0; L < kLayerCount; ++L) {
        const QString& title = read.m_aNames[size_t(L)].m_strTitle;
        titles[size_t(L)] = title.isEmpty() ? QStringLiteral("Layer %1").arg(L + 1) : title;
    }
    const QString written = CTextGridWriter::ExportTextGrid(out, buffer.LayerTables, titles);
    if (!written.isEmpty()) {
        std::fprintf(stderr, "%s\n", written.toLocal8Bit().constData());
        return 1;
    }
    std::fprintf(stdout, "%d layers read from %s, written to %s\n", read.m_nLayerCount, qPrintable(in),
                 qPrintable(out));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: layers_convert IN OUT\n  IN: a TextGrid, a data file (.qv2) or a transcription "
                             "(.trs .tag .xml .tsv .alg .pfc .txt .json .trn); OUT: the TextGrid to write\n");
        return 2;
    }
    const QString in = args[1];
    const QString out = args[2];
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
        ALIGNMENTREAD read;
        read.layers = DefaultAlignmentLayers();
        if (content.alignmentBody.isEmpty()) {
            std::fprintf(stderr, "%s holds no layers (no alignment body).\n", qPrintable(in));
            return 1;
        }
        error = CAlignmentXml::ReadAlignment(content.alignmentBody, ALIGNMENTREADOPTIONS(), read);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(in), error.toLocal8Bit().constData());
            return 1;
        }
        CAudioBuffer buffer;
        buffer.LayerTables = read.tables;
        buffer.SortLayerSegments(read.layersInUse);
        CTextGridWriter::LayerTitles titles;
        for (size_t L = 0; L < size_t(kLayerCount); ++L)
            titles[L] = read.layers[L].title;
        const QString written = CTextGridWriter::ExportTextGrid(out, buffer.LayerTables, titles);
        if (!written.isEmpty()) {
            std::fprintf(stderr, "%s\n", written.toLocal8Bit().constData());
            return 1;
        }
        std::fprintf(stdout, "%d layers read from %s, written to %s\n", read.layersInUse, qPrintable(in),
                     qPrintable(out));
        return 0;
    }

    if (const int result = ConvertTranscription(in, out); result >= 0)
        return result;

    CAudioBuffer buffer;
    TEXTGRIDREAD read;
    const QString error = CTextGridReader::LoadTextGridFile(in, buffer.LayerTables, TEXTGRIDOPTIONS(), read);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    CTextGridWriter::LayerTitles titles;
    for (int L = 0; L < kLayerCount; ++L) {
        const QString& title = read.m_aNames[static_cast<size_t>(L)].m_strTitle;
        titles[static_cast<size_t>(L)] = title.isEmpty() ? QStringLiteral("Layer %1").arg(L + 1) : title;
    }
    const QString written = CTextGridWriter::ExportTextGrid(out, buffer.LayerTables, titles);
    if (!written.isEmpty()) {
        std::fprintf(stderr, "%s\n", written.toLocal8Bit().constData());
        return 1;
    }
    std::fprintf(stdout, "%d tiers read from %s, written to %s\n", read.m_nTierCount, qPrintable(in),
                 qPrintable(out));
    return 0;
}
