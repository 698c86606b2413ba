// The layer pane's services around its dialogs and the per-sound state it clears for the rest of
// the program: the tag dialog and label editor it owns, the document's segmentation marks and
// highlights, and the block table's sample copies.
#include <QTableWidget>
#include <algorithm>

#include "app/main_frame_edits.h"
#include "app/ui/main_frame.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/play_link.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/setup_page.h"
#include "app/ui/wave_view.h"
#include "layers/ui/label_dialog.h"
#include "layers/ui/tag_dialog.h"

void CWaveView::DestroyTagDialog()
{
    // The list goes back into the layer it shows first, as a close does: nothing typed is lost.
    if (auto* dialog = findChild<CTagDialog*>(QString(), Qt::FindDirectChildrenOnly)) {
        dialog->SaveTagList();
        delete dialog;
    }
}

void CWaveView::DestroyLabelDlg()
{
    if (auto* editor = findChild<CLabelDlg*>(QString(), Qt::FindDirectChildrenOnly))
        delete editor;
}

void CWaveView::ClearSegmentationMarks()
{
    if (!GetMainFrame() || !m_pDocument)
        return;
    std::vector<SEGMENTATION>().swap(m_pDocument->m_audio.SegmentationMarks);
    if (CQuavelonView* view = m_pDocument->AnalysisView())
        view->update();
}

void CWaveView::ClearHighlights()
{
    if (!m_pDocument)
        return;
    CAudioBuffer& audio = m_pDocument->m_audio;
    std::vector<HIGHLIGHT>().swap(audio.m_highlights);
    // The lesson limits are highlights too; none is left to name a limit.
    audio.m_limitHighlights.clear();
    if (CQuavelonView* view = m_pDocument->AnalysisView())
        view->update();
}

void CWaveView::ClearPlayBlocks()
{
    CMainFrameEdits* edits = CAudioBufferCore::MainFrameEdits();
    if (!edits)
        return;
    const CAudioBuffer* audio = m_pDocument ? &m_pDocument->m_audio : nullptr;
    const uint32_t width = audio ? audio->FrameWidth() : 0;
    for (size_t n = 0; n < edits->m_blocks.size(); ++n) {
        // The entry keeps its number and name; it holds no samples any more, in the sound's format.
        BLOCKNAME& b = edits->m_blocks[n];
        b.StartIndex = b.EndIndex = 0;
        if (audio) {
            b.BlockType = width == 2 ? 1 : width == 4 ? 2 : 0;
            b.Freq = int32_t(audio->m_nSampleRate);
            b.NbByte = int32_t(audio->m_nBytesPerSample);
            b.NbChannel = int32_t(audio->m_nChannels);
        }
        if (n < edits->m_blockBytes.size())
            std::vector<uint8_t>().swap(edits->m_blockBytes[n]);
        if (n < edits->m_blockWords.size())
            std::vector<uint16_t>().swap(edits->m_blockWords[n]);
        if (n < edits->m_blockDwords.size())
            std::vector<uint32_t>().swap(edits->m_blockDwords[n]);
    }
    // The Play page's block list (control 1456) shows every row as an empty entry; the page offers
    // itself through its link.
    auto* page = GetMainFrame() ? dynamic_cast<QObject*>(Link<IPlayPaneLink>()) : nullptr;
    auto* list = page ? page->findChild<QTableWidget*>(QStringLiteral("IDC_1456")) : nullptr;
    if (!list)
        return;
    const QSignalBlocker block(list);
    for (int row = 0; row < list->rowCount() && size_t(row) < edits->m_blocks.size(); ++row) {
        const QStringList texts = {QStringLiteral("..."), QString::number(edits->m_blocks[size_t(row)].ID),
                                   QStringLiteral("0.000"), QStringLiteral("0.000"), QStringLiteral(" ")};
        for (int column = 0; column < std::min<int>(list->columnCount(), int(texts.size())); ++column)
            if (QTableWidgetItem* item = list->item(row, column))
                item->setText(texts[column]);
    }
}
