/*
 * Shows the waveform strip, the time scale and the layer rows, and turns scroll bars, buttons,
 * mouse and keys into changes of the shown range. A command first calls SyncModel, which brings
 * widget size, frame settings and sound length into the model, then lets a model method compute
 * the new state, and ends in RangeChanged, which brings scroll bars, analysis pane and setup page
 * into line. PaintPane draws from that state, taking the strip from a cached image. While
 * m_bLiveStrip is set, that image is built up piece by piece by DrawWaveAxis and DrawWaveRange
 * instead.
 */
#include "layers/ui/layer_pane.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <stdexcept>

#include "app/clock_format.h"
#include "app/media_loading.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/links/avi_link.h"
#include "app/ui/links/play_link.h"
#include "app/ui/links/statistics_link.h"
#include "app/ui/links/table_link.h"
#include "app/ui/links/transfer_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/pane_mouse_event.h"
#include "app/ui/setup_page.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/setup_sheet.h"
#include "app/ui/split_frame.h"
#include "app/ui/quavelon_view.h"
#include "layers/segment_rules.h"
#include "layers/ui/label_fitting.h"
#include "layers/ui/time_scale_unit.h"
#include "platform/message_box.h"

namespace {
// A layer button's caption fits the button's width: the pane's font, made smaller (down to 6
// pixels) until the button's size for its caption is no wider than the button. The buttons draw
// without the style's padding, which alone would take most of their width.
void FitLayerCaption(QPushButton* button, const QFont& base)
{
    QFont font = base;
    // QFontInfo gives the size in pixels even for a font set in points, for which
    // QFont::pixelSize() returns -1.
    int pixels = QFontInfo(base).pixelSize();
    font.setPixelSize(pixels);
    button->setFont(font);
    // sizeHint() follows the font just set, so the width is measured again after each step. At 6
    // pixels the loop ends, even if the caption is still too wide.
    while (pixels > 6 && button->sizeHint().width() > button->width()) {
        font.setPixelSize(--pixels);
        button->setFont(font);
    }
}

// PaintPane calls this for the rows it draws. Leaving early on an unchanged caption keeps a paint
// from setting fonts and texts that would ask for yet another paint.
void SetLayerCaption(QPushButton* button, const QString& caption, const QFont& base)
{
    if (button->text() == caption)
        return;
    button->setText(caption);
    FitLayerCaption(button, base);
}
// Translates Qt's slider actions into scroll-bar codes. trackPos is written just for a drag of the
// thumb, so callers set it to 0 beforehand. The position is read from sliderPosition(), because
// value() has not yet taken the new place when the action is signalled.
int CodeOfAction(int action, int& trackPos, const QScrollBar* bar)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
        trackPos = bar->sliderPosition();
        return SB_THUMBTRACK;
    default:
        return SB_ENDSCROLL;
    }
}

QColor MarginColour()
{
    return QColor(212, 208, 200);
}

QColor FromColorRef(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
} // namespace

CLayerPane::CLayerPane(CQuavelonDoc* document, QWidget* parent) : CWaveView(document, parent)
{
    setObjectName(QStringLiteral("LayerPane"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Moves without a button held reach the pane: the section at the cursor follows them.
    setMouseTracking(true);
    setMinimumHeight(0);
    // The profile is read before the bars are made, since the gain bar takes its first value from
    // m_nWaveGain.
    ReadProfile();
    m_geometry.iconWidth = style()->pixelMetric(QStyle::PM_LargeIconSize);

    // actionTriggered reports what the user does to a bar and not a setValue from code. The bars
    // refuse the focus so that the arrow keys keep going to the pane, and letting go of a slider
    // starts the delayed redraw of the analysis pane.
    auto makeBar = [this](Qt::Orientation orientation, int id, void (CLayerPane::*handler)(int)) {
        auto* bar = new QScrollBar(orientation, this);
        bar->setObjectName(QStringLiteral("IDC_%1").arg(id));
        bar->setFocusPolicy(Qt::NoFocus);
        connect(bar, &QAbstractSlider::actionTriggered, this, handler);
        connect(bar, &QAbstractSlider::sliderReleased, this, [this] { StartRefreshTimer(); });
        return bar;
    };
    m_timeBar = makeBar(Qt::Horizontal, IDC_TIMEBAR, &CLayerPane::OnTimeBar);
    m_zoomBar = makeBar(Qt::Vertical, IDC_ZOOMBAR, &CLayerPane::OnZoomBar);
    m_gainBar = makeBar(Qt::Vertical, IDC_GAINBAR, &CLayerPane::OnGainBar);
    // A vertical bar has its minimum at the top; inverted, the larger gain lies at the top.
    m_gainBar->setInvertedAppearance(true);
    m_gainBar->setRange(10, 500);
    m_gainBar->setValue(m_nWaveGain);
    m_layerBar = makeBar(Qt::Vertical, IDC_LAYERBAR, &CLayerPane::OnLayerBar);
    m_layerBar->setRange(0, 88);
    m_phaseBox = new QCheckBox(this);
    m_phaseBox->setObjectName(QStringLiteral("IDC_%1").arg(IDC_PHASE));
    m_phaseBox->setToolTip(QStringLiteral("Phase"));
    m_phaseBox->setFocusPolicy(Qt::NoFocus);
    connect(m_phaseBox, &QCheckBox::clicked, this, [this] { OnPhase(); });

    const std::array<std::pair<int, const char*>, 4> scales{{{IDC_SCALE_FZERO, "Fo-D"},
                                                             {IDC_SCALE_SEMITONE, "St"},
                                                             {IDC_SCALE_INTENSITY, "Int"},
                                                             {IDC_SCALE_SPECTRO, "Sp"}}};
    for (size_t k = 0; k < scales.size(); ++k) {
        auto* button = new QPushButton(QString::fromLatin1(scales[k].second), this);
        button->setObjectName(QStringLiteral("IDC_%1").arg(scales[k].first));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; font-size: 9px; }"));
        m_scaleButtons[k] = button;
    }
    connect(m_scaleButtons[0], &QPushButton::clicked, this, &CLayerPane::OnScaleFZero);
    connect(m_scaleButtons[1], &QPushButton::clicked, this, &CLayerPane::OnScaleSemitone);
    connect(m_scaleButtons[2], &QPushButton::clicked, this, &CLayerPane::OnScaleIntensity);
    connect(m_scaleButtons[3], &QPushButton::clicked, this, &CLayerPane::OnScaleSpectro);
    m_resetButton = new QPushButton(QStringLiteral("x"), this);
    m_resetButton->setObjectName(QStringLiteral("IDC_%1").arg(IDC_RESET_VIEW));
    m_resetButton->setFocusPolicy(Qt::NoFocus);
    m_resetButton->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; font-size: 9px; }"));
    connect(m_resetButton, &QPushButton::clicked, this, &CLayerPane::OnResetView);

    for (int i = 0; i < LAYER_BUTTONS; ++i) {
        auto* button = new QPushButton(m_layerShortNames[size_t(i)], this);
        button->setObjectName(QStringLiteral("IDC_%1").arg(IDC_FIRST_LAYER_BUTTON + i));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(QStringLiteral("QPushButton { padding: 0px 1px; }"));
        button->setToolTip(m_layerNames[size_t(i)]);
        // The captured i is the button's row, not a layer. Which layer the row shows changes when
        // the layer bar moves, so it has to be looked up at the time of the click.
        connect(button, &QPushButton::clicked, this, [this, i] {
            OnLayerButton(i, QApplication::keyboardModifiers() & Qt::ControlModifier);
        });
        m_layerButtons[size_t(i)] = button;
    }
    m_nFirstShownLayer = 0;
    // The model's version is used here because RemapLayerRows would also scroll and redraw. The
    // full update of range and bars follows at the end of the constructor, once the bars, buttons
    // and timer exist.
    RemapLayerRowsModel();
    UpdateButtonChecks();

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setObjectName(QStringLiteral("RefreshTimer"));
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(10);
    connect(m_refreshTimer, &QTimer::timeout, this, &CLayerPane::OnRefreshTimer);
    UpdateHorizontalScroll();
}

CLayerPane::~CLayerPane()
{
    // The dialogs go while the pane they edit is whole: the tag dialog writes its list back into
    // the pane's layers, and neither may outlive the layer tables it reads.
    DestroyTagDialog();
    DestroyLabelDlg();
}

namespace {

// The analysis pane draws the scales the layer pane's switches name.
void PassScaleSwitches(const CLayerPaneModel& pane, CQuavelonView& analysis)
{
    // The two arrays are paired by index, so their order must stay the same. The redraw is
    // requested once, and not at all when the four switches already agree.
    const int flags[4] = {pane.m_bScaleFZero, pane.m_bScaleSemitone, pane.m_bScaleIntensity,
                          pane.m_bScaleSpectro};
    int* shown[4] = {&analysis.ScaleFZero, &analysis.ScaleSemitone, &analysis.ScaleIntensity,
                     &analysis.ScaleSpectro};
    bool changed = false;
    for (int k = 0; k < 4; ++k)
        if (*shown[k] != flags[k]) {
            *shown[k] = flags[k];
            changed = true;
        }
    if (changed) {
        analysis.m_bFullRedraw = 1;
        analysis.update();
    }
}

} // namespace

// Pulls the current outside state into the model: widget size, the frame's row count and heights,
// direction and colours of the analysis pane, sampling period and sound size. Methods that compute
// positions call it first, because nothing here announces a change of these values; without the
// call they would work with the geometry of an earlier size or sound.
void CLayerPane::SyncModel()
{
    m_geometry.clientWidth = width();
    m_geometry.clientHeight = height();
    m_geometry.iconWidth = style()->pixelMetric(QStyle::PM_LargeIconSize);
    if (m_pSplitFrame) {
        // At least one row is kept, even if the frame says 0.
        m_geometry.rows = std::clamp(m_pSplitFrame->m_nNbLayer, 1, ROW_COUNT);
        m_geometry.rowHeight = m_pSplitFrame->m_nSizeTextLayer;
        m_geometry.stripHeight = m_pSplitFrame->m_nSizeWave;
        if (CQuavelonView* analysis = m_pSplitFrame->GetAnalysisView()) {
            m_bRightToLeft = analysis->m_bRightToLeft;
            // The scale switches are this pane's (its buttons, the profile): the analysis pane
            // takes them when the two panes first meet, before any button was pressed.
            if (!property("scaleSwitchesPassed").toBool()) {
                setProperty("scaleSwitchesPassed", true);
                PassScaleSwitches(*this, *analysis);
            }
        }
        ReadAnalysisPaneColours();
    }
    if (GetMainFrame()) {
        if (auto* statistics = Link<IStatisticsPageLink>())
            SetSamplingPeriodMs(statistics->SamplingPeriodMs());
    }
    if (m_pDocument) {
        const CAudioBuffer& audio = m_pDocument->m_audio;
        // A frame width of at least 1 keeps the division below valid.
        const uint32_t frameWidth = std::max<uint32_t>(1, audio.FrameWidth());
        // The sound counts as no longer than the samples really held: with 1000 entries in
        // m_samples and a frame width of 2, a valid count of 600 is cut to 500. Without sample
        // data the length is 0.
        const uint32_t frames =
            audio.Samples() ? static_cast<uint32_t>(std::min<uint64_t>(audio.m_nValidFrames,
                                                                       audio.m_samples.size() / frameWidth))
                            : 0;
        SetSound(frames, audio.m_nSampleRate, audio.m_nChannels);
    }
}

bool CLayerPane::ClockTime() const
{
    return m_pDocument && m_pDocument->m_bClockTime;
}

// Layer tables.

void CLayerPane::SortLayerSegments()
{
    // Inside a main frame the Tables page is required, and its absence throws before a table is
    // touched. Without a main frame the sorting goes ahead without the page.
    if (GetMainFrame()) {
        if (Link<ITablePageLink>() == nullptr)
            throw std::invalid_argument("the Tables page is missing");
    }
    if (!m_pDocument)
        return;
    const int shown = m_pSplitFrame ? m_pSplitFrame->m_nNbLayer : ShownRows();
    CAudioBuffer& audio = m_pDocument->m_audio;
    audio.SortLayerSegments(shown);
    // The Tables page lists the layers of all eight rows, which lie beyond the first `shown` layers
    // when fewer rows are drawn (one for a new user) or the rows are scrolled: those layers are put in
    // time order and numbered too, or their lists would show the numbers of deleted segments.
    for (int row = 0; row < ROW_COUNT; ++row) {
        const int layer = LayerOfRow(row);
        if (layer >= shown && !audio.LayerTables[layer].IsEmpty())
            audio.LayerTables[layer].SortAndRenumber(layer);
    }
    RefreshLayerLists();
}

void CLayerPane::ResortLayers()
{
    SortLayerSegments();
}

// The number of layers saved is the frame's layer count, or the drawn rows without a frame.
// RestoreLayersFromUndo works it out in the same way, so the two agree as long as that count does
// not change in between.
void CLayerPane::SaveLayersForUndo()
{
    if (m_pDocument)
        m_pDocument->m_audio.SaveLayersForUndo(m_pSplitFrame ? m_pSplitFrame->m_nNbLayer : ShownRows());
}

void CLayerPane::RestoreLayersFromUndo()
{
    if (m_pDocument)
        m_pDocument->m_audio.RestoreLayersFromUndo(m_pSplitFrame ? m_pSplitFrame->m_nNbLayer : ShownRows());
}

void CLayerPane::RefreshLayerLists()
{
    // The Tables page is optional here, unlike in SortLayerSegments; the rows are redrawn with or
    // without it.
    if (GetMainFrame()) {
        if (auto* page = Link<ITablePageLink>())
            page->RefreshLayerLists(this);
    }
    RedrawLayerRows();
}

void CLayerPane::ResetLayerListPages()
{
    RedrawLayerRows();
}

void CLayerPane::RedrawLayerRows()
{
    SyncModel();
    update(QRect(0, 0, width(), m_geometry.A()));
}

// The null test allows a call before the constructor has made the buttons. The model's names are
// set first, since the captions are taken from them.
void CLayerPane::InitLayerNames()
{
    CLayerPaneModel::InitLayerNames();
    for (int i = 0; i < LAYER_BUTTONS; ++i) {
        if (m_layerButtons[size_t(i)])
            SetLayerCaption(m_layerButtons[size_t(i)], m_layerShortNames[size_t(i)], font());
    }
}

// Shown range.

void CLayerPane::RangeChanged()
{
    // The shared last step after a change of the shown range. Ending the live strip makes the next
    // paint draw the waveform from the samples again, and the time scale leaves its scrolling
    // mode. The bars and the selection's pixel edges are derived from the new range before the
    // repaint is requested.
    m_bLiveStrip = false;
    m_nTimeScaleMode = 0;
    UpdateSelectionRect();
    UpdateScrollBars();
    UpdateOwnPicture();
    if (m_pSplitFrame && m_pSplitFrame->GetAnalysisView())
        m_pSplitFrame->GetAnalysisView()->RefreshPane();
    if (CSetupPage* page = CSetupPage::Active())
        page->OnPaneRangeChanged(m_nFirstSample, m_nFirstSample + m_nShownWidth);
    ShowFirstShownTime();
}

void CLayerPane::UpdateOwnPicture()
{
    // A scroll bar of the platform style costs more to paint than the strip drawn from its image;
    // under the bars and buttons lies only the margin's colour.
    QRegion region(rect());
    // Dialogs of the pane are children as well, but they are windows with geometry in screen
    // coordinates, so subtracting them would cut holes in the wrong places.
    for (QObject* child : children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow() && widget->isVisible())
            region -= widget->geometry();
    update(region);
}

void CLayerPane::ShowFirstShownTime()
{
    // The Align page offers itself through its link; its field is found by id.
    QObject* align = GetMainFrame() ? dynamic_cast<QObject*>(Link<IAlignPageLink>()) : nullptr;
    // A missing page, a missing document or a sample rate of 0 ends the update, as no time could
    // be shown or computed.
    if (!align || !m_pDocument || m_pDocument->m_audio.m_nSampleRate == 0)
        return;
    auto* transfer = Link<ITransferPaneLink>();
    const int section = transfer ? std::max(transfer->SectionStartSeconds(), 0) : 0;
    ShowCursorTimeIfChanged(m_nFirstSample, m_pDocument->m_audio.m_nSampleRate, uint32_t(section), ClockTime(),
                            m_nLastFirstShownMs, align, IDC_ALIGN_FIRST_TIME);
}

// The Ctrl state is read from the keyboard at the time of the call, so a call from code is
// affected by a held Ctrl too. RangeChanged runs even when the first sample stays the same;
// RemapLayerRows relies on that to get its redraw.
int CLayerPane::ScrollToSample(int sample)
{
    SyncModel();
    const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
    const int pulled = ScrollToSampleModel(sample, ctrl);
    RangeChanged();
    return pulled;
}

void CLayerPane::ScrollToCurrentPosition()
{
    ScrollToSample(static_cast<int>(m_nFirstSample));
}

// Serves the constructor and the End key: once the model knows the sound's length, ResetRangeModel
// sets the range anew.
void CLayerPane::UpdateHorizontalScroll()
{
    SyncModel();
    ResetRangeModel();
    RangeChanged();
}

namespace {

// The range just shown is played. When the Tables page loaded a media file with the alignment, the
// media page's video takes the section of the range (start and length in whole seconds), restored
// once the playback has started.
void PlayShownRange(CQuavelonDoc* doc, int begin, int end)
{
    IPlayPaneLink* playback = doc ? Link<IPlayPaneLink>() : nullptr;
    const uint32_t rate = doc ? doc->m_audio.m_nSampleRate : 0;
    // The end is cut to the valid frames. Without a document it becomes 0, and the test below then
    // returns.
    end = int(std::min<int64_t>(end, doc ? int64_t(doc->m_audio.m_nValidFrames) : 0));
    if (!playback || rate == 0 || begin < 0 || end <= begin)
        return;
    const bool frame = GetMainFrame() != nullptr;
    auto* table = frame ? Link<ITablePageLink>() : nullptr;
    auto* avi = frame ? Link<IAviPageLink>() : nullptr;
    if (!table || !table->MediaLoaded() || !avi) {
        playback->PlayDocumentRange(doc, uint32_t(begin), uint32_t(end));
        return;
    }
    // This is a reference to the section held by the shared loader, so the changes below are seen
    // outside this function. The copy in saved has to be taken before them and put back after the
    // play call.
    MediaSection& section = CMediaLoader::Instance().m_section;
    const MediaSection saved = section;
    section.start = uint32_t(begin) / rate;
    // The extra second makes up for the two rounded divisions: at rate 16000 the samples 40000 to
    // 72000 give start 2 and duration 3, so seconds 2 to 5 cover the wanted 2.5 to 4.5.
    section.duration = uint32_t(end - begin) / rate + 1;
    avi->SetMediaSection();
    playback->PlayDocumentRange(doc, uint32_t(begin), uint32_t(end));
    section = saved;
}

// The title a shown range gives its frame: the sound's name cut before the first dot of its file
// name, then the range's times and ".wav", the name that a save of the range proposes. The name is
// taken from the sound rather than from the title, so that a range shown later replaces the earlier
// one instead of being added to it; a frame without a sound name uses its title, less the range an
// earlier call added to it.
QString RangeFrameTitle(const QString& soundName, const QString& title, int begin, int end, uint32_t rate)
{
    QString base = soundName;
    if (base.isEmpty()) {
        // Finds the range part that an earlier call appended, so "talk 1.0 s 2.5 s.wav" gives back
        // "talk".
        static const QRegularExpression ranged(QStringLiteral("^(.*) [0-9.]+ s [0-9.]+ s\\.wav$"));
        const QRegularExpressionMatch match = ranged.match(title);
        base = match.hasMatch() ? match.captured(1) : title;
    }
    // The dot is looked for after the last slash, so that a dot in a folder name does not cut the
    // path: "a.b/talk.one.wav" becomes "a.b/talk".
    const qsizetype slash = std::max(base.lastIndexOf(u'/'), base.lastIndexOf(u'\\'));
    const qsizetype dot = base.indexOf(u'.', slash + 1);
    if (dot >= 0)
        base.truncate(dot);
    return base +
           CQuavelonDoc::FormatSampleRange(uint32_t(std::max(begin, 0)), uint32_t(std::max(end, 0)), rate) +
           QStringLiteral(".wav");
}

} // namespace

void CLayerPane::SetDisplayRange(int begin, int end)
{
    SyncModel();
    // The model gets the range shown now beside the wanted one. The pane's own range is the
    // starting value, which the analysis pane may overwrite with the one it shows.
    int shownBegin = static_cast<int>(m_nShownBegin), shownEnd = static_cast<int>(m_nShownEnd);
    if (m_pSplitFrame && m_pSplitFrame->GetAnalysisView())
        m_pSplitFrame->GetAnalysisView()->GetDisplayRange(shownBegin, shownEnd);
    // When the model turns the range down, nothing is redrawn or played and the title stays.
    if (!SetDisplayRangeModel(begin, end, shownBegin, shownEnd))
        return;
    RangeChanged();
    if (m_bPlayCursor)
        PlayShownRange(m_pDocument, begin, end);
    if (m_pSplitFrame && m_pDocument)
        m_pSplitFrame->setWindowTitle(RangeFrameTitle(m_pSplitFrame->m_strSoundFileName,
                                                      m_pSplitFrame->windowTitle(), begin, end,
                                                      m_pDocument->m_audio.m_nSampleRate));
}

void CLayerPane::SetShownWidth(uint32_t width)
{
    SyncModel();
    // The inner max keeps the upper bound at 1 for an empty sound, as std::clamp needs bounds in
    // order; the shown width is thus 1 or more.
    m_nShownWidth = std::clamp<uint32_t>(width, 1, std::max<uint32_t>(SoundFrames(), 1));
    UpdateShownEnds();
    RangeChanged();
}

// Playback here does not depend on m_bPlayCursor, unlike in SetDisplayRange and GoToListEntry. A
// negative start or an empty range is still centred but stays silent.
void CLayerPane::CenterOnRange(int a, int b)
{
    SyncModel();
    CenterOnRangeModel(a, b);
    RangeChanged();
    // The range centred is heard.
    if (IPlayPaneLink* playback = m_pDocument ? Link<IPlayPaneLink>() : nullptr)
        if (a >= 0 && b > a)
            playback->PlayDocumentRange(
                m_pDocument, uint32_t(a),
                uint32_t(std::min<int64_t>(b, int64_t(m_pDocument->m_audio.m_nValidFrames))));
}

void CLayerPane::GoToListEntry(double startSeconds, double endSeconds, int channel)
{
    SyncModel();
    GoToListEntryModel(startSeconds, endSeconds);
    // The selection is switched off first. MoveSelection then takes over the channel and repaints
    // the strip, but ignores the two zeros, which would otherwise become the selection's ends.
    m_bSelectionActive = 0;
    MoveSelection(0, 0, channel);
    RangeChanged();
    // With the play cursor on, the entry's segment is heard.
    if (m_bPlayCursor && m_pDocument) {
        update();
        const double rate = m_pDocument->m_audio.m_nSampleRate;
        // Seconds become samples, with negative times taken as 0: 1.5 s at rate 16000 is sample
        // 24000. The end is also limited to the valid frames, and a range left empty is not
        // played.
        const int64_t e = int64_t(std::max(startSeconds, 0.0) * rate);
        const int64_t d = std::min<int64_t>(int64_t(std::max(endSeconds, 0.0) * rate),
                                            int64_t(m_pDocument->m_audio.m_nValidFrames));
        if (IPlayPaneLink* playback = Link<IPlayPaneLink>(); playback && d > e)
            playback->PlayDocumentRange(m_pDocument, uint32_t(e), uint32_t(d));
    }
}

void CLayerPane::ScrollTimeByLine(int direction)
{
    if (direction == 0)
        return;
    SyncModel();
    // The model reports whether the range moved; at the end of the sound there may be nothing to
    // redraw.
    if (HScrollModel(direction < 0 ? SB_LINELEFT : SB_LINERIGHT, 0))
        RangeChanged();
}

// A positive direction is sent as SB_LINEUP, a negative one as SB_LINEDOWN; the Up key and Ctrl
// with an upward wheel turn pass 1.
void CLayerPane::ZoomByLine(int direction)
{
    if (direction == 0)
        return;
    SyncModel();
    if (ZoomModel(direction > 0 ? SB_LINEUP : SB_LINEDOWN, 0)) {
        m_stripImage.Invalidate();
        RangeChanged();
    }
}

void CLayerPane::SetCurrentLayerItem(int layer, int segment)
{
    SyncModel();
    // A layer outside the shown rows becomes the first shown one: with four rows from layer 0, a
    // request for layer 6 sets the first layer to 6. This must precede FindLayerRow below, which
    // looks the layer up in the new rows.
    if (layer < m_nFirstShownLayer || layer >= m_nFirstShownLayer + ShownRows()) {
        m_nFirstShownLayer = std::clamp(layer, 0, LAYER_COUNT - 1);
        RemapLayerRows();
    }
    // The old row is invalidated before the current row changes and the new one afterwards, so
    // that the inverted box disappears from the one and appears in the other.
    InvalidateLayerRow(m_nCurrentRow);
    m_nCurrentLayer = layer;
    m_nCurrentRow = FindLayerRow(layer);
    m_nCurrentSegment = m_nPreviousSegment = segment;
    InvalidateLayerRow(m_nCurrentRow);
    m_nPreviousRow = m_nCurrentRow;
    if (m_pDocument && layer >= 0 && layer < LAYER_COUNT) {
        const CLayerTable& table = m_pDocument->m_audio.LayerTables[layer];
        if (segment >= 0 && segment < table.GetSize())
            GoToListEntry(ReadTimeText(table[segment].start), ReadTimeText(table[segment].end));
    }
}

// out must point to a valid double. It receives the unchanged time first, so a caller can use it
// even when the result is 0. Snapping applies to layers with Link set; m_nDeltaLock is handed on
// to the rule that looks for the boundary.
int CLayerPane::SnapToBoundary(int layer, double time, double* out) const
{
    *out = time;
    if (!m_pDocument || layer < 0 || layer >= LAYER_COUNT || !Layer(layer).Link)
        return 0;
    return CSegmentRules::SnapToBoundary(m_pDocument->m_audio.LayerTables[layer], m_nDeltaLock, time, out)
               ? 1
               : 0;
}

// Selection.

void CLayerPane::UpdateSelectionSamples()
{
    SyncModel();
    UpdateSelectionSamplesModel();
}

void CLayerPane::UpdateSelectionRect()
{
    UpdateSelectionRectModel();
}

// A channel other than 0 or 1 is stored as -1. The sample range is taken over just while a
// selection is active, with negative ends raised to 0, but the strip is repainted in both cases.
void CLayerPane::MoveSelection(int begin, int end, int channel)
{
    m_nSelectionChannel = (channel == 0 || channel == 1) ? channel : -1;
    if (m_bSelectionActive) {
        m_nSelectionBegin = static_cast<uint32_t>(std::max(begin, 0));
        m_nSelectionEnd = static_cast<uint32_t>(std::max(end, 0));
        UpdateSelectionRect();
    }
    update(m_geometry.Strip());
}

void CLayerPane::ClearSelection()
{
    // The old state is remembered because the flag is cleared before the test; without a selection
    // there is nothing to repaint.
    const bool had = m_bSelectionActive != 0;
    m_bSelectionActive = 0;
    m_nSelectLeft = m_nSelectRight = 0;
    if (had)
        update();
}

void CLayerPane::EndSelectionInversion()
{
    m_nSelectLeft = m_nSelectRight = m_geometry.L();
    m_bSelectionActive = 0;
    update(m_geometry.Strip());
}

// SyncModel calls this, so the colours are fresh before a paint. They are part of the strip
// image's key, and a changed colour therefore leads to a newly drawn strip without a separate
// invalidation.
void CLayerPane::ReadAnalysisPaneColours()
{
    CQuavelonView* analysis = m_pSplitFrame ? m_pSplitFrame->GetAnalysisView() : nullptr;
    if (!analysis)
        return;
    m_waveStyle.background = FromColorRef(analysis->BackgroundColor);
    m_waveStyle.wave0 = FromColorRef(analysis->Wave0Color);
    m_waveStyle.wave1 = FromColorRef(analysis->Wave1Color);
    m_waveStyle.wave2 = FromColorRef(analysis->Wave2Color);
    m_bLayerBlackAndWhite = analysis->LayerBlackAndWhite;
}

void CLayerPane::ApplyScaleToAnalysisPane(int button, bool switchedOn)
{
    CQuavelonView* analysis = m_pSplitFrame ? m_pSplitFrame->GetAnalysisView() : nullptr;
    if (!analysis)
        return;
    // The four switches are copied together, not just the pressed one, so the analysis pane ends
    // up with the model's full state.
    analysis->ScaleFZero = m_bScaleFZero;
    analysis->ScaleSemitone = m_bScaleSemitone;
    analysis->ScaleIntensity = m_bScaleIntensity;
    analysis->ScaleSpectro = m_bScaleSpectro;
    // Switching a scale on also shows the matching curves for both channels. Switching it off
    // leaves the curves alone, so they do not disappear along with their scale.
    if (switchedOn) {
        switch (button) {
        case SCALE_FZERO:
        case SCALE_SEMITONE:
            analysis->FZeroOn = analysis->FZero2On = 1;
            break;
        case SCALE_INTENSITY:
            analysis->IntensityOn = analysis->Intensity2On = 1;
            break;
        case SCALE_SPECTRO:
            analysis->SpectroMode = 1;
            break;
        default:
            break;
        }
    }
    analysis->m_bFullRedraw = 1;
    analysis->RefreshPane();
}

void CLayerPane::UpdateDataFileAndSound()
{
    if (!GetMainFrame())
        return;
    if (auto* transfer = Link<ITransferPaneLink>())
        transfer->SaveDataFileAndSoundQuick();
}

int64_t CLayerPane::SectionOffsetSamples() const
{
    auto* transfer = GetMainFrame() ? Link<ITransferPaneLink>() : nullptr;
    if (!transfer)
        return 0;
    // The product is formed in 64 bits: 50000 s at rate 48000 is 2,400,000,000 samples, more than
    // a signed 32-bit value holds.
    return int64_t(transfer->SectionStartSeconds()) * Rate();
}

void CLayerPane::ApplyChannelChoice()
{
    CQuavelonView* analysis = m_pSplitFrame ? m_pSplitFrame->GetAnalysisView() : nullptr;
    if (!analysis)
        return;
    // Channel 0 picked alone gives first = 1 and second = 0; a pick of both gives 1 and 1. The
    // pair then drives the waveform, intensity and FZero switches of the two channels alike.
    const int first = m_bBothChannels || m_nSelectedChannel == 0 ? 1 : 0;
    const int second = m_bBothChannels || m_nSelectedChannel == 1 ? 1 : 0;
    analysis->WaveOn = analysis->IntensityOn = analysis->FZeroOn = first;
    analysis->Wave2On = analysis->Intensity2On = analysis->FZero2On = second;
    // One picked channel is the one the analyses read and the one new segments and highlights are
    // made on; a pick of both channels leaves them as they were.
    if (m_pDocument && !m_bBothChannels && (m_nSelectedChannel == 0 || m_nSelectedChannel == 1)) {
        m_pDocument->m_audio.m_nAnalysisChannel = uint32_t(m_nSelectedChannel);
        m_pDocument->m_audio.m_nSpectrumChannel = uint32_t(m_nSelectedChannel);
    }
    analysis->m_bFullRedraw = 1;
    analysis->update();
}

// Geometry.

void CLayerPane::GetWaveStripRect(QRect& rect)
{
    SyncModel();
    rect = m_geometry.Strip();
}

void CLayerPane::GetLayerRowRect(int row, QRect& rect)
{
    SyncModel();
    rect = m_geometry.LayerRow(row);
}

// The segment index belongs to the current layer, while row gives just the vertical place, so the
// caller has to pass the row in which that layer is shown. On failure the rectangle is empty. The
// horizontal place follows the analysis pane's range, as the painted rows do.
bool CLayerPane::GetSegmentRect(int row, int segment, QRect& rect)
{
    rect = QRect();
    if (row < 0 || segment < 0 || row >= ROW_COUNT || m_nShownWidth == 0 || !m_pDocument ||
        m_nCurrentLayer < 0 || m_nCurrentLayer >= LAYER_COUNT)
        return false;
    const CLayerTable& table = m_pDocument->m_audio.LayerTables[m_nCurrentLayer];
    if (segment >= table.GetSize())
        return false;
    int64_t begin = 0, end = 0;
    GetUpperPaneRange(begin, end);
    int x0 = 0, x1 = 0;
    if (!SegmentToPixels(ReadTimeText(table[segment].start), ReadTimeText(table[segment].end), begin, end, x0,
                         x1))
        return false;
    const QRect r = m_geometry.LayerRow(row);
    rect = QRect(QPoint(m_geometry.L() + x0, r.top()), QPoint(m_geometry.L() + x1, r.bottom()));
    return true;
}

void CLayerPane::PlaceLayerButtons()
{
    SyncModel();
    const int rows = m_pSplitFrame ? std::min(m_pSplitFrame->m_nNbLayer, ROW_COUNT) : ShownRows();
    for (int i = 0; i < LAYER_BUTTONS; ++i) {
        QPushButton* button = m_layerButtons[size_t(i)];
        button->setGeometry(m_geometry.LayerButton(i).adjusted(1, 1, -1, -1));
        // The caption is fitted again because the width may have changed; SetLayerCaption would
        // skip the work for an unchanged text.
        FitLayerCaption(button, font());
        button->setVisible(i < rows);
    }
}

// Places the four scale buttons at the strip and hides them when the frame gives the strip no
// height.
void CLayerPane::PlaceSubglottalButtons()
{
    SyncModel();
    const bool strip = m_geometry.stripHeight > 0;
    for (int k = 0; k < 4; ++k) {
        m_scaleButtons[size_t(k)]->setGeometry(m_geometry.ScaleButton(k));
        m_scaleButtons[size_t(k)]->setVisible(strip);
    }
}

void CLayerPane::RemapLayerRows()
{
    RemapLayerRowsModel();
    UpdateButtonChecks();
    // Scrolling to the sample that is already first keeps the position but runs RangeChanged,
    // which updates the bars and repaints the pane.
    ScrollToSample(static_cast<int>(m_nFirstSample));
}

// A layer button shows the Link state of the layer now in its row, so this has to run after the
// rows change. setChecked does not emit clicked, and the button handlers are therefore not called
// from here.
void CLayerPane::UpdateButtonChecks()
{
    for (int i = 0; i < LAYER_BUTTONS; ++i) {
        const int layer = LayerOfRow(i);
        m_layerButtons[size_t(i)]->setChecked(layer >= 0 && Layer(layer).Link);
    }
    m_scaleButtons[0]->setChecked(m_bScaleFZero);
    m_scaleButtons[1]->setChecked(m_bScaleSemitone);
    m_scaleButtons[2]->setChecked(m_bScaleIntensity);
    m_scaleButtons[3]->setChecked(m_bScaleSpectro);
}

void CLayerPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The geometry has to know the new size before the children are placed by it. The bars' ranges
    // come last, since they depend on the row count set here.
    SyncModel();
    m_timeBar->setGeometry(m_geometry.TimeBar());
    m_zoomBar->setGeometry(m_geometry.ZoomBar());
    m_resetButton->setGeometry(m_geometry.ResetButton());
    m_gainBar->setGeometry(m_geometry.GainBar());
    m_phaseBox->setGeometry(m_geometry.PhaseBox());
    m_layerBar->setGeometry(m_geometry.LayerBar());
    const bool strip = m_geometry.stripHeight > 0;
    m_zoomBar->setVisible(strip);
    m_gainBar->setVisible(strip);
    m_phaseBox->setVisible(strip);
    m_resetButton->setVisible(strip);
    PlaceLayerButtons();
    PlaceSubglottalButtons();
    UpdateScrollBars();
}

void CLayerPane::UpdateScrollBars()
{
    // Allows a call before the bars have been made.
    if (!m_timeBar)
        return;
    // While this is set, the bar handlers return at once, so that values written from the model
    // are not taken for user input.
    m_bUpdatingBars = true;
    // The scroll bars work with int, so the unsigned counts are capped at INT32_MAX first.
    const int n = static_cast<int>(std::min<uint32_t>(SoundFrames(), INT32_MAX));
    const int w = static_cast<int>(std::min<uint32_t>(m_nShownWidth, INT32_MAX));
    // The range ends where the last full view starts: 160000 frames with 16000 shown give 0 to
    // 144000, with a page of 16000 and a line step of 16000 / 32 = 500.
    m_timeBar->setRange(0, std::max(n - w, 0));
    m_timeBar->setPageStep(std::max(w, 1));
    m_timeBar->setSingleStep(std::max(w / 32, 1));
    m_timeBar->setValue(static_cast<int>(m_nFirstSample));
    // The zoom bar's value is the shown width itself. The max keeps the range from running
    // backwards when a short sound has a maximum below the minimum.
    m_zoomBar->setRange(ZoomMinWidth(), std::max(ZoomMinWidth(), ZoomMaxWidth()));
    m_zoomBar->setSingleStep(ZoomLineStep());
    m_zoomBar->setPageStep(std::max((ZoomMaxWidth() - ZoomMinWidth()) / 8, 1));
    m_zoomBar->setValue(w);
    m_gainBar->setValue(m_nWaveGain);
    m_layerBar->setRange(0, LAYER_COUNT - ShownRows());
    m_layerBar->setPageStep(ShownRows());
    m_layerBar->setValue(m_nFirstShownLayer);
    m_bUpdatingBars = false;
}

void CLayerPane::OnTimeBar(int action)
{
    if (m_bUpdatingBars)
        return;
    SyncModel();
    int track = 0;
    const int code = CodeOfAction(action, track, m_timeBar);
    if (HScrollModel(code, track))
        RangeChanged();
    // The bar has already moved its slider by its own step. Setting the position to the model's
    // first sample makes the thumb show what was really scrolled, including a move that the model
    // limited or refused.
    m_timeBar->setSliderPosition(static_cast<int>(m_nFirstSample));
    // A selection pushed against an edge of the strip ends.
    if (m_bSelectionActive) {
        const QRect strip = m_geometry.Strip();
        if (m_nSelectLeft <= strip.left() || std::max(m_nSelectLeft, m_nSelectRight) >= strip.right()) {
            ClearSelection();
            StartRefreshTimer();
        }
    }
}

void CLayerPane::OnZoomBar(int action)
{
    if (m_bUpdatingBars)
        return;
    int track = 0;
    const int code = CodeOfAction(action, track, m_zoomBar);
    DoVScroll(code, track, IDC_ZOOMBAR);
}

void CLayerPane::OnGainBar(int action)
{
    if (m_bUpdatingBars)
        return;
    int track = 0;
    const int code = CodeOfAction(action, track, m_gainBar);
    DoVScroll(code, track, IDC_GAINBAR);
}

void CLayerPane::OnLayerBar(int action)
{
    if (m_bUpdatingBars)
        return;
    int track = 0;
    const int code = CodeOfAction(action, track, m_layerBar);
    DoVScroll(code, track, IDC_LAYERBAR);
}

// Shared by the three vertical bars, with the bar's id choosing the model method. Each branch
// writes the model's value back to its slider, because the model may have limited the step. An
// unknown id does nothing.
void CLayerPane::DoVScroll(int code, int pos, int bar)
{
    switch (bar) {
    case IDC_ZOOMBAR:
        SyncModel();
        if (ZoomModel(code, pos))
            RangeChanged();
        m_zoomBar->setSliderPosition(static_cast<int>(m_nShownWidth));
        StartRefreshTimer();
        return;
    case IDC_GAINBAR:
        // A new gain changes the strip alone. The gain is part of the strip image's key, so the
        // next paint draws the image again.
        if (GainModel(code, pos))
            update(m_geometry.Strip());
        m_gainBar->setSliderPosition(m_nWaveGain);
        return;
    case IDC_LAYERBAR:
        SyncModel();
        LayerBarModel(code, pos);
        m_layerBar->setSliderPosition(m_nFirstShownLayer);
        UpdateButtonChecks();
        // The rows have moved to other layers, so the buttons get the new layers' short names; a
        // row without a layer gets an empty caption.
        for (int i = 0; i < LAYER_BUTTONS; ++i) {
            const int layer = LayerOfRow(i);
            SetLayerCaption(m_layerButtons[size_t(i)], layer >= 0 ? m_layerShortNames[size_t(layer)] : QString(),
                            font());
        }
        update();
        return;
    default:
        return;
    }
}

// start() on a running timer begins its 10 ms again, so a quick series of scroll steps ends in one
// redraw of the analysis pane after the last of them.
void CLayerPane::StartRefreshTimer()
{
    m_refreshTimer->start();
}

void CLayerPane::KillRefreshTimer()
{
    m_refreshTimer->stop();
}

void CLayerPane::OnRefreshTimer()
{
    // The strip is never refreshed from inside its own drawing: try again shortly.
    if (m_bDrawingInProgress) {
        m_refreshTimer->start();
        return;
    }
    if (m_pSplitFrame && m_pSplitFrame->GetAnalysisView()) {
        CQuavelonView* analysis = m_pSplitFrame->GetAnalysisView();
        analysis->m_bFullRedraw = 1;
        analysis->update();
    }
}

// Repaints.

BOOL CLayerPane::InvalidateWaveStrip()
{
    // The live strip is ended and the image dropped, so the paint has to read the samples again.
    // repaint() draws before this returns, whereas update() would wait for the event loop.
    SyncModel();
    m_bLiveStrip = false;
    m_stripImage.Invalidate();
    repaint(m_geometry.Strip());
    return TRUE;
}

void CLayerPane::InvalidateWaveAndTimeScale()
{
    // Keeps the strip's image, so an unchanged strip is copied and not drawn anew. The area
    // reaches 20 pixels further left because the time band starts there, ahead of the strip.
    SyncModel();
    const QRect strip = m_geometry.Strip();
    repaint(
        strip.united(QRect(strip.left() - 20, strip.bottom(), strip.width() + 20, m_nTimeBandHeight + 12)));
}

void CLayerPane::InvalidateLayerRow(int row)
{
    // -1 stands for no row, as when nothing is current.
    if (row < 0)
        return;
    SyncModel();
    // One more pixel on the right and at the bottom takes in the edge lines.
    update(m_geometry.LayerRow(row).adjusted(0, 0, 1, 1));
}

void CLayerPane::UpdateLayerRowButton(int row)
{
    if (row < 0 || row >= LAYER_BUTTONS)
        return;
    SyncModel();
    update(m_geometry.LayerButton(row));
    const int layer = LayerOfRow(row);
    if (layer >= 0 && layer <= 92)
        SetLayerCaption(m_layerButtons[size_t(row)], m_layerShortNames[size_t(layer)], font());
}

void CLayerPane::ShowTablesPage()
{
    if (!GetMainFrame())
        return;
    if (auto* tables = Link<ITablePageLink>())
        tables->ShowTablesPage();
}

void CLayerPane::RedrawTimeScale(int offsetMode)
{
    SyncModel();
    // Values other than 1 mean the normal scale. In mode 1 PaintPane adds m_nTimeOffsetSeconds to
    // the start time of the scale.
    m_nTimeScaleMode = offsetMode == 1 ? 1 : 0;
    const QRect band = m_geometry.TimeBand();
    update(QRect(QPoint(m_geometry.L() - 20, band.top()), band.bottomRight()));
}

void CLayerPane::DrawWaveAxis()
{
    SyncModel();
    const QRect strip = m_geometry.Strip();
    if (strip.width() <= 0 || strip.height() <= 0)
        return;
    // Begin gets a key with just the size, and the Invalidate after it keeps this bare picture
    // from passing for the finished drawing of a range. m_bLiveStrip then tells PaintPane to show
    // the image as it is, with the pieces that DrawWaveRange adds to it.
    QImage& image = m_stripImage.Begin(STRIPIMAGEKEY{strip.size()});
    m_stripImage.Invalidate();
    m_bLiveStrip = true;
    QPainter painter(&image);
    const QRect local(QPoint(0, 0), strip.size());
    painter.fillRect(local, m_waveStyle.background);
    const int top = local.top(), bottom = local.bottom();
    const int middle = top + local.height() / 2;
    if (Channels() == 2) {
        const int upper = top + (middle - top - 3) / 2;
        const int lower = bottom - (bottom - middle - 3) / 2;
        painter.setPen(QColor(255, 0, 0));
        painter.drawLine(0, upper, local.right(), upper);
        painter.setPen(QColor(0, 255, 0));
        painter.drawLine(0, lower, local.right(), lower);
    } else {
        painter.setPen(Qt::black);
        painter.drawLine(0, middle, local.right(), middle);
    }
    update(strip);
}

void CLayerPane::DrawWaveRange(int a, int b, int scrolling)
{
    SyncModel();
    const QRect strip = m_geometry.Strip();
    const int P = strip.width();
    if (!m_pDocument || P <= 0 || strip.height() <= 0 || m_nShownWidth == 0)
        return;
    // An empty range, or an end before the first shown sample, draws nothing.
    if (a == b || a < int64_t(m_nFirstSample) || b < int64_t(m_nFirstSample))
        return;
    const int xa = SampleToOffset(a);
    const int xb = SampleToOffset(b);
    if (xa == xb)
        return;
    // Set after the last early return, so that no return leaves it on; OnRefreshTimer would
    // otherwise keep putting off its redraw.
    m_bDrawingInProgress = 1;
    const CAudioBuffer& audio = m_pDocument->m_audio;
    const QRect local(QPoint(0, 0), strip.size());
    if (!m_bLiveStrip) {
        // Start from what the strip shows now.
        QImage& image = m_stripImage.Begin(STRIPIMAGEKEY{strip.size()});
        QPainter painter(&image);
        DrawWaveformStrip(painter, local, audio, m_nFirstSample, m_nShownWidth, m_nWaveGain,
                          m_bRightToLeft != 0, m_waveStyle);
        m_stripImage.Invalidate();
        m_bLiveStrip = true;
    }
    QImage& image = m_stripImage.MutableImage();
    if (scrolling) {
        const int seconds = static_cast<int>(b / int64_t(Rate()));
        // The scale is redrawn once for each new even second: at rate 16000, b = 64000 gives
        // second 4 and a redraw, while second 5 gives none.
        if (seconds != m_nTimeOffsetSeconds && seconds % 2 == 0) {
            m_nTimeOffsetSeconds = seconds;
            RedrawTimeScale(1);
        }
        const int columns = std::min(std::abs(xb - xa), P);
        // The drawing starts up to 2048 samples early, but not before the sound: for a = 1000 the
        // lead is 1000 and the start is sample 0.
        const int lead = std::min(a, 2048);
        // The shifted picture is painted from a copy, because source and target would overlap in
        // the same image.
        const QImage before = image.copy();
        QPainter painter(&image);
        QRect fresh;
        if (m_bRightToLeft) {
            painter.drawImage(columns, 0, before);
            fresh = QRect(6, 0, columns, local.height());
        } else {
            painter.drawImage(-columns, 0, before);
            fresh = QRect(std::max(P - 60, 0), 0, columns, local.height());
        }
        painter.setClipRect(fresh);
        DrawWaveformStrip(painter, fresh, audio, static_cast<uint32_t>(a - lead),
                          static_cast<uint32_t>(b - a), m_nWaveGain, m_bRightToLeft != 0, m_waveStyle);
    } else {
        QPainter painter(&image);
        const int left = std::clamp(std::min(xa, xb), 0, P);
        const int right = std::clamp(std::max(xa, xb), 0, P);
        // Right-to-left mirrors the changed columns: with P = 800 and offsets 100 to 120 the
        // rectangle starts at 680 and is 21 wide. The call below draws the full strip, so the
        // scaling matches its surroundings, and the clip lets just these columns change.
        const QRect columns = m_bRightToLeft ? QRect(P - right, 0, right - left + 1, local.height())
                                             : QRect(left, 0, right - left + 1, local.height());
        painter.setClipRect(columns);
        DrawWaveformStrip(painter, local, audio, m_nFirstSample, m_nShownWidth, m_nWaveGain,
                          m_bRightToLeft != 0, m_waveStyle);
    }
    m_bDrawingInProgress = 0;
    update(strip);
}

// Stores the two cursor samples and asks for a repaint; PaintPane does the inverting. A negative
// sample means no cursor. If b would lie to the left of a, the old cursors stay and the result is
// 0; otherwise it is 1 when at least one cursor is set.
int CLayerPane::XorPlayCursors(int a, int b)
{
    if (m_nShownWidth == 0)
        m_nShownWidth = DefaultWidth();
    const int P = m_geometry.P();
    const int xa = a < 0 ? -1 : std::min(SampleToOffset(a), P);
    const int xb = b < 0 ? -1 : std::min(SampleToOffset(b), P);
    if (a >= 0 && b >= 0 && xb < xa)
        return 0;
    m_nPlayCursorA = a;
    m_nPlayCursorB = b;
    update(m_geometry.Strip());
    return (a >= 0 || b >= 0) ? 1 : 0;
}

// Commands.

void CLayerPane::OnRefresh()
{
    // Brings both panes back to a full redraw: the scale switches are compared again, a live strip
    // ends, and the cached image is dropped so that the waveform is read from the samples.
    SyncModel();
    if (m_pSplitFrame && m_pSplitFrame->GetAnalysisView())
        PassScaleSwitches(*this, *m_pSplitFrame->GetAnalysisView());
    m_bLiveStrip = false;
    m_stripImage.Invalidate();
    if (m_pSplitFrame && m_pSplitFrame->GetAnalysisView()) {
        m_pSplitFrame->GetAnalysisView()->m_bFullRedraw = 1;
        m_pSplitFrame->GetAnalysisView()->update();
    }
    update();
}

void CLayerPane::OnPhase()
{
    if (!m_pDocument)
        return;
    // This changes the document's samples and not merely their display, so the strip's image is
    // dropped and the analysis pane refreshed as well.
    m_pDocument->m_audio.InvertPolarity();
    InvalidateWaveStrip();
    if (m_pSplitFrame && m_pSplitFrame->GetAnalysisView())
        m_pSplitFrame->GetAnalysisView()->OnRefresh();
}

void CLayerPane::OnScaleFZero()
{
    const bool on = ToggleScale(SCALE_FZERO);
    // Qt has already flipped the pressed button by itself. Setting the checks from the model makes
    // the four buttons agree with whatever ToggleScale decided; the other three scale handlers
    // follow the same order.
    UpdateButtonChecks();
    ApplyScaleToAnalysisPane(SCALE_FZERO, on);
}

void CLayerPane::OnScaleSemitone()
{
    const bool on = ToggleScale(SCALE_SEMITONE);
    UpdateButtonChecks();
    ApplyScaleToAnalysisPane(SCALE_SEMITONE, on);
}

void CLayerPane::OnScaleIntensity()
{
    const bool on = ToggleScale(SCALE_INTENSITY);
    UpdateButtonChecks();
    ApplyScaleToAnalysisPane(SCALE_INTENSITY, on);
}

void CLayerPane::OnScaleSpectro()
{
    const bool on = ToggleScale(SCALE_SPECTRO);
    UpdateButtonChecks();
    ApplyScaleToAnalysisPane(SCALE_SPECTRO, on);
}

void CLayerPane::OnResetView()
{
    ScrollToSample(0);
    OnRefresh();
}

void CLayerPane::OnCopySegmentText()
{
    if (!m_pDocument || m_nCurrentLayer < 0 || m_nCurrentLayer >= LAYER_COUNT || m_nCurrentSegment < 0)
        return;
    const CLayerTable& table = m_pDocument->m_audio.LayerTables[m_nCurrentLayer];
    // A segment without text leaves the clipboard as it is, so earlier contents are not replaced
    // by an empty string.
    if (m_nCurrentSegment >= table.GetSize() || table[m_nCurrentSegment].text.isEmpty())
        return;
    QApplication::clipboard()->setText(table[m_nCurrentSegment].text);
}

// Removes bracketed groups together with the character that follows them, but keeps groups that
// start with "[/" or "[<". A second "[" before the "]" moves the start, so the innermost pair
// counts. The loop stops before the last character, so a "]" at the very end is not looked at and
// its group stays.
QString CWaveView::StripBracketedAnnotations(const QString& text)
{
    QString out = text;
    int open = -1;
    for (int i = 0; i + 1 < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c == QLatin1Char('[')) {
            open = i;
        } else if (c == QLatin1Char(']') && open >= 0) {
            const QChar after = open + 1 < out.size() ? out.at(open + 1) : QChar();
            if (after != QLatin1Char('/') && after != QLatin1Char('<')) {
                // In "ab[x] cd" the brackets are at 2 and 4, so 4 - 2 + 2 = 4 characters go and
                // "abcd" remains. The index then steps back, so that the loop goes on with the
                // character that moved into the gap.
                out.remove(open, i - open + 2);
                i = open - 1;
            }
            open = -1;
        }
    }
    return out;
}

// Painting.

void CLayerPane::GetUpperPaneRange(int64_t& begin, int64_t& end)
{
    // The pane's own range stands unless the analysis pane reports one, so the rows can still be
    // laid out without a split frame.
    begin = m_nShownBegin;
    end = m_nShownEnd;
    if (m_pSplitFrame && m_pSplitFrame->GetAnalysisView()) {
        int b = 0, e = 0;
        if (m_pSplitFrame->GetAnalysisView()->GetDisplayRange(b, e)) {
            begin = b;
            end = e;
        }
    }
}

void CLayerPane::PaintPane(QPainter& painter)
{
    m_bDrawingInProgress = 1;
    SyncModel();
    // The whole widget first: the pane paints opaquely, and a geometry not yet laid out for a new
    // size must not leave an earlier picture showing.
    painter.fillRect(rect(), MarginColour());
    // The ends are fixed before the rows are laid out, because GetUpperPaneRange falls back on
    // them.
    m_nShownBegin = m_nFirstSample;
    m_nShownEnd = m_nFirstSample + m_nShownWidth;
    const QRect strip = m_geometry.Strip();
    const uint32_t channels = m_pDocument ? std::max<uint32_t>(1, m_pDocument->m_audio.m_nChannels) : 1;

    // Strip, from its backing image.
    if (m_pDocument && strip.width() > 0 && strip.height() > 0) {
        const CAudioBuffer& audio = m_pDocument->m_audio;
        // The key names what the strip's picture depends on. A new setting that affects
        // DrawWaveformStrip has to be added here, or the paint would go on showing the image made
        // with the old value.
        STRIPIMAGEKEY key{strip.size(),
                          m_nFirstSample,
                          m_nShownWidth,
                          m_nWaveGain,
                          audio.GetSampleRevision(),
                          audio.Samples(),
                          channels,
                          m_bRightToLeft != 0,
                          m_waveStyle.background.rgb(),
                          m_waveStyle.wave0.rgb(),
                          m_waveStyle.wave1.rgb(),
                          m_waveStyle.wave2.rgb()};
        // A live image of another size no longer fits the strip, so live mode ends and the
        // waveform is drawn from the samples.
        if (m_bLiveStrip && m_stripImage.Image().size() != strip.size())
            m_bLiveStrip = false;
        if (!m_bLiveStrip && !m_stripImage.IsCurrent(key)) {
            QImage& image = m_stripImage.Begin(key);
            QPainter imagePainter(&image);
            DrawWaveformStrip(imagePainter, QRect(QPoint(0, 0), strip.size()), audio, m_nFirstSample,
                              m_nShownWidth, m_nWaveGain, m_bRightToLeft != 0, m_waveStyle);
        }
        painter.drawImage(strip.topLeft(), m_stripImage.Image());
    }

    // Time band and grid lines.
    if (m_geometry.stripHeight > 0 && strip.width() > 0) {
        TIMESCALEINPUT scale;
        const QRect band = m_geometry.TimeBand();
        scale.band = QRect(QPoint(m_geometry.L() - 20, band.top()),
                           QPoint(band.right(), band.top() + m_nTimeBandHeight));
        scale.strip = strip;
        int64_t offset = SectionOffsetSamples();
        if (m_nTimeScaleMode == 1)
            offset += int64_t(m_nTimeOffsetSeconds) * Rate();
        // The section offset makes the labels show the time in the whole recording: first sample
        // 8000 in a section starting at 60 s, at rate 16000, gives (8000 + 960000) * 1000 / 16000
        // = 60500 ms.
        scale.startMs = (static_cast<int64_t>(m_nFirstSample) + offset) * 1000 / Rate();
        scale.offsetMode = m_nTimeScaleMode == 1;
        scale.durationMs = static_cast<int64_t>(m_nShownWidth) * 1000 / Rate();
        scale.minuteDisplay = ClockTime();
        scale.rightToLeft = m_bRightToLeft != 0;
        scale.stereo = channels == 2;
        scale.fill = MarginColour();
        DrawTimeScaleBand(painter, scale);
    }

    // Layer rows against the analysis pane's range.
    int64_t begin = 0, end = 0;
    GetUpperPaneRange(begin, end);
    RemapVisibleRows();
    m_lastRows.clear();
    ROWSTYLE rowStyle;
    rowStyle.blackAndWhite = m_bLayerBlackAndWhite != 0;
    rowStyle.rightToLeft = m_bRightToLeft != 0;
    rowStyle.currentLayer = m_nCurrentLayer;
    rowStyle.currentSegment = m_nCurrentSegment;
    // Layers that get no row in this paint keep -1 and not the visible range of an earlier one.
    for (LAYERPROPERTIES& layer : m_layers)
        layer.FirstVisibleSegment = layer.VisibleSegmentEnd = -1;
    static const CLayerTable kEmpty;
    for (int r = 0; r < ShownRows(); ++r) {
        const int layer = LayerOfRow(r);
        if (layer < 0)
            break;
        // Without a document the rows are still drawn, as empty ones.
        const CLayerTable& table = m_pDocument ? m_pDocument->m_audio.LayerTables[layer] : kEmpty;
        ROWLAYOUT layout = LayoutLayerRow(*this, r, table, begin, end);
        Layer(layer).FirstVisibleSegment = layout.firstVisible;
        Layer(layer).VisibleSegmentEnd = layout.visibleEnd;
        DrawLayerRow(painter, *this, layout, rowStyle);
        if (r < LAYER_BUTTONS)
            SetLayerCaption(m_layerButtons[size_t(r)], m_layerShortNames[size_t(layer)], font());
        // The move empties layout, so it has to stay the last use in the loop.
        m_lastRows.push_back(std::move(layout));
    }

    // Overlays: the selection and the play cursors, inverted over the strip.
    painter.save();
    painter.setClipRect(strip);
    // Filling with white in this mode inverts what lies below. The clip and the save and restore
    // around it keep both settings away from later painting.
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    if (m_bSelectionActive && m_nSelectLeft != m_nSelectRight) {
        const int left = std::max(std::min(m_nSelectLeft, m_nSelectRight), strip.left());
        const int right = std::min(std::max(m_nSelectLeft, m_nSelectRight), strip.right() + 1);
        int top = 0, bottom = 0;
        SelectionExtent(top, bottom);
        // A selection that covers the full strip is not inverted.
        if (right > left && !(left <= strip.left() && right >= strip.right()))
            painter.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom)), Qt::white);
    }
    for (int cursor : {m_nPlayCursorA, m_nPlayCursorB}) {
        if (cursor < 0)
            continue;
        const int x = SampleToOffset(cursor);
        // A cursor at offset 0 or beyond the strip's width is not drawn.
        if (x <= 0 || x > m_geometry.P())
            continue;
        const int px = m_bRightToLeft ? m_geometry.R() - x + 1 : m_geometry.L() + x + 1;
        painter.fillRect(QRect(px - 1, strip.top(), 2, strip.height()), Qt::white);
    }
    painter.restore();
    ReportLongLabels(m_lastRows);
    m_bDrawingInProgress = 0;
}

void CLayerPane::ReportLongLabels(const std::vector<ROWLAYOUT>& rows)
{
    for (const ROWLAYOUT& row : rows) {
        for (const SEGMENTBOX& box : row.boxes) {
            if (!box.truncated)
                continue;
            // The label's hash is part of the key, so a segment whose long text changes is
            // reported again, while repeated paints of the same text are not.
            const QString key =
                QStringLiteral("%1/%2/%3").arg(row.layer).arg(box.segment).arg(qHash(box.label));
            if (m_reportedLongLabels.contains(key))
                continue;
            m_reportedLongLabels.insert(key);
            // Told once per label, after the paint: a modal box never opens inside a paint.
            QTimer::singleShot(0, this, [] { qv::QvMessageBox(kMsgLabelTooLong); });
        }
    }
}

void CLayerPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintPane(painter);
    // The overlay comes last so that it lies on top of the finished pane.
    if (CSetupPage* page = CSetupPage::Active())
        page->PaintLayerOverlay(*this, painter);
}

// Input.

void CLayerPane::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // Only within the window the user works in: a pointer passing over the pane of a window in the
    // background leaves the keyboard where it is.
    if (isActiveWindow())
        setFocus(Qt::MouseFocusReason);
}

void CLayerPane::mousePressEvent(QMouseEvent* event)
{
    // The active setup page sees the event first and may claim it by returning true; move,
    // release, wheel and key events follow the same rule. A claimed press leaves the pane's own
    // press state untouched.
    if (CSetupPage* page = CSetupPage::Active();
        page && page->OnLayerMousePress(*this, ToPaneMouseEvent(*event)))
        return;
    SyncModel();
    const QPoint p = event->position().toPoint();
    const QRect strip = m_geometry.Strip();
    setFocus();
    if (event->button() == Qt::RightButton) {
        OnRButtonDown(p, event->modifiers(), event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // The press state is set up before the press is handed on: the page that was active, no
    // confining rectangle yet, and the pointer's column, against which later moves are compared.
    m_nPageAtPress = GetMainFrame() ? GetMainFrame()->GetActivePageIndex() : -1;
    m_rcConfine = QRect();
    m_nLastPointerX = p.x();
    if (strip.contains(p)) {
        PressOnStrip(p, event->modifiers());
        return;
    }
    PressOnRows(p, event->modifiers());
}

void CLayerPane::mouseMoveEvent(QMouseEvent* event)
{
    if (CSetupPage* page = CSetupPage::Active();
        page && page->OnLayerMouseMove(*this, ToPaneMouseEvent(*event)))
        return;
    // The point is confined just while the left button is held; free movement uses the real
    // position.
    const QPoint p = (event->buttons() & Qt::LeftButton) ? ConfinePoint(event->position().toPoint())
                                                         : event->position().toPoint();
    // The spectrum section follows the mouse over the layer pane too; Ctrl holds it.
    if (m_pDocument && m_pDocument->m_audio.m_nValidFrames > 0 && m_geometry.Strip().width() > 0 &&
        !(event->modifiers() & Qt::ControlModifier))
        CQuavelonView::NotifyCursorSample(uint32_t(TimeAtX(p.x()) * Rate() + 0.5));
    // m_bDragging separates a drag on the strip from movement over the rows, and the release makes
    // the same distinction.
    if (!m_bDragging) {
        MoveOverRows(p, event->buttons());
        return;
    }
    // A purely vertical move does not change the selection, so it is skipped.
    if (p.x() == m_nLastPointerX)
        return;
    m_nLastPointerX = p.x();
    MoveOnStrip(p, event->modifiers());
}

void CLayerPane::mouseReleaseEvent(QMouseEvent* event)
{
    if (CSetupPage* page = CSetupPage::Active();
        page && page->OnLayerMouseRelease(*this, ToPaneMouseEvent(*event)))
        return;
    if (event->button() != Qt::LeftButton)
        return;
    if (!m_bDragging) {
        m_rcConfine = QRect();
        ReleaseOnRows(event->modifiers());
        return;
    }
    // The selection ends where the button is let go.
    if (const QPoint p = ConfinePoint(event->position().toPoint()); p.x() != m_nLastPointerX) {
        m_nLastPointerX = p.x();
        MoveOnStrip(p, event->modifiers());
    }
    // The confining rectangle is cleared after the last ConfinePoint above, which still needs it.
    m_rcConfine = QRect();
    ReleaseOnStrip(event->modifiers());
}

void CLayerPane::wheelEvent(QWheelEvent* event)
{
    if (CSetupPage* page = CSetupPage::Active();
        page && page->OnLayerWheel(*this, event->angleDelta().y(), event->modifiers())) {
        event->accept();
        return;
    }
    const int delta = event->angleDelta().y();
    // A wheel event without a vertical part, such as a sideways scroll, does nothing here.
    if (delta == 0)
        return;
    // Ctrl turns the wheel into a zoom. Without it, a turn away from the user moves the range
    // forward in time.
    if (event->modifiers() & Qt::ControlModifier)
        ZoomByLine(delta > 0 ? 1 : -1);
    else
        ScrollTimeByLine(delta > 0 ? 1 : -1);
    StartRefreshTimer();
    event->accept();
}

namespace {

// Any other key plays the range the analysis pane shows and gives the layer pane the focus; a key
// held down does not start the range again with every repeat.
void PlayAnalysisRangeForKey(QWidget& pane, CSplitFrame* split, CQuavelonDoc* doc, const QKeyEvent* event)
{
    CQuavelonView* view = split ? split->GetAnalysisView() : nullptr;
    if (event->isAutoRepeat() || !view || !doc)
        return;
    int begin = 0, end = 0;
    view->GetDisplayRange(begin, end);
    // The range is cut to the valid frames, and one that is left empty is not played, though the
    // pane still takes the focus.
    end = int(std::min<int64_t>(end, int64_t(doc->m_audio.m_nValidFrames)));
    if (IPlayPaneLink* playback = Link<IPlayPaneLink>(); playback && begin >= 0 && end > begin)
        playback->PlayDocumentRange(doc, uint32_t(begin), uint32_t(end));
    pane.setFocus();
}

} // namespace

void CLayerPane::keyPressEvent(QKeyEvent* event)
{
    if (CSetupPage* page = CSetupPage::Active(); page && page->OnLayerKey(*this, event->key(), event->modifiers()))
        return;
    // Segment editing comes before the general keys, so a key used by SegmentKey does not scroll
    // or play as well.
    if (SegmentKey(event))
        return;
    // Cases that break go on to the timer at the end, which redraws the analysis pane; cases that
    // return leave it alone. Passing the event to QWidget::keyPressEvent marks it as ignored, so
    // that the parent widget can handle it too.
    switch (event->key()) {
    case Qt::Key_Control:
        // The pages with a "Sync segment" box take Ctrl (OnLayerKey) to toggle it.
        return;
    case Qt::Key_S:
        // Ctrl+S saves the data file and the sound; S without Ctrl plays the range like an
        // ordinary key.
        if (event->modifiers() & Qt::ControlModifier) {
            UpdateDataFileAndSound();
            QWidget::keyPressEvent(event);
            return;
        }
        PlayAnalysisRangeForKey(*this, m_pSplitFrame, m_pDocument, event);
        QWidget::keyPressEvent(event);
        return;
    case Qt::Key_Shift:
        break;
    case Qt::Key_End:
        UpdateHorizontalScroll();
        break;
    case Qt::Key_Home:
        ScrollToSample(0);
        break;
    case Qt::Key_Up:
        ZoomByLine(1);
        break;
    case Qt::Key_Down:
        ZoomByLine(-1);
        break;
    case Qt::Key_Right:
        ScrollTimeByLine(1);
        break;
    case Qt::Key_Left:
        ScrollTimeByLine(-1);
        break;
    // These keys are listed so that pressing one by itself does not fall into the default case and
    // start playback.
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        QWidget::keyPressEvent(event);
        return;
    default:
        PlayAnalysisRangeForKey(*this, m_pSplitFrame, m_pDocument, event);
        QWidget::keyPressEvent(event);
        return;
    }
    StartRefreshTimer();
}

