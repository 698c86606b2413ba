/*
 * Runs an RC4 key stream over a whole file, from source to target, with a key hashed from a
 * password. EncryptFile and DecryptFile both pass their arguments to ProcessFile, which reads a
 * block, enciphers it in place and writes it before reading the next. Callers supply the password;
 * FileCipherPassword looks up the one in the settings.
 */
#include "datafiles/file_cipher.h"

#include "platform/cipher.h"
#include "platform/profile.h"

#include <QFile>
#include <QSaveFile>

namespace qv {

QByteArray FileCipherKey(const QString& password)
{
    // The UTF-16LE bytes of the password, of which only as many bytes as the password has
    // characters are hashed (for a 10-character password: its first five characters).
    QByteArray utf16;
    utf16.reserve(password.size() * 2);
    for (QChar c : password) {
        utf16.append(static_cast<char>(c.unicode() & 0xFF));
        utf16.append(static_cast<char>(c.unicode() >> 8));
    }
    // An odd length cuts through a character: 7 characters give 14 bytes, of which 7 are hashed,
    // three whole characters and the low byte of the fourth.
    return Md5Digest(utf16.left(password.size()));
}

QString FileCipherPassword()
{
    return Profile::GetString(QStringLiteral("Transfer"), QStringLiteral("CipherPassword"),
                              QStringLiteral("Kv8mQz3Tn5"));
}

namespace {
int ProcessFile(const QString& source, const QString& target, const QString& password, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return 0;
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("The file %1 could not be opened: %2").arg(source, in.errorString()));
    QString cipherError;
    // One stream serves the whole file, because the key stream must run on from block to block; a
    // new one per block would start it again and give other bytes.
    std::unique_ptr<Rc4Stream> stream = Rc4Stream::Create(FileCipherKey(password), &cipherError);
    if (!stream)
        return fail(cipherError);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("The file %1 could not be created: %2").arg(target, out.errorString()));
    QByteArray buffer(1 << 16, '\0');
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            return fail(QStringLiteral("The file %1 could not be read: %2").arg(source, in.errorString()));
        if (n == 0)
            break;
        if (!stream->Process(buffer.data(), static_cast<int>(n)))
            return fail(QStringLiteral("The cipher failed on %1.").arg(source));
        if (out.write(buffer.constData(), n) != n)
            return fail(QStringLiteral("The file %1 could not be written: %2").arg(target, out.errorString()));
    }
    // The source may also be the target, and Windows does not replace a file that is still open,
    // so the reader is closed before commit() renames the temporary file.
    in.close();
    if (!out.commit())
        return fail(QStringLiteral("The file %1 could not be written: %2").arg(target, out.errorString()));
    return 1;
}
} // namespace

// RC4 is its own inverse: both directions run the same key stream over the bytes.
int EncryptFile(const QString& source, const QString& target, const QString& password, QString* error)
{
    return ProcessFile(source, target, password, error);
}

int DecryptFile(const QString& source, const QString& target, const QString& password, QString* error)
{
    return ProcessFile(source, target, password, error);
}

} // namespace qv
