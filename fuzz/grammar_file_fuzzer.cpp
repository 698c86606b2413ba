// libFuzzer harness: any bytes as a grammar file (".gra", plain or rich text) read by
// ReadGrammarFile; the text read has no carriage return, and written again with WriteGrammarFile it
// reads back the same (text without lone surrogates or a leading byte-order mark).
#include <QString>
#include <cstddef>
#include <cstdint>

#include "annotation/grammar_file.h"
#include "harness_env.h"
#include "memory_file.h"

namespace {
bool WellFormed(const QString& s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        else if (s[i].isSurrogate())
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    static qvfuzz::MemoryFile* file = new qvfuzz::MemoryFile;
    file->Assign({data, size});
    QString text, error;
    if (!ReadGrammarFile(file->Path(), text, error)) {
        QVFUZZ_CHECK(!error.isEmpty());
        qvfuzz::EndInput();
        return 0;
    }
    QVFUZZ_CHECK(!text.contains(u'\r'));
    const QString saved = qvfuzz::ScratchFolder() + QStringLiteral("/grammar.gra");
    QVFUZZ_CHECK(WriteGrammarFile(saved, text, error));
    QString back;
    QVFUZZ_CHECK(ReadGrammarFile(saved, back, error));
    if (WellFormed(text) && !text.startsWith(QChar(0xFEFF)) && !text.startsWith(QStringLiteral("{\\rtf")))
        QVFUZZ_CHECK(back == text);
    qvfuzz::EndInput();
    return 0;
}
