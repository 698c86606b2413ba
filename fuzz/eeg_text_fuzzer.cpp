// libFuzzer harness: the readers of EEG recordings. The first byte chooses the reader, the rest is a
// file's bytes: even, an EEG text table (samples by trials), with the trial average, the display sound
// and the table written again; odd, an electrode map (".map"). The table stays within its limits, a
// table written again reads back the same counts, and an electrode map written from what was read
// reads back the same entries. A broken promise aborts like a crash.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "eeg/eeg_folder.h"
#include "eeg/electrode_map.h"
#include "harness_env.h"

namespace {

void TableInput(const QByteArray& bytes)
{
    const eeg::EegTable table = eeg::ParseEegTable(bytes);
    QVFUZZ_CHECK(table.samples >= 0 && table.samples <= eeg::kMaxSamples);
    QVFUZZ_CHECK(table.trials >= 0 && table.trials <= eeg::kMaxTrials);
    QVFUZZ_CHECK(table.samples == static_cast<int>(table.cells.size()));
    QVFUZZ_CHECK(table.samples == 0 || table.trials == static_cast<int>(table.cells.back().size()));
    int divisor = 0;
    const std::vector<double> mean = eeg::AverageEegTrials(table, 0, &divisor);
    QVFUZZ_CHECK(static_cast<int>(mean.size()) == table.samples && divisor == table.trials);
    const std::vector<std::vector<double>> channels = {mean, eeg::AverageEegTrials(table, 2)};
    const std::vector<int16_t> sound = eeg::EegSoundSamples(channels, &channels, table.samples);
    QVFUZZ_CHECK(sound.size() == static_cast<size_t>(table.samples) * 2);
    // A table written as text reads back with the same counts when every line is complete.
    const QByteArray text = eeg::EegTableText(table.cells, table.samples, table.trials);
    const eeg::EegTable again = eeg::ParseEegTable(text);
    QVFUZZ_CHECK(again.samples == (table.trials > 0 ? table.samples : 0));
    QVFUZZ_CHECK(table.trials == 0 || again.trials == table.trials);
}

void MapInput(const QByteArray& bytes)
{
    const std::vector<eeg::ElectrodeMapEntry> entries = eeg::ParseElectrodeMap(bytes);
    QVFUZZ_CHECK(entries.size() <= static_cast<size_t>(eeg::kElectrodeCount));
    std::array<bool, eeg::kElectrodeCount> checked{};
    std::array<QString, eeg::kElectrodeCount> labels;
    for (size_t i = 0; i < entries.size(); ++i) {
        QVFUZZ_CHECK(!entries[i].label.contains(u'+') && !entries[i].label.contains(u'-'));
        QVFUZZ_CHECK(!entries[i].label.contains(u';'));
        checked[i] = entries[i].state > 0;
        labels[i] = entries[i].label;
    }
    // Labels survive a write and a read when they are 8-bit text without NUL.
    bool plain = true;
    for (const QString& label : labels)
        for (QChar c : label)
            plain = plain && c.unicode() > 0 && c.unicode() < 256;
    if (!plain)
        return;
    const std::vector<eeg::ElectrodeMapEntry> back =
        eeg::ParseElectrodeMap(eeg::BuildElectrodeMapText(checked, labels));
    QVFUZZ_CHECK(back.size() == static_cast<size_t>(eeg::kElectrodeCount));
    for (size_t i = 0; i < back.size(); ++i) {
        QVFUZZ_CHECK((back[i].state > 0) == checked[i]);
        QVFUZZ_CHECK(back[i].label == (labels[i].isEmpty() ? QStringLiteral(" ") : labels[i]));
    }
    (void)eeg::MatchElectrodesToList(labels, {QStringLiteral("Fz.txt"), QStringLiteral("AFz.txt")});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    if (data[0] & 1)
        MapInput(bytes);
    else
        TableInput(bytes);
    qvfuzz::EndInput();
    return 0;
}
