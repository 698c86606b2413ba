#pragma once
// The profile keys of the settings the display tabs edit (Fo, Intensity, Wave, Time, extra channels
// and the screen preferences of the analysis pane), each with the pane setting it is written from
// when the program closes. The pane reads them back at start (ReadAnalysisPaneProfile); the offsets
// and the extra channels' switches are written but start from their defaults.
#include <functional>
#include <vector>

#include "display/analysis_pane_settings.h"

struct DisplaySettingsKey {
    const char* section;
    const char* key;
    std::function<int(const CAnalysisPaneSettings&)> value;
};

const std::vector<DisplaySettingsKey>& DisplaySettingsProfileKeys();
