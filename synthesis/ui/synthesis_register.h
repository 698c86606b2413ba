#pragma once
// Synthesis and MIDI: command ids, pages and profile keys of the subsystem.

// Command ids.
enum SynthesisCommand : int {
    ID_SYNTHESIZE = 135,
    ID_SYNTHESIS = 32843,
    ID_MIDI = 32856,
};

void RegisterSynthesisUi();
