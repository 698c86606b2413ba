#pragma once
// What the analysis pane shows, as the analyses that work on the displayed columns read it: the
// shown sample range, the number of pixel columns of the curve area and the Fo drawn in each column.
// The pane implements it; tests give fixed columns.
#include <cstdint>

class IPaneColumnsSource {
public:
    virtual ~IPaneColumnsSource() = default;
    // The shown sample range [begin, end); false when nothing is shown.
    virtual bool ShownSampleRange(uint32_t& begin, uint32_t& end) const = 0;
    // Pixel columns of the curve area (0 when the pane has no width).
    virtual int ShownColumnCount() const = 0;
    // The Fo drawn in a column, Hz (0: unvoiced or nothing computed); 0 outside the columns.
    virtual int ShownColumnFZero(int column) const = 0;
};
