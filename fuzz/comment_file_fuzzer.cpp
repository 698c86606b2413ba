// libFuzzer harness: a bookmark comment file (a web archive ".mht" or an ".html" page) as the
// comment window reads it, and a name as a data file stores it. Input: a mode byte (bit 0: read as a
// web archive), then the file's bytes. The reader must never crash or hang, a resource it gives
// never carries a folder in its name, and a name judged safe is a bare file name.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "display/comment_file.h"
#include "harness_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    if (size == 0)
        return 0;
    const bool archive = (data[0] & 1) != 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const CommentContent c = ReadCommentFile(bytes, archive);
    for (const auto& [name, body] : c.resources) {
        QVFUZZ_CHECK(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')));
        QVFUZZ_CHECK(body.size() <= bytes.size());
    }
    const QString name = QString::fromUtf8(bytes.left(300));
    if (IsSafeCommentName(name)) {
        QVFUZZ_CHECK(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')));
        QVFUZZ_CHECK(name != QStringLiteral("..") && !name.contains(QLatin1Char(':')));
    }
    (void)DecodeQuotedPrintable(bytes);
    qvfuzz::EndInput();
    return 0;
}
