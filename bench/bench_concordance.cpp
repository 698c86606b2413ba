// The concordance database over a generated corpus: 1,000 transcription files of about 1,000 words
// each (about 1 M words, a third TextGrid, a third Transcriber, a third plain text), indexed once, and
// a word searched in it. Run: bench_concordance --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "search/concordance_database.h"
#include "search/corpus_search.h"

namespace {

// Times the indexing of a generated folder, then two searches over the records it gives. The
// folder is written on the first call to Corpus, before the timed loop starts. The records stay in
// a static vector that the three benchmarks share, so the indexing row has to run before the
// search rows, which end with an error while the vector is empty. Registration order gives that
// sequence, but a filter that selects only a search row does not.
constexpr int kFiles = 1000;
// Keep this a multiple of 100: it is divided by 100 and by 50 in whole numbers to fill the
// TextGrid intervals and Transcriber stretches. With 1050, a TextGrid would hold 100 x 10 = 1000
// words and a text file 1050.
constexpr int kWordsPerFile = 1000;

// Joins count words with single spaces, none at either end, and gives an empty string for 0. The
// caller's generator moves on with each word, so successive calls give different text.
QString Words(QRandomGenerator& random, int count)
{
    static const char* const kVocabulary[] = {"le",   "chat",      "dort",    "sur",    "la",     "table",
                                              "et",   "il",        "mange",   "une",    "souris", "grise",
                                              "dans", "maison",    "jardin",  "soleil", "pluie",  "parle",
                                              "vite", "lentement", "bonjour", "monde"};
    QString out;
    for (int i = 0; i < count; ++i) {
        if (i)
            out += u' ';
        out += QString::fromLatin1(kVocabulary[random.bounded(int(std::size(kVocabulary)))]);
    }
    return out;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// The corpus folder, generated once.
QString Corpus()
{
    // Must be initialised before made, whose lambda writes into it. Being static, the folder lasts
    // until the program ends and is then removed with its files.
    static QTemporaryDir dir;
    static const bool made = [] {
        // The fixed seed gives the same words in every run, so the occurrence counts stay
        // comparable.
        QRandomGenerator random(42);
        for (int i = 0; i < kFiles; ++i) {
            const QString base = dir.filePath(QStringLiteral("f%1").arg(i, 4, 10, QChar(u'0')));
            // The remainder picks the format: 334 TextGrids (0, 3, ... 999), 333 Transcriber files
            // and 333 text files.
            if (i % 3 == 0) {
                // A TextGrid of 100 intervals of 10 words.
                QString t = QStringLiteral(
                    "File type = \"ooTextFile\"\nObject class = \"TextGrid\"\n\nxmin = 0 \nxmax = 100 \n"
                    "tiers? <exists> \nsize = 1 \nitem []: \n    item [1]:\n        class = \"IntervalTier\" "
                    "\n"
                    "        name = \"words\" \n        xmin = 0 \n        xmax = 100 \n        intervals: "
                    "size = 100 \n");
                // Interval k + 1 runs from k to k + 1 seconds, so the hundred intervals fill 0 to
                // 100 without a gap.
                for (int k = 0; k < 100; ++k)
                    t += QStringLiteral("        intervals [%1]:\n            xmin = %2 \n            xmax = "
                                        "%3 \n            text = \"%4\" \n")
                             .arg(k + 1)
                             .arg(k)
                             .arg(k + 1)
                             .arg(Words(random, kWordsPerFile / 100));
                WriteFile(base + QStringLiteral(".TextGrid"), t.toUtf8());
            } else if (i % 3 == 1) {
                // Fifty stretches of 20 words, starting at 0 to 49 seconds, inside the single turn
                // of 0 to 50 seconds.
                QString turns;
                for (int k = 0; k < 50; ++k)
                    turns += QStringLiteral("<Sync time=\"%1\"/>\n%2\n")
                                 .arg(k)
                                 .arg(Words(random, kWordsPerFile / 50));
                const QString t =
                    QStringLiteral("<?xml version=\"1.0\"?>\n<Trans audio_filename=\"x\" version=\"1\">\n"
                                   "<Speakers>\n<Speaker id=\"spk1\" name=\"A\"/>\n</Speakers>\n<Episode>\n"
                                   "<Section type=\"report\" startTime=\"0\" endTime=\"50\">\n"
                                   "<Turn speaker=\"spk1\" startTime=\"0\" endTime=\"50\">\n%1</Turn>\n"
                                   "</Section>\n</Episode>\n</Trans>\n")
                        .arg(turns);
                WriteFile(base + QStringLiteral(".trs"), t.toUtf8());
            } else {
                WriteFile(base + QStringLiteral(".txt"), Words(random, kWordsPerFile).toUtf8());
            }
        }
        return true;
    }();
    (void)made;
    return dir.path();
}

std::vector<WAVEFILETEXT>& Records()
{
    static std::vector<WAVEFILETEXT> records;
    return records;
}

void BM_IndexCorpus(benchmark::State& state)
{
    const QString folder = Corpus() + u'/';
    const QStringList names = CConcordanceDatabase::ScanFolder(folder);
    qint64 words = 0;
    for (auto _ : state) {
        CONCORDANCEBUILD build = CConcordanceDatabase::Build(folder, names, kCorpusAny);
        // Reset on each pass so that the counter gives the words of one pass, not a running sum.
        words = 0;
        for (const WAVEFILETEXT& r : build.records)
            words += r.words.toLongLong();
        // Moved, not copied, into the shared vector for the search rows; a further pass replaces
        // the earlier records.
        Records() = std::move(build.records);
    }
    state.counters["files"] = double(Records().size());
    state.counters["words"] = double(words);
}
BENCHMARK(BM_IndexCorpus)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SearchWord(benchmark::State& state)
{
    if (Records().empty()) {
        state.SkipWithError("index first");
        return;
    }
    size_t hits = 0;
    for (auto _ : state) {
        // One of the 22 equally likely vocabulary words, so it stands about 1,000,000 / 22, or
        // 45,000, times in the corpus.
        const CORPUSSEARCHRESULT r = CCorpusSearch::Search(Records(), QStringLiteral("souris"), {});
        hits = r.rows.size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["occurrences"] = double(hits);
}
BENCHMARK(BM_SearchWord)->Unit(benchmark::kMillisecond);

// The word searched is not in the vocabulary, so this row shows the cost of a search with no
// occurrence to collect.
void BM_SearchRareWord(benchmark::State& state)
{
    if (Records().empty()) {
        state.SkipWithError("index first");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(CCorpusSearch::Search(Records(), QStringLiteral("absent"), {}).rows.size());
}
BENCHMARK(BM_SearchRareWord)->Unit(benchmark::kMillisecond);

} // namespace
