#include "eeg/electrode_map.h"

#include "platform/rtf_store.h"

namespace eeg {

const std::array<ElectrodeSite, kElectrodeCount> kElectrodeSites = {{
    {"Nz", 205, 41, 199, 33},
    {"Fp1", 175, 66, 170, 58},
    {"Fpz", 205, 60, 200, 53},
    {"Fp2", 234, 66, 228, 58},
    {"AF7", 141, 80, 136, 72},
    {"AF3", 166, 87, 160, 79},
    {"AFz", 205, 89, 200, 82},
    {"AF4", 241, 87, 235, 79},
    {"AF8", 268, 80, 263, 72},
    {"F9", 92, 97, 86, 89},
    {"F7", 117, 105, 112, 98},
    {"F5", 139, 109, 134, 101},
    {"F3", 160, 112, 155, 104},
    {"F1", 182, 115, 177, 107},
    {"Fz", 205, 115, 200, 107},
    {"F2", 226, 115, 220, 107},
    {"F4", 247, 112, 242, 104},
    {"F6", 267, 109, 262, 101},
    {"F8", 288, 105, 282, 98},
    {"F10", 312, 97, 306, 90},
    {"FT9", 77, 129, 71, 121},
    {"FT7", 105, 134, 99, 126},
    {"FC5", 130, 137, 124, 130},
    {"FC3", 156, 139, 150, 131},
    {"FC1", 181, 140, 175, 132},
    {"FCz", 205, 140, 199, 132},
    {"FC2", 229, 140, 223, 133},
    {"FC4", 253, 140, 247, 132},
    {"FC6", 278, 136, 272, 128},
    {"FT8", 303, 134, 297, 127},
    {"FT10", 329, 129, 323, 121},
    {"A1", 51, 166, 46, 159},
    {"T9", 73, 166, 68, 159},
    {"T7", 97, 166, 92, 159},
    {"C5", 125, 166, 120, 159},
    {"C3", 153, 166, 148, 159},
    {"C7 (between C3 and Cz)", 179, 166, 174, 159},
    {"Cz", 205, 166, 199, 159},
    {"C2", 229, 166, 224, 159},
    {"C4", 255, 166, 249, 159},
    {"C6", 282, 166, 276, 159},
    {"T8", 309, 166, 303, 159},
    {"T10", 334, 166, 328, 159},
    {"A2", 358, 166, 353, 159},
    {"TP9", 81, 200, 76, 192},
    {"TP7", 105, 196, 100, 188},
    {"CP5", 130, 193, 124, 186},
    {"CP3", 156, 191, 150, 183},
    {"CP1", 180, 191, 174, 183},
    {"CPz", 205, 191, 200, 182},
    {"CP2", 229, 191, 223, 183},
    {"CP4", 253, 192, 247, 184},
    {"CP6", 278, 193, 272, 186},
    {"TP8", 303, 196, 298, 189},
    {"TP10", 325, 200, 320, 192},
    {"P9", 105, 234, 98, 226},
    {"P7", 121, 227, 115, 219},
    {"P5", 140, 223, 135, 215},
    {"P3", 160, 219, 153, 211},
    {"P1", 183, 218, 176, 210},
    {"Pz", 205, 218, 199, 210},
    {"P2", 225, 218, 220, 210},
    {"P4", 247, 219, 242, 211},
    {"P6", 267, 223, 261, 215},
    {"P8", 285, 227, 280, 219},
    {"P10", 301, 234, 296, 226},
    {"PO7", 141, 257, 135, 247},
    {"PO3", 168, 244, 163, 236},
    {"POz", 205, 243, 199, 235},
    {"PO4", 241, 244, 236, 237},
    {"PO8", 266, 257, 260, 247},
    {"O1", 176, 268, 169, 260},
    {"Oz", 205, 272, 199, 262},
    {"O2", 234, 268, 229, 260},
    {"Iz", 205, 291, 200, 281},
}};

QByteArray BuildElectrodeMapText(const std::array<bool, kElectrodeCount>& checked,
                                 const std::array<QString, kElectrodeCount>& labels)
{
    QByteArray text;
    for (int i = 0; i < kElectrodeCount; ++i) {
        text += checked[static_cast<size_t>(i)] ? '+' : '-';
        const QString& label = labels[static_cast<size_t>(i)];
        text += label.isEmpty() ? QByteArray(" ") : label.toLatin1();
        text += ';';
    }
    return text;
}

std::vector<ElectrodeMapEntry> ParseElectrodeMap(const QByteArray& bytes)
{
    QString text;
    if (bytes.startsWith("{\\rtf"))
        text = qv::RtfStore::FromRtf(bytes);
    if (text.isEmpty()) {
        const qsizetype nul = bytes.indexOf('\0');
        text = QString::fromLatin1(nul < 0 ? bytes : bytes.left(nul));
    }
    std::vector<ElectrodeMapEntry> entries;
    const QStringList pieces = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        if (static_cast<int>(entries.size()) >= kElectrodeCount)
            break;
        ElectrodeMapEntry entry;
        entry.state = piece.contains(QLatin1Char('+')) ? 1 : piece.contains(QLatin1Char('-')) ? -1 : 0;
        entry.label = piece;
        entry.label.remove(QLatin1Char('+'));
        entry.label.remove(QLatin1Char('-'));
        entries.push_back(entry);
    }
    return entries;
}

bool LabelMatches(const QString& label, const QString& fileName)
{
    return !label.trimmed().isEmpty() && fileName.contains(label);
}

std::vector<int> FilesOfElectrodes(const std::vector<QString>& labels, const QStringList& items)
{
    std::vector<int> files;
    for (const QString& label : labels)
        for (int j = 0; j < items.size(); ++j)
            if (LabelMatches(label, items[j]))
                files.push_back(j);
    return files;
}

std::vector<int> MatchElectrodesToList(const std::array<QString, kElectrodeCount>& labels,
                                       const QStringList& items)
{
    std::vector<int> matched;
    int next = 0;
    for (const QString& item : items) {
        for (int i = next; i < kElectrodeCount; ++i) {
            if (LabelMatches(labels[static_cast<size_t>(i)], item)) {
                matched.push_back(i);
                next = i + 1;
                break;
            }
        }
    }
    return matched;
}

} // namespace eeg
