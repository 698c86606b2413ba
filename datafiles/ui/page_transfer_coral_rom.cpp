#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>

#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/links/table_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "corpus/coral_rom_batch.h"
#include "corpus/textgrid_writer.h"
#include "datafiles/ui/coral_rom_batch_ui.h"
#include "datafiles/ui/page_transfer.h"
#include "platform/long_operation.h"

namespace {

// The window the batch reads its files into: a document of its own, opened for the batch and closed
// after it without a question, so that the user's documents, their layers and the aligned text they
// show stay as they were. The window in front before the batch comes back to the front.
class CScratchWindow {
public:
    CScratchWindow(CMainFrame& frame, ITablePageLink& table, IAlignPageLink& align)
        : m_frame(frame), m_table(table), m_align(align), m_user(frame.MDIGetActive()),
          m_range(table.SaveRangeStart(), table.SaveRangeEnd()), m_textShown(align.TextWindowShown())
    {
        m_align.SaveTextSnapshot();
        m_scratch = m_frame.OpenSplitFrame();
    }
    ~CScratchWindow()
    {
        if (m_scratch) {
            if (CQuavelonDoc* doc = m_scratch->GetDocument())
                doc->SetModifiedFlag(FALSE);
            m_scratch->close();
        }
        if (m_user) {
            if (QMdiArea* area = m_user->mdiArea())
                area->setActiveSubWindow(m_user);
        }
        m_table.SetSaveRange(m_range.first, m_range.second);
        m_align.RestoreTextSnapshot();
        if (m_textShown)
            m_align.ShowTextWindow(true);
    }
    CScratchWindow(const CScratchWindow&) = delete;
    CScratchWindow& operator=(const CScratchWindow&) = delete;

    // The batch's document, null when its window could not be opened or is no longer in front.
    CQuavelonDoc* Document() const
    {
        if (!m_scratch || m_frame.MDIGetActive() != m_scratch)
            return nullptr;
        return m_scratch->GetDocument();
    }

private:
    CMainFrame& m_frame;
    ITablePageLink& m_table;
    IAlignPageLink& m_align;
    QPointer<CSplitFrame> m_user;
    QPointer<CSplitFrame> m_scratch;
    std::pair<uint32_t, uint32_t> m_range;
    bool m_textShown;
};

} // namespace

void ConvertCoralRomFolder(CPageTransfer& page)
{
    CMainFrame* frame = GetMainFrame();
    auto* table = frame ? Link<ITablePageLink>() : nullptr;
    auto* align = frame ? Link<IAlignPageLink>() : nullptr;
    if (!table || !align)
        return;
    DocFileDialogRequest request;
    request.filter = QStringLiteral("XML C-ORAL-ROM Files (All types)|*.xml;|All Files (*.*)|*.*||");
    const QString chosen = CQuavelonDoc::AskFileName(request);
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    const QDir folder = info.absoluteDir();

    const QStringList names =
        corpus::CoralRomBatchEntries(folder.entryList(QDir::Files, QDir::Name), info.suffix());
    // The page's text box shows the file in hand, then "End of conversion" for two seconds; the
    // text it held comes back after.
    QPointer<QLineEdit> status = page.findChild<QLineEdit*>(QStringLiteral("IDC_2124"));
    const QString held = status ? status->text() : QString();
    const auto show = [&status](const QString& text) {
        if (status) {
            status->setText(text);
            status->repaint();
        }
    };
    // The batch runs as a long operation: Escape, pressed before it was started, counts for nothing;
    // between the files the window repaints and takes keys, and Escape stops it before the next file.
    // The Escape state is clear again when it ends.
    qv::LongOperation operation;
    if (!operation.Started())
        return;
    {
        CScratchWindow scratch(*frame, *table, *align);
        for (const QString& name : names) {
            if (operation.PumpNow()) {
                show(held);
                return;
            }
            show(name);
            CQuavelonDoc* doc = scratch.Document();
            if (!doc)
                break;
            // Each file starts from empty layers, so that no layer of the file before is written
            // with it; the file's layers alone are read, without its sound or the panes' refresh.
            doc->m_audio.ClearAllLayers();
            QString path = folder.filePath(name);
            const int loaded = table->LoadAlignmentFile(path, 1, 0);
            // A file that could not be read has been reported, and one without layers gives nothing
            // to write; the batch goes on with the next one.
            if (loaded <= 1)
                continue;
            path = folder.filePath(name);
            if (page.m_bRtf) {
                align->EnsureTextWindow();
                table->SetSaveRange(0, doc->m_audio.m_nValidFrames);
                align->RegenerateAlignedText();
                align->SaveTextQuiet(corpus::CoralRomRtfPath(path));
            } else if (const QString out = corpus::CoralRomTextGridPath(path); !out.isEmpty()) {
                page.ExportTextGrid(out);
            }
        }
    }
    show(QStringLiteral("End of conversion"));
    QTimer::singleShot(2000, status, [status, held] {
        if (status && status->text() == u"End of conversion")
            status->setText(held);
    });
}
