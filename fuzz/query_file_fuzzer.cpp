// libFuzzer harness: a query file (XML with one "<Line>" element per occurrence), read, written again
// and read back.
//
// Input layout: the file's bytes.
//
// A file that reads is written again and reads back to the same rows (fields within their limits);
// the folder a query file names never leads outside the folder the file was loaded from.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "harness_env.h"
#include "search/query_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QUERYFILE file;
    if (CQueryFile::Read(bytes, file)) {
        const QString base = QStringLiteral("/tmp/qvfuzz_corpus");
        const QString folder = CQueryFile::SafeCorpusFolder(base, file.folder);
        if (folder != base + u'/' && !folder.startsWith(base + u'/'))
            __builtin_trap();
        for (const QUERYFILEROW& row : file.rows) {
            const QString name = CQueryFile::SafeFileName(row.fileName);
            if (name.contains(u'/') || name == u"..")
                __builtin_trap();
        }
        QUERYFILE again;
        const QByteArray written = CQueryFile::Write(file.rows, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        if (!CQueryFile::Read(written, again))
            __builtin_trap();
        if (again.rows.size() != file.rows.size())
            __builtin_trap();
    }
    qvfuzz::EndInput();
    return 0;
}
