// libFuzzer harness: any bytes as a Record page environment file (".qve": an RTF document, or plain
// 8-bit text, holding the device, format and input tags), then the format looked up by its text as
// the Record page does. A file written from what was read reads back the same when no text holds a
// "<" (a text cannot hold its own closing tag), its line ends aside (the RTF writer makes "\r\n" and
// a lone "\r" one paragraph mark).
#include <QDateTime>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "audio_io/environment_file.h"
#include "audio_io/record_format.h"
#include "harness_env.h"
#include "memory_file.h"

namespace {

QString Lines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    static qvfuzz::MemoryFile* file = new qvfuzz::MemoryFile;
    file->Assign({data, size});

    RecordEnvironment e;
    QString error;
    if (!LoadEnvironmentFile(file->Path(), e, &error)) {
        QVFUZZ_CHECK(!error.isEmpty());
        qvfuzz::EndInput();
        return 0;
    }
    for (const QString* text : {&e.source, &e.soundFormat, &e.selectedInput})
        QVFUZZ_CHECK(!text->contains(QChar(0)));
    int format = -1;
    for (int code = 0; code < kRecordFormatCount; ++code)
        if (RecordFormatText(RecordFormatFromCode(code)) == e.soundFormat)
            format = code;
    QVFUZZ_CHECK(format == -1 || (format >= 0 && format < kRecordFormatCount));

    if (!e.source.contains(u'<') && !e.soundFormat.contains(u'<') && !e.selectedInput.contains(u'<')) {
        const QString saved = qvfuzz::ScratchFolder() + QStringLiteral("/environment.qve");
        const QDateTime when(QDate(2026, 12, 14), QTime(11, 28, 14));
        QVFUZZ_CHECK(SaveEnvironmentFile(saved, e, when, &error));
        RecordEnvironment back;
        QVFUZZ_CHECK(LoadEnvironmentFile(saved, back, &error));
        QVFUZZ_CHECK(Lines(back.source) == Lines(e.source) && Lines(back.soundFormat) == Lines(e.soundFormat) &&
                     Lines(back.selectedInput) == Lines(e.selectedInput));
        QFile::remove(saved);
    }
    qvfuzz::EndInput();
    return 0;
}
