#pragma once
// The Align page's "Chinese" option as the lexicon list reads it: with Chinese input every character
// of a segment is a word of its own. Offered by the Align page; without it the option is off.
class IChineseInputLink {
public:
    virtual ~IChineseInputLink() = default;
    virtual bool ChineseInput() const = 0;
};
