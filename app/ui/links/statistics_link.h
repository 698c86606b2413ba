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
    // The batch automatic segmentation over a workbook list, with the Text page's rules (and its Ctrl
    // and Shift variants) or the Statistics page's own; the number of sounds saved.
    virtual int BatchSegmentFromWorkbook(bool textPage, bool ctrl, bool shift) { return 0; }
    // A new sound was loaded: the page's readouts of the sound before are set back to "0".
    virtual void ClearResultFields() {}
    // The page's two layer choices (layer A, layer B; -1 without a choice): the layer pane's Annotate
    // reads the word from layer B and writes the chosen category into layer A.
    virtual int LayerChoiceA() const { return -1; }
    virtual int LayerChoiceB() const { return -1; }
};
