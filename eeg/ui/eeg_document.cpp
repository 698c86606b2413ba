/*
 * Loads a folder of EEG text files into a document, parses the chosen channels, averages their
 * trials and turns the averages into the document's sound, which the panes then show. One state
 * object per document holds the raw texts, two sides of selections and averages, the blocks
 * derived from them and the dialogs that supply the choices. Control runs from the import through
 * a reading of one side to the filling of the sound. Head map and component separation work on the
 * traces a reading of the first side leaves, so that reading has to come first.
 */
#include "eeg/ui/eeg_document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPainter>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <new>

#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/file_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "app/zeroed_block.h"
#include "app/ui/quavelon_view.h"
#include "eeg/eeg_folder.h"
#include "eeg/eeg_tracks.h"
#include "eeg/head_map.h"
#include "eeg/ica.h"
#include "eeg/ui/eeg_channel_selection.h"
#include "eeg/ui/eeg_electrode_selection.h"
#include "app/ui/wave_view.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/ui/wait_cursor.h"

namespace {

const QString kEegFilter = QStringLiteral("All Files (*.*) |*.*||");

// Saving uses this open dialog too, since it needs just the folder of the chosen file.
QString EegFileDialog()
{
    return CQuavelonDoc::AskOpenName(QStringLiteral("eeg"), kEegFilter);
}

// Closes a dialog of an earlier set; the document forgets it.
template <class Dialog> void Forget(QPointer<Dialog>& dialog)
{
    if (dialog) {
        // Deletion is deferred because a dialog's own slot can lead here: removing a trial starts
        // a reading, and a reading of several channels forgets the trial dialog.
        dialog->hide();
        dialog->deleteLater();
    }
    // The guarded pointer would reset itself only when the object is really destroyed, so it is
    // cleared at once.
    dialog = nullptr;
}

void RepaintPanes()
{
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshPane();
    if (CWaveView* layer = GetActiveLayerView())
        layer->update();
}

QWidget* DialogParent()
{
    return GetMainFrame();
}

// Makes 16-bit frames at the EEG rate the document's sound (two channels when the second side is
// shown); a failed allocation is reported.
bool AdoptEegSound(CQuavelonDoc& doc, const std::vector<int16_t>& sound)
{
    // The channel count comes from the state and not from the samples, so callers must build their
    // frames with the same flag.
    const bool two = EegStateOf(doc).twoChannels;
    CZeroedBlock<uint8_t> block;
    bool adopted = block.Resize(sound.size() * 2);
    if (adopted) {
        std::memcpy(block.data(), sound.data(), sound.size() * 2);
        adopted =
            doc.m_audio.AdoptSamples(std::move(block), uint32_t(doc.m_nFreqSamplingEEG), two ? 2 : 1, 2);
    }
    if (!adopted)
        qv::QvMessageBox(QStringLiteral("Enough memory could not be allocated!"));
    return adopted;
}

} // namespace

CEegDocState::CEegDocState(QObject* parent) : QObject(parent)
{
    // EegStateOf finds the object by this name; the two strings must stay equal.
    setObjectName(QStringLiteral("EegSet"));
    // The mask keeps the low 24 bits of a stored colour: 0xFF102030 becomes 0x102030.
    for (size_t k = 0; k < trackColours.size(); ++k)
        trackColours[k] =
            uint32_t(qv::Profile::GetInt(QStringLiteral("EEG"), QString::fromLatin1(kEegTrackColourKeys[k]),
                                         int(kEegTrackColours[k]))) &
            0xFFFFFF;
}

// The state is created at first use as a child of the document, which owns it. The reference stays
// good as long as the document lives.
CEegDocState& EegStateOf(CQuavelonDoc& doc)
{
    auto* state = doc.findChild<CEegDocState*>(QStringLiteral("EegSet"), Qt::FindDirectChildrenOnly);
    if (!state)
        state = new CEegDocState(&doc);
    return *state;
}

CSelectionEEG* CQuavelonDoc::CreateEegChannelSelection()
{
    // The :: is needed: inside the class the plain name finds this member, which takes no
    // arguments.
    CSelectionEEG* dialog = ::CreateEegChannelSelection(
        m_eegChannelNames, static_cast<int>(m_eegChannelNames.size()), DialogParent(), this);
    if (!dialog)
        qv::QvMessageBox(QStringLiteral("Error creating Channel selection dialog"));
    return dialog;
}

// The state object is kept and its fields are reset one by one, so the track colours it loaded on
// creation survive.
void ResetEegState(CQuavelonDoc& doc)
{
    doc.m_eegChannelNames.clear();
    doc.m_eegTrialNames.clear();
    doc.m_eegValues.clear();
    // A new document takes its track colours from the profile as it starts, not later when first drawn.
    CEegDocState* state = &EegStateOf(doc);
    Forget(state->head);
    Forget(state->head2);
    Forget(state->list1);
    Forget(state->list2);
    Forget(state->trialDialog);
    state->folder.clear();
    state->texts.clear();
    state->sides = {};
    state->samples = 0;
    state->trials = 0;
    state->divisor = 1;
    state->traces1.clear();
    state->twoChannels = false;
    state->icaCount = 4;
    state->components.clear();
    state->componentsShown = false;
    state->tracksShown = false;
    state->phaseSingleTake = 1;
    state->headMapValues.clear();
    state->readouts = {};
}

// Returns false when the user cancels, when no file is found or when a file is empty. Until the
// scan has succeeded, the names and texts of the former set stay as they were.
bool ImportEegFolder(CQuavelonDoc& doc, bool withDialogs)
{
    CEegDocState& state = EegStateOf(doc);
    doc.ShowPage(PAGE_FILE);
    const QString path = EegFileDialog();
    if (path.isEmpty())
        return false;
    if (GetMainFrame())
        if (auto* files = Link<IFilePageLink>())
            files->SelectFileInTree(path);

    const QFileInfo chosen(path);
    state.folder = QDir::toNativeSeparators(chosen.absolutePath());
    // A root folder already ends in a separator; other folders get one, so that a name can follow
    // directly.
    if (!state.folder.endsWith(QDir::separator()))
        state.folder += QDir::separator();
    // An Escape pressed earlier must not cancel the new scan.
    qv::ResetEscape();
    const eeg::EegFolderScan scan = eeg::ScanEegFolder(chosen.absolutePath(), chosen.suffix(),
                                                       [] { return qv::EscapeSeen(); });
    if (scan.cancelled)
        return false;
    if (scan.names.isEmpty()) {
        qv::QvMessageBox(QStringLiteral("No EEG file was found in %1").arg(state.folder));
        return false;
    }
    doc.m_eegChannelNames = scan.names;
    // The texts run parallel to the names. A file that is skipped below keeps an empty entry, so
    // file indices still match the rows of the lists.
    state.texts.assign(static_cast<size_t>(scan.names.size()), QByteArray());
    for (int i = 0; i < scan.names.size(); ++i) {
        const QString filePath = QDir(chosen.absolutePath()).filePath(scan.names[i]);
        QFile file(filePath);
        if (QFileInfo(filePath).isDir() || !file.open(QIODevice::ReadOnly))
            continue;
        // The size is checked before reading, so an oversized file is never loaded into memory.
        if (file.size() > eeg::kMaxFileBytes) {
            qv::QvMessageBox(QStringLiteral("The EEG file %1 is too large to be read.").arg(scan.names[i]));
            continue;
        }
        QByteArray bytes = file.readAll();
        // Unlike an unreadable or oversized file, which is skipped, an empty one ends the import.
        if (bytes.isEmpty()) {
            qv::QvMessageBox(QStringLiteral("The EEG file %1 is empty.").arg(scan.names[i]));
            return false;
        }
        state.texts[static_cast<size_t>(i)] = std::move(bytes);
    }

    doc.m_nFreqSamplingWavelet = doc.m_nFreqSamplingEEG;
    if (state.list1)
        SetEegDisplayMode(doc, 3);
    // Without dialogs only names and texts are replaced, and the dialogs of the former set stay
    // open.
    if (!withDialogs)
        return true;

    state.sides[0].selected = 0;
    Forget(state.head);
    Forget(state.head2);
    Forget(state.list1);
    Forget(state.list2);
    Forget(state.trialDialog);
    // Both lists show the same names; the titles set them apart. "Electrode list" is no title that
    // ListMode knows, so validating there merely keeps the selection, while "List 2" reads the
    // second side.
    state.list1 = doc.CreateEegChannelSelection();
    if (state.list1)
        state.list1->setWindowTitle(QStringLiteral("Electrode list"));
    doc.m_bEegLoaded = 1;
    state.sides[0].read = true;
    state.tracksShown = true;
    state.head = new CSelectionEEGHead(&doc, DialogParent());
    state.head->setWindowTitle(QStringLiteral("Electrode selection"));
    state.head->show();
    state.trialDialog = new CSelectionEEGTrial(&doc, DialogParent());
    state.trialDialog->setWindowTitle(QStringLiteral("Trial selection"));
    state.trialDialog->m_strChannelText.clear();
    state.trialDialog->hide();
    state.twoChannels = false;
    state.list2 = doc.CreateEegChannelSelection();
    if (state.list2)
        state.list2->setWindowTitle(QStringLiteral("List 2"));
    state.head2 = new CSelectionEEGHead(&doc, DialogParent());
    state.head2->setWindowTitle(QStringLiteral("Electrode selection 2"));
    state.head2->hide();
    return true;
}

namespace {
// Parses the selected files of one side, averages their trials and keeps the blocks (and, for one
// channel of the first side, fills the trial dialog).
void ReadSideTables(CQuavelonDoc& doc, CEegDocState& state, EegSide& side, int s,
                    const std::vector<int>& selection);
} // namespace

void ReadEegTextTable(CQuavelonDoc& doc, int mode)
{
    if (mode < 1 || mode > 4)
        return;
    CEegDocState& state = EegStateOf(doc);
    // Modes 1 and 3 fill the first side, 2 and 4 the second. Modes 1 and 2 take the selection from
    // a channel list, 3 and 4 from the groups of the electrode dialog. If that dialog is missing,
    // the selection is empty and the side ends up without channels.
    const int s = mode == 1 || mode == 3 ? 0 : 1;
    EegSide& side = state.sides[size_t(s)];

    // The selection, channel and trial fields of the dialog the mode names.
    std::vector<int> selection;
    if (mode <= 2) {
        const QPointer<CSelectionEEG>& list = mode == 1 ? state.list1 : state.list2;
        if (list) {
            selection = list->m_anSelection;
            side.channel = list->m_nChannel;
            side.trial = list->m_nTrial;
        }
    } else if (state.head) {
        selection = mode == 3 ? state.head->m_anGroup1 : state.head->m_anGroup2;
        side.channel = state.head->m_nChannel;
        side.trial = state.head->m_nTrial;
    }
    const int files = static_cast<int>(state.texts.size());
    // A dialog's selection may name files the present set does not have; these go before any index
    // reaches state.texts.
    selection.erase(std::remove_if(selection.begin(), selection.end(), [files](int f) { return f < 0 || f >= files; }),
                    selection.end());
    if (selection.size() > size_t(eeg::kMaxFiles))
        selection.resize(size_t(eeg::kMaxFiles));
    side.selection = selection;
    const int n = static_cast<int>(selection.size());
    side.selected = n;
    side.means.assign(size_t(n), {});
    // Components are computed from the first side's traces, so a new reading of that side makes
    // them obsolete.
    if (s == 0) {
        state.traces1.clear();
        state.components.clear();
        state.componentsShown = false;
    }

    // A table or block that cannot be allocated ends the reading at once, without redisplay.
    try {
        ReadSideTables(doc, state, side, s, selection);
    } catch (const std::bad_alloc&) {
        qv::QvMessageBox(QStringLiteral("Enough memory could not be allocated!"));
        return;
    }
    side.read = true;
    // The sound is made from side.means and side.selected, so it can be filled only after the
    // tables have been read.
    FillSoundFromEegMeans(doc);
    RepaintPanes();
    doc.SetModifiedFlag(FALSE);
}

namespace {

void ReadSideTables(CQuavelonDoc& doc, CEegDocState& state, EegSide& side, int s,
                    const std::vector<int>& selection)
{
    const int n = static_cast<int>(selection.size());
    for (int i = 0; i < n; ++i) {
        const int file = selection[size_t(i)];
        // The text is parsed at each reading, which is how a rebuilt or restored text takes
        // effect.
        const eeg::EegTable table = eeg::ParseEegTable(state.texts[size_t(file)]);
        // These fields are overwritten for each file, so after the loop they describe the last one
        // selected.
        state.samples = table.samples;
        state.trials = table.trials;
        if (s == 0) {
            doc.m_eegValues = table.cells;
            doc.m_nEegColumns = table.samples;
            doc.m_nEegRows = table.trials;
            doc.m_nEegRows2 = table.trials;
        }
        // A single channel on the first side shows its trials; several channels show one average
        // each. One file of 5 trials gives 5 traces and one mean, while 3 files give 3 traces and
        // 3 means.
        if (s == 0 && n == 1) {
            if (!state.trialDialog) {
                state.trialDialog = new CSelectionEEGTrial(&doc, DialogParent());
                state.trialDialog->setWindowTitle(QStringLiteral("Trial selection"));
            }
            CSelectionEEGTrial* dialog = state.trialDialog;
            dialog->List()->clear();
            doc.m_eegTrialNames.clear();
            for (int k = 0; k < table.trials; ++k) {
                state.traces1.push_back(eeg::EegTrialValues(table, k));
                const QString name = QLatin1Char(' ') + doc.m_eegChannelNames.value(file) +
                                     QStringLiteral(" Trial ") + QString::number(k + 1);
                dialog->List()->addItem(name);
                doc.m_eegTrialNames.append(name);
            }
            // Each row takes 13 pixels: 10 trials give a list of 135 and a dialog of 175 pixels.
            dialog->List()->setFixedHeight(table.trials * 13 + 5);
            dialog->resize(dialog->width(), table.trials * 13 + 5 + 40);
            dialog->m_nTrialCount = table.trials;
            dialog->m_astrTrial = doc.m_eegTrialNames;
            dialog->RefillChannels();
            dialog->show();
            // Only the first reading stores the originals. Later ones, such as the reading after a
            // removal, find the text already set and must not overwrite what OnRestore returns to.
            if (dialog->m_strChannelText.isEmpty()) {
                dialog->m_astrTrialOriginal = doc.m_eegTrialNames;
                dialog->m_strChannelText = state.texts[size_t(file)];
            }
            // The trial field of the dialog plays no part here; 0 is passed in its place.
            side.means[0] = eeg::AverageEegTrials(table, 0, &state.divisor);
        } else {
            // Several channels have no common trial list. The stored originals go with the dialog,
            // and the next single-channel reading makes a new one.
            if (s == 0)
                Forget(state.trialDialog);
            side.means[size_t(i)] = eeg::AverageEegTrials(table, side.trial, &state.divisor);
            if (s == 0)
                state.traces1.push_back(side.means[size_t(i)]);
        }
    }
}

} // namespace

void ImportEegFromLoadSavePage()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    // The split is opened before the active document is asked for, so an import can also start
    // from an empty main window.
    if (frame->SplitFrames().empty())
        frame->OpenSplitFrame();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    ImportEegFolder(*doc, true);
    frame->OnToggleSetupBar();
}

void SetEegDisplayMode(CQuavelonDoc& doc, int mode)
{
    if (mode < 0 || mode > 4)
        return;
    // Mode 0 changes no selection and only rebuilds the sound from the means at hand.
    if (mode == 0) {
        FillSoundFromEegMeans(doc);
        RepaintPanes();
        return;
    }
    CEegDocState& state = EegStateOf(doc);
    // Here modes 3 and 4 use the channel lists as well, unlike in ReadEegTextTable, where they
    // stand for the electrode dialog. Without a list the stored selection remains.
    const int s = mode == 1 || mode == 3 ? 0 : 1;
    const QPointer<CSelectionEEG>& list = s == 0 ? state.list1 : state.list2;
    if (list) {
        std::vector<int> selection = list->m_anSelection;
        if (selection.size() > size_t(eeg::kMaxFiles))
            selection.resize(size_t(eeg::kMaxFiles));
        state.sides[size_t(s)].selection = selection;
    }
    // The channels shown are those read again by the next reading of the list.
    state.sides[size_t(s)].selected = 0;
    // With selected at 0 this side adds nothing to the sound, although its means stay in memory.
    FillSoundFromEegMeans(doc);
    RepaintPanes();
}

void ToggleSecondEegSet(CQuavelonDoc& doc)
{
    CEegDocState& state = EegStateOf(doc);
    state.twoChannels = !state.twoChannels;
    // The means of both sides are kept, so a change of channel count needs no new reading.
    SetEegDisplayMode(doc, 0);
}

bool FillSoundFromEegMeans(CQuavelonDoc& doc)
{
    CEegDocState& state = EegStateOf(doc);
    // samples is 0 until a table has been read, and without a sampling rate there is no sound to
    // describe.
    if (state.samples <= 0 || doc.m_nFreqSamplingEEG <= 0)
        return false;
    // Takes the first `selected` means, limited to those that exist; a negative number counts as
    // 0. With selected = 3 and two means, both are taken.
    const auto shown = [](const EegSide& side) {
        const size_t count = std::min(size_t(std::max(side.selected, 0)), side.means.size());
        return std::vector<std::vector<double>>(side.means.begin(), side.means.begin() + qsizetype(count));
    };
    const std::vector<std::vector<double>> left = shown(state.sides[0]);
    const std::vector<std::vector<double>> right = shown(state.sides[1]);
    if (!AdoptEegSound(doc, eeg::EegSoundSamples(left, state.twoChannels ? &right : nullptr, state.samples)))
        return false;
    state.sides[0].read = false;
    return true;
}

bool EegChannelToSound(CQuavelonDoc& doc)
{
    CEegDocState& state = EegStateOf(doc);
    // While components are shown the channel field names a component.
    const std::vector<std::vector<double>>& blocks = state.componentsShown ? state.components : state.traces1;
    // The channel field is limited by the component count: field 9 with a count of 4 picks block
    // 3. If that block does not exist, the function returns false and the sound stays as it is.
    const int block = std::min(state.sides[0].channel, state.icaCount - 1);
    if (state.samples <= 0 || doc.m_nFreqSamplingEEG <= 0 || block < 0 || size_t(block) >= blocks.size())
        return false;
    // With two channels shown the same block goes to both, so that the frames have the layout
    // AdoptEegSound expects.
    const std::vector<std::vector<double>> channel{blocks[size_t(block)]};
    return AdoptEegSound(
        doc, eeg::EegSoundSamples(channel, state.twoChannels ? &channel : nullptr, state.samples));
}

// The text is made from the document's table, which holds the last file read on the first side, so
// `file` must be that one. The -1 of an empty selection is turned away by the range check.
void RebuildEegFileText(CQuavelonDoc& doc, int file)
{
    CEegDocState& state = EegStateOf(doc);
    if (file < 0 || file >= static_cast<int>(state.texts.size()))
        return;
    state.texts[size_t(file)] = eeg::EegTableText(doc.m_eegValues, doc.m_nEegColumns, doc.m_nEegRows);
}

bool SaveEegTexts(CQuavelonDoc& doc)
{
    CEegDocState& state = EegStateOf(doc);
    const QString path = EegFileDialog();
    if (path.isEmpty())
        return false;
    // Only the folder of the chosen path counts; each text is written there under its channel's
    // name.
    const QDir folder = QFileInfo(path).absoluteDir();
    for (size_t i = 0; i < state.texts.size() && i < size_t(doc.m_eegChannelNames.size()); ++i) {
        const QString target = folder.filePath(doc.m_eegChannelNames[qsizetype(i)]);
        // QSaveFile writes to a temporary file and replaces the target at commit, so a failed
        // write leaves an existing file intact. Files committed before the failure stay written.
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(state.texts[i]) != state.texts[i].size() ||
            !file.commit()) {
            qv::QvMessageBox(QStringLiteral("The EEG file %1 could not be written: %2")
                                 .arg(QDir::toNativeSeparators(target), file.errorString()));
            return false;
        }
    }
    return true;
}

void ShowHeadMapPower(CQuavelonDoc& doc, int sample, int frequency)
{
    CEegDocState& state = EegStateOf(doc);
    CSelectionEEGHead* head = state.head;
    // The windows are built by the last test, so an earlier reason to return leaves none to
    // release.
    if (!head || !head->m_bPowerMap || !doc.m_audio.BuildAnalysisWindows())
        return;
    // The copy has to be taken before the windows are released.
    const std::vector<double> window = doc.m_audio.m_frameWindow;
    doc.m_audio.ReleaseAnalysisWindows();
    // Trace i is taken as the i-th checked electrode of group 1, so neither the electrodes nor the
    // traces may be exceeded.
    const size_t channels =
        std::min(size_t(std::max(head->CountGroup(kEegGroup1Colour), 0)), state.traces1.size());
    // The array only grows; entries beyond `channels` keep their earlier values.
    state.headMapValues.resize(std::max(state.headMapValues.size(), channels));
    for (size_t i = 0; i < channels; ++i)
        state.headMapValues[i] = eeg::EegChannelLevelAt(state.traces1[i], state.samples, sample, frequency,
                                                        doc.m_nFreqSamplingEEG, window);
    head->UpdateHeadMap();
}

namespace {

// The group-1 channels the head map shows: the first blocks of the first side, one per checked
// group-1 electrode.
std::vector<std::vector<double>> GroupOneChannels(const CEegDocState& state, const CSelectionEEGHead& head)
{
    const size_t count =
        std::min(size_t(std::max(head.CountGroup(kEegGroup1Colour), 0)), state.traces1.size());
    return std::vector<std::vector<double>>(state.traces1.begin(), state.traces1.begin() + qsizetype(count));
}

} // namespace

void ShowHeadMapSimilarity(CQuavelonDoc& doc, int sample)
{
    CEegDocState& state = EegStateOf(doc);
    CSelectionEEGHead* head = state.head;
    if (!head || head->m_bPowerMap || !state.componentsShown || state.components.empty() ||
        !doc.m_audio.BuildAnalysisWindows())
        return;
    const std::vector<double> window = doc.m_audio.m_frameWindow;
    doc.m_audio.ReleaseAnalysisWindows();
    head->m_bSimilarityDone = 1;
    const std::vector<std::vector<double>> channels = GroupOneChannels(state, *head);
    state.sides[0].selected = static_cast<int>(channels.size());
    // The component named by the channel field serves as reference, field 9 of 4 components giving
    // the last. The list is known not to be empty here, so size() - 1 cannot wrap round.
    const size_t reference =
        std::min(size_t(std::max(state.sides[0].channel, 0)), state.components.size() - 1);
    state.headMapValues.resize(std::max(state.headMapValues.size(), channels.size()));
    // The values are spread only if the similarity could be computed.
    if (eeg::EegSpectralSimilarity(state.components[reference], channels, state.samples, sample, window,
                                   state.headMapValues))
        eeg::SpreadSimilarityValues(state.headMapValues, channels.size());
    head->UpdateHeadMap();
}

void UpdateEegComponentCorrelation(CQuavelonDoc& doc)
{
    CEegDocState& state = EegStateOf(doc);
    if (!state.head)
        return;
    // The channel field names a component or a trace, depending on what is shown, and the
    // reference has to come from the same set.
    const std::vector<std::vector<double>>& references =
        state.componentsShown ? state.components : state.traces1;
    if (references.empty())
        return;
    const size_t reference = std::min(size_t(std::max(state.sides[0].channel, 0)), references.size() - 1);
    // The reference is compared with the group-1 traces even when it is a component. Only the
    // values are filled here; the head map is not redrawn.
    eeg::EegComponentCorrelation(references[reference], GroupOneChannels(state, *state.head), state.samples,
                                 state.headMapValues);
    eeg::FitCorrelationToColours(state.headMapValues);
}

bool SeparateEegComponents(CQuavelonDoc& doc)
{
    CEegDocState& state = EegStateOf(doc);
    if (!state.head)
        return false;
    const std::vector<std::vector<double>> channels = GroupOneChannels(state, *state.head);
    if (channels.empty())
        return false;
    CWaitCursor wait;
    QString error;
    std::vector<std::vector<double>> components =
        EegIndependentComponents(channels, state.samples, std::max(state.icaCount, 1), &error);
    // An empty result means failure. The former components are still in place, as the state is not
    // touched before this point.
    if (components.empty()) {
        qv::QvMessageBox(QStringLiteral("The EEG channels could not be separated into components. ") + error);
        return false;
    }
    state.components = std::move(components);
    // The count follows what was really returned, because EegChannelToSound limits the channel
    // field by it.
    state.icaCount = static_cast<int>(state.components.size());
    // This must be set before the next calls: both the sound and the correlation choose between
    // components and traces by it.
    state.componentsShown = true;
    state.sides[0].channel = 0;
    EegChannelToSound(doc);
    UpdateEegComponentCorrelation(doc);
    RepaintPanes();
    return true;
}

void OnEegPointer(CQuavelonDoc& doc, uint32_t sample, int frequency)
{
    if (!doc.m_bEegLoaded)
        return;
    CEegDocState& state = EegStateOf(doc);
    CSelectionEEGHead* head = state.head;
    if (!head)
        return;
    const CQuavelonView* view = GetActiveAnalysisView();
    // The active pane may belong to another document, whose selection and pointer say nothing
    // about this one.
    if (view && view->GetDocument() != &doc)
        view = nullptr;
    // The time readout gives the selection's length, or the pointer's time without a selection.
    const uint32_t time = view && view->m_nSelectionEnd != view->m_nSelectionBegin
                              ? std::max(view->m_nSelectionBegin, view->m_nSelectionEnd) -
                                    std::min(view->m_nSelectionBegin, view->m_nSelectionEnd)
                              : sample;
    head->ShowPointerReadouts(std::max(frequency, 0), time, doc.m_audio.m_nSampleRate);
    // The value and label of the track under the pointer, in the column it points at.
    double value = 0;
    QString label;
    // The column counts from the left margin, and a pointer within the margin counts as column 0.
    if (view && state.readouts.At(std::max(view->MousePoint.x() - view->Geometry().LeftMargin, 0),
                                  view->MousePoint.y(), value, label))
        head->ShowValueReadouts(eeg::EegValueReadout(value), label);
    else
        head->ShowValueReadouts(QString(), QString());
    // The sample is limited before the conversion, as a larger one would not fit an int.
    const int s = static_cast<int>(std::min<uint32_t>(sample, uint32_t(INT32_MAX)));
    // The two maps exclude each other, and each function checks the head dialog's m_bPowerMap
    // itself before it draws.
    if (state.componentsShown)
        ShowHeadMapSimilarity(doc, s);
    else
        ShowHeadMapPower(doc, s, std::max(frequency, 0));
}

// Averages the phase curve between the two sides over their trials, instead of taking it from the
// averaged signals. False means that this was not done, because a single take was asked for or the
// data do not allow it.
bool ComputeChannelPhaseDifference(CQuavelonView& view, bool singleTake)
{
    CQuavelonDoc* doc = view.GetDocument();
    if (!doc || !doc->m_bEegLoaded)
        return false;
    CEegDocState& state = EegStateOf(*doc);
    state.phaseSingleTake = singleTake ? 1 : 0;
    // FillSoundFromEegMeans stands before the singleTake test on purpose of order: the document's
    // sound then holds the means in that case too.
    if (state.samples <= 0 || !FillSoundFromEegMeans(*doc) || singleTake || !state.twoChannels)
        return false;
    // Every trial of both sides, from the files' texts.
    std::array<std::vector<eeg::EegTable>, 2> tables;
    int trials = eeg::kMaxTrials;
    for (size_t s = 0; s < 2; ++s) {
        const EegSide& side = state.sides[s];
        const size_t count = std::min(size_t(std::max(side.selected, 0)), side.selection.size());
        for (size_t i = 0; i < count; ++i)
            if (side.selection[i] >= 0 && size_t(side.selection[i]) < state.texts.size()) {
                tables[s].push_back(eeg::ParseEegTable(state.texts[size_t(side.selection[i])]));
                // The smallest trial count wins, so each trial number exists in every table: files
                // of 12 and 9 trials give at most 9.
                trials = std::min(trials, tables[s].back().trials);
            }
    }
    if (tables[0].empty() || tables[1].empty() || trials < 1)
        return false;
    uint32_t begin = 0, end = 0;
    view.GetDisplayRange(begin, end);
    std::vector<long long> sum;
    for (int t = 0; t < trials; ++t) {
        std::array<std::vector<std::vector<double>>, 2> blocks;
        for (size_t s = 0; s < 2; ++s)
            for (const eeg::EegTable& table : tables[s])
                blocks[s].push_back(eeg::EegTrialValues(table, t));
        // Trial t of the first side becomes the left channel and trial t of the second side the
        // right one.
        const std::vector<int16_t> sound = eeg::EegSoundSamples(blocks[0], &blocks[1], state.samples);
        // The frames are interleaved 16-bit pairs. Both views point into `sound`, which must
        // outlive the call below, and differ only in the channel number.
        PcmChannelView left{reinterpret_cast<const uint8_t*>(sound.data()), uint32_t(state.samples), 2, 2, 0};
        PcmChannelView right = left;
        right.channel = 1;
        const std::vector<int> curve =
            view.PhaseCurveOfChannels(left, right, uint32_t(doc->m_nFreqSamplingEEG), begin, end);
        // An empty curve ends the work with the view's former curve untouched.
        if (curve.empty())
            return true;
        // Only the first trial really allocates and zeroes the sums; a later resize to the same
        // length keeps them. The wide type leaves room for adding many int curves.
        sum.resize(curve.size(), 0);
        for (size_t c = 0; c < curve.size(); ++c)
            sum[c] += curve[c];
    }
    view.m_channelPhaseCurve.assign(sum.size(), 0);
    // Integer division drops the fraction towards zero: a sum of -7 over 2 trials gives -3.
    for (size_t c = 0; c < sum.size(); ++c)
        view.m_channelPhaseCurve[c] = static_cast<int>(sum[c] / trials);
    // The range is stored together with the curve, so the view knows which part of the sound it
    // covers.
    view.m_nPhaseCurveBegin = begin;
    view.m_nPhaseCurveEnd = end;
    return true;
}

void ClearSoundSamples(CQuavelonDoc& doc)
{
    // The conversion comes first so that the product is formed in size_t: 1000 frames of 2
    // channels and 2 bytes make 4000 bytes.
    const size_t bytes = size_t(doc.m_audio.m_nValidFrames) * doc.m_audio.m_nChannels * doc.m_audio.m_nBytesPerSample;
    // Zeroing stops at the end of the buffer even if the frame count claims more. Length and
    // format of the sound stay the same.
    if (doc.m_audio.Samples() && bytes > 0)
        std::memset(doc.m_audio.Samples(), 0, std::min(bytes, doc.m_audio.m_samples.size()));
}
