#pragma once
// The sound an import of the Load/Save page is read against.
#include <QString>
#include <QStringList>

// Asks for the sound of an import in a dialog that says so ("Open the sound of the " + kind), the sound
// already loaded proposed; on Cancel offers the sound already loaded. With notSoundSuffixes (the
// extensions of the import's own file, lower case) the sound already loaded, chosen again, is kept as
// it is, and a file chosen there with one of those extensions is refused with a message that says so,
// nothing opened. A new document is opened when none
// is. False to stop.
bool AskSoundForImport(QString& soundPath, const QString& kind, const QStringList& notSoundSuffixes = {});
