#pragma once
// What the Align page gives the search pages, offered by the Align page; without it the Chinese option
// is off and no text is selected.
class ISearchAlignLink {
public:
    virtual ~ISearchAlignLink() = default;
    // The "Chinese" option: with Chinese input every character of a segment is a word of its own.
    virtual bool ChineseInput() const = 0;
    // Selects the text of segment `segment` of layer `layer` in the aligned-text window, when the
    // window shows that segment.
    virtual void SelectSegmentText(int layer, int segment) = 0;
};
