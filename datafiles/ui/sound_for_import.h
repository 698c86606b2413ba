#pragma once
// The sound an import of the Load/Save page is read against.
#include <QString>
#include <QStringList>

// Asks for the sound of an import in a dialog that says so ("Open the sound of the " + kind), the sound
// already loaded proposed (kept as it is when chosen for an import given ownFile); on Cancel offers the
// sound already loaded.
// A file chosen there whose extension (lower case) is one of ownSuffixes is the import's own file: it is
// put into ownFile, and the loaded sound is kept, or the sound of its name beside it opened (a message
// when there is none). A new document is opened when none is. False to stop.
bool AskSoundForImport(QString& soundPath, const QString& kind, const QStringList& ownSuffixes = {},
                       QString* ownFile = nullptr);
