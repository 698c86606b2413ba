#pragma once
// Enciphering every file of one type in a folder, in place, for distribution.
//
// Which files are taken: regular files (not folders, not symbolic links) whose name ends with "."
// plus the extension of the file the user chose, letter case ignored; a name that only contains
// the extension further on ("talk.wav.bak") is not taken.
//
// Running the operation twice must not decipher the files again (RC4 is its own inverse), so the
// folder keeps a list, ".quavelon-enciphered", of the files the operation enciphered there, each
// with the MD5 digest of its enciphered bytes. A listed file whose bytes still have that digest is
// skipped; a file replaced since (a new plain copy under the same name) is enciphered again.
//
// When the list exists but cannot be read, nothing is done: without it the run could not tell the
// files it enciphered before from plain ones.
//
// Each file keeps its own name. It is enciphered into a temporary file beside it, the list is
// updated, and the temporary file then replaces the original in one rename, so a failure leaves
// the plain file as it was and never a partial one.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

// The name of the list of enciphered files kept in the folder.
QString EncipheredListName();

// The list's text: one line per file, the hex MD5 digest of its enciphered bytes, a tab and the
// name (UTF-8), lines ending in LF or CR LF. Lines without a tab, with an empty digest or name, or
// with a carriage return in the name are left out; a name listed twice keeps its last digest.
QHash<QString, QByteArray> ParseEncipheredList(const QByteArray& text);

// The extension taken from the chosen file: the part of its name after the last dot, empty when
// the name has none.
QString FolderCipherExtension(const QString& chosenPath);

// True when fileName ends with "." + extension, letter case ignored (never for an empty extension).
bool FolderCipherTakes(const QString& fileName, const QString& extension);

struct FolderCipherResult {
    QStringList enciphered; // names of the files enciphered by this run
    QStringList skipped;    // names already enciphered by an earlier run
    QStringList failed;     // "name: reason" for each file left plain
    bool cancelled = false; // the run stopped before the last file
    QString error;          // why nothing was done (the list could not be read); empty otherwise
};

// Before each file, progress(index, total, name) is called; when it returns false the run stops
// there. The files are taken in name order.
using FolderCipherProgress = std::function<bool(int index, int total, const QString& name)>;

FolderCipherResult EncipherFolder(const QString& folder, const QString& extension, const QString& password,
                                  const FolderCipherProgress& progress = {});

} // namespace qv
