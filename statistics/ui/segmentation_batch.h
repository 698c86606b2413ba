#pragma once
// The batch automatic segmentation over a workbook list: every listed sound is opened into the
// active document, its transcription put over its speech on layer 0 and aligned into phones, words
// and sentences, and the result saved beside the sound as a data file (and a WAVE file when the
// sound is not one already). Rows that fail stay in the list and are marked in the column after it;
// the marked list is then offered as a workbook.
#include <cstdint>
#include <QString>
#include <functional>

class QWidget;

struct SegmentationBatchVariant {
    // The Text page's rules: a first column reading "Column1" is a header, transcriptions are trimmed
    // and a cell naming a ".txt" file stands for its text, a row that fails is marked and the batch
    // goes on, the speech search threshold is 6. Otherwise (the Statistics page) an empty
    // transcription or a failed segmentation ends the batch and the threshold is 10.
    bool textPage = false;
    bool ctrl = false;  // Text page: no alignment, only the single segment is saved
    bool shift = false; // Text page: no alignment; each sound is played up to its speech end
    // Statistics page: with "Auto PS" on, the stress-group scan runs over these layers after each
    // segmentation (the Text page reloads the lexicon and grammar there instead, with Ctrl held).
    int ipaLayer = 0, wordLayer = 1, categoryLayer = 2;
    std::function<void(const QString&)> scanStatus;
};

// Runs the batch on the active document. Returns the number of sounds saved.
int RunWorkbookSegmentationBatch(const SegmentationBatchVariant& variant);

// What plays a sound up to its speech end in the Shift variant; tests record instead of playing.
void SetSegmentationBatchPlayer(std::function<void(uint32_t end)> player);
