// libFuzzer harness: any bytes as a highlight table file (".ght") of the Highlight page, read by
// LoadHighlightTableFile; the table read is written again and read back. At most
// kMaxHighlightDefinitions definitions are read; a table written reads back with the same names,
// texts, links and looks (times, channel, take and glissando fields are not part of the file).
#include <QDateTime>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "annotation/highlight_table_file.h"
#include "harness_env.h"
#include "memory_file.h"

namespace {
// A text without lone surrogates: those cannot be written as 8-bit text and come back changed.
bool WellFormed(const QString& s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        else if (s[i].isSurrogate())
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    static qvfuzz::MemoryFile* file = new qvfuzz::MemoryFile;
    file->Assign({data, size});

    std::vector<HIGHLIGHT> table;
    QString error;
    if (!LoadHighlightTableFile(file->Path(), table, error)) {
        QVFUZZ_CHECK(!error.isEmpty());
        qvfuzz::EndInput();
        return 0;
    }
    QVFUZZ_CHECK(table.size() <= size_t(kMaxHighlightDefinitions));

    const QString saved = qvfuzz::ScratchFolder() + QStringLiteral("/table.ght");
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5));
    QVFUZZ_CHECK(SaveHighlightTableFile(saved, table, when, error));
    std::vector<HIGHLIGHT> back;
    QVFUZZ_CHECK(LoadHighlightTableFile(saved, back, error));
    QVFUZZ_CHECK(back.size() == table.size());
    for (size_t i = 0; i < table.size() && i < back.size(); ++i) {
        const HIGHLIGHT& a = table[i];
        const HIGHLIGHT& b = back[i];
        if (WellFormed(a.Name) && WellFormed(a.Text) && WellFormed(a.URL))
            QVFUZZ_CHECK(a.Name == b.Name && a.Text == b.Text && a.URL == b.URL);
        QVFUZZ_CHECK(a.StartIndex == b.StartIndex && a.EndIndex == b.EndIndex && a.FZeroWidth == b.FZeroWidth);
        QVFUZZ_CHECK(b.StereoSide == 0 && b.RecordIndex == 0 && b.NbImitation == 0 && b.StartTime.isEmpty());
        QVFUZZ_CHECK(a.FZeroOn == b.FZeroOn && a.IntensityOn == b.IntensityOn && a.WaveOn == b.WaveOn &&
                     a.SpectroOn == b.SpectroOn && a.BackgroundOn == b.BackgroundOn && a.DottedOn == b.DottedOn);
        // Colours are written as their three bytes.
        QVFUZZ_CHECK((a.FZeroColor & 0xFFFFFF) == b.FZeroColor && (a.WaveColor & 0xFFFFFF) == b.WaveColor &&
                     (a.IntensityColor & 0xFFFFFF) == b.IntensityColor &&
                     (a.SpectroColor & 0xFFFFFF) == b.SpectroColor &&
                     (a.BackgroundColor & 0xFFFFFF) == b.BackgroundColor);
    }
    QFile::remove(saved);
    qvfuzz::EndInput();
    return 0;
}
