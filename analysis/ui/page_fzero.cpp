#include "analysis/ui/page_fzero.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

#include "analysis/tracking_selection.h"
#include "analysis/ui/page_fzero_amdf.h"
#include "analysis/ui/page_fzero_autocorrelation.h"
#include "analysis/ui/page_fzero_brush.h"
#include "analysis/ui/page_fzero_comb.h"
#include "analysis/ui/page_fzero_harmo.h"
#include "analysis/ui/page_fzero_method.h"
#include "analysis/ui/page_fzero_period.h"
#include "analysis/ui/page_fzero_preset.h"
#include "app/ui/scroll_page.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/statistics_link.h"
#include "app/ui/wave_view.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"

namespace {
// The tab captions and macro keys of the method pages, in method order.
struct MethodTab {
    const char* caption;
    const char* key;
};
constexpr MethodTab kTabs[CPageFzero::kMethodPages] = {
    {"Comb", "PageComb"},
    {"AMDF", "PageAmdf"},
    {"Harmonic selection", "PageHarmo"},
    {"Autocorrelation", "PageAutocorrelation"},
    {"Brush", "PageMulti"},
    {"Period", "PagePeriod"},
    {"Cepstrum", "PageCepstrum"},
    {"Fo Preset", "PageFZeroNull"},
};

// The tab icons: a small drawing of what each method looks at, in the method's default curve colour.
QIcon MethodTabIcon(int method)
{
    const CAnalysisPaneSettings defaults;
    const COLORREF c = FZeroMethodColor(defaults, 0, method, 0x000000);
    const QColor colour(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.6));
    QPainterPath path;
    switch (method) {
    case 0: // comb: evenly spaced teeth
        for (int x = 2; x <= 14; x += 4) {
            path.moveTo(x, 14);
            path.lineTo(x, 3);
        }
        path.moveTo(1, 14);
        path.lineTo(15, 14);
        break;
    case 1: // AMDF: a dip at the period
        path.moveTo(1, 3);
        path.lineTo(5, 5);
        path.lineTo(8, 14);
        path.lineTo(11, 5);
        path.lineTo(15, 3);
        break;
    case 2: // harmonic selection: a rectangle over harmonics
        p.drawRect(QRectF(2.5, 4.5, 11, 8));
        for (int y = 6; y <= 12; y += 3) {
            path.moveTo(1, y);
            path.lineTo(15, y);
        }
        break;
    case 3: // autocorrelation: a decaying wave
        path.moveTo(1, 2);
        path.cubicTo(4, 16, 6, 12, 8, 7);
        path.cubicTo(10, 3, 12, 12, 15, 8);
        break;
    case 4: // brush: strokes
        for (int x = 1; x <= 9; x += 4) {
            path.moveTo(x, 14);
            path.lineTo(x + 6, 2);
        }
        break;
    case 5: // period: marks on a pulse train
        for (int x = 2; x <= 14; x += 6) {
            path.moveTo(x, 14);
            path.lineTo(x, 2);
            path.moveTo(x, 8);
            path.lineTo(x + 4, 10);
        }
        break;
    case 6: // cepstrum: a peak rising from a floor
        path.moveTo(1, 13);
        path.lineTo(8, 13);
        path.lineTo(10, 2);
        path.lineTo(12, 13);
        path.lineTo(15, 13);
        break;
    default: // preset: a given contour
        path.moveTo(1, 11);
        path.cubicTo(5, 2, 10, 2, 15, 9);
        break;
    }
    p.drawPath(path);
    p.end();
    return QIcon(pixmap);
}
} // namespace

CPageFzero::CPageFzero(QWidget* parent)
    : CSetupPage(PAGE_FZERO, QStringLiteral("Fo tracking"), QStringLiteral("fzero"),
                 QStringLiteral("Pagefzero"), parent)
{
}

CPageFzero::~CPageFzero() = default;

CFoMethodPage* CPageFzero::MethodPage(int method) const
{
    return method >= 0 && method < kMethodPages ? m_pages[size_t(method)] : nullptr;
}

CFoMethodPage* CPageFzero::ActiveMethodPage() const
{
    return m_pSheet ? MethodPage(m_pSheet->currentIndex()) : nullptr;
}

void CPageFzero::OnInitDialog()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    // The method rows above, the undo of per-range settings with "All" below them, so that the page
    // stays readable at the sheet's width.
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Global method"), this), 0, 0);
    m_pMethods = new QComboBox(this);
    m_pMethods->setObjectName(QStringLiteral("IDC_1645"));
    top->addWidget(m_pMethods, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Current method"), this), 1, 0);
    m_pCurrentMethod = new QLineEdit(this);
    m_pCurrentMethod->setObjectName(QStringLiteral("IDC_1931"));
    m_pCurrentMethod->setReadOnly(true);
    top->addWidget(m_pCurrentMethod, 1, 1);
    top->setColumnStretch(1, 1);
    layout->addLayout(top);
    m_pMethodNote = new QLabel(this);
    m_pMethodNote->setObjectName(QStringLiteral("FoMethodNote"));
    m_pMethodNote->setWordWrap(true);
    m_pMethodNote->setStyleSheet(QStringLiteral("QLabel { color: #a00000; }"));
    m_pMethodNote->hide();
    layout->addWidget(m_pMethodNote);
    auto* undo = new QGroupBox(QStringLiteral("Undo local method"), this);
    auto* undoRow = new QHBoxLayout(undo);
    const auto button = [&](const char* id, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(id));
        undoRow->addWidget(b);
        return b;
    };
    QPushButton* buffer = button("IDC_2086", QStringLiteral("Buffer"));
    QPushButton* screen = button("IDC_2087", QStringLiteral("Screen"));
    QPushButton* last = button("IDC_2088", QStringLiteral("Last"));
    m_pAll = new QCheckBox(QStringLiteral("All"), this);
    m_pAll->setObjectName(QStringLiteral("IDC_2089"));
    m_pAll->setToolTip(QStringLiteral("Parameter edits recompute the displayed Fo"));
    undoRow->addWidget(m_pAll);
    layout->addWidget(undo);
    // Further methods computed per column beside the one in force (comb, autocorrelation, AMDF, brush).
    auto* multi = new QGroupBox(QStringLiteral("Multi method"), this);
    auto* multiRow = new QHBoxLayout(multi);
    const struct {
        const char* id;
        const char* caption;
        const char* tip;
    } boxes[] = {{"IDC_2111", "C", "Comb"}, {"IDC_2112", "A", "Autocorrelation"}, {"IDC_2113", "M", "AMDF"},
                 {"IDC_2115", "B", "Brush"}};
    for (size_t i = 0; i < m_pMulti.size(); ++i) {
        m_pMulti[i] = new QCheckBox(QString::fromLatin1(boxes[i].caption), this);
        m_pMulti[i]->setObjectName(QString::fromLatin1(boxes[i].id));
        m_pMulti[i]->setToolTip(QString::fromLatin1(boxes[i].tip));
        multiRow->addWidget(m_pMulti[i]);
        connect(m_pMulti[i], &QCheckBox::clicked, this, [this, i](bool on) {
            CQuavelonView* view = GetActiveAnalysisView();
            if (m_bLoading || !GetActiveQuavelonDoc() || !view)
                return;
            *MultiFlag(*view, i) = on ? 1 : 0;
            view->RefreshPane();
        });
    }
    multiRow->addStretch(1);
    layout->addWidget(multi);
    layout->addWidget(new QLabel(QStringLiteral("Ctrl key down for local Fo tracking selection"), this));

    m_pSheet = new QTabWidget(this);
    m_pSheet->setObjectName(QStringLiteral("IDC_1048"));
    m_pSheet->setUsesScrollButtons(true);
    for (int method = 0; method < kMethodPages; ++method) {
        const QString caption = QString::fromLatin1(kTabs[method].caption);
        const QString key = QString::fromLatin1(kTabs[method].key);
        CFoMethodPage* page = nullptr;
        switch (method) {
        case FOMETHOD_COMB:
            page = new CPageComb(this, m_pSheet);
            break;
        case FOMETHOD_HARMONIC_SELECTION:
            page = new CPageHarmo(this, m_pSheet);
            break;
        case FOMETHOD_BRUSH:
            page = new CPageMulti(this, m_pSheet);
            break;
        case FOMETHOD_AMDF:
            page = new CPageAmdf(this, m_pSheet);
            break;
        case FOMETHOD_AUTOCORRELATION:
            page = new CPageAutocorrelation(this, m_pSheet);
            break;
        case FOMETHOD_PERIOD:
            page = new CPagePeriod(this, m_pSheet);
            break;
        case FOMETHOD_CEPSTRUM:
            page = new CCPageCepstrum(this, m_pSheet);
            break;
        case FOMETHOD_PRESET:
            page = new CPageFZeroNull(this, m_pSheet);
            break;
        default:
            page = new CFoMethodPlainPage(method, caption, key, this, m_pSheet);
            break;
        }
        m_pages[size_t(method)] = page;
        // Each tab scrolls when the setup bar is shorter than the tab, so its controls keep their
        // sizes instead of being drawn over each other; it never scrolls sideways: the bar widens
        // to the tab's controls instead of cutting them off at its edge.
        auto* scroll = new QScrollArea(m_pSheet);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(page);
        KeepScrollAreaWideEnough(scroll);
        m_pSheet->addTab(scroll, MethodTabIcon(method), caption);
        m_pSheet->setTabToolTip(method, FoMethodName(method));
    }
    layout->addWidget(m_pSheet, 1);
    m_nAll = 1;
    m_nSavedTab = 0;
    m_nKeepTab = 0;

    connect(m_pSheet, &QTabWidget::currentChanged, this, &CPageFzero::OnTabChanged);
    connect(m_pMethods, &QComboBox::activated, this, &CPageFzero::OnMethodChosen);
    connect(m_pAll, &QCheckBox::clicked, this, &CPageFzero::SetAll);
    connect(buffer, &QPushButton::clicked, this, [this] { DeleteMethodRanges(false); });
    connect(screen, &QPushButton::clicked, this, [this] { DeleteMethodRanges(true); });
    connect(last, &QPushButton::clicked, this, [this] {
        CQuavelonDoc* doc = GetActiveQuavelonDoc();
        CQuavelonView* view = GetActiveAnalysisView();
        if (!doc || !view)
            return;
        doc->m_audio.DeleteLastTrackingSelection();
        view->RefreshPane();
    });
}

bool CPageFzero::DoDataExchange(bool save)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !GetActiveAnalysisView())
        return true;
    CQuavelonView* view = GetActiveAnalysisView();
    if (save) {
        m_nAll = m_pAll->isChecked() ? 1 : 0;
        for (size_t i = 0; i < m_pMulti.size(); ++i)
            *MultiFlag(*view, i) = m_pMulti[i]->isChecked() ? 1 : 0;
        return true;
    }
    // A window whose method the Grooming page's "Brush" lent to the brush, shown on another tab than
    // the brush's (the brush tab was left with another window in front): its own method comes back.
    if (m_nSavedTab != FOMETHOD_BRUSH)
        doc->m_audio.GiveMethodBack();
    const bool was = std::exchange(m_bLoading, true);
    m_pAll->setChecked(m_nAll != 0);
    for (size_t i = 0; i < m_pMulti.size(); ++i)
        m_pMulti[i]->setChecked(*MultiFlag(*view, i) != 0);
    m_pMethods->clear();
    for (const QString& name : FoMethodListNames())
        m_pMethods->addItem(name);
    const int global = doc->m_audio.m_globalSettings.FZeroTracking;
    m_pMethods->setCurrentIndex(global == FOMETHOD_LPC ? m_pMethods->count() - 1 : global);
    ShowCurrentMethodName(doc->m_audio.m_currentSettings.FZeroTracking);
    m_bLoading = was;
    ShowMethodNote();
    // Ctrl held on entry: the layer pane shows one statistics sampling period per pixel column.
    if (CAudioBuffer::ControlKeyDown())
        FitWidthToSampling(*doc, *view);
    // The saved tab becomes the active one; entering it runs its own exchange.
    if (m_pSheet->currentIndex() != m_nSavedTab)
        m_pSheet->setCurrentIndex(m_nSavedTab);
    else
        OnTabChanged(m_nSavedTab);
    return true;
}

bool CPageFzero::OnKillActive()
{
    if (!CSetupPage::OnKillActive())
        return false;
    if (m_pSheet)
        m_nSavedTab = m_pSheet->currentIndex();
    // The tab shown is left with the page (the brush tab ends brush mode, the harmonic selection tab
    // gives the spectrogram back).
    if (CFoMethodPage* page = ActiveMethodPage(); page && page->IsCreated())
        page->OnKillActive();
    return true;
}

int* CPageFzero::MultiFlag(CQuavelonView& view, size_t box)
{
    switch (box) {
    case 0:
        return &view.CompareComb;
    case 1:
        return &view.CompareAutocorrelation;
    case 2:
        return &view.CompareAmdf;
    default:
        return &view.CompareBrush;
    }
}

void CPageFzero::FitWidthToSampling(CQuavelonDoc& doc, CQuavelonView& view)
{
    auto* statistics = Link<IStatisticsPageLink>();
    CWaveView* layers = GetActiveLayerView();
    const uint32_t rate = doc.m_audio.m_nSampleRate;
    if (!statistics || !layers || rate == 0 || view.CurveWidth() <= 0)
        return;
    const int64_t width = int64_t(view.CurveWidth()) * rate * std::max(statistics->SamplingPeriodMs(), 0) / 1000;
    if (width <= 0)
        return;
    int begin = 0, end = 0;
    view.GetDisplayRange(begin, end);
    if (int64_t(end) - begin == width)
        return;
    layers->SetShownWidth(uint32_t(std::min<int64_t>(width, UINT32_MAX)));
    view.RefreshPane();
}

void CPageFzero::OnTabChanged(int index)
{
    if (m_bLoading)
        return;
    if (CFoMethodPage* old = MethodPage(m_nShownTab); old && m_nShownTab != index)
        old->OnKillActive();
    m_nShownTab = index;
    // The tab chosen is the one a reload shows again: bringing another window to the front reloads
    // the page, and must not move the user to another method's tab.
    m_nSavedTab = index;
    if (CFoMethodPage* page = MethodPage(index)) {
        page->OnSetActive();
        // The method the document in front computes now (the tab's, unless the tab leaves it).
        const CQuavelonDoc* doc = GetActiveQuavelonDoc();
        ShowCurrentMethodName(doc ? doc->m_audio.m_currentSettings.FZeroTracking : page->Method());
    }
}

void CPageFzero::ShowMethodTab(int method)
{
    if (!m_pSheet || method < 0 || method >= kMethodPages)
        return;
    if (m_pSheet->currentIndex() != method)
        m_pSheet->setCurrentIndex(method);
}

void CPageFzero::ShowCurrentMethodName(int method)
{
    if (m_pCurrentMethod)
        m_pCurrentMethod->setText(m_nKeepTab ? QString() : FoMethodName(method));
    ShowMethodNote();
}

void CPageFzero::RefreshSettingsRecords(CQuavelonDoc& doc)
{
    CAudioBuffer& a = doc.m_audio;
    a.GetAnalysisParams(a.m_currentSettings);
    if (!CAudioBuffer::ControlKeyDown() && m_nAll)
        a.GetAnalysisParams(a.m_globalSettings);
}

void CPageFzero::SetAll(bool on)
{
    m_nAll = on ? 1 : 0;
    if (on)
        if (CQuavelonDoc* doc = GetActiveQuavelonDoc()) {
            CAudioBuffer& a = doc->m_audio;
            const TRACKINGSELECTION current = a.m_currentSettings;
            // The whole sound keeps its range; the current settings are its new parameters.
            const int32_t start = a.m_globalSettings.StartIndex, end = a.m_globalSettings.EndIndex;
            a.m_globalSettings = current;
            a.m_globalSettings.StartIndex = start;
            a.m_globalSettings.EndIndex = end;
        }
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshPane();
}

void CPageFzero::OnMethodChosen(int position)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    if (!doc || !view)
        return;
    // The user's own choice stands, the brush included: nothing lent to the brush comes back.
    doc->m_audio.KeepChosenMethod();
    doc->m_audio.m_nGlobalMethod = position;
    // The method's tab first: entering it makes its method the one in force, which the whole sound's
    // record then takes with the other applied settings. The tab already shown is entered again, since
    // a redraw over a range of another method leaves that range's method applied.
    if (position >= 0 && position < kMethodPages) {
        if (m_pSheet && m_pSheet->currentIndex() == position)
            OnTabChanged(position);
        else
            ShowMethodTab(position);
    }
    doc->m_audio.ChooseGlobalMethod(position);
    ShowMethodNote();
    view->RefreshPane();
}

void CPageFzero::ShowMethodNote()
{
    if (!m_pMethodNote || !m_pMethods)
        return;
    const CQuavelonDoc* doc = GetActiveQuavelonDoc();
    const bool lpc = (m_pMethods->count() > 0 && m_pMethods->currentIndex() == m_pMethods->count() - 1) ||
                     (doc && (doc->m_audio.m_globalSettings.FZeroTracking == FOMETHOD_LPC ||
                              doc->m_audio.m_currentSettings.FZeroTracking == FOMETHOD_LPC));
    m_pMethodNote->setText(lpc ? QStringLiteral("The LPC method computes no Fo: where it is the method in force, "
                                                "the analysis pane shows no Fo curve. Choose another method to "
                                                "see one.")
                               : QString());
    m_pMethodNote->setVisible(lpc);
}

void CPageFzero::DeleteMethodRanges(bool screenOnly)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    if (!doc || !view || !m_pSheet)
        return;
    CAudioBuffer& a = doc->m_audio;
    const int method = m_pSheet->currentIndex();
    a.m_currentSettings.FZeroTracking = method;
    a.FZeroTracking = method;
    if (screenOnly) {
        int begin = 0, end = 0;
        if (view->GetDisplayRange(begin, end))
            a.DeleteTrackingSelectionsInRange(begin, end, method);
    } else {
        a.DeleteTrackingSelectionsOfMethod(method);
    }
    view->RefreshPane();
}

void CPageFzero::ApplyTrackingSelection(const TRACKINGSELECTION& record)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || CAudioBuffer::ControlKeyDown())
        return;
    TRACKINGSELECTION r = record;
    r.AutoType = 0;
    r.RecordIndex = r.NbImitation = r.ZRKStartSampleIndex = r.ZRKEndSampleIndex = 0;
    doc->m_audio.SetAnalysisParams(r, 0);
    if (!m_nKeepTab && record.FZeroTracking >= 0 && record.FZeroTracking < kMethodPages) {
        if (m_pSheet && m_pSheet->currentIndex() != record.FZeroTracking)
            ShowMethodTab(record.FZeroTracking);
        else if (CFoMethodPage* page = MethodPage(record.FZeroTracking))
            page->UpdateData(false);
    }
    ShowCurrentMethodName(record.FZeroTracking);
}
