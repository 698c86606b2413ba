// The Fo page on the analysis pane: the rectangle of a Ctrl drag becomes a per-range Fo setting.
#include "analysis/ui/page_fzero.h"

#include <QRect>

#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"

void CPageFzero::OnAnalysisRectangle(CQuavelonView& view, const QRect& rect)
{
    // The rectangle's time span and frequency band (its bottom edge is the lower frequency) with the
    // sound's current Fo method.
    const CQuavelonDoc* doc = view.GetDocument();
    if (!doc)
        return;
    const CAudioBuffer& a = doc->m_audio;
    if (view.AddTrackingSelectionFromRect(rect.left(), rect.bottom(), rect.right(), rect.top(),
                                          a.m_currentSettings.FZeroTracking, a.FZeroPreset) > 0)
        view.RefreshPane();
}
