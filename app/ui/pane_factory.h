#pragma once
// How the split frame makes its two panes. The widgets behind the faces CQuavelonView and CWaveView
// belong to the display and layers subsystems; the wiring file registers their factories, so the
// split frame knows the panes only by their faces.
#include <functional>

class CQuavelonDoc;
class CQuavelonView;
class CWaveView;
class QWidget;

struct PaneFactories {
    std::function<CQuavelonView*(CQuavelonDoc* document, QWidget* parent)> analysis;
    std::function<CWaveView*(CQuavelonDoc* document, QWidget* parent)> layers;
};

// Sets the factories (the wiring file does, once).
void SetPaneFactories(PaneFactories factories);
// The factories set; empty functions before the wiring ran.
const PaneFactories& GetPaneFactories();
