#pragma once
// Automatic transcription through an outside speech recogniser (Whisper, WhisperX, or any command
// that takes the same arguments and writes the same files, such as the pocketsphinx adapter in
// resources/tools). The range of the sound is written as "audio.wav" into a private run folder, the
// recogniser is run on it, and its result files are read back:
//
//   "audio.txt"  the plain transcription (UTF-8)
//   "audio.tsv"  one header line, then "start<TAB>end<TAB>text" per segment, times in whole ms
//   "audio.json" (word mode) a JSON text whose "words" lists hold objects with "word", "start" and
//                "end" (seconds)
//
// The results become segments of layers: the segment layer and, in word mode, a word layer.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "alignment/tool_runner.h"
#include "layers/table_item.h"

class CAudioBufferCore;

namespace qv::tools {

enum class RecogniserMode { Whisper, English, WhisperX, Word };

struct RecogniserSettings {
    RecogniserMode mode = RecogniserMode::Whisper;
    bool fp32 = true;
    QString language = QStringLiteral("XX"); // "XX": any language (no language option)
    QString model = QStringLiteral("medium");
    // The configured recogniser command; empty: "whisper" ("whisperx" in WhisperX mode).
    QString command;
    int timeoutMs = 0;
};

// The argument vector of a run on wavPath writing into outDir: the tool, the file, "--model" and the
// model in lower case (blanks trimmed), "--output_dir" and the folder, then the compute type
// (WhisperX with FP32), the language (unless "XX"), word time stamps (word mode) and the translation
// task (English mode).
ToolCommand RecogniserCommand(const RecogniserSettings& settings, const QString& wavPath,
                              const QString& outDir);

// The label of the segment layer: "X-" (WhisperX) or "W-" and the language in capitals, at most 31
// characters.
QString RecogniserLayerLabel(const RecogniserSettings& settings);

// Where the results go. lastNonEmpty is the highest layer holding segments (-1: none). Word mode:
// words after it, segments one further; English mode: segments after it; the other modes: layer 0.
// replacesSegmentLayer tells that the segment layer is emptied first (layer 0 outside
// segment-by-segment runs). False with a message when the layers would pass the last layer (95).
struct RecogniserLayers {
    int segmentLayer = 0;
    int wordLayer = -1;
    bool replacesSegmentLayer = false;
    // The word layer is emptied before the words are written; a stretch-by-stretch run adds each
    // stretch's words to the same layer instead.
    bool replacesWordLayer = true;
};
bool ChooseRecogniserLayers(RecogniserMode mode, int lastNonEmpty, bool segmentBySegment,
                            RecogniserLayers& out, QString* error);

// The time origin of the results: the first sample written, in milliseconds.
double TranscriptionOffsetMs(uint32_t firstSample, uint32_t rate);

struct TimedText {
    int64_t startMs = 0, endMs = 0;
    QString text;
};

// The segments of a TSV text: the header line skipped; start and end are whole milliseconds shifted
// by offsetMs (truncated); a line without two tab-separated numbers is passed over.
std::vector<TimedText> ParseSegmentTsv(const QString& text, double offsetMs);

// The words of the JSON text: every object of every "words" list, in the order of the text, with a
// "word" text (blanks trimmed) and numeric "start" and "end" in seconds (an entry lacking a time is
// passed over). False with a message when the text is not JSON; a text without "words" lists gives
// no words and true.
bool ParseWordJson(const QByteArray& json, double offsetMs, std::vector<TimedText>& words, QString* error);

// A segment from a result: times as "%u.%03u" of the milliseconds, duration end - start, channel "M".
TABLEITEM MakeRecognisedItem(int rank, int layer, const TimedText& t);

// The results of one run.
struct RecogniserResult {
    QString text; // "audio.txt"
    std::vector<TimedText> segments;
    std::vector<TimedText> words; // word mode only
};

// Messages of a failed run.
extern const char* const kTranscriptionFailed; // "audio.txt" missing
extern const char* const kSegmentListMissing;  // "audio.tsv" missing
extern const char* const kWordListMissing;     // "audio.json" missing in word mode

// Why the recogniser of these settings cannot run, naming the component that is missing (the
// recogniser program, the script the command names, the offline recogniser's program or its English
// model, or a language the offline recogniser does not know); empty when nothing is missing.
QString MissingRecogniserComponent(const RecogniserSettings& settings);

// The program a command runs, found as the system would find it; empty when it is not there.
QString FindProgram(const QString& program);

// Writes frames [begin, end) of buffer as "audio.wav" into a private run folder, runs the recogniser
// and reads its files, times shifted by begin. False with the message to show; the run folder is
// gone afterwards either way.
bool RunRecogniser(const CAudioBufferCore& buffer, uint32_t begin, uint32_t end,
                   const RecogniserSettings& settings, RecogniserResult& result, QString* error);

// Puts the results into bank: empties the segment layer when layers.replacesSegmentLayer, appends
// the segments there and the words (after emptying it) to the word layer.
void StoreRecogniserResult(CLayerBank& bank, const RecogniserLayers& layers, const RecogniserResult& result);

} // namespace qv::tools
