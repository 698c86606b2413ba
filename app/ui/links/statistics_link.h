#pragma once
// What other subsystems ask of the Statistics page (statistics/ui/page_statistics.h).
class IStatisticsPageLink {
public:
    virtual ~IStatisticsPageLink() = default;
    // Sampling period of the measurements in milliseconds.
    virtual int MsSampling() const = 0;
};
