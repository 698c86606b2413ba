// libFuzzer harness: an enciphered file (the program's whole-file RC4 encipherment with the default
// password) deciphered into a private copy, as the document and the alignment loader do, and the copy
// read by the reader its kind names: a WAVE sound (every WAVE reader), an alignment file (".alg",
// read as RTF or text, its "&#x" references decoded, then the alignment reader), or a data file.
//
// Input layout: u8 kind (mod 3: 0 WAVE, 1 alignment, 2 data file), then the enciphered file's bytes.
//
// The deciphered copy is as long as the file and enciphers back to the file's bytes; the copy made by
// the alignment loader's deciphered copy is removed when it goes.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "datafiles/alignment_load.h"
#include "datafiles/alignment_xml.h"
#include "datafiles/data_file_text.h"
#include "datafiles/file_cipher.h"
#include "fuzz_input.h"
#include "harness_env.h"
#include "wave_readers.h"

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    qvfuzz::FuzzInput in(data, size);
    const unsigned kind = in.U8() % 3;
    const auto enciphered = in.Rest();
    static const char* const kNames[] = {"sound.wav", "talk.alg", "talk.qv2"};
    const QString source = qvfuzz::WriteScratchFile(QString::fromLatin1(kNames[kind]), enciphered.data(),
                                                    enciphered.size());
    const QString password = qv::FileCipherPassword();
    const QByteArray original(reinterpret_cast<const char*>(enciphered.data()), qsizetype(enciphered.size()));

    if (kind == 1) {
        // The alignment loader's way: a deciphered copy with the source's extension.
        QString copyPath;
        {
            CDecipheredCopy copy;
            QString error;
            QVFUZZ_CHECK(copy.Decipher(source, password, error));
            copyPath = copy.Path();
            QVFUZZ_CHECK(copyPath.endsWith(QStringLiteral(".alg")));
            QVFUZZ_CHECK(QFileInfo(copyPath).size() == original.size());
            QString text;
            QVFUZZ_CHECK(CAlignmentLoad::ReadFileText(copyPath, text) == CAlignmentLoad::ReadResult::Read);
            ALIGNMENTREAD read;
            (void)CAlignmentXml::ReadAlignment(CAlignmentLoad::DecodeHexReferences(text), {}, read);
            QVFUZZ_CHECK(read.layersInUse >= 0 && read.layersInUse <= kLayerCount);
        }
        QVFUZZ_CHECK(!QFileInfo::exists(copyPath));
        qvfuzz::EndInput();
        return 0;
    }

    // The document's way: a private copy of the same kind.
    const QString plain = qvfuzz::ScratchFolder() + (kind == 0 ? QStringLiteral("/plain.wav")
                                                               : QStringLiteral("/plain.qv2"));
    QString error;
    QVFUZZ_CHECK(qv::DecryptFile(source, plain, password, &error) == 1);
    QVFUZZ_CHECK(QFileInfo(plain).size() == original.size());
    // RC4 is its own inverse: enciphering the copy again gives the file back.
    const QString again = qvfuzz::ScratchFolder() + QStringLiteral("/again");
    QVFUZZ_CHECK(qv::EncryptFile(plain, again, password, &error) == 1);
    QVFUZZ_CHECK(ReadAll(again) == original);
    if (kind == 0) {
        qvfuzz::ReadWaveEveryWay(plain, true);
    } else {
        DATAFILECONTENT content;
        QString text;
        if (qv::datafile::LoadDataFile(plain, text, error))
            (void)qv::datafile::ParseDataFileText(text, content, error);
    }
    QFile::remove(plain);
    QFile::remove(again);
    qvfuzz::EndInput();
    return 0;
}
