// The Annotation page's contour list sorted by a column, and its narrow-band spectrogram switch.
#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

#include "annotation/ui/page_annotation.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/spectro_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"

namespace {

// The number at the start of a cell ("0.250 s", "120 Hz"); 0 when there is none.
double LeadingNumber(const QTableWidgetItem* cell)
{
    if (!cell)
        return 0.0;
    const QString text = cell->text().trimmed();
    qsizetype n = 0;
    while (n < text.size() && (text[n].isDigit() || text[n] == u'.' || (n == 0 && text[n] == u'-')))
        ++n;
    bool ok = false;
    const double value = text.left(n).toDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace

void CPageAnnotation::SortContourList(int column)
{
    if (!m_list || m_bShowRules)
        return;
    const bool byText = column == 0 || column == 5 || column == 6;
    const bool byNumber = column >= 1 && column <= 4;
    if (!byText && !byNumber)
        return;
    const int rows = m_list->rowCount();
    const int columns = m_list->columnCount();
    // Each row keeps the index of its contour; a row never sorted before is its contour's index.
    std::vector<std::vector<QTableWidgetItem*>> taken(static_cast<size_t>(rows));
    std::vector<int> order(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        order[size_t(r)] = r;
        for (int c = 0; c < columns; ++c)
            taken[size_t(r)].push_back(m_list->takeItem(r, c));
        if (QTableWidgetItem* first = taken[size_t(r)][0]; first && !first->data(Qt::UserRole).isValid())
            first->setData(Qt::UserRole, r);
    }
    const auto cell = [&](int r) { return taken[size_t(r)][size_t(column)]; };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (byNumber)
            return LeadingNumber(cell(a)) < LeadingNumber(cell(b));
        const QString ta = cell(a) ? cell(a)->text() : QString();
        const QString tb = cell(b) ? cell(b)->text() : QString();
        return ta < tb; // ordinal comparison of the UTF-16 units
    });
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            m_list->setItem(r, c, taken[size_t(order[size_t(r)])][size_t(c)]);
}

int CPageAnnotation::RowOfContour(int index) const
{
    if (!m_list)
        return index;
    bool sorted = false;
    for (int r = 0; r < m_list->rowCount(); ++r) {
        const QTableWidgetItem* first = m_list->item(r, 0);
        if (!first || !first->data(Qt::UserRole).isValid())
            continue;
        sorted = true;
        if (first->data(Qt::UserRole).toInt() == index)
            return r;
    }
    // A list never sorted is in the contours' order.
    return sorted ? -1 : index;
}

void CPageAnnotation::OnSpectro(bool ctrlHeld)
{
    CQuavelonView* view = GetActiveAnalysisView();
    auto* spectro = Link<ISpectroScaleLink>();
    if (!view || !spectro) {
        if (m_spectroButton)
            m_spectroButton->setChecked(m_bNarrowBandShown != 0);
        return;
    }
    if (m_bNarrowBandShown) {
        m_bNarrowBandShown = 0;
        spectro->SetAlignedWithFoScale(false);
        view->FZeroAutomatic = m_nSavedSpectroValue;
        view->SpectroMode = m_nSavedSpectroMode;
        view->SecondHarmonic = 0;
    } else {
        m_nSavedSpectroValue = view->FZeroAutomatic;
        m_nSavedSpectroMode = view->SpectroMode;
        m_bNarrowBandShown = 1;
        // The spectrogram is drawn under the curve with its scale lined up with the Fo scale.
        if (view->SpectroMode == 0)
            view->SpectroMode = 1;
        spectro->SetAlignedWithFoScale(true);
        view->SecondHarmonic = ctrlHeld ? 1 : 0;
    }
    if (m_spectroButton) {
        const QSignalBlocker block(m_spectroButton);
        m_spectroButton->setChecked(m_bNarrowBandShown != 0);
    }
    view->RefreshPane();
}

void CPageAnnotation::ContoursMovedWithSamples(const CAudioBuffer& audio)
{
    CMainFrame* frame = GetMainFrame();
    auto* page = frame ? frame->GetPageAs<CPageAnnotation>(PAGE_ANNOTATION) : nullptr;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!page || !page->m_list || page->m_bShowRules || !doc || &doc->m_audio != &audio)
        return;
    // The rows are written again in the array's order: a shift keeps that order, and a contour
    // being drawn with B stays the last item (and the last row).
    page->m_list->setRowCount(0);
    for (const SEGMENTITEM& s : audio.m_contours)
        page->SetContourListRow(page->m_list->rowCount(), s, false, false);
}
