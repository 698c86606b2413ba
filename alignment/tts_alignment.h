#pragma once
// Segmentation of a recording from its written text: each text segment is spoken by eSpeak NG into
// memory, with its phone, word and sentence events turned into layers (synthesis/speech_layers.h);
// the synthesis is aligned with the recorded stretch by dynamic time warping over mel-band levels
// (synthesis/dtw_transfer.h), each recording framed at its own sampling rate; and the units'
// boundaries are carried over onto the recording: phones to layer 0, words to layer 1, sentences to
// layer 2 of the result. The recording's own layers are not touched: the result is a separate bank
// that the caller puts in place (after asking).
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "analysis/frame_engine.h"
#include "layers/table_item.h"

struct TTSALIGNSETTINGS {
    QString voice;       // eSpeak NG voice identifier or name
    int rateShift = 0;   // speaking rate step of the synthesis
    int stepMs = 10;     // DTW frame step
    int fftSize = 256;   // band analysis points
    int bandMinHz = 500; // the bands used by the distance
    int bandMaxHz = 8000;
    int pauseGapMs = 100; // a stretch of the recording standing still this long moves an edge boundary
    double maxSegmentSeconds = 10.0;
    uint32_t minSamples = 50; // shorter units are dropped
    // Narrows a segment's range to where its speech starts and ends before it is aligned (the caller's
    // speech-limit search); empty: the segment's range is aligned as it stands.
    std::function<void(uint32_t& begin, uint32_t& end)> narrowToSpeech;
};

// One text segment of the recording: its text and its range in sample frames.
struct TTSTEXTSPAN {
    QString text;
    uint32_t begin = 0, end = 0;
};

struct TTSALIGNRESULT {
    CLayerBank layers; // 0 phones, 1 words, 2 sentences (times of the recording)
    int segmentsAligned = 0;
    int segmentsSkipped = 0; // pauses and texts of punctuation only
    QString warning;         // a segment over the length limit ended the run early
};

// The text as spoken: the characters . , : ; ? ( ) [ ] / \ removed.
QString StripTextForSynthesis(const QString& text);

// The text as the mapping commands speak a transcription segment: the punctuation that makes the
// synthesiser pause (. , : ; ?) is kept, so that the rendering pauses where the speech of a
// punctuated transcription does; ( ) [ ] / \, which it would read aloud or which only mark up the
// transcription, become blanks (the words they join stay apart), and runs of blanks one. Empty when
// the text holds nothing but punctuation and blanks.
QString MappingTextForSynthesis(const QString& text);

// [begin, end) narrowed to the speech it holds: the first and last 10 ms windows whose level is
// within 35 dB of the loudest window of the range (and above a floor of -60 dB full scale).
void NarrowToSpeech(const PcmChannelView& view, uint32_t rate, uint32_t& begin, uint32_t& end);

class CAudioBufferFrames;
class IPaneColumnsSource;

// [begin, end) narrowed to the speech it holds as the program's segmentation commands narrow a
// segment: the speech-limit search (FindSpeechLimits) with a 10 dB rise, windows of resolutionMs and
// the search's own AutoLimit switch; left as it is when no speech limit is found.
void NarrowToSpeechLimits(CAudioBufferFrames& buffer, const IPaneColumnsSource* pane, uint32_t& begin,
                          uint32_t& end, bool autoLimit, int resolutionMs);

struct DTWALIGNMENT;

// The target frames of a synthesised unit spanning source frames is..ie (unit `unit` of `unitCount`
// in its layer), moved past a pause of the recording that the synthesis did not make: for each source
// frame i from is to ie - 1 whose column of the path holds a run of n target frames from r with
// n x stepMs at least pauseGapMs, the second unit's start becomes r + n when column i lies less than
// pauseGapMs after its start; else the last-but-one unit's end becomes r when column i lies less than
// pauseGapMs before its end. js and je come in as the mapped frames and go out refined.
void RefineUnitAtPauses(const DTWALIGNMENT& alignment, int is, int ie, int unit, int unitCount, int stepMs,
                        int pauseGapMs, int& js, int& je);

// Aligns every span with its synthesis. False with a message when nothing could be done (unknown
// voice, no sound, a failed analysis); a segment over the length limit stops the run with a warning
// in the result and true. cancel is asked before each segment; progress receives the text of each
// segment as it is spoken (its number counted from 0).
bool AlignTextBySynthesis(const PcmChannelView& speech, uint32_t rate, const std::vector<TTSTEXTSPAN>& spans,
                          const TTSALIGNSETTINGS& settings, TTSALIGNRESULT& result, QString* error,
                          const std::function<bool()>& cancel = {},
                          const std::function<void(size_t segment, const QString& text)>& progress = {});

// Spans from the segments of a text layer (times turned into samples at rate); pause items "_" are
// kept (they are skipped by the alignment).
std::vector<TTSTEXTSPAN> SpansFromLayer(const CLayerTable& layer, uint32_t rate);

// The speech segments of a text layer lying within [begin, end): its segments that are not a pause
// "_", as sample ranges at rate, in order.
std::vector<std::pair<uint32_t, uint32_t>> SpeechSegmentsOfLayer(const CLayerTable& layer, uint32_t rate,
                                                                 uint32_t begin, uint32_t end);

// The text segments of a typed text: its non-empty lines; a text of one line is cut at its sentence
// ends (". ", "! ", "? ") when that gives `wanted` segments.
QStringList TypedTextSegments(const QString& text, size_t wanted);

// A typed text cut into speech segments: each text segment (TypedTextSegments) goes to one speech
// segment, in order. A text of one line whose segments match no speech segment is one span over
// [begin, end) when that range is at most maxSeconds long. Otherwise empty.
std::vector<TTSTEXTSPAN> SpansForTypedText(const QString& text,
                                           const std::vector<std::pair<uint32_t, uint32_t>>& speech,
                                           uint32_t begin, uint32_t end, uint32_t rate, double maxSeconds);
