#pragma once
// What every interface harness (a name ending in "_ui") sets up once: a QApplication on Qt's
// offscreen platform with the interface's services, a main frame shown at 1280 x 800 and one split
// frame whose document holds a one-second tone. File dialogs answer as cancelled.
class CMainFrame;
class CQuavelonDoc;
class CSplitFrame;

namespace qvfuzz {

void InitInterface();
CMainFrame& MainFrame();
CSplitFrame& SplitFrame();
CQuavelonDoc& Document();
// Opens the tone again (the document's changes dropped), so that every input starts from the same
// document.
void ResetDocument();
// Lets the interface handle its pending events and paints the split frame into an image, as the
// screen would show it.
void PaintInterface();

} // namespace qvfuzz
