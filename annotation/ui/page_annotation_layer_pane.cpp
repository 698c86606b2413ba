// The Annotation page's part in the layer pane.
#include "annotation/ui/page_annotation.h"

#include <QCheckBox>

#include "app/ui/page_index.h"
#include "app/ui/wave_view.h"

// Lets the Control key toggle the layer pane's segment sync for this page, copies the resulting
// state to the check box and consumes the key.
bool CPageAnnotation::OnLayerKey(CWaveView& view, int key, Qt::KeyboardModifiers modifiers)
{
    if (key != Qt::Key_Control || !view.ToggleSyncForPage(PAGE_ANNOTATION))
        return false;
    if (auto* check = findChild<QCheckBox*>(QStringLiteral("IDC_2476")))
        check->setChecked(view.m_bSyncSegments != 0);
    return true;
}
