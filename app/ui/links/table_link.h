#pragma once
// What the Tables page offers the analysis pane.
struct SEGMENTATION;

class ITablePageLink {
public:
    virtual ~ITablePageLink() = default;
    // Marks the table boundary nearest a segmentation mark that the pointer is over.
    virtual void MarkBoundaryNear(SEGMENTATION mark) = 0;
};
