// The "Screen" tab of the colour sheet: general display preferences of both panes and of the split
// frame, the text-to-speech voice, the stereo channel shift and a reset to the defaults (with the
// contour and synthesis segment colours when "Default colors" is checked).
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <iterator>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "alignment/tools_install_link.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/annotation_link.h"
#include "app/ui/links/synthe_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/scroll_page.h"
#include "app/ui/shown_rows.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "display/ui/analysis_pane.h"
#include "display/ui/page_color_tabs.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/profile.h"

namespace {
using S = CAnalysisPaneSettings;

// The split frame's layout defaults (the values it reads when the profile has none).
constexpr int kDefaultRowHeight = 24;
// OnDefault writes both heights to the split frame. They lie inside the ranges of their spin
// boxes: 24 within 10 to 50, and 120 within 0 to 200.
constexpr int kDefaultStripHeight = 120;

// A field of the active layer pane, split frame or document.
template <typename Owner, typename Member> CPageColorTab::IntField OwnerInt(Owner* (*owner)(), Member member)
{
    // The owner is asked for on each call, so one control follows whichever window is active; null
    // means there is nothing to edit.
    return [owner, member]() -> int* {
        Owner* o = owner();
        return o ? &(o->*member) : nullptr;
    };
}
// Like OwnerInt, but for members of the CLayerPaneModel part of the layer view.
CPageColorTab::IntField LayerInt(int CLayerPaneModel::*member)
{
    return [member]() -> int* {
        CWaveView* layers = GetActiveLayerView();
        return layers ? &(static_cast<CLayerPaneModel&>(*layers).*member) : nullptr;
    };
}

// Used after changes that alter the look of the layer rows; does nothing when no layer pane is
// active.
void RepaintLayerRowsAndStrip()
{
    if (CWaveView* layers = GetActiveLayerView()) {
        layers->RedrawLayerRows();
        layers->InvalidateBackingImage();
        layers->InvalidateWaveStrip();
    }
}

// The take colours of the language-lab bar before the user chooses any.
constexpr std::array<COLORREF, 8> kDefaultPlayColors = {0xff, 0xffff, 0xff00ff, 0xff0000,
                                                        0xffff00, 0xff, 0x80ff, 0xbc4080};

// Takes count from 0 here, while the buttons are captioned from 1: button "1" is stored under
// "PlayColor0".
QString PlayColorKey(int take)
{
    return QStringLiteral("PlayColor%1").arg(take);
}

// Rotates one channel of interleaved samples by n frames: later moves the last n frames to the
// front, earlier the first n to the end. Only 8- and 16-bit samples are moved.
void RotateChannel(uint8_t* samples, size_t frames, unsigned channels, unsigned bytes, unsigned channel,
                   size_t n, bool later)
{
    // The generic lambda takes the sample type from the pointer, so one body serves both widths.
    // It copies the channel out, rotates the copy and writes it back, leaving the other channels
    // as they were. n must not exceed frames; ShiftChannel checks this before calling.
    const auto rotate = [&](auto* p) {
        std::vector<std::remove_cv_t<std::remove_pointer_t<decltype(p)>>> ch(frames);
        for (size_t i = 0; i < frames; ++i)
            ch[i] = p[i * channels + channel];
        // For five frames a b c d e and n = 2, later gives d e a b c and earlier gives c d e a b.
        // No sample is lost, so a shift one way is undone by the same shift the other way.
        if (later)
            std::rotate(ch.begin(), ch.end() - std::ptrdiff_t(n), ch.end());
        else
            std::rotate(ch.begin(), ch.begin() + std::ptrdiff_t(n), ch.end());
        for (size_t i = 0; i < frames; ++i)
            p[i * channels + channel] = ch[i];
    };
    if (bytes == 1)
        rotate(samples);
    else if (bytes == 2)
        rotate(reinterpret_cast<int16_t*>(samples));
}
} // namespace

// Each row holds a control id, a caption and the text stored in m_szVoiceAge. AfterLoad compares
// that text exactly, and the order of the rows is also the order of m_ages.
const CPageColorScreen::VoiceAgeButton CPageColorScreen::kVoiceAgeButtons[3] = {
    {2250, "Young", "Age=Young"}, {2251, "Adult", "Age=Adult"}, {2252, "Old", "Age=Old"}};

// Captions and patterns alternate between single bars, and a double bar ends the list.
const QString CPageColorScreen::kNormalizeFilter =
    QStringLiteral("Sound files (*.wav) |*.wav|All Files (*.*) |*.*||");

// Gives the colour saved in the profile, or the built-in one if none is saved; a take outside 0 to
// 7 gives 0, which is black. A COLORREF keeps red in its low byte, so the default 0xff of take 0
// is red.
COLORREF CPageColorScreen::PlayColor(int take)
{
    if (take < 0 || take >= int(kDefaultPlayColors.size()))
        return 0;
    return COLORREF(qv::Profile::GetInt(QStringLiteral("Screen"), PlayColorKey(take),
                                        int(kDefaultPlayColors[size_t(take)])));
}

// Returns bare names, sorted without regard to case, so the caller must add the folder again.
// Folders whose names match the pattern are listed too, and skip the second test on the name.
QStringList CPageColorScreen::ListBatchFiles(const QString& folder, const QString& extension)
{
    QStringList names;
    const QDir dir(folder);
    const QString upper = extension.toUpper();
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("*.") + extension}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                          QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries)
        if (entry.isDir() || entry.fileName().toUpper().contains(upper))
            names << entry.fileName();
    return names;
}

// Opens, one after another, the files that share the chosen file's folder and extension. The
// chosen file only supplies those two things, so the sound left open at the end is the last in
// name order, not necessarily the chosen one. Returns true only if the whole list was opened.
bool CPageColorScreen::OnNormalize()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return false;
    const QString chosen = CQuavelonDoc::AskOpenName(QStringLiteral("wav"), kNormalizeFilter);
    if (chosen.isEmpty())
        return false;
    // The batch replaces the sound: unsaved changes are offered for saving first.
    if (!doc->AskSaveChanges())
        return false;
    const QFileInfo info(chosen);
    // Cleared here because a run ended by Escape leaves the names gathered so far in the list.
    m_batchFiles.clear();
    qv::LongOperation operation;
    if (!operation.Started())
        return false;
    const QStringList names = ListBatchFiles(info.absolutePath(), info.suffix());
    // The names are copied one at a time so that Escape can be noticed between them.
    for (const QString& name : names) {
        // Escape during the listing ends the whole batch before anything is decoded.
        if (operation.Pump())
            return false;
        m_batchFiles << name;
    }
    if (m_batchFiles.isEmpty())
        return false;
    for (const QString& name : std::as_const(m_batchFiles)) {
        // A file the decoder refuses stops the batch; its own message says why, and the sound
        // decoded last stays.
        if (!doc->OpenMediaSound(QDir(info.absolutePath()).filePath(name)))
            return false;
    }
    return true;
}

CPageColorScreen::CPageColorScreen(QWidget* parent)
    : CPageColorTab(QStringLiteral("Screen"), QStringLiteral("PageColorScreen"), parent)
{
}

// Starting a running timer begins its wait again, so a burst of spin box steps leads to a single
// repaint, half a second after the last step. OnInitDialog must have created the timer first.
void CPageColorScreen::StartRepaintTimer()
{
    m_repaint->start(500);
}

void CPageColorScreen::OnInitDialog()
{
    // Created before the controls, since several of their handlers end in StartRepaintTimer.
    m_repaint = new QTimer(this);
    m_repaint->setSingleShot(true);
    // The views are looked up when the timer fires, not when it is started, so a window closed
    // during the wait is not touched.
    connect(m_repaint, &QTimer::timeout, this, [] {
        if (CWaveView* layers = GetActiveLayerView()) {
            layers->InvalidateBackingImage();
            layers->repaint();
        }
        if (CQuavelonView* view = GetActiveAnalysisView()) {
            // Set before repaint, which draws at once, so that this very drawing is a full one.
            view->m_bFullRedraw = 1;
            view->repaint();
        }
    });

    // The groups are taller than a short sheet: they scroll rather than squeeze their edits.
    QWidget* content = ScrollingPageContent(this);
    auto* outer = new QVBoxLayout(content);
    auto* checks = new QGroupBox(QStringLiteral("Display"), this);
    auto* c = new QGridLayout(checks);
    outer->addWidget(checks);

    // Both panes show times, so a new clock format has to redraw the analysis pane and the layer
    // pane's time scale.
    const auto redrawAll = [] {
        RedrawPane();
        if (CWaveView* layers = GetActiveLayerView())
            layers->InvalidateWaveAndTimeScale();
    };
    // The callback copies the field itself, so it relies on the box's new state having been stored
    // before it runs.
    AddCheck(c, 0, 0, 1227, QStringLiteral("Refresh"), LayerInt(&CLayerPaneModel::m_bRefresh), [] {
        if (CWaveView* layers = GetActiveLayerView())
            layers->m_bSaveRefresh = layers->m_bRefresh;
    });
    AddCheck(c, 0, 1, 1232, QStringLiteral("Play transcrption"), LayerInt(&CLayerPaneModel::m_bPlayCursor),
             {});
    AddCheck(c, 1, 0, 1233, QStringLiteral("Lock transcription"), LayerInt(&CLayerPaneModel::m_bLock), {});
    AddCheck(c, 1, 1, 1234, QStringLiteral("Lock aligned text"), LayerInt(&CLayerPaneModel::m_bLockText), {})
        ->setToolTip(QStringLiteral("Lock aligned text"));
    AddCheck(c, 2, 0, 1239, QStringLiteral("hh:mm:ss format"),
             OwnerInt(&GetActiveQuavelonDoc, &CQuavelonDoc::m_bClockTime), redrawAll)
        ->setToolTip(QStringLiteral("Select minute / second format"));
    // The direction is held in three places: the view's setting, the view's m_bRightToLeft and the
    // layer pane's m_bRightToLeft. They must agree, so the handler copies the setting to the other
    // two before anything is redrawn.
    AddCheck(c, 2, 1, 1240, QStringLiteral("Right to left"), PaneInt(&S::RightToLeft), [] {
        CQuavelonView* view = GetActiveAnalysisView();
        if (!view)
            return;
        view->m_bRightToLeft = view->RightToLeft;
        RedrawPane();
        if (CWaveView* layers = GetActiveLayerView()) {
            layers->m_bRightToLeft = view->RightToLeft;
            layers->UpdateHorizontalScroll();
            layers->InvalidateWaveAndTimeScale();
            RepaintLayerRowsAndStrip();
        }
    });
    AddCheck(c, 3, 0, 1242, QStringLiteral("Thin cursor"), PaneInt(&S::ThinCursor));
    AddCheck(c, 3, 1, 1241, QStringLiteral("AutoSave"), PaneInt(&S::AutoSave), {});
    AddCheck(c, 4, 0, 1243, QStringLiteral("Beep"), PaneInt(&S::Beep), {});
    // The doubled ampersand shows as a single one in the caption. The setting is applied first,
    // then Reload refreshes this page's controls and both panes are drawn again.
    AddCheck(c, 4, 1, 1248, QStringLiteral("Black && White"), PaneInt(&S::BlackAndWhite), [this] {
        if (CQuavelonView* view = GetActiveAnalysisView())
            view->SetBlackAndWhite(view->BlackAndWhite != 0);
        Reload();
        RedrawPane();
        RepaintLayerRowsAndStrip();
    });
    AddCheck(c, 5, 0, 1251, QStringLiteral("Layer B && W"), PaneInt(&S::LayerBlackAndWhite), [this] {
        if (CQuavelonView* view = GetActiveAnalysisView())
            view->SetLayerBlackAndWhite(view->LayerBlackAndWhite != 0);
        Reload();
        RedrawPane();
        RepaintLayerRowsAndStrip();
    });
    AddCheck(c, 5, 1, 1249, QStringLiteral("Hide annotation"), PaneInt(&S::HideAnnotation), [this] {
        Reload();
        RedrawPane();
        RepaintLayerRowsAndStrip();
    });
    // The flag belongs to the split frame but the ceiling to the document's audio, so both must be
    // there before the ceiling changes. The Fo page's size labels depend on it: slider value 250
    // reads 4500 Hz with a ceiling of 6000 and 600 Hz with 800.
    AddCheck(c, 6, 0, 1250, QStringLiteral("Primates"),
             OwnerInt(&GetActiveSplitFrame, &CSplitFrame::m_nPrimate), [] {
                 // The Fo ceiling of primate calls is far above a human voice's.
                 CSplitFrame* split = GetActiveSplitFrame();
                 if (CQuavelonDoc* doc = GetActiveQuavelonDoc(); doc && split)
                     doc->m_audio.FZeroMax = split->m_nPrimate ? 6000 : 800;
                 // A spectrogram aligned with the Fo scale follows the new ceiling.
                 if (ISpectroPageLink* spectro = SpectroPageLink())
                     spectro->ReapplyFoAlignment();
                 RedrawPane();
             });
    // Ticking this box changes no colour by itself; OnDefault reads it later to decide whether the
    // contour and segment colours are reset as well.
    AddCheck(c, 6, 1, 1252, QStringLiteral("Default colors"),
             [] {
                 CQuavelonView* view = GetActiveAnalysisView();
                 return view ? &view->DefaultColors : nullptr;
             },
             {});

    auto* sizes = new QGroupBox(QStringLiteral("Sizes"), this);
    auto* z = new QGridLayout(sizes);
    outer->addWidget(sizes);
    // A zoom of 0 or less is not passed on. The repaint is left to the timer, so stepping through
    // several values does not redraw both panes each time.
    AddSpin(z, 0, 0, 1228, QStringLiteral("Screen zoom"), 1, 10, PaneInt(&S::ScreenZoom), [this] {
        if (CQuavelonView* view = GetActiveAnalysisView(); view && view->ScreenZoom > 0)
            view->SetZoomFactor(view->ScreenZoom);
        StartRepaintTimer();
    });
    m_visible = AddSpin(z, 1, 0, 1230, QStringLiteral("Visible layers"), 1, 8,
                        OwnerInt(&GetActiveSplitFrame, &CSplitFrame::m_nNbLayer), {});
    // The split frame counts its rows itself: the edit asks it for the new count.
    disconnect(m_visible, &QSpinBox::valueChanged, this, nullptr);
    connect(m_visible, &QSpinBox::valueChanged, this, [this](int v) {
        if (!Loading())
            SetVisibleLayers(v);
    });
    // Puts the layer pane's buttons in place, then recalculates the split, and then applies the
    // row count again for the new heights. It reads m_visible when it runs, so that box has to be
    // built before the two size boxes that use this.
    const auto relayout = [this] {
        if (CWaveView* layers = GetActiveLayerView()) {
            layers->PlaceLayerButtons();
            layers->PlaceSubglottalButtons();
        }
        if (CSplitFrame* split = GetActiveSplitFrame())
            split->RecalcSplit();
        SetVisibleLayers(m_visible->value());
    };
    AddSpin(z, 2, 0, 1244, QStringLiteral("Layer size"), 10, 50,
            OwnerInt(&GetActiveSplitFrame, &CSplitFrame::m_nSizeTextLayer), relayout);
    AddSpin(z, 3, 0, 1246, QStringLiteral("Wave size"), 0, 200,
            OwnerInt(&GetActiveSplitFrame, &CSplitFrame::m_nSizeWave), relayout);
    AddSpin(z, 4, 0, 1235, QStringLiteral("Delta lock"), 0, 500, LayerInt(&CLayerPaneModel::m_nDeltaLock),
            {});
    // The callback reaches the box through this, because m_duration gets its value only once
    // AddSpin has returned.
    m_duration = AddSpin(z, 5, 0, 1237, QStringLiteral("Default duration"), 5, 250,
                         LayerInt(&CLayerPaneModel::m_nDefaultDuration),
                         [this] { SetDefaultDuration(m_duration->value()); });
    AddColor(z, 6, 0, 1814, QStringLiteral("Background"), PaneColor(&S::BackgroundColor), RedrawPaneAndStrip);
    AddColor(z, 6, 1, 1815, QStringLiteral("Thin cursor"), PaneColor(&S::ThinCursorColor),
             RedrawPaneAndStrip);

    auto* voice = new QGroupBox(QStringLiteral("Text to speech (selected window)"), this);
    auto* v = new QGridLayout(voice);
    outer->addWidget(voice);
    m_voices = new QComboBox(voice);
    m_voices->setObjectName(QStringLiteral("IDC_2247"));
    v->addWidget(m_voices, 0, 0);
    // A negative index means that no voice is selected, and leaves the document's choice alone.
    connect(m_voices, &QComboBox::currentIndexChanged, this, [this](int index) {
        CQuavelonDoc* doc = GetActiveQuavelonDoc();
        if (!Loading() && doc && index >= 0)
            doc->m_audio.m_nLanguageIndex = index;
    });

    auto* shift = new QGroupBox(QStringLiteral("Shift stereo channel"), this);
    auto* s = new QGridLayout(shift);
    outer->addWidget(shift);
    // The first argument is the channel, 0 for left and 1 for right; the second is true to move
    // its sound later in time.
    AddButton(s, 0, 0, 1825, QStringLiteral("<- Left channel"), [this] { ShiftChannel(0, false); });
    AddButton(s, 0, 1, 1827, QStringLiteral("Left channel ->"), [this] { ShiftChannel(0, true); });
    AddButton(s, 1, 0, 1826, QStringLiteral("<- Right channel"), [this] { ShiftChannel(1, false); });
    AddButton(s, 1, 1, 1828, QStringLiteral("Right channel->"), [this] { ShiftChannel(1, true); });

    auto* buttons = new QGridLayout;
    outer->addLayout(buttons);
    AddButton(buttons, 0, 0, 1809, QStringLiteral("Default"), [this] { OnDefault(); });
    AddButton(buttons, 0, 1, 2128, QStringLiteral("Normalize"), [this] { OnNormalize(); });
    AddButton(buttons, 1, 0, 1971, QStringLiteral("Check for new version"), [] {
        if (ITransferPageLink* transfer = GetMainFrame() ? TransferPageLink() : nullptr)
            transfer->CheckForUpdate();
    });
    AddButton(buttons, 2, 0, 1829, QStringLiteral("(Re)Install"), [] {
        // The Align page says how to install the outside speech tools and where the program finds them.
        if (IToolInstallLink* tools = Link<IToolInstallLink>())
            tools->InstallPythonTools();
    })->setToolTip(QStringLiteral("Whisper"));
    auto* progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("IDC_1972"));
    progress->setTextVisible(false);
    QPalette blue = progress->palette();
    blue.setColor(QPalette::Highlight, QColor(0, 0, 255));
    progress->setPalette(blue);
    buttons->addWidget(progress, 1, 1);
    BuildHiddenControls();
    outer->addStretch(1);
    SetTips({1225, 1226, 1227, 1228, 1230, 1232, 1233, 1235, 1237});
}

// The children stay invisible because their parent is hidden, yet they can still be set by code
// and found by object name.
void CPageColorScreen::BuildHiddenControls()
{
    // Controls the page keeps without showing them; their handlers still work.
    auto* hidden = new QWidget(this);
    hidden->setObjectName(QStringLiteral("HiddenControls"));
    hidden->hide();
    auto* h = new QGridLayout(hidden);
    // Both boxes are disabled as well as hidden, so they show the settings without letting a click
    // change them.
    AddCheck(h, 0, 0, 1225, QStringLiteral("Interpolate"), PaneInt(&S::Interpolate))->setEnabled(false);
    AddCheck(h, 0, 1, 1226, QStringLiteral("Use bitmap"), PaneInt(&S::UseBitmap))->setEnabled(false);
    // The voice's gender and age for text to speech.
    const auto radio = [hidden, h](int id, const char* caption, int row, int column) {
        auto* button = new QRadioButton(QString::fromLatin1(caption), hidden);
        button->setObjectName(QStringLiteral("IDC_%1").arg(id));
        // All the radio buttons here share one parent, so automatic exclusion would treat gender
        // and age as a single group, and choosing "Female" would clear "Young". The handlers and
        // AfterLoad keep each group consistent instead.
        button->setAutoExclusive(false);
        h->addWidget(button, row, column);
        return button;
    };
    // The language-lab bar's take colours "1".."8"; the bar reads them from the profile.
    for (int take = 0; take < int(kDefaultPlayColors.size()); ++take)
        AddColor(
            h, 3, take, 1816 + take, QString::number(take + 1), [take] { return PlayColor(take); },
            [take](COLORREF chosen) {
                qv::Profile::WriteInt(QStringLiteral("Screen"), PlayColorKey(take), int(chosen));
            });
    m_male = radio(2248, "Male", 1, 0);
    m_female = radio(2249, "Female", 1, 1);
    // The click stores the gender, and Reload then brings both buttons into line with it. The
    // value is captured through an initialiser because it is a structured binding.
    for (auto [button, value] : {std::pair{m_male, "male"}, std::pair{m_female, "female"}})
        connect(button, &QRadioButton::clicked, this, [this, value = value] {
            if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
                doc->m_audio.m_szGender = QString::fromLatin1(value);
            Reload();
        });
    // Each age button gives the voice the age it names.
    for (const VoiceAgeButton& age : kVoiceAgeButtons) {
        // The column is the row's place in the table, found by subtracting addresses, so the loop
        // must go over references and not copies.
        QRadioButton* button = radio(age.id, age.caption, 2, int(&age - kVoiceAgeButtons));
        m_ages.push_back(button);
        const QString attribute = QString::fromLatin1(age.attribute);
        connect(button, &QRadioButton::clicked, this, [this, attribute] {
            if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
                doc->m_audio.m_szVoiceAge = attribute;
            Reload();
        });
    }
}

// Resets colours that belong to the annotation and synthesis pages. Each page is reached through
// its link, and one that is absent is skipped without holding up the other.
void CPageColorScreen::ResetContourAndSegmentColours()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    // The contour labels first, then the contour types' default colours and widths with the
    // prosodic structure's two colours, then the synthesis segment colours.
    if (auto* annotation = Link<IAnnotationPageLink>()) {
        annotation->SetContourLabels();
        annotation->SetDefaultContourColors();
    }
    // The colours come from a freshly made SYNTHESISSEGMENTS, so its initial values are the one
    // source of these defaults.
    if (auto* synthesis = Link<ISynthePageLink>())
        synthesis->SegmentColours() = SYNTHESISSEGMENTS{}.colors;
}

// Brings the voice, gender and age controls into line with the active document; without one they
// stay as they are.
void CPageColorScreen::AfterLoad(CQuavelonView&, bool)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    // Clearing the box and adding its first item both change the current index. Without the
    // blocker those changes could reach the handler and overwrite the document's saved voice.
    const QSignalBlocker block(m_voices);
    m_voices->clear();
    for (const LANGUAGEMAP& entry : doc->m_audio.m_voices)
        m_voices->addItem(entry.DisplayName);
    // An index past the end of the list selects nothing: with three voices, a saved index of 5
    // leaves the box blank while the document keeps its 5.
    m_voices->setCurrentIndex(
        doc->m_audio.m_nLanguageIndex < m_voices->count() ? doc->m_audio.m_nLanguageIndex : -1);
    // The gender buttons follow a known gender text; any other text leaves them as they are.
    const QString& gender = doc->m_audio.m_szGender;
    // The test of m_male covers a call before the hidden controls are built. The buttons' handlers
    // listen to clicked, which setChecked does not send, so this does not lead back into Reload.
    if (m_male && (gender == QLatin1String("male") || gender == QLatin1String("female"))) {
        m_male->setChecked(gender == QLatin1String("male"));
        m_female->setChecked(gender == QLatin1String("female"));
    }
    // The age buttons show the voice's age when it is one they name.
    const QString& age = doc->m_audio.m_szVoiceAge;
    const bool named = std::any_of(std::begin(kVoiceAgeButtons), std::end(kVoiceAgeButtons),
                                   [&age](const VoiceAgeButton& b) { return age == QLatin1String(b.attribute); });
    // Each button is set separately because the group is not exclusive: "Age=Old" unticks the
    // first two and ticks the third. An age that is not in the table leaves all three alone.
    if (named)
        for (size_t i = 0; i < m_ages.size(); ++i) {
            const QSignalBlocker block(m_ages[i]);
            m_ages[i]->setChecked(age == QLatin1String(kVoiceAgeButtons[i].attribute));
        }
}

// The count goes through SetShownRowCount rather than being written straight to the split frame's
// m_nNbLayer.
void CPageColorScreen::SetVisibleLayers(int count)
{
    if (CWaveView* layers = GetActiveLayerView())
        SetShownRowCount(*layers, count);
}

// Stores the duration and turns it into a shown width in samples: 10 seconds at 44100 Hz gives
// 441000. It needs both the layer pane and the document, which supplies the sample rate.
void CPageColorScreen::SetDefaultDuration(int seconds)
{
    CWaveView* layers = GetActiveLayerView();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!layers || !doc)
        return;
    layers->m_nDefaultDuration = seconds;
    // A negative duration is raised to 0 before the cast, as it would otherwise become a huge
    // unsigned width.
    layers->m_nShownWidth = uint32_t(std::max(seconds, 0)) * doc->m_audio.m_nSampleRate;
    layers->UpdateHorizontalScroll();
    StartRepaintTimer();
}

// Moves one channel of a stereo sound by 50 ms against the other and marks the document as
// modified. The shift is circular, so what leaves one end of the sound comes back at the other.
// Returns false, with nothing changed, if the sound does not qualify.
bool CPageColorScreen::ShiftChannel(int channel, bool later)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return false;
    CAudioBuffer& audio = doc->m_audio;
    if (audio.m_nChannels != 2 || !audio.Samples())
        return false;
    // 50 ms in frames: 2205 at 44100 Hz.
    const size_t n = size_t(audio.m_nSampleRate) * 50 / 1000;
    // The smaller of the valid frame count and what the data size can hold, so that the rotation
    // stays inside the buffer. With 16-bit stereo, 1000 bytes at 4 bytes a frame hold 250 frames.
    const size_t frames = std::min<size_t>(audio.m_nValidFrames, audio.m_dwDataSize / audio.FrameWidth());
    // The sound must be longer than the shift, which also meets RotateChannel's need for n within
    // frames. Sample widths that RotateChannel would skip are refused here, so that an untouched
    // sound is not marked as modified.
    if (frames == 0 || frames <= n || (audio.m_nBytesPerSample != 1 && audio.m_nBytesPerSample != 2))
        return false;
    RotateChannel(audio.Samples(), frames, 2, audio.m_nBytesPerSample, unsigned(channel), n, later);
    // Comes after the samples have been rewritten and before any redraw, so that the buffer knows
    // of the change by the time the panes draw it.
    audio.NoteSamplesChanged();
    doc->SetModifiedFlag(TRUE);
    if (CWaveView* layers = GetActiveLayerView()) {
        layers->InvalidateBackingImage();
        layers->update();
    }
    StartRepaintTimer();
    return true;
}

// All four objects must be there, so a reset is never left half done for lack of a window.
// Settings not named below, such as Beep, AutoSave and the thin cursor, keep their values.
void CPageColorScreen::OnDefault()
{
    CQuavelonView* view = GetActiveAnalysisView();
    CWaveView* layers = GetActiveLayerView();
    CSplitFrame* split = GetActiveSplitFrame();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!view || !layers || !split || !doc)
        return;
    // A default-constructed model supplies the layer pane's defaults, so they are not repeated
    // here. It is constant and is built once, on first use.
    static const CLayerPaneModel defaults;
    layers->m_nDefaultDuration = defaults.m_nDefaultDuration;
    layers->m_bRefresh = defaults.m_bRefresh;
    layers->m_bPlayCursor = defaults.m_bPlayCursor;
    layers->m_bLock = defaults.m_bLock;
    layers->m_bLockText = defaults.m_bLockText;
    layers->m_nDeltaLock = defaults.m_nDeltaLock;
    split->m_nSizeTextLayer = kDefaultRowHeight;
    split->m_nSizeWave = kDefaultStripHeight;
    doc->m_bClockTime = doc->m_nClockDefault;
    // Sets all three copies of the direction, as the "Right to left" handler does.
    view->RightToLeft = view->m_bRightToLeft = view->m_defaults.RightToLeft;
    layers->m_bRightToLeft = view->RightToLeft;
    view->UseBitmap = view->m_defaults.UseBitmap;
    view->ScreenZoom = view->m_defaults.ScreenZoom;
    view->BackgroundColor = view->m_defaults.BackgroundColor;
    if (view->DefaultColors)
        ResetContourAndSegmentColours();
    // The new sizes are already stored at this point, so the buttons and the split are laid out
    // from them.
    layers->PlaceLayerButtons();
    split->RecalcSplit();
    // The number of visible layers is not reset; the current count is applied again after the
    // split has been recalculated.
    SetVisibleLayers(split->m_nNbLayer);
    Reload();
    // Must follow Reload, which puts the restored duration into the box; read any earlier, the box
    // would still give the old one. The call also updates the shown width and the scroll range,
    // which storing the field above does not do.
    SetDefaultDuration(m_duration->value());
    layers->PlaceSubglottalButtons();
    layers->InvalidateWaveStrip();
    RedrawPane();
}
