#pragma once
// The panes and document of the active split frame. Each returns null when no document is shown
// (no main frame, no split frame activated yet, or the panes not ready); callers test the result.
class CQuavelonView;
class CWaveView;
class CQuavelonDoc;
class CSplitFrame;

CQuavelonView* GetActiveAnalysisView();
CWaveView* GetActiveLayerView();
CQuavelonDoc* GetActiveQuavelonDoc();
// The active split frame (null when none is ready).
CSplitFrame* GetActiveSplitFrame();

// The same without the readiness checks, for code that knows a split frame is active; still null
// when there is no main frame or no active child.
CQuavelonView* GetActiveAnalysisViewNoCheck();
CQuavelonDoc* GetActiveQuavelonDocNoCheck();
