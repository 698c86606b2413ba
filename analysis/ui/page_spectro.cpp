/*
 * Builds and runs the setup page for a pane's spectrogram, its LPC, formant and wavelet settings,
 * and the spectrum section at the cursor. Settings live in the active view, the audio buffer of
 * its document and some page members: LoadControls copies them into the widgets with m_bLoading
 * raised, and the widget handlers write changes back, then repaint at once or through the refresh
 * timer. Cursor moves come in through one static listener and end in DrawSpectrumSection, which
 * fills the section area, the readouts and a data block shared with two floating windows. View and
 * document are looked up afresh on each use and may be missing. OnInitDialog must have built the
 * widgets before the code that uses them directly can run.
 */
#include "analysis/ui/page_spectro.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cstring>
#include <utility>

#include "analysis/transforms.h"
#include "app/audio_buffer.h"
#include "app/time_format.h"
#include "app/ui/active_panes.h"
#include "app/ui/links/align_link.h"
#include "app/ui/links/lens_link.h"
#include "app/ui/links/midi_filter_link.h"
#include "app/main_frame_edits.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "display/spectrum_section.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/show_controls.h"
#include "analysis/ui/spectro_windows.h"
#include "app/ui/wave_view.h"
#include "platform/profile.h"

// The section area (control 1589): black, one bar per pixel column from the bottom, 0 dB at half
// height, and the mouse frequency as a white line.
class CSectionArea : public QWidget {
public:
    explicit CSectionArea(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("IDC_1589"));
        setMinimumSize(200, 100);
    }
    // Heights in pixels measured from the half-height line, one entry per pixel column from the
    // left. Positive values rise above the middle and negative ones stay below it.
    std::vector<int> bars;
    // Pixel column of the mouse frequency. paintEvent draws it only above 0, so column 0 counts as
    // not shown, just like -1.
    int marker = -1;
    // Colour of the bars. DrawSpectrumSection replaces the green with the pane's colour for the
    // section's kind of analysis.
    QColor pen = Qt::green;
    // The chosen formant's column and colour (-1: none shown).
    int formantMarker = -1;
    // Set together with formantMarker and read only while that column is above 0, so an old colour
    // left here does no harm.
    QColor formantPen;

protected:
    // The drawing order decides what stays visible: the bars cover the background, the dashed
    // formant line crosses the bars, and the mouse line lies on top of both.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        // With a height of 100 the bars start at y 99. An entry of 0 ends at 99 - 50 = 49, an
        // entry of 20 at 29, and an entry of -50 shrinks to the bottom pixel.
        const int H = height(), bottom = height() - 1;
        p.setPen(QPen(pen, 1));
        for (size_t i = 0; i < bars.size(); ++i)
            p.drawLine(int(i), bottom, int(i), bottom - H / 2 - bars[i]);
        if (formantMarker > 0) {
            p.setPen(QPen(formantPen, 2, Qt::DashLine));
            p.drawLine(formantMarker, 0, formantMarker, H);
        }
        if (marker > 0) {
            p.setPen(QPen(Qt::white, 2));
            p.drawLine(marker, 0, marker, H);
        }
    }
};

namespace {
// Control numbers of the sliders. Id turns them into the object names that Slider searches for,
// and OnSliderValue switches on them, so creation, lookup and handling all depend on the same
// number.
enum SliderId : int {
    kZero = 1068,
    kContrast = 144,
    kEnhancement = 146,
    kSize = 147,
    kPosition = 148,
    kBandwidth = 149,
    kFMax = 151,
    kFMin = 160,
    kLpcLength = 154,
    kBands = 155,
    kWaveletTop = 156,
    kCycles = 157,
};
// Indexes into m_captions, not control numbers. The minimum frequency has no entry because cRange
// shows both ends of the range in one text.
enum Caption : int {
    cZero,
    cContrast,
    cEnhancement,
    cSize,
    cPosition,
    cBandwidth,
    cRange,
    cWavelet,
    cWaveletTop
};

// Makes the object name from a control number: 1068 gives "IDC_1068". The findChild lookups need
// exactly this form.
QString Id(int id)
{
    return QStringLiteral("IDC_%1").arg(id);
}

// A COLORREF holds red in its lowest byte, then green, then blue: 0x00FF8000 gives red 0, green
// 128 and blue 255. ChooseFormantColour packs the bytes the same way round.
QColor FromColorRef(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Wheel turns over the page scroll it: a box, list or slider the wheel passes over takes them only
// once it has the focus, so scrolling the page never changes a setting on the way.
class CWheelToPage : public QObject {
public:
    // One filter object serves all the controls it is installed on, so it keeps no state about any
    // single control.
    CWheelToPage(QScrollArea* page, QObject* parent) : QObject(parent), m_page(page) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Returning false hands the event on to the control as usual. This covers events other
        // than the wheel and a control that already has the focus.
        if (event->type() != QEvent::Wheel || !widget || widget->hasFocus() || !m_page)
            return false;
        // The page's own scroll bar lies outside the body widget whose controls are filtered, so
        // the event sent on does not come back into this filter.
        QCoreApplication::sendEvent(m_page->verticalScrollBar(), event);
        return true;
    }

private:
    // Not owned. OnInitDialog makes both the scroll area and this filter children of the page.
    QScrollArea* m_page;
};

// A button as wide as its caption, so that a row of them fits the setup bar.
template <class Button> Button* Compact(Button* b)
{
    b->setMinimumWidth(0);
    // A caption 40 pixels wide gives a button of 56 pixels. One of 8 pixels would give 24 and is
    // raised to 28, so short captions stay easy to click.
    b->setFixedWidth(std::max(28, b->fontMetrics().horizontalAdvance(b->text()) + 16));
    return b;
}

// Widgets laid out in rows of `columns` cells of a grid, from `row` on; the next free row.
int AddInRows(QGridLayout* grid, int row, const std::vector<QWidget*>& widgets, int columns)
{
    // Widget k goes to row + k / columns and column k % columns: from row 0 in two columns, widget
    // 5 lands in row 2, column 1. The column count must be above 0.
    for (size_t k = 0; k < widgets.size(); ++k)
        grid->addWidget(widgets[k], row + int(k) / columns, int(k) % columns);
    // Rounded up so that a part-filled last row counts as used: seven widgets in two columns give
    // (7 + 1) / 2 = 4 rows.
    return row + int(widgets.size() + size_t(columns) - 1) / columns;
}
} // namespace

// Reads the stored fold states and formant widths and sets up the two timers. The widgets are made
// later by OnInitDialog, which is why several methods test a widget pointer before going on.
CPageSpectro::CPageSpectro(QWidget* parent)
    : CSetupPage(PAGE_SPECTRO, QStringLiteral("Spectro"), QStringLiteral("spectro"),
                 QStringLiteral("PageSpectro"), parent)
{
    // Owned by the page and handed as a pointer to both floating windows. DrawSpectrumSection
    // fills it in place, so the windows see new data without being given it again.
    m_crossData = new CrossSectionData;
    // A stored non-zero value means folded. SetFolded keeps these flags up to date and
    // LoadControls applies them to the frames.
    for (int k = 0; k < kFoldFrames; ++k)
        m_nFold[k] = qv::Profile::GetInt(QStringLiteral("Spectro"), QString::fromLatin1(kFoldKeys[k]), 0);
    m_nLowerWidth = qv::Profile::GetInt(QStringLiteral("Spectro"), QStringLiteral("LowerWidth"), 100);
    m_nCenterWidth = qv::Profile::GetInt(QStringLiteral("Spectro"), QStringLiteral("CenterWidth"), 300);
    m_nUpperWidth = qv::Profile::GetInt(QStringLiteral("Spectro"), QStringLiteral("UpperWidth"), 50);
    m_nDeltaDB = qv::Profile::GetInt(QStringLiteral("Spectro"), QStringLiteral("DeltaDB"), 3);
    // QColorDialog reports a cancelled dialog as an invalid colour. That becomes an empty result
    // here, and ChooseFormantColour then leaves the colour as it was.
    m_colorChooser = [this](const QColor& initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, this);
        if (!c.isValid())
            return std::nullopt;
        return c;
    };
    m_pRefreshTimer = new QTimer(this);
    m_pRefreshTimer->setObjectName(QStringLiteral("RefreshTimer"));
    // Starting a running timer restarts it, so a burst of changes ends in a single repaint, one
    // delay after the last of them.
    m_pRefreshTimer->setSingleShot(true);
    connect(m_pRefreshTimer, &QTimer::timeout, this, [this] { RefreshSpectrogram(); });
    m_pLiveDisplayTimer = new QTimer(this);
    m_pLiveDisplayTimer->setSingleShot(true);
    connect(m_pLiveDisplayTimer, &QTimer::timeout, this, [this] { OnLiveDisplayTimer(); });
}

void CPageSpectro::StartLiveDisplayTimer(int ms)
{
    // A negative delay becomes 0, which fires as soon as the event loop gets round to it. The
    // timer is single-shot, so each further tick has to be asked for again.
    m_pLiveDisplayTimer->start(std::max(0, ms));
}

// Asks the play page, if its link is there, to record into the document and repaints only when
// that call reports something other than 0. Nothing here restarts the timer.
void CPageSpectro::OnLiveDisplayTimer()
{
    m_pLiveDisplayTimer->stop();
    CQuavelonDoc* doc = Doc();
    IPlayPageLink* play = doc ? PlayPageLink() : nullptr;
    if (play && play->RecordIntoDocumentRange(doc, 1, 0, 0) != 0)
        RefreshSpectrogram();
}

namespace {
// The page whose section the panes' cursor listener drives.
const CPageSpectro* s_cursorListenerOwner = nullptr;
} // namespace

// The windows and the data block are held by plain pointers and have to be released here. The
// timers are children of the page and go with it.
CPageSpectro::~CPageSpectro()
{
    // A page going away later than a newer page was made leaves the newer one's listener alone.
    if (s_cursorListenerOwner == this) {
        // The listener captures this page, so leaving it installed would send the next cursor move
        // into a destroyed object.
        CQuavelonView::SetCursorListener(nullptr);
        s_cursorListenerOwner = nullptr;
    }
    // Both windows hold the pointer to m_crossData, so they have to go before the block itself.
    delete m_pSpectroWindow;
    delete m_pWaveWindow;
    delete m_crossData;
}

// Asked afresh on each call, so two calls can give different views once events have run in
// between. Methods that need one stable view keep the result in a local.
CQuavelonView* CPageSpectro::View() const
{
    return GetActiveAnalysisView();
}

CQuavelonDoc* CPageSpectro::Doc() const
{
    return GetActiveQuavelonDoc();
}

// Finds the slider by its object name among the page's descendants. The result is null before
// OnInitDialog has made it, and callers test for that.
QSlider* CPageSpectro::Slider(int id) const
{
    return findChild<QSlider*>(Id(id));
}

// Builds the frames from top to bottom, connecting some controls as they are made and the rest at
// the end. The loops over the children of body near the end set margins, focus policy, wheel
// filter and step detection, so a control must exist before those loops to be included.
void CPageSpectro::OnInitDialog()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* body = new QWidget(scroll);
    scroll->setWidget(body);
    auto* column = new QVBoxLayout(body);
    // Narrow margins: the page must fit the setup bar's width.
    column->setContentsMargins(2, 2, 2, 2);

    // Image: mode, analysis, sliders.
    auto* image = new QGroupBox(QStringLiteral("Image"), body);
    image->setObjectName(Id(2582));
    auto* grid = new QGridLayout(image);
    m_modeGroup = new QButtonGroup(this);
    // In a Qt button text a doubled ampersand shows one "&", while a single one would mark the
    // next letter as a shortcut.
    const struct {
        int id;
        const char* text;
        int mode;
        const char* tip;
    } modes[] = {{1086, "Off", 0, "Spectrogram display off"},
                 {1087, "B && W", 1, "Select black and white spectrogram"},
                 {1088, "Bits", 2, nullptr},
                 {1085, "Color", 3, "Select color spectrogram"}};
    auto* modeRow = new QGridLayout;
    std::vector<QWidget*> modeButtons;
    for (const auto& m : modes) {
        auto* b = new QRadioButton(QString::fromLatin1(m.text), image);
        b->setObjectName(Id(m.id));
        if (m.tip)
            b->setToolTip(QString::fromLatin1(m.tip));
        // The group id is the value kept in SpectroMode, so checkedId and button can be used with
        // modes directly.
        m_modeGroup->addButton(b, m.mode);
        modeButtons.push_back(b);
    }
    AddInRows(modeRow, 0, modeButtons, 2);
    grid->addLayout(modeRow, 0, 0, 1, 3);
    m_analysisGroup = new QButtonGroup(this);
    auto* analysisRow = new QHBoxLayout;
    const struct {
        int id;
        const char* text;
    } analyses[] = {{360, "Fourier"}, {361, "LPC"}, {362, "Wavelet"}};
    for (int k = 0; k < 3; ++k) {
        auto* b = new QRadioButton(QString::fromLatin1(analyses[k].text), image);
        b->setObjectName(Id(analyses[k].id));
        // The ids 0, 1 and 2 are the kinds SetAnalysis takes: Fourier, LPC and wavelet.
        m_analysisGroup->addButton(b, k);
        analysisRow->addWidget(b);
    }
    grid->addLayout(analysisRow, 1, 0, 1, 3);

    // One entry per slider. A null caption index does not exist here: -1 marks a slider without a
    // caption of its own, since 0 is already cZero.
    const struct {
        int id;
        const char* name;
        int lo, hi, tick;
        int caption;
        const char* tip;
    } sliders[] = {
        {kZero, "Zero", -50, 50, 10, cZero, "Adjust spectrogram zero level"},
        {kContrast, "Contrast", 0, 100, 10, cContrast, "Adjust spectrogram contrast"},
        {kEnhancement, "Enhancement", 0, 12, 1, cEnhancement, "Adjust high frequency enhancement"},
        {kSize, "Size", 0, 100, 10, cSize, "Adjust spectrogram display size"},
        {kPosition, "Position", 0, 100, 10, cPosition, "Adjust spectrogram display position"},
        {kBandwidth, "Bandwidth", 5, 12, 1, cBandwidth, "Adjust spectrogram bandwidth"},
        {kFMax, "Max freq.", 0, 100, 10, cRange, "Adjust displayed maximum frequency"},
        {kFMin, "Min freq.", 0, 100, 10, -1, "Adjust displayed minimum frequency"},
    };
    int row = 2;
    for (const auto& s : sliders) {
        grid->addWidget(new QLabel(QString::fromLatin1(s.name), image), row, 0);
        auto* slider = new QSlider(Qt::Horizontal, image);
        slider->setObjectName(Id(s.id));
        // The range is set before valueChanged is connected. A range such as 5..12 moves the
        // initial 0 up to 5, and with the handler in place that would be stored as a setting.
        slider->setRange(s.lo, s.hi);
        slider->setTickInterval(s.tick);
        slider->setToolTip(QString::fromLatin1(s.tip));
        grid->addWidget(slider, row, 1);
        if (s.caption >= 0) {
            m_captions[s.caption] = new QLabel(image);
            // The row counter moves on here and again at the end of the loop: the Bandwidth slider
            // sits in row 7, its caption in row 8, and "Max freq." follows in row 9.
            if (s.caption == cBandwidth) {
                // The frame size, its duration and the bandwidth's name take a row of their own.
                grid->addWidget(m_captions[s.caption], ++row, 0, 1, 3, Qt::AlignRight);
            } else {
                grid->addWidget(m_captions[s.caption], row, 2);
            }
        }
        // Copied for the two handlers, which are still called long after the table has gone out of
        // scope.
        const int id = s.id;
        connect(slider, &QSlider::valueChanged, this, [this, id](int v) { OnSliderValue(id, v); });
        connect(slider, &QSlider::sliderReleased, this, [this, id] { OnSliderReleased(id); });
        ++row;
    }
    m_checkLink = new QCheckBox(QStringLiteral("Link"), image);
    m_checkLink->setObjectName(Id(1101));
    m_checkLink->setToolTip(QStringLiteral("Link spectrogram size and position"));
    m_checkSecondHarmonic = new QCheckBox(QStringLiteral("2nd harmonic"), image);
    m_checkSecondHarmonic->setObjectName(Id(1123));
    m_checkInterpolate = new QCheckBox(QStringLiteral("Interpolate"), image);
    m_checkInterpolate->setObjectName(Id(1100));
    m_checkInterpolate->setToolTip(QStringLiteral("Interpolate spectrogram values"));
    m_checkGrid = new QCheckBox(QStringLiteral("Grid"), image);
    m_checkGrid->setObjectName(Id(1099));
    m_checkGrid->setToolTip(QStringLiteral("Display spectrogram grid"));
    m_checkEeg = new QCheckBox(QStringLiteral("Display EEG"), image);
    m_checkEeg->setObjectName(Id(1125));
    m_checkHarmonics = new QCheckBox(QStringLiteral("Harmonics"), image);
    m_checkHarmonics->setObjectName(QStringLiteral("HarmonicPeaks"));
    m_checkHarmonics->setToolTip(QStringLiteral("Mark the harmonic peaks on the spectrogram"));
    auto* alignTimes = Compact(new QPushButton(QStringLiteral("Align time scales"), image));
    alignTimes->setObjectName(Id(1124));
    alignTimes->setToolTip(QStringLiteral("Show the same time span in two document windows"));
    auto* checks = new QGridLayout;
    AddInRows(checks, 0,
              {m_checkLink, m_checkSecondHarmonic, m_checkInterpolate, m_checkHarmonics, m_checkGrid,
               m_checkEeg, alignTimes},
              2);
    grid->addLayout(checks, row++, 0, 1, 3);
    m_checkAlign = new QCheckBox(QStringLiteral("Align with F0 scale"), image);
    m_checkAlign->setObjectName(Id(1113));
    m_checkAlign->setToolTip(QStringLiteral("Line up the spectrogram's frequency scale with the Fo curve"));
    auto* alignOnce = Compact(new QPushButton(QStringLiteral("Align"), image));
    alignOnce->setObjectName(Id(1040));
    alignOnce->setToolTip(QStringLiteral("Map the Fo range of the analysis settings onto the spectrogram"));
    auto* alignRow = new QHBoxLayout;
    alignRow->addWidget(m_checkAlign);
    alignRow->addWidget(alignOnce);
    alignRow->addStretch();
    grid->addLayout(alignRow, row++, 0, 1, 3);
    // Connected to toggled and not to clicked, because SetAlignedWithFoScale works the box with
    // setChecked and counts on this handler. The m_bLoading test keeps LoadControls from running
    // an alignment.
    connect(m_checkAlign, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_bLoading)
            OnAlignWithFoScale(on);
    });
    connect(alignOnce, &QPushButton::clicked, this, [this] { OnAlignOnce(); });
    // A static function of the view class, so this button neither needs nor changes any state of
    // the page.
    connect(alignTimes, &QPushButton::clicked, this, [] { CQuavelonView::AlignTimeScales(); });
    m_comboWindow = new QComboBox(image);
    m_comboWindow->setObjectName(Id(1069));
    m_comboWindow->setToolTip(QStringLiteral("Select spectrogram window type"));
    // The order of the names matters, because the item index itself is stored as WindowType.
    for (const char* name : kAnalysisWindowNames)
        m_comboWindow->addItem(QString::fromLatin1(name));
    grid->addWidget(new QLabel(QStringLiteral("Window"), image), row, 0);
    grid->addWidget(m_comboWindow, row++, 1);
    auto* defaults = Compact(new QPushButton(QStringLiteral("Default"), image));
    defaults->setObjectName(Id(1098));
    defaults->setToolTip(QStringLiteral("Reset parameters to default values"));
    grid->addWidget(defaults, row++, 0);
    column->addWidget(image);

    // LPC and formants.
    auto* lpc = new QGroupBox(QStringLiteral("LPC analysis"), body);
    lpc->setObjectName(Id(2130));
    auto* lg = new QGridLayout(lpc);
    lg->addWidget(new QLabel(QStringLiteral("Length"), lpc), 0, 0);
    auto* lpcLength = new QSlider(Qt::Horizontal, lpc);
    lpcLength->setObjectName(Id(kLpcLength));
    // A starting range only. LoadControls replaces the upper end with one worked out from the
    // sound's sample rate.
    lpcLength->setRange(64, 1024);
    lpcLength->setTickInterval(64);
    lg->addWidget(lpcLength, 0, 1);
    auto* lpcCaption = new QLabel(lpc);
    lpcCaption->setObjectName(Id(1080));
    lg->addWidget(lpcCaption, 0, 2);
    connect(lpcLength, &QSlider::valueChanged, this, [this](int v) { OnSliderValue(kLpcLength, v); });
    connect(lpcLength, &QSlider::sliderReleased, this, [this] { OnSliderReleased(kLpcLength); });
    lg->addWidget(new QLabel(QStringLiteral("Order"), lpc), 1, 0);
    m_spinLpcOrder = new QSpinBox(lpc);
    m_spinLpcOrder->setObjectName(Id(1614));
    // Narrower than what the "Pairs" box can ask for: 30 pairs make an order of 60. The handler of
    // that box therefore limits the number shown here.
    m_spinLpcOrder->setRange(2, 28);
    lg->addWidget(m_spinLpcOrder, 1, 1);
    lg->addWidget(new QLabel(QStringLiteral("Median"), lpc), 2, 0);
    m_spinMedian = new QSpinBox(lpc);
    m_spinMedian->setObjectName(Id(150));
    m_spinMedian->setRange(0, 20);
    lg->addWidget(m_spinMedian, 2, 1);
    lg->addWidget(new QLabel(QStringLiteral("Threshold"), lpc), 3, 0);
    m_spinThreshold = new QSpinBox(lpc);
    m_spinThreshold->setObjectName(Id(152));
    m_spinThreshold->setRange(-20, 80);
    lg->addWidget(m_spinThreshold, 3, 1);
    m_checkFormants = new QCheckBox(QStringLiteral("Formants"), lpc);
    m_checkFormants->setObjectName(Id(1111));
    m_checkLpcDisplay = new QCheckBox(QStringLiteral("LPC spectrogram"), lpc);
    m_checkLpcDisplay->setObjectName(Id(1112));
    m_checkLpcDisplay->setToolTip(QStringLiteral("LPC display on"));
    lg->addWidget(m_checkLpcDisplay, 10, 0, 1, 3);
    auto* formantRow = new QHBoxLayout;
    formantRow->addWidget(m_checkFormants);
    for (int k = 0; k < 4; ++k) {
        m_checkFormant[k] = new QCheckBox(QStringLiteral("F%1").arg(k + 1), lpc);
        m_checkFormant[k]->setObjectName(Id(1115 + k));
        formantRow->addWidget(m_checkFormant[k]);
    }
    formantRow->addStretch();
    lg->addLayout(formantRow, 4, 0, 1, 3);
    auto spin = [](QWidget* parent, int id, int lo, int hi) {
        auto* box = new QSpinBox(parent);
        box->setObjectName(Id(id));
        box->setRange(lo, hi);
        return box;
    };
    // A labelled spin box on its own row of a frame's grid.
    auto spinRow = [&spin](QGridLayout* grid, QWidget* parent, int row, const char* label, int id, int lo,
                           int hi) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), parent), row, 0);
        QSpinBox* box = spin(parent, id, lo, hi);
        grid->addWidget(box, row, 1);
        return box;
    };
    m_spinLpcPairs = spinRow(lg, lpc, 5, "Pairs", 1616, 1, 30);
    m_spinDeltaDB = spinRow(lg, lpc, 6, "Delta dB", 153, 0, 12);
    // The three widths: their names over their boxes.
    auto* widths = new QGridLayout;
    m_spinWidths[0] = spin(lpc, 1607, 50, 500);
    m_spinWidths[1] = spin(lpc, 1156, 50, 500);
    m_spinWidths[2] = spin(lpc, 1158, 50, 500);
    const char* widthNames[3] = {"Lower", "Centre", "Upper"};
    for (int k = 0; k < 3; ++k) {
        widths->addWidget(new QLabel(QString::fromLatin1(widthNames[k]), lpc), 0, k);
        widths->addWidget(m_spinWidths[k], 1, k);
    }
    lg->addWidget(new QLabel(QStringLiteral("Widths"), lpc), 7, 0, Qt::AlignBottom);
    lg->addLayout(widths, 7, 1, 1, 2);
    // The formant of the section's readout (1102 on/1103 off, 1105..1108 the formant) and the
    // formants' colours (1104, 1109, 1110, 1114) with their swatches.
    auto* choiceRow = new QHBoxLayout;
    choiceRow->setSpacing(2);
    m_buttonChoice = Compact(new QPushButton(QStringLiteral("X"), lpc));
    m_buttonChoice->setObjectName(Id(1102));
    m_buttonChoice->setCheckable(true);
    m_buttonChoice->setToolTip(QStringLiteral("Choose the formant of the cross section"));
    auto* choiceOff = Compact(new QPushButton(QStringLiteral("X"), lpc));
    choiceOff->setObjectName(Id(1103));
    choiceOff->setToolTip(QStringLiteral("No formant chosen"));
    choiceRow->addWidget(m_buttonChoice);
    for (int k = 0; k < 4; ++k) {
        m_buttonFormantChoice[k] = Compact(new QPushButton(QStringLiteral("F%1").arg(k + 1), lpc));
        m_buttonFormantChoice[k]->setObjectName(Id(1105 + k));
        // A click flips a checkable button by itself. ShowSelectedFormant then sets all four from
        // m_nSelectedFormant, which makes them act as one exclusive choice.
        m_buttonFormantChoice[k]->setCheckable(true);
        m_buttonFormantChoice[k]->setToolTip(QStringLiteral("Choose this formant (Shift: its colour)"));
        choiceRow->addWidget(m_buttonFormantChoice[k]);
        // The Shift key is read while the click is being handled and passed on, so OnFormantChoice
        // does not look at the keyboard itself.
        connect(m_buttonFormantChoice[k], &QPushButton::clicked, this, [this, k] {
            OnFormantChoice(k, QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
        });
    }
    choiceRow->addWidget(choiceOff);
    choiceRow->addStretch();
    lg->addWidget(new QLabel(QStringLiteral("Choice"), lpc), 8, 0);
    lg->addLayout(choiceRow, 8, 1, 1, 2);
    connect(m_buttonChoice, &QPushButton::clicked, this, [this](bool on) { SetFormantChoice(on); });
    connect(choiceOff, &QPushButton::clicked, this, [this] { SetFormantChoice(false); });
    auto* colourRow = new QHBoxLayout;
    colourRow->setSpacing(2);
    // These numbers do not run on from each other, so they come from a table and not from a sum as
    // with the choice buttons.
    const int colourIds[4] = {1104, 1109, 1110, 1114};
    for (int k = 0; k < 4; ++k) {
        auto* b = Compact(new QPushButton(QStringLiteral("F%1").arg(k + 1), lpc));
        b->setObjectName(Id(colourIds[k]));
        b->setToolTip(QStringLiteral("Colour of the formant marks"));
        m_swatches[k] = new QFrame(lpc);
        // The swatches take every second number: 1431, 1433, 1435 and 1437.
        m_swatches[k]->setObjectName(Id(1431 + 2 * k));
        m_swatches[k]->setFixedSize(16, 16);
        m_swatches[k]->setFrameShape(QFrame::Box);
        // PaintColourSwatch only sets the palette's window colour. Without this flag the frame
        // would not fill itself with it.
        m_swatches[k]->setAutoFillBackground(true);
        colourRow->addWidget(b);
        colourRow->addWidget(m_swatches[k]);
        connect(b, &QPushButton::clicked, this, [this, k] { ChooseFormantColour(k, true); });
    }
    colourRow->addStretch();
    lg->addWidget(new QLabel(QStringLiteral("Colours"), lpc), 9, 0);
    lg->addLayout(colourRow, 9, 1, 1, 2);
    column->addWidget(lpc);

    // Wavelet bank.
    auto* wavelet = new QGroupBox(QStringLiteral("Wavelet"), body);
    wavelet->setObjectName(Id(2131));
    auto* wg = new QGridLayout(wavelet);
    const struct {
        int id;
        const char* name;
        int lo, hi, tick;
    } wsliders[] = {
        {kBands, "Bands", 64, 1024, 64}, {kCycles, "Cycles", 2, 32, 2}, {kWaveletTop, "Top", 0, 100, 10}};
    for (int k = 0; k < 3; ++k) {
        wg->addWidget(new QLabel(QString::fromLatin1(wsliders[k].name), wavelet), k, 0);
        auto* slider = new QSlider(Qt::Horizontal, wavelet);
        slider->setObjectName(Id(wsliders[k].id));
        slider->setRange(wsliders[k].lo, wsliders[k].hi);
        slider->setTickInterval(wsliders[k].tick);
        wg->addWidget(slider, k, 1);
        const int id = wsliders[k].id;
        connect(slider, &QSlider::valueChanged, this, [this, id](int v) { OnSliderValue(id, v); });
        connect(slider, &QSlider::sliderReleased, this, [this, id] { OnSliderReleased(id); });
    }
    // Spans the rows of the "Bands" and "Cycles" sliders, because UpdateCaptions writes both
    // numbers into it as two lines.
    m_captions[cWavelet] = new QLabel(wavelet);
    wg->addWidget(m_captions[cWavelet], 0, 2, 2, 1);
    // The bank's top frequency (1091), which the displayed maximum sets too.
    m_captions[cWaveletTop] = new QLabel(wavelet);
    m_captions[cWaveletTop]->setObjectName(Id(1091));
    wg->addWidget(m_captions[cWaveletTop], 2, 2);
    m_comboWaveletWindow = new QComboBox(wavelet);
    m_comboWaveletWindow->setObjectName(Id(1070));
    for (const char* name : kAnalysisWindowNames)
        m_comboWaveletWindow->addItem(QString::fromLatin1(name));
    wg->addWidget(new QLabel(QStringLiteral("Window"), wavelet), 3, 0);
    wg->addWidget(m_comboWaveletWindow, 3, 1);
    m_checkTwoChannels = new QCheckBox(QStringLiteral("2 Chann."), wavelet);
    m_checkTwoChannels->setObjectName(Id(1121));
    wg->addWidget(m_checkTwoChannels, 4, 0);
    m_checkFilters = new QCheckBox(QStringLiteral("Filters"), wavelet);
    m_checkFilters->setObjectName(Id(1122));
    wg->addWidget(m_checkFilters, 4, 1);
    connect(m_checkFilters, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_bLoading)
            OnStereoFilters(on);
    });
    m_checkFixedLength = new QCheckBox(QStringLiteral("Fixed length"), wavelet);
    m_checkFixedLength->setObjectName(Id(1120));
    wg->addWidget(m_checkFixedLength, 5, 0);
    m_spinMultiplier = spin(wavelet, 1622, 1, 32);
    wg->addWidget(m_spinMultiplier, 5, 1);
    m_spinCycles = spinRow(wg, wavelet, 6, "Cycles", 1620, 1, 32);
    m_spinFreqSampling = spinRow(wg, wavelet, 7, "Sampling (Hz)", 1624, 1, 192000);
    for (int k = 0; k < 2; ++k) {
        m_phaseSliders[k] = new QSlider(Qt::Horizontal, wavelet);
        m_phaseSliders[k]->setObjectName(Id(158 + k));
        // No range is set here, since it depends on the view. LoadControls sets it before it sets
        // the value.
        m_phaseSliders[k]->setTickInterval(2);
        m_phaseCaptions[k] = new QLabel(wavelet);
        m_phaseCaptions[k]->setObjectName(Id(1092 + k));
        wg->addWidget(new QLabel(k == 0 ? QStringLiteral("Phase 1") : QStringLiteral("Phase 2"), wavelet),
                      8 + k, 0);
        wg->addWidget(m_phaseSliders[k], 8 + k, 1);
        wg->addWidget(m_phaseCaptions[k], 8 + k, 2);
        connect(m_phaseSliders[k], &QSlider::valueChanged, this,
                [this, k](int v) { OnPhaseFrequency(k, v, false); });
        connect(m_phaseSliders[k], &QSlider::sliderReleased, this,
                [this, k] { OnPhaseFrequency(k, m_phaseSliders[k]->value(), true); });
    }
    column->addWidget(wavelet);

    // The one-letter command box.
    auto* commands = new QGroupBox(QStringLiteral("Commands G D P M L R"), body);
    auto* cl = new QHBoxLayout(commands);
    m_editCommand = new QLineEdit(commands);
    m_editCommand->setObjectName(Id(1465));
    m_editCommand->setToolTip(
        QStringLiteral("G/D scroll, P/M zoom, L play, R repaint, X print, a-bS show a..b s"));
    cl->addWidget(m_editCommand);
    // textEdited comes from typing only. With textChanged, the clear at the end of OnCommandText
    // would call the handler again.
    connect(m_editCommand, &QLineEdit::textEdited, this,
            [this](const QString& text) { OnCommandText(text); });
    column->addWidget(commands);
    // The index in m_groups differs from the fold number: frames 0, 1, 2 and 3 go with folds 0, 2,
    // 3 and 4. SetFolded and LoadControls both depend on this order.
    m_groups[0] = image;
    m_groups[1] = lpc;
    m_groups[2] = wavelet;

    // Display: the section at the cursor.
    auto* display = new QGroupBox(QStringLiteral("Display"), body);
    display->setObjectName(Id(2587));
    auto* dg = new QGridLayout(display);
    m_sectionGroup = new QButtonGroup(this);
    auto* sectionRow = new QGridLayout;
    const struct {
        int id;
        const char* text;
    } sections[] = {{366, "FFT"}, {367, "LPC"}, {368, "Wav"}};
    for (int k = 0; k < 3; ++k) {
        auto* b = new QRadioButton(QString::fromLatin1(sections[k].text), display);
        b->setObjectName(Id(sections[k].id));
        m_sectionGroup->addButton(b, k);
        sectionRow->addWidget(b, 0, k);
    }
    m_checkCrossSection = new QCheckBox(QStringLiteral("Cross section"), display);
    m_checkCrossSection->setObjectName(Id(1119));
    sectionRow->addWidget(m_checkCrossSection, 1, 0, 1, 3);
    dg->addLayout(sectionRow, 0, 0, 1, 3);
    m_sourceGroup = new QButtonGroup(this);
    auto* sourceRow = new QHBoxLayout;
    const struct {
        int id;
        const char* text;
        const char* tip;
    } sources[] = {{1580, "Natural", "Select natural data"}, {1581, "Synthesis", "Select synthesis data"}};
    for (int k = 0; k < 2; ++k) {
        auto* b = new QRadioButton(QString::fromLatin1(sources[k].text), display);
        b->setObjectName(Id(sources[k].id));
        b->setToolTip(QString::fromLatin1(sources[k].tip));
        m_sourceGroup->addButton(b, k);
        sourceRow->addWidget(b);
    }
    sourceRow->addStretch();
    dg->addLayout(sourceRow, 4, 0, 1, 3);
    m_barRange = new QScrollBar(Qt::Vertical, display);
    m_barRange->setObjectName(Id(1582));
    // The lower end of 10 agrees with the limits of 10 to 100 that ApplyFrequencyMaximum and
    // SetSectionAnalysis put on m_nSectionRange.
    m_barRange->setRange(10, 100);
    m_barRange->setToolTip(QStringLiteral("Adjust frequency range"));
    m_sectionArea = new CSectionArea(display);
    m_barAmplitude = new QScrollBar(Qt::Vertical, display);
    m_barAmplitude->setObjectName(Id(1583));
    m_barAmplitude->setRange(0, 100);
    m_barAmplitude->setToolTip(QStringLiteral("Adjust frequency amplitude"));
    m_barPosition = new QScrollBar(Qt::Horizontal, display);
    m_barPosition->setObjectName(Id(1584));
    m_barPosition->setRange(0, 100);
    m_barPosition->setToolTip(QStringLiteral("Adjust frequency position"));
    for (QScrollBar* bar : {m_barRange, m_barAmplitude, m_barPosition}) {
        bar->setSingleStep(5);
        bar->setPageStep(20);
    }
    dg->addWidget(m_barRange, 1, 0);
    dg->addWidget(m_sectionArea, 1, 1);
    dg->addWidget(m_barAmplitude, 1, 2);
    dg->addWidget(m_barPosition, 2, 1);
    // The readouts, two to a row.
    auto* readouts = new QGridLayout;
    int cell = 0;
    // Makes a read-only field with its label and steps to the next cell. Cell 5 goes to row 2,
    // with its label in column 2 and its field in column 3.
    auto readout = [&](int id, const QString& name) {
        auto* edit = new QLineEdit(display);
        edit->setObjectName(Id(id));
        edit->setReadOnly(true);
        readouts->addWidget(new QLabel(name, display), cell / 2, 2 * (cell % 2));
        readouts->addWidget(edit, cell / 2, 2 * (cell % 2) + 1);
        ++cell;
        return edit;
    };
    const struct {
        int id;
        const char* name;
    } edits[] = {{1585, "Low"}, {1586, "Cursor"}, {1588, "High"}, {1587, "Level"}};
    // DrawSpectrumSection writes these by index: 0 is the low end, 1 the cursor, 2 the high end
    // and 3 the level.
    for (int k = 0; k < 4; ++k)
        m_editReadouts[k] = readout(edits[k].id, QString::fromLatin1(edits[k].name));
    for (int k = 0; k < 4; ++k)
        m_editFormants[k] = readout(1591 + k, QStringLiteral("F%1").arg(k + 1));
    m_editCursorTime = new QLineEdit(display);
    m_editCursorTime->setObjectName(Id(1590));
    m_editCursorTime->setReadOnly(true);
    // Eight readouts fill rows 0 to 3, so cell / 2 is 4 here and the time gets a row of its own.
    readouts->addWidget(new QLabel(QStringLiteral("Time"), display), cell / 2, 0);
    readouts->addWidget(m_editCursorTime, cell / 2, 1, 1, 3);
    dg->addLayout(readouts, 3, 0, 1, 3);
    column->addWidget(display);
    m_groups[3] = display;
    for (QGroupBox* group : body->findChildren<QGroupBox*>())
        if (group->layout())
            group->layout()->setContentsMargins(4, 4, 4, 4);
    auto* wheelToPage = new CWheelToPage(scroll, this);
    for (QWidget* control : body->findChildren<QWidget*>())
        if (qobject_cast<QAbstractSpinBox*>(control) || qobject_cast<QComboBox*>(control) ||
            qobject_cast<QAbstractSlider*>(control)) {
            // StrongFocus allows focus by Tab and by click but not by the wheel. If a turn of the
            // wheel could give the focus, the filter's hasFocus test would then let it change the
            // value.
            control->setFocusPolicy(Qt::StrongFocus);
            control->installEventFilter(wheelToPage);
        }
    for (QSlider* slider : body->findChildren<QSlider*>()) {
        slider->setMinimumWidth(48);
        // A line step (arrow key, wheel notch) repaints after a longer pause than a page step.
        connect(slider, &QAbstractSlider::actionTriggered, this, [this](int action) {
            // The slider emits actionTriggered before it takes its new value, so the flag is
            // already set when valueChanged reaches OnSliderValue, which uses and clears it.
            m_bLineStep = action == QAbstractSlider::SliderSingleStepAdd ||
                          action == QAbstractSlider::SliderSingleStepSub;
        });
    }
    // A checkable frame starts out checked, which means open. This is done before toggled is
    // connected below, so no fold handler runs yet.
    for (QGroupBox* group : m_groups)
        group->setCheckable(true);
    column->addStretch(1);

    // Handlers.
    connect(m_modeGroup, &QButtonGroup::idClicked, this, [this](int mode) { SetMode(mode); });
    // idClicked answers to the user only. The setChecked calls in LoadControls and elsewhere do
    // not raise it, so these handlers need no m_bLoading test.
    connect(m_analysisGroup, &QButtonGroup::idClicked, this, [this](int kind) { SetAnalysis(kind); });
    connect(m_sectionGroup, &QButtonGroup::idClicked, this, [this](int kind) { SetSectionAnalysis(kind); });
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefault(); });
    connect(m_checkLink, &QCheckBox::toggled, this, [this](bool on) { m_bLink = on; });
    // A check that sets a pane setting (not while the controls are being loaded).
    auto paneCheck = [this](QCheckBox* box, auto store) {
        // The store function is copied into the handler because paneCheck's argument is gone by
        // the time it runs. The view is looked up at that moment, so the change goes to the pane
        // that is active then.
        connect(box, &QCheckBox::toggled, this, [this, store](bool on) {
            if (!m_bLoading && View())
                store(*View(), on);
        });
    };
    // Off the alignment, the change waits for the timer like other settings. Aligned, the section
    // and the pane are both redrawn without the delay.
    paneCheck(m_checkSecondHarmonic, [this](CQuavelonView& v, bool on) {
        v.SecondHarmonic = on;
        if (!v.AlignedWithFoScale) {
            StartRefreshTimer();
            return;
        }
        // Aligned with the Fo scale, the doubled band shows at once.
        DrawSpectrumSection();
        RefreshSpectrogram();
    });
    paneCheck(m_checkGrid, [this](CQuavelonView& v, bool on) {
        v.Grid = on;
        RefreshSpectrogram();
    });
    // Another way to make the choice of the analysis buttons. LPC and wavelet display exclude each
    // other, so switching LPC on clears the wavelet flag.
    paneCheck(m_checkLpcDisplay, [this](CQuavelonView& v, bool on) {
        v.LpcSpectrogram = on;
        if (on)
            v.WaveletSpectrogram = 0;
        const QSignalBlocker block(m_analysisGroup);
        // Brings the analysis buttons into line with the flags: LPC when the box is on, otherwise
        // wavelet if its flag is set, otherwise Fourier.
        m_analysisGroup->button(on ? 1 : v.WaveletSpectrogram ? 2 : 0)->setChecked(true);
        RefreshSpectrogram();
    });
    // This one resets the scrolling of the layer view and starts no spectrogram refresh.
    paneCheck(m_checkEeg, [](CQuavelonView& v, bool on) {
        v.m_analysisView.EegDisplay = on;
        v.ResetLayerViewScroll();
    });
    paneCheck(m_checkHarmonics, [this](CQuavelonView& v, bool on) {
        v.ShowHarmonicPeaks = on;
        StartRefreshTimer();
    });
    connect(m_sourceGroup, &QButtonGroup::idClicked, this, [this](int k) { SetSynthesisSource(k == 1); });
    paneCheck(m_checkInterpolate, [this](CQuavelonView& v, bool on) {
        v.Interpolate = on;
        StartRefreshTimer();
    });
    // The window type belongs to the document's audio buffer, not to the view. The section is
    // redrawn at once, while the pane waits for the timer.
    connect(m_comboWindow, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_bLoading || !Doc())
            return;
        Doc()->m_audio.WindowType = index;
        DrawSpectrumSection();
        StartRefreshTimer();
    });
    // Kept in the view's wavelet settings, apart from the window type that the Fourier and LPC
    // analyses take from the audio buffer.
    connect(m_comboWaveletWindow, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_bLoading || !View())
            return;
        View()->m_waveletSettings.windowIndex = index;
        DrawSpectrumSection();
        StartRefreshTimer();
    });
    connect(m_checkFormants, &QCheckBox::toggled, this, [this](bool on) {
        if (m_bLoading || !View())
            return;
        View()->ShowFormants = on;
        StartRefreshTimer();
    });
    for (int k = 0; k < 4; ++k)
        connect(m_checkFormant[k], &QCheckBox::toggled, this, [this, k](bool on) {
            if (m_bLoading || !View())
                return;
            if (QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier)) {
                // Shift: the check keeps the flag and the formant's colour is chosen.
                const QSignalBlocker block(m_checkFormant[k]);
                // The box has already changed when toggled arrives, so it is set back from the
                // view's flag. The signals are blocked because setChecked would otherwise enter
                // this handler again.
                m_checkFormant[k]->setChecked(View()->ShowFormant[k] != 0);
                ChooseFormantColour(k, false);
                return;
            }
            // The flag is kept even while formants are hidden, but a repaint is worth starting
            // only when they are shown.
            View()->ShowFormant[k] = on;
            if (View()->ShowFormants)
                StartRefreshTimer();
        });
    connect(m_checkTwoChannels, &QCheckBox::toggled, this, [this](bool on) {
        if (m_bLoading || !View())
            return;
        View()->TwoChannelWavelet = on;
        // The phase sliders and "Filters" follow the box at once. The pane is repainted only when
        // it is showing the wavelet spectrogram.
        EnablePhaseControls(on);
        if (View()->WaveletSpectrogram)
            StartRefreshTimer();
    });
    // Connects a spin box to a store function followed by the delayed refresh. A spin box reports
    // each digit as it is typed, and the restarted timer turns these into one repaint.
    auto typed = [this](QSpinBox* spin, auto store) {
        connect(spin, &QSpinBox::valueChanged, this, [this, store](int v) {
            if (m_bLoading || !View())
                return;
            store(v);
            StartRefreshTimer();
        });
    };
    // The half order is an integer division, so an odd order of 13 gives 6.
    typed(m_spinLpcOrder, [this](int v) {
        CAudioBuffer& a = Doc()->m_audio;
        a.LpcOrder = v;
        a.LpcHalfOrder = v / 2;
    });
    typed(m_spinMedian, [this](int v) { View()->FormantMedianOrder = v; });
    typed(m_spinLpcPairs, [this](int v) {
        // The second count gives the order as pairs of coefficients.
        CAudioBuffer& a = Doc()->m_audio;
        // The pairs count twice in the order: 12 pairs give an order of 24. The half order is then
        // exactly the number in the box.
        a.LpcOrder = 2 * v;
        a.LpcHalfOrder = v;
        // Raised so that the order box's own handler does not store the limited number: with 30
        // pairs the box shows 28 while LpcOrder stays 60. The previous state is put back
        // afterwards, not simply false.
        const bool loading = std::exchange(m_bLoading, true);
        m_spinLpcOrder->setValue(
            std::clamp(a.LpcOrder, m_spinLpcOrder->minimum(), m_spinLpcOrder->maximum()));
        m_bLoading = loading;
    });
    typed(m_spinDeltaDB, [this](int v) { m_nDeltaDB = v; });
    typed(m_spinWidths[0], [this](int v) { m_nLowerWidth = v; });
    typed(m_spinWidths[1], [this](int v) { m_nCenterWidth = v; });
    typed(m_spinWidths[2], [this](int v) { m_nUpperWidth = v; });
    typed(m_spinMultiplier, [this](int v) { View()->m_waveletSettings.multiplier = v; });
    // The slider shows the same setting and is moved with its signals blocked, so OnSliderValue
    // does not run for a change made here.
    typed(m_spinCycles, [this](int v) {
        View()->m_waveletSettings.cycles = v;
        SetSliderQuietly(kCycles, v);
        UpdateCaptions();
    });
    // Connected on its own and not through typed: the value goes into the document and no refresh
    // is started.
    connect(m_spinFreqSampling, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_bLoading && Doc())
            Doc()->m_nFreqSamplingWavelet = v;
    });
    connect(m_checkFixedLength, &QCheckBox::toggled, this, [this](bool on) {
        if (m_bLoading || !View())
            return;
        // The bank is rebuilt for the new kernel lengths at its next use.
        View()->m_waveletSettings.fixedLength = on;
        if (View()->WaveletSpectrogram)
            StartRefreshTimer();
    });
    // Pairs each frame with its fold number. Number 1 is missing because none of these frames
    // belongs to it.
    for (const auto& entry : {std::pair{m_groups[0], 0}, std::pair{m_groups[1], 2},
                              std::pair{m_groups[2], 3}, std::pair{m_groups[3], 4}}) {
        // Copied, because entry refers to a temporary list that ends with the loop while the
        // handler lives on.
        const int fold = entry.second;
        connect(entry.first, &QGroupBox::toggled, this, [this, fold](bool open) {
            SetFolded(fold, !open);
            if (fold == kDisplayFold && !m_bLoading)
                OnDisplayFoldToggled(open);
        });
    }
    typed(m_spinThreshold, [this](int v) { Doc()->m_audio.FormantSeuil = v; });
    // One box governs both floating windows. They open and close together, and m_bCrossSection
    // also keeps cursor moves coming while the page is hidden.
    connect(m_checkCrossSection, &QCheckBox::toggled, this, [this](bool on) {
        if (m_bLoading)
            return;
        m_bCrossSection = on;
        ShowCrossSectionWindow(on);
        ShowWindowedWaveWindow(on);
    });
    // Ties a scroll bar to an int member of the page. The change redraws the section only, since
    // these three values do not affect the spectrogram in the pane.
    auto sectionBar = [this](QScrollBar* bar, int* member) {
        connect(bar, &QScrollBar::valueChanged, this, [this, member](int v) {
            if (m_bLoading)
                return;
            *member = v;
            DrawSpectrumSection();
        });
    };
    sectionBar(m_barRange, &m_nSectionRange);
    sectionBar(m_barPosition, &m_nSectionPosition);
    sectionBar(m_barAmplitude, &m_nAmplitudePosition);

    // There is one listener for all panes, so the newest page takes it over. The recorded owner
    // lets the destructor tell whether the listener is still its own.
    s_cursorListenerOwner = this;
    CQuavelonView::SetCursorListener([this](uint32_t sample) {
        // With the page hidden and no cross section wanted, nobody would see the result, so the
        // move is dropped before any analysis starts.
        if (isVisible() || m_bCrossSection)
            SetCursorSample(sample);
    });
}

// Coming to the page switches a display that was off to mode 1, so there is something for its
// controls to act on. Other modes are left as they are.
bool CPageSpectro::OnSetActive()
{
    if (!CSetupPage::OnSetActive())
        return false;
    CQuavelonView* view = View();
    if (view && view->SpectroMode == 0) {
        // Entering the page shows the spectrogram.
        view->SpectroMode = 1;
        // Called after the mode is changed, so that the mode buttons show the new value.
        LoadControls();
        view->RefreshPane();
    }
    // OnKillActive hid the windows but remembered the choice. It is taken up again here, and both
    // windows follow it.
    m_bCrossSection = m_bCrossSectionRemembered;
    ShowCrossSectionWindow(m_bCrossSection);
    ShowWindowedWaveWindow(m_bCrossSection);
    return true;
}

// The choice is saved first. Hiding through the two Show functions does not change
// m_bCrossSection, so cursor moves still update the section for a window the user had open.
bool CPageSpectro::OnKillActive()
{
    m_bCrossSectionRemembered = m_bCrossSection;
    ShowCrossSectionWindow(false);
    ShowWindowedWaveWindow(false);
    return CSetupPage::OnKillActive();
}

bool CPageSpectro::DoDataExchange(bool save)
{
    CQuavelonView* view = View();
    if (!view || !m_modeGroup)
        return true;
    // Saving covers the mode alone, because the other controls store their values as they change.
    // An id of -1 means no button is checked and leaves the view's mode alone.
    if (save) {
        if (m_modeGroup->checkedId() >= 0)
            view->SpectroMode = m_modeGroup->checkedId();
        return true;
    }
    LoadControls();
    return true;
}

// Moves a slider without running OnSliderValue, so showing a value neither stores it nor starts a
// repaint. The slider limits the value to its range, and an id with no slider is ignored.
void CPageSpectro::SetSliderQuietly(int id, int value)
{
    if (QSlider* s = Slider(id)) {
        const QSignalBlocker block(s);
        s->setValue(value);
    }
}

// Copies the state of view, document and page into the widgets. Without a view, a document or the
// widgets it does nothing, and it then leaves the widgets as they were.
void CPageSpectro::LoadControls()
{
    CQuavelonView* view = View();
    CQuavelonDoc* doc = Doc();
    if (!view || !doc || !m_modeGroup)
        return;
    // The handlers on toggled and valueChanged test this flag. Without it, loading would write
    // half-loaded values back and start repaints. It ends as plain false, whatever it was on
    // entry.
    m_bLoading = true;
    const CAudioBuffer& a = doc->m_audio;
    // EEG data is shown in palette colour.
    if (doc->m_bEegLoaded && view->SpectroMode != 3) {
        view->SpectroMode = 3;
        view->RefreshPane();
    }
    // A mode outside 0 to 3 shows the nearest button, while the value in the view is not changed.
    if (auto* b = m_modeGroup->button(std::clamp(view->SpectroMode, 0, 3)))
        b->setChecked(true);
    // If both flags were set, LPC would win. SetAnalysis sets them so that at most one is on.
    const int kind = view->LpcSpectrogram ? 1 : view->WaveletSpectrogram ? 2 : 0;
    m_analysisGroup->button(kind)->setChecked(true);
    m_sectionGroup->button(std::clamp(view->SectionAnalysis, 0, 2))->setChecked(true);
    SetSliderQuietly(kZero, view->ZeroTreshold);
    SetSliderQuietly(kContrast, view->MultFactor);
    SetSliderQuietly(kEnhancement, view->Enhancement);
    SetSliderQuietly(kSize, view->Size);
    SetSliderQuietly(kPosition, view->Position);
    // The slider works on the exponent of the frame size, here 5 to 12, which means 32 to 4096
    // points. Raising the size to at least 1 keeps the logarithm defined when no size is set.
    SetSliderQuietly(kBandwidth, std::clamp<int>(Log2Ceil(std::max<uint32_t>(a.m_nSpectrumSize, 1)), 5, 12));
    SetSliderQuietly(kFMax, view->SpectroFMax);
    SetSliderQuietly(kFMin, view->SpectroFMin);
    if (QSlider* lpcLength = Slider(kLpcLength)) {
        // Blocked before the range changes as well, because a smaller maximum can push the current
        // value down and raise valueChanged.
        const QSignalBlocker block(lpcLength);
        lpcLength->setRange(64, LpcLengthSliderMaximum(a.m_nSampleRate));
        lpcLength->setValue(a.LpcFrameLength);
    }
    SetSliderQuietly(kBands, view->m_waveletSettings.bands);
    SetSliderQuietly(kWaveletTop, view->SpectroFMax);
    SetSliderQuietly(kCycles, view->m_waveletSettings.cycles);
    m_comboWindow->setCurrentIndex(std::clamp(a.WindowType, 0, 7));
    m_comboWaveletWindow->setCurrentIndex(std::clamp(view->m_waveletSettings.windowIndex, 0, 7));
    m_checkLink->setChecked(m_bLink);
    m_checkSecondHarmonic->setChecked(view->SecondHarmonic);
    m_checkInterpolate->setChecked(view->Interpolate);
    m_checkHarmonics->setChecked(view->ShowHarmonicPeaks);
    m_checkGrid->setChecked(view->Grid);
    m_checkLpcDisplay->setChecked(view->LpcSpectrogram);
    m_checkEeg->setChecked(view->m_analysisView.EegDisplay);
    m_spinLpcPairs->setValue(std::clamp(a.LpcOrder / 2, 1, 30));
    m_spinDeltaDB->setValue(m_nDeltaDB);
    m_spinWidths[0]->setValue(m_nLowerWidth);
    m_spinWidths[1]->setValue(m_nCenterWidth);
    m_spinWidths[2]->setValue(m_nUpperWidth);
    m_checkFixedLength->setChecked(view->m_waveletSettings.fixedLength != 0);
    m_spinMultiplier->setValue(view->m_waveletSettings.multiplier);
    m_spinCycles->setValue(view->m_waveletSettings.cycles);
    if (const CQuavelonDoc* doc = Doc())
        m_spinFreqSampling->setValue(doc->m_nFreqSamplingWavelet);
    const int phase[2] = {view->m_waveletSettings.firstPhaseFreq, view->m_waveletSettings.secondPhaseFreq};
    for (int k = 0; k < 2; ++k) {
        // The range runs to the displayed maximum, its percent value taken as Hz.
        m_phaseSliders[k]->setRange(0, std::max(0, view->SpectroFMax));
        // The slider limits what it shows, but the setting is kept: with a maximum of 100 and a
        // stored 150 it stands at 100 while the caption reads 150 Hz. m_bLoading stops
        // OnPhaseFrequency from storing the 100.
        m_phaseSliders[k]->setValue(phase[k]);
        m_phaseCaptions[k]->setText(QString::asprintf("%u Hz", unsigned(std::max(0, phase[k]))));
    }
    EnablePhaseControls(view->TwoChannelWavelet != 0);
    const int folds[4] = {0, 2, 3, 4};
    for (int k = 0; k < 4; ++k) {
        // Checked means open, the opposite of the fold flag. SetFolded is also called directly,
        // because toggled is raised only when the state really changes.
        m_groups[k]->setChecked(!m_nFold[folds[k]]);
        SetFolded(folds[k], m_nFold[folds[k]] != 0);
    }
    // The page takes the pane's source of the spectrogram as the section's.
    m_bSynthesis = view->SynthesisSpectrogram != 0;
    m_bNatural = !m_bSynthesis;
    m_sourceGroup->button(m_bSynthesis ? 1 : 0)->setChecked(true);
    m_checkFormants->setChecked(view->ShowFormants);
    for (int k = 0; k < 4; ++k)
        m_checkFormant[k]->setChecked(view->ShowFormant[k]);
    m_checkTwoChannels->setChecked(view->TwoChannelWavelet);
    m_checkCrossSection->setChecked(m_bCrossSection);
    m_checkAlign->setChecked(m_bAlignedWithFoScale);
    m_spinLpcOrder->setValue(a.LpcOrder);
    m_spinMedian->setValue(view->FormantMedianOrder);
    m_spinThreshold->setValue(a.FormantSeuil);
    m_barRange->setValue(m_nSectionRange);
    m_barPosition->setValue(m_nSectionPosition);
    m_barAmplitude->setValue(m_nAmplitudePosition);
    m_checkFilters->setChecked(doc->m_bStereoFilters != 0);
    m_buttonChoice->setChecked(m_bFormantChoice);
    ShowSelectedFormant();
    for (int k = 0; k < 4; ++k)
        PaintColourSwatch(m_swatches[k], view->FormantColor[k]);
    // Lowered before the captions are written. UpdateCaptions only sets label texts, which raise
    // none of the handlers.
    m_bLoading = false;
    UpdateCaptions();
}

// Takes the texts from the stored settings and not from the slider positions, so a value that was
// limited on its way in shows as it is. The first caption serves as the sign that the widgets
// exist.
void CPageSpectro::UpdateCaptions()
{
    CQuavelonView* view = View();
    CQuavelonDoc* doc = Doc();
    if (!view || !doc || !m_captions[cZero])
        return;
    const CAudioBuffer& a = doc->m_audio;
    // At least 1, so that the divisions below hold for a document with no sample rate yet.
    const uint32_t rate = std::max<uint32_t>(a.m_nSampleRate, 1);
    m_captions[cZero]->setText(QString::asprintf("%i dB", view->ZeroTreshold));
    m_captions[cContrast]->setText(QString::asprintf("%u ", unsigned(view->MultFactor)));
    m_captions[cEnhancement]->setText(QString::asprintf("%u dB", unsigned(view->Enhancement)));
    m_captions[cSize]->setText(QString::asprintf("%u %%", unsigned(view->Size)));
    m_captions[cPosition]->setText(QString::asprintf("%u %%", unsigned(view->Position)));
    const int e = std::clamp<int>(Log2Ceil(std::max<uint32_t>(a.m_nSpectrumSize, 1)), 5, 12);
    // The exponent turned back into points: 10 gives N = 1024, which at 16000 samples per second
    // is 1024 * 1000 / 16000 = 64 ms.
    const unsigned n = 1u << e;
    m_captions[cBandwidth]->setText(
        QString::asprintf("N= %u  %u ms  ", n, unsigned(uint64_t(n) * 1000 / rate)) +
        QString::fromStdString(BandwidthName(e, rate)));
    // The limits are percentages of half the sample rate, hence the division by 200: 50 percent at
    // 16000 gives 4000 Hz. The 64-bit product keeps high rates from overflowing.
    m_captions[cRange]->setText(QString::asprintf("%u-%u", unsigned(uint64_t(view->SpectroFMin) * rate / 200),
                                                  unsigned(uint64_t(view->SpectroFMax) * rate / 200)));
    m_captions[cWaveletTop]->setText(
        QString::asprintf("%u Hz", unsigned(uint64_t(view->m_waveletSettings.topPercent) * rate / 200)));
    m_captions[cWavelet]->setText(QString::asprintf("N= %u\n%u Cycles",
                                                    unsigned(view->m_waveletSettings.bands),
                                                    unsigned(view->m_waveletSettings.cycles)));
    // The LPC length's caption is not among m_captions, so it is found by its object name.
    if (auto* lpc = findChild<QLabel*>(Id(1080)))
        lpc->setText(QString::asprintf("N= %u  %u ms", unsigned(a.LpcFrameLength),
                                       unsigned(uint64_t(a.LpcFrameLength) * 1000 / rate)));
}

// Sets the displayed maximum in percent of half the sample rate, keeps it above the minimum and
// carries it over to the wavelet bank and the section. The caller must have checked that view and
// document exist.
void CPageSpectro::ApplyFrequencyMaximum(int percent)
{
    CQuavelonView* view = View();
    const uint32_t rate = std::max<uint32_t>(Doc()->m_audio.m_nSampleRate, 1);
    // A maximum of 0 or less would leave no band to show, so such a value changes nothing.
    if (percent <= 0)
        return;
    // At least 200 Hz above the minimum; EEG rates are too low for that, so EEG data keeps only a
    // band of one percent.
    const int gap = Doc()->m_bEegLoaded ? 1 : int((200 * 200 + rate - 1) / rate);
    // 200 Hz at a rate of 16000 is 2.5 percent, rounded up to 3. With a minimum of 20, a request
    // for 10 becomes 23. The limit of 100 comes last and wins over the gap when the minimum is
    // very high.
    view->SpectroFMax = std::min(100, std::max(percent, view->SpectroFMin + gap));
    view->m_waveletSettings.topPercent = view->SpectroFMax;
    // A range set by hand ends the alignment in the view. m_bAlignedWithFoScale and the saved
    // scales stay, and OnDisplayFoldToggled allows for the two flags being different.
    view->AlignedWithFoScale = 0;
    view->SecondHarmonic = 0;
    // The section follows the new maximum, but never below the 10 percent that its scroll bar
    // starts at.
    m_nSectionRange = std::clamp(view->SpectroFMax, 10, 100);
}

// The counterpart for the lower limit, with a wider gap. Here the maximum stays put and the
// minimum gives way.
void CPageSpectro::ApplyFrequencyMinimum(int percent)
{
    CQuavelonView* view = View();
    const uint32_t rate = std::max<uint32_t>(Doc()->m_audio.m_nSampleRate, 1);
    // At least 500 Hz below the maximum.
    const int gap = int((500 * 200 + rate - 1) / rate);
    // 500 Hz at a rate of 16000 is 6.25 percent, rounded up to 7, so a maximum of 50 allows a
    // minimum of 43 at most. If the gap is larger than the maximum, the result is 0.
    view->SpectroFMin = std::max(0, std::min(percent, view->SpectroFMax - gap));
    view->AlignedWithFoScale = 0;
    view->SecondHarmonic = 0;
}

// Stores a slider's value where its setting lives, updates the captions and then decides about the
// repaint. It runs at each step of a drag, so the cheap feedback comes at once and the spectrogram
// waits.
void CPageSpectro::OnSliderValue(int id, int value)
{
    CQuavelonView* view = View();
    CQuavelonDoc* doc = Doc();
    if (m_bLoading || !view || !doc)
        return;
    CAudioBuffer& a = doc->m_audio;
    switch (id) {
    case kZero:
        view->ZeroTreshold = value;
        break;
    case kContrast:
        view->MultFactor = value;
        break;
    case kEnhancement:
        view->Enhancement = value;
        break;
    case kSize:
    case kPosition:
        (id == kSize ? view->Size : view->Position) = value;
        // Linked, both settings take the same value. The other slider is moved quietly, so its
        // handler does not come back here and set this one again.
        if (m_bLink) {
            (id == kSize ? view->Position : view->Size) = value;
            SetSliderQuietly(id == kSize ? kPosition : kSize, value);
        }
        break;
    case kBandwidth:
        // The exponent and the size describe the same frame and must change together: 9 gives 512
        // points.
        a.m_nSpectrumSizeLog2 = uint32_t(value);
        a.m_nSpectrumSize = 1u << value;
        break;
    case kFMax:
    case kWaveletTop:
        // The two sliders of the displayed maximum move together.
        ApplyFrequencyMaximum(value);
        // The stored maximum may differ from the value asked for, so the dragged slider is set
        // back to what was accepted as well.
        SetSliderQuietly(kFMax, view->SpectroFMax);
        SetSliderQuietly(kWaveletTop, view->SpectroFMax);
        if (m_barRange) {
            // The section spans the new maximum.
            const QSignalBlocker block(m_barRange);
            m_barRange->setValue(m_nSectionRange);
        }
        DrawSpectrumSection();
        break;
    case kFMin:
        ApplyFrequencyMinimum(value);
        // Puts the slider back when the minimum was held away from the maximum.
        SetSliderQuietly(kFMin, view->SpectroFMin);
        DrawSpectrumSection();
        break;
    case kLpcLength:
        a.LpcFrameLength = value;
        break;
    case kBands:
        view->m_waveletSettings.bands = value;
        break;
    case kCycles:
        view->m_waveletSettings.cycles = value;
        break;
    // An id that is not handled above leaves without touching the captions or the timer.
    default:
        return;
    }
    UpdateCaptions();
    // A drag repaints once released; keyboard and page steps repaint after the pause.
    QSlider* s = Slider(id);
    // Read and cleared in one go, so that a later change which is no line step does not inherit
    // the longer delay. The -1 below selects the normal one.
    const bool lineStep = std::exchange(m_bLineStep, false);
    if (!s || !s->isSliderDown())
        StartRefreshTimer(lineStep ? m_nLineStepDelayMs : -1);
}

// Starts the refresh that OnSliderValue held back during the drag. A new frame size can need more
// work first, when interpolation is on.
void CPageSpectro::OnSliderReleased(int id)
{
    CQuavelonView* view = View();
    CQuavelonDoc* doc = Doc();
    if (id == kBandwidth && view && doc && view->Interpolate) {
        // The interpolated spectrogram paints the frames' stored spectra: the selection's frames are
        // analysed again at the new frame size.
        const CWaveView* layers = GetActiveLayerView();
        // Without a layer view, or with an empty selection, there are no frames to analyse again
        // and only the repaint follows.
        if (layers && layers->m_bSelectionActive && layers->m_nSelectionBegin != layers->m_nSelectionEnd)
            doc->m_audio.ComputeFZeroSelection(
                FZERORANGE{0, int32_t(layers->m_nSelectionBegin), int32_t(layers->m_nSelectionEnd)});
    }
    StartRefreshTimer();
}

// A negative value asks for the page's normal delay. A refresh that is already waiting is put off,
// not doubled.
void CPageSpectro::StartRefreshTimer(int ms)
{
    m_pRefreshTimer->start(ms < 0 ? m_nRefreshDelayMs : ms);
}

// Repaints the pane now. In mode 0 it returns without painting, which is why SetMode calls
// RefreshPane itself when switching off.
void CPageSpectro::RefreshSpectrogram()
{
    // Drops a waiting refresh, so that a direct call is not followed by a second, identical
    // repaint.
    m_pRefreshTimer->stop();
    CQuavelonView* view = View();
    if (!view || view->SpectroMode == 0)
        return;
    const QList<QSlider*> sliders = findChildren<QSlider*>();
    // The sliders cannot be moved while the pane is being computed, so the settings it reads do
    // not change under it.
    for (QSlider* s : sliders)
        s->setEnabled(false);
    view->RefreshPane();
    for (QSlider* s : sliders)
        s->setEnabled(true);
}

// Modes other than 0 only need the new value and a repaint. Switching off also ends the alignment
// flag and the second harmonic, closes both windows and may lead to another page.
void CPageSpectro::SetMode(int mode)
{
    CQuavelonView* view = View();
    if (!view)
        return;
    view->SpectroMode = mode;
    if (mode == 0) {
        view->AlignedWithFoScale = 0;
        view->SecondHarmonic = 0;
        m_bCrossSection = 0;
        {
            // The windows are hidden explicitly below, so the box's handler is kept out of it.
            const QSignalBlocker block(m_checkCrossSection);
            m_checkCrossSection->setChecked(false);
        }
        ShowCrossSectionWindow(false);
        ShowWindowedWaveWindow(false);
        view->RefreshPane();
        HandOffAfterOff();
        return;
    }
    RefreshSpectrogram();
}

// Sets both flags from one kind, so at most one of LPC and wavelet is on; with neither, the
// spectrogram is the Fourier one. The LPC box is brought into line without raising its handler.
void CPageSpectro::SetAnalysis(int kind)
{
    CQuavelonView* view = View();
    if (!view)
        return;
    view->LpcSpectrogram = kind == 1;
    view->WaveletSpectrogram = kind == 2;
    if (m_checkLpcDisplay) {
        const QSignalBlocker block(m_checkLpcDisplay);
        m_checkLpcDisplay->setChecked(kind == 1);
    }
    // Choosing the wavelet therefore also switches on a display that was off. With the other
    // kinds, mode 0 stays and RefreshSpectrogram paints nothing.
    if (kind == 2) {
        // The wavelet spectrogram is shown in the palette colours.
        view->SpectroMode = 3;
        if (auto* b = m_modeGroup->button(3))
            b->setChecked(true);
    }
    RefreshSpectrogram();
}

// Changes the section's analysis. The wavelet section works with a range of its own, so the user's
// range is set aside on entry and brought back on leaving.
void CPageSpectro::SetSectionAnalysis(int kind)
{
    CQuavelonView* view = View();
    if (!view)
        return;
    // Acts only on the change into wavelet. A second click would otherwise save the wavelet's
    // range over the kept one. With a range of 100 and a top of 62, the section goes to 62 and
    // later back to 100.
    if (kind == kSectionWavelet && view->SectionAnalysis != kSectionWavelet) {
        m_nSavedSectionRange = m_nSectionRange;
        m_nSectionRange = std::clamp(view->m_waveletSettings.topPercent, 10, 100);
    } else if (kind != kSectionWavelet && view->SectionAnalysis == kSectionWavelet) {
        m_nSectionRange = m_nSavedSectionRange;
    }
    view->SectionAnalysis = kind;
    DrawSpectrumSection();
}

// Writes the default values into document, view and page first and loads the controls from them
// once at the end, so no widget handler runs on a half-reset state.
void CPageSpectro::OnDefault()
{
    CQuavelonView* view = View();
    CQuavelonDoc* doc = Doc();
    if (!view || !doc)
        return;
    CAudioBuffer& a = doc->m_audio;
    const uint32_t rate = std::max<uint32_t>(a.m_nSampleRate, 1);
    a.WindowType = 2;
    view->ZeroTreshold = -15;
    view->MultFactor = 28;
    view->Enhancement = 3;
    view->Size = 80;
    view->Position = 80;
    view->SpectroFMin = 0;
    // This is 5000 Hz in percent of half the sample rate: 16000 gives 62, which is 4960 Hz after
    // rounding down. A rate of 8000 would give 125 and is held at 100.
    view->SpectroFMax = int(std::min<uint32_t>(1000000 / rate, 100));
    view->FormantMedianOrder = 3;
    a.FormantSeuil = 60;
    m_nLowerWidth = 100;
    m_nCenterWidth = 300;
    m_nUpperWidth = 50;
    m_nDeltaDB = 3;
    m_nSectionPosition = 0;
    m_nSectionRange = 100;
    m_nAmplitudePosition = 0;
    view->SynthesisSpectrogram = 0;
    view->m_waveletSettings.cycles = 7;
    view->m_waveletSettings.bands = 256;
    // Needs the minimum set to 0 above. It also hands the maximum to the wavelet bank and to
    // m_nSectionRange, in place of the 100 just stored, and clears the alignment and second
    // harmonic flags.
    ApplyFrequencyMaximum(view->SpectroFMax);
    if (CWaveView* layers = GetActiveLayerView())
        layers->update();
    LoadControls();
    RefreshSpectrogram();
}

// Finds the kept original of a document, or null if it is not filtered. The result points into
// m_filteredSounds, so it is no longer valid once entries are added or removed, which this call
// may do itself.
CPageSpectro::FilteredSound* CPageSpectro::FilteredSoundOf(const CQuavelonDoc* doc)
{
    // Documents closed since are forgotten.
    std::erase_if(m_filteredSounds, [](const FilteredSound& f) { return f.doc.isNull(); });
    for (FilteredSound& f : m_filteredSounds)
        if (f.doc == doc)
            return &f;
    return nullptr;
}

// Writes the kept bytes back over the filtered sound. The caller has already checked that the
// sound was not changed since and has the same length.
void CPageSpectro::RestoreKeptFrames(CQuavelonDoc& doc, const std::vector<uint8_t>& original)
{
    CAudioBuffer& a = doc.m_audio;
    // Two channels of one byte each make two bytes per frame. Taking the smaller length keeps the
    // copy inside both blocks.
    if (a.m_nBytesPerSample == 1) {
        // The work arrays give back 16-bit stereo only: 8-bit frames are written in place.
        const size_t n = std::min(original.size(), size_t(a.ReadableFrames()) * 2);
        if (n && a.Samples()) {
            std::memcpy(a.Samples(), original.data(), n);
            // The samples were written directly, so the buffer has to be told that its contents
            // changed.
            a.NoteSamplesChanged();
        }
        return;
    }
    // The kept frames stand in the main frame's work array while it gives them back; what the
    // work array held for the user's own edits is there again afterwards.
    CMainFrameEdits* edits = CAudioBuffer::MainFrameEdits();
    if (!edits)
        return;
    // A 16-bit stereo frame is four bytes, one 32-bit word: 4000 kept bytes become 1000 words.
    std::vector<uint32_t> frames(original.size() / 4);
    std::memcpy(frames.data(), original.data(), frames.size() * 4);
    // Swapping costs no second copy of the sound, and the same swap after the call puts the user's
    // work array back.
    std::swap(edits->m_editDwords, frames);
    a.RestoreStereoFromWorkArray();
    std::swap(edits->m_editDwords, frames);
}

// Filters both channels and replaces the sound only when both passes have succeeded. The original
// bytes are kept for RestoreKeptFrames. False means that nothing was written.
bool CPageSpectro::FilterStereoChannels(CQuavelonDoc& doc)
{
    IMidiFilterLink* midi = Link<IMidiFilterLink>();
    CQuavelonView* view = View();
    CAudioBuffer& a = doc.m_audio;
    const size_t frames = a.ReadableFrames();
    if (!midi || !view || frames == 0)
        return false;
    const WaveletSettings& w = view->m_waveletSettings;
    const uint32_t f1 = uint32_t(std::max(0, w.firstPhaseFreq));
    const uint32_t f2 = uint32_t(std::max(0, w.secondPhaseFreq));
    FilteredSound kept;
    kept.doc = &doc;
    const size_t width = size_t(a.m_nBytesPerSample) * 2;
    // Taken before anything is played. 1000 frames of 16-bit stereo are 4 bytes each, so 4000
    // bytes are kept.
    kept.original.assign(a.Samples(), a.Samples() + frames * width);
    // Compared after each pass: a different number shows that the sound was changed while the
    // filter was playing.
    const uint64_t revision = a.GetSampleRevision();
    const uint32_t savedChannel = a.m_nAnalysisChannel;
    if (auto* align = Link<IAlignPageLink>())
        align->SetResynthesisMethod(2);

    // Each channel through the MIDI page's filter as a band of +-1 Hz: the left one (analysis
    // channel 0) around f2 for the right channel, the right one (analysis channel 1) around f1 for
    // the left channel. Both passes read the sound as it was: the blocks are written once both exist.
    const QPointer<CQuavelonDoc> guard(&doc);
    // The index of a pass is also the index of its block, so block 0 holds the sound made from
    // channel 0 around f2.
    const struct {
        uint32_t hz, channel;
    } passes[2] = {{f2, 0}, {f1, 1}};
    std::vector<uint8_t> blocks[2];
    m_bFilteringStereo = true;
    bool done = true;
    for (int k = 0; k < 2 && done; ++k) {
        // A frequency of 440 gives the band 439 to 441. At 0 the lower edge stays 0, since
        // subtracting 1 from an unsigned 0 would wrap round to a huge number.
        midi->SwitchOnBandFilter(passes[k].hz > 0 ? passes[k].hz - 1 : 0, passes[k].hz + 1);
        a.m_nAnalysisChannel = passes[k].channel;
        done = midi->PlayThroughFilter(doc, 0, a.m_nValidFrames);
        // The playback pumps events: the window may have closed or the sound been edited meanwhile.
        if (!guard)
            return m_bFilteringStereo = false;
        // A pass counts only if playback finished, the samples are still the same and it left some
        // output. Otherwise the loop ends before the next pass.
        done = done && a.GetSampleRevision() == revision && !a.m_resynthBuffer.empty();
        // Takes the output out of the buffer without copying it, so the second pass cannot
        // overwrite the first one's result.
        blocks[k].swap(a.m_resynthBuffer);
    }
    m_bFilteringStereo = false;
    if (!done) {
        // Stopped (Escape, Stop, no output): nothing was written, the analysed channel is the user's.
        a.m_nAnalysisChannel = savedChannel;
        return false;
    }
    a.m_resynthBuffer.swap(blocks[0]);
    a.WriteChannelFromMonoBuffer(0); // 0: the right channel
    a.m_resynthBuffer.swap(blocks[1]);
    a.WriteChannelFromMonoBuffer(1); // non-zero: the left channel
    // Swapping with an empty vector gives the memory back, whereas clear would keep it reserved.
    std::vector<uint8_t>().swap(a.m_resynthBuffer);
    if (a.m_nBytesPerSample == 2) {
        kept.events = AnalyseStereoEvents(reinterpret_cast<const int16_t*>(a.Samples()), a.ReadableFrames());
    } else {
        // 8-bit samples (unsigned, 128 the zero) are looked at on the 16-bit scale.
        std::vector<int16_t> wide(size_t(a.ReadableFrames()) * 2);
        // The value 128 becomes 0, 200 becomes 72 * 256 = 18432, and the ends 0 and 255 become
        // -32768 and 32512, so the result fits 16 bits.
        for (size_t i = 0; i < wide.size(); ++i)
            wide[i] = int16_t((int(a.Samples()[i]) - 128) * 256);
        kept.events = AnalyseStereoEvents(wide.data(), a.ReadableFrames());
    }
    // Read after both channels are written, so it stands for the filtered sound. OnStereoFilters
    // compares it later to notice any edit made since.
    kept.revision = a.GetSampleRevision();
    m_filteredSounds.push_back(std::move(kept));
    return true;
}

// Switching on filters a document that has no kept original, and switching off restores one that
// has. The other two cases change no samples and only bring flag and box into line.
void CPageSpectro::OnStereoFilters(bool on)
{
    // The filtering plays the sound and pumps events: the window may close or another come in front
    // meanwhile, so the document is held by a guard and the box shows the document in front.
    const QPointer<CQuavelonDoc> doc = Doc();
    if (!doc)
        return;
    // Reads the flag of the document now in front, so the box falls back to the true state after a
    // refusal or a stopped pass. Its signals are blocked, or this would start the filtering again.
    auto showState = [this] {
        const CQuavelonDoc* front = Doc();
        if (m_checkFilters) {
            const QSignalBlocker block(m_checkFilters);
            m_checkFilters->setChecked(front && front->m_bStereoFilters != 0);
        }
    };
    CAudioBuffer& a = doc->m_audio;
    // A two-channel sound of 8 or 16 bits is filtered (the resynthesis writes its channels in the
    // sound's own width); a click while the passes run is refused.
    if (m_bFilteringStereo || a.m_nChannels != 2 || (a.m_nBytesPerSample != 1 && a.m_nBytesPerSample != 2) ||
        !a.Samples()) {
        showState();
        return;
    }
    bool changed = false;
    FilteredSound* kept = FilteredSoundOf(doc);
    if (on && !kept) {
        changed = FilterStereoChannels(*doc);
    } else if (!on && kept) {
        // The kept samples go back only onto the filtered sound itself, never onto a sound that
        // was edited or loaded since.
        if (a.GetSampleRevision() == kept->revision && size_t(a.ReadableFrames()) * a.m_nBytesPerSample * 2 == kept->original.size()) {
            RestoreKeptFrames(*doc, kept->original);
            changed = true;
        }
        CQuavelonDoc* d = doc;
        // The entry goes even when the samples could not be put back, because it no longer fits
        // the sound. The pointer kept leads into this list and must not be used after this.
        std::erase_if(m_filteredSounds, [d](const FilteredSound& f) { return f.doc == d; });
    }
    // The flag follows the list and not the click: a stopped filtering leaves no entry, so the
    // flag becomes false and the box is unticked.
    if (doc)
        doc->m_bStereoFilters = FilteredSoundOf(doc) != nullptr;
    showState();
    // The layer pane of the filtered document (another window may have come in front while the
    // passes played) is drawn again where it stands.
    if (CWaveView* layers = doc ? doc->LayerView() : nullptr)
        layers->update();
    if (changed && doc && doc->AnalysisView())
        doc->AnalysisView()->RefreshPane();
}

// ---------------------------------------------------------------------------------------------
// The section at the cursor

void CPageSpectro::SetCursorSample(uint32_t sample)
{
    m_nCursorSample = sample;
    // The time is shown even when the display frame is folded, in which case the section drawing
    // below returns early.
    ShowCursorTime(sample);
    DrawSpectrumSection();
}

// Shows seconds and thousandsths worked out in whole numbers, with the remainder cut off and not
// rounded.
void CPageSpectro::ShowCursorTime(uint32_t sample)
{
    CQuavelonDoc* doc = Doc();
    if (!doc || !m_editCursorTime)
        return;
    const uint32_t rate = std::max<uint32_t>(doc->m_audio.m_nSampleRate, 1);
    // Sample 20000 at a rate of 16000 gives 1 whole second and a remainder of 4000, which makes
    // 250 thousandths: "1.250 s".
    m_editCursorTime->setText(QString::asprintf("%u.%03u s", unsigned(sample / rate),
                                                unsigned(uint64_t(sample % rate) * 1000 / rate)));
}

// Analyses the frame at the cursor, turns the levels into bars and readouts, and copies the result
// into the block shared with the floating windows. With the display frame folded it returns before
// all of that, so those windows keep their last data.
void CPageSpectro::DrawSpectrumSection()
{
    CQuavelonView* view = View();
    CQuavelonDoc* doc = Doc();
    // Folded, the display frame shows no section and nothing is analysed for it.
    if (!view || !doc || !m_sectionArea || m_nFold[4])
        return;
    CAudioBuffer& a = doc->m_audio;
    // Cleared first, so that a frame which cannot be analysed leaves an empty area and not the
    // picture of an earlier cursor position.
    m_sectionArea->bars.clear();
    m_sectionArea->marker = -1;
    m_sectionArea->formantMarker = -1;
    const int kind = std::clamp(view->SectionAnalysis, 0, 2);
    // The bars take the pane's pen of the section's analysis.
    const AnalysisViewSettings& pens = view->m_analysisView;
    m_sectionArea->pen = FromColorRef(kind == kSectionFft   ? pens.FftSectionColor
                                      : kind == kSectionLpc ? pens.LpcSectionColor
                                                            : pens.WaveletSectionColor);
    // Prepares the analysis for the calls below and is paired with ReleaseAnalysisWindows further
    // down. If it fails, the readouts and the shared block keep their earlier contents.
    if (!a.PrepareFrameAnalysis()) {
        m_sectionArea->update();
        return;
    }
    ++m_nSectionsDrawn;
    const uint32_t rate = std::max<uint32_t>(a.m_nSampleRate, 1);
    CWaveletBank& bank = view->m_waveletBank;
    if (kind == kSectionWavelet)
        bank.Build(rate, view->m_waveletSettings);
    // The bank is built above for the wavelet section only. For the other kinds this takes the
    // bands of a bank built earlier, or else the number in the settings.
    const int bands = bank.IsBuilt() ? bank.Bands() : view->m_waveletSettings.bands;
    // The FFT section counts its points by the size of the spectrum it reads (the bandwidth's N),
    // whose half spans 0 Hz to the Nyquist frequency.
    const int spectrumSize = int(a.m_nSpectrumSize);
    const int n = SectionPointCount(kind, spectrumSize, bands);
    // Set to 0 throughout before the analysis, so a wavelet bank that could not be built gives a
    // flat section and no values left from the last one.
    m_sectionLevels.assign(size_t(SectionArraySize(kind, spectrumSize, spectrumSize, bands)), 0);
    m_nSectionPoints = n;
    uint32_t first = 0, last = 0;
    view->GetDisplayRange(first, last);
    const bool synthesis = m_bSynthesis != 0;
    std::vector<double> windowed;
    // The n points spread evenly from 0 Hz to half the sample rate, hence the step of rate / (2n):
    // 16000 and 256 points give 31.25 Hz.
    if (kind == kSectionLpc) {
        // The processed data is addressed from the start of the displayed range: cursor 5000 with
        // a start of 3000 gives 2000. A cursor before the start gives 0, where a plain unsigned
        // subtraction would wrap round.
        if (synthesis)
            a.GetProcessedLpcSpectrum(m_nCursorSample - std::min(first, m_nCursorSample),
                                      m_sectionLevels.data(), nullptr, a.LpcFrameLength, a.LpcOrder, n,
                                      rate / (2.0 * n));
        else
            a.GetFrameLpcSpectrum(1, m_nCursorSample, m_sectionLevels.data(), nullptr, a.LpcFrameLength,
                                  a.LpcOrder, n, rate / (2.0 * n));
        windowed = a.m_lpcFrame;
    } else if (kind == kSectionWavelet) {
        if (bank.IsBuilt()) {
            // Starts half of the longest kernel before the cursor, so that the kernel is centred
            // on it: 400 samples start 200 earlier. Near the beginning of the sound the start is
            // held at 0.
            const uint32_t half = uint32_t(bank.LongestKernel() / 2);
            bank.Spectrum(a.ChannelView(a.m_nSpectrumChannel),
                          m_nCursorSample > half ? m_nCursorSample - half : 0, m_sectionLevels);
        }
    } else {
        if (synthesis)
            a.GetProcessedSpectrum(m_nCursorSample - std::min(first, m_nCursorSample),
                                   m_sectionLevels.data());
        else
            a.GetFrameSpectrum(m_nCursorSample, m_sectionLevels.data(), nullptr);
        // A copy of the frame for the waveform window. The LPC branch does the same, while the
        // wavelet branch leaves the copy empty.
        windowed = a.m_shortBuffer;
    }
    SectionGeometry g;
    g.width = m_sectionArea->width();
    g.height = m_sectionArea->height();
    g.range = m_nSectionRange;
    g.position = m_nSectionPosition;
    // At least 1, so the section's geometry is never given a top of 0 percent.
    g.topPercent = std::max(1, view->m_waveletSettings.topPercent);
    m_sectionArea->bars = SectionBars(m_sectionLevels, kind, n, g);
    const SectionReadouts r =
        ComputeSectionReadouts(m_sectionLevels, kind, n, g, rate, view->SpectroFMax, view->m_nCursorFrequency,
                               bank.Rate(), view->HideSectionLevels != 0);
    m_nSectionLevel = r.level;
    m_nSectionLow = r.low;
    m_nSectionHigh = r.high;
    m_nSectionCursorFrequency = r.cursor;
    m_editReadouts[0]->setText(QString::asprintf("%u Hz", unsigned(r.low)));
    m_editReadouts[1]->setText(QString::asprintf("%u Hz", unsigned(std::max(0, r.cursor))));
    m_editReadouts[2]->setText(QString::asprintf("%u Hz", unsigned(r.high)));
    m_editReadouts[3]->setText(QString::asprintf("%i dB", r.level));
    // Formants of the frame at the cursor.
    FORMANT f;
    a.GetFormants(m_nCursorSample, f);
    // The member keeps the frequency as it was found. In the display the first three show a
    // negative value as 0, and the fourth shows it with its sign.
    for (int k = 0; k < 4; ++k) {
        m_nSectionFormants[k] = f.Frequency(k);
        m_editFormants[k]->setText(k < 3 ? QString::asprintf("%u Hz", unsigned(std::max(0, f.Frequency(k))))
                                         : QString::asprintf("%i Hz", f.Frequency(k)));
    }
    a.ReleaseAnalysisWindows();
    m_sectionArea->marker = SectionMarkerX(r.cursor, r.low, g, rate);
    // The choice counts from 1 and 0 means none. A chosen formant that was not found in this frame
    // has a frequency of 0 or less and gets no marker.
    const int chosen = m_nSelectedFormant;
    const int chosenFrequency = chosen >= 1 && chosen <= 4 ? m_nSectionFormants[chosen - 1] : 0;
    if (chosenFrequency > 0) {
        m_sectionArea->formantMarker = SectionMarkerX(chosenFrequency, r.low, g, rate);
        m_sectionArea->formantPen = FromColorRef(view->FormantColor[chosen - 1]);
    }
    m_sectionArea->update();

    // What the two windows draw.
    CrossSectionData& d = *m_crossData;
    // The windows read this block whenever they draw, so it is filled completely before
    // RedrawSectionWindows is called.
    d.spectrum = m_sectionLevels;
    d.kind = kind;
    d.cursorFrequency = r.cursor;
    d.rate = rate;
    d.spectroFMin = view->SpectroFMin;
    d.spectroFMax = view->SpectroFMax;
    d.fftSize = int(a.m_nSpectrumSize);
    d.lpcLength = a.LpcFrameLength;
    d.waveletBands = bands;
    // A built bank is asked for its own settings, since they may differ from the view's when those
    // were changed after it was built.
    d.waveletTopPercent = bank.IsBuilt() ? bank.Settings().topPercent : view->m_waveletSettings.topPercent;
    d.windowedFrame = std::move(windowed);
    // The windowed waveform is scaled by the Lens page's amplitude factor.
    const ILensPageLink* lens = Link<ILensPageLink>();
    d.amplitudeFactor = lens ? lens->WaveAmplitudeFactor() : 100;
    d.cursorSample = m_nCursorSample;
    d.selectedFormant = chosenFrequency > 0 ? chosen : 0;
    d.selectedFormantFrequency = chosenFrequency;
    d.selectedFormantColour = chosenFrequency > 0 ? view->FormantColor[chosen - 1] : 0;
    RedrawSectionWindows();
}

// Makes the window the first time it is shown and only hides it afterwards, so the one object and
// its onClosed handler serve until the page is destroyed.
void CPageSpectro::ShowCrossSectionWindow(bool show)
{
    if (!show) {
        if (m_pSpectroWindow)
            m_pSpectroWindow->hide();
        return;
    }
    if (!m_pSpectroWindow) {
        m_pSpectroWindow = new CSpectroWindow(m_crossData, window());
        // When this window is closed, the other goes too and the box is unticked without running
        // its handler. ShowWindowedWaveWindow(false) only hides, so the two handlers do not call
        // each other in turn.
        m_pSpectroWindow->onClosed = [this] {
            m_bCrossSection = 0;
            const QSignalBlocker block(m_checkCrossSection);
            m_checkCrossSection->setChecked(false);
            ShowWindowedWaveWindow(false);
        };
    }
    if (CQuavelonView* view = View()) {
        // Over the top three quarters of the analysis pane.
        const QRect pane(view->mapToGlobal(QPoint(0, 0)), view->size());
        m_pSpectroWindow->setGeometry(pane.x(), pane.y(), pane.width(), pane.height() * 3 / 4);
    }
    m_pSpectroWindow->show();
    m_pSpectroWindow->activateWindow();
    // Drawn explicitly, because RedrawSectionWindows passes over hidden windows and the data may
    // have changed in the meantime.
    m_pSpectroWindow->DrawCrossSection(1);
}

// The same scheme for the windowed waveform: made once, hidden later, and tied to the cross
// section window through its own onClosed.
void CPageSpectro::ShowWindowedWaveWindow(bool show)
{
    if (!show) {
        if (m_pWaveWindow)
            m_pWaveWindow->hide();
        return;
    }
    if (!m_pWaveWindow) {
        m_pWaveWindow = new CWaveWindow(m_crossData, window());
        m_pWaveWindow->onClosed = [this] {
            m_bCrossSection = 0;
            const QSignalBlocker block(m_checkCrossSection);
            m_checkCrossSection->setChecked(false);
            ShowCrossSectionWindow(false);
        };
    }
    if (CQuavelonView* view = View()) {
        // Over the bottom quarter of the analysis pane.
        const QRect pane(view->mapToGlobal(QPoint(0, 0)), view->size());
        // A pane 400 pixels high puts this window 300 down with a height of 100. At 200 it starts
        // 150 down and is 80 high, not 50, and so reaches below the pane.
        m_pWaveWindow->setGeometry(pane.x(), pane.y() + pane.height() * 3 / 4, pane.width(),
                                   std::max(80, pane.height() / 4));
    }
    m_pWaveWindow->show();
    m_pWaveWindow->activateWindow();
    m_pWaveWindow->DrawWindowedWave();
}

// Hidden windows are passed over to save the drawing. The Show functions draw them when they
// appear again.
void CPageSpectro::RedrawSectionWindows()
{
    if (m_pSpectroWindow && m_pSpectroWindow->isVisible())
        m_pSpectroWindow->DrawCrossSection(0);
    if (m_pWaveWindow && m_pWaveWindow->isVisible())
        m_pWaveWindow->DrawWindowedWave();
}

// Takes a snapshot of the scale settings that an alignment changes, in the form ApplyScale puts
// back. Without view or document it returns the default values.
SpectroScaleFields CPageSpectro::CurrentScale() const
{
    SpectroScaleFields f;
    const CQuavelonView* view = View();
    const CQuavelonDoc* doc = Doc();
    if (!view || !doc)
        return f;
    f.FZeroSize = view->FZeroSize;
    f.FZeroPosition = view->FZeroPosition;
    f.FZeroAutomatic = view->FZeroAutomatic;
    f.Size = view->Size;
    f.Position = view->Position;
    f.SpectroFMin = view->SpectroFMin;
    f.SpectroFMax = view->SpectroFMax;
    f.exponent = int(doc->m_audio.m_nSpectrumSizeLog2);
    return f;
}

// Writes a set of scales into view and audio buffer and prepares the analysis for the new frame
// size. False means there was no view or document, or that a loaded sound could not be prepared;
// in the second case the new scales are already stored.
bool CPageSpectro::ApplyScale(const SpectroScaleFields& f, bool enhancementFor8k)
{
    CQuavelonView* view = View();
    CQuavelonDoc* doc = Doc();
    if (!view || !doc)
        return false;
    view->FZeroSize = f.FZeroSize;
    view->FZeroPosition = f.FZeroPosition;
    view->FZeroAutomatic = f.FZeroAutomatic;
    view->Size = f.Size;
    view->Position = f.Position;
    view->SpectroFMin = f.SpectroFMin;
    view->SpectroFMax = f.SpectroFMax;
    CAudioBuffer& a = doc->m_audio;
    // Held to the same 5 to 12 as the bandwidth slider. The size, its exponent and the tracking
    // parameters are all set from this one value so that they agree.
    const int e = std::clamp(f.exponent, 5, 12);
    a.ReleaseAnalysisWindows();
    a.m_nSpectrumSizeLog2 = uint32_t(e);
    a.m_nSpectrumSize = 1u << e;
    TRACKINGSELECTION params;
    // The current parameters are read first and only the fields named below are replaced, so the
    // other tracking settings survive.
    a.GetAnalysisParams(params);
    params.LogNbPointProcess = e;
    params.NbPointProcess = 1 << e;
    if (enhancementFor8k)
        params.ProcessEnhancement = 28;
    a.SetAnalysisParams(params, 0);
    // With no sound loaded there is nothing to prepare, and the new scales alone count as success.
    return a.HasSound() ? a.PrepareFrameAnalysis() != 0 : true;
}

// Switching on saves the present scales and applies aligned ones, and switching off goes back to
// the saved ones. It is reached through the box's toggled signal or called directly with that
// signal blocked.
void CPageSpectro::OnAlignWithFoScale(bool on)
{
    CQuavelonView* view = View();
    CQuavelonDoc* doc = Doc();
    if (!view || !doc)
        return;
    const CAudioBuffer& a = doc->m_audio;
    SpectroScaleFields next;
    if (on) {
        // Saved before aligning, because this is the only record of the scales to return to.
        m_savedScale = CurrentScale();
        next = AlignSpectroWithFoScale(m_savedScale, a.FZeroMax, a.m_nSampleRate);
    } else {
        // The saved Fo and spectrogram scales and frame size come back; size and position stay.
        next = m_savedScale;
        next.Size = view->Size;
        next.Position = view->Position;
        next.FZeroAutomatic = 1;
        view->SecondHarmonic = 0;
    }
    // Both flags are set before the scales are applied, so they hold even if ApplyScale fails.
    // LoadControls needs the page's flag to show the box correctly.
    m_bAlignedWithFoScale = on;
    view->AlignedWithFoScale = on;
    if (!ApplyScale(next, on && a.m_nSampleRate == 8000))
        return;
    LoadControls();
    view->RefreshPane();
}

// Works the alignment out again from the present scales while the view is aligned. It leaves
// m_savedScale alone, so switching off later still returns to the scales from before the
// alignment.
void CPageSpectro::ReapplyFoAlignment()
{
    CQuavelonView* view = View();
    CQuavelonDoc* doc = Doc();
    if (!view || !doc || !view->AlignedWithFoScale)
        return;
    const CAudioBuffer& a = doc->m_audio;
    const SpectroScaleFields next = AlignSpectroWithFoScale(CurrentScale(), a.FZeroMax, a.m_nSampleRate);
    if (!ApplyScale(next, a.m_nSampleRate == 8000))
        return;
    LoadControls();
    view->RefreshPane();
}

// The "Align" button reads the state of the box: ticked, it maps the Fo range onto the spectrogram
// once, and unticked, it brings back the saved scales. Neither case changes the alignment flags.
void CPageSpectro::OnAlignOnce()
{
    CQuavelonView* view = View();
    CQuavelonDoc* doc = Doc();
    if (!view || !doc)
        return;
    const CAudioBuffer& a = doc->m_audio;
    SpectroScaleFields next;
    // Unlike OnAlignWithFoScale, this passes the lower Fo limit as well as the upper one to the
    // calculation.
    if (m_checkAlign->isChecked()) {
        m_savedScale = CurrentScale();
        next = AlignSpectroOnce(m_savedScale, a.FZeroMin, a.FZeroMax, a.m_nSampleRate);
    } else {
        next = m_savedScale;
        next.FZeroAutomatic = view->FZeroAutomatic;
    }
    if (ApplyScale(next, m_checkAlign->isChecked() && a.m_nSampleRate == 8000))
        LoadControls();
    // The pane is repainted even when the scales could not be prepared, because ApplyScale may
    // already have stored them.
    view->RefreshPane();
}

// Called after each typed character. The last one decides: a letter is a command and runs at once,
// with no Enter needed and capital or small letters alike.
void CPageSpectro::OnCommandText(const QString& text)
{
    CQuavelonDoc* doc = Doc();
    if (text.isEmpty() || !doc)
        return;
    const QChar last = text.back();
    // These characters can only belong to the range of the S command, so the text is left in the
    // box until a letter follows.
    if (last.isDigit() || last == QLatin1Char('.') || last == QLatin1Char('-'))
        return;
    switch (last.toUpper().unicode()) {
    case 'G':
        doc->ScrollLeftStep();
        break;
    case 'D':
        doc->ScrollRightStep();
        break;
    case 'P':
        doc->ZoomInStep();
        break;
    case 'M':
        doc->ZoomOutStep();
        break;
    case 'L':
        doc->PlayDisplayedRange();
        break;
    case 'R':
        doc->RedrawActiveFrame();
        break;
    case 'X':
        if (CQuavelonView* view = View())
            view->OnFilePrint();
        break;
    case 'S': {
        // "a-bS": show a..b seconds when b lies after a.
        const QStringList parts = text.chopped(1).split(QLatin1Char('-'));
        // For "1.5-3s" the S is cut off and the parts are 1.5 and 3, so that span is shown.
        // Without exactly two numbers, or with the second not larger, nothing happens but the box
        // is still cleared.
        bool okA = false, okB = false;
        const double a = parts.size() == 2 ? parts[0].toDouble(&okA) : 0.0;
        const double b = parts.size() == 2 ? parts[1].toDouble(&okB) : 0.0;
        if (okA && okB && b > a)
            doc->SetDisplayRangeSeconds(a, b);
        break;
    }
    default:
        break;
    }
    // Any letter ends the entry, known or not, so the next command starts with an empty box.
    m_editCommand->clear();
}

// Chooses between the recording and the synthesis for the section and the pane. The section
// changes at once and the pane after the refresh delay.
void CPageSpectro::SetSynthesisSource(bool synthesis)
{
    m_bSynthesis = synthesis;
    m_bNatural = !synthesis;
    if (CQuavelonView* view = View()) {
        // Both choices set the pane's source, so "Natural" brings the recording's spectrogram back.
        view->SynthesisSpectrogram = synthesis;
        StartRefreshTimer();
    }
    DrawSpectrumSection();
}

// Records the state of a frame and shows or hides its contents. A fold number outside the table is
// ignored.
void CPageSpectro::SetFolded(int fold, bool folded)
{
    if (fold < 0 || fold >= kFoldFrames)
        return;
    m_nFold[fold] = folded;
    // Folds 0, 2, 3 and 4 belong to frames 0, 1, 2 and 3. Fold 1 has no frame here, so its state
    // is recorded and nothing is shown or hidden.
    const int group = fold == 0 ? 0 : fold - 1;
    if (fold == 1 || !m_groups[group])
        return;
    // A folded frame keeps its title only; the frame's check box is its toggle.
    ShowControlsInFrame(this, m_groups[group], m_groups[group], !folded, QIcon());
}

// Opening or folding the display frame also switches the spectrogram and its alignment.
// LoadControls sets the frame with m_bLoading raised and so does not come through here.
void CPageSpectro::OnDisplayFoldToggled(bool open)
{
    CQuavelonView* view = View();
    if (!view || !Doc() || !m_modeGroup)
        return;
    {
        // Blocked because the box's handler would start a refresh of its own. The setting in the
        // view is cleared separately below.
        const QSignalBlocker block(m_checkSecondHarmonic);
        m_checkSecondHarmonic->setChecked(false);
    }
    view->SecondHarmonic = 0;
    if (open) {
        // Unfolded, the display shows a grey spectrogram lined up with the Fo scale. The alignment
        // itself runs (not only its flag), so that the scale the pane labels is the one it draws.
        view->SpectroMode = 1;
        if (auto* grey = m_modeGroup->button(1))
            grey->setChecked(true);
        // The page may still count as aligned while a frequency slider has cleared the view's
        // flag. The flag is then set again and the alignment repeated, which keeps the scales
        // saved earlier.
        if (m_bAlignedWithFoScale) {
            view->AlignedWithFoScale = 1;
            ReapplyFoAlignment();
        } else {
            const QSignalBlocker block(m_checkAlign);
            m_checkAlign->setChecked(true);
            OnAlignWithFoScale(true);
        }
    } else {
        // Folded, the spectrogram is off and no longer aligned: the scales from before the
        // alignment come back.
        if (m_bAlignedWithFoScale) {
            // The box is set quietly and the handler called directly, so that it runs once and its
            // work is finished before the mode changes below.
            const QSignalBlocker block(m_checkAlign);
            m_checkAlign->setChecked(false);
            OnAlignWithFoScale(false);
        }
        view->AlignedWithFoScale = 0;
        view->SpectroMode = 0;
        if (auto* off = m_modeGroup->button(0))
            off->setChecked(true);
    }
    // The alignment calls above may already have repainted, but when folding that was before the
    // mode became 0, so the pane is drawn once more in its final state.
    view->m_bFullRedraw = 1;
    view->RefreshPane();
}

// The phase frequencies and the filters need two channels, so they follow the "2 Chann." setting
// together.
void CPageSpectro::EnablePhaseControls(bool on)
{
    for (int k = 0; k < 2; ++k) {
        m_phaseSliders[k]->setEnabled(on);
        m_phaseCaptions[k]->setEnabled(on);
    }
    m_checkFilters->setEnabled(on);
}

// While the slider moves, only the setting and its caption change. The phase curve and the pane
// wait for the release.
void CPageSpectro::OnPhaseFrequency(int which, int value, bool released)
{
    CQuavelonView* view = View();
    if (m_bLoading || !view)
        return;
    // A reference, so the line below writes directly into the view's setting chosen by the
    // slider's number.
    int& field =
        which == 0 ? view->m_waveletSettings.firstPhaseFreq : view->m_waveletSettings.secondPhaseFreq;
    field = std::max(0, value);
    m_phaseCaptions[which]->setText(QString::asprintf("%u Hz", unsigned(field)));
    if (released) {
        // The inter-channel phase curve of the new frequencies: with "Filters" off, averaged over the
        // takes of a document that has several (an EEG recording's trials).
        view->ComputeChannelPhaseCurve(Doc() && Doc()->m_bStereoFilters != 0);
        view->RefreshPane();
    }
}

// ---------------------------------------------------------------------------------------------
// Formant choice and colours

void CPageSpectro::SetFormantChoice(bool on)
{
    // Switching on starts with the first formant, and switching off clears the choice. The buttons
    // and the section then follow from m_nSelectedFormant.
    m_bFormantChoice = on;
    m_nSelectedFormant = on ? 1 : 0;
    if (m_buttonChoice) {
        const QSignalBlocker block(m_buttonChoice);
        m_buttonChoice->setChecked(on);
    }
    ShowSelectedFormant();
    DrawSpectrumSection();
}

void CPageSpectro::OnFormantChoice(int k, bool shift)
{
    if (k < 0 || k > 3)
        return;
    if (shift) {
        // The click has already flipped the button, so the checks are set again from the unchanged
        // choice before the colour dialog opens.
        ShowSelectedFormant(); // the choice stays
        ChooseFormantColour(k, false);
        return;
    }
    // Stored counting from 1, so that 0 can mean no formant: button index 2 selects F3.
    m_nSelectedFormant = k + 1;
    ShowSelectedFormant();
    DrawSpectrumSection();
}

// Sets the four buttons and the bold type of the readouts from m_nSelectedFormant, with signals
// blocked. The tests for null allow a call before the widgets are made.
void CPageSpectro::ShowSelectedFormant()
{
    for (int k = 0; k < 4; ++k) {
        if (m_buttonFormantChoice[k]) {
            const QSignalBlocker block(m_buttonFormantChoice[k]);
            m_buttonFormantChoice[k]->setChecked(m_nSelectedFormant == k + 1);
        }
        // The chosen formant's readout stands out.
        if (m_editFormants[k]) {
            QFont font = m_editFormants[k]->font();
            font.setBold(m_nSelectedFormant == k + 1);
            m_editFormants[k]->setFont(font);
        }
    }
}

// Asks for a colour starting from the present one, and stores and shows the answer. The result is
// false when there is no view, the index is out of range or the dialog is cancelled, and nothing
// has changed then.
bool CPageSpectro::ChooseFormantColour(int k, bool refresh)
{
    CQuavelonView* view = View();
    if (!view || k < 0 || k > 3 || !m_colorChooser)
        return false;
    const std::optional<QColor> chosen = m_colorChooser(FromColorRef(view->FormantColor[k]));
    if (!chosen || !chosen->isValid())
        return false;
    // Packs the colour with red lowest, the reverse of FromColorRef: red 255, green 128 and blue 0
    // give 0x000080FF.
    view->FormantColor[k] =
        COLORREF(chosen->red()) | (COLORREF(chosen->green()) << 8) | (COLORREF(chosen->blue()) << 16);
    PaintColourSwatch(m_swatches[k], view->FormantColor[k]);
    // The section shows only the chosen formant's line, so another formant's colour does not
    // require it to be redrawn.
    if (m_nSelectedFormant == k + 1)
        DrawSpectrumSection();
    if (refresh)
        RefreshSpectrogram();
    return true;
}

// Shows a colour by changing the palette's window colour, which works for the swatches because
// OnInitDialog lets them fill their own background.
void CPageSpectro::PaintColourSwatch(QWidget* control, uint32_t colour)
{
    // Folded with the LPC frame, the swatch keeps its last colour.
    if (!control || m_nFold[2])
        return;
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, FromColorRef(colour));
    control->setPalette(palette);
    control->update();
}

// After switching off, brings the annotation page's button into line and later leaves this page.
// Without a main frame neither is done.
void CPageSpectro::HandOffAfterOff()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    // The annotation page's spectrogram button shows the spectrogram is off.
    if (CSetupPage* annotation = frame->GetPage(PAGE_ANNOTATION))
        if (auto* button = annotation->findChild<QAbstractButton*>(QStringLiteral("IDC_2247")))
            button->setChecked(false);
    // A moment later the sheet goes back to the page the frame keeps for the return.
    QTimer::singleShot(m_nOffReturnDelayMs, this, [this] {
        // The frame is looked up again because time has passed since the timer was set. If the
        // page has been hidden by then, the user has moved on and the sheet is left alone.
        CMainFrame* f = GetMainFrame();
        if (!f || !isVisible())
            return;
        // Only an index within the sheet that is not this page leads to a change; with any other
        // value this page stays in front.
        const int index = f->m_nSavedPageIndex;
        if (index >= 0 && index < f->GetPageCount() && index != PAGE_SPECTRO)
            f->SetActivePage(index);
    });
}

// Lets other code switch the alignment through the same path as a click on the box. The widgets
// are created first if they do not exist yet.
void CPageSpectro::SetAlignedWithFoScale(bool on)
{
    EnsureCreated();
    // When the state is already right nothing runs, so a second request to switch on cannot
    // replace the saved scales with aligned ones.
    if (!m_checkAlign || m_checkAlign->isChecked() == on)
        return;
    // The check's own handler lines the scales up or gives the saved ones back.
    m_checkAlign->setChecked(on);
}
