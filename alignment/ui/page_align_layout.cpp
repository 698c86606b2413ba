// The Align page's controls: four folding groups (the text window, playback and transcription on
// the fly, segmentation marks, and the information fields), each control named "IDC_<id>".
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QFileDialog>
#include <QApplication>
#include <QClipboard>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <tuple>

#include "alignment/ui/page_align.h"
#include "alignment/ui/text_window.h"
#include "app/ui/active_panes.h"
#include "app/ui/click_modifiers.h"
#include "app/ui/link_registry.h"
#include "app/ui/scroll_page.h"
#include "app/ui/links/transfer_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/show_controls.h"
#include "app/ui/wave_view.h"
#include "platform/profile.h"

namespace {
// Controls are found again by this exact name: the "100" button looks up box 1902 with it, and
// Check in page_align_files.cpp spells the same pattern. A changed pattern must change in both
// places, or findChild returns null and those steps are skipped without notice.
QString Id(int id)
{
    return QStringLiteral("IDC_%1").arg(id);
}

// Returns the widget it was given, with its own type, so that creation, naming and assignment fit
// in one expression. An empty tip leaves the widget without a tooltip.
template <class W> W* Named(W* widget, int id, const QString& tip = QString())
{
    widget->setObjectName(Id(id));
    if (!tip.isEmpty())
        widget->setToolTip(tip);
    return widget;
}

// The folding groups and their profile keys in "Align".
struct GroupSpec {
    // Control numbers of the heading button that folds the group and of the group box it shows or
    // hides.
    int toggle, frame;
    // Goes into a push button, where Qt reads a single ampersand as a shortcut mark, hence the
    // doubled "&&" for one visible "&".
    const char* caption;
    // The fold state is stored under this name, so renaming a key makes the page forget whether
    // that group was open.
    const char* key;
};
// The row order is the order of the groups on the page, and GroupIndex counts the same rows.
// Moving a row means moving its enumerator too, or a group's controls end up under another
// heading.
constexpr GroupSpec kGroups[] = {
    {2549, 2550, "Load && save aligned files", "Transfer"},
    {2551, 2552, "(Re)generate text", "GenerateText"},
    {2560, 1357, "Align on the fly", "OnTheFly"},
    {2554, 2555, "Transcribe with Whisper(X)", "Transcribe"},
    {2556, 2557, "Translate with Google or DeepL", "Translate"},
    {2558, 2559, "Concordancer key word", "KeyWord"},
    {2561, 2562, "Annotate from Lexique3", "Lexique"},
    {2563, 2564, "Show/Hide Text and Concordancer windows", "View"},
};
// Ties the table to the group count declared in the page's class. The loops and the frames array
// in BuildControls spell the count as 8, so another group means changing those as well.
static_assert(std::size(kGroups) == CPageAlign::kFoldGroups);
// The enumerators are used as indices into the frames array, which is filled in the order of
// kGroups: G_TRANSFER is 0 and G_VIEW is 7.
enum GroupIndex { G_TRANSFER, G_GENERATE, G_ON_THE_FLY, G_WHISPER, G_TRANSLATE, G_KEY_WORD, G_LEXIQUE, G_VIEW };

// Split at the commas to fill the language list, so no blanks may stand between the codes. The
// first code is also the one shown when the remembered language is not found.
const char* const kWhisperLanguages =
    "af,am,ar,as,az,ba,be,bg,bn,bo,br,bs,ca,cs,cy,da,de,el,en,es,et,eu,fa,fi,fo,fr,gl,gu,ha,haw,he,hi,hr,ht,hu,hy,"
    "id,is,it,ja,jw,ka,kk,km,kn,ko,la,lb,ln,lo,lt,lv,mg,mi,mk,ml,mn,mr,ms,mt,my,ne,nl,nn,no,oc,pa,pl,ps,pt,py,ro,"
    "ru,sa,sd,si,sk,sl,sn,so,sq,sr,su,sv,sw,ta,te,tg,th,tk,tl,tr,tt,uk,ur,uz,vi,yi,yo,yue,zh";
} // namespace

// The index is not checked: it must lie between 0 and kFoldGroups - 1.
QString CPageAlign::FoldGroupKey(int group)
{
    return QString::fromLatin1(kGroups[group].key);
}

// Builds the whole page once, as a widget takes one top-level layout. The controls take their
// first state from the page's members, so stored settings have to be in those members before this
// runs. Widgets created with the page as parent move under the scrolled content when they are
// added to its layout.
void CPageAlign::BuildControls()
{
    // The controls scroll when the setup bar is shorter than the page, so every row keeps its height.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("AlignPageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content widget follows the width of the visible area and scrolls only when its rows need
    // more height than there is.
    scroll->setWidgetResizable(true);
    // With this bar off, anything wider than the visible area cannot be reached by scrolling, so
    // new rows must be kept narrow; the groups below use grids of three columns for the same
    // width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    layout->setSpacing(4);
    // Captions and tips are read as UTF-8. A missing tip becomes an empty string, for which Named
    // sets no tooltip.
    auto button = [](QWidget* parent, int id, const char* caption, const char* tip = nullptr) {
        return Named(new QPushButton(QString::fromUtf8(caption), parent), id,
                     tip ? QString::fromUtf8(tip) : QString());
    };
    // The state is set before the caller can connect anything, so a box that starts checked does
    // not run its handler while the page is being built.
    auto check = [](QWidget* parent, int id, const char* caption, int checked, const char* tip = nullptr) {
        auto* box = Named(new QCheckBox(QString::fromUtf8(caption), parent), id, tip ? QString::fromUtf8(tip) : QString());
        box->setChecked(checked != 0);
        return box;
    };
    // A check bound to an int flag of the page.
    auto flagCheck = [this, check](QWidget* parent, int id, const char* caption, int* flag, const char* tip = nullptr) {
        // The flag is read only here. Later changes made to it by other code do not move the box;
        // only the box writes to the flag.
        auto* box = check(parent, id, caption, *flag, tip);
        // The handler keeps the address of the flag, not its value, so the int must live as long
        // as the box. Members of the page do; a local variable would not.
        connect(box, &QCheckBox::toggled, this, [flag](bool on) { *flag = on ? 1 : 0; });
        return box;
    };
    auto notAvailable = [this](QAbstractButton* b, const char* what) {
        const QString text = QString::fromUtf8(what);
        connect(b, &QAbstractButton::clicked, this, [this, text] { ReportNotAvailable(text); });
    };

    // Always shown: the segment information, playback and its speed, the channel and the screen adjust.
    auto* always = new QWidget(this);
    {
        auto* grid = new QGridLayout(always);
        grid->setContentsMargins(0, 0, 0, 0);
        const std::pair<int, const char*> fields[] = {
            {IDC_LAYER_NAME, "Layer"}, {IDC_RANK, "Rank"}, {IDC_SECTION, "Section"}};
        int column = 0;
        for (const auto& [id, caption] : fields) {
            grid->addWidget(new QLabel(QString::fromLatin1(caption), always), 0, column);
            auto* field = Named(new QLineEdit(always), id);
            field->setReadOnly(true);
            // The column moves on only after the field is placed, so a caption in row 0 and its
            // field in row 1 share a column: Layer 0, Rank 1, Section 2.
            grid->addWidget(field, 1, column++);
        }
        auto* play = button(always, IDC_PLAY, "Play", "Play back aligned section");
        auto* stop = button(always, IDC_STOP, "Stop", "Stop playback");
        auto* clear = button(always, IDC_CLEAR, "Clear", "Reset all boundaries");
        connect(play, &QPushButton::clicked, this, [this] { OnPlay(); });
        connect(stop, &QPushButton::clicked, this, [this] { OnStop(); });
        connect(clear, &QPushButton::clicked, this, [this] { OnClear(); });
        grid->addWidget(play, 2, 0);
        grid->addWidget(stop, 2, 1);
        grid->addWidget(clear, 2, 2);
        // Left without text here: UpdateSpeedControls writes it at the end of the build.
        m_speedLabel = Named(new QLabel(always), IDC_SPEED_LABEL);
        m_speedSlider = Named(new QSlider(Qt::Horizontal, always), IDC_SPEED, QStringLiteral("Adjust speech rate"));
        // A new slider stands at 0, so this range pushes it to 15. The handler must be connected
        // after this, or that 15 would replace the stored speed in m_nPlaybackSpeed.
        m_speedSlider->setRange(15, 200);
        m_speedSlider->setTickInterval(10);
        m_speedSlider->setTickPosition(QSlider::TicksBelow);
        // A move of the slider stores the speed first; UpdateSpeedControls then finds the slider
        // already in place and only rewrites the label.
        connect(m_speedSlider, &QSlider::valueChanged, this, [this](int value) {
            m_nPlaybackSpeed = value;
            UpdateSpeedControls();
        });
        auto* normal = button(always, IDC_SPEED_100, "100", "Reset speech rate");
        connect(normal, &QPushButton::clicked, this, [this] {
            // Normal speed: the slowed playback of blocks is switched off as well.
            if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
                doc->m_bSlowPlayback = 0;
            // The box is created further down, so it is looked up by name when the button is
            // clicked. Unchecking it runs its own handler, but only if it was checked; the direct
            // write above covers a document whose flag is on while the box is off.
            if (auto* slow = findChild<QCheckBox*>(Id(1902)))
                slow->setChecked(false);
            SetPlaybackSpeed(100);
        });
        grid->addWidget(m_speedLabel, 3, 0, 1, 3);
        grid->addWidget(m_speedSlider, 4, 0, 1, 2);
        grid->addWidget(normal, 4, 2);
        auto* slow = check(always, 1902, "Enable slow block", 1);
        // The document is looked up at each toggle, so the flag goes to whichever one is active
        // then. Building the page writes nothing to it, since the box was checked before this
        // connection.
        connect(slow, &QCheckBox::toggled, this, [](bool on) {
            if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
                doc->m_bSlowPlayback = on ? 1 : 0;
        });
        grid->addWidget(slow, 5, 0, 1, 3);
        auto* methods = new QButtonGroup(always);
        const std::pair<int, const char*> engines[] = {
            {1884, "Psola"}, {1885, "AutoCor"}, {1886, "Phase"}};
        // Read by the same index as the engines above, so both lists must keep the same order.
        const char* engineTips[] = {"Use PSOLA engine to vary speech rate",
                                    "Use autocorrelation engine to vary speech rate",
                                    "Use phase engine to vary speech rate"};
        for (int i = 0; i < 3; ++i) {
            auto* radio = Named(new QRadioButton(QString::fromLatin1(engines[i].second), always), engines[i].first,
                                QString::fromLatin1(engineTips[i]));
            // The position in the list becomes the button's id and with it the value of
            // m_nResynthesisMethod: Psola 0, AutoCor 1, Phase 2. Reordering the engines changes
            // the meaning of that number.
            methods->addButton(radio, i);
            grid->addWidget(radio, 6, i);
        }
        connect(methods, &QButtonGroup::idClicked, this, [this](int id) { m_nResynthesisMethod = id; });
        m_channelGroup = new QButtonGroup(always);
        auto* left = Named(new QRadioButton(QStringLiteral("Left"), always), IDC_CHANNEL_LEFT,
                           QStringLiteral("Select left channel"));
        auto* right = Named(new QRadioButton(QStringLiteral("Right"), always), IDC_CHANNEL_RIGHT,
                            QStringLiteral("Select right channel"));
        // The ids are the channel numbers written to the document: 0 for left, 1 for right.
        m_channelGroup->addButton(left, 0);
        m_channelGroup->addButton(right, 1);
        connect(m_channelGroup, &QButtonGroup::idClicked, this, [](int channel) {
            CQuavelonDoc* doc = GetActiveQuavelonDoc();
            // A mono sound has only channel 0, so the choice must not reach the document: 1 would
            // name a channel that is not there.
            if (!doc || doc->m_audio.m_nChannels < 2)
                return;
            doc->m_audio.m_nAnalysisChannel = uint32_t(channel);
            // The curves on screen belong to the channel used before, so the analysis view is
            // asked to repaint.
            if (CQuavelonView* view = GetActiveAnalysisView())
                view->update();
        });
        grid->addWidget(new QLabel(QStringLiteral("Channel"), always), 7, 0);
        grid->addWidget(left, 7, 1);
        grid->addWidget(right, 7, 2);
        auto* timeLabel = new QLabel(QStringLiteral("First shown"), always);
        m_firstTimeEdit = Named(new QLineEdit(always), IDC_FIRST_TIME, QStringLiteral("Select speech rate"));
        m_firstTimeEdit->setReadOnly(true);
        grid->addWidget(timeLabel, 8, 0);
        grid->addWidget(m_firstTimeEdit, 8, 1, 1, 2);
        m_adjustLabel = Named(new QLabel(always), IDC_SCREEN_ADJUST_LABEL);
        m_adjustSlider = Named(new QSlider(Qt::Horizontal, always), IDC_SCREEN_ADJUST,
                               QStringLiteral("Select % of displayed selected segment"));
        m_adjustSlider->setRange(0, 500);
        m_adjustSlider->setTickInterval(50);
        m_adjustSlider->setTickPosition(QSlider::TicksBelow);
        // The percentage belongs to the active layer pane and not to the page. Without a pane the
        // slider still moves and its label follows, but nothing is stored.
        connect(m_adjustSlider, &QSlider::valueChanged, this, [this](int value) {
            if (CWaveView* pane = GetActiveLayerView())
                pane->m_nAlignPercent = value;
            // Only "%1" is replaced and the last percent sign is printed as it is: 50 gives
            // "Screen adjust = 50 %".
            m_adjustLabel->setText(QStringLiteral("Screen adjust = %1 %").arg(value));
        });
        grid->addWidget(m_adjustLabel, 9, 0, 1, 3);
        grid->addWidget(m_adjustSlider, 10, 0, 1, 3);
    }
    layout->addWidget(always);

    // The frames are made before their contents so that the blocks below can reach them by
    // GroupIndex. They go into the page's layout later, each under its heading button.
    QGroupBox* frames[8] = {};
    for (int g = 0; g < 8; ++g) {
        frames[g] = Named(new QGroupBox(this), kGroups[g].frame);
        // A group without a stored state reads as 0 and starts folded. The value is applied in the
        // loop that makes the heading buttons.
        m_bGroupExpanded[g] =
            qv::Profile::GetInt(QStringLiteral("Align"), QString::fromLatin1(kGroups[g].key), 0) != 0;
    }

    // Load & save aligned files.
    {
        QWidget* f = frames[G_TRANSFER];
        auto* grid = new QGridLayout(f);
        grid->addWidget(new QLabel(QStringLiteral("Text"), f), 0, 0);
        auto* loadText = button(f, 1257, "Load", "Load a text file (*.txt or *.rtf format)");
        auto* saveText = button(f, 1264, "Save", "Save the text file file");
        connect(loadText, &QPushButton::clicked, this, [this] { OnLoadTextFile(); });
        connect(saveText, &QPushButton::clicked, this, [this] { OnSaveTextFile(); });
        grid->addWidget(loadText, 0, 1);
        grid->addWidget(saveText, 0, 2);
        grid->addWidget(new QLabel(QStringLiteral("Media"), f), 1, 0);
        auto* loadMedia = button(f, 1276, "Load", "Load MultiMedia file");
        // Takes note of the keys held for this button; the click handler asks for them through
        // CClickModifiers::Of. The other buttons with a Ctrl or Shift variant that use Of need
        // such an object too.
        new CClickModifiers(loadMedia);
        connect(loadMedia, &QPushButton::clicked, this, [this, loadMedia] {
            OnLoadMedia(CClickModifiers::Of(loadMedia) & Qt::ControlModifier);
        });
        grid->addWidget(loadMedia, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("qv2"), f), 2, 0);
        auto* loadData = button(f, 1960, "Load", "Load a qv2 file");
        // A data file opened shows its sound on the Play page: the alignment is worked on here, so
        // the page comes back to the front with the text window showing the alignment read.
        const auto showAlignmentLoaded = [this] {
            // The page is brought forward only if another one is in front, so an Align page
            // already in front is not activated a second time.
            if (CMainFrame* frame = GetMainFrame(); frame && frame->GetActivePageIndex() != PAGE_ALIGN)
                frame->SetActivePage(PAGE_ALIGN);
            // Cleared first so that ShowTextWindow(true) starts from the state of a hidden window,
            // even if the window was open with the previous alignment.
            m_bTextWindowShown = 0;
            ShowTextWindow(true);
        };
        auto* saveData = button(f, 1951, "Save", "Save alignment in qv2 format");
        auto* saveSelection = button(f, 1961, "Selec", "Save selection in qv2 format");
        auto* loadBoth = button(f, 3138, "Load", "Load a qv2 file, then a text file");
        connect(loadData, &QPushButton::clicked, this, [this, showAlignmentLoaded] {
            // A chooser set in m_chooseFile takes the place of the file dialog. In both cases an
            // empty path means that nothing was chosen, and the command then ends without a
            // change.
            const QString path = m_chooseFile ? m_chooseFile(false, QStringLiteral("Quavelon Files (*.qv2)"))
                                              : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                                             QStringLiteral("Quavelon Files (*.qv2)"));
            // The page comes forward only after the file was really opened: a cancelled choice, a
            // missing transfer page or a failed opening leaves everything as it stands.
            if (!path.isEmpty())
                if (ITransferPageLink* transfer = TransferPageLink(); transfer && transfer->OpenDataFileByPath(path))
                    showAlignmentLoaded();
        });
        new CClickModifiers(saveData);
        connect(saveData, &QPushButton::clicked, this, [this, saveData] {
            // Holding Shift selects the other variant of the save; the handler receives the state
            // of the key and decides what to do with it.
            OnSaveAlignmentDataFile(CClickModifiers::Of(saveData) & Qt::ShiftModifier);
        });
        // OnSaveSelectionDataFile has the document save in mode 5, then recolours the aligned text
        // and returns to this page if another one came to the front.
        connect(saveSelection, &QPushButton::clicked, this, [this] { OnSaveSelectionDataFile(); });
        connect(loadBoth, &QPushButton::clicked, this, [this, showAlignmentLoaded] {
            const QString path = m_chooseFile ? m_chooseFile(false, QStringLiteral("Quavelon Files (*.qv2)"))
                                              : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                                             QStringLiteral("Quavelon Files (*.qv2)"));
            ITransferPageLink* transfer = TransferPageLink();
            // The data file must open first, because the text is loaded on top of its alignment.
            // If it was cancelled or failed, the user is not asked for a text file.
            if (!path.isEmpty() && transfer && transfer->OpenDataFileByPath(path)) {
                showAlignmentLoaded();
                OnLoadTextFile();
            }
        });
        grid->addWidget(loadData, 2, 1);
        grid->addWidget(saveData, 2, 2);
        grid->addWidget(saveSelection, 3, 1);
        grid->addWidget(loadBoth, 3, 2);
        auto* fromLayer = button(f, 2118, "from layer", "Gather one layer of all data files of a folder");
        connect(fromLayer, &QPushButton::clicked, this, [this] { OnGatherLayer(); });
        auto* lock = check(f, IDC_LOCK, "Lock", 0, "Lock aigned text");
        // Connected to toggled and not clicked, so a change of the box made by code reaches
        // OnLockText as well.
        connect(lock, &QCheckBox::toggled, this, [this](bool locked) { OnLockText(locked); });
        auto* excel = button(f, 1941, "Link Excel", "Open the files named on the active row of the Excel sheet");
        // OnLinkExcel works through the Load/Save page: it has that page open the files of a row
        // of its file list, and reports that the list is not available when there is no such page
        // or the row number comes back negative.
        connect(excel, &QPushButton::clicked, this, [this] { OnLinkExcel(); });
        grid->addWidget(fromLayer, 4, 0);
        grid->addWidget(lock, 4, 1);
        grid->addWidget(excel, 4, 2);
        // The page's own text: what "from layer" gathered.
        m_pageEdit = Named(new QTextEdit(f), 1262, QStringLiteral("Text gathered from a folder"));
        // Formatted text that is pasted or dropped loses its formatting, so the field holds plain
        // text only.
        m_pageEdit->setAcceptRichText(false);
        // Room for three lines and 12 pixels for frame and margins: a line height of 16 gives 3 *
        // 16 + 12 = 60 pixels.
        m_pageEdit->setFixedHeight(m_pageEdit->fontMetrics().height() * 3 + 12);
        grid->addWidget(m_pageEdit, 5, 0, 1, 3);
    }

    // (Re)generate text, with the segmentation markers.
    {
        QWidget* f = frames[G_GENERATE];
        auto* grid = new QGridLayout(f);
        auto* sync = button(f, IDC_SYNCHRONIZE, "Synchronize", "Regenerate text separtors from table values");
        auto* text = button(f, IDC_GENERATE_TEXT, "Text", "Generate text");
        auto* inter = button(f, IDC_INTERTEXT, "Generate intertext", "Two empty lines in place of the text");
        connect(sync, &QPushButton::clicked, this, [this] { OnSynchronize(); });
        connect(text, &QPushButton::clicked, this, [this] { OnGenerateText(); });
        connect(inter, &QPushButton::clicked, this, [this] { OnGenerateIntertext(); });
        grid->addWidget(sync, 0, 0);
        grid->addWidget(text, 0, 1);
        grid->addWidget(inter, 1, 0, 1, 2);
        auto* textLayer = button(f, 1275, "Select text layer", "Select algnment layer");
        // OnSelectTextLayer records the layers' fingerprint before it opens the colour tab, so
        // LayersChangedSinceSeen reports a change only for what is edited after this click.
        connect(textLayer, &QPushButton::clicked, this, [this] { OnSelectTextLayer(); });
        grid->addWidget(textLayer, 2, 0, 1, 2);
        grid->addWidget(new QLabel(QStringLiteral("Delimiters"), f), 3, 0);
        auto* delimiters = Named(new QLineEdit(m_strDelimiterPairs, f), IDC_DELIMITERS,
                                 QStringLiteral("List of pairs of delimiters"));
        // At most 259 characters are kept. Longer input stays visible in the field, but the rest
        // of it is not used.
        connect(delimiters, &QLineEdit::textChanged, this,
                [this](const QString& t) { m_strDelimiterPairs = t.left(259); });
        grid->addWidget(delimiters, 3, 1, 1, 2);
        grid->addWidget(new QLabel(QStringLiteral("Dialogic groups"), f), 4, 0);
        auto* dialogic = Named(new QLineEdit(m_strDialogicGroups, f), IDC_DIALOGIC,
                               QStringLiteral("List of dialogic groups"));
        connect(dialogic, &QLineEdit::textChanged, this, [this](const QString& t) {
            m_strDialogicGroups = t.left(259);
            // The list is split from the shortened string, so string and list describe the same
            // groups. Code that sets m_strDialogicGroups elsewhere has to rebuild the list in the
            // same way.
            m_arrDialogicGroups = SplitDialogicGroups(m_strDialogicGroups);
        });
        grid->addWidget(dialogic, 4, 1, 1, 2);
        grid->addWidget(flagCheck(f, 1484, "Include tagging", &m_bIncludeTags, "Include tags in alignement"), 5, 0, 1, 3);
        grid->addWidget(flagCheck(f, 1487, "Include comment", &m_bIncludeComments, "Include comments in alignement"),
                        6, 0, 1, 3);
        auto* clearLabel = new QLabel(QStringLiteral("Clear markers"), f);
        auto* screen = button(f, IDC_CLEAR_SCREEN_MARKS, "Screen");
        auto* all = button(f, IDC_CLEAR_ALL_MARKS, "All");
        connect(screen, &QPushButton::clicked, this, [this] { ClearScreenMarkers(); });
        connect(all, &QPushButton::clicked, this, [this] {
            // Asks for the keyboard at the moment the handler runs. A click is reported when the
            // mouse button is released, so Ctrl has to be held until then.
            ClearAllMarkers(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
        });
        grid->addWidget(clearLabel, 7, 0, 1, 3);
        grid->addWidget(screen, 8, 0);
        grid->addWidget(all, 8, 1);
        auto* set = button(f, IDC_SET_MARKERS, "Set markers every", "Generate list of sample values");
        connect(set, &QPushButton::clicked, this, [this] { OnSetRegularMarkers(); });
        m_stepEdit = Named(new QLineEdit(QString::number(m_nMarkerStepMs), f), IDC_MARKER_STEP,
                           QStringLiteral("Sampling rate of values"));
        m_stepEdit->setMaxLength(32);
        connect(m_stepEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
            bool ok = false;
            // "250" gives 250, while "2.5", "abc" and an empty field all fail to convert and give
            // ok = false.
            const int value = t.trimmed().toInt(&ok);
            // Unparsable text counts as 0, which the command refuses.
            m_nMarkerStepMs = ok ? value : 0;
        });
        grid->addWidget(set, 9, 0);
        grid->addWidget(m_stepEdit, 9, 1);
        grid->addWidget(new QLabel(QStringLiteral("ms"), f), 9, 2);
    }

    // Align on the fly.
    {
        QWidget* f = frames[G_ON_THE_FLY];
        auto* grid = new QGridLayout(f);
        m_modeGroup = new QButtonGroup(this);
        auto* transcribe = Named(new QRadioButton(QStringLiteral("Transcribe"), f), IDC_MODE_TRANSCRIBE);
        auto* align = Named(new QRadioButton(QStringLiteral("Align"), f), IDC_MODE_ALIGN);
        // The ids equal the values of m_nTextMode, 0 for Transcribe and 1 for Align, and the
        // handler below tells the two modes apart by them.
        m_modeGroup->addButton(transcribe, 0);
        m_modeGroup->addButton(align, 1);
        (m_nTextMode == 1 ? align : transcribe)->setChecked(true);
        // idClicked comes from the user's clicks only. The mode handlers can therefore check a
        // radio button themselves without being called again.
        connect(m_modeGroup, &QButtonGroup::idClicked, this, [this](int id) {
            if (id == 0)
                OnTranscribeMode();
            else
                OnAlignMode();
        });
        grid->addWidget(transcribe, 0, 0);
        grid->addWidget(align, 0, 1);
        m_karaokeCheck = check(f, IDC_KARAOKE, "KaraOK", m_bKaraoke, "Select KaraOK mode");
        // Connected to clicked and not toggled: code that sets the box to match the state does not
        // run SetKaraoke again. The on-the-fly box below works in the same way.
        connect(m_karaokeCheck, &QCheckBox::clicked, this, [this](bool on) { SetKaraoke(on); });
        grid->addWidget(m_karaokeCheck, 0, 2);
        m_onTheFlyCheck = check(f, IDC_ON_THE_FLY, "Transcribe on the fly", 0, "Set on the fly transcribe mode");
        connect(m_onTheFlyCheck, &QCheckBox::clicked, this, [this](bool on) { OnTranscribeOnTheFly(on); });
        grid->addWidget(m_onTheFlyCheck, 1, 0, 1, 3);
        auto* erase = button(f, IDC_ERASE_SEPARATOR, "Erase last separator", "Remove last separator");
        connect(erase, &QPushButton::clicked, this, [this] { OnEraseLastSeparator(); });
        grid->addWidget(erase, 2, 0, 1, 2);
        auto* layerLabel = new QLabel(QStringLiteral("Layer"), f);
        m_layerCombo = Named(new QComboBox(f), IDC_LAYER, QStringLiteral("Select default alignment layer"));
        // The row number is taken as the layer number, so the list must hold the layers in their
        // own order, without gaps. Only a choice by the user arrives here; filling the list does
        // not change the pane's layer.
        connect(m_layerCombo, &QComboBox::activated, this, [](int index) {
            if (CWaveView* pane = GetActiveLayerView())
                pane->m_nCurrentLayer = index;
        });
        grid->addWidget(layerLabel, 3, 0);
        grid->addWidget(m_layerCombo, 3, 1, 1, 2);
        m_chineseCheck = flagCheck(f, IDC_CHINESE, "Chinese", &m_bChineseInput, "Chinese text input");
        grid->addWidget(m_chineseCheck, 4, 0);
        grid->addWidget(flagCheck(f, IDC_UNICODE, "Unicode code", &m_bUnicodeCodes, "Show Unicode codes"), 4, 1, 1, 2);
        auto* sound = check(f, 1483, "Sound", 1, "Play sound of selected segments");
        // Writes the choice to the active pane. The other direction is ShowLayerPaneFlags, which
        // sets this box from the pane with signals blocked so that it does not come back here.
        connect(sound, &QCheckBox::toggled, this, [](bool on) {
            if (CWaveView* pane = GetActiveLayerView())
                pane->m_bPlayCursor = on ? 1 : 0;
        });
        grid->addWidget(sound, 5, 0);
        // Starts from the page's own flag; ShowLayerPaneFlags later replaces that with the active
        // pane's refresh flag, or with the saved one while the text window is placed Up or Down.
        auto* showUpper = check(f, 1482, "Upper", m_bShowSegmentInUpper, "Display top screen for selected segments");
        showUpper->setEnabled(false); // shows the layer pane's state only
        grid->addWidget(showUpper, 5, 1);
        // The segment-highlight switch (no caption) and the spectral change curve of the selection.
        auto* highlight = button(f, 1481, "", "Segment highlight on or off");
        // Without a caption the button would take a default width; 24 pixels leave room for its
        // neighbour in the same cell.
        highlight->setFixedWidth(24);
        // ToggleSegmentHighlight resets the remembered positions to -1 on switching on as well as
        // off, so a new highlight never starts from old places.
        connect(highlight, &QPushButton::clicked, this, [this] { ToggleSegmentHighlight(); });
        auto* spectralChange = button(f, 1596, "Auto", "Spectral change curve of the selection");
        connect(spectralChange, &QPushButton::clicked, this, [this] { OnSpectralChangeCurve(); });
        // Puts both buttons into one cell of the three-column grid, beside Sound and Upper.
        auto* extras = new QHBoxLayout;
        extras->addWidget(highlight);
        extras->addWidget(spectralChange);
        grid->addLayout(extras, 5, 2);
        grid->addWidget(new QLabel(QStringLiteral("Pause (ms)"), f), 6, 0);
        auto* pause = Named(new QLineEdit(QString::number(m_nPauseDurationMs), f), IDC_PAUSE_DURATION,
                            QStringLiteral("Minimum pause duration"));
        // Allows whole numbers from 50 to 30000 milliseconds. The field owns the validator, which
        // goes away with it.
        pause->setValidator(new QIntValidator(50, 30000, pause));
        connect(pause, &QLineEdit::textChanged, this, [this](const QString& t) {
            bool ok = false;
            const int value = t.left(31).trimmed().toInt(&ok);
            // Text that is no number leaves the last duration in force, unlike the marker step
            // above, where it counts as 0. Without an active document the duration is not changed
            // either.
            if (ok && GetActiveQuavelonDoc())
                m_nPauseDurationMs = value;
        });
        grid->addWidget(pause, 6, 1);
        auto* autoSegment = button(f, 1952, "Auto segment", "Segment the sound automatically");
        connect(autoSegment, &QPushButton::clicked, this, [this] {
            // Asked before anything else, so that a click without a usable recogniser leaves the
            // mode and the layers as they were.
            if (!RecogniserReady())
                return;
            OnTranscribeMode();
            SegmentAndTranscribe();
            // Over the segments of layer 1 the run stays in Transcribe mode: the transcription ends
            // the on-the-fly state it set, and the mode radio, its message, the box and the flag show
            // that mode again as the page's next entry would (the mode's handler runs then). Over an
            // empty layer 1 the run turned to Align mode, which is left as it is.
            if (m_nTextMode == 0)
                OnTranscribeMode();
        });
        grid->addWidget(autoSegment, 6, 2);
        auto* scope = new QButtonGroup(f);
        const char* scopes[] = {"Block", "Screen", "Buffer"};
        for (int i = 0; i < 3; ++i) {
            // The control numbers run on from the first: Block 1953, Screen 1954, Buffer 1955. The
            // group ids 0 to 2 are what m_nSegmentScope holds.
            auto* radio = Named(new QRadioButton(QString::fromLatin1(scopes[i]), f), 1953 + i);
            scope->addButton(radio, i);
            radio->setChecked(i == m_nSegmentScope);
            grid->addWidget(radio, 7, i);
        }
        connect(scope, &QButtonGroup::idClicked, this, [this](int id) { m_nSegmentScope = id; });
        // Id 0 stands for InterSyll. and 1 for Syllabic. When the page is built, a stored value
        // other than 0 selects Syllabic.
        auto* unit = new QButtonGroup(f);
        auto* inter = Named(new QRadioButton(QStringLiteral("InterSyll."), f), 1887);
        auto* syllabic = Named(new QRadioButton(QStringLiteral("Syllabic"), f), 1888);
        unit->addButton(inter, 0);
        unit->addButton(syllabic, 1);
        (m_nSyllableUnit == 0 ? inter : syllabic)->setChecked(true);
        connect(unit, &QButtonGroup::idClicked, this, [this](int id) { m_nSyllableUnit = id; });
        grid->addWidget(inter, 8, 0);
        grid->addWidget(syllabic, 8, 1);
        auto* segment = button(f, 2501, "Segment", "Segment, then label the segments with clicks");
        connect(segment, &QPushButton::clicked, this, [this] { OnAutoSegmentWholeSound(); });
        grid->addWidget(segment, 8, 2);
    }

    // Transcribe with Whisper(X) or the configured recogniser; align a text through speech synthesis.
    {
        QWidget* f = frames[G_WHISPER];
        auto* grid = new QGridLayout(f);
        auto* run =
            button(f, 3167, "Transcribe", "Transcribe with selected options (Ctrl: every sound of a folder)");
        new CClickModifiers(run);
        // The handler gets the Ctrl state of the click and, with it, the choice between the
        // current sound and a whole folder.
        connect(run, &QPushButton::clicked, this,
                [this, run] { OnTranscribe(CClickModifiers::Of(run) & Qt::ControlModifier); });
        grid->addWidget(run, 0, 0);
        auto* kind = new QButtonGroup(f);
        const std::tuple<int, const char*, const char*> kinds[] = {
            {1029, "Whisper", "Use Whisper for trancription"},
            {1510, "X", "Use WhisperX for trancription (faster)"},
            {1509, "English", "Transcribe into English (Whisper only)"},
            {1512, "Word", "Transcribe at the word level"}};
        int column = 1;
        for (const auto& [id, caption, tip] : kinds) {
            auto* radio = Named(new QRadioButton(QString::fromLatin1(caption), f), id, QString::fromLatin1(tip));
            // Here the control number itself serves as the group id, not a position. That is why
            // chosen below can be handed to kind->button and why the handler compares with 1510,
            // 1509 and 1512.
            kind->addButton(radio, id);
            // Counting starts at 1 because Transcribe fills the first cell. Columns 1 and 2 stay
            // in row 0; 3 and 4 become columns 1 and 2 of row 1, so English stands under Whisper
            // and Word under X.
            grid->addWidget(radio, column < 3 ? 0 : 1, column < 3 ? column : column - 2);
            ++column;
        }
        // Settings may arrive with more than one flag set. The first in this order wins: word
        // level, then English, then WhisperX, and plain Whisper when none is set.
        const int chosen = m_bWhisperWord ? 1512 : m_bWhisperInEnglish ? 1509 : m_bWhisperX ? 1510 : 1029;
        kind->button(chosen)->setChecked(true);
        // The Transcribe button names the mode chosen.
        auto caption = [run](int id) {
            run->setText(id == 1510 ? QStringLiteral("WhisperX")
                         : id == 1509 ? QStringLiteral("English")
                         : id == 1512 ? QStringLiteral("Word")
                                      : QStringLiteral("Whisper"));
        };
        caption(chosen);
        connect(kind, &QButtonGroup::idClicked, this, [this, caption](int id) {
            // The three flags are written together on each click, so at most one of them stays
            // set. Plain Whisper, id 1029, clears them all.
            m_bWhisperX = id == 1510;
            m_bWhisperInEnglish = id == 1509;
            m_bWhisperWord = id == 1512;
            caption(id);
        });
        grid->addWidget(flagCheck(f, 1513, "Lg Selection", &m_bUseLanguage, "Select language to transcribe"), 2, 0);
        grid->addWidget(flagCheck(f, 1514, "FP32", &m_bUseFP32, "Use 32 bits floating point processor"), 2, 1);
        grid->addWidget(flagCheck(f, 1515, "Segment", &m_bSegmentBySegment, "Transcribe segment by segment on first layer"),
                        2, 2);
        auto* language = Named(new QComboBox(f), IDC_WHISPER_LANGUAGE,
                               QStringLiteral("Select language to transcribe (XX for any)"));
        language->addItems(QString::fromLatin1(kWhisperLanguages).split(u','));
        // The remembered text may be just the beginning of an entry; the first entry that starts
        // with it is taken.
        const int languageIndex = language->findText(m_strWhisperLanguage, Qt::MatchStartsWith);
        // A language that is not in the list gives -1, which is raised to 0, the first entry. The
        // handler is connected only afterwards, so showing this fallback does not replace the
        // remembered language.
        language->setCurrentIndex(std::max(languageIndex, 0));
        connect(language, &QComboBox::currentTextChanged, this, [this](const QString& t) { m_strWhisperLanguage = t; });
        auto* model = Named(new QComboBox(f), IDC_WHISPER_MODEL, QStringLiteral("Select Whisper model"));
        model->addItems({QStringLiteral("tiny "), QStringLiteral("base"), QStringLiteral("small"),
                         QStringLiteral("medium"), QStringLiteral("large")});
        // The name has to match an entry exactly, including the blank at the end of "tiny ".
        const int modelIndex = model->findText(m_strWhisperModelName);
        // Index 4 is "large", shown when the remembered name is not in the list. As with the
        // language, the member keeps its value until the user picks another model.
        model->setCurrentIndex(modelIndex >= 0 ? modelIndex : 4);
        connect(model, &QComboBox::currentTextChanged, this, [this](const QString& t) { m_strWhisperModelName = t; });
        grid->addWidget(language, 3, 0);
        grid->addWidget(model, 3, 1);
        // The model number (1 to 5) with its spin and the name of the model it stands for.
        auto* number = Named(new QLineEdit(QString::number(m_nWhisperModel), f), IDC_WHISPER_MODEL_NUMBER,
                             QStringLiteral("Model number (1 tiny to 5 large)"));
        auto* spin = Named(new QSpinBox(f), IDC_WHISPER_MODEL_SPIN);
        spin->setRange(1, 5);
        // Limits only what the spin shows: a stored 9 appears as 5, while m_nWhisperModel stays as
        // it is until the number field changes.
        spin->setValue(std::clamp(m_nWhisperModel, 1, 5));
        auto* name = Named(new QLabel(WhisperModelLabel(m_nWhisperModel), f), IDC_WHISPER_MODEL_LABEL);
        // The spin does not store anything itself. It writes the number field, whose own handler
        // then sets m_nWhisperModel and the name beside it. The link runs one way: typing in the
        // field does not move the spin.
        connect(spin, &QSpinBox::valueChanged, number, [number](int value) { number->setText(QString::number(value)); });
        connect(number, &QLineEdit::textChanged, this, [this, name](const QString& text) {
            // Without an analysis view the model number and its label stay as they were, though
            // the typed text remains in the field.
            if (!GetActiveAnalysisView())
                return;
            m_nWhisperModel = text.left(32).trimmed().toInt();
            name->setText(WhisperModelLabel(m_nWhisperModel));
        });
        auto* modelRow = new QHBoxLayout;
        modelRow->addWidget(number);
        modelRow->addWidget(spin);
        // The stretch of 1 gives the name the width that field and spin leave over.
        modelRow->addWidget(name, 1);
        // On a row of its own: beside the two lists it needs more than the setup bar's width.
        grid->addLayout(modelRow, 4, 0, 1, 3);
        auto* offset = Named(new QLineEdit(QStringLiteral("0.000 s"), f), IDC_WHISPER_OFFSET,
                             QStringLiteral("Start of the transcription"));
        offset->setReadOnly(true);
        auto* setOffset = button(f, 3168, "Set offset", "The selection's start becomes the offset");
        connect(setOffset, &QPushButton::clicked, this, [this] { OnSetOffset(); });
        grid->addWidget(offset, 5, 0);
        grid->addWidget(setOffset, 5, 1);
        auto* alignText =
            button(f, 3176, "Align text",
                   "Align the text window's text (or the text layer) with the recording through speech "
                   "synthesis");
        connect(alignText, &QPushButton::clicked, this, [this] { OnAlignTextBySynthesis(); });
        auto* tools =
            button(f, 3177, "Tools", "Recogniser command, scripts folder and how to install the tools");
        connect(tools, &QPushButton::clicked, this, [this] { ShowToolSettings(); });
        grid->addWidget(alignText, 6, 0);
        grid->addWidget(tools, 6, 1);
    }

    // Translate with Google or DeepL.
    {
        QWidget* f = frames[G_TRANSLATE];
        auto* grid = new QGridLayout(f);
        m_translateCombo = Named(new QComboBox(f), IDC_TRANSLATE_LAYER, QStringLiteral("Select text layer to translate"));
        // OnTextLayer accepts a layer name of any length. If the name carries a code of the
        // current engine's source list, that language becomes the source; otherwise the source
        // stays.
        connect(m_translateCombo, &QComboBox::activated, this, [this] { OnTextLayer(); });
        m_sourceCombo = Named(new QComboBox(f), 3170, QStringLiteral("Select source language"));
        m_targetCombo =
            Named(new QComboBox(f), 3171, QStringLiteral("Select target language (PY for PinYin)"));
        // activated reports the user's choice only, so the refilling of the lists on an engine
        // change does not overwrite the remembered languages.
        connect(m_sourceCombo, &QComboBox::activated, this, [this] { OnSourceLanguage(); });
        connect(m_targetCombo, &QComboBox::activated, this, [this] { OnTargetLanguage(); });
        grid->addWidget(m_translateCombo, 0, 0);
        grid->addWidget(m_sourceCombo, 0, 1);
        grid->addWidget(m_targetCombo, 0, 2);
        auto* engines = new QButtonGroup(f);
        auto* google = Named(new QRadioButton(QStringLiteral("G"), f), 2511, QStringLiteral("Select Google engine"));
        auto* deepl = Named(new QRadioButton(QStringLiteral("D"), f), 2512,
                            QStringLiteral("Select DeepL engine (requires a key)"));
        engines->addButton(google, 0);
        engines->addButton(deepl, 1);
        // The index is the engine, 0 for Google and 1 for DeepL. ApplyEngine checks the button
        // whose index equals its deepL argument, so the two must not be swapped.
        m_engineButton[0] = google;
        m_engineButton[1] = deepl;
        // Each radio button leads to ApplyEngine, which refills both language lists for its engine
        // and selects the languages remembered for it.
        connect(google, &QRadioButton::clicked, this, [this] { OnEngineGoogle(); });
        connect(deepl, &QRadioButton::clicked, this, [this] { OnEngineDeepL(); });
        grid->addWidget(google, 1, 0);
        grid->addWidget(deepl, 1, 1);
        grid->addWidget(flagCheck(f, 1511, "Pinyin", &m_bPinyin, "Translate into pinyin (Chinese source language only)"),
                        1, 2);
        auto* translate = button(f, 3169, "Translate", "Translate the layer");
        // Set before the engine calls below, because ApplyEngine renames this button: its caption
        // becomes "Google" or "DeepL" as soon as the first call runs.
        m_translateButton = translate;
        // Both engines' lists are built once, then the stored engine's stays.
        const bool storedDeepL = m_bUseDeepL != 0;
        // Both calls write m_bUseDeepL, which is why the stored choice was copied first. The
        // combos and radio buttons must exist by now, since ApplyEngine skips those that are null.
        OnEngineGoogle();
        OnEngineDeepL();
        // DeepL was applied last, so only a stored Google needs another call. Stored 0 runs
        // Google, DeepL, Google and ends at 0; stored 1 runs Google, DeepL and ends at 1.
        if (!storedDeepL)
            OnEngineGoogle();
        auto* tts = button(f, 3173, "G-TTS", "Speak the text");
        auto* saveTts = button(f, 3175, "Save TTS", "Save the spoken text");
        connect(translate, &QPushButton::clicked, this, [this] { OnTranslate(); });
        connect(tts, &QPushButton::clicked, this, [this] { OnSpeakTextLayer(); });
        connect(saveTts, &QPushButton::clicked, this, [this] { OnSaveSpokenText(); });
        grid->addWidget(translate, 2, 0);
        grid->addWidget(tts, 2, 1);
        grid->addWidget(saveTts, 2, 2);
    }

    // Concordancer key word.
    {
        QWidget* f = frames[G_KEY_WORD];
        auto* grid = new QGridLayout(f);
        m_keyWordEdit = Named(new QTextEdit(f), IDC_KEY_WORDS, QStringLiteral("Keyword for concordancer"));
        m_keyWordEdit->setAcceptRichText(false);
        // Two lines of text and 12 pixels for frame and margins: a line height of 16 gives 44
        // pixels.
        m_keyWordEdit->setFixedHeight(m_keyWordEdit->fontMetrics().height() * 2 + 12);
        connect(m_keyWordEdit, &QTextEdit::textChanged, this, [this] {
            // A line break ends the key words: it goes and the search runs.
            const QString text = m_keyWordEdit->toPlainText();
            if (!text.contains(u'\n'))
                return;
            QString kept = text;
            // Removes each line break and puts nothing in its place, so "ab", Enter, "cd" becomes
            // "abcd".
            kept.remove(u'\n');
            // Writing the text back would raise textChanged and enter this handler again; the
            // block lasts until the handler returns.
            const QSignalBlocker block(m_keyWordEdit);
            m_keyWordEdit->setPlainText(kept);
            // The search waits until the key press is fully handled and control is back in the
            // event loop, by which time the signals are unblocked again. The false asks for the
            // search rather than for emptying the key words.
            QTimer::singleShot(0, this, [this] { OnGenerateConcordancerList(false); });
        });
        auto* qrf = button(f, IDC_QRF, "QRF", "Generate concordancer list");
        // Ctrl held on the click empties the key words instead.
        new CClickModifiers(qrf);
        connect(qrf, &QPushButton::clicked, this, [this, qrf] {
            OnGenerateConcordancerList(CClickModifiers::Of(qrf) & Qt::ControlModifier);
        });
        auto* paste = button(f, IDC_KEY_PASTE, "Paste", "Paste keyword");
        // Replaces the key words and does raise textChanged: a clipboard text with a line break
        // therefore loses the break and starts the search at once, as typing Enter does.
        connect(paste, &QPushButton::clicked, this, [this] { m_keyWordEdit->setPlainText(QApplication::clipboard()->text()); });
        auto* clear = button(f, IDC_KEY_CLEAR, "X", "Delete keyword");
        connect(clear, &QPushButton::clicked, this, [this] {
            m_keyWordEdit->clear();
            // The click moved the focus to the button; it is given back so that new key words can
            // be typed straight away.
            m_keyWordEdit->setFocus();
        });
        grid->addWidget(m_keyWordEdit, 0, 0, 1, 3);
        grid->addWidget(qrf, 1, 0);
        grid->addWidget(paste, 1, 1);
        grid->addWidget(clear, 1, 2);
    }

    // Annotate from Lexique3: the lexical annotation, the band-level minima and the word scan.
    {
        QWidget* f = frames[G_LEXIQUE];
        auto* grid = new QGridLayout(f);
        auto* annotate = button(f, 2037, "Annotate", "Annotate word category in layer");
        auto* list = button(f, 2039, "List", "Generate text with annotation in []");
        connect(annotate, &QPushButton::clicked, this, [this] {
            // Ctrl is read when the click is reported, on release of the mouse button, so it has
            // to be still held at that moment.
            OnAnnotate(QApplication::queryKeyboardModifiers() & Qt::ControlModifier);
        });
        connect(list, &QPushButton::clicked, this, [this] { OnListAnnotations(); });
        grid->addWidget(annotate, 0, 0);
        grid->addWidget(list, 0, 1);
        for (int i = 0; i < 8; ++i) {
            // The cast keeps the sum a character: 'a' + i alone is an int. The strings are named
            // variables because constData points into them while flagCheck runs.
            const QByteArray caption = QByteArray("Field ") + char('a' + i);
            const QByteArray tip = "Use column " + QByteArray::number(i + 1) + " from Lexique 3";
            // Box i switches column i + 1: the first is 1497, "Field a", column 1; the last is
            // 1504, "Field h", column 8. Each box is bound to its own element of the array.
            auto* box = flagCheck(f, 1497 + i, caption.constData(), &m_bLexiqueColumn[i], tip.constData());
            // Three boxes to a row from row 1 on: i = 4 lands in row 2, column 1, and i = 7 in row
            // 3, column 1. The free cell at the end of row 3 goes to "Blue".
            grid->addWidget(box, 1 + i / 3, i % 3);
        }
        grid->addWidget(flagCheck(f, 1505, "Blue", &m_bBlue), 3, 2);
        auto* bandMinima = button(f, 2116, "Segment", "Markers at band-level minima");
        connect(bandMinima, &QPushButton::clicked, this, [this] { MarkBandMinima(); });
        grid->addWidget(bandMinima, 4, 0);
        m_inLayerCombo = Named(new QComboBox(f), IDC_IN_LAYER_COMBO);
        connect(m_inLayerCombo, &QComboBox::activated, this, [this](int i) { m_nInLayerIndex = i; });
        auto* inLayer = button(f, 2117, "in layer", "Scan the words of the layer");
        // An empty list has the current index -1, which is stored as layer index 0.
        connect(inLayer, &QPushButton::clicked, this, [this] {
            // The scan of the layer's words keeps nothing: the command records the layer chosen.
            m_nInLayerIndex = std::max(m_inLayerCombo->currentIndex(), 0);
        });
        grid->addWidget(m_inLayerCombo, 4, 1);
        grid->addWidget(inLayer, 4, 2);
    }

    // Show/Hide Text and Concordancer windows.
    {
        QWidget* f = frames[G_VIEW];
        auto* grid = new QGridLayout(f);
        grid->addWidget(new QLabel(QStringLiteral("Text"), f), 0, 0);
        m_showButton = button(f, IDC_SHOW_TEXT, "Show", "Show aligned text");
        m_showButton->setCheckable(true);
        // The button is checkable, so clicked hands over its new state: pressed shows the window,
        // released hides it. Code may set the button to match the window without calling
        // ShowTextWindow again.
        connect(m_showButton, &QPushButton::clicked, this, [this](bool on) { ShowTextWindow(on); });
        auto* hide = button(f, IDC_HIDE_TEXT, "Hide", "Hide the aligned text window for now");
        connect(hide, &QPushButton::clicked, this, [this] { HideTextWindowOnly(); });
        auto* ensure = button(f, IDC_ENSURE_TEXT, "W", "Open the aligned text window");
        connect(ensure, &QPushButton::clicked, this, [this] { EnsureTextWindow(); });
        grid->addWidget(m_showButton, 0, 1);
        grid->addWidget(hide, 0, 2);
        grid->addWidget(ensure, 1, 2);
        grid->addWidget(new QLabel(QStringLiteral("Concord."), f), 1, 0);
        m_concordanceButton = button(f, IDC_SHOW_CONCORDANCE, "Show", "Show concordancer list");
        m_concordanceButton->setCheckable(true);
        connect(m_concordanceButton, &QPushButton::clicked, this, [this](bool on) { ShowConcordancerList(on); });
        grid->addWidget(m_concordanceButton, 1, 1);
        m_placementGroup = new QButtonGroup(this);
        const char* places[] = {"Left", "Up", "Down", "Under", "Free"};
        for (int i = 0; i < 5; ++i) {
            // The five control numbers must follow IDC_PLACE_LEFT without a gap, in the order of
            // the names above.
            auto* radio = Named(new QRadioButton(QString::fromLatin1(places[i]), f), IDC_PLACE_LEFT + i);
            m_placementGroup->addButton(radio, i);
            grid->addWidget(radio, 2 + i / 3, i % 3);
        }
        // The id is passed on as the placement, so the order of the buttons has to agree with the
        // PLACE_ constants, beginning with PLACE_LEFT.
        connect(m_placementGroup, &QButtonGroup::idClicked, this, [this](int id) { SetTextWindowPlacement(id); });
        auto* showAlways = check(f, IDC_SHOW_ALWAYS, "Show always", m_bShowAlways, "Text window diplayed always");
        connect(showAlways, &QCheckBox::clicked, this, [this](bool on) {
            m_bShowAlways = on ? 1 : 0;
            // Switching the flag on or off also moves the window to the left placement, and the
            // flag is set before so that SetTextWindowPlacement already meets the new value.
            SetTextWindowPlacement(PLACE_LEFT);
        });
        grid->addWidget(showAlways, 4, 0, 1, 2);
        m_rtlCheck = check(f, IDC_RIGHT_TO_LEFT, "Right to left", 0, "Text written right to left");
        connect(m_rtlCheck, &QCheckBox::toggled, this, [this](bool on) { ApplyTextDirection(on); });
        grid->addWidget(m_rtlCheck, 5, 0, 1, 2);
        // The analysis pane's AutoSave setting: the alignment is saved every three minutes under the
        // "_Temp" names beside the current file.
        m_autoSaveCheck = new QCheckBox(QStringLiteral("AutoSave"), f);
        // Has a word in its name where the other controls have a number, so it cannot be found
        // with Id or Check.
        m_autoSaveCheck->setObjectName(QStringLiteral("IDC_AUTOSAVE"));
        m_autoSaveCheck->setToolTip(QStringLiteral("Save the alignment every three minutes (_Temp files)"));
        connect(m_autoSaveCheck, &QCheckBox::clicked, this, [](bool on) {
            if (CQuavelonView* view = GetActiveAnalysisView())
                view->AutoSave = on ? 1 : 0;
            // Written whether or not an analysis view is open: the view's flag acts on the current
            // pane, the profile entry keeps the choice in the settings.
            qv::Profile::WriteInt(QStringLiteral("Screen"), QStringLiteral("AutoSave"), on ? 1 : 0);
        });
        grid->addWidget(m_autoSaveCheck, 4, 2);
    }

    for (int g = 0; g < 8; ++g) {
        // Second pass over the groups, now that the frames are filled. Each heading goes into the
        // layout directly before its frame, so the page shows the groups in table order.
        auto* toggle = Named(new QPushButton(QString::fromLatin1(kGroups[g].caption), this), kGroups[g].toggle);
        toggle->setCheckable(true);
        toggle->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 6px;"));
        layout->addWidget(toggle);
        layout->addWidget(frames[g]);
        // The array of frames is local to this method, so the handler below needs its own copy of
        // the pointer, and of the key.
        QGroupBox* frame = frames[g];
        const QString key = QString::fromLatin1(kGroups[g].key);
        // Records the new state, shows or hides the group's controls with the matching arrow, and
        // stores the state in the profile for the next start.
        connect(toggle, &QPushButton::toggled, this, [this, g, frame, toggle, key](bool open) {
            m_bGroupExpanded[g] = open ? 1 : 0;
            ShowControlsInFrame(this, frame, toggle, open, FoldArrowIcon(toggle, open));
            qv::Profile::WriteInt(QStringLiteral("Align"), key, open ? 1 : 0);
        });
        // Opening a group here raises toggled and runs the handler above. For a folded group
        // nothing changes on a new button, so no signal comes.
        toggle->setChecked(m_bGroupExpanded[g] != 0);
        // Needed for the folded groups, whose handler has not run: without this call their frames
        // would stay visible and the heading would have no arrow.
        ShowControlsInFrame(this, frame, toggle, m_bGroupExpanded[g] != 0,
                            FoldArrowIcon(toggle, m_bGroupExpanded[g] != 0));
    }

    // The page's message area: what the chosen mode offers.
    m_messageEdit = Named(new QTextEdit(this), IDC_MESSAGES);
    m_messageEdit->setReadOnly(true);
    m_messageEdit->setMinimumHeight(160);
    layout->addWidget(m_messageEdit, 1);
    // Room left under the message area stays below it, so that its top keeps its place when the
    // frame's height sets its height.
    layout->addStretch(1);
    // Handed over after the layout is complete; from here on the scroll area owns the content
    // widget.
    scroll->setWidget(content);
    KeepScrollAreaWideEnough(scroll);
    // Brings the slider from the lower end of its range to the stored speed and writes the label
    // for the first time.
    UpdateSpeedControls();
    // The slider has not moved yet, so its handler has not written the label. This shows the
    // starting value, "Screen adjust = 0 %".
    m_adjustLabel->setText(QStringLiteral("Screen adjust = %1 %").arg(m_adjustSlider->value()));
}

// Carries the speed from m_nPlaybackSpeed to the slider and the label. The member leads: whoever
// changes it calls this afterwards, as the slider's own handler does.
void CPageAlign::UpdateSpeedControls()
{
    // The slider stands for both controls, as they are created together; before the page is built
    // there is nothing to update.
    if (!m_speedSlider)
        return;
    if (m_speedSlider->value() != m_nPlaybackSpeed) {
        // Without the block the slider's handler would store the slider's value, which is held
        // between 15 and 200. A speed of 250 would then turn into 200; so it stays 250 and the
        // slider merely rests at its end.
        const QSignalBlocker block(m_speedSlider);
        m_speedSlider->setValue(m_nPlaybackSpeed);
    }
    // The text comes from the member and not from the slider, so it names the real speed even
    // outside the slider's range. The point belongs to the text: 100 is shown as "100.%".
    m_speedLabel->setText(QStringLiteral("Playback speed: %1.%").arg(m_nPlaybackSpeed));
}
