#pragma once
// Analysis: command ids, pages and profile keys of the subsystem.

// Command ids.
enum AnalysisCommand : int {
    ID_SPECTRO = 32805,
    ID_FZERO = 32832,
    ID_GROOMING = 32833,
    ID_POSTPROCESSING = 32840,
    ID_SPECTROGRAM = 32841,
};

void RegisterAnalysisUi();
