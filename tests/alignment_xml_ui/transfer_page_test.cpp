// The Load Save page: its defaults and profile keys, the folding groups, the masked server login, and
// the transfers it drives: alignment files through the Tables page (saved, loaded back, a broken one
// refused, the selection saved), TextGrid files with the tier prompts, and the data-file Load
// button's opener.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <cmath>
#include <deque>
#include <vector>

#include "alignment/aligned_text.h"
#include "app/media_loading.h"
#include "app/ui/profile_writer.h"
#include "audio_io/ui/page_file.h"
#include "datafiles/alignment_xml.h"
#include "datafiles/ui/datafiles_register.h"
#include "datafiles/ui/page_transfer.h"
#include "display/ui/page_color.h"
#include "layers/ui/layers_register.h"
#include "layers/ui/page_table.h"
#include "platform/profile.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/signal_kit.h"

namespace {

class TransferPage : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        AnswerFileDialogsFromQueue();
        m_page = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
        ASSERT_NE(m_page, nullptr);
        m_page->EnsureCreated();
        m_sound = Path(QStringLiteral("talk.wav"));
        ASSERT_TRUE(testkit::WriteWave16(m_sound.toStdString(), testkit::Sine(200.0, 6.0, 10000), 10000, 1));
        QString p = m_sound;
        ASSERT_TRUE(Doc().OpenSoundByPath(p));
        qv::MessageLog::Clear();
    }
    void TearDown() override
    {
        CPageTransfer::SetCtrlOverride(-1);
        DocFrameTest::TearDown();
    }
    QString Path(const QString& name) const { return QDir(m_dir).filePath(name); }
    // The Praat group's TextGrid "Load" and "Save" buttons.
    static constexpr int IDC_TEXTGRID_LOAD = 1668;
    static constexpr int IDC_TEXTGRID_SAVE = 1669;
    void ClickButton(int id)
    {
        auto* button = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    static void Add(CLayerTable& table, const char* start, const char* end, const QString& text)
    {
        TABLEITEM item;
        item.start = QString::fromLatin1(start);
        item.end = QString::fromLatin1(end);
        item.text = text;
        item.channel = QStringLiteral("M");
        table.Add(item);
    }
    // A check of the colour sheet's Screen page brought to `on` by a click.
    void ScreenCheck(int id, bool on)
    {
        ASSERT_TRUE(CPageColor::ShowInnerPage(QStringLiteral("CPageColorScreen")));
        QApplication::processEvents();
        auto* colour = m_frame->findChild<CPageColor*>();
        ASSERT_NE(colour, nullptr);
        auto* check =
            colour->Sheet()->GetActivePage()->findChild<QCheckBox*>(QStringLiteral("IDC_%1").arg(id));
        ASSERT_NE(check, nullptr) << id;
        if (check->isChecked() != on)
            check->click();
        ASSERT_EQ(check->isChecked(), on) << id;
    }
    bool Logged(const QString& part) const
    {
        for (const QString& m : qv::MessageLog::Messages())
            if (m.contains(part))
                return true;
        return false;
    }

    CPageTransfer* m_page = nullptr;
    QString m_sound;
};

} // namespace

TEST_F(TransferPage, DefaultsProfileKeysAndFoldingGroups)
{
    // Without a "Transfer" section: only the Sound group unfolded, Unicode on, 22 kHz not forced.
    EXPECT_EQ(m_page->m_bGroupWav, 1);
    for (int flag : {m_page->m_bGroupQv2, m_page->m_bGroupMultimedia, m_page->m_bGroupRiff,
                     m_page->m_bGroupOtherFormat, m_page->m_bGroupConcord, m_page->m_bGroupCoralRom})
        EXPECT_EQ(flag, 0);
    EXPECT_EQ(m_page->m_bUseUnicode, 1);
    EXPECT_EQ(m_page->m_bForce22k, 0);
    EXPECT_EQ(m_page->m_strAlignDialogFont, QStringLiteral("Times New Roman"));
    auto* concord = m_page->findChild<QComboBox*>(QStringLiteral("IDC_1470"));
    ASSERT_NE(concord, nullptr);
    EXPECT_EQ(concord->currentText(), QStringLiteral("Any format "));
    auto* input = m_page->findChild<QComboBox*>(QStringLiteral("IDC_1089"));
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(input->count(), 28);
    EXPECT_EQ(input->itemText(3), QStringLiteral("22050 Hz, 8 bits,  Mono"));
    EXPECT_EQ(input->itemText(27), QStringLiteral("48000 Hz, 16 bits,  Stereo"));
    EXPECT_EQ(input->currentIndex(), CPageTransfer::FindSoundFormat({2, 22050, 1}));
    EXPECT_FALSE(input->isEnabled());
    EXPECT_EQ(CPageTransfer::FindSoundFormat({2, 96000, 1}), -1);
    // Include flags and the other hidden controls exist but are not shown.
    for (const char* id : {"IDC_1619", "IDC_1626", "IDC_1654", "IDC_1179", "IDC_1618"}) {
        QWidget* control = m_page->findChild<QWidget*>(QString::fromLatin1(id));
        ASSERT_NE(control, nullptr) << id;
        EXPECT_FALSE(control->isVisibleTo(m_page)) << id;
    }

    // Folding the Sound group hides its buttons; unfolding shows them again.
    QWidget* load = m_page->findChild<QWidget*>(QStringLiteral("IDC_1646"));
    QWidget* textGridLoad = m_page->findChild<QWidget*>(QStringLiteral("IDC_1668"));
    ASSERT_NE(load, nullptr);
    ASSERT_NE(textGridLoad, nullptr);
    EXPECT_TRUE(load->isVisibleTo(m_page));
    EXPECT_FALSE(textGridLoad->isVisibleTo(m_page));
    m_page->findChild<QToolButton*>(QStringLiteral("IDC_1047"))->click();
    EXPECT_EQ(m_page->m_bGroupWav, 0);
    EXPECT_FALSE(load->isVisibleTo(m_page));
    m_page->findChild<QToolButton*>(QStringLiteral("IDC_1042"))->click();
    EXPECT_TRUE(textGridLoad->isVisibleTo(m_page));
    m_page->findChild<QToolButton*>(QStringLiteral("IDC_1047"))->click();
    EXPECT_EQ(m_page->m_bGroupWav, 1);
    EXPECT_TRUE(load->isVisibleTo(m_page));

    // The profile keys are read when the page initialises.
    qv::Profile::WriteInt(QStringLiteral("Transfer"), QStringLiteral("GroupQv2"), 1);
    qv::Profile::WriteInt(QStringLiteral("Transfer"), QStringLiteral("UseUnicode"), 0);
    qv::Profile::WriteInt(QStringLiteral("Transfer"), QStringLiteral("ExcelFormat"), 5);
    qv::Profile::WriteInt(QStringLiteral("Transfer"), QStringLiteral("TextMode"), 1);
    {
        CPageTransfer page;
        page.EnsureCreated();
        EXPECT_EQ(page.m_bGroupQv2, 1);
        EXPECT_EQ(page.m_bUseUnicode, 0);
        EXPECT_EQ(page.m_nConcordFormat, 5);
        EXPECT_EQ(page.m_nConcordFormatAtStart, 5);
        EXPECT_EQ(page.m_bTextMode, 1);
        EXPECT_FALSE(page.findChild<QCheckBox*>(QStringLiteral("IDC_1683"))->isChecked());
    }
    for (const char* key : {"GroupQv2", "UseUnicode", "ExcelFormat", "TextMode"})
        qv::Profile::Remove(QStringLiteral("Transfer"), QString::fromLatin1(key));
}

// Each of the seven groups folds and unfolds by its toggle: its controls go and come back, the toggle
// stays on the page and takes the caption while the group is folded, and the other groups keep their
// state. A page applying its flags again (entering it) keeps every group as its flag says.
TEST_F(TransferPage, EveryGroupFoldsByItsToggleAndKeepsTheOthers)
{
    struct Case {
        int frame;
        const char* toggle;
        const char* caption;
        int CPageTransfer::*flag;
    };
    const Case cases[] = {
        {CPageTransfer::GROUP_WAV, "IDC_1047", "Sound (*.wav)", &CPageTransfer::m_bGroupWav},
        {CPageTransfer::GROUP_QV2, "IDC_1045", "Alignment && Data (*.qv2)", &CPageTransfer::m_bGroupQv2},
        {CPageTransfer::GROUP_MULTIMEDIA, "IDC_1041", "Multimedia (X-Codec supported)",
         &CPageTransfer::m_bGroupMultimedia},
        {CPageTransfer::GROUP_RIFF, "IDC_1040", "RIFF file", &CPageTransfer::m_bGroupRiff},
        {CPageTransfer::GROUP_OTHER_FORMAT, "IDC_1042", "Praat                         Other formats",
         &CPageTransfer::m_bGroupOtherFormat},
        {CPageTransfer::GROUP_CONCORD, "IDC_1043", "Concordancer database", &CPageTransfer::m_bGroupConcord},
        {CPageTransfer::GROUP_CORAL_ROM, "IDC_1044", "C-ORAL-ROM (*.xml)", &CPageTransfer::m_bGroupCoralRom},
    };
    m_frame->SetActivePage(PAGE_TRANSFER);
    // Whether the group's controls (every control of its frame but the toggle) are shown, and how the
    // frame and the toggle read, agree with its flag.
    const auto expectShown = [this](const Case& c, bool open) {
        SCOPED_TRACE(c.caption);
        auto* frame = m_page->findChild<QGroupBox*>(QStringLiteral("IDC_%1").arg(c.frame));
        auto* toggle = m_page->findChild<QToolButton*>(QString::fromLatin1(c.toggle));
        ASSERT_TRUE(frame && toggle);
        EXPECT_EQ(m_page->*c.flag, open ? 1 : 0);
        EXPECT_TRUE(frame->isVisibleTo(m_page));
        EXPECT_TRUE(toggle->isVisibleTo(m_page));
        int controls = 0;
        for (QWidget* w : frame->findChildren<QWidget*>()) {
            if (w == toggle || !w->objectName().startsWith(QLatin1String("IDC_")))
                continue;
            ++controls;
            EXPECT_EQ(w->isVisibleTo(m_page), open) << w->objectName().toStdString();
        }
        EXPECT_GT(controls, 0);
        const QString caption = QString::fromLatin1(c.caption);
        EXPECT_EQ(frame->title(), open ? caption : QString());
        EXPECT_EQ(toggle->text(), open ? QStringLiteral("\u25BE") : QStringLiteral("\u25B8 ") + caption);
    };
    for (const Case& c : cases) {
        const int before = m_page->*c.flag;
        std::vector<int> others;
        for (const Case& o : cases)
            others.push_back(m_page->*o.flag);
        for (bool second : {false, true}) {
            m_page->findChild<QToolButton*>(QString::fromLatin1(c.toggle))->click();
            const bool open = (before != 0) == second;
            expectShown(c, open);
            m_page->ApplyGroupFlags();
            expectShown(c, open);
        }
        for (size_t i = 0; i < std::size(cases); ++i)
            expectShown(cases[i], others[i] != 0);
    }
}

TEST_F(TransferPage, ServerPasswordIsMaskedAndHeldInMemory)
{
    auto* password = m_page->findChild<QLineEdit*>(QStringLiteral("IDC_1179"));
    auto* user = m_page->findChild<QLineEdit*>(QStringLiteral("IDC_1178"));
    ASSERT_NE(password, nullptr);
    ASSERT_NE(user, nullptr);
    const QString secret = QStringLiteral("s3cret-Pa55");
    // Typed into the page: the main frame holds it, the field shows only mask characters.
    password->setText(secret);
    emit password->textEdited(password->text());
    user->setText(QStringLiteral("teacher"));
    emit user->textEdited(user->text());
    EXPECT_EQ(m_frame->m_strServerPassword, secret);
    EXPECT_EQ(m_frame->m_strServerUser, QStringLiteral("teacher"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(password->displayText().contains(QStringLiteral("s3c")));
    EXPECT_EQ(password->displayText().size(), secret.size());
    EXPECT_EQ(user->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(user->displayText(), QStringLiteral("teacher"));

    // Every setting written as the program writes them when it closes: the profile is there and
    // holds the settings, but not the password, neither as typed nor in the profile's escaped forms.
    ASSERT_TRUE(CProfileWriter::WriteAll());
    EXPECT_GT(CProfileWriter::LastWrittenCount(), 0);
    qv::Profile::Sync();
    QFile profile(qv::Profile::FilePath());
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly)) << qv::Profile::FilePath().toStdString();
    const QByteArray stored = profile.readAll();
    EXPECT_TRUE(stored.contains("RightToLeft")) << "the settings were written";
    for (const QByteArray& form : {secret.toUtf8(), secret.toUtf8().toBase64(), secret.toUtf8().toHex(),
                                   QByteArray::fromRawData(reinterpret_cast<const char*>(secret.utf16()),
                                                           secret.size() * 2)})
        EXPECT_FALSE(stored.contains(form)) << form.toStdString();

    // Entering the page again shows what the main frame holds, still masked.
    m_frame->m_strServerUser = QStringLiteral("student");
    m_frame->SetActivePage(PAGE_TRANSFER);
    m_page->UpdateData(false);
    EXPECT_EQ(user->text(), QStringLiteral("student"));
    EXPECT_EQ(password->text(), secret);
    EXPECT_FALSE(password->displayText().contains(QStringLiteral("s3c")));
}

TEST_F(TransferPage, AlignmentFileSavedAndLoadedBack)
{
    for (int index : {PAGE_TABLE, PAGE_ALIGN})
        m_frame->GetPage(index)->EnsureCreated();
    CAudioBuffer& audio = Doc().m_audio;
    const QString labels[] = {QStringLiteral("say \"hi\" & <go>"), QStringLiteral("</UNIT>"),
                              QString::fromUtf8("\xCE\xB3\xCE\xBB \xCA\x83 \xF0\x9F\x98\x80")};
    Add(audio.LayerTables[0], "0.500", "1.000", labels[0]);
    Add(audio.LayerTables[0], "1.000", "2.000", labels[1]);
    Add(audio.LayerTables[2], "2.000", "3.500", labels[2]);
    Layers().m_layerNames[0] = QStringLiteral("Words <w>");
    Layers().m_layerNames[2] = QString::fromUtf8("Phon\xC3\xA8mes");
    Layers().m_layers[2].TagSet = QStringList{QStringLiteral("N"), QStringLiteral("V")};
    const CLayerBank written = audio.LayerTables;

    const QString path = Path(QStringLiteral("saved.xml"));
    m_answers = {path};
    ClickButton(1633); // "Save as"
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("alignment.dtd"))));
    ASSERT_FALSE(m_requests.empty());
    EXPECT_TRUE(m_requests.back().save);
    EXPECT_EQ(m_requests.back().defaultExtension, QStringLiteral("xml"));

    // Loaded into a cleared document: the sound the file names is opened, the layers come back.
    audio.ClearAllLayers();
    Layers().InitLayerNames();
    m_answers = {path};
    ClickButton(1632); // "Load"
    EXPECT_FALSE(m_requests.back().save);
    for (int L : {0, 2}) {
        ASSERT_EQ(audio.LayerTables[L].GetSize(), written[L].GetSize())
            << qv::MessageLog::Messages().join(u'|').toStdString();
        for (int i = 0; i < written[L].GetSize(); ++i) {
            EXPECT_EQ(audio.LayerTables[L][i].text, written[L][i].text);
            EXPECT_EQ(audio.LayerTables[L][i].start, written[L][i].start);
            EXPECT_EQ(audio.LayerTables[L][i].end, written[L][i].end);
        }
    }
    EXPECT_EQ(Layers().m_layerNames[0], QStringLiteral("Words <w>"));
    EXPECT_EQ(Layers().m_layerNames[2], QString::fromUtf8("Phon\xC3\xA8mes"));
    EXPECT_EQ(Layers().m_layers[2].TagSet, (QStringList{QStringLiteral("N"), QStringLiteral("V")}));
    EXPECT_EQ(audio.m_nValidFrames, 60000u);

    // A file cut short is refused with a message; the layers stay as they are.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    const QString broken = Path(QStringLiteral("broken.xml"));
    QFile cut(broken);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.indexOf("</UNIT>") - 2));
    cut.close();
    const CLayerBank before = audio.LayerTables;
    qv::MessageLog::Clear();
    m_answers = {broken};
    ClickButton(1632);
    EXPECT_TRUE(Logged(QStringLiteral("could not be read")));
    EXPECT_EQ(audio.LayerTables, before);

    // The selection save writes only the segments inside the block dragged with the mouse over the
    // analysis pane, from about 0.8 s to 2.4 s (which holds only the unit from 1 s to 2 s whole), with
    // times relative to its start, and the sound of the block beside them.
    ShowFrame(QSize(1600, 1000)); // the pane at its real width
    CQuavelonView& view = View();
    const int x1 = view.SampleToPixel(8000), x2 = view.SampleToPixel(24000);
    ASSERT_LT(x1, x2);
    const auto mouse = [&view](QEvent::Type type, Qt::MouseButton button, int x, Qt::MouseButtons buttons) {
        const QPointF at(x, view.height() / 2);
        QMouseEvent e(type, at, view.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    };
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, x1, Qt::LeftButton);
    mouse(QEvent::MouseMove, Qt::NoButton, (x1 + x2) / 2, Qt::LeftButton);
    mouse(QEvent::MouseMove, Qt::NoButton, x2, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, x2, Qt::NoButton);
    QApplication::processEvents();
    ASSERT_TRUE(view.HasPaneSelection()) << x1 << " " << x2;
    int first = 0, last = 0;
    view.PixelsToSamples(view.m_rcSelection, first, last);
    ASSERT_GT(first, 5000);
    ASSERT_LT(first, 10000);
    ASSERT_GT(last, 20000);
    ASSERT_LT(last, 35000);
    const QString part = Path(QStringLiteral("part.xml"));
    m_answers = {part};
    ClickButton(1658); // "Save sel"
    QString text;
    ASSERT_EQ(CAlignmentXml::LoadAlignmentFileText(part, text), QString());
    EXPECT_EQ(text.count(QStringLiteral("<UNIT")), 1);
    // The unit starts at 1 s: (10000 - first) samples after the block's start, written in
    // milliseconds (within the half millisecond of the writer's rounding).
    const qsizetype at = text.indexOf(QStringLiteral("startTime=\""));
    ASSERT_GE(at, 0) << text.toStdString();
    const qsizetype from = at + 11;
    const double startSeconds = text.mid(from, text.indexOf(QStringLiteral(" s\""), from) - from).toDouble();
    EXPECT_NEAR(startSeconds, (10000.0 - first) / 10000.0, 0.0011) << first;
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("part.wav"))));
}

// The C-ORAL-ROM "Load" shows the Align page, puts it in Align mode and shows the File page, and
// clears the main window's title while the file is chosen; the title names the window's sound again
// afterwards, also when the dialog is cancelled. A file loaded leaves the Align page in Align mode,
// its text built from the layers read and the layer pane refreshing.
TEST_F(TransferPage, AlignmentLoadPutsTheAlignPageInAlignModeAndClearsTheTitle)
{
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_ALIGN));
    auto* transcribe = m_frame->findChild<QRadioButton*>(QStringLiteral("IDC_1939"));
    auto* align = m_frame->findChild<QRadioButton*>(QStringLiteral("IDC_1940"));
    ASSERT_TRUE(transcribe && align);
    transcribe->click();
    ASSERT_FALSE(align->isChecked());
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TRANSFER));
    m_frame->setWindowTitle(QStringLiteral("Quavelux - [old]"));
    QStringList titles;
    int page = -1;
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest&) {
        titles << m_frame->windowTitle();
        page = m_frame->GetActivePageIndex();
        return QString(); // cancelled
    });
    auto* load = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_1632"));
    ASSERT_NE(load, nullptr);
    load->click();
    ASSERT_EQ(titles.size(), 1);
    EXPECT_TRUE(titles.front().isEmpty()) << titles.front().toStdString();
    EXPECT_EQ(page, PAGE_FILE);
    EXPECT_TRUE(align->isChecked());
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_FILE);
    EXPECT_TRUE(m_frame->windowTitle().startsWith(QStringLiteral("Quavelux - ["))) << m_frame->windowTitle().toStdString();

    // A file chosen: the page is in Align mode after the load too, the aligned text is built from the
    // layers read, and both refresh switches of the layer pane (check 1482) are on.
    m_frame->GetPage(PAGE_TABLE)->EnsureCreated();
    CAudioBuffer& audio = Doc().m_audio;
    Add(audio.LayerTables[0], "0.500", "1.000", QStringLiteral("bonjour"));
    Add(audio.LayerTables[0], "1.000", "2.000", QStringLiteral("madame"));
    const QString path = Path(QStringLiteral("loaded.xml"));
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest&) { return path; });
    ClickButton(1633); // "Save as" of the alignment group
    ASSERT_TRUE(QFile::exists(path));
    audio.ClearAllLayers();
    Layers().InitLayerNames();
    CAlignedText::Set(QString());
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_ALIGN));
    transcribe->click();
    ASSERT_FALSE(align->isChecked());
    // The Screen page's "Refresh" (1227) turned off: both refresh switches of the layer pane go off.
    ScreenCheck(1227, false);
    ASSERT_EQ(Layers().m_bRefresh, 0);
    ASSERT_EQ(Layers().m_bSaveRefresh, 0);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TRANSFER));
    load->click();
    ASSERT_EQ(audio.LayerTables[0].GetSize(), 2) << qv::MessageLog::Messages().join(u'|').toStdString();
    EXPECT_TRUE(align->isChecked());
    EXPECT_TRUE(g_AlignedText.contains(QStringLiteral("bonjour$"))) << g_AlignedText.toStdString();
    EXPECT_TRUE(g_AlignedText.contains(QStringLiteral("madame$"))) << g_AlignedText.toStdString();
    EXPECT_EQ(Layers().m_bRefresh, 1);
    EXPECT_EQ(Layers().m_bSaveRefresh, 1);
}

TEST_F(TransferPage, TextGridSavedAndLoadedWithTierPrompts)
{
    CAudioBuffer& audio = Doc().m_audio;
    Add(audio.LayerTables[0], "0.000", "1.000", QStringLiteral("one"));
    Add(audio.LayerTables[2], "0.500", "2.000", QStringLiteral("after an empty layer"));
    Layers().m_layerNames[0] = QStringLiteral("words");
    Layers().m_layerNames[2] = QStringLiteral("phones");
    const QString path = Path(QStringLiteral("talk.TextGrid"));
    m_answers = {path};
    ClickButton(IDC_TEXTGRID_SAVE);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(m_requests.back().defaultExtension, QStringLiteral("TextGrid"));

    // Loaded back with Ctrl held: keep the sound already loaded (dialog cancelled, Yes), join the
    // word tier's words (No to keeping them: the pause the writer added goes), then the three tiers
    // are offered: Yes, No, Yes.
    audio.ClearAllLayers();
    CPageTransfer::SetCtrlOverride(1);
    m_answers = {QString(), path};
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDYES);
    qv::MessageLog::QueueAnswer(qv::IDNO);
    qv::MessageLog::QueueAnswer(qv::IDYES);
    qv::MessageLog::QueueAnswer(qv::IDNO);
    qv::MessageLog::QueueAnswer(qv::IDYES);
    ClickButton(IDC_TEXTGRID_LOAD);
    EXPECT_TRUE(Logged(QStringLiteral("Do you want to use the sound file already loaded?")));
    EXPECT_TRUE(Logged(QStringLiteral("Do you want to retain tier 'words' for text entry?")));
    EXPECT_TRUE(Logged(QStringLiteral("Do you want to retain tier 'phones' for text entry?")));
    ASSERT_EQ(audio.LayerTables[0].GetSize(), 1);
    EXPECT_EQ(audio.LayerTables[0][0].text, QStringLiteral("one"));
    EXPECT_TRUE(audio.LayerTables[1].IsEmpty());
    ASSERT_FALSE(audio.LayerTables[2].IsEmpty());
    EXPECT_EQ(Layers().m_layerNames[2], QStringLiteral("phones"));
    EXPECT_EQ(Layers().m_layers[0].Rank, 1);
    EXPECT_EQ(Layers().m_layers[1].Rank, 0);
    EXPECT_EQ(Layers().m_layers[2].Rank, 1);

    // A file that is not a TextGrid: a message, the layers unchanged.
    const QString bad = Path(QStringLiteral("bad.TextGrid"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a textgrid");
    f.close();
    const CLayerBank before = audio.LayerTables;
    CPageTransfer::SetCtrlOverride(-1);
    m_answers = {QString(), bad};
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDYES);
    ClickButton(IDC_TEXTGRID_LOAD);
    // The sound question, then the reason the file is refused.
    const QStringList messages = qv::MessageLog::Messages();
    ASSERT_EQ(messages.size(), 2) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Do you want to use the sound file already loaded?")));
    EXPECT_EQ(audio.LayerTables, before);
}

// The Praat "Save" writes a file that ends where the latest of the layers' last segments ends, whatever
// the length of the sound (6 s here, held in whole seconds of sample memory): the layers ending earlier
// get a pause "_" up to that end, and nothing lies past it.
TEST_F(TransferPage, TextGridEndsWhereTheLatestLastSegmentEnds)
{
    struct Case {
        const char* name;
        std::vector<std::vector<std::pair<const char*, const char*>>> layers;
        const char* xmax;
        QStringList intervals; // every interval of the file as "xmin-xmax text", tiers one after another
    };
    const std::vector<Case> cases = {
        {"one layer", {{{"0.200", "1.000"}}}, "1.000", {QStringLiteral("0.000-0.200 _"), QStringLiteral("0.200-1.000 a")}},
        {"two layers",
         {{{"0.000", "1.000"}}, {{"0.500", "1.500"}}},
         "1.500",
         {QStringLiteral("0.000-1.000 a"), QStringLiteral("1.000-1.500 _"), QStringLiteral("0.000-0.500 _"),
          QStringLiteral("0.500-1.500 a")}},
        {"a segment past the sound", {{{"5.500", "6.250"}}}, "6.250", {QStringLiteral("0.000-5.500 _"), QStringLiteral("5.500-6.250 a")}},
    };
    CAudioBuffer& audio = Doc().m_audio;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audio.ClearAllLayers();
        for (size_t L = 0; L < c.layers.size(); ++L)
            for (const auto& [start, end] : c.layers[L])
                Add(audio.LayerTables[int(L)], start, end, QStringLiteral("a"));
        const QString path = Path(QStringLiteral("ends %1.TextGrid").arg(QString::fromLatin1(c.name)));
        m_answers = {path};
        ClickButton(IDC_TEXTGRID_SAVE);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        ASSERT_GT(lines.size(), 5);
        EXPECT_EQ(lines[4], QStringLiteral("xmax = ") + QString::fromLatin1(c.xmax));
        QStringList intervals;
        for (qsizetype i = 0; i + 3 < lines.size(); ++i) {
            if (!lines[i].startsWith(QStringLiteral("\t\tintervals [")))
                continue;
            const QString from = lines[i + 1].section(u'=', 1).trimmed();
            const QString to = lines[i + 2].section(u'=', 1).trimmed();
            const QString text = lines[i + 3].section(u'=', 1).trimmed().remove(u'"');
            intervals << from + u'-' + to + u' ' + text;
        }
        EXPECT_EQ(intervals, c.intervals);
    }
}

// The Praat "Save" asks for the name with the TextGrid filters (".TextGrid" and ".TextGrid.txt" files);
// Cancel writes nothing and leaves the layers as they were.
TEST_F(TransferPage, TextGridSaveDialogOffersTheTextGridFiltersAndCancelWritesNothing)
{
    CAudioBuffer& audio = Doc().m_audio;
    audio.ClearAllLayers();
    Add(audio.LayerTables[0], "1.000", "2.000", QStringLiteral("a"));
    const CLayerBank before = audio.LayerTables;
    const QStringList files = QDir(m_dir).entryList(QDir::Files);
    m_requests.clear();
    m_answers = {};
    ClickButton(IDC_TEXTGRID_SAVE);
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_TRUE(m_requests.back().save);
    EXPECT_EQ(m_requests.back().defaultExtension, QStringLiteral("TextGrid"));
    EXPECT_EQ(m_requests.back().filter,
              QStringLiteral("TextGrid Files (*.TextGrid) |*.TextGrid;|TextGrid Text Files (*.TextGrid.txt) "
                             "|*.TextGrid.txt;|All Files (*.*) |*.*||"));
    EXPECT_EQ(QDir(m_dir).entryList(QDir::Files), files);
    EXPECT_EQ(audio.LayerTables, before);
}

// After Edit > "Delete selected sound" the segments have moved back with the samples, and the Praat
// "Save" writes them where they now are, the file ending with the last one; after Edit > "Undo sound
// edit" it ends where the segment ends again.
TEST_F(TransferPage, TextGridWrittenAfterASoundEditEndsWithTheMovedSegments)
{
    CAudioBuffer& audio = Doc().m_audio;
    audio.ClearAllLayers();
    Add(audio.LayerTables[0], "3.000", "4.000", QStringLiteral("a"));
    Add(audio.LayerTables[0], "4.500", "5.500", QStringLiteral("b"));
    // A selection dragged over the analysis pane from about 0.8 s to 2.4 s, before both segments.
    ShowFrame(QSize(1600, 1000)); // the pane at its real width
    CQuavelonView& pane = View();
    const int y = pane.height() / 2;
    const auto mouse = [&pane](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), pane.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(&pane, &event);
    };
    const QPoint from(pane.SampleToPixel(8000), y), to(pane.SampleToPixel(24000), y);
    ASSERT_LT(from.x(), to.x());
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    ASSERT_TRUE(View().HasPaneSelection()) << from.x() << " " << to.x();
    const uint32_t frames = audio.ValidSampleFrames();
    auto* remove = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_EDIT_SAMPLES_DELETE));
    auto* undo = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_EDIT_SAMPLES_UNDO));
    ASSERT_NE(remove, nullptr);
    ASSERT_NE(undo, nullptr);
    remove->trigger();
    QApplication::processEvents();
    const uint32_t removed = frames - audio.ValidSampleFrames();
    ASSERT_GT(removed, 0u);
    ASSERT_LT(removed, 30000u); // less than the 3 s before "a"

    // The xmax and the intervals of the file written now.
    const auto save = [&](const QString& name, QString& xmax, QStringList& intervals) {
        const QString path = Path(name);
        m_answers = {path};
        ClickButton(IDC_TEXTGRID_SAVE);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        ASSERT_GT(lines.size(), 5);
        xmax = lines[4];
        for (qsizetype i = 0; i + 3 < lines.size(); ++i)
            if (lines[i].startsWith(QStringLiteral("\t\tintervals [")))
                intervals << lines[i + 1].section(u'=', 1).trimmed() + u'-' + lines[i + 2].section(u'=', 1).trimmed() +
                                 u' ' + lines[i + 3].section(u'=', 1).trimmed().remove(u'"');
    };
    // Each segment moved back by what was cut (rate 10 kHz: 10 samples a millisecond).
    const auto moved = [removed](int ms) {
        const double t = ms / 1000.0 - removed / 10000.0;
        return std::abs(t);
    };
    ASSERT_EQ(audio.LayerTables[0].GetSize(), 2);
    const CLayerTable& layer = audio.LayerTables[0];
    EXPECT_NEAR(layer[1].end.toDouble(), moved(5500), 0.0015);
    EXPECT_NEAR(layer[0].start.toDouble(), moved(3000), 0.0015);
    const QString aStart = layer[0].start, aEnd = layer[0].end, bStart = layer[1].start, bEnd = layer[1].end;
    QString xmax;
    QStringList intervals;
    save(QStringLiteral("edited.TextGrid"), xmax, intervals);
    EXPECT_EQ(xmax, QStringLiteral("xmax = ") + bEnd);
    EXPECT_EQ(intervals, (QStringList{QStringLiteral("0.000-") + aStart + QStringLiteral(" _"),
                                      aStart + u'-' + aEnd + QStringLiteral(" a"),
                                      aEnd + u'-' + bStart + QStringLiteral(" _"),
                                      bStart + u'-' + bEnd + QStringLiteral(" b")}));

    undo->trigger();
    QApplication::processEvents();
    ASSERT_EQ(audio.ValidSampleFrames(), frames);
    xmax.clear();
    intervals.clear();
    save(QStringLiteral("undone.TextGrid"), xmax, intervals);
    EXPECT_EQ(xmax, QStringLiteral("xmax = 5.500"));
    EXPECT_EQ(intervals, (QStringList{QStringLiteral("0.000-3.000 _"), QStringLiteral("3.000-4.000 a"),
                                      QStringLiteral("4.000-4.500 _"), QStringLiteral("4.500-5.500 b")}));
}

// The Praat "Load" of a TextGrid written with Windows line ends whose label spans two lines: the label
// keeps a line feed between its lines, no carriage return; the non-ASCII letters come through.
TEST_F(TransferPage, TextGridLoadKeepsALineFeedInALabelSpanningLinesOfAWindowsFile)
{
    const QString path = Path(QStringLiteral("crlf.TextGrid"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QString text = QStringLiteral(
            "File type = \"ooTextFile\"\r\nObject class = \"TextGrid\"\r\n\r\nxmin = 0\r\nxmax = 2\r\n"
            "tiers? <exists>\r\nsize = 1\r\nitem []:\r\n    item [1]:\r\n        class = \"IntervalTier\"\r\n"
            "        name = \"notes\"\r\n        xmin = 0\r\n        xmax = 2\r\n        intervals: size = 2\r\n"
            "        intervals [1]:\r\n            xmin = 0\r\n            xmax = 1\r\n"
            "            text = \"premi\u00E8re\r\nligne\"\r\n"
            "        intervals [2]:\r\n            xmin = 1\r\n            xmax = 2\r\n            text = \"fin\"\r\n");
        f.write(text.toUtf8());
    }
    CAudioBuffer& audio = Doc().m_audio;
    audio.ClearAllLayers();
    m_answers = {QString(), path};
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDYES); // the sound already loaded
    qv::MessageLog::QueueAnswer(qv::IDYES);
    ClickButton(IDC_TEXTGRID_LOAD);
    ASSERT_EQ(audio.LayerTables[0].GetSize(), 2) << qv::MessageLog::Messages().join(u'|').toStdString();
    EXPECT_EQ(audio.LayerTables[0][0].text, QStringLiteral("premi\u00E8re\nligne"));
    EXPECT_EQ(audio.LayerTables[0][1].text, QStringLiteral("fin"));
}

TEST_F(TransferPage, DataFileLoadButtonAsksForADataFileAndClearsConcat)
{
    auto* load = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_1634"));
    ASSERT_NE(load, nullptr);
    auto* concat = m_page->findChild<QCheckBox*>(QStringLiteral("IDC_1880"));
    ASSERT_NE(concat, nullptr);
    if (!concat->isChecked())
        concat->click();
    ASSERT_EQ(m_page->m_bConcatenate, 1);
    m_answers = {};
    load->click();
    EXPECT_EQ(m_page->m_bLoadCancelled, 1) << "cancelled";
    EXPECT_EQ(m_page->m_bConcatenate, 0) << "the Load button clears Concat.";
    EXPECT_FALSE(concat->isChecked());
    ASSERT_FALSE(m_requests.empty());
    EXPECT_EQ(m_requests.back().defaultExtension, QStringLiteral("qv2"));
    m_answers = {Path(QStringLiteral("missing.qv2"))};
    qv::MessageLog::Clear();
    load->click();
    EXPECT_EQ(m_page->m_bLoadCancelled, 1) << "a file that cannot be read is not loaded";
    EXPECT_TRUE(Logged(QStringLiteral("The data file could not be"))) << "and says so";
}

TEST_F(TransferPage, MediaSectionControlsFollowTheOpenMediaFile)
{
    auto* start = m_page->findChild<QSlider*>(QStringLiteral("IDC_1874"));
    auto* duration = m_page->findChild<QSlider*>(QStringLiteral("IDC_1872"));
    auto* total = m_page->findChild<QLineEdit*>(QStringLiteral("IDC_1865"));
    auto* reload = m_page->findChild<QWidget*>(QStringLiteral("IDC_1662"));
    ASSERT_TRUE(start && duration && total && reload);
    CMediaLoader& loader = CMediaLoader::Instance();
    loader.Close();
    loader.ForgetLoadedMedia();
    // No media file: start 0, duration 30 s, disabled, no total.
    EXPECT_FALSE(start->isEnabled());
    EXPECT_FALSE(reload->isEnabled());
    EXPECT_EQ(start->value(), 0);
    EXPECT_EQ(duration->value(), 30);
    EXPECT_TRUE(total->text().isEmpty());

    // An 8 s media file opened and loaded: the bars take its length and move the loader's section.
    const QString media = Path(QStringLiteral("media.wav"));
    ASSERT_TRUE(testkit::WriteWave16(media.toStdString(), testkit::Sine(200.0, 8.0, 8000), 8000, 1));
    ASSERT_TRUE(loader.OpenAndLoad(media, Doc().m_audio, false)) << loader.m_strLastError.toStdString();
    EXPECT_TRUE(start->isEnabled());
    EXPECT_TRUE(reload->isEnabled());
    EXPECT_EQ(start->maximum(), int(loader.m_nMediaSeconds) + 1);
    EXPECT_EQ(duration->maximum(), 7200);
    EXPECT_EQ(m_page->m_nTotalDuration, int(loader.m_nMediaSeconds) + 1);
    EXPECT_FALSE(total->text().isEmpty());
    duration->setValue(3);
    EXPECT_EQ(loader.m_section.duration, 3u);
    EXPECT_EQ(m_page->m_nSectionDuration, 3);
    start->setValue(2);
    EXPECT_EQ(loader.m_section.start, 2u);
    EXPECT_EQ(m_page->m_nSectionStart, 2);
    // The loader keeps the section inside the file: the bar shows where it stopped.
    start->setValue(9);
    EXPECT_EQ(int(loader.m_section.start + loader.m_section.duration), int(loader.m_section.total));
    EXPECT_EQ(start->value(), int(loader.m_section.start));
    loader.Close();
    loader.ForgetLoadedMedia();
    EXPECT_FALSE(start->isEnabled());
}

// Reloading the section replaces the sound: an edited sound is kept on Cancel, with its changes and
// its modified state; on Discard the section comes in and the document is unmodified.
TEST_F(TransferPage, SectionReloadAsksBeforeItReplacesAnEditedSound)
{
    auto* reload = qobject_cast<QAbstractButton*>(m_page->findChild<QWidget*>(QStringLiteral("IDC_1662")));
    ASSERT_NE(reload, nullptr);
    CMediaLoader& loader = CMediaLoader::Instance();
    const QString media = Path(QStringLiteral("media.wav"));
    ASSERT_TRUE(testkit::WriteWave16(media.toStdString(), testkit::Sine(200.0, 8.0, 8000), 8000, 1));
    ASSERT_TRUE(loader.OpenAndLoad(media, Doc().m_audio, false)) << loader.m_strLastError.toStdString();
    loader.m_section.MoveDuration(2);
    loader.m_section.MoveStart(1);
    ASSERT_TRUE(reload->isEnabled());
    // The user edits the sound.
    auto* samples = reinterpret_cast<int16_t*>(Doc().m_audio.Samples());
    const uint32_t frames = Doc().m_audio.m_nValidFrames;
    samples[10] = 12345;
    Doc().SetModifiedFlag(TRUE);

    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDCANCEL);
    reload->click();
    EXPECT_TRUE(Logged(QStringLiteral("Do you want to save the changes?")));
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, frames);
    EXPECT_EQ(reinterpret_cast<int16_t*>(Doc().m_audio.Samples())[10], 12345);

    qv::MessageLog::QueueAnswer(qv::IDNO);
    reload->click();
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_NEAR(double(Doc().m_audio.m_whdr.dwBytesRecorded / 2), 2.0 * 8000, 8);
    loader.Close();
    loader.ForgetLoadedMedia();
}

// A TextGrid imported from the dialog: its tiers are in view from the first row, the aligned text is
// made from them, the File page selects the file, the layer rows follow the pane's black-and-white
// setting and the Align page shows. A Praat word tier keeps its words unless the user asks to join
// them; without a document open one is opened for the import.
TEST_F(TransferPage, TextGridImportShowsItsTiersAndKeepsWordsUnlessJoined)
{
    const QString path = Path(QStringLiteral("talk.TextGrid"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("File type = \"ooTextFile\"\nObject class = \"TextGrid\"\n\nxmin = 0\nxmax = 2\n"
                "tiers? <exists>\nsize = 1\nitem []:\n"
                "    item [1]:\n        class = \"IntervalTier\"\n        name = \"words\"\n"
                "        xmin = 0\n        xmax = 2\n        intervals: size = 4\n"
                "        intervals [1]:\n            xmin = 0\n            xmax = 0.5\n            text = \"hello\"\n"
                "        intervals [2]:\n            xmin = 0.5\n            xmax = 1\n            text = \"there\"\n"
                "        intervals [3]:\n            xmin = 1\n            xmax = 1.2\n            text = \"_\"\n"
                "        intervals [4]:\n            xmin = 1.2\n            xmax = 2\n            text = \"\"\n");
    }
    auto* files = m_frame->GetPageAs<CSetupPage>(PAGE_FILE);
    ASSERT_NE(files, nullptr);
    files->EnsureCreated();
    // The layer bar (1907) scrolled to the last layers; the Screen page's "Layer B & W" (1251) on.
    auto* bar = Layers().findChild<QScrollBar*>(QStringLiteral("IDC_1907"));
    ASSERT_NE(bar, nullptr);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    ASSERT_GT(Layers().m_nFirstShownLayer, 0);
    ScreenCheck(1251, true);
    ASSERT_EQ(View().LayerBlackAndWhite, 1);
    m_frame->SetActivePage(PAGE_TRANSFER);

    // The sound already loaded is used; the word question is left to its default: keep the words.
    m_answers = {QString(), path};
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDYES);
    ClickButton(IDC_TEXTGRID_LOAD);
    EXPECT_TRUE(Logged(QStringLiteral("The tier 'words' holds one word per segment.")));
    const CLayerTable& words = Doc().m_audio.LayerTables[0];
    ASSERT_EQ(words.GetSize(), 3);
    EXPECT_EQ(words[0].text, QStringLiteral("hello"));
    EXPECT_EQ(words[1].text, QStringLiteral("there"));
    EXPECT_EQ(Layers().m_nFirstShownLayer, 0);
    EXPECT_EQ(Layers().m_bLayerBlackAndWhite, 1);
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_ALIGN);
    EXPECT_TRUE(g_AlignedText.contains(QStringLiteral("hello"))) << g_AlignedText.toStdString();
    // The window keeps naming its sound; the File page shows the TextGrid.
    EXPECT_FALSE(m_split->m_strSoundFileName.contains(QStringLiteral("TextGrid")));
    EXPECT_EQ(m_frame->GetPageAs<CPageFile>(PAGE_FILE)->m_strCurrentPath, path);

    // Asked to join: one segment per stretch of speech.
    m_answers = {QString(), path};
    qv::MessageLog::QueueAnswer(qv::IDYES);
    qv::MessageLog::QueueAnswer(qv::IDNO);
    ClickButton(IDC_TEXTGRID_LOAD);
    ASSERT_EQ(Doc().m_audio.LayerTables[0].GetSize(), 1);
    EXPECT_EQ(Doc().m_audio.LayerTables[0][0].text, QStringLiteral("hello there"));

    // No document: the import opens one, with the sound chosen.
    Doc().SetModifiedFlag(FALSE);
    m_split->close();
    QApplication::processEvents();
    ASSERT_TRUE(m_frame->SplitFrames().empty());
    m_answers = {m_sound, path};
    ClickButton(IDC_TEXTGRID_LOAD);
    ASSERT_EQ(m_frame->SplitFrames().size(), 1u);
    m_split = m_frame->SplitFrames().front();
    EXPECT_EQ(Doc().m_audio.LayerTables[0].GetSize(), 3);
}
