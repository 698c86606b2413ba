#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/links/table_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "corpus/coral_rom_batch.h"
#include "corpus/textgrid_writer.h"
#include "datafiles/ui/coral_rom_batch_ui.h"
#include "datafiles/ui/page_transfer.h"
#include "platform/long_operation.h"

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
    qv::ResetEscape();
    for (const QString& name : names) {
        if (qv::EscapeSeen()) {
            show(held);
            return;
        }
        show(name);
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
    show(QStringLiteral("End of conversion"));
    QTimer::singleShot(2000, status, [status, held] {
        if (status && status->text() == u"End of conversion")
            status->setText(held);
    });
}
