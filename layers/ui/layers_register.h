#pragma once
// Layers and segments: command ids, pages and profile keys of the subsystem.

// Command ids.
enum LayersCommand : int {
    ID_TABLES = 32839,
};

void RegisterLayersUi();
