#pragma once
// The annotation part of the sound buffer: the highlights, the lesson limits taken from them, and
// the prosodic contours with their undo copy.
#include <vector>

#include "annotation/highlight.h"
#include "annotation/segment_item.h"
#include "app/audio_buffer_core.h"

class CAudioBufferAnnotation : public virtual CAudioBufferCore {
public:
    CAudioBufferAnnotation() = default;

    std::vector<HIGHLIGHT> m_highlights;
    std::vector<HIGHLIGHT> m_limitHighlights; // the lesson limits among m_highlights, in order
    std::vector<SEGMENTITEM> m_contours;
    std::vector<SEGMENTITEM> m_contourUndo;

    // Refills m_limitHighlights with the highlights named as lesson limits (LessonLimitLevel).
    void CollectLimitHighlights()
    {
        m_limitHighlights.clear();
        for (const HIGHLIGHT& h : m_highlights)
            if (LessonLimitLevel(h.Name) >= 0)
                m_limitHighlights.push_back(h);
    }
};
