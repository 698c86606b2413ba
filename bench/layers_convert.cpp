// layers_convert IN OUT
// Reads IN (a Praat TextGrid in any of its text forms, or a data file ".qv2") into a document's layers
// with the program's readers and writes the layers to OUT with the program's TextGrid writer, so that
// the readers and the writer can be checked against Praat on any file. A data file gives the layers a
// user sees on opening it in the program: those of the alignment body that follows its data, with their
// layer numbers and titles. Exits with 0 on success;
// on a file the program refuses it prints the program's message and exits with 1 (2 for wrong
// arguments).
#include <cstdio>

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

#include "app/audio_buffer.h"
#include "corpus/textgrid_reader.h"
#include "corpus/textgrid_writer.h"
#include "datafiles/alignment_xml.h"
#include "datafiles/data_file_text.h"
#include "layers/layer_pane_model.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: layers_convert IN OUT\n  IN: a TextGrid or a data file (.qv2); OUT: the TextGrid to write\n");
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
        const CLayerPaneModel pane;
        for (size_t L = 0; L < size_t(kLayerCount); ++L) {
            read.layers[L].title = pane.m_layerNames[L];
            read.layers[L].id = pane.m_layerKeys[L];
            read.layers[L].shortName = pane.m_layerShortNames[L];
            read.layers[L].tagName = pane.m_tagNames[L];
        }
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
