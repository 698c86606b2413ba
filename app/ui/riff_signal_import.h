#pragma once
// Importing laboratory signal files (RIFF with an "sdsc" descriptor) into a document: as one of its
// four signal channels beside the sound, or, for the types that are sounds, as the sound itself.
#include <QString>

#include "app/riff_signal.h"
#include "platform/wave_format.h"

class CQuavelonDoc;

// The document's signal channels (kept with the document, cleared with every new sound).
RiffSignalChannels& SignalChannelsOf(CQuavelonDoc& doc);
void ClearSignalChannels(CQuavelonDoc& doc);

// The Load/Save page's RIFF buttons "Ch 1" to "Ch 4" (n = 0..3): asks for a signal file and imports
// it as channel n. FALSE when nothing was imported.
BOOL ImportRiffSignalFile(CQuavelonDoc& doc, int n);
// The same with a file already chosen.
BOOL ImportRiffSignalPath(CQuavelonDoc& doc, int n, const QString& path);
// Replaces the sound by signal channel n as 16-bit mono at the document's signal rate.
BOOL LoadRiffChannelAsSound(CQuavelonDoc& doc, int n);
