#pragma once
// What the Statistics page offers other parts of the program.
#include <QString>

class IStatisticsPageLink {
public:
    virtual ~IStatisticsPageLink() = default;
    // The sampling period of the statistics (ms).
    virtual int SamplingPeriodMs() const = 0;
    // The "AutoLimit" flag: whether the speech-limit search narrows a range (off: the range is kept).
    virtual bool AutoLimit() const = 0;
    virtual void SetAutoLimit(bool on) = 0;
    // Shows a long run's progress in the page's status field (1363); an empty text clears it.
    virtual void ShowStatusText(const QString& text) {}
};
