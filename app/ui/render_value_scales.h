#pragma once
// The vertical scales of the left margin (Fo in Hz, Fo in semitones, intensity in dB, spectrogram
// frequency): labels in the margin and grid lines across the curve image.
#include <functional>
#include <vector>

#include <QString>

#include "display/scale_steps.h"
#include "app/ui/pane_paint_context.h"

class QPainter;

struct ValueScaleSet {
    std::vector<ScaleTick> fzero, semitone, intensity, spectro;
    COLORREF fzeroColour = 0, intensityColour = 0;
    // The own scales of the extra channels, with the rows of their label bands.
    std::vector<ScaleTick> channel[ExtraChannelSet::kChannels];
    int channelBandTop[ExtraChannelSet::kChannels] = {};
    int channelBandBottom[ExtraChannelSet::kChannels] = {};
};

// The ticks of the scales that are switched on (ScaleFZero, ScaleSemitone with an Fo curve shown,
// ScaleIntensity with an intensity curve shown, ScaleSpectro), for the current Fo method's colour;
// with IntensityOn and ScaleIntensity, the own scale of each drawn extra channel whose scale switch
// is on.
ValueScaleSet ComputeValueScales(const PanePaintContext& context, int foMethod);
// The own scale of extra channel n when it is due: IntensityOn, ScaleIntensity, the channel drawn,
// its scale switch on and the scale not erased in the context; else empty. top and bottom receive
// the rows of its label band whenever the scale is due, erased or not.
std::vector<ScaleTick> ChannelOwnScale(const PanePaintContext& context, int n, int& top, int& bottom);
// Whether a tick label centred on tickRow stays clear of a unit caption ("Hz", "St") drawn in the
// 24-pixel box from unitRow; labels that are not are left out of the margin.
bool LabelClearsUnitRow(int tickRow, int unitRow);
// The spectrogram's frequency labels that can be written from the margin's left edge beside the
// labels of an Fo scale written to its right edge (marginWidth wide; textWidth gives a label's
// width in pixels): a label whose row and text meet an Fo label's, or the Fo unit's at the top, is
// left out.
std::vector<ScaleTick> SpectroLabelsBesideFo(const std::vector<ScaleTick>& spectro,
                                             const std::vector<ScaleTick>& fzero, int marginWidth,
                                             const std::function<int(const QString&)>& textWidth);
// The margin's face and labels; nothing without Grid.
void DrawValueScaleLabels(QPainter& margin, const PanePaintContext& context, const ValueScaleSet& scales);
// The grid lines of the same scales across [x0, x1) of the curve image.
void DrawValueScaleGrid(QPainter& painter, const PanePaintContext& context, const ValueScaleSet& scales,
                        int x0, int x1);
