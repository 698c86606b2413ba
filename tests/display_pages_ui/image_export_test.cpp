// Saving the panes as an image, alone or with the sound range and data file: the names, decodable
// outputs, the question before replacing files, and no half set when the image cannot be encoded.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cstdlib>
#include <QProcess>
#include <QPushButton>
#include <functional>

#include "app/ui/link_registry.h"
#include "app/ui/links/screen_image_link.h"
#include "app/ui/setup_page.h"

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

TEST_F(ImageExportTest, FailedWriteLeavesNoHalfSetAndSaysSo)
{
    LoadTone(3.0, 3.0);
    ShowRange();
    // A folder that does not exist: nothing of the set may be written anywhere.
    const QStringList before = Files();
    EXPECT_FALSE(SaveImageWithSound(View(), In("missing/take.wav"), 2, true));
    EXPECT_EQ(Files(), before);
    EXPECT_TRUE(qv::MessageLog::Messages().contains(QStringLiteral("Error saving image!")));
    // An encoder that has nothing to encode leaves no file behind either.
    EXPECT_FALSE(WriteImageFile(QImage(), In("empty.png")));
    EXPECT_FALSE(WriteImageFile(QImage(), In("empty.gif")));
    EXPECT_EQ(Files(), before);
}

TEST_F(ImageExportTest, ScreenImageAndSpectrogramBandKeepTheirNames)
{
    LoadTone(1.0, 1.0);
    struct Case {
        const char* given;
        int format;
        const char* written;
    };
    const Case cases[] = {
        {"shot", 1, "shot.png"}, {"shot.wav", 0, "shot.bmp"}, {"pic", 3, "pic.jpg"}, {"anim", 2, "anim.gif"}};
    for (const Case& c : cases) {
        EXPECT_TRUE(SaveScreenImage(View(), In(c.given), c.format)) << c.given;
        const QImage written(In(c.written));
        EXPECT_FALSE(written.isNull()) << c.written;
        EXPECT_EQ(written.size(), QSize(View().width(), View().height() + Layers().height())) << c.written;
    }
    // A name typed with its own extension keeps it, and the encoder follows it.
    EXPECT_TRUE(SaveSpectroAreaImage(View(), In("band.png"), 3));
    EXPECT_EQ(QImageReader(In("band.png")).format(), QByteArray("png"));
    EXPECT_TRUE(SaveSpectroAreaImage(View(), In("band2"), 0));
    EXPECT_FALSE(QImage(In("band2.bmp")).isNull());
}

// The GIF of the panes, read back by Qt's reader and by ImageMagick (the encoder itself is tested in
// tests/display/gif_writer_test.cpp).
TEST_F(ImageExportTest, GifOfThePanesIsReadByAnotherTool)
{
    LoadTone(1.0, 1.0);
    ASSERT_TRUE(SaveScreenImage(View(), In("panes"), 2));
    const QImage panes(In("panes.gif"));
    EXPECT_EQ(panes.size(), QSize(View().width(), View().height() + Layers().height()));
    QV_REQUIRE_TOOL("identify");
    QProcess identify;
    identify.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h"), In("panes.gif")});
    ASSERT_TRUE(identify.waitForFinished(30000));
    EXPECT_EQ(identify.exitCode(), 0) << identify.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(identify.readAllStandardOutput()).trimmed(),
              QStringLiteral("GIF %1 %2").arg(View().width()).arg(View().height() + Layers().height()));
}

// The pages that save the pictures: the Annotation page's "Image" (with the range's sound and data
// file only while that page is in front), the Load/Save page's band image and its Ctrl rectangle.
TEST_F(ImageExportTest, AnnotationImageButtonSavesTheRangeSetOnlyFromItsOwnPage)
{
    LoadTone(3.0, 3.0);
    ShowRange();
    IScreenImageLink* link = Link<IScreenImageLink>();
    ASSERT_NE(link, nullptr);
    link->SetImageFormat(1);
    CSetupPage* annotation = EnterPage<CSetupPage>(PAGE_ANNOTATION);
    ASSERT_NE(annotation, nullptr);
    auto* image = annotation->findChild<QPushButton*>(QStringLiteral("IDC_2248"));
    ASSERT_NE(image, nullptr);
    image->click();
    const QString stem = In("take 1.250 s 2.500 s");
    EXPECT_TRUE(QFile::exists(stem + QStringLiteral(".qv2")));
    EXPECT_TRUE(QFile::exists(stem + QStringLiteral(".wav")));
    EXPECT_FALSE(QImage(stem + QStringLiteral(".png")).isNull());

    // From another page only the picture, named after the name asked for (Ctrl).
    EnterPage<CSetupPage>(PAGE_LENS);
    QString offered;
    SetSaveNameChooser([&](const QString& filters, const QString& initial, int&) {
        offered = filters;
        return In("chosen");
    });
    EXPECT_TRUE(link->SaveShownRangeImage(true));
    SetSaveNameChooser({});
    EXPECT_TRUE(offered.startsWith(QStringLiteral("Wave Files (*.wav)")));
    EXPECT_FALSE(QImage(In("chosen 1.250 s 2.500 s.png")).isNull());
    EXPECT_FALSE(QFile::exists(In("chosen 1.250 s 2.500 s.wav")));
    EXPECT_FALSE(QFile::exists(In("chosen 1.250 s 2.500 s.qv2")));
    link->SetImageFormat(3);
}

TEST_F(ImageExportTest, LoadSaveImageButtonAndRectangleAskForTheName)
{
    LoadTone(1.0, 1.0);
    IScreenImageLink* link = Link<IScreenImageLink>();
    ASSERT_NE(link, nullptr);
    link->SetImageFormat(0);
    CSetupPage* transfer = EnterPage<CSetupPage>(PAGE_TRANSFER);
    ASSERT_NE(transfer, nullptr);
    struct Case {
        const char* typed;
        int filterChosen;
        const char* written;
        QByteArray format;
    };
    // No extension: the chosen filter's; an extension typed keeps it.
    const Case cases[] = {{"band", 1, "band.png", "png"}, {"band2", -1, "band2.bmp", "bmp"}, {"b3.jpg", 1, "b3.jpg", "jpeg"},
                          {"b4", 2, "b4.gif", "gif"}};
    for (const Case& c : cases) {
        int shown = -1;
        SetSaveNameChooser([&](const QString& filters, const QString&, int& filter) {
            shown = filter;
            EXPECT_EQ(filters.split(QStringLiteral(";;")).size(), 4);
            if (c.filterChosen >= 0)
                filter = c.filterChosen;
            return In(c.typed);
        });
        transfer->findChild<QPushButton*>(QStringLiteral("IDC_1637"))->click();
        EXPECT_EQ(shown, 0) << c.typed; // the BMP filter comes first
        EXPECT_EQ(QImageReader(In(c.written)).format(), c.format) << c.written;
    }
    // Cancel writes nothing.
    const QStringList before = Files();
    SetSaveNameChooser([](const QString&, const QString&, int&) { return QString(); });
    transfer->findChild<QPushButton*>(QStringLiteral("IDC_1637"))->click();
    EXPECT_EQ(Files(), before);

    // A Ctrl rectangle on the page saves exactly that region.
    SetSaveNameChooser([this](const QString&, const QString&, int&) { return In("region.png"); });
    transfer->OnAnalysisRectangle(View(), QRect(View().LeftMargin() + 10, 20, 120, 50));
    SetSaveNameChooser({});
    EXPECT_EQ(QImage(In("region.png")).size(), QSize(120, 50));
    link->SetImageFormat(3);
}

} // namespace
