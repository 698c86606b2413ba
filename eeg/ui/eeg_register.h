#pragma once
// Registers the EEG subsystem's hooks with the shell: a new document forgets its EEG set.
void RegisterEegUi();
