/*
 * Turns batch text into stimulus blocks, expands a block's ranges into value lists, and builds the
 * file name and parameter segments for one combination of those values. Parsing reads its fields
 * through the two tag readers, which answer a missing element with an empty text or 0 instead of
 * an error. Only the range expansion reports failure, so an unusable number shows up there and not
 * while parsing. The functions share no state and write no files.
 */
#include "synthesis/stimulus_batch.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "synthesis/synthesis_segments.h"

QString GetTagText(const QString& text, const QString& tag, int from)
{
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString close = QStringLiteral("</") + tag + QLatin1Char('>');
    const int a = text.indexOf(open, std::max(0, from));
    if (a < 0)
        return QString();
    // The search starts behind the opening tag and takes the first closing tag, so an element
    // nested in one of the same name would cut the value short.
    const int b = text.indexOf(close, a + open.size());
    if (b < 0)
        return QString();
    return text.mid(a + open.size(), b - a - open.size());
}

int GetTagInt(const QString& text, const QString& tag, int from)
{
    const QString value = GetTagText(text, tag, from);
    int i = 0;
    while (i < value.size() && (value[i] == u' ' || value[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == u'-' || value[i] == u'+'))
        negative = value[i++] == u'-';
    long long v = 0;
    // The cap of 2^40 is far above INT_MAX, so the final clamp still sees an out-of-range number,
    // yet small enough that the next v * 10 cannot overflow. "-12 Hz" stops at the blank and gives
    // -12; "99999999999" gives INT_MAX.
    for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i)
        v = std::min<long long>(v * 10 + (value[i].unicode() - u'0'), 1LL << 40);
    v = negative ? -v : v;
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

std::vector<STIMULUSBLOCK> ParseStimulusBatch(const QString& text)
{
    std::vector<STIMULUSBLOCK> blocks;
    static const QString end = QStringLiteral("</SaveFileName>");
    int p = 0;
    while (p < text.size()) {
        // Without a further end tag the loop stops, so an unfinished last block is dropped whole.
        const int close = text.indexOf(end, p);
        if (close < 0)
            break;
        STIMULUSBLOCK b;
        b.Text = GetTagText(text, QStringLiteral("Text"), p);
        b.StartFZero = GetTagInt(text, QStringLiteral("StartFZero"), p);
        b.EndFZero = GetTagInt(text, QStringLiteral("EndFZero"), p);
        b.StepFZero = GetTagInt(text, QStringLiteral("StepFZero"), p);
        b.StartDuration = GetTagInt(text, QStringLiteral("StartDuratio"), p);
        b.EndDuration = GetTagInt(text, QStringLiteral("EndDuration"), p);
        b.StepDuration = GetTagInt(text, QStringLiteral("StepDuration"), p);
        b.StartIntensity = GetTagInt(text, QStringLiteral("StartIntensity"), p);
        b.EndIntensity = GetTagInt(text, QStringLiteral("EndIntensity"), p);
        b.StepIntensity = GetTagInt(text, QStringLiteral("StepIntensity"), p);
        b.RelativeDuration = GetTagText(text, QStringLiteral("RelativeDuration"), p) == QLatin1String("Yes");
        b.RelativeIntensity = GetTagText(text, QStringLiteral("RelativeIntensity"), p) == QLatin1String("Yes");
        b.Save = GetTagText(text, QStringLiteral("Save"), p) == QLatin1String("Yes");
        b.SaveFileName = GetTagText(text, QStringLiteral("SaveFileName"), p);
        blocks.push_back(b);
        // Moving past the end tag makes p grow on each round, which ends the loop and keeps the
        // next block from finding this one's elements.
        p = close + end.size();
    }
    return blocks;
}

bool StimulusSteps(int start, int end, int step, std::vector<int>& values)
{
    // Cleared before any return, so a refused range never leaves an earlier call's values behind.
    values.clear();
    if (start >= end)
        return true;
    // The count is the span divided by the step, rounded up, in 64 bits because end - start can
    // exceed an int. From 100 to 200 by 30 it is (100 + 29) / 30 = 4: 100, 130, 160, 190. Testing
    // step first also avoids a division by zero.
    if (step <= 0 || (int64_t(end) - int64_t(start) + step - 1) / step > kMaxStimulusSteps)
        return false;
    // The wide counter lets the last addition pass INT_MAX without overflow; values below end
    // always fit an int.
    for (long long v = start; v < end; v += step)
        values.push_back(int(v));
    return true;
}

bool StimulusBlockSteps(const STIMULUSBLOCK& b, std::vector<int>& fo, std::vector<int>& duration,
                        std::vector<int>& intensity)
{
    // Evaluation stops at the first refused range, so the later lists keep what they held before.
    // Use the three lists only after a true result.
    return StimulusSteps(b.StartFZero, b.EndFZero, b.StepFZero, fo) &&
           StimulusSteps(b.StartDuration, b.EndDuration, b.StepDuration, duration) &&
           StimulusSteps(b.StartIntensity, b.EndIntensity, b.StepIntensity, intensity);
}

QString StimulusFileName(const QString& folder, const QString& saveFileName, int fo, int durationMs,
                         int intensityDb, int glissando, int threshold)
{
    QString name = saveFileName;
    for (QChar& c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20)
            c = u'_';
    // Only the suffix goes through the format, so a percent sign in the batch name stays literal.
    // Intensity is printed signed, as in "a 180 Hz 200 ms -3 dB Gl 16-20".
    name += QString::asprintf(" %u Hz %u ms %i dB Gl %u-%u", unsigned(fo), unsigned(durationMs), intensityDb,
                              unsigned(glissando), unsigned(threshold));
    return folder + name + QStringLiteral(".wav");
}

STIMULUSSEGMENTS MakeStimulusSegments(uint32_t s, uint32_t e, uint32_t rate, int startFo, int fo, int durationMs,
                                      bool relativeDuration, int intensityDb)
{
    const auto base = [&](int type) {
        SEGMENTITEM item;
        item.Type = type;
        item.Deep = 60;
        item.Selected = 0;
        item.StartSampleIndex = int32_t(s);
        item.EndSampleIndex = int32_t(e);
        return item;
    };
    STIMULUSSEGMENTS out;
    out.fo = base(SEGMENT_FZERO);
    out.fo.Start = 1;
    out.fo.StartValue = startFo;
    out.fo.EndValue = fo;
    // The 64-bit product matters: in 32 bits, 1000 times the sample count would wrap above about
    // 4.29 million samples. 22050 samples at 44100 give 500 ms; a zero rate or a reversed range
    // gives 0. With a relative value of 100 the target is then 600 ms.
    const int own = rate ? int((uint64_t(e > s ? e - s : 0) * 1000) / rate) : 0;
    const int d = relativeDuration ? own + durationMs : durationMs;
    out.duration = base(SEGMENT_TIME_ABS);
    out.duration.Start = 1;
    out.duration.StartValue = d;
    out.duration.EndValue = d;
    out.intensity = base(SEGMENT_INTENSITY);
    out.intensity.Start = 0;
    // Equal start and end values make the interpolated line flat, so the change is the same over
    // the whole item.
    out.intensity.StartValue = intensityDb;
    out.intensity.EndValue = intensityDb;
    return out;
}
