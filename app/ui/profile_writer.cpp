/*
 * Writes the settings in a fixed table order, asking a registered provider for each value. Table()
 * unpacks the compact key groups once. RegisterProvider fills two stores: a hash that finds the
 * current provider of a key, and a list that remembers each registration so that double writers
 * can be detected. MatchProviders compares such a list with a table, while WriteAll walks the
 * table, looks in the hash and hands each valid value to the profile. Registration has to come
 * before both: WriteAll, HasProvider and ProviderProblems trigger it themselves, VerifyProviders
 * relies on its caller.
 */
#include "app/ui/profile_writer.h"

#include <QHash>
#include <QSet>
#include <QtGlobal>

#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/shell_registry.h"
#include "platform/profile.h"

namespace {

// Holds plain pointers to string literals, which live as long as the program, so nothing here owns
// or frees them.
struct KeyGroup {
    const char* section;
    std::vector<const char*> keys; // "$" marks a text key, "@" a per-layer key
};

// Sections and keys in the order they are written; a section may come in two groups.
const std::vector<KeyGroup>& Groups()
{
    // The names are the stored key names, so changing a spelling would write a new key and leave
    // the old one's value behind. A key added here also needs a provider registered under the name
    // without its markers ("Contour0Name$" is looked up as "Contour0Name"); otherwise
    // VerifyProviders ends the program.
    static const std::vector<KeyGroup> groups = {
        {"Wave",
         {"WaveOn", "Wave2On", "WaveSize", "Wave2Size", "WavePosition", "Wave2Position", "WaveOffset",
          "Wave2Offset", "WaveColor", "Wave0Color", "Wave1Color", "Wave2Color"}},
        {"Play", {"Block", "Navigation"}},
        {"Subglottal",
         {"Subglottal1On",       "Subglottal2On",       "Subglottal3On",       "Subglottal4On",
          "SubglottalScale1On",  "SubglottalScale2On",  "SubglottalScale3On",  "SubglottalScale4On",
          "Subglottal1Width",    "Subglottal2Width",    "Subglottal3Width",    "Subglottal4Width",
          "Subglottal1Size",     "Subglottal2Size",     "Subglottal3Size",     "Subglottal4Size",
          "Subglottal1Position", "Subglottal2Position", "Subglottal3Position", "Subglottal4Position",
          "Subglottal1Color",    "Subglottal2Color",    "Subglottal3Color",    "Subglottal4Color",
          "Subglottal1Delay",    "Subglottal2Delay",    "Subglottal3Delay",    "Subglottal4Delay",
          "CoeffReduc1",         "CoeffReduc2",         "CoeffReduc3",         "CoeffReduc4"}},
        {"Intensity",
         {"IntensityOn", "Intensity2On", "IntensityWidth", "Intensity2Width", "IntensitySize",
          "Intensity2Size", "IntensityPosition", "Intensity2Position", "IntensityColor", "Intensity2Color",
          "IntensityFull", "Intensity2Full"}},
        {"Time",
         {"TimeOn", "Time2On", "TimeWidth", "Time2Width", "TimeSize", "Time2Size", "TimePosition",
          "Time2Position", "TimeColor", "Time2Color", "TimeSpectroCombColor", "TimePrintSpectroCombColor",
          "Time2SpectroCombColor", "Time2PrintSpectroCombColor"}},
        {"FZero",
         {"FZeroOn",
          "FZero2On",
          "FZeroWidth",
          "FZero2Width",
          "FZeroSize",
          "FZero2Size",
          "FZeroPosition",
          "FZero2Position",
          "FZeroColor",
          "FZero2Color",
          "FZeroSpectroCombColor",
          "FZeroPrintSpectroCombColor",
          "FZero2SpectroCombColor",
          "FZero2PrintSpectroCombColor",
          "FZeroMin",
          "FZeroMax",
          "NbPass",
          "TypeRalenti",
          "DisplayDot",
          "DisplayDot2",
          "FZeroAutocorrelationColor",
          "FZero2AutocorrelationColor",
          "FZeroAmdfColor",
          "FZero2AmdfColor",
          "FZeroNullColor",
          "FZero2NullColor",
          "FZeroBrushColor",
          "FZero2BrushColor",
          "FZeroHarmoColor",
          "FZero2HarmoColor",
          "FZeroPeriodColor",
          "FZero2PeriodColor",
          "FZeroCepstrumColor",
          "FZero2CepstrumColor"}},
        {"Contour",
         {"SegmentContour0Color",
          "SegmentContour1Color",
          "SegmentContour2Color",
          "SegmentContour3Color",
          "SegmentContour4Color",
          "SegmentContour5Color",
          "SegmentContour6Color",
          "SegmentContour7Color",
          "SegmentContour8Color",
          "SegmentContour9Color",
          "SegmentContour10Color",
          "SegmentContour11Color",
          "ProsodicStructureColor",
          "ProsodicStructureBlockColor",
          "SegmentContour0Width",
          "SegmentContour1Width",
          "SegmentContour2Width",
          "SegmentContour3Width",
          "SegmentContour4Width",
          "SegmentContour5Width",
          "SegmentContour6Width",
          "SegmentContour7Width",
          "SegmentContour8Width",
          "SegmentContour9Width",
          "SegmentContour10Width",
          "SegmentContour11Width",
          "ProsodicStructureWidth",
          "Contour0Name$",
          "Contour1Name$",
          "Contour2Name$",
          "Contour3Name$",
          "Contour4Name$",
          "Contour5Name$",
          "Contour6Name$",
          "Contour7Name$",
          "Contour8Name$",
          "Contour9Name$",
          "Contour10Name$",
          "Contour11Name$",
          "ProsodicStructureName$",
          "TobiOn"}},
        {"Langue", {"PSLangue"}},
        {"Align", {"WhisperModel",     "SourceLanguage$",   "TargetLanguage$",
                   "WhisperLanguage$", "WhisperModelName$", "CurrectCharHeight",
                   "WhisperX",         "WhisperWord",       "WhisperInEnglish",
                   "Transfer",         "GenerateText",      "OnTheFly",
                   "Transcribe",       "Translate",         "KeyWord",
                   "Lexique",          "NbCharacterMonth",  "CurrentMonth",
                   "UseDeepL",         "UseLanguage",       "UseFP32",
                   "RecogniserCommand$", "ToolsFolder$"}},
        {"Screen", {"DefaultDuration",  "NbLayer",
                    "Refresh",          "SaveRefresh",
                    "PlayCursor",       "Lock",
                    "LockText",         "DeltaLock",
                    "Minute",           "UseBitmap",
                    "ScreenZoom",       "RightToLeft",
                    "BlackAndWhite",    "LayerBlackAndWhite",
                    "HideAnnotation",   "AutoSave",
                    "ThinCursor",       "Beep",
                    "AlignPercent",     "PauseDuration",
                    "PausePercentage",  "PauseSigma",
                    "PauseIntensity",   "EuhDuration",
                    "Primate",          "ScaleFZero",
                    "ScaleSemitone",    "ScaleIntensity",
                    "BackgroundColor",  "ThinCursorColor",
                    "ScaleSpectro",     "Chinese",
                    "Encode",           "GlissandoTreshold",
                    "SemitoneTreshold", "IntensityTreshold",
                    "TranslationField", "Lexicon$",
                    "Grammar$",         "SymbolTable$",
                    "LastFileName$",    "AlignStepInMs",
                    "AviLeftPos",       "AviTopPos",
                    "AviWidth",         "AviHeight",
                    "ScreenLeft",       "ScreenRight",
                    "ScreenTop",        "ScreenBottom",
                    "BlockThreshold"}},
        {"Layer", {"NbLayer", "SizeTextLayer", "SizeWaveZRK", "LayerTextColor"}},
        {"Midi", {"Midi", "Filter"}},
        {"Lens", {"Value", "Wave", "FFT", "LPC", "Wavelet"}},
        {"Layer", {"Color%u@", "ColorText%u@", "Font%u$@", "Rank%u@", "View%u@", "Tag%u@", "TagName%u$@"}},
        {"Spectro",
         {"WindowType",
          "WindowWaveletType",
          "ZeroTreshold",
          "MultFactor",
          "Enhancement",
          "Size",
          "Position",
          "LowerWidth",
          "CenterWidth",
          "UpperWidth",
          "FormantMedianOrder",
          "FormantSeuil",
          "DeltaDB",
          "SpectroFMin",
          "SpectroFMax",
          "SpectroFMaxAbs",
          "FreqSamplingWavelet",
          "Image",
          "Fourier",
          "LPC",
          "Wavelet",
          "Selection"}},
        {"Record",
         {"InputSource", "InputFormat", "InputDevice", "RecordMode", "Selection", "Mode", "Realtime"}},
        {"Align", {"TypeOnTheFly", "View"}},
        {"Transfer",
         {"UseUnicode", "TextMode", "ExcelFormat", "AlignDialogFont$", "FreqSamplingSubglottal",
          "OffsetSubglottal", "SubglottalDataInverted", "Enforce22k", "GroupRIFF", "GroupMultimedia",
          "GroupOtherFormat", "GroupConcord", "GroupCoralRom", "GroupQv2", "GroupWav"}},
        {"Synthesis",
         {"LanguageIndex", "BandPassMinFreq", "BandPassMaxFreq", "LogBandPassNbPoint", "Gender$", "PauseGap",
          "Resolution", "TTS", "Morphing"}},
        {"Smoothing", {"Smoothin", "Bandpass"}},
        {"Contour",
         {"FZeroSegment", "FZeroRelSegment", "IntensitySegment", "TimeSegment", "TimeAbsSegment",
          "PauseSegment", "Formant1Segment", "Formant2Segment", "Formant3Segment", "Formant4Segment"}},
        {"Annotation", {"All"}},
        {"Table", {"All"}},
        {"Statistics",
         {"MsSampling", "APILayer", "WordLayer", "CategoryLayer", "TextLayer", "BandPassMinFreq",
          "BandPassMaxFreq", "SourceLogBandPassNbPoint", "TargetLogBandPassNbPoint", "Scope", "Select",
          "Mode", "SaveSample", "Stress"}},
        {"Grooming", {"Selection"}},
        {"Text",
         {"TextLayer", "BandPassMinFreq", "BandPassMaxFreq", "SourceLogBandPassNbPoint",
          "TargetLogBandPassNbPoint", "Segmentation", "Screen", "Navigate"}},
        {"Print", {"Screen"}},
        {"Color", {"Screen"}},
        {"EEG",
         {"Electrode$", "ICA1Color", "ICA2Color", "Trial1Color", "Trial2Color", "Channel1Color",
          "Channel2Color", "FreqSamplingEEG"}},
    };
    return groups;
}

// The section is part of the id because key names repeat between sections: "NbLayer" is in both
// "Screen" and "Layer". The line break keeps the two parts apart, so "AB" with "C" and "A" with
// "BC" give different ids.
QString ProviderKey(const QString& section, const QString& key)
{
    return section + u'\n' + key;
}

QHash<QString, ProfileValueProvider>& Providers()
{
    // Created at the first call, so a registration may run before the other globals of the program
    // are set up.
    static QHash<QString, ProfileValueProvider> providers;
    return providers;
}

// Every registration in the order made, duplicates included, for the check against the table.
std::vector<std::pair<QString, QString>>& Registrations()
{
    static std::vector<std::pair<QString, QString>> registrations;
    return registrations;
}

// Counts the keys handed to the profile, so one per-layer key can add up to 96.
int g_lastWritten = 0;

void EnsureBuiltIns()
{
    // Every subsystem registers the providers of its own keys.
    RegisterAllSubsystems();
}

} // namespace

const std::vector<ProfileKeyEntry>& CProfileWriter::Table()
{
    // Built once at the first call and constant afterwards. Registering a provider never changes
    // the table; it only decides which entries get a value.
    static const std::vector<ProfileKeyEntry> table = [] {
        std::vector<ProfileKeyEntry> out;
        for (const KeyGroup& group : Groups()) {
            for (const char* raw : group.keys) {
                QString key = QString::fromLatin1(raw);
                ProfileKeyEntry entry;
                entry.section = QString::fromLatin1(group.section);
                // The markers are cut from the end, so "@" has to be tested before "$". "Font%u$@"
                // first loses "@" (per layer), then "$" (text) and becomes "Font%u". Tested the
                // other way round, its "$" would not be at the end and the key would be written as
                // an integer.
                entry.perLayer = key.endsWith(u'@');
                if (entry.perLayer)
                    key.chop(1);
                entry.text = key.endsWith(u'$');
                if (entry.text)
                    key.chop(1);
                entry.key = key;
                out.push_back(entry);
            }
        }
        return out;
    }();
    return table;
}

// Call it with the name as Table() gives it, without markers but with "%u" for a per-layer key;
// any other spelling is reported by MatchProviders and never looked up by WriteAll.
void CProfileWriter::RegisterProvider(const QString& section, const QString& key,
                                      ProfileValueProvider provider)
{
    Providers().insert(ProviderKey(section, key), std::move(provider));
    // The hash has just dropped any earlier provider of this key, so only this list still shows
    // that there were two.
    Registrations().emplace_back(section, key);
}

// Works only on its arguments, so it can be run on a made-up table and list. Problems of table
// keys come first, in table order, followed by registrations that the table lacks. An empty result
// means that both sides match.
QStringList CProfileWriter::MatchProviders(const std::vector<ProfileKeyEntry>& table,
                                           const std::vector<std::pair<QString, QString>>& registrations)
{
    QStringList problems;
    QHash<QString, int> count;
    // A key seen for the first time starts at 0, so registering "Play", "Block" twice gives 2 and
    // later the line "Play/Block: 2 writers".
    for (const auto& [section, key] : registrations)
        ++count[ProviderKey(section, key)];
    QSet<QString> inTable;
    for (const ProfileKeyEntry& entry : table) {
        const QString id = ProviderKey(entry.section, entry.key);
        inTable.insert(id);
        // value() answers 0 for an id that was never registered and does not add it to the hash.
        const int n = count.value(id);
        if (n == 0)
            problems << QStringLiteral("%1/%2: no writer").arg(entry.section, entry.key);
        else if (n > 1)
            problems << QStringLiteral("%1/%2: %3 writers").arg(entry.section, entry.key).arg(n);
    }
    // Remembers the unknown ids already listed, so a key registered three times outside the table
    // still gives one line.
    QSet<QString> reported;
    for (const auto& [section, key] : registrations) {
        const QString id = ProviderKey(section, key);
        if (!inTable.contains(id) && !reported.contains(id)) {
            reported.insert(id);
            problems << QStringLiteral("%1/%2: written but not in the table").arg(section, key);
        }
    }
    return problems;
}

// Returns the differences to the caller, where VerifyProviders would end the program on them.
QStringList CProfileWriter::ProviderProblems()
{
    EnsureBuiltIns();
    return MatchProviders(Table(), Registrations());
}

// Does not start the registration itself: run before the subsystems have registered, it would find
// table keys without a writer and stop the program.
void CProfileWriter::VerifyProviders()
{
    const QStringList problems = MatchProviders(Table(), Registrations());
    // The list is passed as an argument of "%s" and not as the format itself, because per-layer
    // keys in it contain "%u". qFatal does not return to the caller.
    if (!problems.isEmpty())
        qFatal("The profile table and its writers differ:\n%s", qPrintable(problems.join(u'\n')));
}

// Per-layer keys are found by their pattern only: "Color%u" can match, "Color3" cannot.
bool CProfileWriter::HasProvider(const QString& section, const QString& key)
{
    EnsureBuiltIns();
    return Providers().contains(ProviderKey(section, key));
}

bool CProfileWriter::WriteAll(const ProfileSources& sources)
{
    EnsureBuiltIns();
    // Reset before the check of the sources, so that a refused call reports 0 and not the count of
    // an earlier one.
    g_lastWritten = 0;
    // Only these three are required. split and frame are passed on even when null, so a provider
    // that uses them has to test them first.
    if (!sources.view || !sources.layers || !sources.doc)
        return false;
    // The key is passed apart from the entry because a per-layer entry holds the pattern, while
    // the profile needs the numbered name.
    const auto write = [](const ProfileKeyEntry& entry, const QString& key, const QVariant& value) {
        // An invalid value means that the provider has nothing to say: the stored value is left
        // alone and the key is not counted.
        if (!value.isValid())
            return;
        // The table decides the stored type, not the provider. For an integer key, a value that
        // QVariant cannot convert becomes 0.
        if (entry.text)
            qv::Profile::WriteString(entry.section, key, value.toString());
        else
            qv::Profile::WriteInt(entry.section, key, value.toInt());
        ++g_lastWritten;
    };
    for (const ProfileKeyEntry& entry : Table()) {
        // The iterator stays in use while the provider runs, for all 96 layers of a per-layer key.
        // A provider must therefore not call RegisterProvider, since an insertion into the hash
        // invalidates it.
        const auto it = Providers().constFind(ProviderKey(entry.section, entry.key));
        if (it == Providers().constEnd())
            continue;
        // The provider gets the 0-based index while the key name counts from 1: for "Color%u",
        // layer 0 is written as "Color1" and layer 95 as "Color96". Each layer is asked
        // separately, so some may be written and others skipped. The pattern is copied first
        // because replace() changes the string it is called on.
        if (entry.perLayer) {
            for (int layer = 0; layer < kLayerCount; ++layer)
                write(entry, QString(entry.key).replace(QStringLiteral("%u"), QString::number(layer + 1)),
                      (*it)(sources, layer));
        } else {
            write(entry, entry.key, (*it)(sources, 0));
        }
    }
    // Runs once after the whole table and not per key, and also when no provider had a value.
    qv::Profile::Sync();
    return true;
}

// Looks up the active objects at the moment of the call, so it has to run while the panes and the
// document still exist; without them it returns false and writes nothing.
bool CProfileWriter::WriteAll()
{
    ProfileSources sources;
    sources.view = GetActiveAnalysisView();
    sources.layers = GetActiveLayerView();
    sources.doc = GetActiveQuavelonDoc();
    sources.split = GetActiveSplitFrame();
    sources.frame = GetMainFrame();
    return WriteAll(sources);
}

int CProfileWriter::LastWrittenCount()
{
    return g_lastWritten;
}

// Returns false when the analysis pane, the layer pane or the document is missing. True means that
// the table was gone through, not that each key got a value.
bool WriteAllProfileKeys()
{
    return CProfileWriter::WriteAll();
}
