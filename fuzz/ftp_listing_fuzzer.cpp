// libFuzzer harness: any bytes as an FTP folder listing (machine lines, long lines, DOS lines), and
// the release-date lookup over what it gives. The parser must never crash or hang, every entry it
// gives has a name, "." and ".." are never entries, and a date it gives is a valid UTC time.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "datafiles/update_check.h"
#include "harness_env.h"
#include "platform/net_transfer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    const QByteArray listing(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // A fixed "now", so that a year-less long line gives the same date on every run.
    const QDateTime now(QDate(2026, 12, 14), QTime(15, 0), Qt::UTC);
    const QList<qv::NetListEntry> entries = qv::ParseFtpListing(listing, now);
    QVFUZZ_CHECK(entries.size() <= listing.count('\n') + 1);
    for (const qv::NetListEntry& entry : entries) {
        QVFUZZ_CHECK(!entry.name.isEmpty());
        QVFUZZ_CHECK(entry.name != QStringLiteral(".") && entry.name != QStringLiteral(".."));
        QVFUZZ_CHECK(!entry.modified.isValid() || entry.modified.timeSpec() == Qt::UTC);
        QVFUZZ_CHECK(entry.size >= -1);
    }
    const qv::ReleaseDate date = qv::FindReleaseDate(entries, QStringLiteral("Quavelux.exe"));
    QVFUZZ_CHECK(date.status != qv::ReleaseDateStatus::Found || date.modified.isValid());
    qvfuzz::EndInput();
    return 0;
}
