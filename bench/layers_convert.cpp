// layers_convert IN OUT
// Reads IN (a Praat TextGrid in any of its text forms) into a document's layers with the program's
// TextGrid reader and writes the layers to OUT with the program's TextGrid writer, so that the reader
// and the writer can be checked against Praat on any file. Exits with 0 on success; on a file the
// program refuses it prints the program's message and exits with 1 (2 for wrong arguments or an input
// kind this tool does not read).
#include <cstdio>

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

#include "app/audio_buffer.h"
#include "corpus/textgrid_reader.h"
#include "corpus/textgrid_writer.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: layers_convert IN OUT\n  IN: a TextGrid; OUT: the TextGrid to write\n");
        return 2;
    }
    const QString in = args[1];
    const QString out = args[2];
    if (QFileInfo(in).suffix().compare(QStringLiteral("qv2"), Qt::CaseInsensitive) == 0) {
        std::fprintf(stderr,
                     "layers_convert: %s: data files (.qv2) are not read by this tool; give a TextGrid.\n",
                     qPrintable(in));
        return 2;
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
