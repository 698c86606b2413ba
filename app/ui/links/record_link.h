#pragma once
// What other subsystems ask of the Record page (audio_io/ui/page_record.h): its environment file.
#include <QString>
#include <cstdint>

class IRecordPageLink {
public:
    virtual ~IRecordPageLink() = default;
    // Writes the recording environment to path; false with the reason in error.
    virtual bool SaveEnvironmentFile(const QString& path, QString* error) const = 0;
    // Reads the recording environment from path; false with the reason in error.
    virtual bool LoadEnvironmentFile(const QString& path, QString* error) = 0;
    // The recording format takes this sampling rate, its sample size and channels kept; false when
    // no offered format has it.
    virtual bool SetRecordRate(uint32_t rate) { return false; }
};
