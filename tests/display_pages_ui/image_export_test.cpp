// Saving the panes as an image, alone or with the sound range and data file: the names, decodable
// outputs, the question before replacing files, and no half set when the image cannot be encoded.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include "display/ui/screen_image_export.h"
#include "tests/display_pages_ui/pages_fixture.h"

namespace {

class ImageExportTest : public PagesTest {
public:
    void TearDown() override
    {
        SetReplaceQuestion({});
        PagesTest::TearDown();
    }
    QString In(const char* name) { return m_dir + QLatin1Char('/') + QString::fromUtf8(name); }
    // Shows 1.250 s to 2.500 s of the take.
    void ShowRange() { Show(27563, 55125 - 27563); }
    QStringList Files() { return QDir(m_dir).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot); }
};

TEST_F(ImageExportTest, ImageWithSoundWritesThreeDecodableFilesNamedAfterTheRange)
{
    LoadTone(3.0, 3.0);
    ShowRange();
    ASSERT_TRUE(SaveImageWithSound(View(), In("take.wav"), 1, true));
    const QString stem = In("take 1.250 s 2.500 s");
    EXPECT_TRUE(QFile::exists(stem + QStringLiteral(".qv2")));
    const QImage image(stem + QStringLiteral(".png"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), View().width());
    EXPECT_EQ(image.height(), View().height() + Layers().height());
    // The sound holds the shown range.
    QFile wave(stem + QStringLiteral(".wav"));
    ASSERT_TRUE(wave.open(QIODevice::ReadOnly));
    EXPECT_NEAR(double(wave.size() - 44), double(55125 - 27563) * 2, 200);
    // No temporary folder is left beside them.
    for (const QString& f : Files())
        EXPECT_FALSE(f.startsWith(QLatin1Char('.'))) << f.toStdString();
}

TEST_F(ImageExportTest, ExistingFilesAreReplacedOnlyWhenTheQuestionSaysSo)
{
    LoadTone(3.0, 3.0);
    ShowRange();
    const QString image = In("take 1.250 s 2.500 s.png");
    {
        QFile old(image);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old picture");
    }
    QStringList asked;
    SetReplaceQuestion([&asked](const QStringList& existing) {
        asked = existing;
        return false;
    });
    EXPECT_FALSE(SaveImageWithSound(View(), In("take.wav"), 1, true));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], image);
    QFile kept(image);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old picture"));
    EXPECT_FALSE(QFile::exists(In("take 1.250 s 2.500 s.wav")));
    EXPECT_FALSE(QFile::exists(In("take 1.250 s 2.500 s.qv2")));

    SetReplaceQuestion([](const QStringList&) { return true; });
    EXPECT_TRUE(SaveImageWithSound(View(), In("take.wav"), 1, true));
    EXPECT_FALSE(QImage(image).isNull());
}

TEST_F(ImageExportTest, EncoderFailureLeavesNoHalfSetAndSaysSo)
{
    LoadTone(3.0, 3.0);
    ShowRange();
    // GIF needs an encoder this system may not have; when it has one, an unwritable folder fails.
    const bool gifWriter = QImageWriter::supportedImageFormats().contains("gif");
    const QString base = gifWriter ? In("missing/take.wav") : In("take.wav");
    const QStringList before = Files();
    EXPECT_FALSE(SaveImageWithSound(View(), base, 2, true));
    EXPECT_EQ(Files(), before);
    if (!gifWriter)
        EXPECT_TRUE(qv::MessageLog::Messages().contains(QStringLiteral("Error saving image!")));
}

TEST_F(ImageExportTest, ScreenImageAndSpectrogramBandKeepTheirNames)
{
    LoadTone(1.0, 1.0);
    struct Case {
        const char* given;
        int format;
        const char* written;
    };
    const Case cases[] = {{"shot", 1, "shot.png"}, {"shot.wav", 0, "shot.bmp"}, {"pic", 3, "pic.jpg"}};
    for (const Case& c : cases) {
        EXPECT_TRUE(SaveScreenImage(View(), In(c.given), c.format)) << c.given;
        EXPECT_FALSE(QImage(In(c.written)).isNull()) << c.written;
    }
    // A name typed with its own extension keeps it, and the encoder follows it.
    EXPECT_TRUE(SaveSpectroAreaImage(View(), In("band.png"), 3));
    EXPECT_EQ(QImageReader(In("band.png")).format(), QByteArray("png"));
    EXPECT_TRUE(SaveSpectroAreaImage(View(), In("band2"), 0));
    EXPECT_FALSE(QImage(In("band2.bmp")).isNull());
}

} // namespace
