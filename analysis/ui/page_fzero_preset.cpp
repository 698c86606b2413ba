/*
 * Runs the tab that replaces a computed Fo curve with a preset one: a flat line, a square wave or
 * a track read from a Praat pitch file. The preset number lives in the audio buffer as
 * FZeroPreset, with a page copy in m_nDisplayState. A radio click sets both and reloads the
 * controls through DoDataExchange, which copies the page's number into the buffer.
 * DrawPresetPreview then draws from the buffer's number and writes it back to the page copy, so a
 * change of preset has to set m_nDisplayState before the reload. While m_bLoading is raised, the
 * handlers ignore signals caused by the page's own updates.
 */
#include "analysis/ui/page_fzero_preset.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "analysis/tracking_selection.h"
#include "analysis/ui/page_fzero.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "corpus/praat_pitch_reader.h"
#include "platform/message_box.h"
#include "platform/ui/wait_cursor.h"

namespace {
// Only Default and Color of the common controls; the panel and its bars are the page's own.
FoPageIds PresetIds()
{
    FoPageIds ids;
    ids.defaultButton = 2078;
    ids.colorButton = 2085;
    return ids;
}

// Captions and patterns alternate between single bars, and a double bar closes the list.
const QString kPitchFilter = QStringLiteral("Praat Pitch Files (*.Pitch) |*.Pitch|All Files (*.*) |*.*||");

constexpr int kPanelId = 2080;
constexpr int kScaleBarId = 2081;
constexpr int kZoomBarId = 2082;
constexpr int kTimeId = 2087;
constexpr int kFileNameId = 2086;
// Indexed by preset number: the button at index i also gets group id i, which the click handler
// takes as the preset, so the order matters.
constexpr int kRadioIds[4] = {2090, 2091, 2092, 2093};
constexpr int kZoomHighest = 100;
} // namespace

CPageFZeroNull::CPageFZeroNull(CPageFzero* host, QWidget* parent)
    : CFoMethodPage(FOMETHOD_PRESET, QStringLiteral("Fo Preset"), QStringLiteral("PageFZeroNull"), PresetIds(), host,
                    parent)
{
}

// A track counts only with frames, values and a positive frame step, since the preview divides by
// that step. DoDataExchange and OnPitchPreset ask for a file when this is false.
bool CPageFZeroNull::TrackLoaded() const
{
    const CQuavelonDoc* doc = Doc();
    if (!doc)
        return false;
    const PRAATPITCHTRACK& t = doc->m_audio.m_presetTrack;
    return t.m_nFrameCount > 0 && !t.m_arrFo.empty() && t.m_nFrameStep > 0;
}

void CPageFZeroNull::BuildOwnControls(QVBoxLayout* layout)
{
    // The preset radios (push-like) and "Load".
    auto* presets = new QGroupBox(QStringLiteral("Preset"), this);
    auto* row = new QGridLayout(presets);
    m_pRadios = new QButtonGroup(this);
    m_pRadios->setExclusive(true);
    const char* captions[4] = {"Null", "Creak", ".Pitch", "Visual"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(ControlName(kRadioIds[i]));
        b->setCheckable(true);
        m_pRadios->addButton(b, i);
        row->addWidget(b, i / 2, i % 2);
    }
    auto* load = new QPushButton(QStringLiteral("Load"), this);
    load->setObjectName(ControlName(2112));
    row->addWidget(load, 0, 2);
    layout->addWidget(presets);

    // The preview: time zoom bar, panel, Fo scale minimum bar; the read-outs under it.
    auto* group = new QGroupBox(QStringLiteral("Preview"), this);
    auto* grid = new QGridLayout(group);
    grid->setSpacing(2);
    m_pZoomLeft = new QScrollBar(Qt::Vertical, this);
    m_pZoomLeft->setObjectName(ControlName(kZoomBarId));
    m_pZoomLeft->setRange(0, kZoomHighest);
    m_pZoomLeft->setSingleStep(1);
    m_pZoomLeft->setPageStep(5);
    m_pPanel = new CFoPreviewPanel(this);
    m_pPanel->setObjectName(ControlName(kPanelId));
    m_pScaleRight = new QScrollBar(Qt::Vertical, this);
    m_pScaleRight->setObjectName(ControlName(kScaleBarId));
    // Stopping 100 below the maximum keeps the displayed span at 100 or more: with a maximum of
    // 500 the bar ends at 400. OnBar clamps to the same limit.
    m_pScaleRight->setRange(0, m_nScaleMax - 100);
    m_pScaleRight->setSingleStep(1);
    m_pScaleRight->setPageStep(5);
    grid->addWidget(m_pZoomLeft, 0, 0);
    grid->addWidget(m_pPanel, 0, 1);
    grid->addWidget(m_pScaleRight, 0, 2);
    auto* readouts = new QHBoxLayout;
    // Builds one read-only field. Where the returned pointer is not kept, as for 2083 and 2084,
    // the field can still be found by its object name.
    const auto edit = [&](int id, const QString& caption, int width) {
        auto* e = new QLineEdit(this);
        e->setObjectName(ControlName(id));
        e->setReadOnly(true);
        e->setMaximumWidth(width);
        if (!caption.isEmpty())
            readouts->addWidget(new QLabel(caption, this));
        readouts->addWidget(e);
        return e;
    };
    m_pTime = edit(kTimeId, QStringLiteral("Time"), 90);
    edit(2083, QString(), 60);
    edit(2084, QString(), 60);
    readouts->addStretch(1);
    grid->addLayout(readouts, 1, 1);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("File"), this));
    m_pFileName = new QLineEdit(this);
    m_pFileName->setObjectName(ControlName(kFileNameId));
    m_pFileName->setReadOnly(true);
    fileRow->addWidget(m_pFileName, 1);
    grid->addLayout(fileRow, 2, 1);
    layout->addWidget(group, 1);

    // Buttons the page has but never shows.
    const std::pair<int, const char*> hidden[3] = {{2079, "Reset"}, {2214, "Del all"}, {1421, "Watch"}};
    for (const auto& [id, caption] : hidden) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(ControlName(id));
        b->hide();
    }

    // OnPreset and OnPitchPreset use Doc() without testing it, so the test here has to come first.
    connect(m_pRadios, &QButtonGroup::idClicked, this, [this](int id) {
        if (m_bLoading || !Doc() || !View())
            return;
        if (id == 0 || id == 1)
            OnPreset(id);
        else if (id == 2)
            OnPitchPreset();
        // "Visual" has no action.
    });
    connect(load, &QPushButton::clicked, this, [this] {
        if (Doc() && View())
            ImportPraatPitch();
    });
    // Connected after the ranges are set, so building the bars does not call OnBar. Later
    // programmatic changes do emit valueChanged, and m_bLoading filters those.
    connect(m_pZoomLeft, &QScrollBar::valueChanged, this, [this](int v) { OnBar(true, v); });
    connect(m_pScaleRight, &QScrollBar::valueChanged, this, [this](int v) { OnBar(false, v); });
    // The preview image is made at the panel's exact size, so a resize needs a new drawing.
    m_pPanel->resized = [this] {
        if (isVisible() && !m_bLoading)
            DrawPresetPreview();
    };
}

void CPageFZeroNull::ShowFileName()
{
    const CQuavelonDoc* doc = Doc();
    if (m_pFileName && doc)
        m_pFileName->setText(doc->m_audio.m_presetTrack.m_strFileName);
}

// Works in the load direction only; the handlers write their values straight to the buffer, so a
// save has nothing to do and reports success.
bool CPageFZeroNull::DoDataExchange(bool save)
{
    CQuavelonDoc* doc = Doc();
    CQuavelonView* view = View();
    if (!doc || !view || save)
        return true;
    CAudioBuffer& a = doc->m_audio;
    // The earlier value is kept and put back, so a load nested inside another does not lower the
    // outer one's flag.
    const bool was = std::exchange(m_bLoading, true);
    a.m_bBrushMode = 0;
    // The page's number wins over the buffer's here, which is why OnPreset and OnDefault set
    // m_nDisplayState before they call UpdateData.
    a.FZeroPreset = m_nDisplayState;
    a.FZeroTracking = m_nMethod;
    a.m_currentSettings.FZeroTracking = m_nMethod;
    if (QAbstractButton* b = m_pRadios->button(a.FZeroPreset))
        b->setChecked(true);
    m_pZoomLeft->setRange(0, kZoomHighest);
    m_pZoomLeft->setValue(m_nTimeZoom);
    m_pScaleRight->setRange(0, m_nScaleMax - 100);
    m_pScaleRight->setValue(m_nScaleMin);
    SetCursorPosition(m_nCursor);
    ShowFileName();
    m_bLoading = was;
    // Preset 2 without a usable track asks for a file at once. The pane is refreshed whether or
    // not one was loaded.
    if (a.FZeroPreset == 2 && !TrackLoaded()) {
        ImportPraatPitch();
        view->RefreshPane();
    }
    if (isVisible())
        DrawPresetPreview();
    return true;
}

void CPageFZeroNull::OnPreset(int preset)
{
    CAudioBuffer& a = Doc()->m_audio;
    m_nDisplayState = preset;
    a.FZeroPreset = preset;
    a.m_currentSettings.FZeroPreset = preset;
    UpdateData(false);
    DrawPresetPreview();
    if (m_pHost) {
        m_pHost->m_nKeepTab = 0;
        // "Null" sets the flag, "Creak" clears it; ".Pitch" leaves it.
        if (preset == 0 || preset == 1)
            m_pHost->m_bNullPreset = preset == 0 ? 1 : 0;
    }
}

// Opens the dialog only when no usable track is present; otherwise the loaded one is used again.
void CPageFZeroNull::OnPitchPreset()
{
    if (!TrackLoaded())
        ImportPraatPitch();
    // A cancelled dialog (now or earlier) or a refused file leaves the preset as it was.
    if (m_bCancelled || !TrackLoaded()) {
        // The exclusive group has already checked the clicked button, so the button of the preset
        // still in force must be checked again.
        const bool was = std::exchange(m_bLoading, true);
        if (QAbstractButton* b = m_pRadios->button(Doc()->m_audio.FZeroPreset))
            b->setChecked(true);
        m_bLoading = was;
        return;
    }
    OnPreset(2);
}

// Returns true only once a new track is in place. The callers here ignore the result and, where it
// matters, test TrackLoaded instead.
bool CPageFZeroNull::ImportPraatPitch()
{
    CQuavelonDoc* doc = Doc();
    if (!doc)
        return false;
    const QString path = CQuavelonDoc::AskOpenName(QStringLiteral("Pitch"), kPitchFilter);
    if (path.isEmpty()) {
        // OnPitchPreset reads this flag. A refused file does not lower it; a successful import
        // does.
        m_bCancelled = true;
        return false;
    }
    // The file is read into a track of its own: a refused file leaves the track in force, and the
    // file name shown, as they were.
    PRAATPITCHTRACK track;
    QString error;
    {
        // The inner block ends the wait cursor before an error box can open.
        CWaitCursor wait;
        error = CPraatPitchImport::ImportPraatPitchFile(path, track);
    }
    if (!error.isEmpty()) {
        qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    }
    m_bCancelled = false;
    CAudioBuffer& a = doc->m_audio;
    a.m_presetTrack = std::move(track);
    a.FZeroPreset = 2;
    a.m_currentSettings.FZeroPreset = 2;
    ShowFileName();
    {
        const bool was = std::exchange(m_bLoading, true);
        m_pRadios->button(2)->setChecked(true);
        m_bLoading = was;
    }
    // When AllOn() is false, the import changes the track and the current settings but leaves the
    // global settings alone and does not refresh the pane.
    if (AllOn()) {
        // The whole sound's settings take the applied ones (the range bounds of the record stay).
        a.GetAnalysisParams(a.m_globalSettings);
        if (CQuavelonView* view = View())
            view->RefreshPane();
    }
    if (isVisible())
        DrawPresetPreview();
    return true;
}

// Serves both bars: zoom true means the left one, false the scale minimum.
void CPageFZeroNull::OnBar(bool zoom, int value)
{
    if (m_bLoading)
        return;
    if (zoom)
        m_nTimeZoom = std::clamp(value, 0, kZoomHighest);
    else
        m_nScaleMin = std::clamp(value, 0, m_nScaleMax - 100);
    DrawPresetPreview();
}

void CPageFZeroNull::AfterPreview()
{
    CQuavelonDoc* doc = Doc();
    if (!doc)
        return;
    CAudioBuffer& a = doc->m_audio;
    // The preset of the settings in force under the pointer: the last range record holding the
    // cursor, else the whole sound's; with Ctrl held the one the panel shows.
    int preset = m_nDisplayState;
    if (!CAudioBuffer::ControlKeyDown()) {
        const TRACKINGSELECTION* inForce = &a.m_globalSettings;
        // There is no break, so a later record beats an earlier one, and both bounds count as
        // inside. With records 100 to 500 and 300 to 800, a cursor at 400 takes the second and one
        // at 200 the first.
        for (const TRACKINGSELECTION& r : a.m_trackingSelections)
            if (r.StartIndex <= m_nCursor && m_nCursor <= r.EndIndex)
                inForce = &r;
        preset = inForce->FZeroPreset;
    }
    // Only the buffer's preset follows the cursor; the preset in m_currentSettings is left as it
    // was.
    a.FZeroPreset = preset;
    a.FZeroTracking = m_nMethod;
    a.m_currentSettings.FZeroTracking = m_nMethod;
    DrawPresetPreview();
}

// Draws the buffer's preset and brings m_nDisplayState into line with it. A number outside 0 to 2
// gives a black panel and leaves the page copy unchanged.
void CPageFZeroNull::DrawPresetPreview()
{
    CQuavelonDoc* doc = Doc();
    if (!doc || !View() || !m_pPanel)
        return;
    const CAudioBuffer& a = doc->m_audio;
    // At least one pixel each way, so QPainter gets a valid image even from a panel without a
    // size.
    const int w = std::max(m_pPanel->width(), 1), h = std::max(m_pPanel->height(), 1);
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setPen(QPen(QColor(255, 255, 0), 3));
    const int left = 0, top = 0, right = w, bottom = h;
    switch (a.FZeroPreset) {
    case 0:
        p.drawLine(left, bottom - 15, right, bottom - 15);
        m_nDisplayState = 0;
        break;
    case 1: {
        // Five cycles of the square wave whatever the width (a panel under 10 pixels draws none).
        const int u = (right - left) / 10;
        const int middle = top + h / 2, upper = middle - h / 4, lower = middle + h / 4;
        // The test of u also prevents an endless loop, as the step would be 0. A width of 200
        // gives u = 20 and cycles starting at 0, 40, 80, 120 and 160.
        for (int t = left; u > 0 && t < right; t += 2 * u) {
            p.drawLine(t, lower, t, upper);
            p.drawLine(t, upper, t + u, upper);
            p.drawLine(t + u, upper, t + u, lower);
            p.drawLine(t + u, lower, t + 2 * u, lower);
        }
        m_nDisplayState = 1;
        break;
    }
    case 2: {
        const PRAATPITCHTRACK& t = a.m_presetTrack;
        // The smaller of the stored values and the declared count bounds every index below.
        const int64_t count = std::min<int64_t>(int64_t(t.m_arrFo.size()), t.m_nFrameCount);
        if (count > 0 && t.m_nFrameStep > 0 && a.m_nSampleRate > 0) {
            // The frame at the cursor, found as the Fo preset method finds it.
            const double ms = double(m_nCursor) * 1000.0 / a.m_nSampleRate;
            // The first form rounds to the nearest frame: with a 10 ms step, a first frame at 0.02
            // s and the cursor at 1006 ms, it gives 98.6 + 0.5 = 99.1, so frame 99.
            const double at = t.m_dFrameStepMs >= 1.0 ? (ms - t.m_dFirstFrameTime * 1000.0) / t.m_dFrameStepMs + 0.5
                                                       : (ms + t.m_nTimeOffset) / t.m_nFrameStep;
            // Converting a NaN or infinity to an integer is undefined, so those fall back to frame
            // 0.
            const int64_t k0 = std::isfinite(at) ? int64_t(std::floor(at)) : 0;
            // At least one frame per pixel, so a zoom finer than the frame step still shows a track.
            const int64_t s = std::max<int64_t>(m_nTimeZoom / t.m_nFrameStep, 1);
            // Zoom 50 over a frame step of 10 gives s = 5; a width of 400 then makes half 1000
            // frames and puts the cursor's frame at column 199.
            const int64_t half = int64_t((right - left) / 2) * s;
            const int64_t span = std::max(m_nScaleMax - m_nScaleMin, 1);
            for (int x = left; x < right; ++x) {
                const int64_t i = k0 - half + s * (x - left + 1);
                // Columns before the track's start are left black, as are those whose segment
                // would end past its last frame.
                if (i < 0 || i + s >= count)
                    continue;
                const int v1 = t.m_arrFo[size_t(i)], v2 = t.m_arrFo[size_t(i + s)];
                // A step between a voiced and an unvoiced frame is not drawn.
                if ((v1 != 0) != (v2 != 0))
                    continue;
                // The product is taken in 64 bits before the division. Height 200, span 500 and a
                // value of 125 give 50 pixels, hence row 149; two unvoiced frames draw along the
                // bottom row.
                const int y1 = int(int64_t(bottom - top) * v1 / span);
                const int y2 = int(int64_t(bottom - top) * v2 / span);
                p.drawLine(x, bottom - 1 - y1, x + 1, bottom - 1 - y2);
            }
        }
        m_nDisplayState = 2;
        break;
    }
    default:
        break;
    }
    p.end();
    m_pPanel->SetImage(image);
}

// Goes back to preset 0 and the view's default colours; a loaded pitch track stays in the buffer
// for later use.
void CPageFZeroNull::OnDefault()
{
    CAudioBuffer& a = Doc()->m_audio;
    CQuavelonView* view = View();
    // The display state follows, or reloading the controls would put the old preset back.
    m_nDisplayState = 0;
    a.FZeroPreset = 0;
    a.m_currentSettings.FZeroPreset = 0;
    view->FZeroNullColor = view->m_defaults.FZeroNullColor;
    view->FZero2NullColor = view->m_defaults.FZero2NullColor;
    UpdateData(false);
    // Holding Ctrl resets the settings without recomputing the curve.
    if (!CAudioBuffer::ControlKeyDown())
        RecomputeFZeroIfGlobal();
}

// The pointer leads into the view itself, so writing through it changes the view's colour, and it
// must not outlive the view.
unsigned* CPageFZeroNull::CurveColor(CQuavelonView& view)
{
    return &view.FZeroNullColor;
}
