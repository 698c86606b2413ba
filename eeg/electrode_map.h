#pragma once
// The 75 electrodes of the extended 10-20 system as the electrode selection shows them, electrode
// maps (which label each electrode carries and which are in use, ".map" files) and the link between
// electrodes and EEG files by name.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace eeg {

constexpr int kElectrodeCount = 75;

// One electrode of the head picture: its 10-20 name and the top-left corners (dialog units) of its
// check button and of its label.
struct ElectrodeSite {
    const char* name;
    int buttonX, buttonY, labelX, labelY;
};
extern const std::array<ElectrodeSite, kElectrodeCount> kElectrodeSites;

// One entry of a map read back: +1 the electrode is checked, -1 unchecked, 0 it keeps its state.
struct ElectrodeMapEntry {
    int state = 0;
    QString label;
};

// A map's text: per electrode in table order its state character ("+" checked, "-" not), its label
// (one blank for an empty label) and ";".
QByteArray BuildElectrodeMapText(const std::array<bool, kElectrodeCount>& checked,
                                 const std::array<QString, kElectrodeCount>& labels);

// The entries of a map file's bytes (8-bit text up to the first NUL, or the plain text of an RTF
// file): pieces between ";" (empty pieces skipped), at most kElectrodeCount. A piece with "+" checks,
// else one with "-" unchecks; every "+" and "-" is removed and the rest is the label.
std::vector<ElectrodeMapEntry> ParseElectrodeMap(const QByteArray& bytes);

// True when an electrode label names a file: the label is not blank and the name contains it
// (case-sensitive).
bool LabelMatches(const QString& label, const QString& fileName);

// The list indexes of the files belonging to the chosen electrodes, in electrode order: every item
// whose name contains the label of a chosen electrode (an item named by two electrodes is listed
// twice, as each electrode takes part in the group).
std::vector<int> FilesOfElectrodes(const std::vector<QString>& labels, const QStringList& items);

// The matching walk of "Match list": for each item in order the electrodes are scanned from just
// after the last one matched; the first whose label names the item is matched. The indexes of the
// matched electrodes, in item order.
std::vector<int> MatchElectrodesToList(const std::array<QString, kElectrodeCount>& labels,
                                       const QStringList& items);

} // namespace eeg
