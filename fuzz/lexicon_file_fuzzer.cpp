// libFuzzer harness: a lexicon file (tab-separated UTF-16LE text, or an .xlsx workbook) read by
// CLexicon, then the word layers annotated through it with chosen columns, twice.
//
// Input layout: a byte whose bit 0 chooses the reader (0 text, 1 workbook) and whose upper bits choose
// the columns; u16 n, then n bytes of the lexicon file; the rest is the text of layer 0's segments,
// one a line (UTF-8), each 0.5 s long.
//
// A refused file keeps the rows held before; every look-up gives eight fields; annotating twice gives
// what annotating once gives, and the layers stay inside the 96.
#include <QByteArray>
#include <QString>

#include "alignment/lexical_annotation.h"
#include "fuzz_input.h"
#include "harness_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    qvfuzz::FuzzInput in(data, size);
    const uint8_t mode = in.U8();
    const auto lexiconBytes = in.Bytes(in.U16());
    const QByteArray file(reinterpret_cast<const char*>(lexiconBytes.data()), qsizetype(lexiconBytes.size()));
    const auto rest = in.Rest();
    const QString words = QString::fromUtf8(reinterpret_cast<const char*>(rest.data()), qsizetype(rest.size()));

    CLexicon lexicon;
    lexicon.SetRows({{QStringLiteral("kept"), QStringLiteral("NOM")}});
    QString error;
    const bool read = (mode & 1) ? lexicon.ReadWorkbook(file, &error) : lexicon.ReadText(file, &error);
    if (!read) {
        QVFUZZ_CHECK(!error.isEmpty());
        QVFUZZ_CHECK(lexicon.RowCount() == 1);
    }

    std::array<bool, CLexicon::kFieldCount> columns{};
    for (int c = 0; c < CLexicon::kFieldCount; ++c)
        columns[size_t(c)] = ((mode >> 1) >> (c % 7)) & 1;
    CLayerBank tables;
    const QStringList lines = words.split(u'\n');
    for (qsizetype i = 0; i < lines.size() && i < 32; ++i) {
        TABLEITEM item;
        item.text = lines[i];
        item.start = QString::number(double(i) * 0.5, 'f', 3);
        item.end = QString::number(double(i) * 0.5 + 0.5, 'f', 3);
        tables[int(i % 3)].Add(item);
    }
    LexicalLayers layers;
    for (int i = 0; i < kLayerCount; ++i)
        layers[size_t(i)] = DefaultLexicalLayer(i);
    const LexiconLookup lookup = [&lexicon](const QString& word, QStringList& fields) {
        const bool found = lexicon.Lookup(word, fields);
        QVFUZZ_CHECK(fields.size() == CLexicon::kFieldCount);
        return found;
    };
    const LexicalAnnotationResult once = AnnotateLayers(tables, layers, columns, lookup);
    QVFUZZ_CHECK(once.shownRows <= kLayerCount);
    const CLayerBank onceTables = tables;
    const LexicalLayers onceLayers = layers;
    const LexicalAnnotationResult twice = AnnotateLayers(tables, layers, columns, lookup);
    QVFUZZ_CHECK(twice.done == once.done);
    if (once.done)
        QVFUZZ_CHECK(tables == onceTables && layers == onceLayers);
    return 0;
}
