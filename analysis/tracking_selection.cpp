#include "analysis/tracking_selection.h"

#include <algorithm>
#include <cstring>

namespace {
struct MethodEntry {
    int index;
    const char* name;
    const char* token;
};
constexpr MethodEntry kMethods[] = {
    {FOMETHOD_COMB, "Spectral Comb", "Comb"},
    {FOMETHOD_AMDF, "AMDF", "Amdf"},
    {FOMETHOD_HARMONIC_SELECTION, "Harmonic selection", "Harmo"},
    {FOMETHOD_AUTOCORRELATION, "Autocorrelation", "AutoCorrelation"},
    {FOMETHOD_BRUSH, "Spectral Brush", "Brush"},
    {FOMETHOD_PERIOD, "Period", "Period"},
    {FOMETHOD_CEPSTRUM, "Cepstrum", "Cepstrum"},
    {FOMETHOD_PRESET, "Fo Preset", "FZeroPreset"},
    {FOMETHOD_LPC, "LPC", ""},
};

constexpr const char* kItemNames[kTrackingSelectionItems] = {
    "TrackingRank",
    "FZeroTracking",
    "StartIndex",
    "TopFrequency",
    "EndIndex",
    "BottomFrequency",
    "GenMinHarm",
    "GenMaxHarm",
    "NbPointSpectro",
    "NbPointProcess",
    "LogNbPointProcess",
    "ProcessWindowType",
    "ProcessDeltaMax",
    "ProcessEnhancement",
    "ProcessMultFactor",
    "ProcessZeroTreshold",
    "SNRatio",
    "VoisSeuil",
    "IntensSeuil",
    "TauxHarm",
    "Interpol",
    "Group",
    "Median",
    "InterpolationRank",
    "GroupRank",
    "MedianRank",
    "DynamicNbItem",
    "DynamicNbValue",
    "Turbulence",
    "Median2",
    "FZeroMin",
    "FZeroMax",
    "MinHarmon",
    "MaxHarmon",
    "MaxNbDent",
    "MaxNbPeak",
    "DiffMinHarmon",
    "DiffMaxHarmon",
    "DiffMaxNbDent",
    "DiffMaxNbPeak",
    "Diff2MinHarmon",
    "Diff2MaxHarmon",
    "Diff2MaxNbDent",
    "Diff2MaxNbPeak",
    "AmdfLength",
    "AmdfClipping",
    "AutoVoicingTreshold",
    "AutoSilenceTreshold",
    "AutoLength",
    "AutoSpan",
    "AutoType",
    "AutoWindowType",
    "FZeroPreset",
    "RecordIndex",
    "NbImitation",
    "ZRKStartSampleIndex",
    "ZRKEndSampleIndex",
};
} // namespace

QString FoMethodName(int method)
{
    for (const MethodEntry& m : kMethods)
        if (m.index == method)
            return QString::fromLatin1(m.name);
    return QStringLiteral("Unknown");
}

QString FoMethodToken(int method)
{
    for (const MethodEntry& m : kMethods)
        if (m.index == method)
            return QString::fromLatin1(m.token);
    return QString();
}

int FoMethodFromToken(const QString& token)
{
    if (token.isEmpty())
        return -1;
    for (const MethodEntry& m : kMethods)
        if (token == QLatin1String(m.token))
            return m.index;
    return -1;
}

std::vector<QString> FoMethodListNames()
{
    std::vector<QString> names;
    for (const MethodEntry& m : kMethods)
        names.push_back(QString::fromLatin1(m.name));
    return names;
}

const char* TrackingSelectionItemName(int index)
{
    if (index < 0 || index >= kTrackingSelectionItems)
        return nullptr;
    return kItemNames[index];
}

int TrackingSelectionItemIndex(const QString& name)
{
    for (int i = 0; i < kTrackingSelectionItems; ++i)
        if (name == QLatin1String(kItemNames[i]))
            return i;
    return -1;
}

void SortTrackingSelectionsByRank(std::vector<TRACKINGSELECTION>& list)
{
    std::stable_sort(list.begin(), list.end(), [](const TRACKINGSELECTION& a, const TRACKINGSELECTION& b) {
        return a.TrackingRank < b.TrackingRank;
    });
}
