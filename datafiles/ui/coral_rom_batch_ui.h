#pragma once
// The folder conversion of C-ORAL-ROM alignment files, started by the Load/Save page's alignment
// "Load" with Ctrl held.
class CPageTransfer;

// A chosen file names the folder and the extension; every file of the folder with that extension is
// loaded and written beside itself as a TextGrid, or as a rich-text file when the page's "RTF" box is
// ticked. Escape stops between two files; failures of one file are reported and the batch goes on.
// Ends with "End of conversion".
void ConvertCoralRomFolder(CPageTransfer& page);
