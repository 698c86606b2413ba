// libFuzzer harness: a pronouncing lexicon (tab-separated text, one entry a line: word, category,
// phonetic form with hyphens between syllables) read from a file, then the annotation layers built
// through it from a layer of words, as the Play page's Align button does.
//
// Input layout: u16 n, then n bytes of the lexicon file; the rest is the words layer's text, one
// segment a line ("\n"), each segment 0.5 s long from its line's number times 0.5 s.
//
// A refused lexicon keeps the entries held before; every word segment gives one segment in each of
// the category, syllable and symbol layers, and the generated layers stay inside the words' times.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "audio_io/annotation_layers.h"
#include "fuzz_input.h"
#include "harness_env.h"
#include "layers/table_item.h"
#include "memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    static qvfuzz::MemoryFile* file = new qvfuzz::MemoryFile;
    qvfuzz::FuzzInput in(data, size);
    const size_t lexiconBytes = in.U16();
    file->Assign(in.Bytes(lexiconBytes));
    const auto rest = in.Rest();
    const QString words = QString::fromUtf8(reinterpret_cast<const char*>(rest.data()), qsizetype(rest.size()));

    static CPronouncingLexicon* lexicon = new CPronouncingLexicon;
    lexicon->SetEntries({{QStringLiteral("kept"), QStringLiteral("NOM"), QStringLiteral("kEpt")}});
    QString error;
    if (!lexicon->Load(file->Path(), &error)) {
        QVFUZZ_CHECK(!error.isEmpty());
        QVFUZZ_CHECK(lexicon->Size() == 1);
    }
    QVFUZZ_CHECK(lexicon->Size() >= 1);

    static CLayerBank* layers = new CLayerBank;
    layers->RemoveAll();
    const QStringList lines = words.split(u'\n');
    for (qsizetype i = 0; i < lines.size() && i < 64; ++i) {
        TABLEITEM item;
        item.text = lines[i];
        item.start = QString::number(double(i) * 0.5, 'f', 3);
        item.end = QString::number(double(i) * 0.5 + 0.5, 'f', 3);
        item.duration = QStringLiteral("0.500");
        (*layers)[0].Add(item);
    }
    const double last = double(std::min<qsizetype>(lines.size(), 64)) * 0.5;
    GenerateAnnotationLayers(*layers, *lexicon);
    const int wordCount = (*layers)[0].GetSize();
    for (int layer = 1; layer <= 3; ++layer)
        QVFUZZ_CHECK((*layers)[layer].GetSize() >= wordCount);
    for (int layer = 0; layer <= 5; ++layer)
        for (const TABLEITEM& item : (*layers)[layer]) {
            QVFUZZ_CHECK(ReadTimeText(item.start) >= -0.0005);
            QVFUZZ_CHECK(ReadTimeText(item.end) <= last + 0.0005);
        }
    for (int layer = 6; layer < kLayerCount; ++layer)
        QVFUZZ_CHECK((*layers)[layer].IsEmpty());
    qvfuzz::EndInput();
    return 0;
}
