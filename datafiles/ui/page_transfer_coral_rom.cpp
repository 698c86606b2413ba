#include <QDir>
#include <QFileInfo>

#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/links/table_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "corpus/coral_rom_batch.h"
#include "datafiles/ui/coral_rom_batch_ui.h"
#include "corpus/textgrid_writer.h"
#include "datafiles/ui/page_transfer.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"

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
    if (!GetActiveQuavelonDoc())
        frame->OpenSplitFrame();

    const QStringList names =
        corpus::CoralRomBatchEntries(folder.entryList(QDir::Files, QDir::Name), info.suffix());
    qv::ResetEscape();
    for (const QString& name : names) {
        if (qv::EscapeSeen())
            return;
        CQuavelonDoc* doc = GetActiveQuavelonDoc();
        if (!doc)
            return;
        // Each file starts from empty layers, so that a file that gives nothing writes nothing.
        doc->m_audio.ClearAllLayers();
        QString path = folder.filePath(name);
        const int loaded = table->LoadAlignmentFile(path, 0, 0);
        // A file that could not be read has been reported; the batch goes on with the next one.
        if (loaded <= 0 || doc->m_audio.LayerTables[0].GetSize() == 0)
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
    qv::QvMessageBox(QStringLiteral("End of conversion"));
}
