#pragma once
// The text items' part of the sound buffer: the texts drawn over the analysis display.
#include <vector>

#include "alignment/text_item.h"
#include "app/audio_buffer_core.h"

class CAudioBufferTextItems : public virtual CAudioBufferCore {
public:
    CAudioBufferTextItems() = default;

    std::vector<TEXTITEM> m_textItems; // insertion order = drawing order = data-file order
};
