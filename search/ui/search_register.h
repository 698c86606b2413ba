#pragma once
// Search: the lexicon and query pages, which the Tables page shows after its layer lists, and the
// concordancer window of the Tools menu.

enum SearchCommand : int {
    ID_CONCORDANCER = 33140,
};

void RegisterSearchUi();
