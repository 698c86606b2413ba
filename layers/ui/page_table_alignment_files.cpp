// The Tables page's alignment files: loading an alignment file (plain, RTF or enciphered) with the
// files it names, saving it with its companion files (the XML, "alignment.dtd", the sound and the
// aligned text), the save of a selection, and the periodic autosave under the "_Temp" names.
#include <algorithm>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/links/file_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "datafiles/alignment_load.h"
#include "datafiles/file_cipher.h"
#include "app/ui/quavelon_view.h"
#include "layers/ui/page_table.h"
#include "layers/ui/layer_pane.h"
#include "platform/message_box.h"
#include "platform/rtf_store.h"

namespace {

// The Align and Load Save pages' services (null without a main frame).
IAlignPageLink* AlignPage()
{
    return GetMainFrame() ? Link<IAlignPageLink>() : nullptr;
}

ITransferPageLink* TransferPage()
{
    return GetMainFrame() ? TransferPageLink() : nullptr;
}

bool AutoSaveSettingOn()
{
    const CQuavelonView* view = GetActiveAnalysisView();
    return view && view->AutoSave != 0;
}

// path with its last three characters replaced (the companion names of an alignment file).
QString WithLastThree(const QString& path, const QString& three)
{
    return path.left(std::max<qsizetype>(0, path.size() - 3)) + three;
}

// Selects [anchor, position] in the text window's edit, both ends kept inside its text.
void RestoreSelection(QTextEdit* edit, int anchor, int position)
{
    if (!edit)
        return;
    const int last = std::max(0, edit->document()->characterCount() - 1);
    QTextCursor cursor(edit->document());
    cursor.setPosition(std::clamp(anchor, 0, last));
    cursor.setPosition(std::clamp(position, 0, last), QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
}

// Writes the DTD text (8-bit Latin-1, as the alignment writer makes it) through a temporary file that replaces
// path only when complete. Empty on success, else the message.
QString WriteDtdFile(const QString& path, const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("The file %1 could not be created.\n%2").arg(path, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return QStringLiteral("The file %1 could not be written.\n%2").arg(path, why);
    }
    return QString();
}

// Counts a save or load of the page as running for as long as it lives.
struct BusyScope {
    explicit BusyScope(int& counter) : m_counter(counter) { ++m_counter; }
    ~BusyScope() { --m_counter; }
    int& m_counter;
};

} // namespace

int CPageTable::LoadAlignmentFile(QString& path, int bTablesOnly, int bNoTextRegeneration)
{
    IAlignPageLink* align = AlignPage();
    ITransferPageLink* transfer = TransferPage();
    if (!align || !transfer)
        return 1;
    BusyScope busy(m_nAlignmentBusy);
    m_strLoadedPath = path;
    const QString originalFolder = QFileInfo(path).absolutePath();
    transfer->SetCurrentFolder(originalFolder);

    CDecipheredCopy copy; // removed on every way out of this function
    if (transfer->Crypted()) {
        QString error;
        if (!copy.Decipher(path, qv::FileCipherPassword(), error)) {
            qv::QvMessageBox(QStringLiteral("Couldn't process decrypting!"), qv::MB_OK | qv::MB_ICONWARNING);
            return 0;
        }
        path = copy.Path();
    }

    m_strFileText.clear();
    QString text;
    switch (CAlignmentLoad::ReadFileText(path, text)) {
    case CAlignmentLoad::ReadResult::CannotOpen:
        qv::QvMessageBox(QStringLiteral("Error! File %1 not found!").arg(path),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return 1;
    case CAlignmentLoad::ReadResult::NotAlignmentExtension:
        return 1;
    case CAlignmentLoad::ReadResult::Read:
        break;
    }
    align->EnsureTextWindow();
    align->HideTextWindowOnly();
    m_strFileText = CAlignmentLoad::DecodeHexReferences(text);
    // Names in the file are resolved against the folder of the file the user chose, also when it was
    // read through a deciphered copy.
    m_strMediaFolder = originalFolder + u'/';
    // The layer list pages lose their captions until the page shows the names read.
    if (m_sheet)
        for (int k = 0; k < std::min<int>(LIST_PAGES, m_sheet->count()); ++k)
            m_sheet->setTabText(k, QStringLiteral(" "));
    const int r = ParseAlignmentXml(0, bTablesOnly, bTablesOnly, bTablesOnly, bNoTextRegeneration);
    copy.Remove();
    m_strFileText.clear();
    if (r == -1)
        return -1;
    if (!bTablesOnly) {
        if (CWaveView* pane = GetActiveLayerView()) {
            pane->RemapLayerRows();
            // The pointed row and segment were those of the tables just replaced.
            pane->m_nCurrentRow = pane->m_nCurrentSegment = -1;
            pane->m_rcCurrentSegment = QRect();
            pane->RedrawLayerRows();
        }
        align->ShowTextWindow(true);
        align->FollowFrameMove(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
        align->SetTextWindowCaret(0);
    }
    return r + 1;
}

int CPageTable::LoadAlignmentFromPath(const QString& path)
{
    if (path.isEmpty())
        return 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qv::QvMessageBox(QStringLiteral("Error! File %1 not found!").arg(path),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return 0;
    }
    const QByteArray bytes = file.readAll();
    QString text;
    text.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t c = char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
        if (c == 0)
            break;
        text.append(QChar(c));
    }
    m_strFileText = text;
    const int r = ParseAlignmentXml(1, 0, 0, 0, 0);
    m_strFileText.clear();
    return r;
}

void CPageTable::OnLoadAlignment()
{
    BusyScope busy(m_nAlignmentBusy);
    QString path = CQuavelonDoc::AskOpenName(
        QStringLiteral("xml"), QStringLiteral("Alignment Files (*.xml) |*.xml|All Files (*.*) |*.*||"));
    if (path.isEmpty())
        return;
    m_strFileText.clear();
    CMainFrame* frame = GetMainFrame();
    if (frame && !GetActiveQuavelonDoc())
        frame->OpenSplitFrame();
    if (LoadAlignmentFile(path, 0, 0) == -1)
        return;
    if (ITransferPageLink* transfer = TransferPage())
        transfer->SetCurrentFileNames(m_strLoadedPath);
    if (IFilePageLink* files = frame ? Link<IFilePageLink>() : nullptr; files && files->FileTreeCreated())
        files->SelectFileInTree(m_strLoadedPath);
    if (CSplitFrame* split = GetActiveSplitFrame())
        split->m_strSoundFileName = m_strLoadedPath;
    if (CWaveView* pane = GetActiveLayerView()) {
        pane->ResortLayers();
        pane->m_nFirstShownLayer = 0;
        pane->RemapLayerRows();
    }
    if (frame)
        frame->SetActivePage(PAGE_ALIGN);
}

bool CPageTable::SaveAlignment()
{
    ITransferPageLink* transfer = TransferPage();
    IAlignPageLink* align = AlignPage();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!transfer || !align || !doc)
        return false;
    BusyScope busy(m_nAlignmentBusy);
    align->EnsureTextWindow();
    QTextEdit* edit = align->TextWindowEdit();
    // The user's selection and first visible line come back after the writers have used the window.
    const QTextCursor keptCursor = edit ? edit->textCursor() : QTextCursor();
    const int keptAnchor = keptCursor.anchor();
    const int keptPosition = keptCursor.position();
    const int scroll = align->TextWindowScrollPosition();

    const bool autoSave = m_bAutoSaveArmed && AutoSaveSettingOn();
    // An existing sound file is kept by the autosave and by the save after a change of annotations only.
    const bool keepSound = autoSave || m_bKeepSoundFile;
    m_bKeepSoundFile = 0;
    // The recovery file holds the whole alignment, whatever range a save of a selection left: the
    // save range comes back afterwards for the page's other users.
    struct RangeScope {
        CPageTable& page;
        uint32_t start, end;
        int selection;
        ~RangeScope()
        {
            page.m_nSaveRangeStart = start;
            page.m_nSaveRangeEnd = end;
            page.m_bSaveSelection = selection;
        }
    } keptRange{*this, m_nSaveRangeStart, m_nSaveRangeEnd, m_bSaveSelection};
    if (autoSave) {
        m_nSaveRangeStart = 0;
        m_nSaveRangeEnd = UINT32_MAX;
        m_bSaveSelection = 0;
    }
    QString target;
    if (autoSave) {
        CMainFrame* frame = GetMainFrame();
        CSplitFrame* split = GetActiveSplitFrame();
        QString current = split ? split->m_strSoundFileName : QString();
        if (current.isEmpty() && frame)
            current = frame->m_strSoundFileName;
        if (!frame || frame->m_strFolderName.isEmpty() || current.isEmpty())
            return false;
        const QFileInfo info(current);
        const QString stem = info.path() + u'/' + info.completeBaseName() + QStringLiteral("_Temp");
        target = stem + QStringLiteral(".xml");
        m_strTempXmlPath = target;
        m_strTempWavPath = stem + QStringLiteral(".wav");
        m_strTempRtfPath = stem + QStringLiteral(".rtf");
        m_strTempAviPath = stem + QStringLiteral(".avi");
    } else {
        target = CQuavelonDoc::AskSaveName(
            QStringLiteral("xml"), QStringLiteral("Aligned Files (*.xml) |*.xml|All Files (*.*) |*.*||"),
            GetMainFrame() ? GetMainFrame()->m_strAlignFileName : QString());
        // A cancelled dialog keeps the autosave files: they are the recovery data.
        if (target.isEmpty())
            return false;
    }
    m_strAlignmentPath = target;

    // The body as an RTF document, unless the target is the XML file itself (which replaces it).
    WriteAlignmentXml(0, 0);
    const QString xmlPath = WithLastThree(target, QStringLiteral("xml"));
    if (xmlPath != target) {
        QString error;
        if (!qv::RtfStore::Save(target, m_strFileText, &error)) {
            qv::QvMessageBox(QStringLiteral("The file %1 could not be written.\n%2").arg(target, error),
                             qv::MB_OK | qv::MB_ICONWARNING);
            return false;
        }
    }
    align->SaveTextSnapshot();
    WriteAlignmentXml(0, 1);
    // The XML file first, then "alignment.dtd" beside it. A DTD that cannot be written is reported
    // and the save goes on: the alignment itself is safe and the sound and text still follow.
    ALIGNMENTTEXTS texts;
    texts.fileText = m_strFileText;
    const QString xmlError = CAlignmentXml::SaveAlignmentFile(xmlPath, texts);
    QString dtdError;
    if (xmlError.isEmpty() && !m_strDtdName.isEmpty())
        dtdError = WriteDtdFile(QFileInfo(xmlPath).absolutePath() + u'/' + m_strDtdName, m_strDtdText);
    align->RestoreTextSnapshot();
    align->SetTextWindowCaret(0);
    if (!xmlError.isEmpty()) {
        RestoreSelection(edit, keptAnchor, keptPosition);
        align->SetTextWindowScrollPosition(scroll);
        qv::QvMessageBox(xmlError, qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    }
    bool ok = dtdError.isEmpty();
    if (!ok)
        qv::QvMessageBox(dtdError, qv::MB_OK | qv::MB_ICONWARNING);

    if (!m_bSaveSelection) {
        const QString wav = WithLastThree(m_strAlignmentPath, QStringLiteral("wav"));
        if (!(keepSound && QFileInfo::exists(wav))) {
            doc->m_strLastError.clear();
            doc->WriteWaveFile(wav);
            ok = doc->m_strLastError.isEmpty() && ok;
        }
    }

    // The text file: the document's text file name and the window's caption become the ".rtf" name,
    // except for the save of a selection and the autosave, which keep them (the "_Temp" files are
    // removed by the next complete save).
    const QString rtf = WithLastThree(m_strAlignmentPath, QStringLiteral("rtf"));
    const QString keptTextFile = doc->m_strTextFilePath;
    const QString keptCaption = align->TextWindowTitle();
    doc->m_strTextFilePath = rtf;
    align->SetTextWindowTitle(rtf);
    if (m_bSaveSelection) {
        const QString kept = align->TextWindowText();
        align->SetTextWindowText(m_strMergedText);
        ok = align->SaveTextQuiet(rtf) && ok;
        align->SetTextWindowText(kept);
    } else {
        if (align->TextWindowEmpty())
            align->RegenerateAlignedText();
        align->SetTextWindowCaret(0);
        ok = align->SaveTextQuiet(rtf) && ok;
    }
    align->RereadAlignedText();
    RestoreSelection(edit, keptAnchor, keptPosition);
    align->SetTextWindowScrollPosition(scroll);
    if (m_bSaveSelection || autoSave) {
        doc->m_strTextFilePath = keptTextFile;
        align->SetTextWindowTitle(keptCaption);
    }

    // A complete save from the dialog makes the autosave files of this document obsolete.
    if (!autoSave && ok)
        for (const QString& file : {m_strTempXmlPath, m_strTempWavPath, m_strTempRtfPath, m_strTempAviPath})
            if (!file.isEmpty() && QFileInfo::exists(file))
                QFile::remove(file);
    return ok;
}

void CPageTable::OnSaveAlignment()
{
    m_bAutoSaveArmed = 0;
    m_bKeepSoundFile = 0; // the user's save writes the sound
    SaveAlignment();
    m_bAutoSaveArmed = AutoSaveSettingOn() ? 1 : 0;
}

void CPageTable::AutoSaveAlignment()
{
    if (!AutoSaveSettingOn() || AutoSaveBlocked())
        return;
    m_bAutoSaveArmed = 1;
    SaveAlignment();
}

void CPageTable::OnSaveSelectedAlignment()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!AlignPage() || !doc)
        return;
    m_bSaveSelection = 1;
    m_bAutoSaveArmed = 0;
    const bool saved = SaveAlignment();
    m_bAutoSaveArmed = AutoSaveSettingOn() ? 1 : 0;
    // The sound of the save range beside the alignment.
    if (saved && !m_strAlignmentPath.isEmpty()) {
        const uint32_t end = std::min(m_nSaveRangeEnd, doc->m_audio.m_nValidFrames);
        doc->SaveSampleRangeAsWave(std::min(m_nSaveRangeStart, end), end,
                                   WithLastThree(m_strAlignmentPath, QStringLiteral("wav")));
    }
    m_bSaveSelection = 0;
}

void CPageTable::StartAutoSaveTimer()
{
    if (!m_pAutoSaveTimer) {
        m_pAutoSaveTimer = new QTimer(this);
        connect(m_pAutoSaveTimer, &QTimer::timeout, this, &CPageTable::OnAutoSaveTimer);
    }
    m_pAutoSaveTimer->start(m_nAutoSaveInterval);
}

bool CPageTable::AutoSaveBlocked() const
{
    return m_nAlignmentBusy > 0 || QApplication::activeModalWidget() != nullptr;
}

void CPageTable::OnAutoSaveTimer()
{
    if (!GetActiveQuavelonDoc() || !GetActiveAnalysisView())
        return;
    AutoSaveAlignment();
}
