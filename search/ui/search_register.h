#pragma once
// Search: the lexicon and query pages, which the Tables page shows after its layer lists.

void RegisterSearchUi();
