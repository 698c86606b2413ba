// libFuzzer harness: a text lesson's RTF file read letter by letter with each letter's colour, italic
// and underline, its markup tags removed, and a line of it looked up.
//
// Input layout: the file's bytes.
//
// Every letter read has exactly one format, a colour is only given with a colour-table entry (24-bit),
// removing the tags keeps the formats in step with the letters, and a line taken from the text finds as
// many formats as it has letters.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "harness_env.h"
#include "lessons/rtf_letter_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const FORMATTEDTEXT text = ReadRtfLetterFormats(bytes);
    QVFUZZ_CHECK(text.formats.size() == size_t(text.text.size()));
    for (const LETTERFORMAT& f : text.formats)
        QVFUZZ_CHECK(f.colour <= 0xFFFFFF && (f.hasColour || f.colour == 0));
    const FORMATTEDTEXT plain = WithoutLessonTags(text);
    QVFUZZ_CHECK(plain.formats.size() == size_t(plain.text.size()));
    QVFUZZ_CHECK(!plain.text.contains(u'<') && !plain.text.contains(u'>'));
    const QString line = plain.text.section(u'\n', 0, 0).left(40);
    if (!line.isEmpty())
        QVFUZZ_CHECK(FormatsOfShownLine(text, line).size() == size_t(line.size()));
    qvfuzz::EndInput();
    return 0;
}
