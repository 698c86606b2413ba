#pragma once
// What the Statistics page offers other parts of the program.
class IStatisticsPageLink {
public:
    virtual ~IStatisticsPageLink() = default;
    // The sampling period of the statistics (ms).
    virtual int SamplingPeriodMs() const = 0;
};
