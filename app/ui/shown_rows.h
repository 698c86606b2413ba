#pragma once
// The number of layer rows a split frame shows, changed from the setting pages.
class CWaveView;

// The pane's split frame shows `count` layer rows (kept within 1..8); the strip selection keeps
// its place and the strip is repainted. Returns the count in force.
int SetShownRowCount(CWaveView& pane, int count);
