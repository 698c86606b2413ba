#pragma once
// What the Grooming page draws, each a small unit painting from data into a rectangle: the comb
// spectrum with its retained harmonics, the frequency marker over it, and the preview of the
// analysis window. The geometry is plain functions, tested without pixels.
#include <QColor>
#include <QFrame>
#include <functional>

#include "analysis/ui/page_grooming_comb.h"

class QPainter;

// The comb panel shows 0 to rate x zoom / 200 Hz over `width` columns.
struct CombPanelGeometry {
    int width = 0;
    int height = 0;
    uint32_t rate = 0;
    int zoom = 10; // 10 to 100
    int frameSize = 0;
};
// Lower and upper edge (Hz) of column j: rate x zoom x j / (200 W) and the same for j + 1.
int CombColumnLowHz(const CombPanelGeometry& g, int column);
int CombColumnHighHz(const CombPanelGeometry& g, int column);
// The spectrum bin column j shows: trunc(j x zoom x N / (200 W)).
int CombColumnBin(const CombPanelGeometry& g, int column);
// The highest frequency the panel shows: rate x zoom / 200.
int CombPanelTopHz(const CombPanelGeometry& g);
// The column showing a frequency, -1 outside the panel.
int CombFrequencyColumn(const CombPanelGeometry& g, int hz);

// The spectrum of the frame as bars from the bottom, in `colour` within [genMin, genMax] and in a
// darker shade outside; the harmonics the comb kept as white bars of their level. Black behind.
void PaintCombSpectrum(QPainter& painter, const CombPanelGeometry& g, const CombWorkbenchFrame& frame,
                       int genMin, int genMax, QRgb colour);
// A white 2-pixel line at a frequency, when it falls inside the panel.
void PaintCombMarker(QPainter& painter, const CombPanelGeometry& g, int hz);
// The analysis window's shape over W - 10 points as a modulated sine, in cyan on black.
void PaintWindowPreview(QPainter& painter, const QSize& size, int windowType, int frameSize, uint32_t rate);

// A panel of the page that paints through a unit given by the page.
class CGroomingPanel : public QFrame {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter&, const QSize&)>;
    CGroomingPanel(const QString& objectName, Painter painter, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Painter m_painter;
};
