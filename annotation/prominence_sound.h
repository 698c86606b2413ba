#pragma once
// Prominence detection over a document's sound: the steps sampled with the sound's own Fo method and
// analysis settings, then the automatic method (or the marks method when the sound has segmentation
// marks). A plain function, so that any page can ask for the syllable nuclei.
#include <functional>

#include "annotation/prominence.h"

class CAudioBuffer;

enum class ProminenceRun { Done, NothingToDo, NoAnalysis, Stereo, Cancelled };

// markMode: the caller wants the nuclei only (the marks are not used to delimit syllables then).
// `progress` gets a percentage and returns false to stop. The sound is not changed.
ProminenceRun DetectSoundProminences(CAudioBuffer& audio, const PROMINENCEWEIGHTS& weights, const PhoneLayer& phones,
                                     bool markMode, ProminenceResult& result,
                                     const std::function<bool(int percent)>& progress = {});
// The syllable nuclei of the sound between begin and end (both included), for marks at the syllables;
// empty for a stereo sound or when the analysis cannot run.
std::vector<uint32_t> DetectSyllableNuclei(CAudioBuffer& audio, uint32_t begin, uint32_t end,
                                           const std::function<bool(int percent)>& progress = {});
