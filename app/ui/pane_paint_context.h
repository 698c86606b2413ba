#pragma once
// What every drawing unit of the analysis pane reads: the pane's geometry, its settings and the
// shown range. Units paint into the curve image (x = column, y = client row) or into the margin.
#include <QColor>
#include <cstdint>
#include <vector>

#include "annotation/highlight.h"
#include "display/analysis_pane_settings.h"
#include "display/extra_channels.h"
#include "display/pane_geometry.h"

struct PanePaintContext {
    const PaneGeometry* geometry = nullptr;
    const CAnalysisPaneSettings* settings = nullptr;
    uint32_t begin = 0; // shown range
    uint32_t end = 0;
    uint32_t sampleRate = 22050;
    int fzeroMax = 500;
    bool printing = false;
    // The Print page's "Invert bitmap": the print's curves take the inverse of their screen colours.
    bool invertPens = false;
    // The sound's highlights (their own curve pens) and whether the sound is stereo.
    const std::vector<HIGHLIGHT>* highlights = nullptr;
    bool stereo = false;
    // The extra signal channels held by the document (null: none).
    const ExtraChannelSet* channels = nullptr;
    // Bit n set: the own scale of extra channel n is taken off the picture.
    unsigned channelScalesErased = 0;

    // The colour a curve pen draws with: its own colour, on screen and in print (the print is drawn
    // on white, as the screen's light background, so the screen's colours read there too); the
    // inverse colour only while printing with "Invert bitmap" ticked.
    QColor CurvePen(COLORREF colour) const;

    ValueAxes Axes(int set = 0) const
    {
        return ValueAxes{settings, geometry->CurveHeight, fzeroMax, sampleRate, set};
    }
};

// A 0x00BBGGRR colour as a QColor.
inline QColor ColorRefToQColor(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
inline QColor PanePaintContext::CurvePen(COLORREF colour) const
{
    return ColorRefToQColor(printing && invertPens ? ~colour & 0xFFFFFFu : colour);
}
// The grey of scale lines and the margin's face colour.
inline QColor ScaleLineColor()
{
    return QColor(128, 128, 128);
}
inline QColor MarginFaceColor()
{
    return QColor(212, 208, 200);
}
