// The RIFF chunk walk on files longer than the chunk record's 32-bit offsets can describe. The
// files are sparse: only their few chunk headers take room on disk.
#include <gtest/gtest.h>

#include <QFile>
#include <cstring>

#include "platform/le_io.h"
#include "platform/riff_file.h"
#include "tests/common/signal_kit.h"

namespace {

constexpr int64_t k4GiB = int64_t(1) << 32;

void PutChunkHeader(QFile& f, int64_t at, const char* id, uint32_t size)
{
    char header[8];
    std::memcpy(header, id, 4);
    qv::le::Write32(header + 4, size);
    ASSERT_TRUE(f.seek(at));
    ASSERT_EQ(f.write(header, 8), 8);
}

} // namespace

// A chunk at offset 0 whose size carries the walk to 4 GiB. The chunk there either is the one
// searched for (its data offset would be cut to 8) or sends the walk back to the start of the file
// (a search that never ended). Both are reported as not found.
TEST(RiffFile, ChunkWalkPastFourGibibytesEnds)
{
    const struct {
        const char* name;
        const char* idAt4GiB;
        uint32_t sizeAt4GiB;
    } cases[] = {
        {"wanted chunk past the offsets", "data", 16},
        {"chunk whose cut offset leads back", "junk", 0xFFFFFFF0u},
    };
    const QString path = QString::fromStdString(testkit::TempDir()) + QStringLiteral("/big.riff");
    for (const auto& c : cases) {
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_TRUE(f.resize(k4GiB + (int64_t(1) << 30)));
            PutChunkHeader(f, 0, "JUNK", 0xFFFFFFF8u);
            PutChunkHeader(f, k4GiB, c.idAt4GiB, c.sizeAt4GiB);
        }
        qv::RiffFile riff;
        ASSERT_TRUE(riff.OpenRead(path));
        MMCKINFO ck;
        ck.ckid = MakeFourCC('d', 'a', 't', 'a');
        EXPECT_EQ(riff.Descend(ck, nullptr, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND) << c.name;
        riff.Close();
        QFile::remove(path);
    }
}
