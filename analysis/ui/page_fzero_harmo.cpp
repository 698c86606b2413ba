/*
 * Runs the tab that prepares the spectrogram for drawing a selection rectangle and shows that
 * rectangle's times and Fo band. On the first load for a window, LoadOwnControls records the
 * window's spectrogram settings and frame sizes in m_switched and then changes them. Slider moves
 * alter the live values, while a release also writes them into the record, so that they survive
 * leaving the tab. DoDataExchange with save set empties the table and hands each window its
 * recorded values through GiveBack. The record must therefore be taken before the tab's first
 * change, and a window that closes must drop out of the table.
 */
#include "analysis/ui/page_fzero_harmo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/time_format.h"
#include "app/ui/active_panes.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"

namespace {
// The ids not listed keep the defaults of FoPageIds.
const FoPageIds kHarmoIds{.defaultButton = 1508, .resetButton = 1329, .colorButton = 1530, .setButton = 1563};
// The spectrum frame sizes the tab offers, as base-2 logarithms (32 .. 4096 points).
constexpr FoPageBounds kFrameLogBounds{5, 12};
// The spectrogram the selection is drawn on: black and white, the lowest 20 % of the band.
constexpr int kSelectionSpectroFMax = 20;
constexpr int kSelectionSpectroMode = 1;
} // namespace

CPageHarmo::CPageHarmo(CPageFzero* host, QWidget* parent)
    : CFoMethodPage(FOMETHOD_HARMONIC_SELECTION, QStringLiteral("Harmonic selection"), QStringLiteral("PageHarmo"),
                    kHarmoIds, host, parent)
{
}

// Creates the read-only rectangle fields, then the frame size and upper frequency sliders, and
// connects the sliders last. Setting the ranges during construction therefore reaches no handler.
void CPageHarmo::BuildOwnControls(QVBoxLayout* layout)
{
    auto* rectGroup = new QGroupBox(QStringLiteral("Selection"), this);
    auto* grid = new QGridLayout(rectGroup);
    // Each readout fills two grid cells, the caption and the field beside it, and the caller keeps
    // the returned edit for ShowRect and TrackSelectionRect to fill.
    const auto readout = [&](int id, const QString& caption, int row, int column) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(ControlName(id));
        edit->setReadOnly(true);
        edit->setMinimumWidth(80);
        grid->addWidget(new QLabel(caption, this), row, column);
        grid->addWidget(edit, row, column + 1);
        return edit;
    };
    m_pFoMax = readout(1502, QStringLiteral("Fo Max"), 0, 0);
    m_pFo = readout(1506, QStringLiteral("Fo"), 1, 0);
    m_pFoMin = readout(1503, QStringLiteral("Fo Min"), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Time"), this), 0, 2, 1, 2);
    m_pStart = readout(1504, QStringLiteral("Start"), 1, 2);
    m_pEnd = readout(1505, QStringLiteral("End"), 2, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto* hint = new QLabel(QStringLiteral("Ctrl key down to define selection rectangle"), this);
    hint->setWordWrap(true);
    grid->addWidget(hint, 3, 0, 1, 4);
    layout->addWidget(rectGroup);

    auto* spectro = new QGroupBox(QStringLiteral("Spectrogram"), this);
    auto* row = new QHBoxLayout(spectro);
    auto* frameBox = new QVBoxLayout;
    auto* ends = new QHBoxLayout;
    ends->addWidget(new QLabel(QStringLiteral("<-Wide"), this));
    ends->addStretch(1);
    ends->addWidget(new QLabel(QStringLiteral("Narrow->"), this));
    frameBox->addLayout(ends);
    m_pFrame = new QSlider(Qt::Horizontal, this);
    m_pFrame->setObjectName(ControlName(1531));
    m_pFrame->setRange(kFrameLogBounds.lowest, kFrameLogBounds.highest);
    m_pFrame->setTickInterval(1);
    m_pFrame->setTickPosition(QSlider::TicksBelow);
    m_pFrame->setPageStep(1);
    frameBox->addWidget(m_pFrame);
    auto* sizes = new QHBoxLayout;
    sizes->addWidget(new QLabel(QStringLiteral("NbPoint"), this));
    m_pNbPoint = new QLabel(this);
    m_pNbPoint->setObjectName(ControlName(1534));
    sizes->addWidget(m_pNbPoint);
    sizes->addSpacing(12);
    sizes->addWidget(new QLabel(QStringLiteral("Length"), this));
    m_pLength = new QLabel(this);
    m_pLength->setObjectName(ControlName(1535));
    sizes->addWidget(m_pLength);
    sizes->addStretch(1);
    frameBox->addLayout(sizes);
    frameBox->addStretch(1);
    row->addLayout(frameBox, 1);

    auto* fmaxBox = new QVBoxLayout;
    fmaxBox->addWidget(new QLabel(QStringLiteral("Fmax"), this), 0, Qt::AlignHCenter);
    m_pFrequency = new QSlider(Qt::Vertical, this);
    m_pFrequency->setObjectName(ControlName(1532));
    m_pFrequency->setRange(0, 100);
    m_pFrequency->setTickInterval(10);
    m_pFrequency->setTickPosition(QSlider::TicksRight);
    m_pFrequency->setMinimumHeight(90);
    fmaxBox->addWidget(m_pFrequency, 1, Qt::AlignHCenter);
    m_pFrequencyHz = new QLineEdit(this);
    m_pFrequencyHz->setObjectName(ControlName(1533));
    m_pFrequencyHz->setReadOnly(true);
    m_pFrequencyHz->setMaximumWidth(80);
    fmaxBox->addWidget(m_pFrequencyHz);
    row->addLayout(fmaxBox);
    layout->addWidget(spectro);


    // A move changes the sizes and their labels but repaints nothing; the recomputation and the
    // repaint wait for the release, so dragging stays cheap.
    connect(m_pFrame, &QSlider::valueChanged, this, [this](int position) {
        CQuavelonDoc* doc = Doc();
        if (m_bLoading || !doc || !View())
            return;
        SetFrameSizes(doc->m_audio, position);
        ShowFrameSize(doc->m_audio);
    });
    connect(m_pFrame, &QSlider::sliderReleased, this, &CPageHarmo::OnFrameSliderReleased);
    connect(m_pFrequency, &QSlider::valueChanged, this, [this](int position) {
        CQuavelonDoc* doc = Doc();
        CQuavelonView* view = View();
        if (m_bLoading || !doc || !view)
            return;
        // The slider runs opposite to the stored percentage: position 80 means the lowest 20 % of
        // the band. LoadOwnControls and the release handler use the same conversion, so all three
        // must change together.
        view->SpectroFMax = 100 - std::clamp(position, 0, 100);
        ShowFrequency(doc->m_audio, view->SpectroFMax);
    });
    connect(m_pFrequency, &QSlider::sliderReleased, this, &CPageHarmo::OnFrequencySliderReleased);
}

// Takes the base-2 logarithm and derives the size from it: 9 gives 1 << 9 = 512 points. Bounding
// the logarithm to 5 .. 12 first also keeps the shift valid for any argument.
void CPageHarmo::SetFrameSizes(CAudioBuffer& a, int log2)
{
    // Both frames take the size, and their logarithms stay their sizes' logarithms.
    const int e = BoundFoPageValue(log2, kFrameLogBounds);
    a.m_nSpectrumSizeLog2 = a.m_nFrameSizeLog2 = uint32_t(e);
    a.m_nSpectrumSize = a.m_nFrameSize = 1u << e;
}

void CPageHarmo::ShowFrameSize(const CAudioBuffer& a)
{
    m_pNbPoint->setText(QStringLiteral("N= %1 ").arg(a.m_nSpectrumSize));
    // The product is formed in 64 bits so that it cannot overflow, and the division drops the
    // fraction: 512 points at 44100 Hz show as 11 ms. A rate of 0 shows 0 ms instead of dividing
    // by zero.
    const uint32_t ms = a.m_nSampleRate ? uint32_t(uint64_t(a.m_nSpectrumSize) * 1000 / a.m_nSampleRate) : 0;
    m_pLength->setText(QStringLiteral("%1 ms").arg(ms));
}

// The percentage refers to half the sampling rate, the top of the spectrum, hence the division by
// 200: 20 % at 44100 Hz gives 4410 Hz. A negative percentage counts as 0.
void CPageHarmo::ShowFrequency(const CAudioBuffer& a, int percent)
{
    m_pFrequencyHz->setText(QStringLiteral("%1 Hz").arg(uint64_t(a.m_nSampleRate) * uint32_t(std::max(percent, 0)) / 200));
}

// An entry counts only while its guarded pane pointer is still the active view and its document is
// still the active one. A pane that now shows another document is thus treated as not yet
// switched, and the next load records it afresh. The pointer leads into the hash, so use it before
// the table changes.
CPageHarmo::Switched* CPageHarmo::ActiveEntry()
{
    CQuavelonView* view = View();
    const auto it = m_switched.find(view);
    if (!view || it == m_switched.end() || it->view != view || it->doc != Doc())
        return nullptr;
    return &*it;
}

// Unlike ActiveEntry, this does not compare the document, so it reports what is recorded for the
// pane whichever document it shows now.
const CPageHarmo::Remembered* CPageHarmo::SavedFor(const CQuavelonView* view) const
{
    const auto it = m_switched.constFind(view);
    return it != m_switched.constEnd() && it->view == view ? &it->saved : nullptr;
}

// The order is fixed: record, then equalise the frame sizes, then switch the spectrogram, and fill
// the controls from the result. Recording later would save the tab's own values as the ones to
// give back.
void CPageHarmo::LoadOwnControls(CAudioBuffer& a)
{
    CQuavelonView* view = View();
    // What the window shows is remembered once per visit, before the tab changes anything: a reload
    // while the tab is shown (its "Default", a return to the window) must not take the tab's own
    // spectrogram for the one to give back.
    const bool entering = ActiveEntry() == nullptr;
    if (entering) {
        Switched entry;
        entry.view = view;
        entry.doc = Doc();
        entry.rate = a.m_nSampleRate;
        entry.saved.spectroFMax = view->SpectroFMax;
        entry.saved.spectroMode = view->SpectroMode;
        entry.saved.frameSize = a.m_nFrameSize;
        entry.saved.frameSizeLog2 = a.m_nFrameSizeLog2;
        entry.saved.spectrumSize = a.m_nSpectrumSize;
        entry.saved.spectrumSizeLog2 = a.m_nSpectrumSizeLog2;
        // Inserting under an existing key replaces the old entry, which is what happens when the
        // pane has changed its document.
        m_switched.insert(view, entry);
        // A window closed while the tab is shown has nothing left to give back: its entry goes
        // with its pane.
        connect(view, &QObject::destroyed, this, &CPageHarmo::OnViewDestroyed, Qt::UniqueConnection);
    }
    // The spectrum frame takes the analysis frame's size.
    a.m_nSpectrumSizeLog2 = a.m_nFrameSizeLog2;
    a.m_nSpectrumSize = a.m_nFrameSize;
    // The slider limits itself to 5 .. 12. Without m_bLoading set, a frame of 8192 points
    // (logarithm 13) would come back through the change handler as 4096 and overwrite the sizes.
    m_pFrame->setValue(int(a.m_nSpectrumSizeLog2));
    ShowFrameSize(a);
    // The switch belongs to entering, so a reload keeps an upper frequency the user has chosen
    // since. A pane that already shows the wanted spectrogram is not repainted.
    if (entering && (view->SpectroMode != kSelectionSpectroMode || view->SpectroFMax != kSelectionSpectroFMax)) {
        view->SpectroFMax = kSelectionSpectroFMax;
        view->SpectroMode = kSelectionSpectroMode;
        view->RefreshPane();
    }
    // Read from the view after the switch, so a newly entered pane puts the slider at 100 - 20 =
    // 80.
    m_pFrequency->setValue(100 - std::clamp(view->SpectroFMax, 0, 100));
    ShowFrequency(a, view->SpectroFMax);
    ShowSelectionRect();
}

// The signal comes from the QObject destructor, when the pane's own part is gone and guarded
// pointers to it are already cleared. The entry is therefore found by its key, comparing addresses
// and reading nothing through them.
void CPageHarmo::OnViewDestroyed(QObject* view)
{
    m_switched.removeIf([view](const QHash<const CQuavelonView*, Switched>::iterator& it) {
        return static_cast<const QObject*>(it.key()) == view;
    });
}

// Does nothing when the pane or the document no longer exists. The upper frequency goes back in
// any case, the frame sizes only if the sampling rate is still the recorded one, and the repaint
// comes last so that it shows the restored values.
void CPageHarmo::GiveBack(Switched& entry)
{
    CQuavelonView* view = entry.view;
    CQuavelonDoc* doc = entry.doc;
    if (!view || !doc)
        return;
    // The black-and-white spectrogram stays on: the rectangles drawn over it stay visible after the
    // tab is left.
    view->SpectroFMax = entry.saved.spectroFMax;
    // Frame sizes remembered for another sampling rate belong to a sound no longer there: the new
    // sound keeps the sizes its opening chose.
    CAudioBuffer& a = doc->m_audio;
    // Both sizes are restored separately because they may have differed before the tab made them
    // equal, for example 512 points for the analysis and 256 for the spectrum.
    if (a.m_nSampleRate == entry.rate) {
        a.m_nFrameSize = entry.saved.frameSize;
        a.m_nFrameSizeLog2 = entry.saved.frameSizeLog2;
        a.m_nSpectrumSize = entry.saved.spectrumSize;
        a.m_nSpectrumSizeLog2 = entry.saved.spectrumSizeLog2;
    }
    view->RefreshPane();
}

bool CPageHarmo::DoDataExchange(bool save)
{
    if (!save)
        return CFoMethodPage::DoDataExchange(false);
    // Leaving: every window the tab switched gets back the spectrogram and the frame sizes it had
    // (a released slider has made its choice the one to keep), whichever window is in front now.
    QHash<const CQuavelonView*, Switched> switched;
    // The table is emptied before any pane is repainted. The loop then walks a local table that
    // nothing called from GiveBack can alter, and the next visit starts with no records.
    switched.swap(m_switched);
    for (Switched& entry : switched)
        GiveBack(entry);
    return true;
}

// Makes the slider's size final: it is applied, recorded as the one to keep, used for the Fo where
// needed, and then shown.
void CPageHarmo::OnFrameSliderReleased()
{
    CQuavelonDoc* doc = Doc();
    CQuavelonView* view = View();
    if (!doc || !view)
        return;
    CAudioBuffer& a = doc->m_audio;
    SetFrameSizes(a, m_pFrame->value());
    // Without this copy, leaving the tab would bring back the sizes found on entering and undo the
    // user's choice.
    if (Switched* entry = ActiveEntry()) {
        entry->saved.frameSize = a.m_nFrameSize;
        entry->saved.frameSizeLog2 = a.m_nFrameSizeLog2;
        entry->saved.spectrumSize = a.m_nSpectrumSize;
        entry->saved.spectrumSizeLog2 = a.m_nSpectrumSizeLog2;
    }
    // With Interpolate on, the Fo is recomputed over the selected samples, or over the displayed
    // range when the selection is missing or empty. The layer view updates its selection first, so
    // that the samples read here are current. If the displayed range is empty too, nothing is
    // computed.
    if (view->Interpolate) {
        int begin = 0, end = 0;
        if (CWaveView* layers = GetActiveLayerView())
            layers->UpdateSelectionSamples();
        if (!view->GetSelectionSamples(begin, end) || begin >= end)
            view->GetDisplayRange(begin, end);
        if (begin < end)
            a.ComputeFZeroSelection(FZERORANGE{1, begin, end});
    }
    ShowFrameSize(a);
    view->RefreshPane();
}

// Stores the percentage in the view and in the record, so that GiveBack later writes the same
// value again. No Fo is recomputed, because this changes only what part of the spectrum is shown.
void CPageHarmo::OnFrequencySliderReleased()
{
    CQuavelonDoc* doc = Doc();
    CQuavelonView* view = View();
    if (!doc || !view)
        return;
    view->SpectroFMax = 100 - std::clamp(m_pFrequency->value(), 0, 100);
    if (Switched* entry = ActiveEntry())
        entry->saved.spectroFMax = view->SpectroFMax;
    ShowFrequency(doc->m_audio, view->SpectroFMax);
    view->RefreshPane();
}

void CPageHarmo::ShowRect(const TRACKINGSELECTION& r)
{
    const CQuavelonDoc* doc = Doc();
    // The fields stay null until BuildOwnControls has run, so a null start field means there is
    // nothing to fill yet.
    if (!doc || !m_pStart)
        return;
    const uint32_t rate = doc->m_audio.m_nSampleRate;
    // Negative sample positions are raised to 0 before the cast; -1 would otherwise turn into
    // 4294967295 and show as a very late time.
    m_pStart->setText(CQuavelonDocFormats::ShowCursorTime(uint32_t(std::max(r.StartIndex, 0)), rate, 0, false));
    m_pEnd->setText(CQuavelonDocFormats::ShowCursorTime(uint32_t(std::max(r.EndIndex, 0)), rate, 0, false));
    m_pFoMin->setText(QStringLiteral("%1 Hz").arg(std::max(r.GenMinHarm, 0)));
    m_pFoMax->setText(QStringLiteral("%1 Hz").arg(std::max(r.GenMaxHarm, 0)));
}

void CPageHarmo::ShowSelectionRect()
{
    if (CQuavelonDoc* doc = Doc())
        ShowRect(doc->m_audio.m_currentSettings);
}

// A rectangle may be reported before the tab's controls have been built; it is then dropped.
void CPageHarmo::ShowSelectionRect(const TRACKINGSELECTION& rect)
{
    if (IsCreated())
        ShowRect(rect);
}

// Each call runs the comb analysis for one frame at the cursor, so its cost is paid every time the
// pointer is tracked.
void CPageHarmo::TrackSelectionRect(TRACKINGSELECTION record)
{
    CQuavelonDoc* doc = Doc();
    CQuavelonView* view = View();
    if (!doc || !view || !IsCreated())
        return;
    ShowRect(record);
    // The cursor is an unsigned sample number while the analysis takes an int. Capping it at
    // INT32_MAX keeps a very large position from turning negative.
    const int cursor = int(std::min<uint32_t>(view->m_nCursorSample, INT32_MAX));
    m_pFo->setText(QStringLiteral("%1 Hz").arg(std::max(doc->m_audio.ComputeFoComb(cursor), 0)));
}

// Resets the two harmonic curve colours from the view's own defaults and leaves the frame sizes
// and the Fo band as they are. When the window already has its entry, the reload through
// OnSetActive does not switch the spectrogram again, so the final repaint is what shows the new
// colours.
void CPageHarmo::OnDefault()
{
    CQuavelonView* view = View();
    view->FZeroHarmoColor = view->m_defaults.FZeroHarmoColor;
    view->FZero2HarmoColor = view->m_defaults.FZero2HarmoColor;
    OnSetActive();
    view->RefreshPane();
}

// Hands out the first harmonic colour in place; the second one is not reached through this
// pointer, although OnDefault resets both.
unsigned* CPageHarmo::CurveColor(CQuavelonView& view)
{
    return &view.FZeroHarmoColor;
}
