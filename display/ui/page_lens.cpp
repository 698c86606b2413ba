/*
 * Shows the sound around one sample as a magnified waveform and as FFT, LPC and wavelet
 * cross-sections, with times and levels as text. The pointer of either pane and the centre bar set
 * LensSample and call UpdateLens, which computes the open sections into m_levels, m_lpc and
 * m_wavelet and asks the displays to repaint. Painting happens later, from that stored state, the
 * document and the view. Controls are found by their IDC_ names, so OnInitDialog must have built
 * them before DoDataExchange loads them. On the waveform display the mouse also inserts, drags and
 * deletes the sound's period marks.
 */
#include "display/ui/page_lens.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/audio_buffer.h"
#include "app/time_format.h"
#include "app/ui/active_panes.h"
#include "app/ui/layer_pointer.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/transfer_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/pane_paint_context.h"
#include "display/ui/analysis_pane.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/scroll_page.h"
#include "app/ui/wave_view.h"
#include "display/lens_math.h"
#include "platform/profile.h"

namespace {
// Builders give a control this name, and Bar, SetField and Fold look it up by it. findChild
// searches below this page only, so another page may use the same numbers.
QString IdName(int id)
{
    return QStringLiteral("IDC_%1").arg(id);
}
// The index is the section number used by ShowMember, Fold and the bodies; reordering one table
// alone would store a section's state under another's key.
const char* const kSectionKeys[5] = {"Value", "Wave", "FFT", "LPC", "Wavelet"};
const char* const kSectionCaptions[5] = {"Values", "Waveform", "FFT cross-section", "LPC cross-section",
                                         "Wavelet cross-section"};

// One sample of a channel as a signed value (8-bit samples are returned unsigned, 0..255).
int SampleValue(const CAudioBuffer& a, const std::vector<uint8_t>* work, uint32_t frame, int channel)
{
    const uint32_t width = a.FrameWidth();
    const uint8_t* bytes = work ? work->data() : a.Samples();
    const size_t size = work ? work->size() : size_t(a.m_nValidFrames) * width;
    // A 16-bit stereo frame of 4 bytes puts channel 1 of frame 10 at 10 * 4 + 1 * 2 = 42. A
    // channel number outside the sound is clamped to the nearest one.
    const size_t at = size_t(frame) * width + size_t(std::clamp<int>(channel, 0, int(a.m_nChannels) - 1)) * a.m_nBytesPerSample;
    // The whole sample must lie inside the data. Anything beyond reads as silence, which is 128
    // for unsigned 8-bit samples and 0 for the signed ones.
    if (!bytes || at + a.m_nBytesPerSample > size)
        return a.m_nBytesPerSample == 1 ? 128 : 0;
    if (a.m_nBytesPerSample == 1)
        return bytes[at];
    // Low byte first; the cast to int16_t restores the sign, so FF FF gives -1. Any width other
    // than one byte is read as two bytes.
    return int16_t(uint16_t(bytes[at]) | uint16_t(bytes[at + 1]) << 8);
}
} // namespace

// A display of the page: black, painted by the page from its state; the waveform display passes its
// mouse to the page's period-mark editing.
class CLensDisplay : public QWidget {
public:
    CLensDisplay(CPageLens* page, int id) : m_page(page), m_id(id)
    {
        setObjectName(IdName(id));
        setMinimumWidth(160);
        setFixedHeight(id == CPageLens::IDC_WAVE_DISPLAY ? 110 : 80);
        // Tracking sends moves with no button held, which the waveform display needs to change the
        // cursor when the pointer passes over a mark.
        setMouseTracking(id == CPageLens::IDC_WAVE_DISPLAY);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        m_page->PaintDisplay(m_id, p, width(), height());
    }
    void mouseMoveEvent(QMouseEvent* e) override { Mouse(0, e); }
    // Kinds handed to WaveMouse: 0 move, 1 press of any button but the right, 2 press of the right
    // one, 3 release.
    void mousePressEvent(QMouseEvent* e) override { Mouse(e->button() == Qt::RightButton ? 2 : 1, e); }
    void mouseReleaseEvent(QMouseEvent* e) override { Mouse(3, e); }

private:
    void Mouse(int kind, QMouseEvent* e)
    {
        if (m_id == CPageLens::IDC_WAVE_DISPLAY)
            m_page->WaveMouse(kind, int(e->position().x()), e->buttons());
    }
    CPageLens* m_page;
    int m_id;
};

CPageLens::CPageLens(QWidget* parent)
    : CSetupPage(PAGE_LENS, QStringLiteral("Lens"), QStringLiteral("lens"), QStringLiteral("PageLens"),
                 parent)
{
}

CPageLens::~CPageLens() = default;

QScrollBar* CPageLens::Bar(int id) const
{
    return findChild<QScrollBar*>(IdName(id));
}

QString CPageLens::FieldText(int id) const
{
    const QLabel* l = findChild<QLabel*>(IdName(id));
    return l ? l->text() : QString();
}

// A missing label is ignored, so a readout for a control that is not built does no harm.
void CPageLens::SetField(int id, const QString& text)
{
    if (QLabel* l = findChild<QLabel*>(IdName(id)))
        l->setText(text);
}

int* CPageLens::ShowMember(int section)
{
    // Same order as kSectionKeys. The clamp sends an index above 4 to ShowWavelet and one below 0
    // to ShowValue.
    int* members[5] = {&ShowValue, &ShowWave, &ShowFft, &ShowLpc, &ShowWavelet};
    return members[std::clamp(section, 0, 4)];
}

// Sets the member, the body and the arrow together. The profile is left alone here and written by
// the toggle's click, so applying stored states on load does not save them again.
void CPageLens::Fold(int section, bool show)
{
    *ShowMember(section) = show ? 1 : 0;
    if (QWidget* body = findChild<QWidget*>(IdName(1093 + section)))
        body->setVisible(show);
    if (auto* toggle = findChild<QToolButton*>(IdName(IDC_FIRST_FOLD + section)))
        toggle->setArrowType(show ? Qt::DownArrow : Qt::RightArrow);
}

void CPageLens::OnInitDialog()
{
    // Read before the controls exist; the Fold calls at the end of this method then put the states
    // on screen.
    for (int i = 0; i < 5; ++i)
        *ShowMember(i) = qv::Profile::GetInt(QStringLiteral("Lens"), QString::fromLatin1(kSectionKeys[i]), *ShowMember(i));

    // The sections are taller than a short sheet: they scroll rather than squeeze.
    QWidget* content = ScrollingPageContent(this);
    auto* top = new QVBoxLayout(content);
    top->setSpacing(4);
    // Labels and bars are made without a parent. They get one when their layout is installed in
    // the page, and findChild sees them only from then on.
    const auto field = [](int id, int minWidth = 70) {
        auto* l = new QLabel;
        l->setObjectName(IdName(id));
        l->setMinimumWidth(minWidth);
        l->setFrameShape(QFrame::StyledPanel);
        return l;
    };
    const auto bar = [this](int id, Qt::Orientation o, int lo, int hi, int line, int pageStep, const char* tip) {
        auto* b = new QScrollBar(o);
        b->setObjectName(IdName(id));
        b->setRange(lo, hi);
        b->setSingleStep(line);
        b->setPageStep(pageStep);
        b->setToolTip(QString::fromUtf8(tip));
        if (o == Qt::Vertical)
            b->setFixedWidth(12);
        else
            b->setFixedHeight(12);
        return b;
    };
    QWidget* bodies[5];
    for (int i = 0; i < 5; ++i) {
        auto* head = new QHBoxLayout;
        auto* toggle = new QToolButton;
        toggle->setObjectName(IdName(IDC_FIRST_FOLD + i));
        toggle->setToolTip(QStringLiteral("Navigation info"));
        toggle->setAutoRaise(true);
        head->addWidget(toggle);
        head->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(QString::fromLatin1(kSectionCaptions[i]))));
        head->addStretch(1);
        top->addLayout(head);
        bodies[i] = new QWidget;
        bodies[i]->setObjectName(IdName(1093 + i));
        top->addWidget(bodies[i]);
        // Fold changes the member first, so WriteInt stores the new state. UpdateLens follows
        // because a closed section is not computed and would open with old values.
        connect(toggle, &QToolButton::clicked, this, [this, i] {
            Fold(i, !*ShowMember(i));
            qv::Profile::WriteInt(QStringLiteral("Lens"), QString::fromLatin1(kSectionKeys[i]), *ShowMember(i));
            UpdateLens();
        });
    }

    // Values.
    {
        auto* g = new QGridLayout(bodies[0]);
        g->setContentsMargins(4, 0, 4, 0);
        const auto row = [&](int r, int c, const char* caption, int id, const char* tip) {
            auto* l = new QLabel(QString::fromUtf8(caption));
            g->addWidget(l, r, c);
            QLabel* f = field(id);
            f->setToolTip(QString::fromUtf8(tip));
            g->addWidget(f, r, c + 1);
            return l;
        };
        row(0, 0, "Time", IDC_TIME, "Time at cursor");
        row(0, 2, "Center", IDC_CENTER, "Center window time");
        row(1, 0, "Left", IDC_LEFT_TIME, "Left window time");
        row(1, 2, "Right", IDC_RIGHT_TIME, "Right window time");
        row(2, 0, "Fo", IDC_FZERO, "Fundamental frequency at cursor");
        QLabel* intensity = row(2, 2, "Intensity", IDC_INTENSITY, "Intensity at cursor");
        // The caption is named because DoDataExchange changes it to "Amplitude" when the document
        // has EEG data loaded.
        intensity->setObjectName(IdName(IDC_INTENSITY_LABEL));
        // Two channels to a line: i = 3 puts the swatch at row 4, column 2 and its field at column
        // 3.
        for (int i = 0; i < 4; ++i) {
            auto* swatch = new QLabel;
            swatch->setObjectName(IdName(2327 + i));
            swatch->setFixedSize(14, 14);
            g->addWidget(swatch, 3 + i / 2, (i % 2) * 2);
            g->addWidget(field(IDC_CHANNEL1 + i), 3 + i / 2, (i % 2) * 2 + 1);
        }
        auto* sideLabel = new QLabel(QStringLiteral("Side"));
        sideLabel->setObjectName(IdName(IDC_SIDE_LABEL));
        auto* side = new QPushButton(QStringLiteral("M"));
        side->setObjectName(IdName(IDC_SIDE));
        side->setToolTip(QStringLiteral("Stereo channel"));
        side->setFixedWidth(32);
        g->addWidget(sideLabel, 5, 0);
        g->addWidget(side, 5, 1, Qt::AlignLeft);
        connect(side, &QPushButton::clicked, this, [this, side, sideLabel] {
            CQuavelonDoc* doc = GetActiveQuavelonDoc();
            if (!doc)
                return;
            // A mono sound has no side to choose, so a click that finds one hides the button and
            // its caption and leaves the channel alone.
            if (doc->m_audio.m_nChannels < 2) {
                side->hide();
                sideLabel->hide();
                return;
            }
            // A non-zero channel goes to 0 and 0 goes to 1, so after a click the value is either 0
            // or 1.
            doc->m_audio.m_nAnalysisChannel = doc->m_audio.m_nAnalysisChannel ? 0 : 1;
            side->setText(doc->m_audio.m_nAnalysisChannel ? QStringLiteral("R") : QStringLiteral("L"));
            UpdateLens();
        });
    }

    // A display with its range bar on the left, its level (or gain) bar on the right and its
    // position bar below.
    const auto displayBlock = [&](QWidget* body, int displayId, QScrollBar* left, QScrollBar* right, QScrollBar* below) {
        auto* g = new QGridLayout(body);
        g->setContentsMargins(4, 0, 4, 0);
        g->setSpacing(2);
        g->addWidget(left, 0, 0);
        g->addWidget(new CLensDisplay(this, displayId), 0, 1);
        g->addWidget(right, 0, 2);
        g->addWidget(below, 1, 1);
        return g;
    };
    const auto radioPair = [this](QGridLayout* g, int row, int natural, int synthe, const char* tip, int* nat, int* syn, int redraw) {
        auto* box = new QHBoxLayout;
        auto* group = new QButtonGroup(this);
        auto* a = new QRadioButton(QStringLiteral("Natural"));
        a->setObjectName(IdName(natural));
        auto* b = new QRadioButton(QStringLiteral("Synthe"));
        b->setObjectName(IdName(synthe));
        b->setToolTip(QString::fromUtf8(tip));
        group->addButton(a);
        group->addButton(b);
        box->addWidget(a);
        box->addWidget(b);
        box->addStretch(1);
        g->addLayout(box, row, 1);
        // The group is exclusive, so choosing either button toggles b, and this one handler keeps
        // both members opposite. nat and syn must outlive the button; the callers pass members of
        // the page.
        connect(b, &QRadioButton::toggled, this, [this, nat, syn](bool on) {
            *syn = on ? 1 : 0;
            *nat = on ? 0 : 1;
            UpdateLens();
        });
        return box;
    };
    // Caption and field pairs, two to a line.
    const auto readouts = [&](QGridLayout* g, int row, std::initializer_list<std::pair<const char*, int>> items) {
        auto* box = new QGridLayout;
        box->setHorizontalSpacing(4);
        box->setVerticalSpacing(2);
        int k = 0;
        // The fifth item, k = 4, lands on row 2 with its caption in column 0 and its field in
        // column 1.
        for (const auto& [caption, id] : items) {
            box->addWidget(new QLabel(QString::fromUtf8(caption)), k / 2, (k % 2) * 2);
            box->addWidget(field(id, 60), k / 2, (k % 2) * 2 + 1);
            ++k;
        }
        box->setColumnStretch(1, 1);
        box->setColumnStretch(3, 1);
        g->addLayout(box, row, 1);
    };

    // Waveform.
    {
        QGridLayout* g = displayBlock(bodies[1], IDC_WAVE_DISPLAY,
                                      bar(IDC_SPAN_BAR, Qt::Vertical, 0, 400, 5, 20, "Adjust window time span"),
                                      bar(IDC_AMPLITUDE_BAR, Qt::Vertical, 0, WaveAmplitudeMax, 5, 20, "Adjust waveform amplitude"),
                                      bar(IDC_CENTER_BAR, Qt::Horizontal, 0, 0, 16, 1, "Adjust window center time position"));
        QHBoxLayout* box = radioPair(g, 2, IDC_NATURAL_WAVE, IDC_SYNTHE_WAVE, "Select synthesized waveform", &NaturalWave, &SyntheWave, IDC_WAVE_DISPLAY);
        auto* lock = new QCheckBox(QStringLiteral("Lock"));
        lock->setObjectName(IdName(IDC_LOCK));
        lock->setToolTip(QStringLiteral("Lock pitch markers for synthesis"));
        box->insertWidget(2, lock);
        connect(lock, &QCheckBox::toggled, this, [this](bool on) { LockMarks = on ? 1 : 0; });
    }
    // FFT, LPC and wavelet.
    {
        QGridLayout* g = displayBlock(bodies[2], IDC_FFT_DISPLAY,
                                      bar(IDC_FFT_RANGE_BAR, Qt::Vertical, 0, 100, 5, 20, "Adjust cross spectrum frequency range"),
                                      bar(IDC_FFT_LEVEL_BAR, Qt::Vertical, 0, FftAmplitudeMax, 5, 20, "Adjust cross spectrum amplitude scale"),
                                      bar(IDC_FFT_START_BAR, Qt::Horizontal, 0, 100, 5, 20, "Adjust cross spectrum frequency maximum value"));
        radioPair(g, 2, IDC_NATURAL_SPECTRUM, IDC_SYNTHE_SPECTRUM, "Select synthesized cross spectrum", &NaturalSpectrum, &SyntheSpectrum, IDC_FFT_DISPLAY);
        readouts(g, 3, {{"From", IDC_FFT_LEFT}, {"To", IDC_FFT_RIGHT}, {"Cursor", IDC_FFT_CURSOR}, {"Level", IDC_FFT_LEVEL},
                        {"Valley", IDC_VALLEY}});
    }
    {
        QGridLayout* g = displayBlock(bodies[3], IDC_LPC_DISPLAY,
                                      bar(IDC_LPC_RANGE_BAR, Qt::Vertical, 0, 100, 5, 20, "Adjust LPC frequency range"),
                                      bar(IDC_LPC_LEVEL_BAR, Qt::Vertical, 0, LpcAmplitudeMax, 5, 20, "Adjust LPC amplitude scale"),
                                      bar(IDC_LPC_START_BAR, Qt::Horizontal, 0, 100, 5, 20, "Adjust LPC frequency maximum value"));
        auto* synthe = new QCheckBox(QStringLiteral("Synthe"));
        synthe->setObjectName(IdName(IDC_SYNTHE_LPC));
        g->addWidget(synthe, 2, 1);
        connect(synthe, &QCheckBox::toggled, this, [this](bool on) {
            SyntheLpc = on ? 1 : 0;
            UpdateLens();
        });
        readouts(g, 3, {{"From", IDC_LPC_LEFT}, {"To", IDC_LPC_RIGHT}, {"Cursor", IDC_LPC_CURSOR}, {"Level", IDC_LPC_LEVEL},
                        {"F1", IDC_F1}, {"F2", IDC_F2}, {"F3", IDC_F3}, {"F4", IDC_F4}});
    }
    {
        QGridLayout* g = displayBlock(bodies[4], IDC_WAVELET_DISPLAY,
                                      bar(IDC_WAVELET_RANGE_BAR, Qt::Vertical, 0, 100, 5, 20, "Adjust wavelet frequency range"),
                                      bar(IDC_WAVELET_LEVEL_BAR, Qt::Vertical, 0, WaveletAmplitudeMax, 5, 20, "Adjust wavelet amplitude scale"),
                                      bar(IDC_WAVELET_START_BAR, Qt::Horizontal, 0, 100, 5, 20, "Adjust wavelet frequency maximum value"));
        auto* synthe = new QCheckBox(QStringLiteral("Synthe"));
        synthe->setObjectName(IdName(IDC_SYNTHE_WAVELET));
        g->addWidget(synthe, 2, 1);
        connect(synthe, &QCheckBox::toggled, this, [this](bool on) {
            SyntheWavelet = on ? 1 : 0;
            UpdateLens();
        });
        readouts(g, 3, {{"From", IDC_WAVELET_LEFT}, {"To", IDC_WAVELET_RIGHT}, {"Cursor", IDC_WAVELET_CURSOR}, {"Level", IDC_WAVELET_LEVEL}});
    }
    top->addStretch(1);

    // The bars write their member at once and redraw their display.
    const auto bind = [this](int id, int CPageLens::*member, bool inverted, bool times) {
        // Bar(id) is not checked for null, so bind must come after the blocks that create the
        // bars.
        connect(Bar(id), &QScrollBar::valueChanged, this, [this, id, member, inverted, times](int v) {
            // A vertical bar has 0 at its top, so the amplitude bar is inverted: pushed right up
            // it gives WaveAmplitudeMax.
            this->*member = inverted ? WaveAmplitudeMax - v : v;
            // The bar reaches 0, but the span is kept at 1 or more, and this is settled before the
            // times and displays use it.
            if (id == IDC_SPAN_BAR)
                WaveSpan = std::max(1, v);
            if (times)
                ShowLensTimes(uint32_t(LensSample), 0);
            UpdateLens();
        });
    };
    bind(IDC_SPAN_BAR, &CPageLens::WaveSpan, false, true);
    bind(IDC_AMPLITUDE_BAR, &CPageLens::WaveAmplitude, true, false);
    bind(IDC_FFT_RANGE_BAR, &CPageLens::FftRange, false, false);
    bind(IDC_LPC_RANGE_BAR, &CPageLens::LpcRange, false, false);
    bind(IDC_WAVELET_RANGE_BAR, &CPageLens::WaveletRange, false, false);
    bind(IDC_FFT_LEVEL_BAR, &CPageLens::FftAmplitude, false, false);
    bind(IDC_LPC_LEVEL_BAR, &CPageLens::LpcAmplitude, false, false);
    bind(IDC_WAVELET_LEVEL_BAR, &CPageLens::WaveletAmplitude, false, false);
    bind(IDC_FFT_START_BAR, &CPageLens::FftStart, false, false);
    bind(IDC_LPC_START_BAR, &CPageLens::LpcStart, false, false);
    bind(IDC_WAVELET_START_BAR, &CPageLens::WaveletStart, false, false);
    // Moves the lens without the pointer. The curve readouts change only when the sample falls on
    // a screen column of the pane; the times and displays follow in any case.
    connect(Bar(IDC_CENTER_BAR), &QScrollBar::valueChanged, this, [this](int v) {
        LensSample = v;
        ShowLensTimes(uint32_t(v), 0);
        if (CQuavelonView* view = GetActiveAnalysisView()) {
            const int column = view->SampleToPixel(uint32_t(v));
            if (column >= 0 && size_t(column) < view->ScreenColumns().size())
                ShowCursorReadouts(view->ScreenColumns()[size_t(column)]);
        }
        UpdateLens();
    });
    for (int i = 0; i < 5; ++i)
        Fold(i, *ShowMember(i));
}

bool CPageLens::DoDataExchange(bool save)
{
    CQuavelonView* view = GetActiveAnalysisView();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    // Nothing needs saving, since the bars and buttons write their members at once. Loading needs
    // both a pane and a document; without them the controls keep their state.
    if (save || !view || !doc)
        return true;
    LensSample = 0;
    LensChannel = 0;
    // A mark grabbed in another window's sound is not one of this sound's marks.
    DraggedPeriodMark = -1;
    const uint32_t frames = doc->m_audio.m_nValidFrames;
    // The blocker keeps the range and value changes from reaching the bound handlers, which would
    // write the members back and redraw for each bar.
    const auto set = [this](int id, int lo, int hi, int value) {
        QScrollBar* b = Bar(id);
        const QSignalBlocker block(b);
        b->setRange(lo, hi);
        b->setValue(value);
    };
    set(IDC_CENTER_BAR, 0, int(std::min<uint32_t>(frames, INT32_MAX)), 0);
    set(IDC_SPAN_BAR, 0, 400, WaveSpan);
    set(IDC_AMPLITUDE_BAR, 0, WaveAmplitudeMax, WaveAmplitudeMax - WaveAmplitude);
    // A page step is 1/32 of the sound, so 320000 frames move by 10000; a very short sound still
    // moves by 1.
    Bar(IDC_CENTER_BAR)->setPageStep(int(std::max<uint32_t>(1, frames / 32)));
    // Taken from the pane at every load. The upper end of its bar grows with it, since a value
    // above 100 would otherwise be clamped.
    WaveletRange = view->SpectroFMax;
    set(IDC_FFT_RANGE_BAR, 0, 100, FftRange);
    set(IDC_LPC_RANGE_BAR, 0, 100, LpcRange);
    set(IDC_WAVELET_RANGE_BAR, 0, std::max(100, WaveletRange), WaveletRange);
    set(IDC_FFT_LEVEL_BAR, 0, FftAmplitudeMax, FftAmplitude);
    set(IDC_LPC_LEVEL_BAR, 0, LpcAmplitudeMax, LpcAmplitude);
    set(IDC_WAVELET_LEVEL_BAR, 0, WaveletAmplitudeMax, WaveletAmplitude);
    set(IDC_FFT_START_BAR, 0, 100, FftStart);
    set(IDC_LPC_START_BAR, 0, 100, LpcStart);
    set(IDC_WAVELET_START_BAR, 0, 100, WaveletStart);
    const auto check = [this](int id, int on) {
        if (auto* b = findChild<QAbstractButton*>(IdName(id))) {
            const QSignalBlocker block(b);
            b->setChecked(on != 0);
        }
    };
    check(IDC_NATURAL_WAVE, NaturalWave);
    check(IDC_SYNTHE_WAVE, SyntheWave);
    check(IDC_NATURAL_SPECTRUM, NaturalSpectrum);
    check(IDC_SYNTHE_SPECTRUM, SyntheSpectrum);
    check(IDC_SYNTHE_LPC, SyntheLpc);
    check(IDC_LOCK, LockMarks);
    if (auto* l = findChild<QLabel*>(IdName(IDC_INTENSITY_LABEL)))
        l->setText(doc->m_bEegLoaded ? QStringLiteral("Amplitude") : QStringLiteral("Intensity"));
    auto* side = findChild<QPushButton*>(IdName(IDC_SIDE));
    auto* sideLabel = findChild<QLabel*>(IdName(IDC_SIDE_LABEL));
    const bool stereo = doc->m_audio.m_nChannels > 1;
    side->setVisible(stereo);
    sideLabel->setVisible(stereo);
    side->setText(!stereo ? QStringLiteral("M") : doc->m_audio.m_nAnalysisChannel ? QStringLiteral("R") : QStringLiteral("L"));
    for (int i = 0; i < 4; ++i)
        if (auto* swatch = findChild<QLabel*>(IdName(2327 + i))) {
            const COLORREF c = view->SubglottalColor[i];
            swatch->setStyleSheet(QStringLiteral("background-color: rgb(%1,%2,%3);").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF));
        }
    for (int i = 0; i < 5; ++i)
        Fold(i, *ShowMember(i));
    ShowLensTimes(0, 0);
    UpdateLens();
    return true;
}

void CPageLens::OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event)
{
    if (event.ctrl())
        return; // Ctrl freezes the lens
    if (event.shift() && event.pos.y() == LastPointerY)
        return; // Shift pins the time: only a move up or down reads again
    LastPointerY = event.pos.y();
    // 2 stands for no layer channel under the pointer, which makes UpdateLens fall back to the
    // document's analysis channel.
    PointerChannel = 2;
    LensSample = int(std::min<uint32_t>(view.m_nCursorSample, INT32_MAX));
    // From pane x to screen column: with a left margin of 40 and a scroll offset of 100, x = 60
    // gives column 120.
    const auto column = [&view](int x) { return x - view.LeftMargin() + view.ScrollOffset(); };
    const auto inside = [&view](int c) {
        // The column must exist in the array and be shown at present; the test guards the indexing
        // below. Outside it the texts stay as they are, but the displays still follow the cursor
        // sample.
        return c >= 0 && size_t(c) < view.ScreenColumns().size() && c < view.ShownColumnCount();
    };
    if (const int c = column(event.pos.x()); inside(c)) {
        // Both stay 0 without a selection, which sends the code to the cursor readouts.
        int begin = 0, end = 0;
        if (view.HasPaneSelection())
            view.PixelsToSamples(view.m_rcSelection, begin, end);
        // Ordering the edges makes the differences read right minus left, whichever way the
        // rectangle was drawn.
        const int left = column(std::min(view.m_rcSelection.left(), view.m_rcSelection.right()));
        const int right = column(std::max(view.m_rcSelection.left(), view.m_rcSelection.right()));
        if (end != begin && inside(left) && inside(right)) {
            ShowSelectionReadouts(view.ScreenColumns()[size_t(left)], view.ScreenColumns()[size_t(right)]);
        } else {
            ShowLensTimes(view.m_nCursorSample, 0);
            ShowCursorReadouts(view.ScreenColumns()[size_t(c)]);
        }
    }
    UpdateLens();
}

// Follows the layer pane's pointer as OnAnalysisPointer follows the analysis pane's, but writes
// the times and not the curve readouts. Every path returns false, including the one that moves the
// lens.
bool CPageLens::OnLayerMouseMove(CWaveView& view, const PaneMouseEvent& event)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || event.ctrl() || !IsCreated())
        return false;
    if (event.shift() && event.pos.y() == LastPointerY)
        return false;
    LastPointerY = event.pos.y();
    int64_t sample = 0;
    if (!LayerPointerSample(view, event, doc->m_audio.m_nChannels, sample, PointerChannel))
        return false;
    LensSample = int(std::clamp<int64_t>(sample, 0, INT32_MAX));
    // The Load/Save page's section start: the times count from the start of the file.
    int64_t section = 0;
    // Only the shown times are shifted: a section starting at 3 s in a 16000 Hz sound adds 48000
    // to them, while LensSample keeps counting within the loaded samples.
    if (ITransferPaneLink* transfer = GetMainFrame() ? Link<ITransferPaneLink>() : nullptr)
        section = int64_t(transfer->SectionStartSeconds()) * doc->m_audio.m_nSampleRate;
    ShowLensTimes(uint32_t(std::clamp<int64_t>(sample + section, 0, UINT32_MAX)), 0);
    UpdateLens();
    return false;
}

void CPageLens::ShowLensTimes(uint32_t sample, uint32_t offset)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !IsCreated())
        return;
    const uint32_t rate = doc->m_audio.m_nSampleRate;
    const auto text = [rate](uint32_t s) { return CQuavelonDocFormats::ShowCursorTime(s, rate, 0, false); };
    QWidget* display = findChild<QWidget*>(IdName(IDC_WAVE_DISPLAY));
    uint32_t left = 0, right = 0;
    // The window's edges depend on the display's width as well as on the span; if the display is
    // not found, a width of 0 is passed. Time and Center both show the given sample.
    LensWindowEdges(sample, offset, WaveSpan, display ? display->width() : 0, doc->m_audio.m_nValidFrames, left, right);
    SetField(IDC_TIME, text(sample));
    SetField(IDC_CENTER, text(sample));
    SetField(IDC_LEFT_TIME, text(left));
    SetField(IDC_RIGHT_TIME, text(right));
}

void CPageLens::ShowCursorReadouts(SCREENCOLUMN c)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    CWaveView* layers = GetActiveLayerView();
    if (!doc || !view || !IsCreated())
        return;
    const bool semitones = layers && layers->m_bScaleSemitone;
    if (doc->m_bEegLoaded) {
        SetField(IDC_INTENSITY, QString::asprintf("%.03f \u00b5V", -c.ColumnChannelValue));
    } else {
        const uint32_t channel = doc->m_audio.m_nAnalysisChannel;
        // A channel above 1 has no column values here, so the two fields keep their old text.
        if (channel <= 1) {
            SetField(IDC_FZERO, LensFoText(channel == 0 ? c.ColumnFZero : c.ColumnFZero2, semitones));
            SetField(IDC_INTENSITY, QStringLiteral("%1 dB").arg(channel == 0 ? c.ColumnIntensity : c.ColumnIntensity2));
        }
    }
    const ExtraChannelSet& extra = view->ExtraChannels();
    for (int i = 0; i < ExtraChannelSet::kChannels; ++i) {
        const ExtraChannelData& d = extra.channel[i];
        // Units per code: codes 0..1000 standing for 0..10 give 0.01, so a code of 250 shows as
        // 2.50. Equal end codes would mean a division by zero, so the scale is then 1.
        const double scale = d.highCode != d.lowCode ? (d.high - d.low) / double(d.highCode - d.lowCode) : 1.0;
        SetField(IDC_CHANNEL1 + i, QString::asprintf("%1.2f ", c.ColumnChannels[i] * scale) + d.unit);
    }
}

void CPageLens::ShowSelectionReadouts(const SCREENCOLUMN& a, const SCREENCOLUMN& b)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    CWaveView* layers = GetActiveLayerView();
    if (!doc || !view || !IsCreated())
        return;
    const bool semitones = layers && layers->m_bScaleSemitone;
    const uint32_t channel = doc->m_audio.m_nAnalysisChannel;
    if (channel <= 1) {
        // Right edge minus left: a rise from 200 to 250 gives 50, and a falling curve gives a
        // negative number.
        const int d = channel == 0 ? b.ColumnFZero - a.ColumnFZero : b.ColumnFZero2 - a.ColumnFZero2;
        SetField(IDC_FZERO, LensFoDifferenceText(d, semitones, int(channel)));
        SetField(IDC_INTENSITY, QStringLiteral("%1 dB").arg(channel == 0 ? b.ColumnIntensity - a.ColumnIntensity
                                                                           : b.ColumnIntensity2 - a.ColumnIntensity2));
    }
    const ExtraChannelSet& extra = view->ExtraChannels();
    for (int i = 0; i < ExtraChannelSet::kChannels; ++i) {
        const ExtraChannelData& d = extra.channel[i];
        const double scale = d.highCode != d.lowCode ? (d.high - d.low) / double(d.highCode - d.lowCode) : 1.0;
        SetField(IDC_CHANNEL1 + i, QString::asprintf("%1.2f ", scale * (b.ColumnChannels[i] - a.ColumnChannels[i])) + d.unit);
    }
    int begin = 0, end = 0;
    view->PixelsToSamples(view->m_rcSelection, begin, end);
    SetField(IDC_TIME, CQuavelonDocFormats::ShowCursorTime(uint32_t(std::abs(end - begin)), doc->m_audio.m_nSampleRate, 0, false));
    // Comes after the dB text because both go to the same field and the microvolts must win.
    if (doc->m_bEegLoaded)
        SetField(IDC_INTENSITY, QString::asprintf("%i \u00b5V", int(b.ColumnChannelValue - a.ColumnChannelValue)));
}

void CPageLens::UpdateLens()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    if (!doc || !view || !IsCreated())
        return;
    CAudioBuffer& a = doc->m_audio;
    // The channel under the layer pane's pointer, else the document's current one.
    LensChannel = PointerChannel <= 1 && a.m_nChannels > 1 ? PointerChannel
                  : a.m_nAnalysisChannel > 1                 ? 0
                                                            : int(a.m_nAnalysisChannel);
    // The rate is a divisor below, so a rate of 0 is raised to 1.
    const uint32_t rate = std::max<uint32_t>(1, a.m_nSampleRate);
    const uint32_t sample = uint32_t(std::max(0, LensSample));
    // Closed sections are skipped, which spares their analysis on each pointer move.
    if (ShowWave)
        DrawWaveLens();
    const int fc = view->m_nCursorFrequency;
    if (ShowFft && a.m_nValidFrames > 0) {
        const int N = int(a.m_nSpectrumSize);
        std::vector<int16_t> levels(size_t(std::max(2, N)), 0);
        if (a.PrepareFrameAnalysis()) {
            int first = 0, last = 0;
            view->GetDisplayRange(first, last);
            // The processed spectrum counts from the start of the displayed range: with first =
            // 2000, sample 5000 becomes 3000, and a sample before the range becomes 0.
            if (SyntheSpectrum)
                a.GetProcessedSpectrum(sample - std::min<uint32_t>(uint32_t(std::max(0, first)), sample), levels.data());
            else
                a.GetFrameSpectrum(sample, levels.data(), nullptr);
            // Pairs with a successful PrepareFrameAnalysis, whichever spectrum was read.
            a.ReleaseAnalysisWindows();
        }
        m_levels = levels;
        // Percent of half the rate: at 44100 Hz a start of 10 gives 2205 Hz, and a range of 50
        // adds 11025, so "To" shows 13230 Hz.
        const int f0 = int(int64_t(FftStart) * rate / 200);
        SetField(IDC_FFT_LEFT, QStringLiteral("%1 Hz").arg(f0));
        SetField(IDC_FFT_CURSOR, QStringLiteral("%1 Hz").arg(fc));
        SetField(IDC_VALLEY, QString::number(a.GetSpectralValleyDepth(int(sample))));
        SetField(IDC_FFT_RIGHT, QStringLiteral("%1 Hz").arg(f0 + int(int64_t(FftRange) * rate / 200)));
        // With N = 1024 at 16000 Hz, 1000 Hz falls in bin 64. Bins from N / 2 up are not read and
        // leave the level empty.
        const int64_t bin = int64_t(fc) * N / rate;
        SetField(IDC_FFT_LEVEL, bin >= 0 && bin < N / 2 ? QStringLiteral("%1 dB").arg(levels[size_t(bin)]) : QString());
    }
    if (ShowLpc && a.m_nValidFrames > 0) {
        m_lpc.assign(512, 0);
        if (SyntheLpc) {
            int first = 0, last = 0;
            view->GetDisplayRange(first, last);
            a.GetProcessedLpcSpectrum(sample - std::min<uint32_t>(uint32_t(std::max(0, first)), sample), m_lpc.data(), nullptr,
                                      a.LpcFrameLength, a.LpcOrder, 512, rate / 1024.0);
        } else {
            a.GetFrameLpcSpectrum(1, sample, m_lpc.data(), nullptr, a.LpcFrameLength, a.LpcOrder, 512, rate / 1024.0);
        }
        FORMANT f;
        a.GetFormants(sample, f);
        const int f0 = int(int64_t(LpcStart) * rate / 200);
        SetField(IDC_LPC_LEFT, QStringLiteral("%1 Hz").arg(f0));
        SetField(IDC_LPC_CURSOR, QStringLiteral("%1 Hz").arg(fc));
        SetField(IDC_LPC_RIGHT, QStringLiteral("%1 Hz").arg(f0 + int(int64_t(LpcRange) * rate / 200)));
        const int64_t k = int64_t(fc) * 512 / rate;
        SetField(IDC_LPC_LEVEL, k >= 0 && k < 256 ? QStringLiteral("%1 dB").arg(m_lpc[size_t(k)]) : QString());
        SetField(IDC_F1, QStringLiteral("%1 Hz").arg(f.f1));
        SetField(IDC_F2, QStringLiteral("%1 Hz").arg(f.f2));
        SetField(IDC_F3, QStringLiteral("%1 Hz").arg(f.f3));
        SetField(IDC_F4, QStringLiteral("%1 Hz").arg(f.f4));
    }
    if (ShowWavelet && a.m_nValidFrames > 0) {
        CWaveletBank& bank = view->m_waveletBank;
        m_wavelet.clear();
        // The bank belongs to the view and is reused while its rate and settings match; otherwise
        // it is built again. If the build fails, m_wavelet stays empty and no curve is painted.
        if ((bank.IsBuilt() && bank.Rate() == rate && bank.Settings() == view->m_waveletSettings) ||
            bank.Build(rate, view->m_waveletSettings)) {
            if (bank.Bands() >= 2) {
                m_wavelet.assign(size_t(bank.Bands()), 0);
                // Moves the start back by half a kernel so that the sample sits in its middle: a
                // length of 801 turns sample 5000 into 4600. A sample nearer the beginning than
                // that starts at 0.
                const uint32_t half = uint32_t(bank.KernelLength(1) / 2);
                bank.Spectrum(a.ChannelView(uint32_t(LensChannel)), sample > half ? sample - half : 0, m_wavelet);
            }
        }
        const int top = bank.IsBuilt() ? bank.TopFrequency() : 0;
        const int f0 = int(int64_t(WaveletStart) * rate / 200);
        SetField(IDC_WAVELET_LEFT, QStringLiteral("%1 Hz").arg(f0));
        SetField(IDC_WAVELET_CURSOR, QStringLiteral("%1 Hz").arg(fc));
        SetField(IDC_WAVELET_RIGHT, QStringLiteral("%1 Hz").arg(f0 + int(int64_t(WaveletRange) * rate / 200)));
        // A bank whose top frequency is 0 has no band for the cursor: no level is shown.
        const int band = LensWaveletBandOfFrequency(fc, int(m_wavelet.size()), top);
        SetField(IDC_WAVELET_LEVEL, band >= 0 ? QStringLiteral("%1 dB").arg(m_wavelet[size_t(band)]) : QString());
    }
    // update() only queues a repaint, so the results must already be in the members. The waveform
    // display is not in the list because DrawWaveLens asks for its repaint.
    for (int id : {IDC_FFT_DISPLAY, IDC_LPC_DISPLAY, IDC_WAVELET_DISPLAY})
        if (QWidget* w = findChild<QWidget*>(IdName(id)))
            w->update();
}

void CPageLens::DrawWaveLens()
{
    LastDrawnSample = LensSample;
    // The centre bar follows a lens moved by the pointer. Its handler must not run for this, since
    // it would rewrite the times and call UpdateLens again.
    if (QScrollBar* b = Bar(IDC_CENTER_BAR)) {
        const QSignalBlocker block(b);
        b->setValue(LensSample);
    }
    if (QWidget* w = findChild<QWidget*>(IdName(IDC_WAVE_DISPLAY)))
        w->update();
}

void CPageLens::PaintDisplay(int id, QPainter& painter, int w, int h)
{
    // PaintWave and PaintSpectrum use the document and the view without checks and rely on this
    // test; when either is absent the display stays black.
    if (!GetActiveQuavelonDoc() || !GetActiveAnalysisView())
        return;
    if (id == IDC_WAVE_DISPLAY)
        PaintWave(painter, w, h);
    else
        PaintSpectrum(id, painter, w, h);
}

void CPageLens::PaintWave(QPainter& painter, int w, int h)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    const CAudioBuffer& a = doc->m_audio;
    if (a.m_nValidFrames == 0)
        return;
    // The synthesized buffer is used only when it is chosen and filled; otherwise the sound itself
    // is drawn.
    const std::vector<uint8_t>* work = SyntheWave && !a.m_workBuffer.empty() ? &a.m_workBuffer : nullptr;
    uint32_t o = uint32_t(std::max(0, LensSample));
    if (work) {
        int first = 0, last = 0;
        view->GetDisplayRange(first, last);
        // The work buffer is read as beginning at the first displayed sample, so the lens position
        // is made relative to it, stopping at 0.
        o -= std::min<uint32_t>(o, uint32_t(std::max(0, first)));
    }
    const uint32_t frames = work ? uint32_t(work->size() / std::max<uint32_t>(1, a.FrameWidth())) : a.m_nValidFrames;
    const uint32_t start = LensWindowStart(o, WaveSpan, w);
    const bool eightBit = a.m_nBytesPerSample == 1;
    const int middle = h / 2;
    const auto y = [&](uint32_t s) {
        return middle + LensSampleOffset(SampleValue(a, work, s, LensChannel), eightBit, WaveAmplitude, WaveAmplitudeMax);
    };
    painter.setPen(QPen(QColor(255, 255, 0), 1));
    // Each column joins its first sample to that of the next column. When both are the same
    // sample, or the data ends there, a dot is drawn.
    for (int i = 0; i < w; ++i) {
        const int64_t s0 = start + LensColumnFirst(i, WaveSpan);
        const int64_t s1 = start + LensColumnFirst(i + 1, WaveSpan);
        if (s0 >= frames)
            break;
        const int y0 = y(uint32_t(s0));
        if (s1 >= frames || s1 == s0)
            painter.drawPoint(i, y0);
        else
            painter.drawLine(i, y0, i + 1, y(uint32_t(s1)));
    }
    // Mark positions count in the sound's own samples, so the marks are left out over the work
    // buffer.
    if (!work) {
        const int64_t end = start + LensSpanSamples(WaveSpan, w);
        // Needs the marks sorted: the search finds the first one after start without a walk
        // through the earlier marks, and the loop ends at the window's end.
        auto it = std::upper_bound(a.m_periodMarks.begin(), a.m_periodMarks.end(), int32_t(std::min<int64_t>(start, INT32_MAX)));
        painter.setPen(QPen(QColor(0, 255, 255), 1));
        for (; it != a.m_periodMarks.end() && *it < end; ++it) {
            const int x = int(LensMarkColumn(*it, start, WaveSpan));
            painter.drawLine(x, middle - 100, x, middle + 100);
        }
    }
    painter.setPen(QPen(Qt::white, 1));
    // Worked out from o and not taken as w / 2, so the line stays on the lens sample wherever the
    // window starts.
    const int centre = int(LensMarkColumn(o, start, WaveSpan));
    painter.drawLine(centre, 0, centre, h);
}

namespace {
// The pane's extra colour `n`; the default ones for a pane of another kind.
QColor ExtraColour(const CQuavelonView* view, int n)
{
    // COLORREF values with red in the low byte: magenta, cyan and green in turn.
    static const COLORREF defaults[3] = {0xFF00FF, 0xFFFF00, 0x00FF00};
    const auto* pane = dynamic_cast<const CAnalysisPane*>(view);
    return ColorRefToQColor(pane ? pane->SpectroExtraColor[n] : defaults[n]);
}
} // namespace

void CPageLens::PaintSpectrum(int id, QPainter& painter, int w, int h)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    const uint32_t rate = std::max<uint32_t>(1, doc->m_audio.m_nSampleRate);
    const std::vector<int16_t>* levels = nullptr;
    // base is the height of a level of 0 above the bottom edge; the wavelet display lowers it from
    // half to a third.
    int range = 0, start = 0, limit = 0, base = h / 2;
    QColor colour;
    int bins = 0;
    if (id == IDC_FFT_DISPLAY) {
        levels = &m_levels;
        bins = int(m_levels.size());
        limit = bins / 2;
        range = FftRange;
        start = FftStart;
        colour = ExtraColour(view, 0);
    } else if (id == IDC_LPC_DISPLAY) {
        levels = &m_lpc;
        bins = 512;
        limit = 256;
        range = LpcRange;
        start = LpcStart;
        colour = ExtraColour(view, 1);
    } else {
        levels = &m_wavelet;
        bins = int(m_wavelet.size());
        limit = bins;
        range = WaveletRange;
        start = WaveletStart;
        base = h / 3;
        colour = ExtraColour(view, 2);
    }
    if (!levels || levels->empty())
        return;
    painter.setPen(QPen(colour, 1));
    const int scale = std::max(1, view->m_waveletSettings.topPercent);
    for (int i = 0; i < w; ++i) {
        const int k = id == IDC_WAVELET_DISPLAY ? LensWaveletBand(i, w, range, start, bins, scale)
                                               : LensSpectrumBin(i, w, range, start, bins);
        if (k < 0 || k >= limit || size_t(k) >= levels->size())
            break;
        // With h = 80 and base = 40, a level of 20 draws the line from the bottom up to y = 20.
        painter.drawLine(i, h, i, h - base - (*levels)[size_t(k)]);
    }
    // The pane's cursor frequency.
    const int64_t f0 = int64_t(start) * rate / 200;
    // A range of 0 is raised to 1 because span is the divisor on the next line.
    const int64_t span = int64_t(std::max(1, range)) * rate;
    // At 16000 Hz a range of 50 covers 4000 Hz, so over 160 pixels with f0 = 0 a cursor at 2000 Hz
    // is drawn at x = 80.
    const int64_t x = (int64_t(view->m_nCursorFrequency) - f0) * w * 200 / span;
    if (x > 0 && x < w) {
        painter.setPen(QPen(Qt::white, 2));
        painter.drawLine(int(x), 0, int(x), h);
    }
}

void CPageLens::WaveMouse(int kind, int x, Qt::MouseButtons buttons)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    QWidget* display = findChild<QWidget*>(IdName(IDC_WAVE_DISPLAY));
    // The marks belong to the sound itself, so they cannot be edited while the synthesized wave is
    // chosen.
    if (!doc || !display || SyntheWave)
        return;
    CAudioBuffer& a = doc->m_audio;
    // The same start as PaintWave computes for this width, so the pointer meets the marks where
    // they are drawn.
    const uint32_t start = LensWindowStart(uint32_t(std::max(0, LensSample)), WaveSpan, display->width());
    if (kind == 3) {
        DraggedPeriodMark = -1;
        return;
    }
    if (kind == 0) {
        // The marks may have changed since the index was taken, hence the size test before it is
        // used.
        if (DraggedPeriodMark >= 0 && (buttons & Qt::LeftButton) && size_t(DraggedPeriodMark) < a.m_periodMarks.size()) {
            // The mark follows the pointer but stops short of its neighbours: the marks stay sorted,
            // and the index held is still the dragged mark's.
            const int64_t sample = LensDraggedMarkSample(a.m_periodMarks, size_t(DraggedPeriodMark),
                                                         LensColumnSample(x, start, WaveSpan), a.m_nValidFrames);
            // A negative sample is not stored, and an unchanged one costs no redraw.
            if (sample >= 0 && sample != a.m_periodMarks[size_t(DraggedPeriodMark)]) {
                a.m_periodMarks[size_t(DraggedPeriodMark)] = int32_t(sample);
                DrawWaveLens();
            }
            return;
        }
        // A move without a drag already keeps the index of the mark under the pointer, or -1, and
        // the cursor shape tells the user which it is.
        DraggedPeriodMark = LensMarkUnder(a.m_periodMarks, start, WaveSpan, x);
        display->setCursor(DraggedPeriodMark >= 0 ? Qt::SizeHorCursor : Qt::ArrowCursor);
        return;
    }
    const int under = LensMarkUnder(a.m_periodMarks, start, WaveSpan, x);
    if (kind == 1 && under < 0) {
        // The new mark is not grabbed here. While the left button stays down, the next move looks
        // for a mark under the pointer, and once it finds this one the following moves drag it.
        display->setCursor(Qt::SizeHorCursor);
        a.InsertPeriodMark(int(LensColumnSample(x, start, WaveSpan)));
        DrawWaveLens();
    } else if (kind == 1) {
        DraggedPeriodMark = under;
    } else if (kind == 2 && under >= 0) {
        // Deleting shifts the indices of the later marks, so the held index is dropped.
        a.DeletePeriodMark(under);
        DraggedPeriodMark = -1;
        DrawWaveLens();
    }
}
