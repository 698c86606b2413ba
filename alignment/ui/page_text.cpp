// The Text page: its controls in three folding groups ("Create text on screen", "Automatic
// segmentation", "Navigate through LIMIT sections"), its entry and exit, the text window, the font,
// style, colour and split-mode choices, and the band-pass settings kept in the profile section "Text".
#include "alignment/ui/page_text.h"
#include "alignment/ui/character_map.h"
#include "alignment/ui/tts_align_command.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>

#include "alignment/band_minima.h"
#include "app/ui/active_panes.h"
#include "app/ui/links/annotation_link.h"
#include "app/ui/links/statistics_link.h"
#include "app/ui/links/stress_group_link.h"
#include "app/ui/links/transfer_link.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/show_controls.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/speech_voices.h"

namespace {
// This section holds the page's own settings. The resolution and the pause gap are not under it:
// they are read from and written to the section "Synthesis", which other users of the alignment
// share, so a key moved between the two sections would lose its kept value.
const QString kSection = QStringLiteral("Text");
// The entries of the size list. The list's handler turns the text of the chosen entry back into a
// number for lfHeight, so the entries must stay plain integers.
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72, 96, 112, 128, 144};

// A COLORREF keeps red in the lowest byte, then green, then blue, the reverse of the usual RRGGBB
// notation. For example 0x00FF8040 gives red 0x40 = 64, green 0x80 = 128 and blue 0xFF = 255.
QColor FromColorRef(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The inverse of FromColorRef: red 64, green 128 and blue 255 are packed into 0x00FF8040. The top
// byte stays zero and the alpha of the QColor is dropped, so a colour passed through both
// functions comes back opaque.
COLORREF ToColorRef(const QColor& c)
{
    return COLORREF(c.red()) | (COLORREF(c.green()) << 8) | (COLORREF(c.blue()) << 16);
}
} // namespace

// The base class handles the release first, so that the cursor and the selection are final when
// the signal reaches the page, whose OnTextWindowReleased works from them. Releases of the other
// buttons raise no signal.
void CTextEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QTextEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit leftButtonReleased();
}

CPageText::CPageText(QWidget* parent)
    : CSetupPage(PAGE_TEXT, QStringLiteral("Text"), QStringLiteral("text"), QStringLiteral("PageText"),
                 parent)
{
    // The font is set here rather than in OnInitDialog because BuildControls already needs it: it
    // looks the face name up in the font list and draws the preview with it.
    m_logFont.lfFaceName = DefaultFaceName();
    m_logFont.lfHeight = 36;
}

CPageText::~CPageText() = default;

// Gives the name of a family that exists on this system. The wanted face is returned when it is
// installed; otherwise the font matching of Qt decides and the name of the family it falls back to
// is returned.
QString CPageText::DefaultFaceName()
{
    const QString wanted = QStringLiteral("Arial Unicode MS");
    if (QFontDatabase::families().contains(wanted))
        return wanted;
    // QFont keeps the requested name even when no such font exists; QFontInfo reports the family
    // really used, which is the name that can be found in the font list.
    return QFontInfo(QFont(wanted)).family();
}

// Keeps the lower limit at least 1000 Hz below the upper one and rounds it down to a multiple of
// 100. With maxFreq 4000, position 2750 gives 2700, and position 3560 is first cut to 3000.
// Rounding down can only widen the distance to maxFreq.
int CPageText::ClampBandPassMin(int position, int maxFreq)
{
    return std::min(position, maxFreq - 1000) / 100 * 100;
}

// The counterpart for the upper limit: at least 1000 Hz above the lower one, rounded down to a
// multiple of 100. With minFreq 500, position 6480 gives 6400 and position 900 is raised to 1500.
// Because the rounding goes down, the full 1000 Hz distance depends on minFreq being a multiple of
// 100, as ClampBandPassMin leaves it.
int CPageText::ClampBandPassMax(int position, int minFreq)
{
    return std::max(position, minFreq + 1000) / 100 * 100;
}

// The length in whole milliseconds of a window of 2^logPoints samples, for the slider labels. At
// 44100 Hz, logPoints 8 gives 256 * 1000 / 44100 = 5 after truncation.
int CPageText::WindowMilliseconds(int logPoints, int rate)
{
    // A rate of zero would divide by zero, and a negative or very large exponent is no valid shift
    // here; such input gives the smallest label value, 1.
    if (rate <= 0 || logPoints < 0 || logPoints > 30)
        return 1;
    // The product is formed in 64 bits, since 2^30 * 1000 does not fit an int. Short windows would
    // truncate to 0, for example 32 samples at 44100 Hz, and are shown as 1 ms.
    return std::max(1, int((int64_t(1) << logPoints) * 1000 / rate));
}

// The order matters: the profile values are read first because BuildControls sets the sliders, the
// fold buttons and the labels from these fields, and ReadSegmentationTiming comes last because it
// fills spin boxes that exist only after the build.
void CPageText::OnInitDialog()
{
    m_bGroupMode = 0;
    m_bLockPosition = 0;
    m_nLockedPosition = 50;
    m_nTextLayer = qv::Profile::GetInt(kSection, QStringLiteral("TextLayer"), 0);
    m_nBandPassMinFreq = qv::Profile::GetInt(kSection, QStringLiteral("BandPassMinFreq"), 500);
    m_nBandPassMaxFreq = qv::Profile::GetInt(kSection, QStringLiteral("BandPassMaxFreq"), 8000);
    // The limits 5 and 14 are the range of the two window sliders, so a kept value outside it
    // cannot disagree with what the slider is able to show.
    m_nSourceLogNbPoint = std::clamp(qv::Profile::GetInt(kSection, QStringLiteral("SourceLogBandPassNbPoint"), 8), 5, 14);
    m_nTargetLogNbPoint = std::clamp(qv::Profile::GetInt(kSection, QStringLiteral("TargetLogBandPassNbPoint"), 8), 5, 14);
    // The point counts are derived from the exponents and must change with them: 8 means 256
    // points, 14 means 16384. The slider handlers keep each pair together in the same way.
    m_nSourceNbPoint = 1 << m_nSourceLogNbPoint;
    m_nTargetNbPoint = 1 << m_nTargetLogNbPoint;
    m_bSegmentationExpanded = qv::Profile::GetInt(kSection, QStringLiteral("Segmentation"), 0);
    m_bScreenExpanded = qv::Profile::GetInt(kSection, QStringLiteral("Screen"), 0);
    m_bNavigateExpanded = qv::Profile::GetInt(kSection, QStringLiteral("Navigate"), 0);
    // The segmentation's resolution and pause gap as last kept (the page reads them again on entry).
    BuildControls();
    ReadSegmentationTiming();
}

// Reads the two timing values into the fields and, once the spin boxes exist, into them as well.
// It runs after the build and again on entry to the page, because another user of the section
// "Synthesis" may have changed the values in between.
void CPageText::ReadSegmentationTiming()
{
    // The clamp limits here and for the pause gap repeat the ranges given to the spin boxes in
    // BuildControls. If one range is changed, the other must follow, or field and box would hold
    // different numbers.
    m_nResolution = std::clamp(
        qv::Profile::GetInt(QStringLiteral("Synthesis"), QStringLiteral("Resolution"), 10), 2, 200);
    m_nPauseGap = std::clamp(
        qv::Profile::GetInt(QStringLiteral("Synthesis"), QStringLiteral("PauseGap"), 100), 50, 1000);
    if (m_resolutionSpin && m_pauseGapSpin) {
        // Without the blockers, setValue would run the valueChanged handlers, which write the
        // values just read back to the profile.
        const QSignalBlocker b1(m_resolutionSpin), b2(m_pauseGapSpin);
        m_resolutionSpin->setValue(m_nResolution);
        m_pauseGapSpin->setValue(m_nPauseGap);
    }
}

// Builds the whole page in one pass: a scroll area holding three frames, each below a button that
// folds it. Start values are mostly given to controls before their signals are connected, so that
// building does not run the handlers. The grid row numbers, not the order of the code, decide
// where a control appears.
void CPageText::BuildControls()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    layout->setSpacing(4);
    // Makes a push button with its control id and an optional tooltip. The texts are narrow
    // strings read as UTF-8 and converted during the call, so the caller may pass a temporary
    // buffer.
    auto button = [](QWidget* parent, int id, const char* caption, const char* tip = nullptr) {
        return Named(new QPushButton(QString::fromUtf8(caption), parent), id, tip ? QString::fromUtf8(tip) : QString());
    };
    // Ties a fold button and its frame to the field that remembers whether the group is open. The
    // flag is a pointer to a member of the page, so one loop can serve the three groups.
    struct Group {
        int frame, toggle;
        const char* caption;
        int* flag;
        const char* key;
    };
    // The order of the rows is also the index into frames: 0 is filled as the text group, 1 as the
    // segmentation group and 2 is handed to BuildSectionControls. Reordering the rows without
    // those uses would put controls under the wrong heading.
    const Group groups[] = {
        {2568, 2566, "Create text on screen", &m_bScreenExpanded, "Screen"},
        {2567, 2565, "Automatic segmentation", &m_bSegmentationExpanded, "Segmentation"},
        {2570, 2569, "Navigate through LIMIT sections", &m_bNavigateExpanded, "Navigate"},
    };
    QWidget* frames[3] = {};
    for (int g = 0; g < 3; ++g)
        frames[g] = Named(new QWidget(content), groups[g].frame);

    // Create text on screen.
    {
        QWidget* f = frames[0];
        auto* grid = new QGridLayout(f);
        grid->setContentsMargins(4, 2, 4, 2);
        auto* load = button(f, IDC_LOAD, "Load", "Load text file");
        auto* clear = button(f, IDC_CLEAR, "Clear", "Clear text window");
        connect(load, &QPushButton::clicked, this, [this] { OnLoadText(); });
        connect(clear, &QPushButton::clicked, this, [this] {
            m_strSavedText.clear();
            m_strWindowText.clear();
        });
        grid->addWidget(load, 0, 0);
        grid->addWidget(clear, 0, 1);

        grid->addWidget(Named(new QLabel(QStringLiteral("Font"), f), 2621), 1, 0);
        m_fontList = Named(new QComboBox(f), IDC_FONT, QStringLiteral("Select font"));
        QStringList families = QFontDatabase::families();
        families.sort(Qt::CaseInsensitive);
        families.removeDuplicates();
        m_fontList->addItems(families);
        const int face = m_fontList->findText(m_logFont.lfFaceName);
        m_fontList->setCurrentIndex(std::max(face, 0));
        // Connected after the first entry is chosen, so that filling the list does not overwrite
        // the face name set in the constructor.
        connect(m_fontList, &QComboBox::currentTextChanged, this, [this](const QString& name) {
            // The name is cut to the length allowed for a face name in the LOGFONT structure.
            m_logFont.lfFaceName = name.left(LOGFONTW::kFaceNameLength);
            InvalidatePreview();
        });
        grid->addWidget(m_fontList, 1, 1, 1, 3);

        grid->addWidget(new QLabel(QStringLiteral("Size"), f), 2, 0);
        m_sizeList = Named(new QComboBox(f), IDC_SIZE, QStringLiteral("Select font size"));
        for (int size : kSizes)
            m_sizeList->addItem(QString::number(size));
        m_sizeList->setCurrentIndex(11);
        connect(m_sizeList, &QComboBox::currentTextChanged, this, [this](const QString& size) {
            m_logFont.lfHeight = size.toInt();
            InvalidatePreview();
        });
        grid->addWidget(m_sizeList, 2, 1);
        auto* smaller = button(f, IDC_SMALLER, "-", "Smaller text on screen (Ctrl: by 32)");
        auto* larger = button(f, IDC_LARGER, "+", "Larger text on screen (Ctrl: by 32)");
        connect(smaller, &QPushButton::clicked, this, [this] { OnResizeItems(false); });
        connect(larger, &QPushButton::clicked, this, [this] { OnResizeItems(true); });
        grid->addWidget(smaller, 2, 2);
        grid->addWidget(larger, 2, 3);

        // Makes one of the three style buttons. They share a handler that reads all three states,
        // so the members m_bold, m_italic and m_underline must be assigned before one of the
        // buttons is toggled; nothing may check a button between these calls.
        auto style = [&](int id, const char* caption, const char* tip) {
            auto* b = button(f, id, caption, tip);
            b->setCheckable(true);
            connect(b, &QPushButton::toggled, this, [this] {
                // 700 and 400 are the usual weights for bold and normal; InvalidatePreview tests
                // for 700 or more.
                m_logFont.lfWeight = m_bold->isChecked() ? 700 : 400;
                m_logFont.lfItalic = m_italic->isChecked() ? 1 : 0;
                m_logFont.lfUnderline = m_underline->isChecked() ? 1 : 0;
                InvalidatePreview();
            });
            return b;
        };
        m_bold = style(IDC_BOLD, "B", "Select bold style");
        m_italic = style(IDC_ITALIC, "I", "Select italic style");
        m_underline = style(IDC_UNDERLINE, "U", "Select underlined style");
        grid->addWidget(m_bold, 3, 0);
        grid->addWidget(m_italic, 3, 1);
        grid->addWidget(m_underline, 3, 2);
        auto* align = button(f, IDC_ALIGN, "Align", "Align text on screen");
        connect(align, &QPushButton::clicked, this, [this] { OnAlignItems(); });
        grid->addWidget(align, 3, 3);

        grid->addWidget(new QLabel(QStringLiteral("On position"), f), 4, 0);
        m_positionSpin = Named(new QSpinBox(f), IDC_POSITION, QStringLiteral("Adjust locked horizontal text position"));
        m_positionSpin->setRange(0, 100);
        m_positionSpin->setValue(m_nLockedPosition);
        // A new position goes to two places: the page field, for locked placement, and the active
        // pane, if there is one. Position 50 gives the pane the placement value 47.
        connect(m_positionSpin, &QSpinBox::valueChanged, this, [this](int v) {
            m_nLockedPosition = v;
            // The active pane's placement value is the one the next item placed on it gets.
            if (CQuavelonView* view = GetActiveAnalysisView())
                view->m_nTextPlacement = v - 3;
        });
        grid->addWidget(m_positionSpin, 4, 1);
        m_lockCheck = button(f, IDC_LOCK_POSITION, "Lock", "Lock text horizontal position");
        m_lockCheck->setCheckable(true);
        connect(m_lockCheck, &QPushButton::toggled, this, [this](bool on) { m_bLockPosition = on ? 1 : 0; });
        grid->addWidget(m_lockCheck, 4, 2);
        grid->addWidget(new QLabel(QStringLiteral("Nb Playback"), f), 5, 0);
        m_playbackSpin = Named(new QSpinBox(f), IDC_NB_PLAYBACK, QStringLiteral("Set number of playback to display text"));
        m_playbackSpin->setRange(0, 8);
        connect(m_playbackSpin, &QSpinBox::valueChanged, this, [this](int v) { m_nNbPlayback = v; });
        grid->addWidget(m_playbackSpin, 5, 1);
        grid->addWidget(new QLabel(QStringLiteral("Ctrl to release"), f), 5, 2, 1, 2);

        // Colours: the four slots; Shift changes a slot's colour.
        m_colorGroup = new QButtonGroup(f);
        const char* const captions[] = {"R", "1", "2", "3"};
        const int swatchIds[] = {1254, 1257, 1259, 1261};
        for (int s = 0; s < 4; ++s) {
            // The four colour buttons have consecutive control ids starting at
            // IDC_BOOKMARK_COLOR_R. The tooltip's byte array is a temporary that lives until the
            // end of this statement, which is long enough because the helper converts it at once.
            auto* radio = button(f, IDC_BOOKMARK_COLOR_R + s, captions[s],
                                 QStringLiteral("Select color %1 (Shift to change)").arg(s + 1).toUtf8().constData());
            radio->setCheckable(true);
            // The group id is the slot number, the index shared by the colours, the swatches and
            // m_nColorSlot.
            m_colorGroup->addButton(radio, s);
            m_swatches[size_t(s)] = Named(new QLabel(f), swatchIds[s]);
            m_swatches[size_t(s)]->setFixedSize(18, 18);
            grid->addWidget(radio, 6, s);
            grid->addWidget(m_swatches[size_t(s)], 7, s, Qt::AlignHCenter);
        }
        // The slot must be between 0 and 3, since the group knows no other id and the result is
        // used without a test.
        m_colorGroup->button(m_nColorSlot)->setChecked(true);
        // The signal idClicked comes from clicks and not from setChecked, so restoring the checked
        // slot in DoDataExchange neither opens the colour dialog nor changes the current colour.
        connect(m_colorGroup, &QButtonGroup::idClicked, this, [this](int slot) {
            if (QApplication::keyboardModifiers() & Qt::ShiftModifier) {
                const QColor chosen = QColorDialog::getColor(FromColorRef(m_crSlot[size_t(slot)]), this);
                // A cancelled dialog returns an invalid colour. The slot then keeps its colour,
                // but it still becomes the current one below.
                if (chosen.isValid())
                    m_crSlot[size_t(slot)] = ToColorRef(chosen);
            }
            m_crCurrent = m_crSlot[size_t(slot)];
            m_nColorSlot = slot;
            UpdateSwatches();
            InvalidatePreview();
        });

        auto* editAll = button(f, IDC_EDIT_ALL, "Edit all", "Select all text");
        auto* create = button(f, IDC_CREATE, "Create", "Create text from selected section in text window");
        auto* edit = button(f, IDC_EDIT, "Edit", "Edit selected text");
        auto* del = button(f, IDC_DELETE, "Delete", "Delete selected text");
        connect(editAll, &QPushButton::clicked, this, [this] { OnEditAll(); });
        connect(create, &QPushButton::clicked, this, [this] { PrepareTextItem(m_pendingItem); });
        connect(edit, &QPushButton::clicked, this, [this] { OnEditItem(); });
        connect(del, &QPushButton::clicked, this, [this] { DeleteTextItem(); });
        grid->addWidget(editAll, 8, 0);
        grid->addWidget(create, 8, 1);
        grid->addWidget(edit, 8, 2);
        grid->addWidget(del, 8, 3);

        m_modeGroup = new QButtonGroup(f);
        auto* character = Named(new QRadioButton(QStringLiteral("Character"), f), IDC_CHARACTER_MODE,
                                QStringLiteral("One item per character"));
        auto* word = Named(new QRadioButton(QStringLiteral("Word"), f), IDC_WORD_MODE, QStringLiteral("Select word"));
        auto* group = Named(new QRadioButton(QStringLiteral("Group"), f), IDC_GROUP_MODE,
                            QStringLiteral("Define text as one block"));
        // The control ids serve as group ids, so the handler below and DoDataExchange can use the
        // IDC constants directly.
        m_modeGroup->addButton(character, IDC_CHARACTER_MODE);
        m_modeGroup->addButton(word, IDC_WORD_MODE);
        m_modeGroup->addButton(group, IDC_GROUP_MODE);
        word->setChecked(true);
        // Two flags hold three modes: character 1/0, group 0/1, and word is both at 0. Setting
        // both on each click keeps them from being 1 together.
        connect(m_modeGroup, &QButtonGroup::idClicked, this, [this](int id) {
            m_bCharacterMode = id == IDC_CHARACTER_MODE ? 1 : 0;
            m_bGroupMode = id == IDC_GROUP_MODE ? 1 : 0;
        });
        auto* modeRow = new QHBoxLayout;
        modeRow->addWidget(character);
        modeRow->addWidget(word);
        modeRow->addWidget(group);
        grid->addLayout(modeRow, 9, 0, 1, 4);
        grid->addWidget(new QLabel(QStringLiteral("Select text and drag it in analysis  window"), f), 10, 0, 1, 4);

        // Input: the text window or one block of the character map.
        m_inputGroup = new QButtonGroup(f);
        auto* inputRow = new QHBoxLayout;
        const struct {
            int id;
            const char* caption;
            const char* tip;
        } inputs[] = {{IDC_INPUT_TEXT, "Text", "Type the text in the text window"},
                      {IDC_INPUT_C0, "C0", "Character map, codes 1 to 128"},
                      {IDC_INPUT_C1, "C1", "Character map, codes 129 to 256"}};
        for (const auto& input : inputs) {
            auto* radio = Named(new QRadioButton(QString::fromUtf8(input.caption), f), input.id,
                                QString::fromUtf8(input.tip));
            m_inputGroup->addButton(radio, input.id);
            inputRow->addWidget(radio);
        }
        m_inputGroup->button(IDC_INPUT_TEXT)->setChecked(true);
        // The three choices are reduced to the two arguments of SetInputMode: Text is mode 0, C0
        // is mode 1 with block 0 and C1 is mode 1 with block 1.
        connect(m_inputGroup, &QButtonGroup::idClicked, this,
                [this](int id) { SetInputMode(id == IDC_INPUT_TEXT ? 0 : 1, id == IDC_INPUT_C1 ? 1 : 0); });
        grid->addLayout(inputRow, 18, 0, 1, 4);

        // The curve new items are attached to, and the placement of selected items on the Fo curve.
        grid->addWidget(new QLabel(QStringLiteral("Attach text to:"), f), 19, 0, 1, 4);
        m_curveGroup = new QButtonGroup(f);
        // Each row joins a control id with the curve type it stands for. The type becomes the
        // group id, so a click delivers the value for m_nCurveType without a further table.
        const struct {
            int id, type;
            const char* caption;
        } curves[] = {{1062, TEXTCURVE_SCREEN, "Screen"},
                      {1065, TEXTCURVE_SPECTRO, "Spectro"},
                      {1066, TEXTCURVE_WAVEFORM, "Wave"},
                      {1063, TEXTCURVE_FZERO, "Fo"},
                      {1064, TEXTCURVE_INTENSITY, "Intensity"}};
        auto* curveRow = new QGridLayout;
        int cell = 0;
        for (const auto& curve : curves) {
            auto* radio = Named(new QRadioButton(QString::fromUtf8(curve.caption), f), curve.id);
            m_curveGroup->addButton(radio, curve.type);
            // Three buttons to a row: cells 0 to 2 fill the first row, cells 3 and 4 the first two
            // columns of the second.
            curveRow->addWidget(radio, cell / 3, cell % 3);
            ++cell;
        }
        // Here m_nCurveType must be one of the five types of the table, because the button is used
        // without a test; DoDataExchange does test it.
        m_curveGroup->button(m_nCurveType)->setChecked(true);
        connect(m_curveGroup, &QButtonGroup::idClicked, this, [this](int type) { m_nCurveType = type; });
        grid->addLayout(curveRow, 20, 0, 1, 4);
        auto* foUp = button(f, IDC_FZERO_UP, "Up", "Set the selected text on the Fo curve, above it");
        auto* foDown = button(f, IDC_FZERO_DOWN, "Dn", "Set the selected text on the Fo curve, below it");
        connect(foUp, &QPushButton::clicked, this, [this] { OnPlaceOnFZeroCurve(0); });
        connect(foDown, &QPushButton::clicked, this, [this] { OnPlaceOnFZeroCurve(1); });
        grid->addWidget(foUp, 21, 0, 1, 2);
        grid->addWidget(foDown, 21, 2, 1, 2);

        m_preview = Named(new QLabel(f), IDC_PREVIEW);
        m_preview->setMinimumHeight(36);
        m_preview->setStyleSheet(QStringLiteral("background: black;"));
        grid->addWidget(m_preview, 11, 0, 1, 4);
        m_textEdit = Named(new CTextEdit(f), IDC_TEXT_WINDOW, QStringLiteral("Select text in window"));
        // Pasted text arrives without its formatting; the font and colour of an item come from the
        // page's own choices.
        m_textEdit->setAcceptRichText(false);
        m_textEdit->setMinimumHeight(110);
        connect(m_textEdit, &CTextEdit::leftButtonReleased, this, [this] { OnTextWindowReleased(); });
        // Keeps m_strCurrentText equal to the window's content. OnCharacterClicked appends to that
        // string, so a character from the map continues a text that was typed or loaded.
        connect(m_textEdit, &QTextEdit::textChanged, this, [this] {
            m_strCurrentText = m_textEdit->toPlainText();
            InvalidatePreview();
        });
        // The preview shows the selection when there is one, so it has to follow changes of the
        // selection as well as changes of the text.
        connect(m_textEdit, &QTextEdit::selectionChanged, this, [this] { InvalidatePreview(); });
        grid->addWidget(m_textEdit, 12, 0, 1, 4);
        // The character map takes the text window's place while a block is chosen.
        m_charMap = Named(new CCharacterMap(f), IDC_CHARACTER_MAP,
                          QStringLiteral("Click a character to add it to the text"));
        // The map lies in the same grid cell as the text window, row 12. Exactly one of the two
        // should be visible, which SetInputMode sees to; the map starts hidden to match the Text
        // choice.
        m_charMap->hide();
        connect(m_charMap, &CCharacterMap::characterClicked, this,
                [this](QChar c) { OnCharacterClicked(c); });
        grid->addWidget(m_charMap, 12, 0, 1, 4);
        grid->addWidget(new QLabel(QStringLiteral("Control key down to select text "), f), 13, 0, 1, 4);

        grid->addWidget(Named(new QLabel(QStringLiteral("Transfer layer text"), f), 1086), 14, 0, 1, 4);
        m_layerList = Named(new QComboBox(f), IDC_LAYER, QStringLiteral("Select layer"));
        // The signal activated reports choices by the user, so clearing and refilling the list in
        // FillLayerLists does not disturb m_nLayer.
        connect(m_layerList, &QComboBox::activated, this, [this](int index) { m_nLayer = index; });
        grid->addWidget(m_layerList, 15, 0, 1, 2);
        auto* up = button(f, IDC_UP, "Text from layer to screen", "Move text in selected layer on screen");
        auto* down = button(f, IDC_DOWN, "Text from screen to layer", "Make the layer's segments of its text items");
        connect(up, &QPushButton::clicked, this, [this] { OnLayerToScreen(); });
        connect(down, &QPushButton::clicked, this, [this] { OnScreenToLayer(); });
        grid->addWidget(up, 16, 0, 1, 4);
        grid->addWidget(down, 17, 0, 1, 4);
    }

    // Automatic segmentation: the band-pass limits, the window lengths and the text layer.
    {
        QWidget* f = frames[1];
        auto* grid = new QGridLayout(f);
        grid->setContentsMargins(4, 2, 4, 2);
        // Makes a horizontal slider with its range already set; values given later are limited to
        // that range by Qt.
        auto slider = [f](int id, int low, int high, int tick, const char* tip) {
            auto* s = Named(new QSlider(Qt::Horizontal, f), id, QString::fromUtf8(tip));
            s->setRange(low, high);
            s->setTickInterval(tick);
            s->setTickPosition(QSlider::TicksBelow);
            return s;
        };
        // The highest frequency offered is 8000 Hz or half the lower of the two sampling rates,
        // whichever is less, since a sound holds nothing above half its rate. Rates of 44100 and
        // 22050 give 11025 and so 8000; 44100 and 11025 give 5512.
        const int ceiling = std::min(m_nSourceRate / 2, m_nTargetRate / 2) >= 8000
                                ? 8000
                                : std::min(m_nSourceRate / 2, m_nTargetRate / 2);
        m_minFreqLabel = Named(new QLabel(f), IDC_MIN_FREQ_LABEL);
        m_maxFreqLabel = Named(new QLabel(f), IDC_MAX_FREQ_LABEL);
        m_minFreq = slider(IDC_MIN_FREQ, 300, ceiling - 1000, 500, "Select low bandwidth boundary");
        m_maxFreq = slider(IDC_MAX_FREQ, 500, ceiling, 500, "Select high bandwidth boundary");
        m_minFreq->setValue(m_nBandPassMinFreq);
        m_maxFreq->setValue(m_nBandPassMaxFreq);
        // The field takes the clamped value and the handle is put back on it, so a drag cannot
        // bring the limits closer than 1000 Hz. Clamping a value already clamped changes nothing,
        // so a repeated signal caused by setValue during the drag ends at once.
        connect(m_minFreq, &QSlider::sliderMoved, this, [this](int position) {
            m_nBandPassMinFreq = ClampBandPassMin(position, m_nBandPassMaxFreq);
            m_minFreq->setValue(m_nBandPassMinFreq);
            UpdateFrequencyLabels();
        });
        // The same for the upper limit, held against the current lower one. Each handler moves its
        // own slider and leaves the other limit where it is.
        connect(m_maxFreq, &QSlider::sliderMoved, this, [this](int position) {
            m_nBandPassMaxFreq = ClampBandPassMax(position, m_nBandPassMinFreq);
            m_maxFreq->setValue(m_nBandPassMaxFreq);
            UpdateFrequencyLabels();
        });
        grid->addWidget(m_minFreqLabel, 0, 0);
        grid->addWidget(m_minFreq, 0, 1, 1, 2);
        grid->addWidget(m_maxFreqLabel, 1, 0);
        grid->addWidget(m_maxFreq, 1, 1, 1, 2);
        m_sourceLabel = Named(new QLabel(f), IDC_SOURCE_LABEL);
        m_targetLabel = Named(new QLabel(f), IDC_TARGET_LABEL);
        m_sourceSlider = slider(IDC_SOURCE_LENGTH, 5, 14, 1, "Source analysis window");
        m_targetSlider = slider(IDC_TARGET_LENGTH, 5, 14, 1, "Target analysis window");
        m_sourceSlider->setValue(m_nSourceLogNbPoint);
        m_targetSlider->setValue(m_nTargetLogNbPoint);
        // The slider works on the exponent, so one step doubles or halves the window: 8 is 256
        // points, 9 is 512. The label shows the result in milliseconds at the source rate.
        connect(m_sourceSlider, &QSlider::valueChanged, this, [this](int v) {
            m_nSourceLogNbPoint = v;
            m_nSourceNbPoint = 1 << v;
            UpdateFrequencyLabels();
        });
        connect(m_targetSlider, &QSlider::valueChanged, this, [this](int v) {
            m_nTargetLogNbPoint = v;
            m_nTargetNbPoint = 1 << v;
            UpdateFrequencyLabels();
        });
        grid->addWidget(m_sourceLabel, 2, 0);
        grid->addWidget(m_sourceSlider, 2, 1, 1, 2);
        grid->addWidget(m_targetLabel, 3, 0);
        grid->addWidget(m_targetSlider, 3, 1, 1, 2);
        grid->addWidget(Named(new QLabel(QStringLiteral("Text"), f), 2244), 4, 0);
        m_textLayerList = Named(new QComboBox(f), IDC_TEXT_LAYER, QStringLiteral("The text layer to segment"));
        // The list shows only the layers in view: each entry carries its layer number.
        connect(m_textLayerList, &QComboBox::activated, this, [this](int index) {
            // The index in the list is not the layer number: with layers 0, 2 and 5 in view, index
            // 1 stands for layer 2. The number is therefore taken from the entry's data.
            const QVariant layer = m_textLayerList->itemData(index);
            if (layer.isValid())
                m_nTextLayer = layer.toInt();
        });
        grid->addWidget(m_textLayerList, 4, 1, 1, 2);
        // The alignment's resolution and pause gap, shared with the other users of the alignment
        // through the profile section "Synthesis".
        auto spin = [f](int id, int low, int high, const char* tip) {
            // Setting the range already moves the box from 0 to the lower limit. That happens
            // before the handlers are connected, so the limit is not written to the profile as if
            // the user had chosen it.
            auto* box = Named(new QSpinBox(f), id, QString::fromUtf8(tip));
            box->setRange(low, high);
            box->setSuffix(QStringLiteral(" ms"));
            return box;
        };
        m_resolutionSpin = spin(IDC_RESOLUTION, 2, 200, "Select segmentation resolution");
        m_pauseGapSpin = spin(IDC_PAUSE_GAP, 50, 1000, "Select pause duration");
        // Each change is written to the profile at once, so the other users of the section find it
        // without this page being left.
        connect(m_resolutionSpin, &QSpinBox::valueChanged, this, [this](int v) {
            m_nResolution = v;
            qv::Profile::WriteInt(QStringLiteral("Synthesis"), QStringLiteral("Resolution"), v);
        });
        connect(m_pauseGapSpin, &QSpinBox::valueChanged, this, [this](int v) {
            m_nPauseGap = v;
            qv::Profile::WriteInt(QStringLiteral("Synthesis"), QStringLiteral("PauseGap"), v);
        });
        auto* spins = new QHBoxLayout;
        spins->addWidget(new QLabel(QStringLiteral("Resolution"), f));
        spins->addWidget(m_resolutionSpin);
        spins->addWidget(new QLabel(QStringLiteral("Pause"), f));
        spins->addWidget(m_pauseGapSpin);
        grid->addLayout(spins, 8, 0, 1, 3);
        // The voice that speaks the text: the document's voice.
        m_voiceList = Named(new QComboBox(f), IDC_VOICE, QStringLiteral("Voice of the synthesis"));
        // The document keeps the position in the list, not a name. The list must therefore stay in
        // the order of ListSpeechVoices, as DoDataExchange fills it.
        connect(m_voiceList, &QComboBox::activated, this, [](int index) {
            if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
                doc->m_audio.m_nLanguageIndex = index;
        });
        grid->addWidget(new QLabel(QStringLiteral("Voice"), f), 9, 0);
        grid->addWidget(m_voiceList, 9, 1, 1, 2);
        // Block playback of the analysis pane's selection, slowed while "Slow" is on.
        auto* playBlock = button(f, 1659, "Play", "Play the selected block");
        m_slowCheck = Named(new QCheckBox(QStringLiteral("Slow"), f), 1663,
                            QStringLiteral("Slow playback of the block"));
        m_slowSlider = slider(1661, 15, 200, 10, "Slow playback speed");
        m_slowLabel = Named(new QLabel(f), 1660);
        connect(playBlock, &QPushButton::clicked, this, [this] { OnPlayBlock(); });
        // The choice belongs to the document, and OnPlayBlock reads it there. The checkbox also
        // decides whether the speed controls are enabled, hence the refresh even without a
        // document.
        connect(m_slowCheck, &QCheckBox::toggled, this, [this](bool on) {
            if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
                doc->m_bSlowPlayback = on ? 1 : 0;
            ShowSlowControls();
        });
        connect(m_slowSlider, &QSlider::valueChanged, this, [this](int v) {
            m_nSlowSpeed = v;
            ShowSlowControls();
        });
        auto* blockRow = new QHBoxLayout;
        blockRow->addWidget(playBlock);
        blockRow->addWidget(m_slowCheck);
        blockRow->addWidget(m_slowSlider, 1);
        blockRow->addWidget(m_slowLabel);
        grid->addLayout(blockRow, 10, 0, 1, 3);
        auto* seg = button(f, 2482, "Seg", "Automatic segmentation");
        auto* excel = button(f, 2483, "Excel", "Automatic segmentation batch mode");
        auto* play = button(f, 2501, "Play", "Playback selected layer displayed text");
        auto* translate = button(f, 2500, "Translate", "Translate segmentation text");
        auto* save = button(f, 2487, "Save", "Save segmentation");
        auto* undo = button(f, 2488, "Undo", "Undo the segmentation");
        connect(seg, &QPushButton::clicked, this, [this] { OnSegmentTextLayer(); });
        connect(excel, &QPushButton::clicked, this, [this] {
            // The modifier keys are read first, at the moment of the click, and handed on as two
            // switches of the batch.
            const Qt::KeyboardModifiers keys = QApplication::keyboardModifiers();
            // The batch narrows every sound to its speech.
            SetAutoLimit(1);
            if (auto* statistics = Link<IStatisticsPageLink>())
                statistics->BatchSegmentFromWorkbook(true, keys & Qt::ControlModifier,
                                                     keys & Qt::ShiftModifier);
        });
        connect(play, &QPushButton::clicked, this, [this] { OnSpeakLayer(); });
        connect(translate, &QPushButton::clicked, this, [this] { OnTranslate(); });
        connect(save, &QPushButton::clicked, this, [] {
            // The data file and its sound are written again, then the layers as saved become the
            // state Undo goes back to.
            if (auto* transfer = Link<ITransferPaneLink>())
                transfer->UpdateDataFileAndSoundInFront();
            if (CWaveView* pane = GetActiveLayerView())
                pane->SaveLayersForUndo();
        });
        connect(undo, &QPushButton::clicked, this, [] {
            if (CWaveView* pane = GetActiveLayerView()) {
                pane->RestoreLayersFromUndo();
                pane->RedrawLayerRows();
            }
        });
        auto* sync = Named(new QCheckBox(QStringLiteral("Sync seg"), f), IDC_SYNC_SEG,
                           QStringLiteral("Link the boundaries of the layers"));
        // The switch is a property of the layer pane, not of the page; on entry DoDataExchange
        // reads it back from the pane in front.
        connect(sync, &QCheckBox::toggled, this, [](bool on) {
            if (CWaveView* pane = GetActiveLayerView())
                pane->m_bSyncSegments = on ? 1 : 0;
        });
        grid->addWidget(sync, 7, 0);
        // Until the segmentation through speech synthesis runs it, the pause items are offered here.
        auto* pauses = button(f, IDC_PAUSES, "Pauses", "Fill the gaps of the shown layers with pause items \"_\"");
        connect(pauses, &QPushButton::clicked, this, [this] { OnFillPauses(); });
        grid->addWidget(pauses, 7, 1);
        grid->addWidget(seg, 5, 0);
        grid->addWidget(excel, 5, 1);
        grid->addWidget(play, 5, 2);
        grid->addWidget(translate, 6, 0);
        grid->addWidget(save, 6, 1);
        grid->addWidget(undo, 6, 2);
    }

    BuildSectionControls(frames[2]);

    // Puts the heading and the frame of each group into the page. The frames are filled by now, so
    // folding acts on their finished content.
    for (int g = 0; g < 3; ++g) {
        auto* toggle = Named(new QPushButton(QString::fromUtf8(groups[g].caption), content), groups[g].toggle);
        toggle->setCheckable(true);
        toggle->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 6px;"));
        layout->addWidget(toggle);
        layout->addWidget(frames[g]);
        // The pointer, the frame and the button are copied into locals because the handler
        // outlives the array groups, which is gone when this function returns.
        int* flag = groups[g].flag;
        QWidget* frame = frames[g];
        const QString key = QString::fromLatin1(groups[g].key);
        connect(toggle, &QPushButton::toggled, this, [this, flag, frame, toggle](bool open) {
            *flag = open ? 1 : 0;
            ShowControlsInFrame(this, frame, toggle, open, FoldArrowIcon(toggle, open));
        });
        // For an open group this raises toggled and runs the handler. For a closed one it raises
        // nothing, since the button starts unchecked.
        toggle->setChecked(*flag != 0);
        // Needed for the closed groups, whose setChecked raised no signal: without this call their
        // frames would stay visible and their arrows would not be set.
        ShowControlsInFrame(this, frame, toggle, *flag != 0, FoldArrowIcon(toggle, *flag != 0));
    }
    layout->addStretch(1);
    // Long font and voice names must not widen the page beyond the setup bar.
    for (QComboBox* list : content->findChildren<QComboBox*>()) {
        // With this policy a list asks for room for a fixed number of characters, six here,
        // instead of its longest entry.
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(6);
    }
    // The columns share the bar's width rather than push the right-hand ones out of sight.
    for (QWidget* w : content->findChildren<QWidget*>())
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QSlider*>(w))
            if (w->parentWidget() != content)
                w->setMinimumWidth(16);
    // With no horizontal scroll bar, a page wider than the bar would have its right side cut off,
    // which is why the minimum widths are reduced above.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // The swatches, labels and preview have no text or colour of their own until these calls set
    // them from the fields.
    UpdateSwatches();
    UpdateFrequencyLabels();
    InvalidatePreview();
}

// Paints each colour field with the colour of its slot. The null test allows a call before the
// controls are built.
void CPageText::UpdateSwatches()
{
    for (size_t s = 0; s < m_swatches.size(); ++s)
        if (m_swatches[s])
            m_swatches[s]->setStyleSheet(QStringLiteral("background: %1; border: 1px solid gray;")
                                             .arg(FromColorRef(m_crSlot[s]).name()));
}

// Refreshes the four labels of the segmentation group from the fields, not from the sliders, so a
// handler must store its new value before calling it.
void CPageText::UpdateFrequencyLabels()
{
    // The four labels are made in the same build step, so testing the first one stands for them
    // all.
    if (!m_minFreqLabel)
        return;
    m_minFreqLabel->setText(QStringLiteral("Freq min %1 Hz").arg(m_nBandPassMinFreq));
    m_maxFreqLabel->setText(QStringLiteral("Freq max %1 Hz").arg(m_nBandPassMaxFreq));
    m_sourceLabel->setText(QStringLiteral("Source: %1 ms").arg(WindowMilliseconds(m_nSourceLogNbPoint, m_nSourceRate)));
    m_targetLabel->setText(QStringLiteral("Target: %1 ms").arg(WindowMilliseconds(m_nTargetLogNbPoint, m_nTargetRate)));
}

// Shows the speed and enables its slider and label only while "Slow" is checked; the value itself
// is kept when it is switched off.
void CPageText::ShowSlowControls()
{
    if (!m_slowCheck)
        return;
    m_slowLabel->setText(QStringLiteral("%1 %").arg(m_nSlowSpeed));
    m_slowSlider->setEnabled(m_slowCheck->isChecked());
    m_slowLabel->setEnabled(m_slowCheck->isChecked());
}

// Plays the selection of the analysis pane once through the play page, at the slow speed if the
// document has that switched on. Returns false when there is nothing to play; at the slow speed
// the result is that of the play page.
bool CPageText::OnPlayBlock()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    IPlayPageLink* play = PlayPageLink();
    int s = 0, e = 0;
    // The order of the tests matters: the pointers come before their use, and GetSelectionSamples
    // fills s and e before they are compared. An empty or reversed range is refused here, before
    // the conversion to unsigned values.
    if (!doc || !view || !play || !view->HasPaneSelection() || !view->GetSelectionSamples(s, e) || e <= s)
        return false;
    if (doc->m_bSlowPlayback)
        return play->PlayDocumentRangeAtSpeed(doc, uint32_t(s), uint32_t(e), m_nSlowSpeed);
    play->PlayDocumentRange(doc, uint32_t(s), uint32_t(e));
    return true;
}

// Collects the page's settings into one request, lets the alignment run on the active document,
// and then brings the display into the state expected after a segmentation. The timing values and
// band limits come from the fields, which the handlers keep up to date.
void CPageText::OnSegmentTextLayer()
{
    TTSALIGNREQUEST request;
    request.spans = ActiveLayerSpans(m_nTextLayer);
    request.bandMinHz = m_nBandPassMinFreq;
    request.bandMaxHz = m_nBandPassMaxFreq;
    // The window is the target length, with an exponent of at least 6: the slider's lowest
    // position, 5, gives 64 points rather than 32, and 8 gives 256.
    request.fftSize = 1 << std::clamp(m_nTargetLogNbPoint, 6, 14);
    request.stepMs = m_nResolution;
    request.pauseGapMs = m_nPauseGap;
    // The narrow-band spectrogram is off while the segmentation reads the sound, and back on after.
    IAnnotationPageLink* annotation = Link<IAnnotationPageLink>();
    // Remembers whether this call switches the spectrogram off. If it was not shown, or there is
    // no annotation page, it is left alone afterwards too. A true value also implies that
    // annotation is not null.
    const bool spectroOff = annotation && annotation->NarrowBandSpectroShown();
    if (spectroOff)
        annotation->ToggleSpectroDisplay();
    const bool aligned = AlignTextOnActiveDocument(request);
    // The display can only be toggled, so its state is asked again first; if the alignment has
    // already brought it back, a second toggle would hide it.
    if (spectroOff && !annotation->NarrowBandSpectroShown())
        annotation->ToggleSpectroDisplay();
    // The failure is tested only after the spectrogram is restored, so an alignment that did not
    // succeed still leaves the display as it was. The current layer then stays unchanged.
    if (!aligned)
        return;
    // After the segmentation no layer is the current one.
    if (CWaveView* pane = GetActiveLayerView())
        pane->m_nCurrentLayer = -1;
    // With the automatic prosodic structure on, Ctrl held reloads the lexicon and the grammar.
    if (QApplication::queryKeyboardModifiers() & Qt::ControlModifier)
        if (IStressGroupLink* stress = Link<IStressGroupLink>())
            if (stress->StressScanSettings().AutoProsodicStructure)
                stress->ReloadLexiconAndGrammar();
}

// The one place that switches between typing and the character map. It sets the fields, the radio
// button and the visible control together, and is used both by a click and on entry to the page.
void CPageText::SetInputMode(int mode, int block)
{
    // Values other than 1 count as 0, so the tests below meet no third state.
    m_nInputMode = mode == 1 ? 1 : 0;
    m_nCharBlock = block == 1 ? 1 : 0;
    // Checks the button that fits the state. Since setChecked does not raise idClicked, this does
    // not call SetInputMode again.
    if (m_inputGroup)
        if (QAbstractButton* radio = m_inputGroup->button(m_nInputMode == 0   ? IDC_INPUT_TEXT
                                                          : m_nCharBlock == 0 ? IDC_INPUT_C0
                                                                              : IDC_INPUT_C1))
            radio->setChecked(true);
    if (!m_textEdit || !m_charMap)
        return;
    m_charMap->SetBlock(m_nCharBlock);
    m_textEdit->setVisible(m_nInputMode == 0);
    m_charMap->setVisible(m_nInputMode == 1);
    InvalidatePreview();
}

// Appends the character to the current text, shows the result in the text window and offers the
// whole text for placement, as if it had been selected there with the mouse. The character goes to
// the end, wherever the cursor was.
void CPageText::OnCharacterClicked(QChar character)
{
    m_strCurrentText += character;
    if (!m_textEdit)
        return;
    // The text window takes the text; the textChanged handler would read it back unchanged.
    {
        // The blocker covers setPlainText and selectAll, so neither textChanged nor
        // selectionChanged updates the preview; that is why it is refreshed explicitly below.
        const QSignalBlocker block(m_textEdit);
        m_textEdit->setPlainText(m_strCurrentText);
        // The whole text is the selection, and it waits for a click in the analysis pane as a text
        // selected in the window does: the map's characters are placed like typed ones.
        m_textEdit->selectAll();
    }
    InvalidatePreview();
    // Comes last because the new text and its selection must be in the window before the page
    // treats them like a finished mouse selection.
    OnTextWindowReleased();
}

// Rebuilds the preview at once from the font fields, the current colour and the text window; the
// handlers of these choices call it after storing their value. The character map gets the same
// font, so its cells match the preview.
void CPageText::InvalidatePreview()
{
    // A call can come before the controls are built; there is then nothing to draw.
    if (!m_preview || !m_textEdit)
        return;
    // The preview shows the selection (or the whole text) in the page font and the current colour.
    const QTextCursor cursor = m_textEdit->textCursor();
    const QString text = cursor.hasSelection() ? cursor.selectedText() : m_textEdit->toPlainText();
    QFont font(m_logFont.lfFaceName);
    // The height is limited to what the small preview line can show: 36 and 144 both appear as 28
    // pixels. The sign is dropped because a LOGFONT height may be negative. The field itself keeps
    // the full size.
    font.setPixelSize(std::clamp(std::abs(m_logFont.lfHeight), 6, 28));
    font.setBold(m_logFont.lfWeight >= 700);
    font.setItalic(m_logFont.lfItalic != 0);
    font.setUnderline(m_logFont.lfUnderline != 0);
    m_preview->setFont(font);
    if (m_charMap)
        m_charMap->SetCharacterFont(font);
    // A new style sheet replaces the former one entirely, so the black background has to be given
    // again with the text colour.
    m_preview->setStyleSheet(QStringLiteral("background: black; color: %1;").arg(FromColorRef(m_crCurrent).name()));
    // Line breaks and runs of spaces become single spaces, and a text too long for the label ends
    // in an ellipsis. The minimum of 20 keeps the width usable while the label has not yet been
    // laid out.
    m_preview->setText(QFontMetrics(font).elidedText(text.simplified(), Qt::ElideRight,
                                                     std::max(20, m_preview->width() - 4)));
}

// Fills the two layer lists from the active layer pane. The transfer list holds the displayed rows
// from the first on, so its index is the layer number; the segmentation list holds just the layers
// in view and carries the number as data.
void CPageText::FillLayerLists()
{
    CWaveView* pane = GetActiveLayerView();
    if (!pane)
        return;
    // Without a split frame one row is assumed. The value stays at least 1, which the clamp of
    // m_nLayer to rows - 1 depends on.
    int rows = 1;
    if (CSplitFrame* split = GetActiveSplitFrame())
        rows = std::clamp(split->m_nNbLayer, 1, kLayerCount);
    m_layerList->clear();
    for (int i = 0; i < rows; ++i)
        m_layerList->addItem(pane->m_layerShortNames[size_t(i)]);
    // If fewer layers are shown than before, the choice moves to the last one: layer 5 with three
    // rows becomes 2.
    m_nLayer = std::clamp(m_nLayer, 0, rows - 1);
    m_layerList->setCurrentIndex(m_nLayer);
    m_textLayerList->clear();
    for (int i = 0; i < kLayerCount; ++i)
        if (pane->Layer(i).View)
            m_textLayerList->addItem(pane->m_layerShortNames[size_t(i)], i);
    m_textLayerList->setCurrentIndex(std::max(0, m_textLayerList->findData(m_nTextLayer)));
}

// With save set, it takes the selection of the text window into the fields; otherwise it brings
// the controls up to date with the page, the document, the pane and the play page. It returns true
// in each case, also when there is no document or pane to work with.
bool CPageText::DoDataExchange(bool save)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !GetActiveAnalysisView() || !GetActiveLayerView() || !m_textEdit)
        return true;
    const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
    // Ctrl held has the effect of a save even on entry: the controls are not refreshed, the
    // document's band limits are not set and the undo state is not renewed.
    if (save || ctrl) {
        const QTextCursor cursor = m_textEdit->textCursor();
        m_nSelStart = cursor.selectionStart();
        m_nSelEnd = cursor.selectionEnd();
        return true;
    }
    m_colorGroup->button(m_nColorSlot)->setChecked(true);
    // Tested in this order, character mode wins over group mode, and word mode remains when both
    // flags are 0.
    m_modeGroup->button(m_bCharacterMode ? IDC_CHARACTER_MODE : m_bGroupMode ? IDC_GROUP_MODE : IDC_WORD_MODE)
        ->setChecked(true);
    m_lockCheck->setChecked(m_bLockPosition != 0);
    // Called with the kept values, it also shows the text window or the map again to match.
    SetInputMode(m_nInputMode, m_nCharBlock);
    if (QAbstractButton* curve = m_curveGroup->button(m_nCurveType))
        curve->setChecked(true);
    // No blocker here: if the value differs from the one shown, the handler runs and passes the
    // placement to the active pane as well.
    m_positionSpin->setValue(m_nLockedPosition);
    m_playbackSpin->setValue(m_nNbPlayback);
    FillLayerLists();
    if (auto* sync = findChild<QCheckBox*>(QStringLiteral("IDC_%1").arg(IDC_SYNC_SEG))) {
        // The blocker keeps the handler from writing the state just read back into the pane.
        const QSignalBlocker block(sync);
        sync->setChecked(GetActiveLayerView()->m_bSyncSegments != 0);
    }
    UpdateSwatches();
    UpdateFrequencyLabels();
    // The sound buffer's band-pass intensity takes the page's limits on entry.
    doc->m_audio.m_profile.BandPassMinFreq = m_nBandPassMinFreq;
    doc->m_audio.m_profile.BandPassMaxFreq = m_nBandPassMaxFreq;
    ReadSegmentationTiming();
    // The speed is taken over from the play page and limited to the range of the slow slider, so
    // the field and the slider agree.
    if (IPlayPageLink* play = PlayPageLink())
        m_nSlowSpeed = std::clamp(play->Speed(), 15, 200);
    {
        // Blocked because the handlers would write the slow switch back to the document;
        // ShowSlowControls is called afterwards to do the visible part of their work.
        const QSignalBlocker b1(m_slowCheck), b2(m_slowSlider);
        m_slowCheck->setChecked(doc->m_bSlowPlayback != 0);
        m_slowSlider->setValue(m_nSlowSpeed);
    }
    ShowSlowControls();
    m_voiceList->clear();
    // Entries are added in the order of the voice list, as their position is what the document
    // stores.
    for (const qv::SpeechVoice& voice : qv::ListSpeechVoices())
        m_voiceList->addItem(voice.language.isEmpty()
                                 ? voice.name
                                 : QStringLiteral("%1 (%2)").arg(voice.name, voice.language));
    // A document may hold an index beyond the voices installed here; the list then shows no choice
    // and the document's index is left as it is.
    m_voiceList->setCurrentIndex(
        doc->m_audio.m_nLanguageIndex < m_voiceList->count() ? doc->m_audio.m_nLanguageIndex : -1);
    ShowSectionsOnEntry();
    if (CWaveView* pane = GetActiveLayerView())
        pane->SaveLayersForUndo();
    return true;
}

// Reads a whole file as 16-bit text and makes it the content of the text window. A cancelled
// choice changes nothing; a file that cannot be opened gives a message and leaves the window's
// text in place. The function m_chooseFile, when set, takes the place of the file dialog.
void CPageText::OnLoadText()
{
    const QString path = m_chooseFile ? m_chooseFile()
                                      : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                                     QStringLiteral("Text Files (*.txt);;All Files (*)"));
    if (path.isEmpty())
        return;
    // Cleared before the file is opened, so after a failed read no text of an earlier file remains
    // here.
    m_strFileText.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qv::QvMessageBox(QStringLiteral("The file could not be read: %1\n%2").arg(path, file.errorString()),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return;
    }
    // The file is UTF-16LE text; a byte-order mark stays as the first (invisible) character.
    const QByteArray bytes = file.readAll();
    QString text;
    text.reserve(bytes.size() / 2);
    // Joins two bytes at a time, the low one first: 41 00 becomes U+0041. The casts to uint8_t
    // prevent a byte such as E9 from being extended with its sign. A single byte left at the end
    // is ignored.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(char16_t(uint8_t(bytes[i]) | (uint16_t(uint8_t(bytes[i + 1])) << 8))));
    m_strFileText = text;
    // Raises textChanged, which updates m_strCurrentText and the preview.
    m_textEdit->setPlainText(text);
    // Both kept copies take the new text, so a later RestoreTextWindow brings back this file and
    // not an earlier text.
    m_strSavedText = text;
    m_strWindowText = text;
}

// Keeps the text, the selection and the line of the cursor for RestoreTextWindow. Only the start
// and end of the selection are stored, not the direction in which it was made.
void CPageText::SaveTextWindowState()
{
    if (!m_textEdit)
        return;
    m_strSavedText = m_textEdit->toPlainText();
    const QTextCursor cursor = m_textEdit->textCursor();
    m_nSavedSelStart = cursor.selectionStart();
    m_nSavedSelEnd = cursor.selectionEnd();
    m_nSavedLine = cursor.block().blockNumber();
}

// Puts the kept text back, with m_strWindowText taking precedence over m_strSavedText when it is
// not empty, and then the kept selection. The text must come first, because setPlainText resets
// the cursor.
void CPageText::RestoreTextWindow()
{
    if (!m_textEdit)
        return;
    m_textEdit->setPlainText(m_strWindowText.isEmpty() ? m_strSavedText : m_strWindowText);
    QTextCursor cursor = m_textEdit->textCursor();
    const int length = int(m_textEdit->toPlainText().size());
    // The kept positions may lie beyond a shorter text, so they are limited to its length: a
    // selection from 10 to 20 in a text of 15 characters becomes 10 to 15. The first call sets the
    // anchor and the second extends the selection from it.
    cursor.setPosition(std::clamp(m_nSavedSelStart, 0, length));
    cursor.setPosition(std::clamp(m_nSavedSelEnd, 0, length), QTextCursor::KeepAnchor);
    m_textEdit->setTextCursor(cursor);
    InvalidatePreview();
}

void CPageText::SetTextWindowText(const QString& text)
{
    if (m_textEdit)
        m_textEdit->setPlainText(text);
    InvalidatePreview();
}

// Shows a layer in the transfer list for a caller outside the list. An index out of range, or a
// call before the list exists, is ignored.
void CPageText::SelectLayer(int index)
{
    if (m_layerList && index >= 0 && index < m_layerList->count()) {
        const QSignalBlocker block(m_layerList);
        m_layerList->setCurrentIndex(index);
    }
}

void CPageText::SetAutoLimit(int flag)
{
    m_bAutoLimit = flag;
}

// Fills the gaps between the items of the shown layers with pause items, through FillLayerPauses.
// It needs a document, a layer pane and a split frame, and does nothing if one is missing.
void CPageText::OnFillPauses()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    CSplitFrame* split = GetActiveSplitFrame();
    if (!doc || !pane || !split)
        return;
    // The undo state must be taken before the layers change; taken later, Undo would restore the
    // layers with the pauses already in them.
    pane->SaveLayersForUndo();
    // The number of layers comes from the split frame, and the length and rate of the sound let
    // the pauses be placed in samples up to its end.
    FillLayerPauses(doc->m_audio.LayerTables, split->m_nNbLayer, doc->m_audio.m_nSampleRate,
                    doc->m_audio.m_nValidFrames);
    doc->SetModifiedFlag();
    // The lists and the rows are refreshed after the tables are changed, so that both show the new
    // items.
    pane->RefreshLayerLists();
    pane->RedrawLayerRows();
}
