// Pieces the document's source files share: file-name helpers and the installed data-file writer.
#pragma once

#include <QString>

#include "app/ui/quavelon_doc.h"

namespace qv::doc_files {

// The data-file writer installed by the data-file subsystem (empty until it registers).
DataFileWriter& InstalledDataFileWriter();

// The sound and the layers of a document as they stood when it was last unmodified, so that the
// close prompt can say what changed. NoteCleanState takes them now; WatchCleanState has them taken
// again whenever the document is found unmodified (after a save anywhere in the program), and
// forgotten with the document.
void NoteCleanState(const CQuavelonDoc& doc);
void WatchCleanState(CQuavelonDoc& doc);
// Forgets what doc held when it was last unmodified: its sound came from no file of the user's (a
// take that was never saved), so a later close or open says that the sound has been modified.
void ForgetCleanState(const CQuavelonDoc& doc);
// The close prompt: "The sound ... has been modified", "The layers of ...", or the data drawn over
// the sound, by what differs from the noted state, and the question.
QString ChangesQuestion(const CQuavelonDoc& doc, const QString& name);
// The name questions about the document give it: its sound file, or, for a sound no file holds (a
// take, a new window), its frame's title without the range shown in the layer pane.
QString DocumentName(const CQuavelonDoc& doc);

// The path up to and including the file name's last '.'; empty when the file name has none.
inline QString UpToLastDot(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0 || dot < slash)
        return QString();
    return path.left(dot + 1);
}

// The path with the extension of its file name removed (and its '.'), or unchanged without one.
inline QString WithoutExtension(const QString& path)
{
    const QString upTo = UpToLastDot(path);
    return upTo.isEmpty() ? path : upTo.left(upTo.size() - 1);
}

} // namespace qv::doc_files
