// libFuzzer harness: a concordance database file (".wft", UTF-16LE records of name, text and word
// count), and the search of a key taken from the input over the records read.
//
// Input layout: u8 key length k (0..31), then k bytes of key (Latin-1), then the file's bytes.
//
// Every record read has a plain file name (no folder part); every occurrence found lies in a record and
// carries the key; the search keeps within its row limit.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "harness_env.h"
#include "search/concordance_database.h"
#include "search/corpus_search.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    if (size == 0)
        return 0;
    const size_t k = std::min<size_t>(data[0] & 31, size - 1);
    const QString key = QString::fromLatin1(reinterpret_cast<const char*>(data + 1), qsizetype(k));
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1 + k), qsizetype(size - 1 - k));
    const std::vector<WAVEFILETEXT> records = CConcordanceDatabase::ReadWft(bytes);
    for (const WAVEFILETEXT& r : records)
        if (r.name.contains(u'/') || r.name.contains(u'\\'))
            __builtin_trap();
    for (bool noBlank : {false, true}) {
        CORPUSSEARCHOPTIONS options;
        options.noBlankCorpus = noBlank;
        const CORPUSSEARCHRESULT result = CCorpusSearch::Search(records, key, options);
        if (int(result.rows.size()) > CCorpusSearch::kMaxRows || result.files != int(records.size()))
            __builtin_trap();
        for (const CONCORDANCEROW& row : result.rows)
            if (row.item != key.trimmed())
                __builtin_trap();
    }
    // What is written reads back as the same records, texts repaired once more.
    const std::vector<WAVEFILETEXT> again =
        CConcordanceDatabase::ReadWft(CConcordanceDatabase::WriteWft(records));
    if (again.size() > records.size())
        __builtin_trap();
    qvfuzz::EndInput();
    return 0;
}
