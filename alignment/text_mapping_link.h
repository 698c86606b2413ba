#pragma once
// What the text-to-speech mapping tools offer the Bandpass intensity page, which holds their
// controls: the group of commands that works on a speech window and a synthesis window side by side.
#include <functional>

class QWidget;

class ITextMappingLink {
public:
    virtual ~ITextMappingLink() = default;
    // The group of the mapping commands (Load qv2 text, Calibrate pauses, Generate pauses,
    // Segmentation, Mapping only, Map text, the transcription layer and the checks), made once into
    // parent. stepMs gives the page's time resolution (ms) when a command runs.
    virtual QWidget* CreateTextMappingControls(QWidget* parent, std::function<int()> stepMs) = 0;
    // The page was entered: the transcription-layer list shows the speech window's layers.
    virtual void RefreshTextMappingControls() = 0;
    // Loads a data file into the speech window and maps the synthesis of its first layer's segments
    // (at most seven) onto it.
    virtual void MapTextToSpeech() = 0;
};
