// The concordance box of the text window: the search of a key with its contexts, the steps from hit
// to hit and through the files of a folder.
#include "alignment/ui/text_window.h"

#include <QDir>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QThread>

#include "alignment/concordance_search.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/layer_properties_link.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_view.h"

namespace {

// Searches the text for a key with optional contexts before and after it, and walks through the
// files of a folder with the same search. SearchDirectory builds the file list and opens its first
// file; OpenListFile loads a file and calls RunSearch, which colours the hit and records its
// range. OnNext and OnPrec step over the recorded ranges first and change file when none is left
// in their direction.
const QColor kKeyHighlight(255, 255, 0);
const QColor kContextHighlight(0, 255, 0);

} // namespace

void CAlignDialog::Highlight(int start, int end, const QColor& colour)
{
    if (start < 0 || end <= start)
        return;
    QTextCursor cursor(m_edit->document());
    cursor.setPosition(start);
    // The character count includes the final paragraph separator, so the last valid position is
    // one less: "abc" counts 4 and the end is held to 3.
    cursor.setPosition(std::min(end, int(m_edit->document()->characterCount()) - 1), QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setBackground(colour);
    // Merging changes the background alone; the text colours already set remain.
    cursor.mergeCharFormat(format);
}

// The text mode is borrowed for a single call and then put back, so a search does not change how
// the text scrolls afterwards.
void CAlignDialog::ScrollToHit(int position)
{
    const int mode = m_edit->m_nTextMode;
    m_edit->m_nTextMode = 1; // a hit is always brought into view
    m_edit->ScrollTextToPosition(position);
    m_edit->m_nTextMode = mode;
}

QString CAlignDialog::SearchKey() const
{
    return m_keyEdit->text();
}

void CAlignDialog::RunSearch()
{
    const QString key = m_keyEdit->text();
    const QString before = m_beforeEdit->text();
    const QString after = m_afterEdit->text();
    m_bHitFound = 0;
    m_keyRanges.clear();
    // The colouring clears every background highlight.
    m_edit->ColorizeAlignedText();
    m_countEdit->setText(QStringLiteral("%1 found").arg(0));
    if (key.isEmpty())
        return;
    const CONCORDANCEHIT hit =
        CConcordanceSearch::Find(m_edit->toPlainText(), before, key, after, m_bNoCase != 0, m_bFreeMatching);
    if (!hit.found) {
        // The request to play is dropped with a miss; otherwise a later plain search would play
        // its hit.
        m_bPlayHit = false;
        return;
    }
    Highlight(hit.beforeStart, hit.beforeEnd, kContextHighlight);
    Highlight(hit.afterStart, hit.afterEnd, kContextHighlight);
    // Painted after the contexts, so the key's colour wins wherever the ranges overlap.
    Highlight(hit.keyStart, hit.keyEnd, kKeyHighlight);
    m_keyRanges.push_back({hit.keyStart, hit.keyEnd});
    m_countEdit->setText(QStringLiteral("%1 found").arg(1));
    SetCaret(0);
    m_bHitFound = 1;
    m_nHitStart = hit.keyStart;
    m_nHitEnd = hit.keyEnd;
    // Not the hit's own start: with a hit at 40 to 45, the first OnNext finds 40 > 0 and scrolls
    // to it again, and the second finds nothing beyond 40 and opens the next file.
    m_nHitPosition = 0;
    // The layer rows go white so that the text shows the hit's place without the layers' colours;
    // the layer properties keep their lines out of the layers meanwhile.
    if (auto* properties = Link<ILayerPropertiesLink>())
        properties->HoldLayerLines();
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->SetLayerBlackAndWhite(true);
    ScrollToHit(hit.keyStart);
    if (m_bPlayHit) {
        // A second selection of the same range plays it.
        m_edit->SelectTimeOfTextRange(hit.keyStart, hit.keyEnd);
        m_edit->SelectTimeOfTextRange(hit.keyStart, hit.keyEnd);
    }
    m_bPlayHit = false;
}

void CAlignDialog::OnFindAndPlay()
{
    m_bPlayHit = true;
    RunSearch();
}

void CAlignDialog::SetSearchKey(const QString& key)
{
    m_keyEdit->setText(key);
}

void CAlignDialog::ClearResultEdits()
{
    m_beforeEdit->clear();
    m_keyEdit->clear();
    m_afterEdit->clear();
}

void CAlignDialog::OnNext()
{
    if (m_bHitFound) {
        for (const auto& [start, end] : m_keyRanges) {
            if (start > m_nHitPosition) {
                m_nHitPosition = start;
                ScrollToHit(start);
                return;
            }
        }
    }
    if (m_nFileIndex + 1 < m_arrFiles.size())
        OpenListFile(m_nFileIndex + 1);
}

void CAlignDialog::OnPrec()
{
    if (m_bHitFound) {
        for (auto it = m_keyRanges.rbegin(); it != m_keyRanges.rend(); ++it) {
            // Compares the end of the range, so the hit the position stands on is passed over: at
            // 40, a range of 40 to 45 does not qualify.
            if (it->second <= m_nHitPosition) {
                m_nHitPosition = it->first;
                ScrollToHit(it->first);
                return;
            }
        }
        // Matters when there is no previous file to open: OnNext then starts again from the first
        // recorded range.
        m_nHitPosition = 0;
    }
    if (m_nFileIndex > 0 && m_nFileIndex - 1 < m_arrFiles.size())
        OpenListFile(m_nFileIndex - 1);
}

void CAlignDialog::SearchDirectory(const QString& folder)
{
    m_strFolder = folder;
    setWindowTitle(folder);
    std::vector<CConcordanceSearch::ENTRY> entries;
    const QDir dir(folder);
    // Folders, hidden and system entries are all passed on with a folder flag, which leaves the
    // choice of files to DirectoryFiles.
    for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name))
        entries.push_back({info.fileName(), info.isDir()});
    m_arrFiles = CConcordanceSearch::DirectoryFiles(entries);
    m_nFileIndex = 0;
    // With an empty list this returns at once, and the folder stays as the window title.
    OpenListFile(0);
}

bool CAlignDialog::OpenListFile(int index)
{
    if (index < 0 || index >= m_arrFiles.size())
        return false;
    m_nFileIndex = index;
    const QString path = m_strFolder + m_arrFiles[index];
    bool read = false;
    // A set m_openFile takes precedence over the transfer page; with neither, the result stays
    // false.
    if (m_openFile) {
        read = m_openFile(path);
    } else if (ITransferPageLink* transfer = TransferPageLink()) {
        read = transfer->OpenDataFile(path, 0) != 0;
    }
    setWindowTitle(path);
    m_nHitPosition = 0;
    RunSearch();
    // Tells whether the file was read, not whether the key was found in it.
    return read;
}
