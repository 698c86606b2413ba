// Alignment files with their companions through the Tables page: the file sets of a save, the layers,
// sound and text brought back by a load (also of older files that name no sound or text), the
// autosave under the "_Temp" names and what removes its files, enciphered loads, and the Load Save
// page's buttons that reach them.
#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <deque>
#include <functional>

#include "alignment/aligned_text.h"
#include "alignment/ui/page_align.h"
#include "alignment/ui/text_window.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/alignment_sound_link.h"
#include "audio_io/ui/page_file.h"
#include "datafiles/alignment_xml.h"
#include "datafiles/file_cipher.h"
#include "datafiles/ui/page_transfer.h"
#include "layers/ui/page_table.h"
#include "platform/rtf_store.h"
#include "platform/temp_files.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/signal_kit.h"

namespace {

class AlignmentFiles : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        CQuavelonDoc::SetFileDialogChooser([this](const DocFileDialogRequest& request) {
            m_requests.push_back(request);
            if (m_duringDialog)
                m_duringDialog();
            if (m_answers.empty())
                return QString();
            const QString path = m_answers.front();
            m_answers.pop_front();
            return path;
        });
        m_table = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
        m_align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
        m_transfer = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
        ASSERT_TRUE(m_table && m_align && m_transfer);
        for (CSetupPage* page : std::initializer_list<CSetupPage*>{m_table, m_align, m_transfer})
            page->EnsureCreated();
        m_sound = Path(QStringLiteral("talk.wav"));
        ASSERT_TRUE(testkit::WriteWave16(m_sound.toStdString(), testkit::Sine(200.0, 6.0, 10000), 10000, 1));
        QString p = m_sound;
        ASSERT_TRUE(Doc().OpenSoundByPath(p));
        m_transfer->SetCurrentFileNames(m_sound);
        m_table->m_nSaveRangeStart = 0;
        m_table->m_nSaveRangeEnd = Doc().m_audio.m_nValidFrames;
        CLayerBank& bank = Doc().m_audio.LayerTables;
        Add(bank[0], "0.500", "1.000", QStringLiteral("say \"hi\" & <go>"));
        Add(bank[0], "1.000", "2.000", QStringLiteral("</UNIT>"));
        Add(bank[2], "2.000", "3.500", QString::fromUtf8("\xCE\xB3\xCE\xBB caf\xC3\xA9 \xF0\x9F\x98\x80"));
        Layers().m_layerNames[0] = QStringLiteral("Words <w>");
        Layers().m_layerNames[2] = QString::fromUtf8("Phon\xC3\xA8mes");
        m_written = bank;
        qv::MessageLog::Clear();
    }
    void TearDown() override
    {
        CQuavelonDoc::SetFileDialogChooser({});
        DocFrameTest::TearDown();
    }
    QString Path(const QString& name) const { return QDir(m_dir).filePath(name); }
    static void Add(CLayerTable& table, const char* start, const char* end, const QString& text)
    {
        TABLEITEM item;
        item.start = QString::fromLatin1(start);
        item.end = QString::fromLatin1(end);
        item.text = text;
        item.channel = QStringLiteral("M");
        table.Add(item);
    }
    QStringList Files() const
    {
        QStringList files = QDir(m_dir).entryList(QDir::Files);
        files.removeAll(QStringLiteral("talk.wav"));
        return files;
    }
    void ClearDocument()
    {
        Doc().m_audio.ClearAllLayers();
        Layers().InitLayerNames();
    }
    void ExpectLayersBack()
    {
        const CLayerBank& bank = Doc().m_audio.LayerTables;
        for (int L : {0, 2}) {
            ASSERT_EQ(bank[L].GetSize(), m_written[L].GetSize()) << "layer " << L;
            for (int i = 0; i < m_written[L].GetSize(); ++i) {
                EXPECT_EQ(bank[L][i].text, m_written[L][i].text);
                EXPECT_EQ(bank[L][i].start, m_written[L][i].start);
            }
        }
        EXPECT_EQ(Layers().m_layerNames[2], QString::fromUtf8("Phon\xC3\xA8mes"));
    }
    // The alignment saved as a.xml, written to target without its Trans element: the form of the
    // files that named no sound and no text.
    void SaveWithoutFileNames(const QString& target)
    {
        const QString xml = Path(QStringLiteral("a.xml"));
        m_answers = {xml};
        ASSERT_TRUE(m_table->SaveAlignment());
        QByteArray bytes = Bytes(xml);
        const qsizetype trans = bytes.indexOf("<Trans ");
        ASSERT_GE(trans, 0);
        bytes.remove(trans, bytes.indexOf("/>", trans) + 2 - trans);
        WriteBytes(target, bytes);
    }
    QString Logged() const { return qv::MessageLog::Messages().join(u'|'); }
    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void WriteBytes(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    CPageTable* m_table = nullptr;
    CPageAlign* m_align = nullptr;
    CPageTransfer* m_transfer = nullptr;
    QString m_sound;
    CLayerBank m_written;
    std::deque<QString> m_answers;
    std::vector<DocFileDialogRequest> m_requests;
    std::function<void()> m_duringDialog;
};

} // namespace

TEST_F(AlignmentFiles, SaveWritesTheFileSetAndLoadBringsEverythingBack)
{
    const QString xml = Path(QStringLiteral("a.xml"));
    m_answers = {xml};
    ASSERT_TRUE(m_table->SaveAlignment()) << Logged().toStdString();
    EXPECT_EQ(Files(), (QStringList{QStringLiteral("a.rtf"), QStringLiteral("a.wav"), QStringLiteral("a.xml"),
                                    QStringLiteral("alignment.dtd")}));
    EXPECT_TRUE(Bytes(xml).startsWith("<?xml"));
    EXPECT_EQ(m_requests.back().filter,
              QStringLiteral("Aligned Files (*.xml) |*.xml|All Files (*.*) |*.*||"));
    // The text window's text (built from the layers when it was empty) went to a.rtf without separators.
    EXPECT_TRUE(Bytes(Path(QStringLiteral("a.rtf"))).startsWith("{\\rtf"));

    // A typed ".alg" name: the body as an RTF document, and the same companions. The text window's
    // own text goes to b.rtf without separators, and the window keeps it, punctuation included.
    const QString typed = QStringLiteral("Hello, world.$ more-text$");
    m_align->m_pTextWindow->SetText(typed);
    const QString alg = Path(QStringLiteral("b.alg"));
    m_answers = {alg};
    ASSERT_TRUE(m_table->SaveAlignment());
    EXPECT_EQ(m_align->m_pTextWindow->Text(), typed);
    QString savedText;
    ASSERT_TRUE(qv::RtfStore::Load(Path(QStringLiteral("b.rtf")), savedText));
    EXPECT_EQ(savedText, QStringLiteral("Hello, world.  more-text "));
    for (const char* name : {"b.alg", "b.xml", "b.wav", "b.rtf"})
        EXPECT_TRUE(QFile::exists(Path(QString::fromLatin1(name)))) << name;
    EXPECT_TRUE(Bytes(alg).startsWith("{\\rtf"));

    // Each loads back into a cleared document: the layers, the sound the file names, and the text
    // shown in the Align page's text window. The process's current folder stays where it was.
    const QString folder = QDir::currentPath();
    for (const QString& file : {xml, alg}) {
        ClearDocument();
        m_align->m_pTextWindow->SetText(QString());
        QString path = file;
        const int result = m_table->LoadAlignmentFile(path, 0, 0);
        EXPECT_EQ(result, 3 + 1) << file.toStdString() << " " << Logged().toStdString();
        ExpectLayersBack();
        EXPECT_EQ(Doc().m_audio.m_nValidFrames, 60000u);
        EXPECT_TRUE(m_align->m_pTextWindow->isVisible());
        EXPECT_EQ(QDir::currentPath(), folder);
        // The XML names its text file, which is shown; the body alone names none.
        if (file == xml)
            EXPECT_TRUE(m_align->m_pTextWindow->Text().contains(QStringLiteral("say \"hi\" & <go>")));
    }
    // A name that is no alignment file reads nothing and gives 1.
    const QString txt = Path(QStringLiteral("a.txt"));
    WriteBytes(txt, Bytes(xml));
    ClearDocument();
    QString path = txt;
    EXPECT_EQ(m_table->LoadAlignmentFile(path, 0, 0), 1);
    EXPECT_TRUE(Doc().m_audio.LayerTables[0].IsEmpty());
    path = Path(QStringLiteral("missing.xml"));
    EXPECT_EQ(m_table->LoadAlignmentFile(path, 0, 0), 1);
    EXPECT_TRUE(Logged().contains(QStringLiteral("not found!")));
}

// A save gives the text window back as the user had it: the same text, the same selection (a
// backwards one included) and the same first visible line. A DTD that cannot be written is reported,
// and the save still writes the alignment, the sound and the text.
TEST_F(AlignmentFiles, SaveKeepsTheSelectionAndGoesOnWithoutItsDtd)
{
    m_align->EnsureTextWindow();
    CAlignDialog* window = m_align->m_pTextWindow;
    m_align->ShowTextWindow(true);
    QString lines;
    for (int i = 0; i < 200; ++i)
        lines += QStringLiteral("line %1 of the text$ \n").arg(i);
    window->SetText(lines);
    const QString shown = window->Text();
    window->SetScrollPosition(window->Edit()->verticalScrollBar()->maximum() / 2);
    const int scroll = window->ScrollPosition();
    ASSERT_GT(scroll, 0);
    QTextCursor selection(window->Edit()->document());
    selection.setPosition(1200);
    selection.setPosition(1100, QTextCursor::KeepAnchor);
    window->Edit()->setTextCursor(selection);
    window->SetScrollPosition(scroll);

    m_answers = {Path(QStringLiteral("a.xml"))};
    ASSERT_TRUE(m_table->SaveAlignment()) << Logged().toStdString();
    EXPECT_EQ(window->Text(), shown);
    EXPECT_EQ(window->Edit()->textCursor().anchor(), 1200);
    EXPECT_EQ(window->Edit()->textCursor().position(), 1100);
    EXPECT_EQ(window->ScrollPosition(), scroll);

    // "alignment.dtd" is taken by a folder: the DTD is reported, the rest is written.
    ASSERT_TRUE(QFile::remove(Path(QStringLiteral("alignment.dtd"))));
    ASSERT_TRUE(QDir(m_dir).mkdir(QStringLiteral("alignment.dtd")));
    qv::MessageLog::Clear();
    m_answers = {Path(QStringLiteral("b.xml"))};
    EXPECT_FALSE(m_table->SaveAlignment());
    EXPECT_TRUE(Logged().contains(QStringLiteral("alignment.dtd could not be"))) << Logged().toStdString();
    for (const char* name : {"b.xml", "b.wav", "b.rtf"})
        EXPECT_TRUE(QFile::exists(Path(QString::fromLatin1(name)))) << name;
    EXPECT_EQ(window->Edit()->textCursor().anchor(), 1200);
}

// The layer pane's pointed row and segment belong to the tables a load replaces: they are cleared,
// so that nothing acts on a segment index of the old tables.
TEST_F(AlignmentFiles, ALoadClearsThePointedSegment)
{
    const QString xml = Path(QStringLiteral("a.xml"));
    m_answers = {xml};
    ASSERT_TRUE(m_table->SaveAlignment());
    ClearDocument();
    Layers().m_nCurrentRow = 2;
    Layers().m_nCurrentSegment = 40;
    QString path = xml;
    ASSERT_EQ(m_table->LoadAlignmentFile(path, 0, 0), 3 + 1) << Logged().toStdString();
    EXPECT_EQ(Layers().m_nCurrentRow, -1);
    EXPECT_EQ(Layers().m_nCurrentSegment, -1);
    // A load of the tables alone leaves the pane as it was.
    Layers().m_nCurrentRow = 1;
    Layers().m_nCurrentSegment = 0;
    path = xml;
    ASSERT_GT(m_table->LoadAlignmentFile(path, 1, 0), 1) << Logged().toStdString();
    EXPECT_EQ(Layers().m_nCurrentRow, 1);
    EXPECT_EQ(Layers().m_nCurrentSegment, 0);
}

TEST_F(AlignmentFiles, OlderFilesWithoutFileNamesStillLoadTheirLayers)
{
    const QString old = Path(QStringLiteral("old.xml"));
    SaveWithoutFileNames(old);
    ClearDocument();
    QString path = old;
    EXPECT_EQ(m_table->LoadAlignmentFile(path, 0, 0), 3 + 1) << Logged().toStdString();
    ExpectLayersBack();
}

// The corpus tools hand an alignment over as UTF-16LE text: its layers come back, a trailing zero
// character ends it, and a missing file is reported.
TEST_F(AlignmentFiles, LoadFromPathReadsUtf16Text)
{
    const QString xml = Path(QStringLiteral("a.xml"));
    m_answers = {xml};
    ASSERT_TRUE(m_table->SaveAlignment());
    const QString text = CAlignmentXml::DecodeFileBytes(Bytes(xml));
    QByteArray utf16;
    for (QChar c : text + QChar(0) + QStringLiteral("junk")) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    const QString handed = Path(QStringLiteral("handed.u16"));
    WriteBytes(handed, utf16);
    ClearDocument();
    EXPECT_EQ(m_table->LoadAlignmentFromPath(handed), 3) << Logged().toStdString();
    ExpectLayersBack();

    qv::MessageLog::Clear();
    EXPECT_EQ(m_table->LoadAlignmentFromPath(Path(QStringLiteral("missing.u16"))), 0);
    EXPECT_TRUE(Logged().contains(QStringLiteral("not found"))) << Logged().toStdString();
    EXPECT_EQ(m_table->LoadAlignmentFromPath(QString()), 0);
}

TEST_F(AlignmentFiles, EncipheredLoadRemovesItsCopyAlsoWhenTheReaderFails)
{
    // Without its file names (an enciphered set names ".mp3" sounds, which this test has none of).
    SaveWithoutFileNames(Path(QStringLiteral("plain.xml")));
    WriteBytes(Path(QStringLiteral("broken.xml")), "not an alignment at all");
    const QString password = qv::FileCipherPassword();
    ASSERT_EQ(qv::EncryptFile(Path(QStringLiteral("plain.xml")), Path(QStringLiteral("c.xml")), password), 1);
    ASSERT_EQ(qv::EncryptFile(Path(QStringLiteral("broken.xml")), Path(QStringLiteral("d.xml")), password),
              1);
    const QStringList tempBefore = QDir(qv::PrivateTempDir()).entryList(QDir::Files);
    m_transfer->m_bCrypted = 1;

    ClearDocument();
    QString path = Path(QStringLiteral("c.xml"));
    EXPECT_EQ(m_table->LoadAlignmentFile(path, 0, 0), 3 + 1) << Logged().toStdString();
    ExpectLayersBack();
    EXPECT_TRUE(path.startsWith(qv::PrivateTempDir())); // the path read was the copy

    ClearDocument();
    qv::MessageLog::Clear();
    path = Path(QStringLiteral("d.xml"));
    EXPECT_EQ(m_table->LoadAlignmentFile(path, 0, 0), 1);
    EXPECT_TRUE(Logged().contains(QStringLiteral("not an alignment file")));
    path = Path(QStringLiteral("missing.xml"));
    EXPECT_EQ(m_table->LoadAlignmentFile(path, 0, 0), 0);
    EXPECT_TRUE(Logged().contains(QStringLiteral("Couldn't process decrypting!")));
    EXPECT_EQ(QDir(qv::PrivateTempDir()).entryList(QDir::Files), tempBefore);
    m_transfer->m_bCrypted = 0;
}

TEST_F(AlignmentFiles, AutosaveWritesRecoverableFilesThatOnlyACompleteSaveRemoves)
{
    View().AutoSave = 1;
    // Without a current folder the autosave writes nothing.
    const QString folder = m_frame->m_strFolderName;
    m_frame->m_strFolderName.clear();
    m_table->AutoSaveAlignment();
    EXPECT_TRUE(Files().isEmpty());
    m_frame->m_strFolderName = folder;

    // The timer, with a short interval, writes S_Temp.xml, .wav, .rtf and the DTD beside talk.wav.
    m_table->m_nAutoSaveInterval = 20;
    m_table->StartAutoSaveTimer();
    const QString tempXml = Path(QStringLiteral("talk_Temp.xml"));
    QDeadlineTimer deadline(20000);
    while (!QFile::exists(tempXml) && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    m_table->m_pAutoSaveTimer->stop();
    const QStringList autosaved{QStringLiteral("alignment.dtd"), QStringLiteral("talk_Temp.rtf"),
                                QStringLiteral("talk_Temp.wav"), QStringLiteral("talk_Temp.xml")};
    ASSERT_EQ(Files(), autosaved) << Logged().toStdString();
    EXPECT_TRUE(m_requests.empty()); // no dialog

    // A second autosave does not write the sound again.
    QFile::remove(Path(QStringLiteral("talk_Temp.wav")));
    WriteBytes(Path(QStringLiteral("talk_Temp.wav")), "kept");
    m_table->AutoSaveAlignment();
    EXPECT_EQ(Bytes(Path(QStringLiteral("talk_Temp.wav"))), QByteArray("kept"));
    QFile::remove(Path(QStringLiteral("talk_Temp.wav")));
    m_table->AutoSaveAlignment();

    // What a user finds after the program was killed loads like any alignment file.
    ClearDocument();
    QString path = tempXml;
    EXPECT_EQ(m_table->LoadAlignmentFile(path, 0, 0), 3 + 1) << Logged().toStdString();
    ExpectLayersBack();
    m_transfer->SetCurrentFileNames(m_sound);

    // A tick while the save dialog is open does nothing; cancelling keeps the recovery files.
    QFile::remove(tempXml);
    m_duringDialog = [this] { m_table->OnAutoSaveTimer(); };
    m_answers = {QString()};
    m_table->OnSaveAlignment();
    EXPECT_FALSE(QFile::exists(tempXml));
    for (const char* name : {"talk_Temp.wav", "talk_Temp.rtf"})
        EXPECT_TRUE(QFile::exists(Path(QString::fromLatin1(name)))) << name;
    m_duringDialog = nullptr;

    // A complete save from the dialog removes them.
    m_table->AutoSaveAlignment();
    ASSERT_TRUE(QFile::exists(tempXml));
    m_answers = {Path(QStringLiteral("done.xml"))};
    m_table->OnSaveAlignment();
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("done.xml"))));
    for (const QString& name : autosaved)
        if (name.contains(QStringLiteral("_Temp")))
            EXPECT_FALSE(QFile::exists(Path(name))) << name.toStdString();
    EXPECT_EQ(m_table->m_bAutoSaveArmed, 1);
}

// The recovery file written after a save of a selection holds the whole alignment: loaded after a
// crash it gives back every segment, not those of the selection.
TEST_F(AlignmentFiles, AutosaveAfterASelectionSaveKeepsTheWholeAlignment)
{
    View().m_rcSelection = QRect();
    View().m_nPlayBegin = 10000;
    View().m_nPlayEnd = 25000;
    m_answers = {Path(QStringLiteral("part.xml"))};
    m_transfer->findChild<QAbstractButton*>(QStringLiteral("IDC_1658"))->click();
    ASSERT_EQ(Bytes(Path(QStringLiteral("part.xml"))).count("<UNIT"), 1);

    View().AutoSave = 1;
    m_table->AutoSaveAlignment();
    View().AutoSave = 0;
    const QString tempXml = Path(QStringLiteral("talk_Temp.xml"));
    ASSERT_TRUE(QFile::exists(tempXml)) << Logged().toStdString();
    ClearDocument();
    QString path = tempXml;
    EXPECT_EQ(m_table->LoadAlignmentFile(path, 0, 0), 3 + 1) << Logged().toStdString();
    ExpectLayersBack();
    // The range the selection save chose is still the page's.
    EXPECT_EQ(m_table->m_nSaveRangeStart, 10000u);
    EXPECT_EQ(m_table->m_nSaveRangeEnd, 25000u);
}

TEST_F(AlignmentFiles, LoadSavePageButtonsReachTheTablesPage)
{
    // "Save as" (1633) saves the whole sound with its companions and rebuilds the aligned text.
    m_answers = {Path(QStringLiteral("whole.xml"))};
    auto* saveAs = m_transfer->findChild<QAbstractButton*>(QStringLiteral("IDC_1633"));
    ASSERT_NE(saveAs, nullptr);
    saveAs->click();
    for (const char* name : {"whole.xml", "whole.wav", "whole.rtf"})
        EXPECT_TRUE(QFile::exists(Path(QString::fromLatin1(name)))) << name;
    EXPECT_TRUE(g_AlignedText.contains(QStringLiteral("*L 1:")));

    // "Save sel" (1658) saves the play range: only the segments inside it, and its sound.
    View().m_rcSelection = QRect();
    View().m_nPlayBegin = 10000;
    View().m_nPlayEnd = 25000;
    m_answers = {Path(QStringLiteral("part.xml"))};
    m_transfer->findChild<QAbstractButton*>(QStringLiteral("IDC_1658"))->click();
    const QByteArray part = Bytes(Path(QStringLiteral("part.xml")));
    EXPECT_EQ(part.count("<UNIT"), 1);
    EXPECT_TRUE(part.contains("startTime=\"0.000 s\" endTime=\"1.000 s\""));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("part.wav"))));

    // "Load" (1632) asks for the file and shows the Align page with the text.
    ClearDocument();
    m_answers = {Path(QStringLiteral("whole.xml"))};
    m_transfer->findChild<QAbstractButton*>(QStringLiteral("IDC_1632"))->click();
    ExpectLayersBack();
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_ALIGN);
    EXPECT_TRUE(m_align->m_pTextWindow->isVisible());
}

// What a save and a load leave around the layers: the document's text file and the window's caption
// follow a whole save from the dialog, not a selection save or an autosave; a load blanks the layer
// list captions, selects the file in the File page's tree and keeps the text window where it was
// relative to the main frame.
TEST_F(AlignmentFiles, SaveAndLoadKeepTheTextFileNameCaptionsAndWindowPlace)
{
    m_frame->GetPageAs<CPageFile>(PAGE_FILE)->EnsureCreated();
    const QString xml = Path(QStringLiteral("a.xml"));
    m_answers = {xml};
    ASSERT_TRUE(m_table->SaveAlignment());
    EXPECT_EQ(Doc().m_strTextFilePath, Path(QStringLiteral("a.rtf")));
    EXPECT_EQ(m_align->m_pTextWindow->windowTitle(), Path(QStringLiteral("a.rtf")));

    m_table->m_nSaveRangeStart = 10000;
    m_table->m_nSaveRangeEnd = 25000;
    m_answers = {Path(QStringLiteral("part.xml"))};
    m_table->OnSaveSelectedAlignment();
    ASSERT_TRUE(QFile::exists(Path(QStringLiteral("part.rtf"))));
    EXPECT_EQ(Doc().m_strTextFilePath, Path(QStringLiteral("a.rtf")));
    EXPECT_EQ(m_align->m_pTextWindow->windowTitle(), Path(QStringLiteral("a.rtf")));
    // Nor an autosave, whose files the next complete save removes.
    View().AutoSave = 1;
    m_table->AutoSaveAlignment();
    ASSERT_TRUE(QFile::exists(Path(QStringLiteral("talk_Temp.rtf"))));
    EXPECT_EQ(Doc().m_strTextFilePath, Path(QStringLiteral("a.rtf")));
    EXPECT_EQ(m_align->m_pTextWindow->windowTitle(), Path(QStringLiteral("a.rtf")));
    View().AutoSave = 0;

    // The text window placed by the user keeps its place relative to the main frame: here the frame
    // moved by (40, 30) since the window was placed.
    CAlignDialog* window = m_align->m_pTextWindow;
    m_align->ShowTextWindow(true);
    window->move(m_frame->geometry().topLeft() + QPoint(200, 150));
    QApplication::processEvents();
    const QPoint placed = window->pos();
    ASSERT_EQ(window->m_rcFrame, m_frame->geometry());
    window->m_rcFrame.translate(-40, -30);
    m_align->FollowFrameMove(true); // Ctrl held: the window stays
    EXPECT_EQ(window->pos(), placed);

    ClearDocument();
    m_answers = {xml};
    m_table->OnLoadAlignment();
    ExpectLayersBack();
    EXPECT_EQ(window->pos(), placed + QPoint(40, 30));
    EXPECT_EQ(m_frame->GetPageAs<CPageFile>(PAGE_FILE)->m_strCurrentPath, xml);
    auto* sheet = m_table->findChild<QTabWidget*>(QStringLiteral("TableSheet"));
    ASSERT_NE(sheet, nullptr);
    for (int k = 0; k < sheet->count() && k < 8; ++k)
        EXPECT_EQ(sheet->tabText(k), QStringLiteral(" ")) << k;
}

// A loaded text names the layers after its group headers, in order of first appearance; the lower
// pane shows one row per group. The document names the text file the user has, also when it was read
// through a deciphered copy.
TEST_F(AlignmentFiles, ALoadedTextNamesTheLayersAfterItsGroupHeaders)
{
    const QString text = Path(QStringLiteral("talk.txt"));
    WriteBytes(text, "\xEF\xBB\xBF\n\n*Spk:  hello there$ \n\n*Int:  yes$ \n\n*Spk:  again$ ");
    QString path = text;
    // A locked text: the text read (as the alignment file's reader reads it) is unlocked.
    auto* lock = m_align->findChild<QCheckBox*>(QStringLiteral("IDC_1480"));
    ASSERT_NE(lock, nullptr);
    if (!lock->isChecked())
        lock->click();
    ASSERT_EQ(m_align->m_bTextEditable, 0);
    ASSERT_TRUE(m_align->LoadTextFileMaybeEnciphered(path)) << Logged().toStdString();
    EXPECT_FALSE(lock->isChecked());
    EXPECT_EQ(m_align->m_bTextEditable, 1);
    EXPECT_FALSE(m_align->m_pTextWindow->Edit()->isReadOnly());
    EXPECT_EQ(Layers().m_layerNames[0], QStringLiteral("Spk"));
    EXPECT_EQ(Layers().m_layerShortNames[0], QStringLiteral("Spk"));
    EXPECT_EQ(Layers().m_layerKeys[1], QStringLiteral("Int"));
    EXPECT_EQ(Layers().m_layerNames[1], QStringLiteral("Int"));
    CLayerPaneModel defaults;
    defaults.InitLayerNames();
    EXPECT_EQ(Layers().m_layerNames[2], defaults.m_layerNames[2]);
    EXPECT_EQ(m_split->m_nNbLayer, 2);
    EXPECT_EQ(Doc().m_strTextFilePath, text);

    const QString enciphered = Path(QStringLiteral("secret.txt"));
    ASSERT_EQ(qv::EncryptFile(text, enciphered, qv::FileCipherPassword()), 1);
    m_transfer->m_bCrypted = 1;
    path = enciphered;
    ASSERT_TRUE(m_align->LoadTextFileMaybeEnciphered(path)) << Logged().toStdString();
    m_transfer->m_bCrypted = 0;
    EXPECT_EQ(Doc().m_strTextFilePath, enciphered);
    EXPECT_FALSE(QFile::exists(path)); // the copy read is gone
}

// The keep-sound flag offered through the link: the next save keeps a sound file that exists and
// clears the flag; the save button clears it first, so the user's save writes the sound.
TEST_F(AlignmentFiles, KeepSoundFlagSparesAnExistingSoundOnce)
{
    IAlignmentSoundLink* link = Link<IAlignmentSoundLink>();
    ASSERT_NE(link, nullptr);
    const QString xml = Path(QStringLiteral("k.xml"));
    const QString wav = Path(QStringLiteral("k.wav"));
    WriteBytes(wav, "kept");
    link->SetKeepSoundFile(1);
    EXPECT_EQ(link->KeepSoundFile(), 1);
    m_answers = {xml};
    ASSERT_TRUE(m_table->SaveAlignment()) << Logged().toStdString();
    EXPECT_EQ(Bytes(wav), QByteArray("kept"));
    EXPECT_EQ(link->KeepSoundFile(), 0);
    // Once cleared, the next save writes the sound.
    m_answers = {xml};
    ASSERT_TRUE(m_table->SaveAlignment());
    EXPECT_TRUE(Bytes(wav).startsWith("RIFF"));
    // The button writes it even with the flag set.
    WriteBytes(wav, "kept");
    link->SetKeepSoundFile(1);
    m_answers = {xml};
    m_table->OnSaveAlignment();
    EXPECT_TRUE(Bytes(wav).startsWith("RIFF"));
    EXPECT_EQ(link->KeepSoundFile(), 0);
}
