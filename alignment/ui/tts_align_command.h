#pragma once
// The alignment of a written text with the active document's recording through eSpeak NG and
// dynamic time warping (alignment/tts_alignment.h), as the Text page's "Seg" button and the Align
// page's "Align text" button run it: phones, words and sentences go to layers 1 to 3 (after asking
// when they hold segments; the old layers stay in the undo bank).
#include <QString>
#include <vector>

#include "alignment/tts_alignment.h"

struct TTSALIGNREQUEST {
    std::vector<TTSTEXTSPAN> spans;
    int bandMinHz = 500, bandMaxHz = 8000;
    int fftSize = 256;
    int stepMs = 10;
    int pauseGapMs = 100;
};

// The segments of a layer of the active document as spans; empty when the layer has none.
std::vector<TTSTEXTSPAN> ActiveLayerSpans(int layer);

class CQuavelonDoc;
class CWaveView;

// After a tool rewrote layers of the active window: the layers re-sorted, `rows` layer rows shown,
// the lists, row buttons and both panes drawn again, and the document marked modified.
void ShowRewrittenLayers(CQuavelonDoc& doc, CWaveView& pane, unsigned rows);

// The eSpeak NG voice of the document's chosen voice; empty, after a message, when it is not
// installed.
QString DocumentVoice(const CQuavelonDoc& doc);

// [begin, end) of doc narrowed to the speech it holds (the speech-limit search with a 10 dB rise;
// autoLimit as the search's own option); left as it is when no speech limit is found. The speaking
// commands always narrow; the text segmentation follows the Statistics page's AutoLimit.
void NarrowSegmentToSpeech(CQuavelonDoc& doc, uint32_t& begin, uint32_t& end, bool autoLimit);

struct TABLEITEM;
// Whether the commands that speak a layer segment by segment speak this segment: it is no pause
// ("_") and its speech (NarrowSegmentToSpeech) lies inside [selBegin, selEnd), the view selection.
bool SegmentSpokenInSelection(CQuavelonDoc& doc, const TABLEITEM& item, uint32_t selBegin, uint32_t selEnd);

// Runs the alignment on the active document. False when nothing was changed (no document, no text,
// the user said No, or the alignment failed: a message was shown).
bool AlignTextOnActiveDocument(const TTSALIGNREQUEST& request);

// Offers the segmentation of a text layer (ITextSegmentationLink) for the program's lifetime.
void OfferTextSegmentationLink();
