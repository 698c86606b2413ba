// The EEG folder import on a real document: the folder scan and the dialogs it opens, electrode maps
// and groups read into the display sound, the trial dialog's Remove and Restore, the second list, and
// the texts and maps written back.
#include <QComboBox>
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/setup_sheet.h"
#include "app/ui/split_frame.h"
#include "datafiles/ui/page_transfer.h"
#include "display/spectrogram_colors.h"
#include "display/ui/analysis_pane.h"
#include "eeg/eeg_folder.h"
#include "eeg/eeg_tracks.h"
#include "eeg/head_map.h"
#include "eeg/ui/eeg_channel_selection.h"
#include "eeg/ui/eeg_document.h"
#include "eeg/ui/eeg_electrode_selection.h"
#include "layers/ui/layer_pane.h"
#include "platform/message_box.h"
#include "tests/common/frame_fixture.h"

namespace {

class EegImportTest : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        AnswerFileDialogsWithChosen();
        Doc().m_nFreqSamplingEEG = 500;
        Doc().m_strElectrode.clear();
        QDir(m_dir).mkdir(QStringLiteral("eeg"));
        m_eeg = QDir(m_dir).filePath(QStringLiteral("eeg"));
    }
    QString EegPath(const QString& name) const { return QDir(m_eeg).filePath(name); }
    void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Three channels of 3 samples by 3 trials. The values are chosen so that every average differs.
    void WriteSet()
    {
        Write(EegPath("AFz.txt"), "1\t2\t3\n4\t5\t6\n7\t8\t9\n");
        Write(EegPath("Cz.TXT"), "10\t20\t60\r\n\r\n-5\t5\t30\r\n0\t0\t3\r\n");
        Write(EegPath("Fz.txt"), "2\t2\t2\n3\t3\t3\n4\t4\t4\n");
        Write(EegPath("notes.dat"), "not a channel");
        QDir(m_eeg).mkdir(QStringLiteral("old.txt"));
    }
    bool Import()
    {
        m_chosen = EegPath("Fz.txt");
        return ImportEegFolder(Doc(), true);
    }
    CEegDocState& State() { return EegStateOf(Doc()); }
    CSelectionEEGHead& Head() { return *State().head; }
    // A button of one of the import dialogs by its id: Validate (1), the mappings' Save (3) and
    // Load (4), "Clear names" (2362), the trials' Remove (2372) and Restore (2373), the group radios
    // (2465, 2466).
    static void Press(QWidget& dialog, int id)
    {
        auto* button = dialog.findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    static int GroupRadio(int group) { return group == 1 ? 2465 : 2466; }
    // Names electrode i and checks it.
    void UseElectrode(int i, const QString& label)
    {
        Head().Label(i)->setText(label);
        // A click on its button leaves it checked.
        Head().Button(i)->setChecked(false);
        Head().Button(i)->click();
    }
    // Imports the set and reads the one channel Cz.TXT as group 1 (its trials become the blocks).
    void ReadCzAlone()
    {
        WriteSet();
        ASSERT_TRUE(Import());
        UseElectrode(40, QStringLiteral("Cz"));
        Head().m_bMapLoaded = 1;
        Press(Head(), 1);
    }
    // Imports the folder of `chosen` and reads the electrodes given (index, label) as group 1 and
    // group 2.
    void ReadGroups(const QString& chosen, const std::vector<std::pair<int, QString>>& group1,
                    const std::vector<std::pair<int, QString>>& group2 = {})
    {
        m_chosen = EegPath(chosen);
        ASSERT_TRUE(ImportEegFolder(Doc(), true));
        for (const auto& [index, label] : group1)
            UseElectrode(index, label);
        if (!group2.empty()) {
            Press(Head(), GroupRadio(2));
            for (const auto& [index, label] : group2)
                UseElectrode(index, label);
            Press(Head(), GroupRadio(1));
        }
        Head().m_bMapLoaded = 1;
        Press(Head(), 1);
    }
    // The frame on screen with the trials of Cz read and all of them shown.
    void ShowCzTrials()
    {
        ShowFrame(QSize(1600, 1000));
        ReadCzAlone();
        if (!HasFatalFailure())
            ShowWholeSound();
    }
    // The layer pane shows the whole display sound.
    void ShowWholeSound()
    {
        Layers().m_nFirstSample = 0;
        Layers().m_nShownWidth = Layers().m_nShownEnd = Doc().m_audio.m_nValidFrames;
        Layers().m_nShownBegin = 0;
    }
    std::vector<int16_t> Sound()
    {
        const auto* s = reinterpret_cast<const int16_t*>(Doc().m_audio.Samples());
        return std::vector<int16_t>(s, s + Doc().m_audio.m_nValidFrames * Doc().m_audio.m_nChannels);
    }

    QString m_eeg;
};

} // namespace

TEST_F(EegImportTest, ImportScansTheFolderAndOpensTheDialogs)
{
    WriteSet();
    ASSERT_TRUE(Import());
    ASSERT_FALSE(m_requests.empty());
    EXPECT_EQ(m_requests.front().defaultExtension, QStringLiteral("eeg"));
    // Every file with the chosen extension, whatever its case, and the subfolder so named.
    EXPECT_EQ(Doc().m_eegChannelNames, (QStringList{"AFz.txt", "Cz.TXT", "Fz.txt", "old.txt"}));
    EXPECT_EQ(State().texts[0], QByteArray("1\t2\t3\n4\t5\t6\n7\t8\t9\n"));
    EXPECT_TRUE(State().texts[3].isEmpty());
    EXPECT_EQ(Doc().m_bEegLoaded, 1);
    EXPECT_EQ(Doc().m_nFreqSamplingWavelet, 500);

    ASSERT_TRUE(State().head && State().head2 && State().list1 && State().list2 && State().trialDialog);
    EXPECT_EQ(State().head->windowTitle(), QStringLiteral("Electrode selection"));
    EXPECT_TRUE(State().head->isVisible());
    EXPECT_EQ(State().head2->windowTitle(), QStringLiteral("Electrode selection 2"));
    EXPECT_FALSE(State().head2->isVisible());
    EXPECT_EQ(State().list1->windowTitle(), QStringLiteral("Electrode list"));
    EXPECT_EQ(State().list1->List()->count(), 4);
    EXPECT_FALSE(State().list1->isVisible());
    EXPECT_EQ(State().list2->windowTitle(), QStringLiteral("List 2"));
    EXPECT_EQ(State().trialDialog->windowTitle(), QStringLiteral("Trial selection"));
    EXPECT_FALSE(State().trialDialog->isVisible());

    // A second import replaces the dialogs of the first.
    const QPointer<CSelectionEEGHead> first = State().head;
    ASSERT_TRUE(Import());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(State().head);
}

TEST_F(EegImportTest, ImportFailures)
{
    WriteSet();
    // Cancel in the file dialog.
    m_chosen.clear();
    EXPECT_FALSE(ImportEegFolder(Doc(), true));
    // A folder without the extension.
    m_chosen = EegPath("missing.xyz");
    EXPECT_FALSE(ImportEegFolder(Doc(), true));
    EXPECT_TRUE(qv::MessageLog::Messages().last().startsWith(QStringLiteral("No EEG file was found")));
    // An empty file ends the import; the dialogs are not built.
    Write(EegPath("Oz.txt"), QByteArray());
    m_chosen = EegPath("Fz.txt");
    EXPECT_FALSE(ImportEegFolder(Doc(), true));
    EXPECT_EQ(qv::MessageLog::Messages().last(), QStringLiteral("The EEG file Oz.txt is empty."));
    EXPECT_FALSE(State().head);
    EXPECT_EQ(Doc().m_bEegLoaded, 0);
}

TEST_F(EegImportTest, GroupOneBecomesTheDisplaySound)
{
    WriteSet();
    ASSERT_TRUE(Import());
    // Without a map nothing is read.
    Press(Head(), 1);
    EXPECT_EQ(qv::MessageLog::Messages().last(), QStringLiteral("Error: no electrode map loaded nor defined!"));
    EXPECT_TRUE(Head().m_anGroup1.empty());

    // A map that labels electrode 2 "Fz": its label names Fz.txt and AFz.txt alike.
    const QString map = QDir(m_dir).filePath(QStringLiteral("head.map"));
    Write(map, "-Nz;-Fp1;+Fz;");
    m_chosen = map;
    Press(Head(), 4);
    EXPECT_EQ(Doc().m_strElectrode, map);
    EXPECT_EQ(Head().Label(2)->text(), QStringLiteral("Fz"));
    EXPECT_TRUE(Head().Label(3)->text().isEmpty());
    Press(Head(), 1);
    EXPECT_EQ(Head().m_anGroup1, (std::vector<int>{0, 2}));
    // Means: AFz 2, 5, 8 and Fz 2, 3, 4; the sound is their mean times 400 at the EEG rate.
    EXPECT_EQ(Doc().m_audio.m_nSampleRate, 500u);
    EXPECT_EQ(Doc().m_audio.m_nChannels, 1u);
    EXPECT_EQ(Sound(), (std::vector<int16_t>{800, 1600, 2400}));
    EXPECT_FALSE(State().trialDialog);
    EXPECT_FALSE(Doc().IsModified());

    // Trial field 2 with two electrodes of group 1: the third column alone.
    Head().m_nTrial = 2;
    Press(Head(), 1);
    EXPECT_EQ(Sound(), (std::vector<int16_t>{1000, 1800, 2600}));
    Head().m_nTrial = 0;

    // A list change without reading: silence until the list is read again.
    SetEegDisplayMode(Doc(), 3);
    EXPECT_EQ(Sound(), (std::vector<int16_t>{0, 0, 0}));
}

TEST_F(EegImportTest, OneChannelOpensTheTrialDialogAndItsTrialsCanBeRemovedAndRestored)
{
    ReadCzAlone();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(State().trialDialog);
    CSelectionEEGTrial& trials = *State().trialDialog;
    EXPECT_TRUE(trials.isVisible());
    ASSERT_EQ(trials.List()->count(), 3);
    EXPECT_EQ(trials.List()->item(0)->text(), QStringLiteral(" Cz.TXT Trial 1"));
    EXPECT_EQ(Doc().m_eegTrialNames.size(), 3);
    // The empty CR LF line is not a sample: means 30, 10, 1.
    const std::vector<int16_t> original = {12000, 4000, 400};
    EXPECT_EQ(Sound(), original);
    EXPECT_EQ(State().traces1.size(), 3u);

    // Removing the first trial drops the first column: means 40, 17.5, 1.5.
    trials.List()->setCurrentRow(0);
    Press(trials, 2372);
    EXPECT_EQ(Sound(), (std::vector<int16_t>{16000, 7000, 600}));
    EXPECT_EQ(State().texts[1], QByteArray("20\t60\r\n5\t30\r\n0\t3\r\n"));
    ASSERT_EQ(trials.List()->count(), 2);
    EXPECT_EQ(trials.List()->item(0)->text(), QStringLiteral(" Cz.TXT Trial 1"));
    trials.List()->setCurrentRow(1);
    Press(trials, 2372);
    EXPECT_EQ(Sound(), (std::vector<int16_t>{8000, 2000, 0}));
    // Without a current trial Remove does nothing.
    trials.List()->clearSelection();
    trials.List()->setCurrentRow(-1);
    Press(trials, 2372);
    EXPECT_EQ(Doc().m_nEegRows, 1);

    Press(trials, 2373);
    EXPECT_EQ(Sound(), original);
    EXPECT_EQ(trials.List()->count(), 3);
    EXPECT_EQ(State().texts[1], QByteArray("10\t20\t60\r\n\r\n-5\t5\t30\r\n0\t0\t3\r\n"));

    // The channel combo relabels the trials; the document's names follow.
    auto* channel = trials.findChild<QComboBox*>(QStringLiteral("IDC_2374"));
    ASSERT_NE(channel, nullptr);
    channel->setCurrentIndex(2);
    emit channel->activated(2);
    EXPECT_EQ(trials.List()->item(2)->text(), QStringLiteral(" Fz.txt Trial 3"));
    EXPECT_EQ(Doc().m_eegTrialNames, trials.m_astrTrial);

    // A second electrode in group 1 closes the trial dialog.
    UseElectrode(41, QStringLiteral("AFz"));
    Press(Head(), 1);
    EXPECT_FALSE(State().trialDialog);
}

TEST_F(EegImportTest, ChannelListsKeepOrReadTheirSelection)
{
    WriteSet();
    ASSERT_TRUE(Import());
    // The "Electrode list" dialog keeps its selection and reads nothing.
    CSelectionEEG& list1 = *State().list1;
    list1.List()->item(2)->setSelected(true);
    const uint32_t frames = Doc().m_audio.m_nValidFrames;
    Press(list1, 1);
    EXPECT_EQ(list1.m_anSelection, std::vector<int>{2});
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, frames);

    // "List 2" reads at once; with the second set shown it is the right channel.
    State().twoChannels = true;
    CSelectionEEG& list2 = *State().list2;
    list2.List()->item(0)->setSelected(true);
    Press(list2, 1);
    EXPECT_EQ(State().sides[1].selection, std::vector<int>{0});
    EXPECT_EQ(Doc().m_audio.m_nChannels, 2u);
    EXPECT_EQ(Sound(), (std::vector<int16_t>{0, 800, 0, 2000, 0, 3200}));

    // Select all, then clearing it redisplays list 2 silent until it is read again.
    ASSERT_FALSE(list2.m_checkSelectAll->isChecked());
    list2.m_checkSelectAll->click();
    EXPECT_EQ(list2.List()->selectedItems().size(), 4);
    EXPECT_EQ(list2.m_checkSelectAll->text(), QStringLiteral("Clear"));
    list2.m_checkSelectAll->click();
    EXPECT_EQ(Sound(), (std::vector<int16_t>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(list2.m_checkSelectAll->text(), QStringLiteral("Select all"));
}

TEST_F(EegImportTest, ElectrodesAreNamedByCtrlClicks)
{
    WriteSet();
    ASSERT_TRUE(Import());
    Head().AssignField()->setText(QStringLiteral("01"));
    for (int i : {5, 9, 7}) {
        Head().Button(i)->setChecked(true);
        Head().OnElectrodeClick(1106 + i, Qt::ControlModifier);
    }
    EXPECT_EQ(Head().Label(5)->text(), QStringLiteral("01"));
    EXPECT_EQ(Head().Label(9)->text(), QStringLiteral("02"));
    EXPECT_EQ(Head().Label(7)->text(), QStringLiteral("03"));
    EXPECT_FALSE(Head().Button(7)->isChecked());
    EXPECT_EQ(Head().AssignField()->text(), QStringLiteral("04"));
    // A number already given is refused.
    Head().AssignField()->setText(QStringLiteral("02"));
    Head().OnElectrodeClick(1106 + 11, Qt::ControlModifier);
    EXPECT_EQ(qv::MessageLog::Messages().last(), QStringLiteral("Error: electrode number is already assigned!"));
    EXPECT_TRUE(Head().Label(11)->text().isEmpty());
    // Shift empties the labels from the clicked electrode on.
    Head().OnElectrodeClick(1106 + 7, Qt::ShiftModifier);
    EXPECT_EQ(Head().Label(5)->text(), QStringLiteral("01"));
    EXPECT_TRUE(Head().Label(7)->text().isEmpty());
    EXPECT_TRUE(Head().Label(9)->text().isEmpty());
}

TEST_F(EegImportTest, MapsAndTextsAreWrittenBack)
{
    WriteSet();
    ASSERT_TRUE(Import());
    Head().Label(0)->setText(QStringLiteral("Fz"));
    Head().Button(0)->setChecked(true);
    const QString map = QDir(m_dir).filePath(QStringLiteral("saved.map"));
    m_chosen = map;
    Press(Head(), 3);
    QFile saved(map);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().startsWith("+Fz;- ;- ;"));
    EXPECT_EQ(Doc().m_strElectrode, map);
    Press(Head(), 2362);
    EXPECT_TRUE(Head().Label(0)->text().isEmpty());
    ASSERT_TRUE(Head().LoadMap(map));
    EXPECT_EQ(Head().Label(0)->text(), QStringLiteral("Fz"));
    EXPECT_TRUE(Head().Button(0)->isChecked());

    // The texts go to the chosen folder under their own names.
    QDir(m_dir).mkdir(QStringLiteral("out"));
    m_chosen = QDir(m_dir).filePath(QStringLiteral("out/any.eeg"));
    ASSERT_TRUE(SaveEegTexts(Doc()));
    QFile cz(QDir(m_dir).filePath(QStringLiteral("out/Cz.TXT")));
    ASSERT_TRUE(cz.open(QIODevice::ReadOnly));
    EXPECT_EQ(cz.readAll(), State().texts[1]);
    // A folder that cannot take the files is reported.
    m_chosen = QDir(m_dir).filePath(QStringLiteral("absent/any.eeg"));
    EXPECT_FALSE(SaveEegTexts(Doc()));
    EXPECT_TRUE(qv::MessageLog::Messages().last().startsWith(QStringLiteral("The EEG file")));
}

TEST_F(EegImportTest, LoadSavePageButtonStartsTheImport)
{
    ShowFrame(QSize(1600, 1000));
    WriteSet();
    auto* page = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
    ASSERT_NE(page, nullptr);
    page->EnsureCreated();
    auto* button = page->findChild<QAbstractButton*>(QStringLiteral("IDC_1688"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(m_frame->SetupBar(), nullptr);
    const bool barHidden = m_frame->SetupBar()->isHidden();
    m_chosen = EegPath("Fz.txt");
    button->click();
    EXPECT_EQ(Doc().m_eegChannelNames.size(), 4);
    ASSERT_TRUE(State().head);
    EXPECT_TRUE(State().head->isVisible());
    // The setup bar makes room for the EEG dialogs, and comes back with the next press.
    EXPECT_EQ(m_frame->SetupBar()->isHidden(), !barHidden);
    button->click();
    EXPECT_EQ(m_frame->SetupBar()->isHidden(), barHidden);
}

TEST_F(EegImportTest, OneBlockOfTheFirstSideBecomesTheSound)
{
    ReadCzAlone();
    if (HasFatalFailure())
        return;
    // One channel read: a block per trial (10 -5 0 | 20 5 0 | 60 30 3).
    ASSERT_EQ(State().traces1.size(), 3u);
    const std::vector<int16_t> mean = Sound();
    struct Case {
        int channel;
        int components;
        bool twoChannels;
        bool built;
        std::vector<int16_t> sound;
    };
    const Case cases[] = {
        {0, 4, false, true, {4000, -2000, 0}},
        {2, 4, false, true, {24000, 12000, 1200}},
        // The component count bounds the block: min(2, 2 - 1) = 1.
        {2, 2, false, true, {8000, 2000, 0}},
        // Both channels of each frame carry the block.
        {1, 4, true, true, {8000, 8000, 2000, 2000, 0, 0}},
        // No block 3: the sound stays as it was.
        {3, 4, false, false, mean},
        {0, 0, false, false, mean},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << ", components " << c.components);
        ASSERT_TRUE(FillSoundFromEegMeans(Doc()));
        State().sides[0].channel = c.channel;
        State().icaCount = c.components;
        State().twoChannels = c.twoChannels;
        EXPECT_EQ(EegChannelToSound(Doc()), c.built);
        EXPECT_EQ(Doc().m_audio.m_nChannels, c.twoChannels ? 2u : 1u);
        EXPECT_EQ(Doc().m_audio.m_nSampleRate, 500u);
        EXPECT_EQ(Sound(), c.sound);
        State().twoChannels = false;
    }
}

TEST_F(EegImportTest, NewDocumentForgetsTheEegSet)
{
    ReadCzAlone();
    if (HasFatalFailure())
        return;
    State().icaCount = 2;
    State().phaseSingleTake = 0;
    const QPointer<CSelectionEEGHead> head = State().head;
    const QPointer<CSelectionEEGTrial> trials = State().trialDialog;
    const QPointer<CSelectionEEG> list = State().list1;
    ASSERT_TRUE(head && trials && list);

    ASSERT_TRUE(Doc().OnNewDocument());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(head.isNull());
    EXPECT_TRUE(trials.isNull());
    EXPECT_TRUE(list.isNull());
    EXPECT_FALSE(State().head2 || State().list2);
    EXPECT_EQ(Doc().m_bEegLoaded, 0);
    EXPECT_TRUE(Doc().m_eegChannelNames.isEmpty());
    EXPECT_TRUE(Doc().m_eegTrialNames.isEmpty());
    EXPECT_TRUE(Doc().m_eegValues.empty());
    EXPECT_TRUE(State().texts.empty());
    EXPECT_TRUE(State().traces1.empty());
    EXPECT_TRUE(State().folder.isEmpty());
    for (const EegSide& side : State().sides) {
        EXPECT_TRUE(side.selection.empty());
        EXPECT_EQ(side.selected, 0);
        EXPECT_EQ(side.channel, 0);
        EXPECT_EQ(side.trial, 0);
        EXPECT_TRUE(side.means.empty());
    }
    EXPECT_EQ(State().divisor, 1);
    EXPECT_EQ(State().icaCount, 4);
    EXPECT_EQ(State().phaseSingleTake, 1);
    // Nothing is left to turn into a sound.
    EXPECT_FALSE(EegChannelToSound(Doc()));
}

TEST_F(EegImportTest, PowerMapColoursTheCellsOfGroupOne)
{
    // A loud and a silent channel, long enough for the analysis frame.
    Write(EegPath("A.txt"), QByteArray("10\n").repeated(3000));
    Write(EegPath("B.txt"), QByteArray("0\n").repeated(3000));
    ReadGroups(QStringLiteral("A.txt"), {{10, QStringLiteral("A")}, {20, QStringLiteral("B")}});
    ASSERT_EQ(State().traces1.size(), 2u);

    // Outside power mode the values stay as they are and the buttons are shown.
    ShowHeadMapPower(Doc(), 0, 0);
    EXPECT_TRUE(State().headMapValues.empty());
    auto* spectro = Head().findChild<QAbstractButton*>(QStringLiteral("IDC_2445"));
    ASSERT_NE(spectro, nullptr);
    EXPECT_EQ(spectro->text(), QStringLiteral("Show spectro"));
    spectro->click();
    EXPECT_EQ(Head().m_bPowerMap, 1);
    EXPECT_EQ(spectro->text(), QStringLiteral("Hide Spectro"));
    EXPECT_TRUE(Head().Button(10)->isHidden());
    EXPECT_TRUE(Head().Label(10)->isHidden());

    ShowHeadMapPower(Doc(), 0, 0);
    ASSERT_EQ(State().headMapValues.size(), 2u);
    const int loud = State().headMapValues[0];
    EXPECT_EQ(State().headMapValues[1], -2800); // silence: the level floor
    // Between the ends of the scale, so that its colour is its own.
    EXPECT_GT(loud, 0);
    EXPECT_LT(loud, 254);

    const QImage map = Head().HeadArea()->grab().toImage();
    const auto colourAt = [&](int electrode) {
        const eeg::HeadPoint c = Head().ElectrodeCentres()[size_t(electrode)];
        const QRgb p = map.pixel(c.x, c.y);
        return uint32_t(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
    };
    EXPECT_EQ(colourAt(10), GetSpectroPaletteColor(std::min(loud, 255)));
    EXPECT_EQ(colourAt(20), SpectroColorTable[0]);
    EXPECT_EQ(colourAt(30), 0xFFFFFFu); // not in the group: left white

    // A frame beyond the end of the channels leaves every level at 0.
    ShowHeadMapPower(Doc(), 2999, 0);
    EXPECT_EQ(State().headMapValues, (std::vector<int>{0, 0}));

    spectro->click();
    EXPECT_EQ(spectro->text(), QStringLiteral("Show Spectro"));
    EXPECT_FALSE(Head().Button(10)->isHidden());
}

// The electrode selection's spectral modes set the analysis pane's two-channel spectra, each only
// with the groups it needs; a refused mode is reported and the pane keeps its mode.
TEST_F(EegImportTest, SpectralModesNeedTheirGroups)
{
    WriteSet();
    ASSERT_TRUE(Import());
    UseElectrode(14, QStringLiteral("Fz"));
    CQuavelonView& view = View();
    const auto radio = [&](int id) {
        return Head().findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(id));
    };
    const QString twoGroups = QStringLiteral("You need to define 2 groups of electrodes for this function!");
    const QString oneElectrode =
        QStringLiteral("You need to select one electrode and only one for this function!");
    struct Case {
        const char* what;
        int id;          // the radio button clicked
        bool groupTwo;   // an electrode of group 2 is selected
        QString message; // empty: accepted
        int cross, coherence;
        int checked; // the radio button checked afterwards
    };
    const Case cases[] = {
        {"cross spectra without group 2", 2446, false, twoGroups, 0, 0, 2447},
        {"coherence of one electrode", 2448, false, QString(), 0, 1, 2448},
        {"cross spectra refused keep the coherence", 2446, false, twoGroups, 0, 1, 2448},
        {"Fourier", 2447, false, QString(), 0, 0, 2447},
        {"cross spectra of two groups", 2446, true, QString(), 1, 0, 2446},
        {"coherence with group 2", 2448, true, oneElectrode, 1, 0, 2446},
        {"Fourier again", 2447, true, QString(), 0, 0, 2447},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.groupTwo && Head().CountGroup(kEegGroup2Colour) == 0) {
            Press(Head(), GroupRadio(2));
            UseElectrode(37, QStringLiteral("Cz"));
            Press(Head(), GroupRadio(1));
        }
        qv::MessageLog::Clear();
        ASSERT_NE(radio(c.id), nullptr);
        radio(c.id)->click();
        if (c.message.isEmpty())
            EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
        else
            EXPECT_EQ(qv::MessageLog::Messages().value(0), c.message);
        EXPECT_EQ(view.EegCrossSpectral, c.cross);
        EXPECT_EQ(view.EegCoherence, c.coherence);
        for (int id : {2446, 2447, 2448})
            EXPECT_EQ(radio(id)->isChecked(), id == c.checked) << id;
    }
}

// "ICA" separates the group-1 channels: the ICA field bounds the number of components by the
// channels and shows the number made; component 0 becomes the sound, the channel field picks
// another, and reading the groups again goes back to the channels.
TEST_F(EegImportTest, IcaSeparatesGroupOneIntoComponents)
{
    // Three channels mixing a sine and a square wave.
    const int rows = 600;
    QByteArray texts[3];
    const double mixing[3][2] = {{1.0, 0.5}, {0.3, 1.0}, {0.8, 0.8}};
    for (int t = 0; t < rows; ++t) {
        const double a = 20.0 * std::sin(t * 0.21), b = (t / 37) % 2 ? 15.0 : -15.0;
        for (int i = 0; i < 3; ++i)
            texts[i] +=
                QByteArray::number(mixing[i][0] * a + mixing[i][1] * b + 0.01 * ((t * (i + 2)) % 5)) + '\n';
    }
    Write(EegPath("E1.txt"), texts[0]);
    Write(EegPath("E2.txt"), texts[1]);
    Write(EegPath("E3.txt"), texts[2]);
    ReadGroups(QStringLiteral("E1.txt"),
               {{10, QStringLiteral("E1")}, {14, QStringLiteral("E2")}, {18, QStringLiteral("E3")}});
    ASSERT_EQ(State().traces1.size(), 3u);
    auto* ica = Head().findChild<QAbstractButton*>(QStringLiteral("IDC_2457"));
    auto* field = Head().findChild<QSpinBox*>(QStringLiteral("IDC_2458"));
    auto* channel = Head().findChild<QSpinBox*>(QStringLiteral("IDC_2365"));
    ASSERT_TRUE(ica && field && channel);
    EXPECT_EQ(field->value(), 4); // the document's count

    const auto soundOf = [&](const std::vector<double>& block) {
        std::vector<int16_t> sound;
        for (int t = 0; t < rows; ++t)
            sound.push_back(int16_t(std::trunc(block[size_t(t)] * 400.0)));
        return sound;
    };
    struct Case {
        int requested;
        size_t made;
    };
    for (const Case c : {Case{8, 3}, Case{2, 2}}) {
        SCOPED_TRACE(c.requested);
        field->setValue(c.requested);
        ica->click();
        ASSERT_EQ(State().components.size(), c.made);
        EXPECT_TRUE(State().componentsShown);
        EXPECT_EQ(field->value(), int(c.made));
        EXPECT_EQ(State().icaCount, int(c.made));
        EXPECT_EQ(channel->value(), 0);
        EXPECT_EQ(Sound(), soundOf(State().components[0]));
        // The map values: each channel's correlation with component 0, the largest on the top
        // colour of the map.
        ASSERT_EQ(State().headMapValues.size(), 3u);
        EXPECT_EQ(*std::max_element(State().headMapValues.begin(), State().headMapValues.end()),
                  eeg::kSimilarityTop);
    }
    channel->setValue(1);
    EXPECT_EQ(Sound(), soundOf(State().components[1]));

    // Reading the groups again shows the channels.
    Press(Head(), 1);
    EXPECT_FALSE(State().componentsShown);
    EXPECT_TRUE(State().components.empty());
}

// The pointer over the analysis pane drives the electrode selection: the frequency and time under it,
// the power map in power mode, and the similarity map while components are shown.
TEST_F(EegImportTest, PointerOverThePaneDrivesTheHeadMap)
{
    ShowFrame(QSize(1600, 1000));
    QByteArray a, b;
    for (int t = 0; t < 3000; ++t) {
        a += QByteArray::number(10.0 * std::sin(t * 0.3)) + '\n';
        b += QByteArray::number(6.0 * std::sin(t * 0.05) + 2.0 * std::sin(t * 0.3)) + '\n';
    }
    Write(EegPath("A.txt"), a);
    Write(EegPath("B.txt"), b);
    ReadGroups(QStringLiteral("A.txt"), {{10, QStringLiteral("A")}, {20, QStringLiteral("B")}});
    ShowWholeSound();

    auto* frequency = Head().findChild<QLineEdit*>(QStringLiteral("IDC_2463"));
    auto* time = Head().findChild<QLineEdit*>(QStringLiteral("IDC_2464"));
    ASSERT_TRUE(frequency && time);
    EXPECT_TRUE(frequency->isHidden());
    Head().findChild<QAbstractButton*>(QStringLiteral("IDC_2445"))->click();
    EXPECT_FALSE(frequency->isHidden());
    // The Spectro page in front, the pane in palette colour.
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_SPECTRO);
    EXPECT_EQ(View().SpectroMode, 3);

    const auto move = [&](int x, int y) {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), View().mapToGlobal(QPointF(x, y)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&View(), &e);
    };
    const int x = View().LeftMargin() + 100;
    move(x, View().height() / 2);
    EXPECT_EQ(frequency->text(), QStringLiteral("%1 Hz").arg(View().m_nCursorFrequency));
    const uint32_t sample = View().m_nCursorSample;
    EXPECT_EQ(time->text(), QString::asprintf("%u.%03u s", sample / 500, (sample % 500) * 1000 / 500));
    // With a selection, its length in either direction.
    for (const auto& [begin, end] : {std::pair<uint32_t, uint32_t>{100, 850}, {850, 100}}) {
        View().m_nSelectionBegin = begin;
        View().m_nSelectionEnd = end;
        move(x + 1, View().height() / 2);
        EXPECT_EQ(time->text(), QStringLiteral("1.500 s"));
    }
    View().m_nSelectionBegin = View().m_nSelectionEnd = 0;
    move(x, View().height() / 2);
    ASSERT_EQ(State().headMapValues.size(), 2u);
    const std::vector<int> power = State().headMapValues;
    EXPECT_NE(power[0], power[1]);

    // Similarity: components shown, power mode off.
    Head().findChild<QAbstractButton*>(QStringLiteral("IDC_2445"))->click();
    EXPECT_EQ(View().SpectroMode, 0);
    Head().findChild<QAbstractButton*>(QStringLiteral("IDC_2457"))->click();
    ASSERT_TRUE(State().componentsShown);
    EXPECT_EQ(Head().m_bSimilarityDone, 0);
    move(x + 5, View().height() / 2);
    EXPECT_EQ(Head().m_bSimilarityDone, 1);
    EXPECT_TRUE(Head().Button(10)->isHidden()); // the map replaces the buttons
    ASSERT_EQ(State().headMapValues.size(), 2u);
    EXPECT_NE(State().headMapValues, power);
}

// The phase curve of the two sides: a single take reads the display sound rebuilt from the means;
// averaged, it is the mean of every trial's own curve, which the means cannot give when the trials'
// phases differ.
TEST_F(EegImportTest, PhaseCurveIsAveragedOverTheTrials)
{
    ShowFrame(QSize(1600, 1000));
    // Three trials of a 10 Hz wave; the right side leads by 2.5, 2.5 and 0.1 radians, and the third
    // trial is twenty times louder, so that it rules the means.
    const int rows = 1000;
    const double lead[3] = {2.5, 2.5, 0.1}, gain[3] = {1.0, 1.0, 20.0};
    QByteArray left, right;
    for (int n = 0; n < rows; ++n) {
        const double x = 2 * 3.14159265358979 * 10.0 * n / 500.0;
        for (int t = 0; t < 3; ++t) {
            left += QByteArray::number(gain[t] * std::sin(x)) + (t < 2 ? '\t' : '\n');
            right += QByteArray::number(gain[t] * std::sin(x + lead[t])) + (t < 2 ? '\t' : '\n');
        }
    }
    Write(EegPath("L.txt"), left);
    Write(EegPath("R.txt"), right);
    ReadGroups(QStringLiteral("L.txt"), {{10, QStringLiteral("L")}}, {{20, QStringLiteral("R")}});
    ASSERT_EQ(Doc().m_audio.m_nChannels, 2u);
    ShowWholeSound();
    View().m_waveletSettings.firstPhaseFreq = View().m_waveletSettings.secondPhaseFreq = 10;

    // Each trial's own curve, from a two-channel sound of that trial.
    const eeg::EegTable tl = eeg::ParseEegTable(left), tr = eeg::ParseEegTable(right);
    std::vector<long long> sum;
    for (int t = 0; t < 3; ++t) {
        const std::vector<std::vector<double>> l{eeg::EegTrialValues(tl, t)}, r{eeg::EegTrialValues(tr, t)};
        const std::vector<int16_t> sound = eeg::EegSoundSamples(l, &r, rows);
        PcmChannelView a{reinterpret_cast<const uint8_t*>(sound.data()), uint32_t(rows), 2, 2, 0};
        PcmChannelView b = a;
        b.channel = 1;
        const std::vector<int> curve = View().PhaseCurveOfChannels(a, b, 500, 0, rows);
        ASSERT_FALSE(curve.empty());
        sum.resize(curve.size(), 0);
        for (size_t c = 0; c < curve.size(); ++c)
            sum[c] += curve[c];
    }
    std::vector<int> expected(sum.size());
    for (size_t c = 0; c < sum.size(); ++c)
        expected[c] = int(sum[c] / 3);

    View().ComputeChannelPhaseCurve(false);
    EXPECT_EQ(State().phaseSingleTake, 0);
    EXPECT_EQ(View().m_channelPhaseCurve, expected);
    const std::vector<int> averaged = View().m_channelPhaseCurve;

    View().ComputeChannelPhaseCurve(true);
    EXPECT_EQ(State().phaseSingleTake, 1);
    ASSERT_EQ(View().m_channelPhaseCurve.size(), averaged.size());
    EXPECT_NE(View().m_channelPhaseCurve, averaged);
}

// The tracks over the pane: the trials of a single channel, each on its own line in the trial colour
// at its values; "Hide EEG tracks" hides them and shows them again.
TEST_F(EegImportTest, TracksAreDrawnOverThePaneAndCanBeHidden)
{
    ShowCzTrials();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(State().tracksShown);
    const QColor trial(0xFF, 0x80, 0x00); // 0x0080FF
    const PaneGeometry& g = View().Geometry();
    const eeg::EegTrackSpacing spacing = eeg::EegTrackSpacingFor(g.CurveHeight, true);
    const int x = g.LeftMargin + g.CurveWidth - 10; // shows the last sample: 0, 0 and 3 microvolts
    const auto count = [&](const QImage& image) {
        int n = 0;
        for (int yy = 0; yy < image.height(); ++yy)
            for (int xx = 0; xx < image.width(); ++xx)
                n += QColor(image.pixel(xx, yy)) == trial ? 1 : 0;
        return n;
    };
    View().RefreshPane();
    QImage image = View().grab().toImage();
    const struct {
        int trial;
        double value;
    } cases[] = {{0, 0.0}, {1, 0.0}, {2, 3.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trial);
        const int y = eeg::kFirstTrackY + (c.trial + 1) * spacing.advance;
        EXPECT_EQ(QColor(image.pixel(x, eeg::EegTrackRow(y, c.value, spacing.unit))), trial);
    }
    const int shown = count(image);
    EXPECT_GT(shown, g.CurveWidth);

    auto* tracks = Head().findChild<QAbstractButton*>(QStringLiteral("IDC_2444"));
    ASSERT_NE(tracks, nullptr);
    EXPECT_EQ(tracks->text(), QStringLiteral("Hide EEG tracks"));
    tracks->click();
    EXPECT_FALSE(State().tracksShown);
    EXPECT_EQ(tracks->text(), QStringLiteral("Show EEG tracks"));
    EXPECT_EQ(View().SpectroMode, 0);
    View().RefreshPane();
    EXPECT_EQ(count(View().grab().toImage()), 0);
    tracks->click();
    EXPECT_TRUE(State().tracksShown);
    View().RefreshPane();
    EXPECT_EQ(count(View().grab().toImage()), shown);
}

// The colour buttons set the current group's track colours from the colour shown, paint their
// swatches, and the tracks take them; a cancelled choice changes nothing.
TEST_F(EegImportTest, ColourButtonsSetTheGroupsTrackColours)
{
    ShowCzTrials();
    if (HasFatalFailure())
        return;
    std::optional<QColor> answer;
    QColor offered;
    Head().m_colorChooser = [&](const QColor& initial) {
        offered = initial;
        return answer;
    };
    const auto swatch = [&](int id) {
        return Head().findChild<QLabel*>(QStringLiteral("IDC_%1").arg(id))->palette().color(QPalette::Window);
    };
    const auto toColour = [](uint32_t c) {
        return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    };
    const struct {
        int group, button, swatch, index;
    } cases[] = {
        {1, 2461, 2462, kIca1Colour}, {1, 2450, 2451, kTrial1Colour}, {1, 2452, 2453, kChannel1Colour},
        {2, 2461, 2462, kIca2Colour}, {2, 2450, 2451, kTrial2Colour}, {2, 2452, 2453, kChannel2Colour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button + 10000 * c.group);
        Press(Head(), GroupRadio(c.group));
        const uint32_t before = State().trackColours[size_t(c.index)];
        EXPECT_EQ(swatch(c.swatch), toColour(before));
        auto* button = Head().findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(c.button));
        ASSERT_NE(button, nullptr);
        answer.reset();
        button->click();
        EXPECT_EQ(offered, toColour(before));
        EXPECT_EQ(State().trackColours[size_t(c.index)], before);
        answer = QColor(10 * c.index + 5, 200, 30);
        button->click();
        EXPECT_EQ(toColour(State().trackColours[size_t(c.index)]), *answer);
        EXPECT_EQ(swatch(c.swatch), *answer);
    }
    // The trials of the single channel are drawn in the new trial colour of group 1.
    Press(Head(), GroupRadio(1));
    View().RefreshPane();
    const QImage image = View().grab().toImage();
    const PaneGeometry& g = View().Geometry();
    const int y = eeg::kFirstTrackY + eeg::EegTrackSpacingFor(g.CurveHeight, true).advance;
    EXPECT_EQ(QColor(image.pixel(g.LeftMargin + g.CurveWidth - 10, y)),
              toColour(State().trackColours[kTrial1Colour]));
}

// The electrodes a loaded map checks form group 1 without a click: the head-map and component
// commands count them as Validate reads them.
TEST_F(EegImportTest, ElectrodesCheckedByAMapFormGroupOne)
{
    WriteSet();
    ASSERT_TRUE(Import());
    const QString map = QDir(m_dir).filePath(QStringLiteral("head.map"));
    Write(map, "-Nz;-Fp1;+Cz;");
    m_chosen = map;
    Press(Head(), 4);
    EXPECT_EQ(Head().CountGroup(kEegGroup1Colour), 1);
    EXPECT_EQ(Head().CountGroup(kEegGroup2Colour), 0);
    Press(Head(), 1);
    ASSERT_EQ(State().sides[0].selected, 1);
    Head().findChild<QAbstractButton*>(QStringLiteral("IDC_2457"))->click();
    EXPECT_EQ(State().components.size(), 1u);
}

// The similarity map at usual EEG levels: the channels' likeness to a component comes out in a
// narrow band (with smoother signals, above the palette's range, where every cell is white); the map
// spreads the band over the colours, so the lowest value is black, the highest a clear yellow, and
// no cell is white.
TEST_F(EegImportTest, SimilarityMapSpreadsTheValuesOverTheColours)
{
    // Four channels of 3000 samples at 1024 Hz: alpha and theta waves of tens of microvolts in
    // different mixtures, with a little noise.
    Doc().m_nFreqSamplingEEG = 1024;
    const int rows = 3000;
    const double alpha[4] = {20, 5, 12, 1}, theta[4] = {3, 15, 8, 2}, noise[4] = {2, 2, 4, 6};
    const int electrodes[4] = {10, 14, 18, 22};
    uint32_t seed = 12345;
    std::vector<std::pair<int, QString>> group;
    for (int c = 0; c < 4; ++c) {
        QByteArray text;
        for (int t = 0; t < rows; ++t) {
            seed = seed * 1664525u + 1013904223u;
            const double n = (double(seed >> 8) / double(1u << 24)) * 2.0 - 1.0;
            text += QByteArray::number(alpha[c] * std::sin(2 * M_PI * 10.0 * t / 1024.0) +
                                       theta[c] * std::sin(2 * M_PI * 6.0 * t / 1024.0 + c) + noise[c] * n) +
                    '\n';
        }
        const QString name = QStringLiteral("E%1").arg(c + 1);
        Write(EegPath(name + QStringLiteral(".txt")), text);
        group.emplace_back(electrodes[c], name);
    }
    ReadGroups(QStringLiteral("E1.txt"), group);
    ASSERT_EQ(State().traces1.size(), 4u);
    Head().findChild<QAbstractButton*>(QStringLiteral("IDC_2457"))->click();
    ASSERT_TRUE(State().componentsShown);

    // The values as computed, before they are spread.
    ASSERT_TRUE(Doc().m_audio.BuildAnalysisWindows());
    const std::vector<double> window = Doc().m_audio.m_frameWindow;
    Doc().m_audio.ReleaseAnalysisWindows();
    const std::vector<std::vector<double>> channels(State().traces1.begin(), State().traces1.begin() + 4);
    std::vector<int> raw;
    ASSERT_TRUE(eeg::EegSpectralSimilarity(State().components[0], channels, rows, 1000, window, raw));
    ASSERT_EQ(raw.size(), 4u);
    // As they stand, the values would all draw entries of one run of sixteen: a single hue.
    for (int v : raw)
        EXPECT_EQ(std::clamp(v, 0, 255) / 2 / 16, std::clamp(raw[0], 0, 255) / 2 / 16) << v;

    ShowHeadMapSimilarity(Doc(), 1000);
    EXPECT_EQ(Head().m_bSimilarityDone, 1);
    std::vector<int> spread = raw;
    eeg::SpreadSimilarityValues(spread, 4);
    ASSERT_EQ(State().headMapValues, spread);
    EXPECT_EQ(*std::min_element(spread.begin(), spread.end()), 0);
    EXPECT_EQ(*std::max_element(spread.begin(), spread.end()), eeg::kSimilarityTop);

    const QImage map = Head().HeadArea()->grab().toImage();
    for (size_t c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        const eeg::HeadPoint centre = Head().ElectrodeCentres()[size_t(electrodes[c])];
        const QRgb p = map.pixel(centre.x, centre.y);
        const uint32_t colour = uint32_t(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
        EXPECT_EQ(colour, GetSpectroPaletteColor(spread[c]));
        EXPECT_NE(colour, 0xFFFFFFu);
    }

    // Too near the end of the EEG the map keeps its values.
    ShowHeadMapSimilarity(Doc(), rows - 1);
    EXPECT_EQ(State().headMapValues, spread);
}

// "Select all" checks every electrode, and the labelled ones are read after the delay; "Clear"
// unchecks them all and keeps the channels read in the display sound. "2nd set" takes the second
// group off the right channel and puts it back.
TEST_F(EegImportTest, SelectAllAndTheSecondSet)
{
    WriteSet();
    ASSERT_TRUE(Import());
    Head().Label(10)->setText(QStringLiteral("AFz"));
    Head().Label(20)->setText(QStringLiteral("Cz"));
    Head().m_bMapLoaded = 1;
    auto* all = Head().findChild<QAbstractButton*>(QStringLiteral("IDC_2360"));
    auto* second = Head().findChild<QAbstractButton*>(QStringLiteral("IDC_2449"));
    ASSERT_TRUE(all && second);
    EXPECT_EQ(all->text(), QStringLiteral("Select all"));

    all->click();
    EXPECT_EQ(all->text(), QStringLiteral("Clear"));
    EXPECT_EQ(Head().CountGroup(kEegGroup1Colour), eeg::kElectrodeCount);
    EXPECT_TRUE(Head().m_timer.isActive());
    Press(Head(), 1);
    // AFz.txt and Cz.TXT: means 2, 5, 8 and 30, 10, 1.
    EXPECT_EQ(Head().m_anGroup1, (std::vector<int>{0, 1}));
    const std::vector<int16_t> both{6400, 3000, 1800};
    EXPECT_EQ(Sound(), both);

    all->click();
    EXPECT_EQ(all->text(), QStringLiteral("Select all"));
    EXPECT_EQ(Head().CountGroup(kEegGroup1Colour), 0);
    EXPECT_TRUE(Head().m_timer.isActive());
    EXPECT_EQ(Sound(), both);

    // A click that puts an electrode in group 1 sets the same state: the button offers "Clear",
    // and "Match list" keeps its caption.
    auto* match = Head().findChild<QAbstractButton*>(QStringLiteral("IDC_2361"));
    ASSERT_NE(match, nullptr);
    UseElectrode(10, QStringLiteral("AFz"));
    EXPECT_EQ(all->text(), QStringLiteral("Clear"));
    EXPECT_EQ(match->text(), QStringLiteral("Match list"));
    all->click();
    EXPECT_EQ(Head().CountGroup(kEegGroup1Colour), 0);
    EXPECT_EQ(all->text(), QStringLiteral("Select all"));

    // Group 1 AFz, group 2 Cz: the second group on the right channel.
    ReadGroups(QStringLiteral("Fz.txt"), {{10, QStringLiteral("AFz")}}, {{20, QStringLiteral("Cz")}});
    ASSERT_EQ(Doc().m_audio.m_nChannels, 2u);
    const std::vector<int16_t> stereo{800, 12000, 2000, 4000, 3200, 400};
    EXPECT_EQ(Sound(), stereo);
    const struct {
        unsigned channels;
        std::vector<int16_t> sound;
    } presses[] = {{1, {800, 2000, 3200}}, {2, stereo}};
    for (const auto& p : presses) {
        SCOPED_TRACE(p.channels);
        second->click();
        EXPECT_EQ(Doc().m_audio.m_nChannels, p.channels);
        EXPECT_EQ(Sound(), p.sound);
    }
}

// The value and label readouts show the track nearest to the pointer, at the column it points to,
// the value as the track draws it; with the tracks hidden they are empty.
TEST_F(EegImportTest, ValueReadoutsFollowTheTrackUnderThePointer)
{
    ShowCzTrials();
    if (HasFatalFailure())
        return;
    auto* value = Head().findChild<QLineEdit*>(QStringLiteral("IDC_2454"));
    auto* label = Head().findChild<QLineEdit*>(QStringLiteral("IDC_2455"));
    ASSERT_TRUE(value && label);
    View().RefreshPane();
    View().grab();
    const PaneGeometry& g = View().Geometry();
    const eeg::EegTrackSpacing spacing = eeg::EegTrackSpacingFor(g.CurveHeight, true);
    const auto trackY = [&](int trial) { return eeg::kFirstTrackY + (trial + 1) * spacing.advance; };
    const auto move = [&](int x, int y) {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), View().mapToGlobal(QPointF(x, y)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&View(), &e);
    };
    // Cz.TXT, samples by trials: 10 20 60 / -5 5 30 / 0 0 3.
    const int first = g.LeftMargin + 1, last = g.LeftMargin + g.CurveWidth - 10;
    const struct {
        const char* what;
        int x, y;
        const char* value;
        const char* label;
    } cases[] = {
        {"first trial, first sample", first, trackY(0), "10.000", "Cz.TXT Trial 1"},
        {"just below the second trial's line", first, trackY(1) + 2, "20.000", "Cz.TXT Trial 2"},
        {"just above the third trial's line", first, trackY(2) - 2, "60.000", "Cz.TXT Trial 3"},
        {"far below the tracks: the last one", first, g.CurveBottom() - 5, "60.000", "Cz.TXT Trial 3"},
        {"the left margin reads the first column", 2, trackY(1), "20.000", "Cz.TXT Trial 2"},
        {"last sample of the third trial", last, trackY(2), "3.000", "Cz.TXT Trial 3"},
        {"last sample of the second trial", last, trackY(1), "0.000", "Cz.TXT Trial 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        move(c.x, c.y);
        EXPECT_EQ(value->text(), QString::fromLatin1(c.value) + QString::fromUtf8(" µV"));
        EXPECT_EQ(label->text(), QString::fromLatin1(c.label));
    }

    Head().findChild<QAbstractButton*>(QStringLiteral("IDC_2444"))->click();
    View().RefreshPane();
    View().grab();
    move(first + 3, trackY(0));
    EXPECT_TRUE(value->text().isEmpty());
    EXPECT_TRUE(label->text().isEmpty());
}

// The head map at two window sizes: the electrodes move with the area, and every pixel of the map
// inside the head takes the colour of its nearest electrode, found here by brute force.
TEST_F(EegImportTest, HeadMapCellsAreTheNearestElectrodesAtEverySize)
{
    WriteSet();
    ASSERT_TRUE(Import());
    std::vector<int>& values = State().headMapValues;
    values.clear();
    for (int i = 0; i < eeg::kElectrodeCount; ++i) {
        Head().Button(i)->setChecked(true);
        values.push_back(i * 3); // every electrode its own palette entry
    }
    Head().m_bPowerMap = 1;
    Head().UpdateHeadMap();

    const auto check = [&](const QSize& size) {
        SCOPED_TRACE(size.width());
        Head().HeadArea()->resize(size);
        ASSERT_EQ(Head().HeadArea()->size(), size);
        const std::vector<eeg::HeadPoint>& centres = Head().ElectrodeCentres();
        // The electrodes stand at their template positions scaled to the area.
        const eeg::HeadLayout layout = eeg::HeadLayoutFor(size.width(), size.height());
        const eeg::HeadPoint fz =
            layout.Pixel(eeg::kElectrodeSites[14].buttonX, eeg::kElectrodeSites[14].buttonY);
        EXPECT_EQ(Head().Button(14)->pos(), QPoint(fz.x, fz.y));
        const QImage map = Head().HeadArea()->grab().toImage();
        ASSERT_EQ(map.size(), size);
        const auto nearest = [&](int x, int y) {
            long long best = -1;
            int owner = -1;
            for (int i = 0; i < int(centres.size()); ++i) {
                const long long dx = x - centres[size_t(i)].x, dy = y - centres[size_t(i)].y;
                if (best < 0 || dx * dx + dy * dy < best) {
                    best = dx * dx + dy * dy;
                    owner = i;
                }
            }
            return owner;
        };
        int checked = 0, wrong = 0;
        for (int y = 1; y + 1 < size.height(); y += 3)
            for (int x = 1; x + 1 < size.width(); x += 3) {
                // Pixels on a cell boundary or the outline carry the line colour: skip them.
                const int owner = nearest(x, y);
                if (nearest(x + 1, y) != owner || nearest(x, y + 1) != owner || nearest(x - 1, y) != owner ||
                    nearest(x, y - 1) != owner)
                    continue;
                const eeg::HeadEllipse& outline = Head().HeadOutline();
                if (!outline.Contains(x, y) || !outline.Contains(x + 1, y) || !outline.Contains(x, y + 1) ||
                    !outline.Contains(x - 1, y) || !outline.Contains(x, y - 1))
                    continue;
                const QRgb p = map.pixel(x, y);
                const uint32_t colour = uint32_t(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
                ++checked;
                wrong += colour != GetSpectroPaletteColor(values[size_t(owner)]) ? 1 : 0;
            }
        EXPECT_GT(checked, size.width() * size.height() / 30);
        EXPECT_EQ(wrong, 0);
    };
    const QSize usual = Head().HeadArea()->sizeHint();
    check(usual);
    check(QSize(usual.width() * 3 / 2, usual.height() * 3 / 2));
    check(QSize(usual.width() * 3 / 4, usual.height()));
}

// The tracks drawn over the pane, counted and labelled from what the pointer reads: the channel field
// is the first track shown; components are labelled by their number in the component colour.
TEST_F(EegImportTest, TracksAreCountedAndLabelledFromTheChannelField)
{
    ShowFrame(QSize(1600, 1000));
    const int rows = 600;
    std::vector<std::pair<int, QString>> group;
    const int electrodes[5] = {10, 12, 14, 16, 18};
    for (int i = 0; i < 5; ++i) {
        QByteArray text;
        for (int t = 0; t < rows; ++t)
            text +=
                QByteArray::number(10.0 * std::sin(t * 0.05 * (i + 1)) + ((t / (7 + 3 * i)) % 2 ? 4 : -4)) +
                '\n';
        const QString name = QStringLiteral("E%1").arg(i + 1);
        Write(EegPath(name + QStringLiteral(".txt")), text);
        group.emplace_back(electrodes[i], name);
    }
    ReadGroups(QStringLiteral("E1.txt"), group);
    ASSERT_EQ(State().traces1.size(), 5u);
    ShowWholeSound();
    const auto labels = [&] {
        View().RefreshPane();
        (void)View().grab();
        QStringList drawn;
        for (const eeg::EegTrackReadout& track : State().readouts.tracks)
            drawn.append(track.label);
        return drawn;
    };
    EXPECT_EQ(labels(), (QStringList{"E1.txt", "E2.txt", "E3.txt", "E4.txt", "E5.txt"}));
    auto* channel = Head().findChild<QSpinBox*>(QStringLiteral("IDC_2365"));
    ASSERT_NE(channel, nullptr);
    channel->setValue(3);
    EXPECT_EQ(labels(), (QStringList{"E4.txt", "E5.txt"}));

    channel->setValue(0);
    auto* field = Head().findChild<QSpinBox*>(QStringLiteral("IDC_2458"));
    auto* ica = Head().findChild<QAbstractButton*>(QStringLiteral("IDC_2457"));
    ASSERT_TRUE(field && ica);
    field->setValue(4);
    ica->click();
    ASSERT_EQ(State().components.size(), 4u);
    EXPECT_EQ(labels(), (QStringList{"ICA 1", "ICA 2", "ICA 3", "ICA 4"}));
    // The tracks stand H/24 apart, the first one step below the top.
    const eeg::EegTrackSpacing spacing = eeg::EegTrackSpacingFor(View().Geometry().CurveHeight, false);
    ASSERT_EQ(State().readouts.tracks.size(), 4u);
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(State().readouts.tracks[k].y, eeg::kFirstTrackY + int(k + 1) * spacing.advance);
}

// One channel in group 1 brings its trials; a channel of group 2 is drawn after them, not dropped.
TEST_F(EegImportTest, ASecondGroupIsDrawnAfterTheTrialsOfASingleChannel)
{
    ShowFrame(QSize(1600, 1000));
    const int rows = 400;
    QByteArray left, right;
    for (int n = 0; n < rows; ++n)
        for (int t = 0; t < 3; ++t) {
            left += QByteArray::number((t + 1) * std::sin(n * 0.07)) + (t < 2 ? '\t' : '\n');
            right += QByteArray::number(5.0 * std::cos(n * 0.03 * (t + 1))) + (t < 2 ? '\t' : '\n');
        }
    Write(EegPath("L.txt"), left);
    Write(EegPath("R.txt"), right);
    ReadGroups(QStringLiteral("L.txt"), {{10, QStringLiteral("L")}}, {{20, QStringLiteral("R")}});
    ShowWholeSound();
    View().RefreshPane();
    (void)View().grab();
    QStringList drawn;
    for (const eeg::EegTrackReadout& track : State().readouts.tracks)
        drawn.append(track.label);
    ASSERT_GE(drawn.size(), 4) << drawn.join(u'|').toStdString();
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(drawn[t], Doc().m_eegTrialNames.value(t).trimmed());
    EXPECT_EQ(drawn.back(), QStringLiteral("R.txt"));
    // Each track stands below the one before it.
    for (size_t k = 1; k < State().readouts.tracks.size(); ++k)
        EXPECT_GT(State().readouts.tracks[k].y, State().readouts.tracks[k - 1].y);
}

TEST_F(EegImportTest, MissingElectrodeMapOfTheLastSessionIsReported)
{
    WriteSet();
    Doc().m_strElectrode = EegPath("gone.map");
    ASSERT_TRUE(Import());
    EXPECT_TRUE(qv::MessageLog::Messages().contains(
        QStringLiteral("The electrode map %1 could not be read.").arg(EegPath("gone.map"))));
    EXPECT_EQ(Head().m_bMapLoaded, 0);
}

// "Align time scales" of the electrode selection: with the EEG window alone it says that two windows
// are needed; beside a second window, the one showing the longer span takes the shorter span at its
// own rate.
TEST_F(EegImportTest, AlignTimeScalesNeedsTwoWindowsAndGivesTheShorterSpan)
{
    ShowCzTrials();
    ASSERT_FALSE(HasFatalFailure());
    auto* align = Head().findChild<QAbstractButton*>(QStringLiteral("IDC_1181"));
    ASSERT_NE(align, nullptr);
    EXPECT_EQ(align->text(), QStringLiteral("Align time scales"));
    align->click();
    ASSERT_FALSE(qv::MessageLog::Messages().isEmpty());
    EXPECT_EQ(qv::MessageLog::Messages().last(),
              QStringLiteral("You need two windows to apply this function!"));

    // A second window showing two seconds of sound at 11025 Hz.
    const QString path = QDir(m_dir).filePath(QStringLiteral("speech.wav"));
    ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), testkit::Sine(200.0, 2.0, 11025), 11025));
    CSplitFrame* second = m_frame->OpenSplitFrame();
    ASSERT_NE(second, nullptr);
    QString opened = path;
    ASSERT_TRUE(second->GetDocument()->OpenSoundByPath(opened));
    CWaveView& layers2 = *second->GetLayerView();
    layers2.m_nFirstSample = layers2.m_nShownBegin = 0;
    layers2.m_nShownWidth = layers2.m_nShownEnd = 22050;
    uint32_t begin = 0, end = 0;
    ASSERT_TRUE(View().GetDisplayRange(begin, end));
    const double eegSeconds = double(end - begin) / Doc().m_audio.m_nSampleRate;
    ASSERT_LT(eegSeconds, 2.0);
    qv::MessageLog::Clear();
    align->click();
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
    second->GetAnalysisView()->GetDisplayRange(begin, end);
    EXPECT_NEAR(double(end - begin), eegSeconds * 11025, 2.0);
}
