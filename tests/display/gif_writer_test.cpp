// GIF files of the pane pictures, read back by another program's decoder (ImageMagick): the pixels
// come back exactly while a picture has at most 256 colours, whatever the length of the LZW stream
// (every code width, the table restarted many times, the last code just before a wider width), and
// closely for a richer picture.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "display/gif_writer.h"
#include "tests/common/peer_tools.h"

namespace {

// The picture as ImageMagick decodes the GIF: 8-bit RGB triples, row by row (empty on failure).
QByteArray DecodeWithImageMagick(const QByteArray& gif)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.gif"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(gif) != gif.size())
        return {};
    file.close();
    QProcess convert;
    convert.start(QStringLiteral("convert"), {path, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("rgb:-")});
    if (!convert.waitForFinished(60000) || convert.exitCode() != 0)
        return {};
    return convert.readAllStandardOutput();
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xFFRRGGBB
};

Picture Make(int width, int height, const std::function<uint32_t(int x, int y)>& rgb)
{
    Picture p{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.pixels.push_back(0xFF000000u | rgb(x, y));
    return p;
}

// Largest and mean difference of a channel between the picture and the decoded bytes.
void Compare(const Picture& p, const QByteArray& rgb, int& worst, double& mean)
{
    worst = 0;
    int64_t sum = 0;
    for (size_t i = 0; i < p.pixels.size(); ++i)
        for (int c = 0; c < 3; ++c) {
            const int want = int(p.pixels[i] >> (16 - 8 * c)) & 0xFF;
            const int got = uint8_t(rgb[qsizetype(i * 3 + size_t(c))]);
            worst = std::max(worst, std::abs(want - got));
            sum += std::abs(want - got);
        }
    mean = p.pixels.empty() ? 0.0 : double(sum) / double(p.pixels.size() * 3);
}

TEST(GifWriter, PicturesComeBackFromAnotherDecoder)
{
    QV_REQUIRE_TOOL("convert");
    std::vector<uint32_t> noisePalette;
    for (uint32_t i = 0; i < 256; ++i)
        noisePalette.push_back(((i * 37) & 0xFF) << 16 | ((i * 101) & 0xFF) << 8 | ((i * 53 + 7) & 0xFF));
    struct Case {
        const char* name;
        Picture picture;
        bool exact;
    };
    const Case cases[] = {
        {"one pixel", Make(1, 1, [](int, int) { return 0x0A141Eu; }), true},
        {"stripes", Make(300, 7, [](int x, int) { return x % 2 ? 0xFFFFFFu : 0u; }), true},
        {"flat", Make(640, 480, [](int, int) { return 0xC86432u; }), true},
        {"256 colours of noise",
         Make(211, 157, [&](int x, int y) { return noisePalette[size_t((x * 7919 + y * 104729 + x * y) % 256)]; }), true},
        {"short runs", Make(97, 61, [](int x, int y) { return uint32_t((x / 3) % 5 * 50) << 16 | uint32_t(y % 3 * 100) << 8; }),
         true},
        {"gradient of many colours", Make(256, 64, [](int x, int y) { return uint32_t(x) << 16 | uint32_t(y * 4) << 8 | uint32_t(255 - x); }),
         false},
    };
    for (const Case& c : cases) {
        const Picture& p = c.picture;
        const QByteArray gif = EncodeGif(p.width, p.height, p.pixels.data(), size_t(p.width));
        ASSERT_TRUE(gif.startsWith("GIF89a")) << c.name;
        EXPECT_TRUE(gif.endsWith(char(0x3B))) << c.name;
        const QByteArray rgb = DecodeWithImageMagick(gif);
        ASSERT_EQ(rgb.size(), qsizetype(p.pixels.size() * 3)) << c.name;
        int worst = 0;
        double mean = 0;
        Compare(p, rgb, worst, mean);
        if (c.exact)
            EXPECT_EQ(worst, 0) << c.name;
        else
            EXPECT_LT(mean, 12.0) << c.name;
    }
}

TEST(GifWriter, EveryStreamLengthEndsOnTheDecodersCodeWidth)
{
    QV_REQUIRE_TOOL("convert");
    // One row of 256 colours in a pattern that keeps adding strings: lengths around the widths'
    // edges and past the table's restart.
    for (const int count : {2, 255, 256, 257, 258, 509, 510, 511, 512, 513, 1021, 1022, 1023, 1024, 2045, 2046,
                            2047, 2048, 4093, 4094, 4095, 4096, 4097, 9000}) {
        const Picture p = Make(count, 1, [](int x, int) {
            const uint32_t v = uint32_t(x * 31 + x / 7) % 256;
            return v << 16 | (255 - v) << 8 | ((v * 3) & 0xFF);
        });
        const QByteArray rgb = DecodeWithImageMagick(EncodeGif(p.width, 1, p.pixels.data(), size_t(p.width)));
        ASSERT_EQ(rgb.size(), qsizetype(count * 3)) << count;
        int worst = 0;
        double mean = 0;
        Compare(p, rgb, worst, mean);
        EXPECT_EQ(worst, 0) << count;
    }
}

TEST(GifWriter, SizesAGifCannotHoldGiveNothing)
{
    const uint32_t pixel = 0;
    EXPECT_TRUE(EncodeGif(0, 1, &pixel, 1).isEmpty());
    EXPECT_TRUE(EncodeGif(1, 0, &pixel, 1).isEmpty());
    EXPECT_TRUE(EncodeGif(70000, 1, &pixel, 70000).isEmpty());
    EXPECT_TRUE(EncodeGif(1, 1, nullptr, 1).isEmpty());
    EXPECT_TRUE(EncodeGif(4, 1, &pixel, 2).isEmpty()); // a row longer than the stride
}

TEST(GifWriter, FewColoursKeepTheirOwnPalette)
{
    const uint32_t pixels[] = {0xFF112233, 0xFF445566, 0x00112233, 0xFF778899};
    const GifIndexedImage image = QuantizeForGif(2, 2, pixels, 2);
    ASSERT_EQ(image.palette.size(), 3u); // alpha is not a colour
    ASSERT_EQ(image.indexes.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(image.palette[image.indexes[i]], pixels[i] & 0xFFFFFF) << i;
}

} // namespace
