#pragma once
// What the Lens page offers the resynthesis: whether the user has locked the period marks ("Lock"),
// so that a resynthesis leaves the marks the user placed instead of detecting them again. Offered by
// the page for its lifetime (display/ui).

class ILensPageLink {
public:
    virtual ~ILensPageLink() = default;
    // The "Lock" check box: the period marks stay as they are through a resynthesis.
    virtual bool PeriodMarksLocked() const = 0;
};
