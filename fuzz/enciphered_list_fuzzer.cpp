// libFuzzer harness: any bytes as the list of enciphered files that the folder encipherment keeps in a
// folder. Every entry has a digest and a name without a line break, and a list written back the way
// the folder operation writes it (sorted, one "digest<TAB>name" line each) reads back the same.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include "datafiles/cipher_folder.h"
#include "harness_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QHash<QString, QByteArray> list = qv::ParseEncipheredList(text);
    QVFUZZ_CHECK(list.size() <= text.count('\n') + 1);
    QStringList names = list.keys();
    names.sort();
    QByteArray written;
    for (const QString& name : names) {
        const QByteArray digest = list.value(name);
        QVFUZZ_CHECK(!digest.isEmpty() && !digest.contains('\n') && !digest.contains('\t'));
        QVFUZZ_CHECK(!name.isEmpty() && !name.contains(u'\n'));
        written += digest + '\t' + name.toUtf8() + '\n';
    }
    // Names that are not valid UTF-8 come back as replacement characters, which then stay as they are.
    const QHash<QString, QByteArray> again = qv::ParseEncipheredList(written);
    QVFUZZ_CHECK(again == list);
    qvfuzz::EndInput();
    return 0;
}
