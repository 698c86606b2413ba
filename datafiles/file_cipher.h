#pragma once
// Whole-file encipherment of sounds, alignments and text files for distribution: RC4 with a
// 128-bit key that is the MD5 digest of the first n bytes of the password's UTF-16LE form (n being
// the password's length in characters). Existing enciphered files depend on exactly this
// derivation. It hides a file's content from casual reading; it is not protection.
#include <QByteArray>
#include <QString>

namespace qv {

// The key the password gives (16 bytes).
QByteArray FileCipherKey(const QString& password);

// The program's file-encipherment password: the setting [Transfer] CipherPassword, with the
// program's own value when the setting is absent. Never shown or logged.
QString FileCipherPassword();

// Encipher or decipher the whole of `source` into `target` (created or replaced). The target
// is written to a temporary file beside it and renamed only when everything was processed, so a
// failure never leaves a partial file in its place; `source` and `target` may be the same file.
// Each returns 1 on success and 0 otherwise, with the reason in *error.
int EncryptFile(const QString& source, const QString& target, const QString& password,
                QString* error = nullptr);
int DecryptFile(const QString& source, const QString& target, const QString& password,
                QString* error = nullptr);

} // namespace qv
