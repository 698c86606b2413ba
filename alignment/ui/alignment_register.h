#pragma once
// Text alignment and transcription tools: command ids, pages and macro page keys of the subsystem.

// Command ids.
enum AlignmentCommand : int {
    ID_ALIGN = 32831,
    ID_TEXT = 32845,
};

void RegisterAlignmentUi();
