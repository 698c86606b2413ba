// Writing and reading the data file's text of a document with 96 layers of 5,000 segments each,
// plus a few hundred annotation items, and the file on disk (RTF) both ways.
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QTemporaryDir>

#include "datafiles/data_file_text.h"
#include "platform/rtf_store.h"

namespace {

DATAFILECONTENT BigContent()
{
    DATAFILECONTENT c;
    c.audioFilename = QStringLiteral("talk.wav");
    CLayerBank layers;
    for (int L = 0; L < kLayerCount; ++L) {
        for (int i = 0; i < 5000; ++i) {
            TABLEITEM item;
            item.text = QStringLiteral("seg %1 <%2> & \"x\"").arg(i).arg(L);
            const int ms = i * 120 + L;
            item.start = QStringLiteral("%1.%2").arg(ms / 1000).arg(ms % 1000, 3, 10, QLatin1Char('0'));
            item.end = QStringLiteral("%1.%2").arg((ms + 100) / 1000).arg((ms + 100) % 1000, 3, 10, QLatin1Char('0'));
            item.channel = QStringLiteral("M");
            item.duration = QStringLiteral("0.100");
            layers[L].Add(item);
        }
    }
    c.units = qv::datafile::CollectLayerUnits(layers, {});
    for (int i = 0; i < 200; ++i) {
        TEXTITEM t;
        t.SampleIndex = i * 100;
        t.Text = QStringLiteral("text %1").arg(i);
        c.textItems.push_back(t);
        HIGHLIGHT h;
        h.StartIndex = i * 100;
        h.EndIndex = i * 100 + 50;
        h.Name = QStringLiteral("h%1").arg(i);
        c.highlights.push_back(h);
    }
    c.trackingSelections.resize(1);
    c.trackingSelections[0].EndIndex = 1 << 30;
    return c;
}

const DATAFILECONTENT& Content()
{
    static const DATAFILECONTENT c = BigContent();
    return c;
}

// Each benchmark makes the content before its timed loop, so that none of them counts building it.
void BM_BuildDataText(benchmark::State& state)
{
    Content();
    for (auto _ : state) {
        const QString text = qv::datafile::BuildDataFileText(Content(), 1u << 30, 22050, QDateTime());
        benchmark::DoNotOptimize(text.constData());
    }
}
BENCHMARK(BM_BuildDataText)->Unit(benchmark::kMillisecond);

void BM_ParseDataText(benchmark::State& state)
{
    const QString text = qv::datafile::BuildDataFileText(Content(), 1u << 30, 22050, QDateTime());
    for (auto _ : state) {
        DATAFILECONTENT out;
        QString error;
        if (!qv::datafile::ParseDataFileText(text, out, error))
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(out.units.data());
    }
}
BENCHMARK(BM_ParseDataText)->Unit(benchmark::kMillisecond);

// The whole file: composed and written as RTF in pieces; loaded and read back.
void BM_WriteDataFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.qv2"));
    Content();
    for (auto _ : state) {
        QString error;
        if (!qv::datafile::WriteDataFile(path, Content(), 1u << 30, 22050, QDateTime(), QStringView(), error))
            state.SkipWithError("not written");
    }
}
// Wall time with the calling thread's CPU time, then with the CPU time of the whole process (every
// thread that helps).
BENCHMARK(BM_WriteDataFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDataFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The benchmark content saved as a data file in dir, for the read benchmarks.
QString SaveBigDataFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("big.qv2"));
    QString error;
    qv::datafile::SaveDataFile(path, qv::datafile::BuildDataFileText(Content(), 1u << 30, 22050, QDateTime()),
                               error);
    return path;
}

void BM_ReadDataFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = SaveBigDataFile(dir);
    QString error;
    for (auto _ : state) {
        DATAFILECONTENT out;
        if (qv::datafile::ReadDataFile(path, out, error) != qv::datafile::DataFileRead::Read)
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(out.units.data());
    }
}
BENCHMARK(BM_ReadDataFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDataFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The same file decoded to its whole text first, then parsed.
void BM_LoadThenParseDataFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = SaveBigDataFile(dir);
    QString error;
    for (auto _ : state) {
        QString text;
        DATAFILECONTENT out;
        if (!qv::datafile::LoadDataFile(path, text, error) || !qv::datafile::ParseDataFileText(text, out, error))
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(out.units.data());
    }
}
BENCHMARK(BM_LoadThenParseDataFile)->Unit(benchmark::kMillisecond);

// The two halves of the read: the file's RTF decoded to its text, and the text parsed.
void BM_DecodeDataFileRtf(benchmark::State& state)
{
    const QByteArray rtf =
        qv::RtfStore::ToRtf(qv::datafile::BuildDataFileText(Content(), 1u << 30, 22050, QDateTime()));
    for (auto _ : state) {
        const QString text = qv::RtfStore::FromRtf(rtf);
        benchmark::DoNotOptimize(text.constData());
    }
}
BENCHMARK(BM_DecodeDataFileRtf)->Unit(benchmark::kMillisecond);

// The decode alone, its pieces handed over and dropped: the least a streamed read can take.
void BM_DecodeDataFileRtfPieces(benchmark::State& state)
{
    const QByteArray rtf =
        qv::RtfStore::ToRtf(qv::datafile::BuildDataFileText(Content(), 1u << 30, 22050, QDateTime()));
    for (auto _ : state) {
        qsizetype chars = 0;
        qv::RtfStore::DecodeRtf(rtf, [&chars](QStringView piece) { chars += piece.size(); });
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_DecodeDataFileRtfPieces)->Unit(benchmark::kMillisecond);

} // namespace
