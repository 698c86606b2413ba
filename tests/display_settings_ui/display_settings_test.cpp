// The display settings tabs in the running program: what each one changes in the analysis pane's
// picture, what the Wave tab does to the samples and gives back, the profile keys the tabs' settings
// are kept under, the voice age buttons and the macro keys the tabs record.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <functional>
#include <set>

#include "app/ui/app_commands.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/profile_writer.h"
#include "app/ui/riff_signal_import.h"
#include "display/ui/page_color.h"
#include "display/ui/page_color_tabs.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "tests/common/riff_signal_file.h"
#include "tests/display_ui/pane_fixture.h"

namespace {
using S = CAnalysisPaneSettings;

class DisplaySettings : public PaneTest {
public:
    // Opens a sound of `channels` channels: `left` in every frame's first sample, `right` in the
    // second.
    void LoadConstant(int channels, int16_t left, int16_t right = 0, int frames = 4410)
    {
        std::vector<int16_t> samples;
        for (int i = 0; i < frames; ++i) {
            samples.push_back(left);
            if (channels == 2)
                samples.push_back(right);
        }
        const std::string path = m_dir.toStdString() + "/constant.wav";
        ASSERT_TRUE(testkit::WriteWave16(path, samples, 22050, channels));
        Doc().SetModifiedFlag(FALSE);
        QString name = QString::fromStdString(path);
        ASSERT_TRUE(Doc().OpenSoundByPath(name));
        ShowAll();
    }
    void LoadTone(int channels = 1)
    {
        const std::vector<int16_t> mono = testkit::Sine(150, 1.0, 22050);
        std::vector<int16_t> samples;
        for (int16_t v : mono)
            for (int c = 0; c < channels; ++c)
                samples.push_back(v);
        const std::string path = m_dir.toStdString() + "/tone.wav";
        ASSERT_TRUE(testkit::WriteWave16(path, samples, 22050, channels));
        Doc().SetModifiedFlag(FALSE);
        QString name = QString::fromStdString(path);
        ASSERT_TRUE(Doc().OpenSoundByPath(name));
        ShowAll();
    }
    // Shows the display colour page on the tab of that class and loads it, as entering it does.
    CPageColorTab* Enter(const QString& className)
    {
        EXPECT_TRUE(CPageColor::ShowInnerPage(className));
        CPageColor* colour = m_frame->findChild<CPageColor*>();
        auto* tab = colour ? qobject_cast<CPageColorTab*>(colour->Sheet()->GetActivePage()) : nullptr;
        EXPECT_NE(tab, nullptr) << className.toStdString();
        if (tab)
            tab->Reload();
        return tab;
    }
    template <class Control> static Control* Find(QWidget* page, int id)
    {
        auto* c = page->findChild<Control*>(QStringLiteral("IDC_%1").arg(id));
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
    // A slider step that ends at once, as a key press ends it: the release action runs.
    static void Release(QWidget* page, int id, int position) { Find<QSlider>(page, id)->setValue(position); }
    int16_t Sample(size_t i) { return reinterpret_cast<const int16_t*>(Doc().m_audio.Samples())[i]; }
    std::vector<int16_t> AllSamples()
    {
        const auto* p = reinterpret_cast<const int16_t*>(Doc().m_audio.Samples());
        return std::vector<int16_t>(p, p + Doc().m_audio.m_nValidFrames * Doc().m_audio.m_nChannels);
    }
    // The pane as it is drawn now.
    QImage Drawn()
    {
        View().RefreshPane();
        return Paint();
    }
    // Pixels of the colour, each component within `tolerance` of it.
    static int Count(const QImage& image, const QColor& colour, int tolerance = 0)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor p(image.pixel(x, y));
                n += std::abs(p.red() - colour.red()) <= tolerance &&
                     std::abs(p.green() - colour.green()) <= tolerance &&
                     std::abs(p.blue() - colour.blue()) <= tolerance;
            }
        return n;
    }
    // Number of rows holding the colour: how tall the trace drawn in it is.
    static int Rows(const QImage& image, const QColor& colour)
    {
        int rows = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (QColor(image.pixel(x, y)) == colour) {
                    ++rows;
                    break;
                }
        return rows;
    }
};
} // namespace

// "Default" on the Wave tab gives the samples back as they were before the offset sliders moved
// them, also where an offset pushed a sample against its limit, for mono and stereo sounds.
TEST_F(DisplaySettings, WaveDefaultGivesBackTheOriginalSamples)
{
    const struct Case {
        const char* what;
        int channels;
        int16_t left, right;
        std::vector<std::pair<int, int>> moves; // (slider id, position), released in this order
    } cases[] = {
        {"mono, one move", 1, 1000, 0, {{1196, 10}}},
        {"mono, clipped at the top", 1, 32000, 0, {{1196, 100}}},
        {"mono, clipped then moved back down", 1, 32000, 0, {{1196, 200}, {1196, -3}}},
        {"stereo, both channels", 2, 1000, -1000, {{1196, 4}, {1197, -8}}},
        {"stereo, right clipped at the bottom", 2, 5, -32000, {{1197, -200}, {1196, 1}}},
        {"mono, the right slider moves nothing", 1, 700, 0, {{1197, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadConstant(c.channels, c.left, c.right);
        const std::vector<int16_t> original = AllSamples();
        auto* wave = Enter(QStringLiteral("CPageColorWave"));
        ASSERT_NE(wave, nullptr);
        for (const auto& [id, position] : c.moves)
            Release(wave, id, position);
        Find<QAbstractButton>(wave, 1808)->click(); // "Default"
        EXPECT_EQ(AllSamples(), original);
        EXPECT_EQ(View().WaveOffset, 0);
        EXPECT_EQ(View().Wave2Offset, 0);
        EXPECT_EQ(Find<QSlider>(wave, 1196)->value(), 0);
        // The next move starts from the original samples.
        Release(wave, 1196, 2);
        EXPECT_EQ(Sample(0), int16_t(std::min(32767, c.left + 100)));
        Find<QAbstractButton>(wave, 1808)->click(); // "Default"
        EXPECT_EQ(AllSamples(), original);
    }
}

// Returning a slider to 0 gives the clipped samples back too: every offset is rebuilt from the
// samples as they were before the first one.
TEST_F(DisplaySettings, WaveOffsetBackToZeroGivesBackClippedSamples)
{
    LoadConstant(1, 32000);
    auto* wave = Enter(QStringLiteral("CPageColorWave"));
    Release(wave, 1196, 100);
    EXPECT_EQ(Sample(3), 32767);
    Release(wave, 1196, 0);
    EXPECT_EQ(Sample(3), 32000);
}

// An edit of the samples made after an offset is kept by "Default": only the offset comes out, the
// older copy of the samples does not come back over the edit.
TEST_F(DisplaySettings, WaveDefaultKeepsAnEditMadeAfterTheOffset)
{
    LoadConstant(1, 1000);
    auto* wave = Enter(QStringLiteral("CPageColorWave"));
    Release(wave, 1196, 10); // +500
    ASSERT_EQ(Sample(7), 1500);
    reinterpret_cast<int16_t*>(Doc().m_audio.Samples())[7] = 3000;
    Doc().m_audio.NoteSamplesChanged();
    Find<QAbstractButton>(wave, 1808)->click(); // "Default"
    EXPECT_EQ(Sample(7), 2500);
    EXPECT_EQ(Sample(8), 1000);
}

// Each tab's colour reaches the pane's picture: the chosen colour is nowhere before and is drawn
// after.
TEST_F(DisplaySettings, EachTabsColourIsDrawnInThePane)
{
    const struct Case {
        const char* tab;
        int button;
        QColor chosen;
        int atLeast; // pixels of the colour after the choice
    } cases[] = {
        {"CPageColorScreen", 1814, QColor(12, 200, 34), 20000}, // background
        {"CPageColorWave", 1665, QColor(201, 11, 150), 500},    // waveform of a mono sound
        {"CPageColorWave", 1195, QColor(203, 13, 152), 500},    // hidden "View" button
        {"CPageColorIntensity", 1147, QColor(3, 90, 210), 500}, // intensity curve
    };
    LoadTone();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tab << " " << c.button);
        CPageColorTab* tab = Enter(QString::fromLatin1(c.tab));
        ASSERT_NE(tab, nullptr);
        ASSERT_EQ(Count(Drawn(), c.chosen), 0);
        tab->m_colorChooser = [&c](const QColor&) -> std::optional<QColor> { return c.chosen; };
        Find<QPushButton>(tab, c.button)->click();
        EXPECT_GE(Count(Drawn(), c.chosen), c.atLeast);
    }
}

// The "On" boxes take their curve off the picture and put it back.
TEST_F(DisplaySettings, OnBoxesTakeTheirCurveOffThePicture)
{
    const struct Case {
        const char* tab;
        int box;
        COLORREF S::*colour;
        COLORREF drawnIn; // a colour no other curve has, so that its pixels are the curve's alone
    } cases[] = {
        {"CPageColorWave", 1202, &S::WaveColor, 0x3C14DC},
        {"CPageColorIntensity", 1170, &S::IntensityColor, 0x8C24AB},
    };
    LoadTone();
    View().Intensity2On = 0; // a mono sound: no second set, and no intensity scale without the first
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tab << " " << c.box);
        static_cast<S&>(View()).*c.colour = c.drawnIn;
        const QColor drawn = CPageColorTab::ToQColor(c.drawnIn);
        CPageColorTab* tab = Enter(QString::fromLatin1(c.tab));
        auto* box = Find<QCheckBox>(tab, c.box);
        ASSERT_TRUE(box->isChecked());
        EXPECT_GT(Count(Drawn(), drawn), 100);
        box->click();
        EXPECT_EQ(Count(Drawn(), drawn), 0);
        box->click();
        EXPECT_GT(Count(Drawn(), drawn), 100);
    }
}

// The size sliders change the height of what they size: the waveform of each channel of a stereo
// sound by its own slider.
TEST_F(DisplaySettings, WaveSizeSlidersSizeTheirChannelsTrace)
{
    const struct Case {
        int analysisChannel;
        int slider;
        COLORREF S::*colour;
    } cases[] = {{0, 1188, &S::Wave1Color}, {1, 1190, &S::Wave2Color}};
    LoadTone(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        View().IntensityOn = View().FZeroOn = 0;
        Doc().m_audio.m_nAnalysisChannel = uint32_t(c.analysisChannel);
        static_cast<S&>(View()).*c.colour = 0x3C14DC;
        const QColor drawn(220, 20, 60);
        CPageColorTab* wave = Enter(QStringLiteral("CPageColorWave"));
        Release(wave, 1188, 10);
        Release(wave, 1190, 10);
        const int before = Rows(Drawn(), drawn);
        Release(wave, c.slider, 40);
        const int after = Rows(Drawn(), drawn);
        EXPECT_GT(after, before * 2) << before << " rows before, " << after << " after";
        Release(wave, c.slider, 10);
    }
}

// The RIFF tab's colour and "On" box reach the curve of an imported channel.
TEST_F(DisplaySettings, RiffTabDrawsTheImportedChannel)
{
    LoadTone();
    std::vector<int16_t> signal(2000, 500);
    std::fill(signal.begin() + 1000, signal.end(), int16_t(1500));
    const QString path = m_dir + "/flow.egg";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(testkit::RiffSignalFile(2000, signal, "hPa", false));
    file.close();
    qv::MessageLog::Clear();
    ASSERT_TRUE(ImportRiffSignalPath(Doc(), 0, path));
    ShowAll();
    View().FZeroOn = View().WaveOn = 0;
    CPageColorTab* riff = Enter(QStringLiteral("CPageColorSubglottal"));
    const QColor chosen(17, 222, 99);
    riff->m_colorChooser = [&chosen](const QColor&) -> std::optional<QColor> { return chosen; };
    ASSERT_TRUE(Find<QCheckBox>(riff, 2287)->isChecked());
    Find<QPushButton>(riff, 2281)->click();
    EXPECT_EQ(View().SubglottalColor[0], 0x63DE11u);
    EXPECT_GT(Count(Drawn(), chosen, 40), 100);
    Find<QCheckBox>(riff, 2287)->click();
    EXPECT_EQ(Count(Drawn(), chosen, 40), 0);
}

// The tabs' settings are written at exit under their profile keys and read back by the next pane;
// the offsets and the extra channels' switches are written but start from their defaults.
TEST_F(DisplaySettings, TabSettingsRoundTripThroughTheProfile)
{
    LoadConstant(1, 0);
    const QString saved = qv::Profile::FilePath();
    qv::Profile::UseFile(m_dir + QStringLiteral("/roundtrip.ini"));
    struct Key {
        const char* section;
        const char* key;
        std::function<int&(S&)> field;
        int value;
        bool restored;
    };
    const auto m = [](int S::*member) { return [member](S& s) -> int& { return s.*member; }; };
    const auto c = [](COLORREF S::*member) {
        return [member](S& s) -> int& { return reinterpret_cast<int&>(s.*member); };
    };
    const auto ch = [](int (S::*member)[4], int n) { return [member, n](S& s) -> int& { return (s.*member)[n]; }; };
    const auto chc = [](COLORREF (S::*member)[4], int n) {
        return [member, n](S& s) -> int& { return reinterpret_cast<int&>((s.*member)[n]); };
    };
    const Key keys[] = {
        {"FZero", "FZeroWidth", m(&S::FZeroWidth), 5, true},
        {"FZero", "FZero2Size", m(&S::FZero2Size), 321, true},
        {"FZero", "FZeroPosition", m(&S::FZeroPosition), 44, true},
        {"FZero", "DisplayDot2", m(&S::DisplayDot2), 1, true},
        {"FZero", "FZeroPrintSpectroCombColor", c(&S::FZeroPrintSpectroCombColor), 0x102030, true},
        {"Intensity", "Intensity2Width", m(&S::Intensity2Width), 7, true},
        {"Intensity", "IntensitySize", m(&S::IntensitySize), 61, true},
        {"Intensity", "IntensityFull", m(&S::IntensityFull), 0, true},
        {"Intensity", "Intensity2Color", c(&S::Intensity2Color), 0x0A0B0C, true},
        {"Wave", "Wave2Size", m(&S::Wave2Size), 37, true},
        {"Wave", "WavePosition", m(&S::WavePosition), 33, true},
        {"Wave", "Wave1Color", c(&S::Wave1Color), 0x112233, true},
        {"Wave", "WaveOffset", m(&S::WaveOffset), 12, false},
        {"Time", "Time2Position", m(&S::Time2Position), 71, true},
        {"Time", "TimePrintSpectroCombColor", c(&S::TimePrintSpectroCombColor), 0x445566, true},
        {"Screen", "BackgroundColor", c(&S::BackgroundColor), 0x778899, true},
        {"Screen", "ThinCursorColor", c(&S::ThinCursorColor), 0x0000AA, true},
        {"Subglottal", "Subglottal3Delay", ch(&S::SubglottalDelay, 2), 40, true},
        {"Subglottal", "CoeffReduc4", ch(&S::CoeffReduc, 3), 9, true},
        {"Subglottal", "Subglottal2Color", chc(&S::SubglottalColor, 1), 0x0055AA, true},
        {"Subglottal", "Subglottal1On", ch(&S::SubglottalOn, 0), 1, false},
    };
    S& s = View();
    for (const Key& k : keys)
        k.field(s) = k.value;
    ASSERT_TRUE(CProfileWriter::WriteAll());
    for (const Key& k : keys) {
        SCOPED_TRACE(k.key);
        EXPECT_EQ(qv::Profile::GetInt(QString::fromLatin1(k.section), QString::fromLatin1(k.key), -1), k.value);
        k.field(s) = k.field(View().m_defaults);
    }
    View().OnInitialUpdate();
    for (const Key& k : keys) {
        SCOPED_TRACE(k.key);
        EXPECT_EQ(k.field(s), k.restored ? k.value : k.field(View().m_defaults));
    }
    qv::Profile::UseFile(saved);
}

// The hidden age buttons: each sets the age it names, and entering the tab shows the voice's age.
TEST_F(DisplaySettings, AgeButtonsSetTheAgeTheyName)
{
    LoadConstant(1, 0);
    CPageColorTab* screen = Enter(QStringLiteral("CPageColorScreen"));
    const struct Case {
        int id;
        const char* age;
    } cases[] = {{2250, "Age=Young"}, {2251, "Age=Adult"}, {2252, "Age=Old"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        Doc().m_audio.m_szVoiceAge = QStringLiteral("Age=Unknown");
        Find<QRadioButton>(screen, c.id)->click();
        EXPECT_EQ(Doc().m_audio.m_szVoiceAge, QString::fromLatin1(c.age));
        for (const Case& other : cases)
            EXPECT_EQ(Find<QRadioButton>(screen, other.id)->isChecked(), other.id == c.id) << other.age;
    }
    Doc().m_audio.m_szVoiceAge = QStringLiteral("Age=Young");
    screen->Reload();
    EXPECT_TRUE(Find<QRadioButton>(screen, 2250)->isChecked());
    EXPECT_FALSE(Find<QRadioButton>(screen, 2252)->isChecked());
}

// Entering each tab records a key of its own, and a macro made of those steps plays back, showing
// each tab in turn.
TEST_F(DisplaySettings, EachTabRecordsItsOwnMacroKeyAndReplaysIt)
{
    LoadConstant(1, 0);
    const QStringList tabs = {"CPageColorFZero", "CPageColorIntensity", "CPageColorWave", "CPageColorScreen",
                              "CPageColorTime", "CPageColorSubglottal"};
    const QStringList keys = {"PageColorFzero", "PageColorIntensity", "PageColorWave", "PageColorScreen",
                              "PageColorTime", "PageColorSubglottal"};
    Enter(QStringLiteral("CPageColorScreen")); // the sheet built, another tab shown than the first
    TriggerAction(ID_MACRO_START);
    for (const QString& tab : tabs) {
        CPageColorTab* page = Enter(tab);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->PageKey(), keys[tabs.indexOf(tab)]);
    }
    TriggerAction(ID_MACRO_STOP);
    for (const QString& key : keys)
        EXPECT_TRUE(m_frame->m_macroText.contains(key)) << key.toStdString();
    EXPECT_EQ(m_frame->m_macroText.count(QStringLiteral("PageColorIntensity")), 1)
        << m_frame->m_macroText.toStdString();

    // Played back, the last step leaves the RIFF tab shown; no step is refused.
    m_frame->SetActivePage(PAGE_PLAY);
    CPageColor::ShowInnerPage(QStringLiteral("CPageColorFZero"));
    m_frame->SetActivePage(PAGE_PLAY);
    qv::MessageLog::StartRecording();
    TriggerAction(ID_MACRO_PLAY);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join('\n').toStdString();
    qv::MessageLog::StopRecording();
    CPageColor* colour = m_frame->findChild<CPageColor*>();
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(m_frame->GetPage(m_frame->GetActivePageIndex()), colour);
    EXPECT_EQ(colour->Sheet()->GetActivePage()->PageKey(), QStringLiteral("PageColorSubglottal"));
}

// "Normalize" replaces the sound: with unsaved work it asks first, and a cancelled answer leaves
// the sound and the work as they are.
TEST_F(DisplaySettings, NormalizeAsksBeforeReplacingUnsavedWork)
{
    LoadConstant(1, 1234);
    const QString folder = m_dir + QStringLiteral("/batch");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(testkit::WriteWave16((folder + QStringLiteral("/a.wav")).toStdString(),
                                     std::vector<int16_t>(1000, 100), 22050));
    auto* screen = static_cast<CPageColorScreen*>(Enter(QStringLiteral("CPageColorScreen")));
    Doc().SetModifiedFlag(TRUE);
    AnswerFileDialogsFromQueue();
    m_answers.push_back(folder + QStringLiteral("/a.wav"));
    qv::MessageLog::StartRecording();
    qv::MessageLog::QueueAnswer(qv::IDCANCEL);
    auto* normalize = Find<QAbstractButton>(screen, 2128);
    normalize->click();
    EXPECT_EQ(qv::MessageLog::Messages().size(), 1);
    qv::MessageLog::StopRecording();
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, 4410u);
    EXPECT_EQ(Sample(100), 1234);

    // A file the decoder refuses as the first of the batch leaves the sound as it was.
    ASSERT_TRUE(QFile::resize(folder + QStringLiteral("/a.wav"), 10));
    Doc().SetModifiedFlag(FALSE);
    m_answers.push_back(folder + QStringLiteral("/a.wav"));
    qv::MessageLog::StartRecording();
    normalize->click();
    qv::MessageLog::StopRecording();
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, 4410u);
    ASSERT_NE(Doc().m_audio.Samples(), nullptr);
    EXPECT_EQ(Sample(100), 1234);
}
