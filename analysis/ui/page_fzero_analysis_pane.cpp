// The Fo page on the analysis pane: the rectangle of a Ctrl drag becomes a per-range Fo setting.
#include "analysis/ui/page_fzero.h"

#include <algorithm>
#include <cstdint>

#include "analysis/ui/page_fzero_harmo.h"
#include "analysis/ui/page_fzero_method.h"
#include "analysis/ui/page_fzero_period.h"

#include <QRect>

#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/annotation_link.h"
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
                                          a.m_currentSettings.FZeroTracking, a.FZeroPreset) <= 0)
        return;
    // The harmonic selection tab shows the rectangle just drawn.
    if (auto* harmo = qobject_cast<CPageHarmo*>(ActiveMethodPage()); harmo && !a.m_trackingSelections.empty())
        harmo->ShowSelectionRect(a.m_trackingSelections.back());
    view.RefreshPane();
}

void CPageFzero::OnPaneSoundLoaded()
{
    if (auto* period = qobject_cast<CPagePeriod*>(MethodPage(FOMETHOD_PERIOD)))
        period->DetectMarksOfNewSound();
}

void CPageFzero::OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event)
{
    // The active method tab follows the pointer (not while Alt holds the row, nor while the annotation
    // page keeps the tab).
    if (m_nKeepTab || !view.GetDocument())
        return;
    // The harmonic selection tab shows the rectangle in force under the pointer (Alt or not): the last
    // range record holding the sample, else the whole sound's settings.
    if (auto* harmo = qobject_cast<CPageHarmo*>(ActiveMethodPage()); harmo && harmo->IsCreated()) {
        const CAudioBuffer& a = view.GetDocument()->m_audio;
        const int64_t sample = view.m_nCursorSample;
        const TRACKINGSELECTION* inForce = &a.m_globalSettings;
        for (const TRACKINGSELECTION& r : a.m_trackingSelections)
            if (r.StartIndex <= sample && sample <= r.EndIndex)
                inForce = &r;
        harmo->TrackSelectionRect(*inForce);
        return;
    }
    if (event.modifiers & Qt::AltModifier)
        return;
    CFoMethodPage* page = ActiveMethodPage();
    if (!page || !page->IsCreated())
        return;
    page->SetCursorPosition(int(std::min<uint32_t>(view.m_nCursorSample, INT32_MAX)));
    page->DrawPreview();
}

void CPageFzero::OnLayerRowReleased(CWaveView&, int, int segment, Qt::KeyboardModifiers modifiers)
{
    // With the Null preset chosen, a Ctrl release on a segment makes a contour from the selection.
    if (segment < 0 || !m_bNullPreset || !(modifiers & Qt::ControlModifier))
        return;
    CQuavelonView* view = GetActiveAnalysisView();
    if (IAnnotationPageLink* annotation = view ? Link<IAnnotationPageLink>() : nullptr)
        annotation->CreateContour(*view, true);
}
