// libFuzzer harness: an aligned text file (".txt" or ".rtf") read as the Align page loads it, then the
// text written back as the page saves it and read again.
//
// Input layout: a byte choosing the file name's ending (0 "txt", 1 "rtf", 2 "doc"), then the file's
// bytes.
//
// Another ending reads nothing; a text read keeps no "<TimeStamp>" element ahead of the text it kept;
// a text written and read again holds no separator.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "alignment/aligned_text.h"
#include "alignment/aligned_text_files.h"
#include "fuzz_input.h"
#include "harness_env.h"
#include "memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    qvfuzz::FuzzInput in(data, size);
    static const char* const kEndings[] = {"txt", "rtf", "doc"};
    const QString ending = QString::fromLatin1(in.PickFrom(kEndings));
    const auto rest = in.Rest();
    const QByteArray bytes(reinterpret_cast<const char*>(rest.data()), qsizetype(rest.size()));

    const AlignedTextFormat format = AlignedTextFormatOf(QStringLiteral("text.") + ending);
    const AlignedTextRead read = ReadAlignedText(bytes, format);
    QVFUZZ_CHECK(read.ok == (format != AlignedTextFormat::Unknown));
    if (!read.ok)
        return 0;
    QVFUZZ_CHECK(!read.timeStamp.contains(QStringLiteral("</TimeStamp>")));

    static QTemporaryDir* dir = new QTemporaryDir;
    const QString path = dir->filePath(QStringLiteral("copy.") + ending);
    QString error;
    QVFUZZ_CHECK(WriteAlignedText(path, read.text, &error));
    QFile file(path);
    QVFUZZ_CHECK(file.open(QIODevice::ReadOnly));
    const AlignedTextRead again = ReadAlignedText(file.readAll(), format);
    QVFUZZ_CHECK(again.ok);
    if (!read.text.contains(u'<'))
        QVFUZZ_CHECK(!again.text.contains(CAlignedText::kSeparator));
    return 0;
}
