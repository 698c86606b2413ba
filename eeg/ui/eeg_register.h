#pragma once
// Registers the EEG subsystem's hooks with the shell: a new document forgets its EEG set, and the
// pointer over the analysis pane of an EEG document drives the head map, and its phase curve is
// made from both sides of the set.
void RegisterEegUi();
