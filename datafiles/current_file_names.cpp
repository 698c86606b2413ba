/*
 * Derives the names of files that belong together from one path, and tells sound names from
 * others, by their text alone without touching the disk.
 */
#include "datafiles/current_file_names.h"

namespace qv::datafile {

CURRENTFILENAMES DeriveCurrentFileNames(const QString& path)
{
    CURRENTFILENAMES names;
    const qsizetype separator = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    names.folder = separator >= 0 ? path.left(separator + 1) : QString();
    const qsizetype dot = path.lastIndexOf(u'.');
    // In "a.b/talk" the dot (1) comes before the separator (3), so the whole path is the stem; a
    // bare "talk" gives -1 for both and is kept too.
    names.stem = dot > separator ? path.left(dot) : path;
    names.sound = names.stem + QStringLiteral(".wav");
    names.alignment = names.stem + QStringLiteral(".xml");
    names.text = names.stem + QStringLiteral(".rtf");
    names.data = names.stem + QStringLiteral(".qv2");
    return names;
}

bool IsSoundOnlyMediaName(const QString& name)
{
    if (name.isEmpty())
        return true;
    for (const char* part : {".WAV", ".WMA", ".MP3", ".FLAC", "TEMPFILE."})
        if (name.contains(QLatin1String(part), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace qv::datafile
