// Reading a one-hour Transcriber transcription (10,000 turns of two speakers, each cut by a
// synchronisation point, with events and comments) into the layer tables.
#include <benchmark/benchmark.h>

#include <QString>

#include "corpus/transcription_imports.h"

namespace {

// Builds the whole transcription as one string before timing, then parses it on each pass and
// checks the number of segments read. Turns follow each other without a gap, and 10,000 turns of
// 0.36 s give exactly the 3600 s declared for the section.
QString OneHourTranscription()
{
    QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE Trans SYSTEM "
                       "\"trans-14.dtd\">\n<Trans audio_filename=\"hour\" version=\"1\">\n<Speakers>\n"
                       "<Speaker id=\"spk1\" name=\"A\"/>\n<Speaker id=\"spk2\" name=\"B\"/>\n</Speakers>\n"
                       "<Episode>\n<Section type=\"report\" startTime=\"0\" endTime=\"3600\">\n");
    for (int turn = 0; turn < 10000; ++turn) {
        const double start = turn * 0.36;
        // Turn 1, for example, belongs to spk2, runs from 0.360 to 0.720 and has its second Sync
        // at 0.540. The start time fills both places marked %2.
        text +=
            QStringLiteral(
                "<Turn speaker=\"spk%1\" startTime=\"%2\" endTime=\"%3\">\n<Sync time=\"%2\"/>\n"
                "words of the first stretch <Event desc=\"rire\" type=\"noise\" extent=\"instantaneous\"/>"
                " go on\n<Sync time=\"%4\"/>\nand the second <Comment desc=\"unclear\"/> stretch\n</Turn>\n")
                .arg(turn % 2 + 1)
                .arg(start, 0, 'f', 3)
                .arg(start + 0.36, 0, 'f', 3)
                .arg(start + 0.18, 0, 'f', 3);
    }
    return text + QStringLiteral("</Section>\n</Episode>\n</Trans>\n");
}

void BM_TranscriberOneHour(benchmark::State& state)
{
    const QString text = OneHourTranscription();
    for (auto _ : state) {
        // New tables on every pass, so that no segments pile up from the pass before; making and
        // freeing them is part of the time.
        CLayerBank tables;
        TRANSCRIPTIONREAD read;
        const QString error = CTranscriptionImports::ParseTranscriber(text, tables, read);
        benchmark::DoNotOptimize(error);
        // Four segments for each of the 10,000 turns; any other count marks the row as failed, so
        // a partial read is not reported as a fast one.
        if (read.m_nSegments != 40000)
            state.SkipWithError("the transcription was not read whole");
    }
}
BENCHMARK(BM_TranscriberOneHour)->Unit(benchmark::kMillisecond);

} // namespace
