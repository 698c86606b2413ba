#include "app/ui/split_frame.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QSplitterHandle>
#include <algorithm>
#include <cstdint>

#include "app/ui/main_frame.h"
#include "app/ui/pane_factory.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/setup_page.h"
#include "app/ui/shell_registry.h"
#include "app/ui/wave_view.h"
#include "platform/profile.h"

namespace {

// A split bar that ignores the mouse: no drag, no resize cursor.
class FixedSplitterHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void mousePressEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
};

int g_untitledCount = 0;

} // namespace

CSplitterWnd2::CSplitterWnd2(QWidget* parent) : QSplitter(Qt::Vertical, parent)
{
    setObjectName(QStringLiteral("Splitter"));
    setChildrenCollapsible(true);
    setHandleWidth(3);
    setOpaqueResize(false);
}

QSplitterHandle* CSplitterWnd2::createHandle()
{
    auto* handle = new FixedSplitterHandle(orientation(), this);
    handle->setCursor(Qt::ArrowCursor);
    return handle;
}

QWidget* CSplitterWnd2::GetPane(int row, int column) const
{
    if (column != 0 || row < 0 || row >= count())
        return nullptr;
    return widget(row);
}

void CSplitterWnd2::SetRowHeights(int upper, int lower)
{
    setSizes({std::max(upper, 0), std::max(lower, 0)});
}

CSplitFrame::CSplitFrame(QWidget* parent)
    : QMdiSubWindow(parent), m_pDocument(std::make_unique<CQuavelonDoc>())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("SplitFrame"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/quavelon.svg")));
    m_pDocument->OnNewDocument();
    ReadLayoutValues();
    setWindowTitle(QStringLiteral("Quavel%1").arg(++g_untitledCount));
    CreatePanes();
}

CSplitFrame::~CSplitFrame()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->OnSplitFrameClosed(this);
    // The panes go before the document they show.
    m_bSplitterReady = 0;
    delete m_wndSplitter;
    m_wndSplitter = nullptr;
    m_pAnalysisView = nullptr;
    m_pLayerView = nullptr;
}

void CSplitFrame::ReadLayoutValues()
{
    m_bSplitterReady = 0;
    CMainFrame* frame = GetMainFrame();
    if (frame && frame->GetActivePageIndex() == PAGE_LANGUAGE_LAB) {
        m_nNbLayer = 1;
        m_nSizeTextLayer = 24;
        m_nSizeWave = 0;
    } else {
        // The profile may hold anything: the row count and heights are kept within what the layout
        // can draw, so that no sum of them overflows.
        m_nNbLayer = std::clamp(qv::Profile::GetInt(QStringLiteral("Layer"), QStringLiteral("NbLayer"), 1), 0,
                                kMaxLayerRows);
        m_nSizeTextLayer =
            std::clamp(qv::Profile::GetInt(QStringLiteral("Layer"), QStringLiteral("SizeTextLayer"), 24), 1,
                       kMaxRowHeight);
        m_nSizeWave =
            std::clamp(qv::Profile::GetInt(QStringLiteral("Layer"), QStringLiteral("SizeWaveZRK"), 120), 0,
                       kMaxStripHeight);
    }
    m_nPrimate = qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("Primate"), 0);
}

bool CSplitFrame::CreatePanes()
{
    m_bSplitterReady = 0;
    m_wndSplitter = new CSplitterWnd2(this);
    // The panes come from the factories the wiring registered (run here when nothing else ran it).
    RegisterAllSubsystems();
    const PaneFactories& make = GetPaneFactories();
    if (!make.analysis || !make.layers)
        return false;
    m_pAnalysisView = make.analysis(m_pDocument.get(), m_wndSplitter);
    m_pLayerView = make.layers(m_pDocument.get(), m_wndSplitter);
    if (!m_pAnalysisView || !m_pLayerView)
        return false;
    m_pAnalysisView->SetLayerView(m_pLayerView);
    m_pLayerView->SetSplitFrame(this);
    m_wndSplitter->addWidget(m_pAnalysisView);
    m_wndSplitter->addWidget(m_pLayerView);
    m_wndSplitter->setStretchFactor(0, 1);
    m_wndSplitter->setStretchFactor(1, 0);
    setWidget(m_wndSplitter);
    m_bSplitterReady = 1;
    return true;
}

int CSplitFrame::ComputeLowerHeight(int splitterHeight, int nbLayer, int sizeTextLayer, int sizeWave)
{
    // Formed in 64 bits: the values may come from anywhere.
    const int64_t strip = sizeWave != 0 ? int64_t{sizeWave} + 20 : int64_t{sizeWave};
    int64_t lower = int64_t{nbLayer} * sizeTextLayer + strip + 11;
    if (splitterHeight < lower)
        lower = splitterHeight;
    const int64_t cap = int64_t{8} * sizeTextLayer + strip + 11;
    return static_cast<int>(std::clamp<int64_t>(std::min(lower, cap), INT32_MIN, INT32_MAX));
}

void CSplitFrame::RecalcSplit()
{
    if (!m_bSplitterReady || !m_wndSplitter)
        return;
    // The panes stay as they are while the sound records or plays.
    const uint32_t state = m_pDocument->m_audio.m_nPlayState;
    if (state == 1 || state == 4)
        return;
    const int h = m_wndSplitter->height() - m_wndSplitter->handleWidth();
    m_nLowerHeight = ComputeLowerHeight(h, m_nNbLayer, m_nSizeTextLayer, m_nSizeWave);
    m_nLowerMin = 0;
    m_wndSplitter->SetRowHeights(h - m_nLowerHeight, m_nLowerHeight);
    if (m_pLayerView) {
        m_pLayerView->PlaceLayerButtons();
        m_pLayerView->PlaceSubglottalButtons();
        m_pLayerView->InvalidateWaveStrip();
    }
    if (m_pAnalysisView)
        m_pAnalysisView->RefreshPane();
}

void CSplitFrame::resizeEvent(QResizeEvent* event)
{
    QMdiSubWindow::resizeEvent(event);
    RecalcSplit();
}

int CSplitFrame::SetNbTextLayer(unsigned count)
{
    if (count == static_cast<unsigned>(m_nNbLayer))
        return static_cast<int>(count);
    m_nNbLayer = count <= 8 ? static_cast<int>(count) : 8;
    RecalcSplit();
    RedrawPanes();
    return m_nNbLayer;
}

void CSplitFrame::RedrawPanes()
{
    if (m_pLayerView)
        m_pLayerView->InvalidateWaveAndTimeScale();
    if (m_pAnalysisView)
        m_pAnalysisView->m_bFullRedraw = 1;
    update();
    if (m_pAnalysisView)
        m_pAnalysisView->update();
    if (m_pLayerView)
        m_pLayerView->update();
}

int CSplitFrame::GetLastNonEmptyLayer() const
{
    if (!m_pAnalysisView || !m_pDocument)
        return -1;
    const CLayerBank& layers = m_pDocument->m_audio.LayerTables;
    for (int layer = CLayerBank::size() - 1; layer >= 0; --layer)
        if (!layers[layer].IsEmpty())
            return layer;
    return -1;
}

void CSplitFrame::OnMDIActivate(bool activate)
{
    if (activate)
        m_rcActivated = QRect(mapToGlobal(QPoint(0, 0)), size());
    if (!m_strSoundFileName.isEmpty())
        setWindowTitle(m_strSoundFileName);
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    frame->m_bDocumentShown = 1;
    if (activate && frame->GetSheet()) {
        // The page in front shows the values of the document in front.
        const int active = frame->GetActivePageIndex();
        if (active != PAGE_LANGUAGE_LAB)
            if (CSetupPage* page = frame->GetPage(active))
                page->UpdateData(false);
    }
    if (m_pLayerView)
        m_pLayerView->RefreshLayerLists();
}

void CSplitFrame::closeEvent(QCloseEvent* event)
{
    // A modified document asks to save, discard or cancel; cancel keeps the frame open.
    if (m_pDocument && !m_pDocument->SaveModified()) {
        event->ignore();
        return;
    }
    if (CMainFrame* frame = GetMainFrame()) {
        frame->m_nDocCount = std::max(0, frame->m_nDocCount - 1);
        if (CSetupPage* synthe = frame->GetPage(PAGE_SYNTHE))
            synthe->UpdateData(true);
        // The frame is deleted later: from now on it is not the active one, so that a command given
        // before then (File > Open with no other document) does not reach the closing document.
        frame->OnSplitFrameClosed(this);
    }
    QMdiSubWindow::closeEvent(event);
}
