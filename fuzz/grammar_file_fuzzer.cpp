// libFuzzer harness: a grammar file (".gra": patterns "/CAT.../" one a line, plain 8-bit text or RTF),
// decoded, then searched for a pattern.
//
// Input layout: the file's bytes.
//
// The text decoded holds no CR; a pattern added to it is then found, and adding it again changes
// nothing.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "harness_env.h"
#include "search/grammar_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString grammar = CGrammarFile::DecodeGrammar(bytes);
    if (grammar.contains(u'\r'))
        __builtin_trap();
    const QStringList group = {QStringLiteral("ART"), QStringLiteral("NOM")};
    CGrammarFile::AddPattern(grammar, group);
    if (!CGrammarFile::Matches(grammar, group))
        __builtin_trap();
    const QString kept = grammar;
    if (CGrammarFile::AddPattern(grammar, group) || grammar != kept)
        __builtin_trap();
    qvfuzz::EndInput();
    return 0;
}
