// The EEG folder import on a real document: the folder scan and the dialogs it opens, electrode maps
// and groups read into the display sound, the trial dialog's Remove and Restore, the second list, and
// the texts and maps written back.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

#include "app/ui/quavelon_doc.h"
#include "datafiles/ui/page_transfer.h"
#include "display/spectrogram_colors.h"
#include "eeg/eeg_folder.h"
#include "eeg/head_map.h"
#include "eeg/ui/eeg_channel_selection.h"
#include "eeg/ui/eeg_document.h"
#include "eeg/ui/eeg_electrode_selection.h"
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
    // Names electrode i and checks it.
    void UseElectrode(int i, const QString& label)
    {
        Head().Label(i)->setText(label);
        Head().Button(i)->setChecked(true);
        Head().OnElectrodeClick(1106 + i, Qt::NoModifier);
    }
    // Imports the set and reads the one channel Cz.TXT as group 1 (its trials become the blocks).
    void ReadCzAlone()
    {
        WriteSet();
        ASSERT_TRUE(Import());
        UseElectrode(40, QStringLiteral("Cz"));
        Head().m_bMapLoaded = 1;
        Head().OnValidate();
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
    Head().OnValidate();
    EXPECT_EQ(qv::MessageLog::Messages().last(), QStringLiteral("Error: no electrode map loaded nor defined!"));
    EXPECT_TRUE(Head().m_anGroup1.empty());

    // A map that labels electrode 2 "Fz": its label names Fz.txt and AFz.txt alike.
    const QString map = QDir(m_dir).filePath(QStringLiteral("head.map"));
    Write(map, "-Nz;-Fp1;+Fz;");
    m_chosen = map;
    Head().OnLoadMapping();
    EXPECT_EQ(Doc().m_strElectrode, map);
    EXPECT_EQ(Head().Label(2)->text(), QStringLiteral("Fz"));
    EXPECT_TRUE(Head().Label(3)->text().isEmpty());
    Head().OnValidate();
    EXPECT_EQ(Head().m_anGroup1, (std::vector<int>{0, 2}));
    // Means: AFz 2, 5, 8 and Fz 2, 3, 4; the sound is their mean times 400 at the EEG rate.
    EXPECT_EQ(Doc().m_audio.m_nSampleRate, 500u);
    EXPECT_EQ(Doc().m_audio.m_nChannels, 1u);
    EXPECT_EQ(Sound(), (std::vector<int16_t>{800, 1600, 2400}));
    EXPECT_FALSE(State().trialDialog);
    EXPECT_FALSE(Doc().IsModified());

    // Trial field 2 with two electrodes of group 1: the third column alone.
    Head().m_nTrial = 2;
    Head().OnValidate();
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
    trials.OnRemove();
    EXPECT_EQ(Sound(), (std::vector<int16_t>{16000, 7000, 600}));
    EXPECT_EQ(State().texts[1], QByteArray("20\t60\r\n5\t30\r\n0\t3\r\n"));
    ASSERT_EQ(trials.List()->count(), 2);
    EXPECT_EQ(trials.List()->item(0)->text(), QStringLiteral(" Cz.TXT Trial 1"));
    trials.List()->setCurrentRow(1);
    trials.OnRemove();
    EXPECT_EQ(Sound(), (std::vector<int16_t>{8000, 2000, 0}));
    // Without a current trial Remove does nothing.
    trials.List()->clearSelection();
    trials.List()->setCurrentRow(-1);
    trials.OnRemove();
    EXPECT_EQ(Doc().m_nEegRows, 1);

    trials.OnRestore();
    EXPECT_EQ(Sound(), original);
    EXPECT_EQ(trials.List()->count(), 3);
    EXPECT_EQ(State().texts[1], QByteArray("10\t20\t60\r\n\r\n-5\t5\t30\r\n0\t0\t3\r\n"));

    // The channel combo relabels the trials; the document's names follow.
    trials.OnChannelChange(2);
    EXPECT_EQ(trials.List()->item(2)->text(), QStringLiteral(" Fz.txt Trial 3"));
    EXPECT_EQ(Doc().m_eegTrialNames, trials.m_astrTrial);

    // A second electrode in group 1 closes the trial dialog.
    UseElectrode(41, QStringLiteral("AFz"));
    Head().OnValidate();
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
    list1.OnValidate();
    EXPECT_EQ(list1.m_anSelection, std::vector<int>{2});
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, frames);

    // "List 2" reads at once; with the second set shown it is the right channel.
    State().twoChannels = true;
    CSelectionEEG& list2 = *State().list2;
    list2.List()->item(0)->setSelected(true);
    list2.OnValidate();
    EXPECT_EQ(State().sides[1].selection, std::vector<int>{0});
    EXPECT_EQ(Doc().m_audio.m_nChannels, 2u);
    EXPECT_EQ(Sound(), (std::vector<int16_t>{0, 800, 0, 2000, 0, 3200}));

    // Select all, then clearing it redisplays list 2 silent until it is read again.
    list2.m_checkSelectAll->setChecked(true);
    list2.OnSelectAll();
    EXPECT_EQ(list2.List()->selectedItems().size(), 4);
    EXPECT_EQ(list2.m_checkSelectAll->text(), QStringLiteral("Clear"));
    list2.m_checkSelectAll->setChecked(false);
    list2.OnSelectAll();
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
    Head().OnSaveMapping();
    QFile saved(map);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().startsWith("+Fz;- ;- ;"));
    EXPECT_EQ(Doc().m_strElectrode, map);
    Head().OnClearNames();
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
    WriteSet();
    auto* page = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
    ASSERT_NE(page, nullptr);
    page->EnsureCreated();
    auto* button = page->findChild<QAbstractButton*>(QStringLiteral("IDC_1688"));
    ASSERT_NE(button, nullptr);
    m_chosen = EegPath("Fz.txt");
    button->click();
    EXPECT_EQ(Doc().m_eegChannelNames.size(), 4);
    ASSERT_TRUE(State().head);
    EXPECT_TRUE(State().head->isVisible());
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
    m_chosen = EegPath("A.txt");
    ASSERT_TRUE(ImportEegFolder(Doc(), true));
    UseElectrode(10, QStringLiteral("A"));
    UseElectrode(20, QStringLiteral("B"));
    Head().m_bMapLoaded = 1;
    Head().OnValidate();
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
