// The Text page's part in the layer pane.
#include "alignment/ui/page_text.h"

#include <QCheckBox>
#include <QComboBox>

#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/wave_view.h"

void CPageText::ShowTextPage()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->SetActivePage(PAGE_TEXT);
}

bool CPageText::OnLayerKey(CWaveView& view, int key, Qt::KeyboardModifiers modifiers)
{
    if (key != Qt::Key_Control || !view.ToggleSyncForPage(PAGE_TEXT))
        return false;
    if (auto* check = findChild<QCheckBox*>(QStringLiteral("IDC_2486")))
        check->setChecked(view.m_bSyncSegments != 0);
    return true;
}

void CPageText::OnLayerRowPressed(CWaveView&, int, int layer)
{
    // The layer list follows the row clicked, and the layer transfer takes the layer the list shows.
    SelectLayer(layer);
    if (m_layerList && m_layerList->currentIndex() == layer)
        m_nLayer = layer;
}

void CPageText::OnLayerBoundaryMoved(CWaveView&, int, int)
{
    // A boundary set by hand ends the automatic narrowing to the speech.
    SetAutoLimit(0);
}
