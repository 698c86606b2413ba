#pragma once
// What the Synthesis page asks of the resynthesis engine: play a range of the document's sound
// with the parameter segments applied, stop, write the resynthesised range as a WAVE file, and
// take the page's speed, method and Fo range transform. The page reaches the engine only through
// the current service; until an engine is installed the null service answers every command by
// telling the user that resynthesis is not available.
#include <QString>
#include <cstdint>
#include <vector>

#include "annotation/segment_item.h"

class CQuavelonDoc;

// The settings of one resynthesis, as the page holds them.
struct ResynthesisRequest {
    CQuavelonDoc* document = nullptr;
    uint32_t begin = 0; // samples [begin, end) of the document's sound
    uint32_t end = 0;
    const std::vector<SEGMENTITEM>* segments = nullptr; // the parameter segments (types 0 to 9)
    int method = 0; // 0 overlap-add ("Psola"), 1 phase vocoder ("Phase"), 2 period by period ("AutoCor")
    int speedPercent = 100;     // 100 = normal speed
    int fzeroCentre = 100;      // Fo range transform: centre, Hz
    int fzeroRangePercent = 100; // and range, percent
    int rateShift = 0;          // -10..10
};

// The request's method for the Align page's resynthesis method (0 "Psola", 1 "AutoCor", 2 "Phase").
inline int RequestMethodOfAlignMethod(int alignMethod)
{
    return alignMethod == 2 ? 1 : alignMethod == 1 ? 2 : 0;
}

class IResynthesisService {
public:
    virtual ~IResynthesisService() = default;
    // Whether an engine stands behind the service.
    virtual bool Available() const = 0;
    // Plays the range resynthesised; false (after telling the user why) when nothing plays.
    virtual bool Play(const ResynthesisRequest& request) = 0;
    // Stops a resynthesised playback; false when none was running.
    virtual bool Stop() = 0;
    // Resynthesises the whole range and writes it as a 16-bit mono WAVE file at the sound's rate.
    // Writes through a temporary file, so a failure leaves a file already at `path` as it was;
    // false after a message when nothing was written.
    virtual bool SaveSpeech(const ResynthesisRequest& request, const QString& path) = 0;
};

struct RESYNTHESISSETTINGS;
// The engine's settings for a request: speed, method (overlap-add or phase vocoder), Fo range.
RESYNTHESISSETTINGS ResynthesisSettingsOf(const ResynthesisRequest& request);
// Whether a resynthesis with these settings detects the period marks of its input again as it
// reads it, for the displays that show them: the overlap-add method does, unless the user locked the
// marks (the Lens page's "Lock") or a streamed playback at the normal speed passes the sound through.
bool ResynthesisDetectsPeriodMarks(const RESYNTHESISSETTINGS& settings, bool marksLocked, bool streaming);

// The service that answers when no engine is installed.
class CNullResynthesisService final : public IResynthesisService {
public:
    bool Available() const override { return false; }
    bool Play(const ResynthesisRequest& request) override;
    bool Stop() override { return false; }
    bool SaveSpeech(const ResynthesisRequest& request, const QString& path) override;
};

// The message the null service shows.
inline constexpr const char* kResynthesisUnavailable = "Resynthesis is not available.";

// The current service (never null: the null service until one is installed). Installing null puts
// the null service back; the caller keeps ownership of what it installs.
IResynthesisService& ResynthesisService();
void SetResynthesisService(IResynthesisService* service);
