// File encipherment: the key derivation and the RC4 stream checked against the openssl command
// line, and round trips of whole files.
#include "common/peer_tools.h"
#include "datafiles/file_cipher.h"
#include "tests/datafiles_cipher/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
using filebytes::ReadAll;
using filebytes::WriteAll;
} // namespace

// Only as many bytes of the UTF-16LE password as it has characters are hashed: two passwords that
// share their first five characters give the same key, and that key is MD5 of those bytes.
TEST(FileCipher, KeyHashesHalfThePasswordBytes)
{
    const QByteArray key = qv::FileCipherKey(QStringLiteral("Abcde12345"));
    EXPECT_EQ(key.size(), 16);
    EXPECT_EQ(key, qv::FileCipherKey(QStringLiteral("AbcdeXXXXX")));
    EXPECT_NE(key, qv::FileCipherKey(QStringLiteral("AbcdfXXXXX")));
    QProcess md5;
    QV_REQUIRE_TOOL("openssl");
    md5.start(QStringLiteral("openssl"), {QStringLiteral("md5"), QStringLiteral("-binary")});
    md5.write(QByteArray("A\0b\0c\0d\0e\0", 10));
    md5.closeWriteChannel();
    ASSERT_TRUE(md5.waitForFinished(10000));
    EXPECT_EQ(key, md5.readAllStandardOutput());
}

TEST(FileCipher, MatchesOpensslRc4AndRoundTrips)
{
    QV_REQUIRE_TOOL("openssl");
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.wav"));
    QByteArray bytes;
    for (int i = 0; i < 150000; ++i)
        bytes.append(static_cast<char>((i * 7919) >> 3));
    WriteAll(plain, bytes);
    const QString password = QStringLiteral("Kv8mQz3Tn5");
    const QString enciphered = dir.filePath(QStringLiteral("enc.wav"));
    QString error;
    ASSERT_EQ(qv::EncryptFile(plain, enciphered, password, &error), 1) << error.toStdString();
    EXPECT_EQ(ReadAll(enciphered).size(), bytes.size());
    EXPECT_NE(ReadAll(enciphered), bytes);

    QProcess rc4;
    rc4.start(QStringLiteral("openssl"),
              {QStringLiteral("enc"), QStringLiteral("-rc4"), QStringLiteral("-provider"),
               QStringLiteral("legacy"), QStringLiteral("-provider"), QStringLiteral("default"),
               QStringLiteral("-K"), QString::fromLatin1(qv::FileCipherKey(password).toHex()),
               QStringLiteral("-in"), plain});
    ASSERT_TRUE(rc4.waitForFinished(10000));
    EXPECT_EQ(rc4.readAllStandardOutput(), ReadAll(enciphered)) << rc4.readAllStandardError().toStdString();

    const QString back = dir.filePath(QStringLiteral("back.wav"));
    ASSERT_EQ(qv::DecryptFile(enciphered, back, password, &error), 1);
    EXPECT_EQ(ReadAll(back), bytes);

    // In place, and an empty file.
    ASSERT_EQ(qv::EncryptFile(back, back, password, &error), 1);
    EXPECT_EQ(ReadAll(back), ReadAll(enciphered));
    const QString empty = dir.filePath(QStringLiteral("empty"));
    WriteAll(empty, {});
    ASSERT_EQ(qv::EncryptFile(empty, dir.filePath(QStringLiteral("empty.enc")), password, &error), 1);
    EXPECT_TRUE(ReadAll(dir.filePath(QStringLiteral("empty.enc"))).isEmpty());
}

// A missing source is reported and leaves an existing target as it was.
TEST(FileCipher, FailureLeavesTargetIntact)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("keep.xml"));
    WriteAll(target, "good");
    QString error;
    EXPECT_EQ(qv::DecryptFile(dir.filePath(QStringLiteral("missing")), target, QStringLiteral("x"), &error),
              0);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadAll(target), QByteArray("good"));
}
