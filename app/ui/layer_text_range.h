#pragma once
// The aligned text of a stretch of the layer pane, selected in the Align page's text window.
class CWaveView;

// Selects in the text window the text of the aligned segments that overlap samples [a, b], on the
// text layers from the first on (up to the first empty layer or one that is not a text layer, Rank
// 0), each layer being the text group of its index. The caret goes to the start of the text first;
// it stays there when none of those segments has a text. Nothing without a text window.
void SelectTextOfRange(CWaveView& pane, int a, int b);
