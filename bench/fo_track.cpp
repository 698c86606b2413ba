// fo_track <file.wav> [method-index] [log2-frame-size] [Item=value ...]
// Prints "time<TAB>Fo" for every analysis frame of a WAVE file (the frames measured on every core):
// time in seconds at the centre of the frame, Fo in Hz (0 = unvoiced). Method 0 (spectral comb, the default) runs the comb pass over the
// whole sound; other methods are asked frame by frame through the dispatcher (method 5 reads the
// period marks, which are detected first; method 4 the brush's column peak lists, computed first). The frame size is the one the program gives a sound of
// the file's rate when it is opened, unless given. Items of the analysis parameter record are set by
// name after the method (fo_track talk.wav 3 AutoType=2 AutoLength=40); an unknown name is refused.
// With FO_TRACK_DUMP=<sample> set it prints the comb's peaks and best candidates at that sample instead.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QString>

#include "analysis/spectral_brush.h"
#include "bench/tool_sound.h"

namespace {
// Sets an item of the record by name, and the applied setting of the same name for the items that a
// record carries but does not apply (AutoType); false for an unknown name or a value that is not a
// whole number.
bool SetItem(const std::string& name, const std::string& text, TRACKINGSELECTION& record,
             CAudioBuffer& buffer)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0')
        return false;
#define QV_SET_RECORD(item, value_, lowest, highest, kind)                                                   \
    if (name == #item) {                                                                                     \
        record.item = static_cast<int32_t>(value);                                                           \
        QV_KIND_IS_SETTING_##kind(buffer.item = static_cast<int32_t>(value);) return true;                   \
    }
    TRACKINGSELECTION_ITEMS(QV_SET_RECORD)
#undef QV_SET_RECORD
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: fo_track <file.wav> [method-index] [log2-frame-size] [Item=value ...]\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const int method = argc > 2 ? std::atoi(argv[2]) : 0;

    CAudioBuffer buffer;
    TRACKINGSELECTION record;
    if (!LoadToolSound("fo_track", argv[1], buffer, record))
        return 1;
    const uint32_t rate = buffer.m_nSampleRate;
    record.FZeroTracking = method;
    for (int a = 3; a < argc; ++a) {
        const char* eq = std::strchr(argv[a], '=');
        if (!eq) {
            record.LogNbPointProcess = std::atoi(argv[a]);
            continue;
        }
        if (!SetItem(std::string(argv[a], size_t(eq - argv[a])), std::string(eq + 1), record, buffer)) {
            std::fprintf(stderr, "fo_track: no record item %s, or not a whole number\n", argv[a]);
            return 2;
        }
    }
    buffer.SetAnalysisParams(record, 0);
    buffer.GetAnalysisParams(record);
    const uint32_t n = buffer.m_nFrameSize;
    // The level reference of the comb's voicing test, measured over the whole sound as the analysis
    // pane does over what it shows before it computes Fo.
    buffer.ComputePeakLevel(0, buffer.m_nValidFrames);

    if (const char* dump = std::getenv("FO_TRACK_DUMP")) {
        const int fo = buffer.ComputeFoComb(std::atoi(dump));
        std::printf("fo %d ymax-peaks %u\n", fo, buffer.HarmonicPeakList.count);
        for (uint32_t i = 0; i < buffer.HarmonicPeakList.count; ++i)
            std::printf("  peak %d %d\n", buffer.HarmonicPeakList.peaks[i].frequency,
                        buffer.HarmonicPeakList.peaks[i].level);
        for (int i = 0; i < 6; ++i)
            std::printf("  cand %d %d\n", buffer.CombCandidates[i].frequency, buffer.CombCandidates[i].score);
        return 0;
    }
    if (method == 0) {
        if (!buffer.ComputeFrameFZero(0, static_cast<int>(buffer.m_nValidFrames * buffer.m_nChannels))) {
            std::fprintf(stderr, "fo_track: the analysis could not start\n");
            return 1;
        }
        const uint32_t hop = buffer.m_nHop;
        for (uint32_t i = 0; i < buffer.m_nFrameRecords && uint64_t(i) * hop + n <= buffer.m_nValidFrames;
             ++i) {
            const FRAMEITEM& r = buffer.m_pFrameRecords[i];
            std::printf("%.4f\t%d\n", (double(i) * hop + n / 2.0) / rate, r.fo);
        }
        return 0;
    }
    if (method == 5)
        buffer.DetectAllPeriodMarks(0, 0);
    // Frame by frame through the dispatcher; the measured frame starts rate/70 samples before the
    // position, so positions are chosen to start the frames on the hop grid.
    const uint32_t hop = n / 2;
    const uint32_t lead = rate / 70;
    // The brush reads the peak lists of the columns of a pass, which the analysis pane computes over
    // what it shows before it asks for Fo: here over the whole sound, one column per hop. The sound's
    // method is the brush, as choosing the method sets it.
    if (method == 4) {
        buffer.m_globalSettings.FZeroTracking = method;
        const int columns = static_cast<int>(std::max<uint32_t>(buffer.m_nValidFrames / hop, 1));
        if (!ComputeBrushPeaks(buffer, 0, buffer.m_nValidFrames, columns)) {
            std::fprintf(stderr, "fo_track: the brush's peak lists could not be computed\n");
            return 1;
        }
    }
    // The frames are measured on every core (the dispatcher's results do not depend on the order).
    std::vector<int> positions;
    for (uint64_t start = 0; start + n + lead < buffer.m_nValidFrames; start += hop)
        positions.push_back(static_cast<int>(start + lead));
    const std::vector<int> fo = buffer.ComputeFZeroAtPositions(positions, record);
    for (size_t k = 0; k < positions.size(); ++k)
        std::printf("%.4f\t%d\n", (double(positions[k] - lead) + n / 2.0) / rate, fo[k]);
    buffer.ReleaseAnalysisWindows();
    if (method == 4)
        FreeBrushPeaks(buffer);
    return 0;
}
