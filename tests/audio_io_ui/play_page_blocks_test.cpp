// The Play page's block table: blocks copied from the sound, pasted back, deleted, and written to
// and read from block table files with their block wave file.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QSlider>
#include <QTableWidget>
#include <QThread>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

#include "app/macro_text.h"
#include "app/main_frame_edits.h"
#include "app/media_loading.h"
#include "app/time_format.h"
#include "app/ui/active_panes.h"
#include "app/ui/app_commands.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/splash.h"
#include "app/ui/split_frame.h"
#include "audio_io/block_file.h"
#include "audio_io/playback_engine.h"
#include "audio_io/ui/document_playback.h"
#include "audio_io/ui/page_avi.h"
#include "audio_io/ui/page_play.h"
#include "audio_io/ui/pane_range.h"
#include "datafiles/ui/page_transfer.h"
#include "display/ui/analysis_pane.h"
#include "layers/segment_rules.h"
#include "layers/ui/layers_register.h"
#include "layers/ui/layer_pane.h"
#include "platform/excel_dispatch.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/wave_device.h"
#include "tests/common/signal_kit.h"

class PlayPageBlocksTest : public ::testing::Test {
protected:
    static constexpr int kRate = 8000;

    void SetUp() override
    {
        CSplashWnd::EnableSplash(false);
        qv::MessageLog::Clear();
        qv::MessageLog::StartRecording();
        m_dir = QString::fromStdString(testkit::TempDir());
        qv::SelectOutputDevice(QStringLiteral("file:") + QDir(m_dir).filePath(QStringLiteral("played.wav")));
        m_frame = std::make_unique<CMainFrame>(QRect(0, 0, 1600, 1000));
        m_frame->show();
        m_split = m_frame->OpenSplitFrame();
        ASSERT_NE(m_split, nullptr);
        // What the file device receives is compared with the sound: full output volume.
        if (auto* play = m_frame->GetPageAs<CPagePlay>(PAGE_PLAY))
            play->SetVolume(100);
        QApplication::processEvents();
        const QString path = QDir(m_dir).filePath(QStringLiteral("sound.wav"));
        ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), testkit::Sine(317.0, 1.0, kRate), kRate));
        QString open = path;
        ASSERT_TRUE(Doc().OpenSoundByPath(open));
        Layers().SetDisplayRange(0, kRate);
        m_frame->SetActivePage(PAGE_PLAY);
        QApplication::processEvents();
        m_page = m_frame->GetPageAs<CPagePlay>(PAGE_PLAY);
        ASSERT_NE(m_page, nullptr);
        ASSERT_NE(m_page->BlockList(), nullptr);
        m_page->ResetBlockTable();
    }
    void TearDown() override
    {
        if (m_frame)
            for (CSplitFrame* split : m_frame->SplitFrames())
                if (split->GetDocument())
                    split->GetDocument()->SetModifiedFlag(FALSE);
        m_frame.reset();
        qv::SetOutputVolume(qv::kFullOutputVolume);
        QApplication::processEvents();
        qv::SelectOutputDevice(QString());
        // The test main records message boxes for the whole run: a box shown by a later suite
        // must not become a modal dialog that waits for a click.
        qv::MessageLog::Clear();
    }

    CQuavelonDoc& Doc() { return *m_split->GetDocument(); }
    CQuavelonView& View() { return *m_split->GetAnalysisView(); }
    CWaveView& Layers() { return *m_split->GetLayerView(); }
    CMainFrameEdits& Edits() { return *m_frame; }
    // "Copy" (158) of the Blocks group.
    void CopyBlock()
    {
        auto* copy = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_158"));
        ASSERT_NE(copy, nullptr);
        copy->click();
    }
    // The frame's command `id` as its menu entry runs it.
    void Trigger(int id)
    {
        auto* action = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(id));
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
    }

    // Selects about [begin, end) in the lower pane; returns the range the page reads from it.
    void Select(uint32_t begin, uint32_t end, uint32_t& b, uint32_t& e)
    {
        Layers().m_bSelectionActive = 1;
        Layers().m_nSelectLeft = Layers().LeftMargin();
        Layers().m_nSelectRight = Layers().LeftMargin() + 1;
        Layers().MoveSelection(int(begin), int(end), 0);
        View().m_bSelectionActive = 1;
        int ib = 0, ie = 0;
        View().GetSelectionSamples(ib, ie);
        ASSERT_LT(ib, ie);
        b = uint32_t(ib);
        e = uint32_t(ie);
    }

    std::vector<uint16_t> SoundWords(uint32_t begin, uint32_t end)
    {
        const auto* s = reinterpret_cast<const uint16_t*>(Doc().m_audio.Samples());
        return std::vector<uint16_t>(s + begin, s + end);
    }

    QString Cell(int row, int column) { return m_page->BlockList()->item(row, column)->text(); }

    QString m_dir;
    std::unique_ptr<CMainFrame> m_frame;
    CSplitFrame* m_split = nullptr;
    CPagePlay* m_page = nullptr;
};

TEST_F(PlayPageBlocksTest, CopyFillsTheFreeRowAndPasteWritesTheBlockBack)
{
    // Copy without a selected row fills the first free row; with one, that row.
    uint32_t b1 = 0, e1 = 0, b2 = 0, e2 = 0;
    Select(1000, 2000, b1, e1);
    m_page->SelectBlockRow(-1);
    CopyBlock();
    Select(5000, 5400, b2, e2);
    m_page->SelectBlockRow(-1);
    CopyBlock();
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join('|').toStdString();

    struct Row {
        int row;
        uint32_t begin, end;
    };
    for (const Row r : {Row{0, b1, e1}, Row{1, b2, e2}}) {
        SCOPED_TRACE(r.row);
        const BLOCKNAME& block = Edits().m_blocks[r.row];
        EXPECT_EQ(block.Name, QStringLiteral("Block%1").arg(r.row + 1));
        EXPECT_EQ(Cell(r.row, 0), block.Name);
        // Differential: the positions are relative to the block.
        EXPECT_EQ(block.StartIndex, 0);
        EXPECT_EQ(block.EndIndex, int(r.end - r.begin));
        EXPECT_EQ(Cell(r.row, 2), QStringLiteral("0.000 s"));
        EXPECT_EQ(Cell(r.row, 4), QStringLiteral("M"));
        EXPECT_EQ(Edits().m_blockWords[r.row], SoundWords(r.begin, r.end));
    }
    EXPECT_EQ(Cell(2, 0), QStringLiteral("..."));

    // Paste the first block over a selection of another length: the sound grows by the difference
    // and holds the block where the selection began.
    const std::vector<uint16_t> block = Edits().m_blockWords[0];
    const uint32_t frames = Doc().m_audio.m_nValidFrames;
    uint32_t b = 0, e = 0;
    Select(6000, 6100, b, e);
    m_page->SelectBlockRow(0);
    m_page->PasteBlock();
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, frames - (e - b) + block.size());
    EXPECT_EQ(SoundWords(b, b + uint32_t(block.size())), block);
}

TEST_F(PlayPageBlocksTest, DeleteMovesTheLaterBlocksUpWithTheirSamples)
{
    uint32_t b = 0, e = 0;
    const uint32_t starts[] = {500, 2500, 4500};
    std::vector<std::vector<uint16_t>> samples;
    for (uint32_t start : starts) {
        Select(start, start + 300 + start / 10, b, e);
        m_page->SelectBlockRow(-1);
        CopyBlock();
        samples.push_back(SoundWords(b, e));
    }
    m_page->SelectBlockRow(0);
    m_page->DeleteBlock();
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Edits().m_blocks[row].ID, row + 1);
        EXPECT_EQ(Edits().m_blockWords[row], samples[row + 1]);
        EXPECT_EQ(Cell(row, 1), QString::number(row + 1));
    }
    EXPECT_EQ(Edits().m_blocks[2].StartIndex, Edits().m_blocks[2].EndIndex);
    EXPECT_EQ(Cell(2, 0), QStringLiteral("..."));

    // Without a selected row the block commands say so and change nothing.
    m_page->SelectBlockRow(-1);
    m_page->DeleteBlock();
    m_page->PasteBlock();
    EXPECT_EQ(qv::MessageLog::Messages(),
              QStringList({QStringLiteral("No block selected in the block list!"),
                           QStringLiteral("No block selected in the block list!")}));
    EXPECT_EQ(Edits().m_blockWords[0], samples[1]);
}

TEST_F(PlayPageBlocksTest, BlockFileRoundTripsThroughThePage)
{
    uint32_t b = 0, e = 0;
    std::vector<std::vector<uint16_t>> samples;
    for (uint32_t start : {1200u, 3300u}) {
        Select(start, start + 700, b, e);
        m_page->SelectBlockRow(-1);
        CopyBlock();
        samples.push_back(SoundWords(b, e));
    }
    const std::vector<BLOCKNAME> before(Edits().m_blocks.begin(), Edits().m_blocks.begin() + 2);
    const QString path = QDir(m_dir).filePath(QStringLiteral("table.blk"));
    ASSERT_TRUE(m_page->SaveBlockFile(path));
    EXPECT_TRUE(QFile::exists(QDir(m_dir).filePath(QStringLiteral("table.wav"))));

    m_page->ResetBlockTable();
    for (auto& a : Edits().m_blockWords)
        a.clear();
    ASSERT_TRUE(m_page->LoadBlockFile(path));
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join('|').toStdString();
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const BLOCKNAME& got = Edits().m_blocks[row];
        EXPECT_EQ(got.Name, before[row].Name);
        EXPECT_EQ(got.ID, before[row].ID);
        EXPECT_EQ(got.EndIndex - got.StartIndex, before[row].EndIndex - before[row].StartIndex);
        EXPECT_EQ(got.Freq, kRate);
        EXPECT_EQ(Edits().m_blockWords[row], samples[row]);
        EXPECT_EQ(Cell(row, 0), before[row].Name);
    }
    EXPECT_EQ(Edits().m_blocks[2].StartIndex, Edits().m_blocks[2].EndIndex);
}

TEST_F(PlayPageBlocksTest, ABrokenBlockFileLeavesTheTableAsItWas)
{
    uint32_t b = 0, e = 0;
    Select(1000, 1800, b, e);
    CopyBlock();
    const BLOCKNAME kept = Edits().m_blocks[0];
    const std::vector<uint16_t> keptSamples = Edits().m_blockWords[0];

    const QString header = QStringLiteral("<Quavelux  Block table creationDate=x>\r\n\r\n");
    struct Case {
        const char* name;
        const char* file; // null: the file does not exist
        QString text;
    };
    const Case cases[] = {
        {"missing file", nullptr, QString()},
        {"not a block table", "junk.blk", QStringLiteral("hello, this is no table")},
        {"end before start", "reversed.blk",
         header + QStringLiteral("<Block>\r\n\t<ID>1</ID>\r\n\t<Name>X</Name>\r\n\t<StartIndex>900</StartIndex>\r\n"
                                 "\t<EndIndex>100</EndIndex>\r\n\t<BlockType>WordBlock</BlockType>\r\n"
                                 "\t<Freq>8000</Freq>\r\n\t<NbByte>2</NbByte>\r\n\t<NbChannel>1</NbChannel>\r\n"
                                 "</Block>\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv::MessageLog::Clear();
        QString path = QDir(m_dir).filePath(QStringLiteral("absent.blk"));
        if (c.file) {
            path = QDir(m_dir).filePath(QString::fromLatin1(c.file));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.text.toLatin1());
        }
        EXPECT_FALSE(m_page->LoadBlockFile(path));
        EXPECT_EQ(qv::MessageLog::Messages().size(), 1);
        EXPECT_EQ(Edits().m_blocks[0].Name, kept.Name);
        EXPECT_EQ(Edits().m_blocks[0].EndIndex, kept.EndIndex);
        EXPECT_EQ(Edits().m_blockWords[0], keptSamples);
        EXPECT_EQ(Cell(0, 0), kept.Name);
    }

    // A block wave file shorter than the table needs: the table loads, the samples stay.
    const QString path = QDir(m_dir).filePath(QStringLiteral("short.blk"));
    ASSERT_TRUE(m_page->SaveBlockFile(path));
    const QString wave = QDir(m_dir).filePath(QStringLiteral("short.wav"));
    ASSERT_TRUE(testkit::WriteWave16(wave.toStdString(), testkit::Sine(100.0, 0.01, kRate), kRate));
    qv::MessageLog::Clear();
    EXPECT_TRUE(m_page->LoadBlockFile(path));
    EXPECT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_EQ(Edits().m_blockWords[0], keptSamples);
}

TEST_F(PlayPageBlocksTest, PlayChannelsNeverBothOff)
{
    struct Case {
        bool fromLeft, fromRight, left, right;
        bool wantLeft, wantRight;
    };
    const Case cases[] = {
        {true, false, false, false, false, true}, // unchecking L when R is off checks R
        {false, true, false, false, true, false}, // unchecking R when L is off checks L
        {true, true, false, true, false, true},
        {true, true, true, false, true, false},
    };
    for (const Case& c : cases) {
        m_page->SetPlayChannels(c.fromLeft, c.fromRight);
        m_page->SetPlayChannels(c.left, c.right);
        EXPECT_EQ(m_page->PlayLeft(), c.wantLeft);
        EXPECT_EQ(m_page->PlayRight(), c.wantRight);
    }
    m_page->SetVolume(130);
    EXPECT_EQ(m_page->m_nVolume, 100);
    m_page->SetVolume(40);
    EXPECT_EQ(m_page->LabelText("IDC_1096"), QStringLiteral("40"));
}

TEST_F(PlayPageBlocksTest, VolumeAndChannelsSetTheOutputVolume)
{
    struct Case {
        int volume;
        bool left, right;
        uint32_t expected; // left level in the low word, right in the high word
    };
    const Case cases[] = {
        {100, true, true, 0xFFFFFFFFu},
        {50, true, true, (32767u << 16) | 32767u},
        {50, true, false, 32767u},
        {70, false, true, uint32_t(70 * 0xFFFF / 100) << 16},
        {0, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        m_page->CheckBothChannels();
        m_page->SetPlayChannels(c.left, c.right);
        // The slider runs upside down: position = 100 - volume.
        auto* slider = m_page->findChild<QSlider*>(QStringLiteral("IDC_143"));
        ASSERT_NE(slider, nullptr);
        slider->setValue(100 - c.volume);
        m_page->ApplyVolume();
        EXPECT_EQ(m_page->m_nVolume, c.volume);
        EXPECT_EQ(qv::GetOutputVolume(), c.expected);
    }
    m_page->CheckBothChannels();
    EXPECT_TRUE(m_page->PlayLeft() && m_page->PlayRight());
    m_page->SetVolume(100);
    m_page->ApplyVolume();
    EXPECT_EQ(qv::GetOutputVolume(), qv::kFullOutputVolume);
}

TEST_F(PlayPageBlocksTest, SpeedControlsAndSlowPlaybackOfTheSelection)
{
    auto* check = m_page->findChild<QCheckBox*>(QStringLiteral("IDC_1664"));
    auto* edit = m_page->findChild<QLineEdit*>(QStringLiteral("IDC_1941"));
    auto* slider = m_page->findChild<QSlider*>(QStringLiteral("IDC_1940"));
    ASSERT_TRUE(check && edit && slider);
    m_page->SetSlow(true);
    struct Case {
        int asked, speed;
        const char* caption;
    };
    const Case cases[] = {{50, 50, "Slow"}, {100, 100, "Normal"}, {250, 250, "Fast"}, {5, 15, "Slow"},
                          {900, 400, "Fast"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        slider->setValue(c.asked);
        m_page->SetSpeed(c.asked);
        EXPECT_EQ(Doc().m_audio.m_nSpeed, c.speed);
        EXPECT_EQ(check->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(edit->text(), QStringLiteral("Speed %1.%").arg(c.speed));
        EXPECT_EQ(slider->value(), c.speed);
    }
    EXPECT_TRUE(slider->isEnabled());

    // Half speed plays the selection twice as long into the file device (resynthesised, 16-bit mono,
    // within a grain of the exact length).
    const QString played = QDir(m_dir).filePath(QStringLiteral("played.wav"));
    const auto framesPlayed = [&] { return double(QFile(played).size() - 44) / 2.0; };
    const auto nearLength = [](double frames) { return 0.03 * frames + 150.0; };
    QFile::remove(played);
    uint32_t b = 0, e = 0;
    Select(2000, 3000, b, e);
    m_page->SetSpeed(50);
    m_page->PlaySlowCommand();
    EXPECT_NEAR(framesPlayed(), double(e - b) * 2, nearLength(double(e - b) * 2));

    // "100" gives normal speed with the slow switch off, and the controls are off with it.
    m_page->findChild<QPushButton*>(QStringLiteral("IDC_2258"))->click();
    EXPECT_EQ(Doc().m_audio.m_nSpeed, 100);
    EXPECT_EQ(Doc().m_bSlowPlayback, 0);
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(slider->isEnabled());
    QFile::remove(played);
    m_page->PlaySlowCommand();
    EXPECT_EQ(QFile(played).size(), 44 + qint64(e - b) * 2);

    // A playback the label editor interrupted goes on from where it stopped at another speed; at
    // the normal speed, and from outside the range, the range plays whole.
    CPlaybackEngine& engine = CDocumentPlayback::For(&Doc())->Engine();
    struct Resume {
        int speed;
        uint32_t position;
        qint64 bytes;
    };
    const Resume resumes[] = {
        {50, b + 400, qint64(e - b - 400) * 2 * 2},
        {100, b + 400, qint64(e - b) * 2},
        {50, e + 10, qint64(e - b) * 2 * 2},
    };
    for (const Resume& r : resumes) {
        SCOPED_TRACE(r.speed);
        m_page->SetSlow(r.speed != 100);
        m_page->SetSpeed(r.speed);
        engine.m_bResume = true;
        engine.m_nResumePosition = r.position;
        QFile::remove(played);
        m_page->PlaySlowCommand();
        if (r.speed == 100)
            EXPECT_EQ(QFile(played).size(), 44 + r.bytes);
        else
            EXPECT_NEAR(framesPlayed(), double(r.bytes) / 2, nearLength(double(r.bytes) / 2));
    }
}

TEST_F(PlayPageBlocksTest, FormatAndScreenLabelsFollowTheSoundAndThePanes)
{
    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    EXPECT_EQ(m_page->LabelText("IDC_139"), QStringLiteral("Mono"));
    EXPECT_EQ(m_page->LabelText("IDC_1095"), QStringLiteral("16 bits"));
    EXPECT_EQ(m_page->LabelText("IDC_140"), QStringLiteral("8000 Hz"));
    // The screen labels follow the lower pane while the page is shown.
    Layers().SetDisplayRange(2000, 6000);
    const uint32_t first = Layers().m_nFirstSample, width = Layers().m_nShownWidth;
    auto seconds = [](uint32_t frames) {
        return QStringLiteral("%1.%2 s").arg(frames / kRate).arg(frames % kRate * 1000 / kRate, 3, 10, QLatin1Char('0'));
    };
    for (int i = 0; i < 20 && m_page->LabelText("IDC_147") != seconds(first); ++i) {
        QApplication::processEvents();
        QThread::msleep(30);
    }
    EXPECT_EQ(m_page->LabelText("IDC_147"), seconds(first));
    EXPECT_EQ(m_page->LabelText("IDC_148"), seconds(width));
    EXPECT_EQ(m_page->LabelText("IDC_149"), seconds(first + width));
    // The cursor label: a position counted from the lower pane's first sample, or from an offset.
    m_page->ShowCursorTimeAt(4000);
    EXPECT_EQ(m_page->CursorTimeText(), seconds(first + 4000));
    m_page->ShowCursorTimeNavigation(800, 8000);
    EXPECT_EQ(m_page->CursorTimeText(), QStringLiteral("1.100 s"));

    // A new, empty document in front: the page shows its format and times, not the first one's;
    // the first one in front again brings its own back.
    const QString duration = m_page->LabelText("IDC_154");
    CSplitFrame* second = m_frame->OpenSplitFrame();
    ASSERT_NE(second, nullptr);
    QApplication::processEvents();
    ASSERT_EQ(GetActiveQuavelonDoc(), second->GetDocument());
    EXPECT_NE(m_page->LabelText("IDC_140"), QStringLiteral("8000 Hz"));
    EXPECT_NE(m_page->LabelText("IDC_154"), duration);
    EXPECT_EQ(m_page->LabelText("IDC_147"), seconds(0));
    m_frame->MdiArea()->setActiveSubWindow(m_split);
    QApplication::processEvents();
    EXPECT_EQ(m_page->LabelText("IDC_140"), QStringLiteral("8000 Hz"));
    EXPECT_EQ(m_page->LabelText("IDC_154"), duration);
    second->GetDocument()->SetModifiedFlag(FALSE);
}

TEST_F(PlayPageBlocksTest, BufferLineShowsTheWholeSoundAndFollowsADeletion)
{
    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    auto seconds = [](uint32_t frames) {
        return QStringLiteral("%1.%2 s")
            .arg(frames / kRate)
            .arg(frames % kRate * 1000 / kRate, 3, 10, QLatin1Char('0'));
    };
    auto waitFor = [&](const char* label, const QString& text) {
        for (int i = 0; i < 40 && m_page->LabelText(label) != text; ++i) {
            QApplication::processEvents();
            QThread::msleep(25);
        }
    };
    uint32_t b = 0, e = 0;
    Select(2000, 4000, b, e);
    // The analysis pane publishing its selection leaves the buffer line with the whole sound.
    View().NotifySelection();
    QApplication::processEvents();
    EXPECT_EQ(m_page->LabelText("IDC_151"), seconds(0));
    EXPECT_EQ(m_page->LabelText("IDC_157"), seconds(kRate));
    EXPECT_EQ(m_page->LabelText("IDC_160"), seconds(kRate));

    // Deleting the selected sound shortens the duration and the buffer shown.
    Trigger(ID_EDIT_SAMPLES_DELETE);
    const uint32_t left = Doc().m_audio.m_nValidFrames;
    ASSERT_EQ(left, kRate - (e - b));
    const QString duration = CQuavelonDoc::FormatLongDuration(CQuavelonDoc::SampleToMilliseconds(left, kRate),
                                                              Doc().m_bClockTime != 0);
    waitFor("IDC_154", duration);
    EXPECT_EQ(m_page->LabelText("IDC_154"), duration);
    EXPECT_EQ(m_page->LabelText("IDC_157"), seconds(left));
    EXPECT_EQ(m_page->LabelText("IDC_160"), seconds(left));
}

TEST_F(PlayPageBlocksTest, CutMovesTheLaterSegmentsAndUndoBringsEverythingBack)
{
    auto segment = [](const char* text, const char* start, const char* end) {
        return MakeSegment(0, QString::fromLatin1(text), QString::fromLatin1(start), QString::fromLatin1(end),
                           QStringLiteral("M"));
    };
    CLayerTable& layer = Doc().m_audio.LayerTables[0];
    layer.Add(segment("before", "0.000", "0.100"));
    layer.Add(segment("after", "0.500", "0.600"));
    const std::vector<uint16_t> sound = SoundWords(0, Doc().m_audio.m_nValidFrames);
    uint32_t b = 0, e = 0;
    Select(1000, 2600, b, e);
    const double cutSeconds = double(e - b) / kRate;
    m_page->SelectBlockRow(-1);
    m_page->CutBlock();
    ASSERT_EQ(Doc().m_audio.m_nValidFrames, sound.size() - (e - b));
    EXPECT_EQ(layer[0].start, QStringLiteral("0.000"));
    EXPECT_EQ(layer[1].text, QStringLiteral("after"));
    EXPECT_NEAR(ReadDecimalNumber(layer[1].start), 0.5 - cutSeconds, 0.002);
    EXPECT_NEAR(ReadDecimalNumber(layer[1].end), 0.6 - cutSeconds, 0.002);

    // Undo brings back the sound and the segment's times.
    m_page->findChild<QPushButton*>(QStringLiteral("IDC_168"))->click();
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, sound.size());
    EXPECT_EQ(SoundWords(0, Doc().m_audio.m_nValidFrames), sound);
    EXPECT_EQ(layer[1].start, QStringLiteral("0.500"));

    // Pasting the block over a shorter selection before the segment moves it by the difference.
    uint32_t pb = 0, pe = 0;
    Select(1000, 1400, pb, pe);
    const double grow = double(Edits().BlockLength(0)) - double(pe - pb);
    m_page->SelectBlockRow(0);
    m_page->PasteBlock();
    EXPECT_NEAR(ReadDecimalNumber(layer[1].start), 0.5 + grow / kRate, 0.002);
    EXPECT_EQ(layer[0].start, QStringLiteral("0.000"));
}

// A Mask with a block that is refused (no block chosen) changes nothing, not even the undo copy of
// the edit before it: the Play page's Undo and Edit > Undo both bring back the sound as it was before
// the sine.
TEST_F(PlayPageBlocksTest, RefusedBlockMaskKeepsTheUndoOfTheEditBefore)
{
    const std::vector<uint16_t> sound = SoundWords(0, Doc().m_audio.m_nValidFrames);
    const auto undoButton = [this] { m_page->findChild<QPushButton*>(QStringLiteral("IDC_168"))->click(); };
    const auto editUndo = [this] {
        auto* action = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_EDIT_SAMPLES_UNDO));
        ASSERT_NE(action, nullptr);
        action->trigger();
    };
    for (const auto& [what, undo] : {std::pair<const char*, std::function<void()>>{"Undo button", undoButton},
                                     std::pair<const char*, std::function<void()>>{"Edit > Undo", editUndo}}) {
        SCOPED_TRACE(what);
        uint32_t b = 0, e = 0;
        Select(2000, 3000, b, e);
        m_page->findChild<QPushButton*>(QStringLiteral("IDC_169"))->click();
        ASSERT_NE(SoundWords(b, e), std::vector<uint16_t>(sound.begin() + b, sound.begin() + e));
        const std::vector<uint16_t> sine = SoundWords(0, Doc().m_audio.m_nValidFrames);
        qv::MessageLog::Clear();
        m_page->SelectBlockRow(-1);
        m_page->findChild<QPushButton*>(QStringLiteral("IDC_173"))->click();
        EXPECT_EQ(qv::MessageLog::Messages(), QStringList{QStringLiteral("No mask selected in the block list!")});
        EXPECT_EQ(SoundWords(0, Doc().m_audio.m_nValidFrames), sine);
        undo();
        QApplication::processEvents();
        EXPECT_EQ(SoundWords(0, Doc().m_audio.m_nValidFrames), sound);
    }
}

TEST_F(PlayPageBlocksTest, ColumnSortRangeAndPlacedSegment)
{
    uint32_t b = 0, e = 0;
    const uint32_t lengths[] = {300, 900, 600};
    for (uint32_t length : lengths) {
        Select(1000, 1000 + length, b, e);
        m_page->SelectBlockRow(-1);
        CopyBlock();
    }
    std::vector<std::vector<uint16_t>> samples(Edits().m_blockWords.begin(), Edits().m_blockWords.begin() + 3);
    // End column, largest first: the rows and their samples follow.
    m_page->SortBlocksByColumn(3);
    const int order[] = {1, 2, 0};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Edits().m_blockWords[row], samples[order[row]]);
        EXPECT_EQ(Cell(row, 0), QStringLiteral("Block%1").arg(order[row] + 1));
    }
    EXPECT_EQ(Cell(3, 0), QStringLiteral("..."));
    // Name column, as text, largest first.
    m_page->SortBlocksByColumn(0);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("Block3"));

    m_page->SelectBlockRow(0);
    uint32_t start = 1, end = 0;
    ASSERT_TRUE(m_page->GetSelectedBlockRange(start, end));
    EXPECT_EQ(start, 0u);
    EXPECT_NEAR(double(end), 600.0, 8.0);
    m_page->SelectBlockRow(-1);
    EXPECT_FALSE(m_page->GetSelectedBlockRange(start, end));

    // Place puts the block at the place position with a segment named after it.
    m_page->SelectBlockRow(0);
    m_page->m_nPlacePosition = 800;
    m_page->PlaceBlock();
    const CLayerTable& layer = Doc().m_audio.LayerTables[0];
    ASSERT_EQ(layer.GetSize(), 1);
    EXPECT_EQ(layer[0].text, QStringLiteral("Block3"));
    EXPECT_EQ(layer[0].start, QStringLiteral("0.100"));
    EXPECT_EQ(layer[0].tag, QStringLiteral("M"));
    EXPECT_EQ(m_page->m_nPlacePosition, 800u + uint32_t(Edits().BlockLength(0)));
}

TEST_F(PlayPageBlocksTest, PlaceReplacesTheStretchAtThePlacePositionAndShowsIt)
{
    uint32_t b = 0, e = 0;
    Select(1000, 1400, b, e);
    m_page->SelectBlockRow(-1);
    CopyBlock();
    const std::vector<uint16_t> block = Edits().m_blockWords[0];
    ASSERT_FALSE(block.empty());
    const uint32_t length = uint32_t(block.size());
    Layers().ClearSelection();
    View().ClearSelection();
    struct Case {
        const char* name;
        uint32_t shownFirst, shownWidth; // the lower pane before Place
        uint32_t position;
    };
    const Case cases[] = {
        {"inside the shown range", 0, kRate, 2000},
        {"after the shown range: the panes move to it first", 0, 2000, 5000},
        {"running past the end: the sound grows", 0, kRate, kRate - 200},
    };
    int placed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowExactLowerRange(&Layers(), c.shownFirst, c.shownWidth);
        ASSERT_EQ(Layers().m_nShownWidth, c.shownWidth);
        const uint32_t frames = Doc().m_audio.m_nValidFrames;
        const std::vector<uint16_t> before = SoundWords(0, frames);
        m_page->m_nPlacePosition = c.position;
        m_page->SelectBlockRow(0);
        m_page->PlaceBlock();
        ++placed;
        const uint32_t end = c.position + length;
        ASSERT_EQ(Doc().m_audio.m_nValidFrames, std::max(frames, end));
        EXPECT_EQ(SoundWords(c.position, end), block);
        EXPECT_EQ(SoundWords(0, c.position), std::vector<uint16_t>(before.begin(), before.begin() + c.position));
        if (end < frames)
            EXPECT_EQ(SoundWords(end, frames), std::vector<uint16_t>(before.begin() + end, before.end()));
        // The placed stretch is shown and selected in the analysis pane.
        EXPECT_TRUE(View().HasPaneSelection());
        EXPECT_EQ(View().m_nSelectionBegin, c.position);
        EXPECT_EQ(View().m_nSelectionEnd, end);
        EXPECT_LE(Layers().m_nShownBegin, c.position);
        EXPECT_GE(Layers().m_nShownEnd, end);
        EXPECT_EQ(m_page->m_nPlacePosition, end);
        const CLayerTable& layer = Doc().m_audio.LayerTables[0];
        ASSERT_EQ(layer.GetSize(), placed);
        bool named = false;
        for (int i = 0; i < layer.GetSize(); ++i)
            named |= layer[i].text == u"Block1" && layer[i].tag == u"M" &&
                     std::abs(ReadDecimalNumber(layer[i].start) - double(c.position) / kRate) < 0.002;
        EXPECT_TRUE(named);
    }
    EXPECT_TRUE(Doc().IsModified());
}

TEST_F(PlayPageBlocksTest, TheDocumentsCutAndPasteWorkOnBlocksWhileThePageIsInFront)
{
    uint32_t b = 0, e = 0;
    Select(1000, 1800, b, e);
    m_page->SelectBlockRow(-1);
    const uint32_t frames = Doc().m_audio.m_nValidFrames;
    const std::vector<uint16_t> cut = SoundWords(b, e);
    ASSERT_EQ(m_frame->GetActivePageIndex(), PAGE_PLAY);
    Trigger(ID_EDIT_SEGMENT_CUT);
    ASSERT_EQ(Doc().m_audio.m_nValidFrames, frames - (e - b));
    EXPECT_EQ(Edits().m_blockWords[0], cut);

    uint32_t pb = 0, pe = 0;
    Select(3000, 3300, pb, pe);
    m_page->SelectBlockRow(0);
    Trigger(ID_EDIT_SEGMENT_PASTE);
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, frames - (pe - pb));
    EXPECT_EQ(SoundWords(pb, pb + uint32_t(cut.size())), cut);
}

TEST_F(PlayPageBlocksTest, PlaybackStepsRecordedUnderTheRecordKeyReplay)
{
    // The block playback of the Play page and the playback from the first shown sample are
    // recorded under "PageRecord"; a macro holding them is played, not refused.
    const QString played = QDir(m_dir).filePath(QStringLiteral("played.wav"));
    uint32_t b = 0, e = 0;
    Select(2000, 3000, b, e);
    struct Case {
        const char* command;
        qint64 frames; // what the file device receives
    };
    const Case cases[] = {
        {"BlockPlay", qint64(e - b)},
        {"BufferPlay", qint64(kRate)}, // the lower pane shows the whole sound from 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const MacroStep step{QStringLiteral("PageRecord"), QString::fromLatin1(c.command), QString()};
        EXPECT_TRUE(CMainFrameMacro::IsPageCommand(step));
        QFile::remove(played);
        m_frame->DispatchMacroStep(step.page, step.command, step.argument);
        EXPECT_EQ(QFile(played).size(), 44 + c.frames * 2);
    }
    // Nothing else of the Record key plays.
    EXPECT_FALSE(CMainFrameMacro::IsPageCommand({QStringLiteral("PageFile"), QStringLiteral("BufferPlay"), {}}));
}

TEST_F(PlayPageBlocksTest, SoundOnlyKeepsTheVideoWindowHidden)
{
    auto* box = m_page->findChild<QCheckBox*>(QStringLiteral("IDC_1665"));
    auto* video = m_frame->GetPageAs<CPageAvi>(PAGE_AVI);
    ASSERT_TRUE(box && video);
    CMediaLoader& loader = CMediaLoader::Instance();
    const QString kept = loader.m_strMediaPath;
    loader.m_strMediaPath = QStringLiteral("/m/clip.mp4");
    struct Case {
        bool checked;
        int soundOnly;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.checked);
        box->setChecked(c.checked);
        EXPECT_TRUE(video->PlayVideoSegment(0, 100, 1.0));
        EXPECT_EQ(video->SoundOnly(), c.soundOnly);
        // The page shows the choice again when it is entered.
        m_frame->SetActivePage(PAGE_RECORD);
        m_frame->SetActivePage(PAGE_PLAY);
        EXPECT_EQ(box->isChecked(), c.checked);
    }
    loader.m_strMediaPath = kept;
}

// Align reads the words through the lexicon page's workbook, the program's one lexicon: without a
// workbook, or with one that cannot be read, the layers stay; with one, the six layers are built, and
// a second Align uses the workbook held without asking again.
TEST_F(PlayPageBlocksTest, AlignBuildsTheAnnotationLayersFromTheLexiconWorkbook)
{
    const QString workbook = QDir(m_dir).filePath(QStringLiteral("lexicon.xlsx"));
    {
        qv::CExcelDispatch excel;
        excel.AddWorkbook();
        qv::CExcelWorksheet* sheet = excel.Worksheet(1);
        // The lexicon workbook's layout: the headword, then its fields, the second (column C) the
        // category, the third (column D) the phonetic form; headwords in ascending order.
        const std::vector<QStringList> rows = {{"bonjour", "bonjour", "NOM:sg", "bɔ̃-ʒuʁ"},
                                               {"le", "le", "ART:def", "lə"}};
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < rows[size_t(r)].size(); ++c)
                sheet->PutText(r + 1, c + 1, rows[size_t(r)][c]);
        ASSERT_TRUE(excel.SaveAs(workbook));
    }
    const QString broken = QDir(m_dir).filePath(QStringLiteral("broken.xlsx"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
    }
    struct Case {
        const char* name;
        QString chosen; // what the file dialog answers (empty: cancelled)
        bool ctrl;
        int dialogs;  // dialogs expected
        int messages; // message boxes expected
        bool built;
    };
    const Case cases[] = {
        {"no workbook chosen leaves the layers, with the message", QString(), false, 1, 1, false},
        {"a workbook that cannot be read leaves the layers", broken, true, 1, 1, false},
        {"the workbook builds the layers", workbook, true, 1, 0, true},
        {"the workbook held is used again without a dialog", QString(), false, 0, 0, true},
    };
    int dialogs = 0;
    QString chosen;
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest&) {
        ++dialogs;
        return chosen;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLayerBank& layers = Doc().m_audio.LayerTables;
        layers.RemoveAll();
        layers[0].Add(MakeSegment(0, QStringLiteral("le bonjour"), QStringLiteral("0.100"),
                                  QStringLiteral("0.900"), QStringLiteral("M")));
        layers[2].Add(MakeSegment(2, QStringLiteral("mine"), QStringLiteral("0.000"), QStringLiteral("0.100"),
                                  QStringLiteral("M")));
        const CLayerBank before = layers;
        Doc().SetModifiedFlag(FALSE);
        chosen = c.chosen;
        dialogs = 0;
        CPageTransfer::SetCtrlOverride(c.ctrl ? 1 : 0);
        qv::MessageLog::Clear();
        m_page->findChild<QPushButton*>(QStringLiteral("IDC_172"))->click();
        CPageTransfer::SetCtrlOverride(-1);
        EXPECT_EQ(dialogs, c.dialogs);
        EXPECT_EQ(qv::MessageLog::Messages().size(), c.messages);
        if (!c.built) {
            EXPECT_TRUE(layers == before);
            EXPECT_FALSE(Doc().IsModified());
            continue;
        }
        ASSERT_EQ(layers[0].GetSize(), 2);
        EXPECT_EQ(layers[1][0].text, QStringLiteral("ART"));
        EXPECT_EQ(layers[1][1].text, QStringLiteral("NOM"));
        EXPECT_EQ(layers[2].GetSize(), 3) << "lə, bɔ̃, ʒuʁ: the old segment is gone";
        QStringList syllables, symbols;
        for (const TABLEITEM& item : layers[2])
            syllables << item.text;
        for (const TABLEITEM& item : layers[3])
            symbols << item.text;
        EXPECT_EQ(syllables, QStringList({"lə", "bɔ̃", "ʒuʁ"}));
        ASSERT_GE(symbols.size(), 7) << symbols.join(u'|').toStdString();
        EXPECT_EQ(symbols.first(), QStringLiteral("l"));
        EXPECT_EQ(symbols.last(), QStringLiteral("ʁ"));
        // The stressed vowel of the noun, its last vowel.
        ASSERT_EQ(layers[4].GetSize(), 1);
        EXPECT_EQ(layers[4][0].text, QStringLiteral("u"));
        const char* ids[] = {"ORT", "CAT", "SYL", "API", "STR", "SEG"};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(Layers().m_layerKeys[size_t(i)], QString::fromLatin1(ids[i]));
            EXPECT_EQ(Layers().m_layerShortNames[size_t(i)], QString::fromLatin1(ids[i]));
        }
        EXPECT_EQ(Layers().m_layerNames[4], QStringLiteral("Stress"));
        EXPECT_EQ(Layers().ShownRows(), 6);
        EXPECT_TRUE(Doc().IsModified());
        // The layers from before are in the layer undo bank.
        EXPECT_TRUE(Doc().m_audio.m_bUndoBankFilled);
        EXPECT_TRUE(Doc().m_audio.UndoLayerTables == before);
    }
    CQuavelonDoc::SetFileDialogChooser({});
}

// The headers "Navigation info" and "Block functions" fold their groups and keep the state the profile
// saves; a page built with folded groups in the profile starts with them folded, headers pressed.
TEST_F(PlayPageBlocksTest, GroupHeadersFoldTheirGroupsAndTheProfileStateComesBack)
{
    struct Case {
        const char* header;
        const char* group;
        const char* control; // a control inside the group
        const char* key;
        int CPagePlay::*folded;
    };
    const Case cases[] = {{"IDC_2603", "IDC_2605", "IDC_1224", "Navigation", &CPagePlay::m_nNavigation},
                          {"IDC_2602", "IDC_2604", "IDC_1456", "Block", &CPagePlay::m_nBlock}};
    const auto find = [](QWidget* page, const char* id) {
        return page->findChild<QWidget*>(QString::fromLatin1(id));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        auto* header = qobject_cast<QPushButton*>(find(m_page, c.header));
        QWidget* group = find(m_page, c.group);
        QWidget* control = find(m_page, c.control);
        ASSERT_TRUE(header && group && control);
        ASSERT_TRUE(control->isVisibleTo(m_page));
        header->click();
        EXPECT_EQ(m_page->*c.folded, 1);
        EXPECT_FALSE(group->isVisibleTo(m_page));
        EXPECT_FALSE(control->isVisibleTo(m_page));
        EXPECT_TRUE(header->isVisibleTo(m_page));
        for (const Case& other : cases)
            if (&other != &c)
                EXPECT_TRUE(find(m_page, other.group)->isVisibleTo(m_page)) << other.group;
        header->click();
        EXPECT_EQ(m_page->*c.folded, 0);
        EXPECT_TRUE(group->isVisibleTo(m_page));
        EXPECT_TRUE(control->isVisibleTo(m_page));
    }

    for (const Case& c : cases)
        qv::Profile::WriteInt(QStringLiteral("Play"), QString::fromLatin1(c.key), 1);
    {
        CPagePlay page;
        page.EnsureCreated();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.header);
            auto* header = qobject_cast<QPushButton*>(find(&page, c.header));
            ASSERT_NE(header, nullptr);
            EXPECT_TRUE(header->isChecked());
            EXPECT_EQ(page.*c.folded, 1);
            EXPECT_FALSE(find(&page, c.group)->isVisibleTo(&page));
            EXPECT_TRUE(header->isVisibleTo(&page));
            header->click();
            EXPECT_TRUE(find(&page, c.control)->isVisibleTo(&page));
        }
    }
    for (const Case& c : cases)
        qv::Profile::Remove(QStringLiteral("Play"), QString::fromLatin1(c.key));
}

// The Synthesis command (its menu action): the first press brings the Synthesis page to the front
// and plays nothing; the second plays the selection through resynthesis at the sound's speed, as
// the page's own Play does: the selection stretched by 100 / speed.
TEST_F(PlayPageBlocksTest, SynthesisCommandPressedTwicePlaysTheStretchedSelection)
{
    const QString played = QDir(m_dir).filePath(QStringLiteral("played.wav"));
    uint32_t b = 0, e = 0;
    Select(2000, 3000, b, e);
    struct Case {
        int speed;
        double stretch; // frames heard / frames selected
    };
    for (const Case c : {Case{100, 1.0}, Case{50, 2.0}}) {
        SCOPED_TRACE(c.speed);
        m_page->SetSpeed(c.speed);
        m_frame->SetActivePage(PAGE_PLAY);
        QFile::remove(played);
        Trigger(32843);
        EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_SYNTHE);
        EXPECT_FALSE(QFile::exists(played)) << "the first press only shows the page";
        Trigger(32843);
        QApplication::processEvents();
        EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_SYNTHE);
        ASSERT_TRUE(QFile::exists(played));
        const double frames = double(QFile(played).size() - 44) / 2.0;
        EXPECT_NEAR(frames / double(e - b), c.stretch, 0.1);
    }
}

// "L" typed into the Spectro page's command box (1465) plays the range the analysis pane shows,
// sample for sample, and leaves the Spectro page in front.
TEST_F(PlayPageBlocksTest, CommandBoxLPlaysTheShownRange)
{
    const QString played = QDir(m_dir).filePath(QStringLiteral("played.wav"));
    Layers().SetDisplayRange(2000, 6000);
    m_frame->SetActivePage(PAGE_SPECTRO);
    QApplication::processEvents();
    uint32_t b = 0, e = 0;
    View().GetDisplayRange(b, e);
    ASSERT_LT(b, e);
    ASSERT_LT(e - b, uint32_t(kRate)) << "the pane shows part of the sound";
    auto* box = m_frame->GetPage(PAGE_SPECTRO)->findChild<QLineEdit*>(QStringLiteral("IDC_1465"));
    ASSERT_NE(box, nullptr);
    QFile::remove(played);
    box->setFocus();
    for (const auto& [key, text] : {std::pair{int(Qt::Key_L), QStringLiteral("L")},
                                    std::pair{int(Qt::Key_Return), QStringLiteral("\r")}}) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(box, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(box, &up);
    }
    QApplication::processEvents();
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_SPECTRO);
    QFile file(played);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll().mid(44);
    ASSERT_EQ(qint64(bytes.size()), qint64(e - b) * 2);
    const std::vector<uint16_t> heard(reinterpret_cast<const uint16_t*>(bytes.constData()),
                                      reinterpret_cast<const uint16_t*>(bytes.constData()) + (e - b));
    EXPECT_EQ(heard, SoundWords(b, e));

    // "P" steps the lower pane's zoom bar one line up: fewer samples shown; "M" one line down: more
    // samples shown, also where a line (here about 50 samples) is shorter than the pane's sampling
    // step (20 ms, 160 samples at 8 kHz) to which the width is rounded.
    const auto type = [box](int key, const QString& text) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(box, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(box, &up);
        QApplication::processEvents();
    };
    const uint32_t shown = Layers().m_nShownWidth;
    type(Qt::Key_P, QStringLiteral("P"));
    const uint32_t zoomedIn = Layers().m_nShownWidth;
    EXPECT_LT(zoomedIn, shown);
    type(Qt::Key_M, QStringLiteral("M"));
    EXPECT_GT(Layers().m_nShownWidth, zoomedIn);
    const uint32_t zoomedOut = Layers().m_nShownWidth;
    type(Qt::Key_M, QStringLiteral("M"));
    EXPECT_GT(Layers().m_nShownWidth, zoomedOut);
}

// A Paste the sound buffer refuses (no selection in the analysis window; a block of another sampling
// rate, copied in a second window) changes nothing: the sound, the segments after the place and the
// undo copy of the edit before stay as they were.
TEST_F(PlayPageBlocksTest, RefusedPasteMovesNoSegmentAndKeepsTheUndoOfTheEditBefore)
{
    const auto click = [this](const char* name) {
        auto* button = m_page->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
        QApplication::processEvents();
    };
    const auto activate = [this](CSplitFrame* split) {
        m_frame->findChild<QMdiArea*>()->setActiveSubWindow(split);
        QApplication::processEvents();
    };
    // Block 1: a stretch of this sound. Block 2: a stretch of a 16 kHz sound in a second window.
    uint32_t b = 0, e = 0;
    Select(1000, 1400, b, e);
    m_page->BlockList()->setCurrentCell(0, 0);
    click("IDC_158");
    CSplitFrame* other = m_frame->OpenSplitFrame();
    ASSERT_NE(other, nullptr);
    const QString otherPath = QDir(m_dir).filePath(QStringLiteral("other.wav"));
    ASSERT_TRUE(testkit::WriteWave16(otherPath.toStdString(), testkit::Sine(440.0, 0.5, 16000), 16000));
    QString open = otherPath;
    ASSERT_TRUE(other->GetDocument()->OpenSoundByPath(open));
    activate(other);
    other->GetLayerView()->SetDisplayRange(0, 8000);
    other->GetLayerView()->m_bSelectionActive = 1;
    other->GetLayerView()->m_nSelectLeft = other->GetLayerView()->LeftMargin();
    other->GetLayerView()->m_nSelectRight = other->GetLayerView()->LeftMargin() + 1;
    other->GetLayerView()->MoveSelection(1000, 3000, 0);
    other->GetAnalysisView()->m_bSelectionActive = 1;
    m_page->BlockList()->setCurrentCell(1, 0);
    click("IDC_158");
    ASSERT_EQ(Edits().m_blocks[1].Freq, 16000);
    other->GetDocument()->SetModifiedFlag(FALSE);
    activate(m_split);

    CLayerTable& layer = Doc().m_audio.LayerTables[0];
    layer.Add(MakeSegment(0, QStringLiteral("after"), QStringLiteral("0.500"), QStringLiteral("0.600"),
                          QStringLiteral("M")));
    const std::vector<uint16_t> sound = SoundWords(0, Doc().m_audio.m_nValidFrames);
    struct Case {
        const char* what;
        int row;
        bool selection;
        QString message;
    };
    for (const Case& c :
         {Case{"no selection", 0, false,
               QStringLiteral("No block defined in the analysis window to be replaced by the selected block!")},
          Case{"other rate", 1, true, QStringLiteral("Block format not compatible with sound buffer!")}}) {
        SCOPED_TRACE(c.what);
        // An edit with an undo copy: the sine over 0.25-0.375 s.
        Select(2000, 3000, b, e);
        click("IDC_169");
        const std::vector<uint16_t> sine = SoundWords(0, Doc().m_audio.m_nValidFrames);
        ASSERT_NE(sine, sound);
        if (c.selection)
            Select(1000, 1200, b, e);
        else {
            View().ClearSelection();
            Layers().ClearSelection();
        }
        qv::MessageLog::Clear();
        m_page->BlockList()->setCurrentCell(c.row, 0);
        click("IDC_156");
        EXPECT_EQ(qv::MessageLog::Messages(), QStringList{c.message});
        EXPECT_EQ(SoundWords(0, Doc().m_audio.m_nValidFrames), sine);
        ASSERT_EQ(layer.GetSize(), 1);
        EXPECT_EQ(layer[0].start, QStringLiteral("0.500"));
        EXPECT_EQ(layer[0].end, QStringLiteral("0.600"));
        click("IDC_168");
        EXPECT_EQ(SoundWords(0, Doc().m_audio.m_nValidFrames), sound);
        EXPECT_EQ(layer[0].start, QStringLiteral("0.500"));
    }
}

// The sound's undo brings back only an edit of the sound now in the window: with no edit made yet,
// and after another sound was opened into the window in place of the edited one, the Play page's
// Undo and Edit > Undo leave the sound as it is.
TEST_F(PlayPageBlocksTest, UndoBringsBackNoSoundThatWasNotEditedInThisWindow)
{
    const auto undoButton = [this] {
        m_page->findChild<QPushButton*>(QStringLiteral("IDC_168"))->click();
        QApplication::processEvents();
    };
    const auto editUndo = [this] {
        auto* action = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_EDIT_SAMPLES_UNDO));
        ASSERT_NE(action, nullptr);
        action->trigger();
        QApplication::processEvents();
    };
    int round = 0;
    for (const auto& [what, undo] : {std::pair<const char*, std::function<void()>>{"Undo button", undoButton},
                                     std::pair<const char*, std::function<void()>>{"Edit > Undo", editUndo}}) {
        SCOPED_TRACE(what);
        // A sound fresh from its file, never edited.
        const QString fresh = QDir(m_dir).filePath(QStringLiteral("fresh%1.wav").arg(round++));
        ASSERT_TRUE(testkit::WriteWave16(fresh.toStdString(), testkit::Sine(523.0, 0.75, kRate), kRate));
        QString open = fresh;
        Doc().SetModifiedFlag(FALSE);
        ASSERT_TRUE(Doc().OpenSoundByPath(open));
        const std::vector<uint16_t> opened = SoundWords(0, Doc().m_audio.m_nValidFrames);
        ASSERT_FALSE(opened.empty());
        undo();
        EXPECT_EQ(SoundWords(0, Doc().m_audio.m_nValidFrames), opened) << "no edit to undo";

        // An edit of this sound, then another sound opened in its place.
        uint32_t b = 0, e = 0;
        Select(1000, 2000, b, e);
        m_page->findChild<QPushButton*>(QStringLiteral("IDC_169"))->click();
        ASSERT_NE(SoundWords(0, Doc().m_audio.m_nValidFrames), opened);
        const QString next = QDir(m_dir).filePath(QStringLiteral("next%1.wav").arg(round));
        ASSERT_TRUE(testkit::WriteWave16(next.toStdString(), testkit::Sine(211.0, 0.5, kRate), kRate));
        QString openNext = next;
        Doc().SetModifiedFlag(FALSE);
        ASSERT_TRUE(Doc().OpenSoundByPath(openNext));
        const std::vector<uint16_t> replaced = SoundWords(0, Doc().m_audio.m_nValidFrames);
        undo();
        EXPECT_EQ(SoundWords(0, Doc().m_audio.m_nValidFrames), replaced) << "the other file's sound stays";
        EXPECT_EQ(Doc().m_strSoundPath, next);
    }
}

namespace {

// Drags a scroll bar's handle with the mouse to `fraction` (0..1) of its groove; `whileHeld` runs
// after the last move, before the button is released.
void DragScrollBarHandle(QScrollBar* bar, double fraction, const std::function<void()>& whileHeld)
{
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    if (opt.orientation == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
    const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove, bar);
    const QPointF from = handle.center();
    QPointF to = from;
    if (bar->orientation() == Qt::Horizontal)
        to.setX(groove.left() + fraction * groove.width());
    else
        to.setY(groove.top() + fraction * groove.height());
    const auto send = [bar](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, at, bar->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(bar, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int k = 1; k <= 4; ++k)
        send(QEvent::MouseMove, from + (to - from) * (k / 4.0), Qt::NoButton, Qt::LeftButton);
    if (whileHeld)
        whileHeld();
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

} // namespace

// The Navigation info's Screen line (start, duration, end of the lower pane's shown range) follows a
// drag of the lower pane's time scroll bar while the handle is still held, after a zoom in with the
// pane's zoom bar.
TEST_F(PlayPageBlocksTest, TheScreenTimesFollowADragOfTheTimeScrollBar)
{
    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    auto* pane = static_cast<QWidget*>(&Layers());
    auto* zoom = pane->findChild<QScrollBar*>(QStringLiteral("IDC_200"));
    auto* time = pane->findChild<QScrollBar*>(QStringLiteral("IDC_100"));
    ASSERT_TRUE(zoom && time);
    auto seconds = [](uint32_t frames) {
        return QStringLiteral("%1.%2 s").arg(frames / kRate).arg(frames % kRate * 1000 / kRate, 3, 10, QLatin1Char('0'));
    };
    // Zoomed in: the pane shows part of the sound.
    const uint32_t wholeWidth = Layers().m_nShownWidth;
    DragScrollBarHandle(zoom, 0.0, {});
    QApplication::processEvents();
    if (Layers().m_nShownWidth >= wholeWidth)
        DragScrollBarHandle(zoom, 1.0, {});
    QApplication::processEvents();
    ASSERT_LT(Layers().m_nShownWidth, wholeWidth) << "the zoom bar did not zoom in";
    ASSERT_GT(time->maximum(), 0);
    ASSERT_EQ(Layers().m_nFirstSample, 0u);
    // The time bar's handle dragged to the middle of its groove: the Screen line shows the new
    // range while the handle is held, and after it is released.
    uint32_t heldFirst = 0, heldWidth = 0;
    QString held[3];
    DragScrollBarHandle(time, 0.5, [&] {
        heldFirst = Layers().m_nFirstSample;
        heldWidth = Layers().m_nShownWidth;
        held[0] = m_page->LabelText("IDC_147");
        held[1] = m_page->LabelText("IDC_148");
        held[2] = m_page->LabelText("IDC_149");
    });
    ASSERT_GT(heldFirst, 0u) << "the drag did not scroll the pane";
    EXPECT_EQ(held[0], seconds(heldFirst));
    EXPECT_EQ(held[1], seconds(heldWidth));
    EXPECT_EQ(held[2], seconds(heldFirst + heldWidth));
    QApplication::processEvents();
    const uint32_t first = Layers().m_nFirstSample, width = Layers().m_nShownWidth;
    EXPECT_EQ(m_page->LabelText("IDC_147"), seconds(first));
    EXPECT_EQ(m_page->LabelText("IDC_148"), seconds(width));
    EXPECT_EQ(m_page->LabelText("IDC_149"), seconds(first + width));
}

// The Synthesis page's "Play synthesize sound" and the Play page's "Synthe", with the speed set to 50 on
// the Synthesis page's slider, resynthesise the same selection: a range picked exactly in the lower
// pane (as a click on a segment picks it) plays the same frames from both buttons, twice its length,
// and neither press moves the selection.
TEST_F(PlayPageBlocksTest, BothSyntheButtonsPlayTheSameStretchedSelection)
{
    const QString played = QDir(m_dir).filePath(QStringLiteral("played.wav"));
    const auto framesPlayed = [&] { return (QFile(played).size() - 44) / 2; };
    m_frame->SetActivePage(PAGE_SYNTHE);
    QApplication::processEvents();
    CSetupPage* synthe = m_frame->GetPage(PAGE_SYNTHE);
    ASSERT_NE(synthe, nullptr);
    auto* slider = synthe->findChild<QSlider*>(QStringLiteral("IDC_2504"));
    ASSERT_NE(slider, nullptr);
    slider->setValue(50);
    ASSERT_EQ(Doc().m_audio.m_nSpeed, 50);
    // Edges between the pane's pixels: a range read back from the screen would differ.
    struct Case {
        uint32_t begin, end;
    };
    for (const Case c : {Case{2003, 6007}, Case{1111, 3333}}) {
        SCOPED_TRACE(c.begin);
        m_frame->SetActivePage(PAGE_PLAY);
        QApplication::processEvents();
        View().ClearSelection();
        Layers().m_bSelectionActive = 1;
        Layers().m_nSelectLeft = Layers().LeftMargin();
        Layers().m_nSelectRight = Layers().LeftMargin() + 1;
        Layers().MoveSelection(int(c.begin), int(c.end), 0);
        QFile::remove(played);
        m_page->findChild<QPushButton*>(QStringLiteral("IDC_153"))->click();
        const qint64 fromPlay = framesPlayed();
        EXPECT_EQ(Layers().m_nSelectionBegin, c.begin);
        EXPECT_EQ(Layers().m_nSelectionEnd, c.end);
        m_frame->SetActivePage(PAGE_SYNTHE);
        QApplication::processEvents();
        QFile::remove(played);
        synthe->findChild<QPushButton*>(QStringLiteral("IDC_1340"))->click();
        const qint64 fromSynthe = framesPlayed();
        EXPECT_EQ(Layers().m_nSelectionBegin, c.begin);
        EXPECT_EQ(Layers().m_nSelectionEnd, c.end);
        EXPECT_EQ(fromSynthe, fromPlay);
        EXPECT_NEAR(double(fromPlay) / double(c.end - c.begin), 2.0, 0.1);
    }
}

// The nine time labels show their whole text at every length, as a drag of the panes writes them one
// after another: short and long, growing and shrinking (up to the largest sample number, 4294967295
// frames, whose time at 8000 Hz is 536870.911 s). The buffer and selection lines are written by the
// panes' calls; the screen line follows the lower pane's range.
TEST_F(PlayPageBlocksTest, TimeLabelsShowTheirWholeTextAtEveryLength)
{
    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    auto seconds = [](uint64_t frames) {
        return QStringLiteral("%1.%2 s").arg(frames / kRate).arg(frames % kRate * 1000 / kRate, 3, 10, QLatin1Char('0'));
    };
    auto whole = [&](const char* name, const QString& expected) {
        auto* label = m_page->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text().toStdString(), expected.toStdString()) << name;
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        EXPECT_LE(needed, label->contentsRect().width()) << name << " cuts \"" << label->text().toStdString() << "\"";
        EXPECT_LE(label->fontMetrics().height(), label->contentsRect().height()) << name;
    };
    const uint32_t ends[] = {1, 7999, 8000, 80000, 288000000 /* ten hours */, 2147483647u, 2147483648u,
                             3456000000u, 4294967295u, 4000, 0};
    for (uint32_t end : ends) {
        SCOPED_TRACE(end);
        const uint32_t begin = end / 3;
        m_page->ShowBufferTimes(begin, end);
        m_page->ShowSelectionTimes(begin, end);
        QApplication::processEvents();
        whole("IDC_151", seconds(begin));
        whole("IDC_157", seconds(end - begin));
        whole("IDC_160", seconds(end));
        whole("IDC_144", seconds(begin));
        whole("IDC_146", seconds(end - begin));
        whole("IDC_145", seconds(end));
    }
    // The screen line: a zoom out to the whole second and back in through the lower pane.
    for (auto range : {std::pair<int, int>{2000, 6000}, {0, kRate}, {1, 2}}) {
        Layers().SetDisplayRange(range.first, range.second);
        const uint32_t first = Layers().m_nFirstSample, width = Layers().m_nShownWidth;
        for (int i = 0; i < 20 && m_page->LabelText("IDC_147") != seconds(first); ++i) {
            QApplication::processEvents();
            QThread::msleep(30);
        }
        whole("IDC_147", seconds(first));
        whole("IDC_148", seconds(width));
        whole("IDC_149", seconds(uint64_t(first) + width));
    }
}
