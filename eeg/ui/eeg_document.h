#pragma once
// The EEG set a document holds beside its sound: the folder and texts of the EEG files, the two
// sides (list 1 / group 1 on the left channel, list 2 / group 2 on the right) with their selections,
// trial-averaged channels and single-channel blocks, and the dialogs of the set. The document keeps
// the file names (m_eegChannelNames), the first side's cell table (m_eegValues: m_nEegColumns samples
// of m_nEegRows trials, m_nEegRows2 the trial dialog's count), the sampling rate
// (m_nFreqSamplingEEG) and the loaded flag (m_bEegLoaded).
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "eeg/eeg_tracks.h"

class CQuavelonDoc;
class CQuavelonView;
class QPainter;
class CSelectionEEG;
class CSelectionEEGHead;
class CSelectionEEGTrial;

// Default track colours, in the order Channel1, Trial1, ICA1, Channel2, Trial2, ICA2.
constexpr std::array<uint32_t, 6> kEegTrackColours = {0x0000FF, 0x0080FF, 0x0080B2,
                                                      0xFF0000, 0x00FF80, 0x12FF80};
enum EegTrackColour {
    kChannel1Colour,
    kTrial1Colour,
    kIca1Colour,
    kChannel2Colour,
    kTrial2Colour,
    kIca2Colour
};
// Their keys in the profile section "EEG", in the same order.
constexpr std::array<const char*, 6> kEegTrackColourKeys = {"Channel1Color", "Trial1Color", "ICA1Color",
                                                            "Channel2Color", "Trial2Color", "ICA2Color"};

struct EegSide {
    std::vector<int> selection; // file indexes, in selection order
    int selected = 0;           // valid entries shown in the display sound
    int trial = 0;              // single trial averaged; 0 = all trials
    int channel = 0;            // channel played and analysed alone
    std::vector<std::vector<double>> means; // per channel, one value per sample
    bool read = false;
};

class CEegDocState : public QObject {
    Q_OBJECT
public:
    explicit CEegDocState(QObject* parent);

    QString folder;                   // with its trailing separator
    std::vector<QByteArray> texts;    // whole text of each file, by index in the name list
    std::array<EegSide, 2> sides;
    int samples = 0;                  // samples per channel of the last table read
    int trials = 0;                   // trials per channel of the last table read
    int divisor = 1;                  // trials the last average divided by
    // First side, one channel: a block per trial; several channels: a block per channel.
    std::vector<std::vector<double>> traces1;
    bool twoChannels = false;         // the right channel shows the second side
    int icaCount = 4;                 // components of the last separation; bounds the single channel
    // The independent components of the first side's channels (each `samples` values, times 3), and
    // whether the pane and the head map work on them in place of the channels.
    std::vector<std::vector<double>> components;
    bool componentsShown = false;
    // The tracks drawn over the analysis pane, and their colours (0x00BBGGRR): channel, trial and
    // component colours of group 1, then of group 2, read from the profile when the set is made.
    bool tracksShown = false;
    std::array<uint32_t, 6> trackColours = kEegTrackColours;
    int phaseSingleTake = 1;          // the phase difference of one take (0: averaged over the trials)
    std::vector<int> headMapValues;   // one value per group-1 electrode, for the head map
    // The tracks of the last paint, column by column, for the pointer's value and label readouts.
    eeg::EegColumnReadouts readouts;

    QPointer<CSelectionEEGHead> head;
    QPointer<CSelectionEEGHead> head2;
    QPointer<CSelectionEEG> list1;
    QPointer<CSelectionEEG> list2;
    QPointer<CSelectionEEGTrial> trialDialog;
};

// The EEG set of a document (created empty on first use).
CEegDocState& EegStateOf(CQuavelonDoc& doc);

// The folder import: a file chosen in a folder names the folder and the extension; every file of the
// folder with that extension (at most 256) is read as an EEG text. With dialogs the channel lists,
// the electrode selection and the trial dialog of the set are built. False when the dialog is
// cancelled, Escape stops the scan, nothing is found or a file is empty (texts read so far stay).
bool ImportEegFolder(CQuavelonDoc& doc, bool withDialogs);
// The Load/Save page's EEG button: opens a document when none is open, imports an EEG folder with
// its dialogs into the active document, then hides the setup bar, or shows it again.
void ImportEegFromLoadSavePage();
// Forgets the EEG set of a new document: dialogs closed, texts, selections and blocks dropped, the
// document's EEG names and value table emptied, the counts and flags back to their defaults.
void ResetEegState(CQuavelonDoc& doc);
// Reads the selection of one list or group (1 list 1, 2 list 2, 3 group 1, 4 group 2): parses the
// files, averages their trials and rebuilds the display sound. Modes 1 and 3 fill the left side.
void ReadEegTextTable(CQuavelonDoc& doc, int mode);
// Takes the selection of a channel list without reading it: the side stays silent until it is read.
// Mode 0 changes no list and rebuilds the display sound from the channels read.
void SetEegDisplayMode(CQuavelonDoc& doc, int mode);
// Shows the second side on the display sound's right channel, or drops it (a one-channel sound),
// and repaints the panes.
void ToggleSecondEegSet(CQuavelonDoc& doc);
// The display sound from the averaged channels: 16-bit at the EEG rate, the left side's mean on the
// first channel and, while the second set is shown, the right side's on the second.
bool FillSoundFromEegMeans(CQuavelonDoc& doc);
// Rewrites a file's text from the first side's cell table.
void RebuildEegFileText(CQuavelonDoc& doc, int file);
// Writes every file text under its own name into the folder of a chosen file; false when cancelled
// or a file could not be written (reported).
bool SaveEegTexts(CQuavelonDoc& doc);
// The display sound from one block of the first side: block min(channel, components - 1) of the
// traces, each value times 400 truncated to 16 bits, on both channels of a two-channel sound. False
// when there is no such block or the sound cannot be allocated (reported).
bool EegChannelToSound(CQuavelonDoc& doc);
// While the electrode selection shows the power map: each group-1 channel's spectral level at
// `sample` and `frequency` Hz (the sound's analysis frame and window) becomes its head-map value, and
// the map is repainted. Nothing happens without the dialog, outside power mode or without a sound.
void ShowHeadMapPower(CQuavelonDoc& doc, int sample, int frequency);
// While the electrode selection is in similarity mode and components are shown: each group-1
// channel's spectral likeness at `sample` to the component of the first side's channel field,
// spread over the palette's colours (eeg::SpreadSimilarityValues), becomes its head-map value; the map
// counts as computed and is repainted. Too near the end of the EEG the values stay as they were.
void ShowHeadMapSimilarity(CQuavelonDoc& doc, int sample);
// The independent components of the group-1 channels: min(the ICA count, channels) components
// replace the blocks the pane shows, the count becomes that number, the first side's channel field
// 0, the display sound component 0, and each channel's correlation with it the head-map values.
// False, with nothing changed, when there is no group-1 channel or they cannot be separated.
bool SeparateEegComponents(CQuavelonDoc& doc);
// The head-map values from each group-1 channel's correlation in time with the component (or, with
// no components, the channel) of the first side's channel field, fitted to the map's colours
// (eeg::FitCorrelationToColours).
void UpdateEegComponentCorrelation(CQuavelonDoc& doc);
// The pointer over the analysis pane of an EEG document: the electrode selection shows the frequency
// under it, its time (the selection's length while there is a selection), the value and label of
// the track nearest to it, and its head map follows (similarity while components are shown, else
// power).
void OnEegPointer(CQuavelonDoc& doc, uint32_t sample, int frequency);
// The phase-difference curve of an EEG document's two sides over the pane's shown range: the display
// sound is rebuilt from the means first; a single take is left to the pane (false), which reads the
// rebuilt sound's two channels; otherwise the curve is the truncated mean of the curves of every
// trial, each made from that trial's values of both sides. False for a document without EEG.
bool ComputeChannelPhaseDifference(CQuavelonView& view, bool singleTake);
// Silences the display sound.
void ClearSoundSamples(CQuavelonDoc& doc);
