// libFuzzer harness: any bytes as the settings profile (the INI file QSettings reads), then every
// engine reader of it and the work the values it gives size: a sound buffer made (its analysis, Fo,
// recording and synthesis settings) and its band-pass segmentation run over a short sound, the
// lower pane's settings with its display range rules, the analysis pane's settings laid out over a
// pane, the update server and the encipherment password.
//
// Every value that sizes a buffer, a loop or an image lies within the range of the control that sets
// it, whatever the file says.
#include <QFile>
#include <QString>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "analysis/audio_buffer_segmentation.h"
#include "app/audio_buffer.h"
#include "app/profile_ranges.h"
#include "datafiles/file_cipher.h"
#include "datafiles/update_check.h"
#include "display/pane_geometry.h"
#include "harness_env.h"
#include "layers/layer_pane_model.h"
#include "platform/profile.h"

namespace {

class ProgramProfile final : public IProfileReader {
public:
    int GetInt(const char* section, const char* key, int defaultValue) override
    {
        return qv::Profile::GetInt(QString::fromLatin1(section), QString::fromLatin1(key), defaultValue);
    }
};

// The buffer's reading of the lower pane's default duration, with no pane installed.
struct BufferDuration : CAudioBufferCore {
    using CAudioBufferCore::DefaultDurationSeconds;
};

bool Within(int value, const ProfileRange& range)
{
    return value >= range.lowest && value <= range.highest;
}

// 0.2 s of a buzz at 22050 Hz.
void GiveSound(CAudioBuffer& buffer)
{
    constexpr size_t kFrames = 4410;
    CZeroedBlock<uint8_t> block;
    QVFUZZ_CHECK(block.Resize(kFrames * 2));
    auto* samples = reinterpret_cast<int16_t*>(block.data());
    for (size_t i = 0; i < kFrames; ++i)
        samples[i] = int16_t((i % 100) * 300 - 15000);
    QVFUZZ_CHECK(buffer.AdoptSamples(std::move(block), 22050, 1, 2));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    // A new name for every input: QSettings keeps files it read in a cache that goes by name.
    static unsigned serial = 0;
    static QString previous;
    const QString path =
        qvfuzz::WriteScratchFile(QStringLiteral("profile-%1.ini").arg(++serial), data, size);
    qv::Profile::UseFile(path);
    if (!previous.isEmpty())
        QFile::remove(previous);
    previous = path;

    {
        CAudioBuffer buffer;
        QVFUZZ_CHECK(Within(buffer.FZeroMax, kFZeroMaxRange));
        QVFUZZ_CHECK(Within(buffer.m_profile.FZeroMax, kFZeroMaxRange));
        QVFUZZ_CHECK(Within(buffer.m_profile.NbPass, kNbPassRange));
        QVFUZZ_CHECK(Within(buffer.m_profile.BandPassMinFreq, kBandPassMinFreqRange));
        QVFUZZ_CHECK(Within(buffer.m_profile.BandPassMaxFreq, kBandPassMaxFreqRange));
        QVFUZZ_CHECK(Within(buffer.LogBandPassNbPoint, kLogBandPassNbPointRange));
        QVFUZZ_CHECK(buffer.BandPassNbPoint == 1 << buffer.LogBandPassNbPoint);
        GiveSound(buffer);
        (void)RunSegmentationCommand(buffer, 0, 4410, 200, 0);
    }

    const uint32_t seconds = BufferDuration().DefaultDurationSeconds();
    QVFUZZ_CHECK(Within(int(seconds), kDefaultDurationRange) || seconds == 30);

    CLayerPaneModel layers;
    layers.ReadProfile();
    QVFUZZ_CHECK(Within(layers.m_nDefaultDuration, kDefaultDurationRange) || layers.m_nDefaultDuration == 30);
    QVFUZZ_CHECK(Within(layers.m_nAlignPercent, kAlignPercentRange));
    layers.SetSound(22050 * 600, 22050, 1);
    (void)layers.DefaultWidth();
    layers.ResetRangeModel();
    (void)layers.SetDisplayRangeModel(1000, 22050 * 500, 0, 0);
    layers.GoToListEntryModel(20.0, 580.0);
    (void)layers.ZoomModel(0, 0);

    ProgramProfile reader;
    const CAnalysisPaneSettings defaults;
    CAnalysisPaneSettings pane;
    ReadAnalysisPaneProfile(reader, defaults, pane);
    QVFUZZ_CHECK(Within(pane.ScreenZoom, kScreenZoomRange));
    PaneGeometry geometry;
    LayoutPane(geometry, 3840, 2160, 32, 32, pane.ScreenZoom, pane.UseBitmap != 0);
    QVFUZZ_CHECK(geometry.CurveWidth > 0 && geometry.MaxScrollOffset >= 0);

    (void)qv::UpdateServerFromProfile();
    (void)qv::FileCipherPassword();
    qvfuzz::EndInput();
    return 0;
}
