/*
 * Builds and runs the setup page on which parameter segments for F0, intensity, time, pauses and
 * formants are placed, listed and sent to resynthesis. Every document met by the page gets an
 * entry with its segments, marks and curves, but the segments and marks of the document in front
 * live in m_synthesisSegments. FollowActiveDocument exchanges them when another document comes to
 * the front, so the editor, the list and the requests begin with it. DoDataExchange puts the
 * synthesis marks into the document on entry and restores the document's own marks on leaving. For
 * playing and saving, Request gathers segments, range and settings, and the resynthesis service
 * does the work.
 */
#include "synthesis/ui/page_synthe.h"

#include <algorithm>
#include <climits>
#include <utility>

#include <QCheckBox>
#include <QColorDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ui/active_panes.h"
#include "app/ui/colour_list_ctrl.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/links/align_playback_link.h"
#include "app/ui/links/screen_image_link.h"
#include "app/ui/links/transfer_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "audio_io/time_stretch.h"
#include "lessons/language_lab_link.h"
#include "platform/message_box.h"

namespace {
// The type each type button selects: F0, relative F0, intensity, time, pause, F1 to F4.
struct TypeButton {
    // The number becomes part of the widget's object name through Idc, and the click handler in
    // OnInitDialog branches on it.
    int id;
    // Also the index into m_typeButtons, m_swatches and the colour table, so it has to stay below
    // kSynthesisSegmentTypes.
    int type;
    const char* caption;
};
// Id 236 is left out because it belongs to the Auto button, which is built separately. The last
// three rows rely on the formant types having consecutive values from SEGMENT_FORMANT1 on, as the
// cursor readouts do.
constexpr TypeButton kTypeButtons[] = {{232, SEGMENT_FZERO, "F0"},       {233, SEGMENT_FZERO_REL, "Hz"},
                                       {234, SEGMENT_INTENSITY, "dB"},   {235, SEGMENT_TIME, "ms"},
                                       {237, SEGMENT_PAUSE, "P"},        {238, SEGMENT_FORMANT1, "F1"},
                                       {239, SEGMENT_FORMANT1 + 1, "F2"}, {240, SEGMENT_FORMANT1 + 2, "F3"},
                                       {241, SEGMENT_FORMANT1 + 3, "F4"}};

// Id 232 gives "IDC_232". SetReadout, ReadoutText and SetToolTips find their widgets by this name,
// and findChild returns a single match, so an id must not be given to two controls of the page.
QString Idc(int id)
{
    return QStringLiteral("IDC_%1").arg(id);
}

// Asks the platform for the keys held at this moment; keyboardModifiers() would give the state as
// of the last event received.
bool CtrlHeldNow()
{
    return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
}
} // namespace

// The widgets are built later, in OnInitDialog, so methods that can run before it have to test
// their widget pointers for null.
CPageSynthe::CPageSynthe(QWidget* parent)
    : CSetupPage(PAGE_SYNTHE, QStringLiteral("Synthesis"), QStringLiteral("synthesis"),
                 QStringLiteral("PageSynthe"), parent)
{
    FollowBlockEdits();
}

// Takes the page off the list of block edit followers before its members are destroyed.
CPageSynthe::~CPageSynthe()
{
    CBlockEditFollowers::Remove(this);
}

CQuavelonDoc* CPageSynthe::Doc() const
{
    return GetActiveQuavelonDocNoCheck();
}

// Null without a document in front. The document's own view can be missing too, so callers test
// the result even when Doc() gave a document.
CQuavelonView* CPageSynthe::View() const
{
    CQuavelonDoc* doc = Doc();
    return doc ? doc->AnalysisView() : nullptr;
}

SegmentTypeStyle CPageSynthe::Style() const
{
    SegmentTypeStyle s;
    s.colours = m_synthesisSegments.colors;
    s.widths = m_nTypeWidth;
    s.formantIntensity = m_nFormantIntensity;
    return s;
}

// The editor works on the page's own segment list, and FollowActiveDocument runs first so that
// this list belongs to the document in front. The last end and the multiple selection flag are
// loaded into it by value: after an edit that changes them, KeepEditorState has to store them, or
// the next editor starts from the old ones.
CParameterSegmentEditor CPageSynthe::Editor()
{
    FollowActiveDocument();
    CParameterSegmentEditor e(m_synthesisSegments.segments);
    e.m_nLastEnd = m_nLastEnd;
    e.m_bMultiSelect = m_bMultiSelect;
    return e;
}

void CPageSynthe::KeepEditorState(const CParameterSegmentEditor& e)
{
    m_nLastEnd = e.m_nLastEnd;
    m_bMultiSelect = e.m_bMultiSelect;
}

// The document in front is answered from the page's list, another document from its entry. The
// pointer leads to the live list, whose contents move when another document comes to the front, so
// it should be used at once and not kept.
const std::vector<SEGMENTITEM>* CPageSynthe::SynthesisSegmentItems(const CQuavelonDoc& doc) const
{
    // The segments are drawn while the page is in front, as its editing form; away from it they
    // wait with the page.
    if (CSetupPage::Active() != this)
        return nullptr;
    // Following the active document may exchange the segments held by the page, which a const
    // method could not do without the cast.
    auto* self = const_cast<CPageSynthe*>(this);
    self->FollowActiveDocument();
    if (&doc == m_pCurrentDoc)
        return &m_synthesisSegments.segments;
    const auto it = m_documents.find(&doc);
    if (it == m_documents.end() || !it->second.doc)
        return nullptr;
    // FollowActiveDocument compares the sound path of the document in front alone, so an entry in
    // the background can still hold segments made on an earlier sound. They are dropped here
    // before the list is handed out.
    if (it->second.soundPath != doc.m_strSoundPath)
        self->ForgetOldSound(const_cast<CQuavelonDoc&>(doc));
    return &it->second.synthesis.segments;
}

// Returns a reference to the page's set for the document in front, else to the set in the
// document's entry, so what a caller writes there is kept. The marks are refreshed on each call,
// because while they are swapped in, edits reach the document's copy.
SYNTHESISSEGMENTS& CPageSynthe::SynthesisSegments(CQuavelonDoc& doc)
{
    FollowActiveDocument();
    if (&doc == m_pCurrentDoc) {
        // While the page is in front its marks are in the document: the copy handed out is current.
        if (MarksSwapped(&doc))
            m_synthesisSegments.marks = doc.m_audio.SegmentationMarks;
        return m_synthesisSegments;
    }
    SyntheDocumentState& state = StateOf(&doc);
    if (state.soundPath != doc.m_strSoundPath)
        ForgetOldSound(doc);
    // A document that went to the background with the page still open keeps its synthesis marks
    // swapped in until the next DoDataExchange, so its entry is refreshed in the same way.
    if (state.marksSwapped)
        state.synthesis.marks = doc.m_audio.SegmentationMarks;
    // Colours are chosen once for the page and not per document; the entry's copy is brought up to
    // date on each request.
    state.synthesis.colors = m_synthesisSegments.colors;
    return state.synthesis;
}

// Curves stay in the document's entry even while it is in front, unlike segments and marks. Curves
// computed on another sound are withheld by the path test, not erased, and null also stands for an
// empty set.
const SYNTHESISCURVES* CPageSynthe::SynthesisCurves(const CQuavelonDoc& doc) const
{
    const auto it = m_documents.find(&doc);
    if (it == m_documents.end() || !it->second.doc || it->second.soundPath != doc.m_strSoundPath ||
        it->second.curves.Empty())
        return nullptr;
    return &it->second.curves;
}

// Merges new curves into those kept for the document. The path test comes first so that curves of
// an earlier sound are gone before anything is merged with them.
void CPageSynthe::SetSynthesisCurves(CQuavelonDoc& doc, SYNTHESISCURVES curves)
{
    SyntheDocumentState& state = StateOf(&doc);
    if (state.soundPath != doc.m_strSoundPath)
        ForgetOldSound(doc);
    // Like the frame records they stand for, the curves keep what earlier resyntheses wrote
    // outside the frames this one wrote.
    SYNTHESISCURVES& kept = state.curves;
    // Frames can be matched by index only if both sets have the same step and the same number of
    // frames; otherwise the new set replaces the old one whole. An empty new set replaces it too,
    // so passing one clears the curves.
    if (kept.Empty() || curves.Empty() || kept.frameStep != curves.frameStep ||
        kept.frames.size() != curves.frames.size()) {
        kept = std::move(curves);
        return;
    }
    for (size_t k = 0; k < curves.frames.size(); ++k)
        if (curves.Written(k))
            kept.frames[k] = curves.frames[k];
    // The kept span grows to cover both sets: with frames 10 to 40 kept and 30 to 60 new, it
    // becomes 10 to 60, and the shared frames have the new values where the new set wrote them.
    kept.begin = std::min(kept.begin, curves.begin);
    kept.end = std::max(kept.end, curves.end);
}

void CPageSynthe::FZeroRange(int& centre, int& rangePercent) const
{
    centre = m_nFZeroCentre;
    rangePercent = m_nFZeroRangePercent;
}

// The limits are those of the spin box, so the kept centre is the same with or without the widget:
// 620 becomes 500 and 40 becomes 70.
void CPageSynthe::ShowMeanFZero(int hz)
{
    // The field holds the centre within its own limits; the spin box's change keeps it.
    const int centre = std::clamp(hz, 70, 500);
    if (m_fzeroCentreEdit)
        m_fzeroCentreEdit->setValue(centre);
    m_nFZeroCentre = centre;
}

// Plays the given targets together with the page's own segments, without adding them to the list.
// A document that is not in front is ignored, because Request is built from the active one.
void CPageSynthe::PlaySynthesized(CQuavelonDoc& doc, const std::vector<SEGMENTITEM>& targets)
{
    FollowActiveDocument();
    if (Doc() != &doc)
        return;
    OnPlaySynthesized(&targets);
}

// Null means that the document holds its own marks itself. Otherwise the result points to the
// parked marks, which SwapMarksOut moves back into the document, so it must not be used after
// that.
std::vector<SEGMENTATION>* CPageSynthe::DocumentOwnMarks(CQuavelonDoc& doc)
{
    FollowActiveDocument();
    if (!MarksSwapped(&doc))
        return nullptr;
    return &StateOf(&doc).parkedMarks;
}

// Looks the document up without creating an entry; a document the page has not met counts as not
// swapped.
bool CPageSynthe::MarksSwapped(const CQuavelonDoc* doc) const
{
    const auto it = m_documents.find(doc);
    return it != m_documents.end() && it->second.doc && it->second.marksSwapped;
}

// Finds the document's entry or creates it. A new entry records the present sound path, and later
// calls elsewhere compare against it to notice that another sound was opened.
CPageSynthe::SyntheDocumentState& CPageSynthe::StateOf(CQuavelonDoc* doc)
{
    auto [it, added] = m_documents.try_emplace(doc);
    SyntheDocumentState& state = it->second;
    if (added || !state.doc) {
        // A new document (or a new one at the address of a closed one) starts with nothing.
        state = SyntheDocumentState{};
        state.doc = doc;
        state.soundPath = doc->m_strSoundPath;
        const CQuavelonDoc* key = doc;
        // The signal comes while the QObject base is being destroyed, when the document part is
        // already gone, so the handler uses the pointer as a map key and never reads through it.
        // With the page as context, the connection ends if the page goes first.
        connect(doc, &QObject::destroyed, this, [this, key] {
            m_documents.erase(key);
            // Resetting m_pCurrentDoc also matters for address reuse: a new document allocated at
            // the same place would otherwise be taken for the one that was closed.
            if (m_pCurrentDoc == key) {
                m_pCurrentDoc = nullptr;
                m_synthesisSegments.segments.clear();
                m_synthesisSegments.marks.clear();
            }
        });
    }
    return state;
}

// Drops segments, marks and curves made on the previous sound and records the present path.
// Without the new path the next comparison would differ again and would wipe what was made on the
// new sound.
void CPageSynthe::ForgetOldSound(CQuavelonDoc& doc)
{
    SyntheDocumentState& state = StateOf(&doc);
    state.soundPath = doc.m_strSoundPath;
    // For the document in front the live data are on the page and its entry holds emptied vectors;
    // for another document it is the reverse. Clearing the wrong side would leave the old segments
    // in use.
    std::vector<SEGMENTATION>& marks = &doc == m_pCurrentDoc ? m_synthesisSegments.marks : state.synthesis.marks;
    (&doc == m_pCurrentDoc ? m_synthesisSegments.segments : state.synthesis.segments).clear();
    marks.clear();
    state.curves = SYNTHESISCURVES{};
    if (state.marksSwapped) {
        // The marks the document holds now came with the new sound: they are its own.
        state.parkedMarks = std::move(doc.m_audio.SegmentationMarks);
        // A vector that was moved from has unspecified contents, so it is cleared explicitly. The
        // document then shows an empty set of synthesis marks, which agrees with the marks cleared
        // above.
        doc.m_audio.SegmentationMarks.clear();
    }
}

void CPageSynthe::OnPaneSoundLoaded()
{
    // Called for the document in front when a sound was opened into it: a sound saved under another
    // name keeps its segments, only a sound loaded anew drops them.
    CQuavelonDoc* doc = Doc();
    if (!doc)
        return;
    // A document without an entry has nothing to forget, and asking first avoids creating one
    // here. StateOf will take the present path when it is needed.
    if (m_documents.count(doc) && m_documents[doc].doc)
        ForgetOldSound(*doc);
}

// Makes m_synthesisSegments belong to the document in front. With no document in front nothing is
// exchanged, so the same document finds its segments unchanged when it returns. Colours are not
// moved, since they are common to all documents.
void CPageSynthe::FollowActiveDocument()
{
    CQuavelonDoc* doc = Doc();
    if (!doc)
        return;
    if (doc != m_pCurrentDoc) {
        // The document that was in front keeps its segments and marks in its own entry.
        if (m_pCurrentDoc) {
            if (auto it = m_documents.find(m_pCurrentDoc); it != m_documents.end()) {
                // Moved and not copied, so the segments exist in one place at a time: on the page
                // for the document in front, in the entry for the others.
                it->second.synthesis.segments = std::move(m_synthesisSegments.segments);
                it->second.synthesis.marks = std::move(m_synthesisSegments.marks);
            }
            m_synthesisSegments.segments.clear();
            m_synthesisSegments.marks.clear();
            SyntheDocumentState& state = StateOf(doc);
            m_synthesisSegments.segments = std::move(state.synthesis.segments);
            m_synthesisSegments.marks = std::move(state.synthesis.marks);
            state.synthesis.segments.clear();
            state.synthesis.marks.clear();
        } else {
            // What was made before any document was in front goes to the first one.
            StateOf(doc);
        }
        m_pCurrentDoc = doc;
    }
    // Another sound file opened into the document: segments and marks made on the old sound go with it.
    if (StateOf(doc).soundPath != doc->m_strSoundPath)
        ForgetOldSound(*doc);
}

// Puts the synthesis marks where the pane and the mark tools read marks, in the sound buffer, and
// parks the document's own marks in its entry. From here until SwapMarksOut, code that needs the
// real marks must use DocumentOwnMarks.
void CPageSynthe::SwapMarksIn(CQuavelonDoc& doc)
{
    SyntheDocumentState& state = StateOf(&doc);
    // A second swap would park the synthesis marks over the document's own marks and lose these.
    if (state.marksSwapped)
        return;
    CAudioBuffer& audio = doc.m_audio;
    state.parkedMarks = std::move(audio.SegmentationMarks);
    // This is a copy, so the page's set ages as soon as marks are edited in the document;
    // SynthesisSegments refreshes it and SwapMarksOut replaces it.
    audio.SegmentationMarks = &doc == m_pCurrentDoc ? m_synthesisSegments.marks : state.synthesis.marks;
    state.marksSwapped = true;
}

// The reverse of SwapMarksIn: edited synthesis marks go back to the page or the entry, and the
// document receives the marks it had before.
void CPageSynthe::SwapMarksOut(CQuavelonDoc& doc)
{
    SyntheDocumentState& state = StateOf(&doc);
    // Without this test, a document that was not swapped would have its own marks replaced by the
    // empty parked set.
    if (!state.marksSwapped)
        return;
    CAudioBuffer& audio = doc.m_audio;
    (&doc == m_pCurrentDoc ? m_synthesisSegments.marks : state.synthesis.marks) = std::move(audio.SegmentationMarks);
    // Has to follow the line that takes the synthesis marks out, since it overwrites the vector
    // they were in.
    audio.SegmentationMarks = std::move(state.parkedMarks);
    state.parkedMarks.clear();
    state.marksSwapped = false;
    // Its pane no longer shows the synthesis marks' Time curve.
    if (CQuavelonView* view = doc.AnalysisView()) {
        view->TimeOn = 0;
        view->ShowMarkOverlay = 0;
        view->RefreshPane();
    }
}

// Creates the controls and connects them to the page's fields. Initial values are set before the
// signals are connected, so building the page does not count as user input. Colours, edit mode and
// current type come last because they work on widgets created earlier.
void CPageSynthe::OnInitDialog()
{
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);

    // Parameter types and their swatches.
    auto* types = new QGridLayout;
    int column = 0;
    for (const TypeButton& b : kTypeButtons) {
        QPushButton* button = new QPushButton(QString::fromLatin1(b.caption), this);
        button->setObjectName(Idc(b.id));
        // These three hold an on/off state, kept as the flags that OnDeleteChecked reads; the
        // other type buttons act once per click.
        if (b.id == 233 || b.id == 234 || b.id == 235)
            button->setCheckable(true);
        m_typeButtons[size_t(b.type)] = button;
        const int type = b.type, id = b.id;
        connect(button, &QPushButton::clicked, this, [this, type, id](bool checked) {
            const bool ctrl = CtrlHeldNow();
            // Tested before anything else, so that choosing a colour neither changes the current
            // type nor starts creating a segment.
            if (ctrl) {
                // Ctrl opens the colour chooser for the button's own type.
                const COLORREF old = m_synthesisSegments.colors[size_t(type)];
                const QColor chosen = QColorDialog::getColor(
                    QColor(int(old & 0xFF), int(old >> 8 & 0xFF), int(old >> 16 & 0xFF)), this);
                // A cancelled dialog returns an invalid colour, and the old one stays. In a
                // COLORREF red is the low byte: 0x00FF8000 is red 0, green 128, blue 255.
                if (chosen.isValid()) {
                    const COLORREF c =
                        COLORREF(chosen.red()) | COLORREF(chosen.green()) << 8 | COLORREF(chosen.blue()) << 16;
                    m_synthesisSegments.colors[size_t(type)] = c;
                    // SEGMENT_TIME_ABS has no button of its own and shares the colour of
                    // SEGMENT_TIME, so both slots are written together.
                    if (type == SEGMENT_TIME)
                        m_synthesisSegments.colors[SEGMENT_TIME_ABS] = c;
                    RepaintSwatches();
                }
                return;
            }
            // The Hz and dB buttons set their flag and return, leaving current type and mode
            // alone. The ms button sets its flag and goes on to select its type, but does not
            // start creating.
            if (id == 233) {
                m_bAutoFZero = checked;
                return;
            }
            if (id == 234) {
                m_bAutoIntensity = checked;
                return;
            }
            if (id == 235)
                m_bAutoDuration = checked;
            // Placing F0 by hand replaces a generated contour: the F0 segments are removed first.
            // Clearing the flag keeps the next click on this button from deleting the segments
            // placed by hand since.
            if (id == 232 && m_bAutoGenerated) {
                DeleteFZeroSegments();
                m_bAutoGenerated = 0;
                FillSegmentList();
                RefreshView();
            }
            SelectType(type);
            if (id != 235)
                CreateSegment();
        });
        auto* swatch = new QLabel(this);
        swatch->setFixedSize(18, 8);
        swatch->setAutoFillBackground(true);
        m_swatches[size_t(b.type)] = swatch;
        // Five buttons a row, each over its swatch, so that the row fits the setup bar.
        types->addWidget(button, column / 5 * 2, column % 5);
        // Each group of five takes two grid rows, buttons above swatches. F2 is entry 6, so its
        // button is at row 2, column 1 and its swatch at row 3, column 1.
        types->addWidget(swatch, column / 5 * 2 + 1, column % 5, Qt::AlignHCenter);
        ++column;
    }
    m_checkHz = nullptr;
    top->addLayout(types);

    // Modes, deletion and generation.
    auto* modes = new QHBoxLayout;
    const auto button = [&](int id, const QString& caption, bool checkable) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(Idc(id));
        b->setCheckable(checkable);
        modes->addWidget(b);
        return b;
    };
    m_createButton = button(1341, QStringLiteral("Create"), true);
    m_editButton = button(1342, QStringLiteral("Edit"), true);
    m_deleteButton = button(1343, QStringLiteral("Delete"), false);
    QPushButton* delAll = button(1037, QStringLiteral("Del all"), false);
    QPushButton* autoButton = button(236, QStringLiteral("Auto"), false);
    m_currentSwatch = new QLabel(this);
    m_currentSwatch->setObjectName(Idc(1333));
    m_currentSwatch->setFixedSize(24, 16);
    m_currentSwatch->setAutoFillBackground(true);
    modes->addWidget(m_currentSwatch);
    QPushButton* colour = button(1332, QStringLiteral("Color"), false);
    connect(m_createButton, &QPushButton::clicked, this, [this] { CreateSegment(); });
    connect(m_editButton, &QPushButton::clicked, this, [this] { OnEditMode(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { OnDeleteChecked(); });
    connect(delAll, &QPushButton::clicked, this, [this] { DeleteAllSegments(); });
    connect(autoButton, &QPushButton::clicked, this, [this] { AutoGenerate(); });
    connect(colour, &QPushButton::clicked, this, [this] {
        // Maps SEGMENT_TIME_ABS to SEGMENT_TIME, so the pair is edited through one slot; the
        // handler copies the colour to the other slot afterwards.
        const int slot = m_nCurrentType == SEGMENT_TIME_ABS ? SEGMENT_TIME : m_nCurrentType;
        const COLORREF old = m_synthesisSegments.colors[size_t(slot)];
        const QColor chosen =
            QColorDialog::getColor(QColor(int(old & 0xFF), int(old >> 8 & 0xFF), int(old >> 16 & 0xFF)), this);
        if (!chosen.isValid())
            return;
        const COLORREF c = COLORREF(chosen.red()) | COLORREF(chosen.green()) << 8 | COLORREF(chosen.blue()) << 16;
        m_synthesisSegments.colors[size_t(slot)] = c;
        if (slot == SEGMENT_TIME)
            m_synthesisSegments.colors[SEGMENT_TIME_ABS] = c;
        RepaintSwatches();
    });
    top->addLayout(modes);

    // Values of the generation and the transform.
    auto* settings = new QGridLayout;
    // Makes a label and a spin box in neighbouring columns. The value is set before the caller
    // connects valueChanged, so it does not reach the handlers.
    const auto spin = [&](int id, const QString& caption, int lo, int hi, int value, int row, int col) {
        auto* label = new QLabel(caption, this);
        auto* s = new QSpinBox(this);
        s->setObjectName(Idc(id));
        s->setRange(lo, hi);
        s->setValue(value);
        settings->addWidget(label, row, col);
        settings->addWidget(s, row, col + 1);
        return s;
    };
    m_widthEdit = spin(1334, QStringLiteral("Width"), 1, 20, 12, 0, 0);
    m_formantIntensityEdit = spin(1353, QStringLiteral("dB"), 0, 60, 40, 0, 2);
    m_fzeroCentreEdit = spin(1359, QStringLiteral("Aver. F0"), 70, 500, m_nFZeroCentre, 1, 0);
    m_rangeEdit = spin(1361, QStringLiteral("Range"), 0, 200, m_nFZeroRangePercent, 1, 2);
    m_rateShiftEdit = spin(1365, QStringLiteral("Rate"), -10, 10, 0, 2, 0);
    // The width belongs to the type current at the time of the change. As with the colour,
    // SEGMENT_TIME passes its width on to SEGMENT_TIME_ABS.
    connect(m_widthEdit, &QSpinBox::valueChanged, this, [this](int v) {
        m_nTypeWidth[size_t(m_nCurrentType)] = v;
        if (m_nCurrentType == SEGMENT_TIME)
            m_nTypeWidth[SEGMENT_TIME_ABS] = v;
    });
    connect(m_formantIntensityEdit, &QSpinBox::valueChanged, this, [this](int v) {
        // There is a separate intensity for each formant, indexed from SEGMENT_FORMANT1. For other
        // types the field has no slot to write to, and the change is ignored.
        if (IsFormantType(m_nCurrentType))
            m_nFormantIntensity[size_t(m_nCurrentType - SEGMENT_FORMANT1)] = v;
    });
    connect(m_fzeroCentreEdit, &QSpinBox::valueChanged, this, [this](int v) { m_nFZeroCentre = v; });
    connect(m_rangeEdit, &QSpinBox::valueChanged, this, [this](int v) { m_nFZeroRangePercent = v; });
    connect(m_rateShiftEdit, &QSpinBox::valueChanged, this, [this](int v) { m_nRateShift = v; });
    m_psola = new QRadioButton(QStringLiteral("Psola"), this);
    m_psola->setObjectName(Idc(1355));
    m_phase = new QRadioButton(QStringLiteral("Phase"), this);
    m_phase->setObjectName(Idc(1356));
    m_psola->setChecked(true);
    // One connection covers both choices: radio buttons with the same parent exclude each other,
    // so checking Phase turns Psola off and sends toggled(false).
    connect(m_psola, &QRadioButton::toggled, this, [this](bool on) { m_nMethod = on ? 0 : 1; });
    settings->addWidget(m_psola, 2, 2);
    settings->addWidget(m_phase, 2, 3);
    m_checkBoundaries = new QCheckBox(QStringLiteral("||||->X"), this);
    m_checkBoundaries->setObjectName(Idc(1358));
    m_checkBoundaries->setChecked(m_bShowBoundaries);
    connect(m_checkBoundaries, &QCheckBox::toggled, this, [this](bool on) { m_bShowBoundaries = on; });
    m_checkGliss = new QCheckBox(QStringLiteral("Gliss"), this);
    m_checkGliss->setObjectName(Idc(1107));
    connect(m_checkGliss, &QCheckBox::toggled, this, [this](bool on) { m_bShowGlissando = on; });
    settings->addWidget(m_checkBoundaries, 3, 0);
    settings->addWidget(m_checkGliss, 3, 1);
    top->addLayout(settings);

    // Playback.
    // Four buttons a row, so that the rows fit the setup bar.
    auto* play = new QGridLayout;
    int playCount = 0;
    // Icon buttons: a short face, the command's name as the tip.
    const auto playButton = [&](int id, const QString& caption) {
        static const std::pair<int, const char*> faces[] = {{1340, "Play >"},  {1339, "Stop"},
                                                            {1344, "Orig. >"}, {1345, "Save"},
                                                            {1348, "MIDI"},    {1363, "Item >"}};
        QString face = caption;
        // An id missing from the table keeps its caption as its face, as "Model" does.
        for (const auto& [faceId, text] : faces)
            if (faceId == id)
                face = QString::fromLatin1(text);
        auto* b = new QPushButton(face, this);
        b->setObjectName(Idc(id));
        b->setToolTip(caption);
        play->addWidget(b, playCount / 4, playCount % 4);
        ++playCount;
        return b;
    };
    connect(playButton(1340, QStringLiteral("Play synthesize sound")), &QPushButton::clicked, this,
            [this] { OnPlaySynthesized(); });
    connect(playButton(1339, QStringLiteral("Stop playback")), &QPushButton::clicked, this,
            [this] { OnStopPlayback(); });
    connect(playButton(1344, QStringLiteral("Play original sound")), &QPushButton::clicked, this,
            [this] { OnPlayOriginal(); });
    connect(playButton(1345, QStringLiteral("Save synthesized speech")), &QPushButton::clicked, this,
            [this] { OnSaveSynthesizedSpeech(); });
    connect(playButton(1348, QStringLiteral("Go to MIDI pannel")), &QPushButton::clicked, this, [] {
        if (CMainFrame* frame = GetMainFrame())
            frame->SetActivePage(PAGE_MIDI);
    });
    // The language lab's current model item, heard from its window.
    connect(playButton(1363, QStringLiteral("Play the model item")), &QPushButton::clicked, this, [] {
        if (ILanguageLabLink* lab = Link<ILanguageLabLink>())
            lab->PlayCurrentModelItem();
    });
    // "Model": the language lab, whose model items the resynthesis imitates.
    connect(playButton(1364, QStringLiteral("Model")), &QPushButton::clicked, this, [] {
        if (CMainFrame* frame = GetMainFrame())
            frame->SetActivePage(PAGE_LANGUAGE_LAB);
    });
    top->addLayout(play);
    auto* speed = new QHBoxLayout;
    m_speedSlider = new QSlider(Qt::Horizontal, this);
    m_speedSlider->setObjectName(Idc(2504));
    m_speedSlider->setRange(15, 400);
    m_speedSlider->setTickInterval(20);
    m_speedSlider->setTickPosition(QSlider::TicksBelow);
    // Set before valueChanged is connected further down, so that building the page does not write
    // 100 into the speed of a sound already open.
    m_speedSlider->setValue(100);
    // The speed as text: a percentage typed into it (Return or leaving the box) moves the slider.
    m_speedText = new QLineEdit(QStringLiteral("Speed 100.%"), this);
    m_speedText->setObjectName(Idc(2505));
    m_speedText->setMaximumWidth(110);
    connect(m_speedText, &QLineEdit::editingFinished, this, [this] { ApplyTypedSpeed(); });
    auto* normal = new QPushButton(QStringLiteral("100"), this);
    normal->setObjectName(Idc(2503));
    connect(m_speedSlider, &QSlider::valueChanged, this, [this](int v) { OnSpeedChanged(v); });
    // OnSpeedChanged is called as well as setValue because a slider already at 100 sends no
    // signal, and the text and the buffer's speed would then stay as they were. Slow playback is
    // switched off with it.
    connect(normal, &QPushButton::clicked, this, [this] {
        m_speedSlider->setValue(100);
        OnSpeedChanged(100);
        if (CQuavelonDoc* doc = Doc())
            doc->m_bSlowPlayback = 0;
    });
    speed->addWidget(m_speedSlider);
    speed->addWidget(m_speedText);
    speed->addWidget(normal);
    top->addLayout(speed);

    // Readouts: values at the cursor, the resulting values and the selected segment.
    auto* readouts = new QGridLayout;
    readouts->setHorizontalSpacing(4); // three captions and values a row in the setup bar's width
    const std::pair<int, const char*> fields[] = {
        {1329, "Time"},  {1225, "F0"},     {1226, "dB"},    {1229, "Synth F0"}, {1230, "Synth dB"},
        {1227, "Dur."},  {1228, "Pause"},  {1241, "Freq."}, {1249, "Gliss"},    {1231, "V1"},
        {1233, "V2"},    {1235, "Diff."},  {1232, "Start"}, {1234, "End"},      {1236, "Span"},
        {1237, "F1"},    {1240, "F2"},     {1239, "F3"},    {1238, "F4"},       {1242, "F1 dB"},
        {1245, "F2 dB"}, {1244, "F3 dB"},  {1243, "F4 dB"}, {1246, "F1 bw"},    {1924, "F2 bw"},
        {1248, "F3 bw"}, {1247, "F4 bw"}};
    int k = 0;
    // Three pairs of caption and value per row: entry 7, "Freq.", has its caption at row 2, column
    // 2 and its value at column 3. The ids must match those that ShowValuesAtCursor and
    // ShowSelectedSegment write to.
    for (const auto& [id, caption] : fields) {
        auto* label = new QLabel(QString::fromLatin1(caption), this);
        auto* value = new QLabel(this);
        value->setObjectName(Idc(id));
        value->setMinimumWidth(56);
        readouts->addWidget(label, k / 3, (k % 3) * 2);
        readouts->addWidget(value, k / 3, (k % 3) * 2 + 1);
        ++k;
    }
    top->addLayout(readouts);

    // The segment list.
    m_lstSegments = new CColorListCtrl(this);
    m_lstSegments->setObjectName(Idc(1325));
    m_lstSegments->setColumnCount(9);
    m_lstSegments->setHeaderLabels({QStringLiteral("Type"), QStringLiteral("Start"), QStringLiteral("End"),
                                    QStringLiteral("V1"), QStringLiteral("V2"), QStringLiteral("Intensity"),
                                    QStringLiteral("Delta"), QStringLiteral("Back"), QStringLiteral("Text")});
    m_lstSegments->m_nTextColorColumn = 8;
    m_lstSegments->m_nBackColorColumn = 7;
    m_lstSegments->setRootIsDecorated(false);
    // Row n of the list stands for segment n, and RefreshRow relies on it. The widget must not
    // sort its rows by itself; the header handler below sorts the segments and fills the list
    // again.
    m_lstSegments->setSortingEnabled(false);
    m_lstSegments->header()->setSectionsClickable(true);
    m_lstSegments->header()->setDefaultAlignment(Qt::AlignCenter);
    connect(m_lstSegments->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Type by text; Start and End by their numeric value; the other columns keep the order.
        if (column > 2)
            return;
        // The segments themselves are reordered, not just their rows. The sort is stable, so
        // sorting by start and then by type leaves each type in order of start. Where segments of
        // one kind overlap, the order also decides which one the target lookup at the cursor finds
        // first.
        auto& segs = m_synthesisSegments.segments;
        if (column == 0)
            std::stable_sort(segs.begin(), segs.end(), [](const SEGMENTITEM& a, const SEGMENTITEM& b) {
                // The rate of 1 is a dummy value: it serves to build the texts of the row, of
                // which the type alone is compared.
                return SegmentRowTexts(a, 1)[0] < SegmentRowTexts(b, 1)[0];
            });
        else
            std::stable_sort(segs.begin(), segs.end(), [column](const SEGMENTITEM& a, const SEGMENTITEM& b) {
                // Sample positions are stored in signed fields but compared as unsigned, so a
                // position above 2147483647 sorts last and not as a negative number.
                return column == 1 ? uint32_t(a.StartSampleIndex) < uint32_t(b.StartSampleIndex)
                                   : uint32_t(a.EndSampleIndex) < uint32_t(b.EndSampleIndex);
            });
        FillSegmentList();
        RefreshView();
    });
    top->addWidget(m_lstSegments, 1);

    BuildSpeechControls(top);
    BuildMorphControls(top);
    SetToolTips();

    SetDefaultSegmentColors();
    ResetEditMode();
    SelectType(m_nCurrentType);
}

// Has to run after the controls exist, since it finds them by object name and passes over ids
// without a widget. It replaces the tips that the play buttons were given when they were created.
void CPageSynthe::SetToolTips()
{
    // The page's tool tips, by control id.
    static const std::pair<int, const char*> tips[] = {
        {232, "Place Fo segments"},
        {233, "Place relative Fo segments (Control key for color selection; without it, Auto and Delete act on Fo)"},
        {234, "Place intensity segments (Control key for color selection; without it, Auto and Delete act on "
              "intensity)"},
        {235, "Place relative time segments (Auto and Delete act on durations)"},
        {237, "Place pause segment"},
        {238, "Place F1 segments"},
        {239, "Place F2 segments"},
        {240, "Place F3 segments"},
        {241, "Place F4 segments"},
        {1341, "Create segment of selected type"},
        {1342, "Edit segments"},
        {1343, "Delete the segments of the checked kinds (Hz, dB, ms)"},
        {1037, "Delete all segments and marks"},
        {236, "Generate segments automatically"},
        {1332, "Color of the selected type"},
        {1333, "Color of the selected type"},
        {1334, "Width of the selected type"},
        {1353, "Intensity of the selected formant"},
        {1359, "Average F0 of the Fo range transform"},
        {1361, "Range of the Fo range transform (100: the Fo as it is)"},
        {1365, "Speech rate shift"},
        {1355, "Psola resynthesis"},
        {1356, "Phase vocoder resynthesis"},
        {1358, "Show segment boundaries"},
        {1107, "Show glissando"},
        {1340, "Play synthesize sound"},
        {1339, "Stop playback"},
        {1344, "Play original sound"},
        {1345, "Save synthesized speech"},
        {1348, "Go to MIDI pannel"},
        {1363, "Play the model item"},
        {1364, "Go to the language lab"},
        {2504, "Playback speed"},
        {2505, "Playback speed"},
        {2503, "Normal speed"},
        {1229, "Value of synthesized F0 at cursor position"},
        {1230, "Value of synthesized intensity at cursor position"},
    };
    for (const auto& [id, tip] : tips)
        if (auto* w = findChild<QWidget*>(Idc(id)))
            w->setToolTip(QString::fromLatin1(tip));
}

// Called with save false on entering the page and true on leaving it. Entry swaps the synthesis
// marks into the document in front and leaving swaps them out, so the two calls have to come in
// pairs. Without a document or a view there is nothing to exchange, and the page may still change.
bool CPageSynthe::DoDataExchange(bool save)
{
    // Stands before the test for a document, so the Align page gets its method back even if the
    // last document was closed meanwhile.
    if (save && m_bAlignMethodSaved) {
        // Leaving: the Align page's own time-scaling method comes back.
        if (IAlignPageLink* align = Link<IAlignPageLink>())
            align->SetResynthesisMethod(m_nSavedAlignMethod);
        m_bAlignMethodSaved = false;
    }
    CQuavelonDoc* doc = Doc();
    CQuavelonView* view = View();
    if (!doc || !view)
        return true;
    CAudioBuffer& audio = doc->m_audio;
    FollowActiveDocument();
    // Every other document gets its own marks back: only the one in front shows synthesis marks.
    const auto othersSwapped = [this, doc] {
        // The documents are collected first and swapped afterwards, because SwapMarksOut goes
        // through StateOf, which works on the map being walked here.
        std::vector<CQuavelonDoc*> docs;
        for (auto& [key, state] : m_documents)
            if (key != doc && state.doc && state.marksSwapped)
                docs.push_back(static_cast<CQuavelonDoc*>(state.doc.data()));
        return docs;
    };
    if (!save) {
        // The slider shows the sound buffer's speed; a stereo sound is played at 100.
        if (audio.m_nChannels >= 2)
            audio.m_nSpeed = 100;
        if (m_speedSlider) {
            const int speed = SpeedPercent();
            // The value comes from the sound buffer, so the slider's signal is blocked to keep it
            // from being written back. The text would normally follow that signal and is set
            // separately.
            const QSignalBlocker block(m_speedSlider);
            m_speedSlider->setValue(speed);
            ShowSpeed(speed);
        }
        for (CQuavelonDoc* other : othersSwapped())
            SwapMarksOut(*other);
        EnableMorphControls();
        FillVoiceCombo();
        view->TimeOn = 1;
        SelectType(m_nCurrentType);
        // The document's own marks wait in the page; the synthesis marks take their place.
        SwapMarksIn(*doc);
        FillSegmentList();
        ResetEditMode();
        OnEditMode();
        // Restores whether marks are shown, as it was stored when the page was last left.
        view->m_analysisView.SegmentationMarksShown = m_bShowMarks;
        view->RefreshPane();
        // While the page is in front the Align page's playback scales time by overlap-add, as the
        // page's own resynthesis does; its own choice comes back when the page is left.
        const IAlignPlaybackLink* alignPlayback = Link<IAlignPlaybackLink>();
        IAlignPageLink* align = Link<IAlignPageLink>();
        // The flag protects the saved value: entering twice without leaving would otherwise store
        // the forced 0 as the Align page's own choice.
        if (alignPlayback && align && !m_bAlignMethodSaved) {
            m_nSavedAlignMethod = alignPlayback->ResynthesisMethod();
            m_bAlignMethodSaved = true;
            align->SetResynthesisMethod(0);
        }
        return true;
    }
    // The synthesis marks go back to the page and each document's own marks come back.
    for (CQuavelonDoc* other : othersSwapped())
        SwapMarksOut(*other);
    SwapMarksOut(*doc);
    CParameterSegmentEditor editor = Editor();
    editor.FinishSegmentDrag();
    ResetEditMode();
    // An index of -1 means that no edge is held. Together with m_nDrag at 0 it ends a drag that
    // was under way, so the next page does not continue it.
    view->m_nDragIndex[0] = view->m_nDragIndex[1] = -1;
    m_nDrag = 0;
    view->TimeOn = 0;
    view->ShowMarkOverlay = 0;
    // Read back from the view because the user may have changed it there; the next entry restores
    // it.
    m_bShowMarks = view->m_analysisView.SegmentationMarksShown;
    view->RefreshPane();
    return true;
}

void CPageSynthe::SetDefaultSegmentColors()
{
    m_synthesisSegments.colors = DefaultSegmentColours();
    RepaintSwatches();
}

// Can be called before the widgets exist, and not every type has a swatch, so null labels are
// skipped.
void CPageSynthe::RepaintSwatches()
{
    const auto paint = [](QLabel* label, COLORREF c) {
        if (!label)
            return;
        QPalette p = label->palette();
        p.setColor(QPalette::Window, QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)));
        label->setPalette(p);
    };
    for (int t = 0; t < kSynthesisSegmentTypes; ++t)
        paint(m_swatches[size_t(t)], Style().Colour(t));
    paint(m_currentSwatch, Style().Colour(m_nCurrentType));
}

// Makes a type current and loads its width and, for a formant, its intensity into the fields. A
// type out of range is ignored and the previous one stays.
void CPageSynthe::SelectType(int type)
{
    if (type < 0 || type >= kSynthesisSegmentTypes)
        return;
    m_nCurrentType = type;
    RepaintSwatches();
    if (m_widthEdit) {
        // Without the blocker the change would run the width handler as if typed: selecting
        // SEGMENT_TIME would then copy its width over that of SEGMENT_TIME_ABS.
        const QSignalBlocker block(m_widthEdit);
        m_widthEdit->setValue(m_nTypeWidth[size_t(type)]);
    }
    if (m_formantIntensityEdit && IsFormantType(type)) {
        const QSignalBlocker block(m_formantIntensityEdit);
        m_formantIntensityEdit->setValue(m_nFormantIntensity[size_t(type - SEGMENT_FORMANT1)]);
    }
}

// An id without a label is ignored, so callers need not know which readouts the page has.
void CPageSynthe::SetReadout(int id, const QString& text)
{
    if (auto* label = findChild<QLabel*>(Idc(id)))
        label->setText(text);
}

QString CPageSynthe::ReadoutText(int id) const
{
    auto* label = findChild<QLabel*>(Idc(id));
    return label ? label->text() : QString();
}

// Sample 33075 at 22050 Hz gives 1500 ms, shown as "1.500 s". The product is taken in 64 bits
// because sample times 1000 passes 32 bits after 4294967 samples, about 195 s at that rate. With
// no document or a rate of 0 the time is shown as zero.
void CPageSynthe::ShowCursorTime(uint32_t sample)
{
    m_nCursorSample = int(sample);
    CQuavelonDoc* doc = Doc();
    const uint32_t rate = doc ? doc->m_audio.m_nSampleRate : 0;
    const uint64_t ms = rate ? uint64_t(sample) * 1000 / rate : 0;
    SetReadout(1329, QString::asprintf("%u.%.03u s", unsigned(ms / 1000), unsigned(ms % 1000)));
}

// Uses the cursor sample stored by ShowCursorTime, while the column picks the measured values from
// the view, so ShowCursorTime has to be called first for the same position.
void CPageSynthe::ShowValuesAtCursor(int column)
{
    // The targets at the cursor: the segments of each kind covering it.
    CQuavelonView* view = View();
    if (!view)
        return;
    const uint32_t at = uint32_t(m_nCursorSample);
    // Finds the first segment of the type covering the cursor, both ends included, and leaves
    // value untouched if there is none.
    const auto target = [&](int type, int& value) {
        for (const SEGMENTITEM& s : m_synthesisSegments.segments) {
            const uint32_t a = uint32_t(s.StartSampleIndex), b = uint32_t(s.EndSampleIndex);
            if (s.Type != type || at < a || at > b)
                continue;
            // Linear interpolation in 64 bits: from 200 at sample 1000 to 240 at 2000, sample 1250
            // gives 200 + 40 * 250 / 1000 = 210. A segment of no length would divide by zero, so
            // it gives its start value.
            value = b > a ? s.StartValue + int((int64_t(s.EndValue) - s.StartValue) * (at - a) / int64_t(b - a))
                          : s.StartValue;
            return true;
        }
        return false;
    };
    const int columnFo = view->ShownColumnFZero(column);
    int v = 0;
    // A relative F0 target is stored with 200 standing for no change: 230 over a measured 120 Hz
    // shows 150 Hz, and results below 0 show 0. It takes precedence over an absolute target; with
    // neither, the F0 at the cursor is shown.
    if (target(SEGMENT_FZERO_REL, v))
        SetReadout(1229, QString::asprintf("%i Hz", std::max(columnFo + v - 200, 0)));
    else if (target(SEGMENT_FZERO, v))
        SetReadout(1229, QString::asprintf("%u Hz", unsigned(v)));
    else
        SetReadout(1229, QString::asprintf("%u Hz", unsigned(view->CursorFZero)));
    const auto& columns = view->ScreenColumns();
    const int columnDb = column >= 0 && size_t(column) < columns.size() ? columns[size_t(column)].ColumnIntensity : 0;
    // An intensity target is a change in dB added to the measured level: 62 with a target of -6
    // shows 56. A column outside the screen counts as 0 dB.
    SetReadout(1230, QString::asprintf("%i dB", columnDb + (target(SEGMENT_INTENSITY, v) ? v : 0)));
    // A relative time segment holds the change of duration: 0 keeps the duration (100 %).
    if (target(SEGMENT_TIME, v))
        SetReadout(1227, QString::asprintf("%i %%", v + 100));
    // Written after the relative time into the same label, so where both kinds cover the cursor
    // the absolute duration in ms is what remains.
    if (target(SEGMENT_TIME_ABS, v))
        SetReadout(1227, QString::asprintf("%u ms", unsigned(v)));
    SetReadout(1228, target(SEGMENT_PAUSE, v) ? QString::asprintf("%i ms", v) : QStringLiteral(" "));
    SetReadout(1241, QString::asprintf("%u Hz", unsigned(view->m_nCursorFrequency)));
    // The three tables are indexed by formant, F1 first. The ids do not rise with the formant
    // number, so they must be kept in step with the captions in OnInitDialog.
    static const int valueIds[] = {1237, 1240, 1239, 1238}, dbIds[] = {1242, 1245, 1244, 1243},
                     widthIds[] = {1246, 1924, 1248, 1247};
    for (int f = 0; f < 4; ++f) {
        const SEGMENTITEM* found = nullptr;
        for (const SEGMENTITEM& s : m_synthesisSegments.segments)
            if (s.Type == SEGMENT_FORMANT1 + f && at >= uint32_t(s.StartSampleIndex) &&
                at <= uint32_t(s.EndSampleIndex))
                found = &s;
        int fv = 0;
        target(SEGMENT_FORMANT1 + f, fv);
        SetReadout(valueIds[f], found ? QString::asprintf("%u Hz", unsigned(fv)) : QStringLiteral(" "));
        SetReadout(dbIds[f], found ? QString::asprintf("%i dB", found->FormantIntensityValue) : QStringLiteral(" "));
        SetReadout(widthIds[f], found ? QString::asprintf("%u Hz", unsigned(found->FormantWidthValue))
                                      : QStringLiteral(" "));
    }
}

// Fills the readouts for one row of the list. An index outside the segments, such as -1 for no
// selection, leaves the readouts as they are.
void CPageSynthe::ShowSelectedSegment(int index)
{
    const auto& segs = m_synthesisSegments.segments;
    if (index < 0 || size_t(index) >= segs.size())
        return;
    const SEGMENTITEM& s = segs[size_t(index)];
    CQuavelonDoc* doc = Doc();
    // Without a document a rate of 22050 is assumed, as in the segment list, so that both show the
    // same times.
    const uint32_t rate = doc ? doc->m_audio.m_nSampleRate : 22050;
    const auto time = [rate](int64_t sample) {
        // Negative spans are raised to 0 before the cast, as an end before the start would
        // otherwise turn into an enormous unsigned time.
        const uint64_t ms = rate ? uint64_t(std::max<int64_t>(0, sample)) * 1000 / rate : 0;
        return QString::asprintf("%u.%.03u s", unsigned(ms / 1000), unsigned(ms % 1000));
    };
    SetReadout(1232, time(uint32_t(s.StartSampleIndex)));
    SetReadout(1234, time(uint32_t(s.EndSampleIndex)));
    SetReadout(1236, time(int64_t(uint32_t(s.EndSampleIndex)) - int64_t(uint32_t(s.StartSampleIndex))));
    switch (s.Type) {
    case SEGMENT_FZERO:
    case SEGMENT_FZERO_REL:
        SetReadout(1231, QString::asprintf("%u Hz", unsigned(s.StartValue)));
        SetReadout(1233, QString::asprintf("%u Hz", unsigned(s.EndValue)));
        SetReadout(1235, QString::asprintf("%i Hz", s.EndValue - s.StartValue));
        break;
    case SEGMENT_INTENSITY:
        SetReadout(1231, QString::asprintf("%i dB", s.StartValue));
        SetReadout(1233, QString::asprintf("%i dB", s.EndValue));
        SetReadout(1235, QString::asprintf("%i dB", s.EndValue - s.StartValue));
        break;
    case SEGMENT_TIME:
        SetReadout(1231, QString::asprintf("%u %%", unsigned(s.StartValue)));
        SetReadout(1233, QString::asprintf("%u %%", unsigned(s.EndValue)));
        SetReadout(1235, QString::asprintf("%i %%", s.EndValue - s.StartValue));
        break;
    case SEGMENT_PAUSE:
        // Runs after the span was written above and blanks it again along with the value fields.
        for (int id : {1231, 1233, 1235, 1236})
            SetReadout(id, QStringLiteral(" "));
        break;
    default:
        break;
    }
}

// Rebuilds the whole list in the order of the segments, so row numbers equal segment indexes
// again. It must be called after segments are added, removed or reordered; for a changed value
// RefreshRow is enough.
void CPageSynthe::FillSegmentList()
{
    FollowActiveDocument();
    if (!m_lstSegments)
        return;
    m_lstSegments->clear();
    CQuavelonDoc* doc = Doc();
    const uint32_t rate = doc ? doc->m_audio.m_nSampleRate : 22050;
    for (const SEGMENTITEM& s : m_synthesisSegments.segments) {
        const std::array<QString, 9> texts = SegmentRowTexts(s, rate);
        auto* row = new QTreeWidgetItem(m_lstSegments);
        for (int c = 0; c < 9; ++c) {
            row->setText(c, texts[size_t(c)]);
            row->setTextAlignment(c, Qt::AlignCenter);
        }
    }
}

// Updates the texts of one row in place. The index is checked against both the segments and the
// rows, because segments can change before the list is filled again.
void CPageSynthe::RefreshRow(int index)
{
    const auto& segs = m_synthesisSegments.segments;
    if (!m_lstSegments || index < 0 || size_t(index) >= segs.size() || index >= m_lstSegments->topLevelItemCount())
        return;
    CQuavelonDoc* doc = Doc();
    const std::array<QString, 9> texts = SegmentRowTexts(segs[size_t(index)], doc ? doc->m_audio.m_nSampleRate : 22050);
    QTreeWidgetItem* row = m_lstSegments->topLevelItem(index);
    for (int c = 0; c < 9; ++c)
        row->setText(c, texts[size_t(c)]);
}

void CPageSynthe::RefreshView()
{
    if (CQuavelonView* view = View())
        view->OnUpdate(nullptr);
}

void CPageSynthe::MarkModified()
{
    if (CQuavelonDoc* doc = Doc())
        doc->SetModifiedFlag(TRUE);
}

// Sets mode 0, neither creating nor editing, and releases the buttons. setChecked does not emit
// clicked, so the handlers of these buttons are not run from here.
void CPageSynthe::ResetEditMode()
{
    m_nEditMode = 0;
    for (QPushButton* b : {m_createButton, m_editButton, m_deleteButton})
        if (b)
            b->setChecked(false);
}

// Enters mode 1, in which segments of the current type are created. A click on a checkable button
// toggles it, so the button is pressed again explicitly and stays down when Create is clicked
// twice.
void CPageSynthe::CreateSegment()
{
    ResetEditMode();
    m_nEditMode = 1;
    if (m_createButton)
        m_createButton->setChecked(true);
    const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    if (m_nCurrentType == SEGMENT_TIME_ABS || (m_nCurrentType == SEGMENT_FZERO && (shift || m_bShiftRelease)))
        RefreshView();
}

// Enters mode 2 and leaves the Edit button pressed, in the same way as CreateSegment.
void CPageSynthe::OnEditMode()
{
    ResetEditMode();
    m_nEditMode = 2;
    if (m_editButton)
        m_editButton->setChecked(true);
}

// Takes 1 for creating and 2 for editing; other values leave both modes.
void CPageSynthe::SetEditMode(int mode)
{
    if (mode == 2)
        OnEditMode();
    else if (mode == 1)
        CreateSegment();
    else
        ResetEditMode();
}

// A drag still under way is finished first, so that its segment is not left half moved, and the
// edges held by the view are released.
void CPageSynthe::PrepareForWindow()
{
    if (m_nDrag) {
        m_nDrag = 0;
        FinishSegmentDrag();
    }
    if (CQuavelonView* view = View())
        view->m_nDragIndex[0] = view->m_nDragIndex[1] = -1;
    UpdateTypeButtons();
}

void CPageSynthe::UpdateTypeButtons()
{
    if (CQuavelonView* view = View()) {
        // Set before the calls below, because CreateSegment updates the view for SEGMENT_TIME_ABS
        // and the pane should then already show times and segments.
        view->TimeOn = 1;
        view->ShowSegmentItems = 1;
    }
    if (m_typeButtons[SEGMENT_FZERO] && m_typeButtons[SEGMENT_FZERO]->isChecked()) {
        SelectType(SEGMENT_FZERO);
        CreateSegment();
    }
    // Runs last and unconditionally, so the page ends up creating segments of type
    // SEGMENT_TIME_ABS.
    SelectType(SEGMENT_TIME_ABS);
    CreateSegment();
}

// Like the other deletions by type, it changes the segments and nothing else: the caller has to
// fill the list and refresh the view, as OnDeleteChecked does.
int CPageSynthe::DeleteRelativeTimeSegments()
{
    return Editor().RemoveType(SEGMENT_TIME);
}

// The result differs from that of its neighbours: 0 means that there were no segments at all,
// while 1 does not tell whether one of this type was removed.
int CPageSynthe::DeleteTimeSegments()
{
    if (m_synthesisSegments.segments.empty())
        return 0;
    Editor().RemoveType(SEGMENT_TIME_ABS);
    return 1;
}

int CPageSynthe::DeleteFZeroSegments()
{
    return Editor().RemoveType(SEGMENT_FZERO);
}

int CPageSynthe::DeleteIntensitySegments()
{
    return Editor().RemoveType(SEGMENT_INTENSITY);
}

// The Hz flag removes SEGMENT_FZERO and the ms flag SEGMENT_TIME_ABS, so the types deleted are not
// the ones assigned to these two buttons in kTypeButtons. The document is marked as modified even
// if no flag was set.
void CPageSynthe::OnDeleteChecked()
{
    if (m_bAutoFZero)
        DeleteFZeroSegments();
    if (m_bAutoDuration)
        Editor().RemoveType(SEGMENT_TIME_ABS);
    if (m_bAutoIntensity)
        DeleteIntensitySegments();
    // Without this a later click on the F0 button would still see a generated contour and delete
    // F0 segments placed since.
    m_bAutoGenerated = 0;
    FillSegmentList();
    MarkModified();
    RefreshView();
}

void CPageSynthe::DeleteAllSegments()
{
    m_synthesisSegments.segments.clear();
    if (CQuavelonDoc* doc = Doc()) {
        // The synthesis marks: in the document while the page is in front, else the page's own.
        FollowActiveDocument();
        if (MarksSwapped(doc))
            doc->m_audio.SegmentationMarks.clear();
        else
            m_synthesisSegments.marks.clear();
    }
    if (CQuavelonView* view = View())
        view->m_analysisView.SegmentationMarksShown = 1;
    FillSegmentList();
    MarkModified();
    m_bAutoGenerated = 0;
    if (CQuavelonView* view = View())
        view->RefreshPane();
}

// Collects what a resynthesis needs from the document in front and the page. The range is the
// selection, if there is a usable one, else the part on display; without a view it keeps the
// defaults of the request.
ResynthesisRequest CPageSynthe::Request() const
{
    const_cast<CPageSynthe*>(this)->FollowActiveDocument();
    ResynthesisRequest r;
    r.document = Doc();
    // The request holds a pointer to the page's list and not a copy, so it must not outlive the
    // list or a change of document.
    r.segments = &m_synthesisSegments.segments;
    // Every resynthesis scales time by the Align page's method ("Psola" while this page is in front,
    // which forces it); the page's own "Psola" / "Phase" buttons only keep their choice.
    const IAlignPlaybackLink* align = Link<IAlignPlaybackLink>();
    r.method = RequestMethodOfAlignMethod(align ? align->ResynthesisMethod() : 0);
    r.speedPercent = SpeedPercent();
    r.fzeroCentre = m_nFZeroCentre;
    r.fzeroRangePercent = m_nFZeroRangePercent;
    r.rateShift = m_nRateShift;
    if (CQuavelonView* view = View()) {
        // The selection as the Play page's Synthe reads it: the analysis pane's rectangle, else the
        // lower pane's selection samples as they are stored (a segment picked there plays exactly its
        // range, not the range its edges round to on the screen, and reading leaves it as it is).
        int b = 0, e = 0;
        if (view->HasPaneSelection()) {
            view->GetSelectionSamples(b, e);
        } else if (const CWaveView* layers = view->GetLayerView(); layers && layers->m_bSelectionActive) {
            // Limited before the conversion to int, which a stored unsigned position could exceed.
            // The edges may be stored in either order and are swapped if needed.
            b = int(std::min<uint32_t>(layers->m_nSelectionBegin, INT32_MAX));
            e = int(std::min<uint32_t>(layers->m_nSelectionEnd, INT32_MAX));
            if (b > e)
                std::swap(b, e);
        }
        if (r.document)
            e = std::min(e, int(std::min<uint32_t>(r.document->m_audio.m_nValidFrames, INT32_MAX)));
        // The end was cut to the length of the sound: in 80000 frames, a selection from 5000 to
        // 90000 gives 5000 to 80000. One from 85000 to 90000 ends up with its end before its
        // start, and the displayed range is used instead, as with no selection.
        if (e > b) {
            r.begin = uint32_t(b);
            r.end = uint32_t(e);
        } else {
            uint32_t db = 0, de = 0;
            view->GetDisplayRange(db, de);
            r.begin = db;
            r.end = de;
        }
    }
    return r;
}

// Plays the page's segments, joined by the extra targets if some are given. Stereo sounds are
// refused before a request is built.
void CPageSynthe::OnPlaySynthesized(const std::vector<SEGMENTITEM>* targets)
{
    CQuavelonDoc* doc = Doc();
    if (!doc)
        return;
    if (doc->m_audio.m_nChannels >= 2) {
        qv::QvMessageBox(QStringLiteral("Cannot synthesize stereo signal!\n Please convert to mono...(Use the "
                                    "Transfer box reload command)"));
        return;
    }
    ResynthesisRequest request = Request();
    // Declared outside the block that fills it because the request points to it: it has to live
    // until Play has returned.
    std::vector<SEGMENTITEM> joined;
    if (targets) {
        joined = m_synthesisSegments.segments;
        joined.insert(joined.end(), targets->begin(), targets->end());
        request.segments = &joined;
    }
    // The processed copy of the shown range, for the Lens page and the synthesis spectrogram.
    if (ResynthesisService().Available())
        if (CQuavelonView* view = View()) {
            uint32_t begin = 0, end = 0;
            view->GetDisplayRange(begin, end);
            // Written before playback and with the same segments as the request, extra targets
            // included, so that the copy shown corresponds to the sound heard. It covers the
            // displayed range, which may be wider than the selection being played.
            WriteProcessedCopy(begin, end, request.segments);
        }
    ResynthesisService().Play(request);
}

void CPageSynthe::Synthesize()
{
    OnPlaySynthesized();
}

void CPageSynthe::OnStopPlayback()
{
    ResynthesisService().Stop();
}

// Plays the recording through the Play page. If nothing is playing the command runs at once;
// otherwise a timer waits for the running playback to end, so the method returns before the sound
// starts.
void CPageSynthe::OnPlayOriginal()
{
    // The sound devices are closed, then the Play page's Play button runs: the block chosen in its
    // list, else the selection, with its macro step.
    CQuavelonDoc* doc = Doc();
    IPlayPageLink* play = PlayPageLink();
    if (!play)
        return;
    if (doc)
        play->CloseDocumentDevices(doc);
    if (!play->PlaybackRunning()) {
        play->PlayCommand();
        return;
    }
    // A playback under way (the resynthesis the page started) stops at its next block; the Play
    // command, which a running loop would refuse, runs once that loop has returned.
    auto* wait = new QTimer(this);
    wait->setInterval(10);
    auto* elapsed = new QElapsedTimer;
    elapsed->start();
    // Asks every 10 ms whether playback has ended, for at most 5000 ms. The link is fetched anew
    // each time, as it may have become null since the last tick.
    connect(wait, &QTimer::timeout, this, [wait, elapsed] {
        IPlayPageLink* link = PlayPageLink();
        if (link && link->PlaybackRunning() && elapsed->elapsed() < 5000)
            return;
        wait->stop();
        // The timer is inside its own signal here, so its deletion is left to the event loop;
        // stopping it first ensures that no further tick uses the deleted clock.
        wait->deleteLater();
        delete elapsed;
        // After a timeout the loop may still be running, and then no play command is sent.
        if (link && !link->PlaybackRunning())
            link->PlayCommand();
    });
    wait->start();
}

void CPageSynthe::OnSaveSynthesizedSpeech()
{
    CQuavelonDoc* doc = Doc();
    if (!doc)
        return;
    if (doc->m_audio.m_nChannels >= 2) {
        qv::QvMessageBox(QStringLiteral("Cannot synthesize stereo signal!\n Please convert to mono...(Use the "
                                    "Transfer box reload command)"));
        return;
    }
    // "talk SOURCE.wav" is proposed as "talk.wav". Removing both suffixes keeps them from piling
    // up when a file saved earlier is synthesized again. completeBaseName cuts at the last dot, so
    // "a.b.wav" gives "a.b".
    QString proposed = QFileInfo(doc->m_strSoundPath).completeBaseName();
    proposed.remove(QStringLiteral(" SOURCE"));
    proposed.remove(QStringLiteral(" SYNTHE"));
    proposed += QStringLiteral(".wav");
    const QString path = CQuavelonDoc::AskSaveName(
        QStringLiteral("wav"), QStringLiteral("Wave Files (*.wav) |*.wav|All Files (*.*) |*.*||"), proposed);
    // An empty name means that the dialog was cancelled. Nothing is written then, and a failed
    // save of the speech likewise skips the picture and the data file.
    if (path.isEmpty())
        return;
    // The WAVE file, and the panes' picture beside it in the Load/Save page's image format.
    if (!ResynthesisService().SaveSpeech(Request(), path))
        return;
    if (IScreenImageLink* image = Link<IScreenImageLink>())
        image->SaveScreenImage(path, image->ImageFormat());
    // Then the data file of the range and its sound, through the Load/Save page (its quick save), so
    // that the parameter segments that made the speech are kept with the recording: the page is left
    // meanwhile, which gives the document its own marks back, and entered again afterwards.
    if (ITransferPaneLink* transfer = Link<ITransferPaneLink>())
        transfer->UpdateDataFileAndSoundInFront();
}

// Turns the text in the box into a speed within the slider's range of 15 to 400: "Speed 80.%"
// gives 80, "900" gives 400 and "5" gives 15.
void CPageSynthe::ApplyTypedSpeed()
{
    if (!m_speedText || !m_speedSlider)
        return;
    // The first number in the box ("Speed 80.%", "80 %", "80"); no number shows the speed again.
    static const QRegularExpression number(QStringLiteral("(\\d+)"));
    const QRegularExpressionMatch m = number.match(m_speedText->text());
    // Six digits at most are converted, so a long row of digits cannot overflow the int; it
    // becomes a large number that the clamp below brings to the maximum.
    const int typed = m.hasMatch() ? m.captured(1).left(6).toInt() : SpeedPercent();
    const int percent = std::clamp(typed, m_speedSlider->minimum(), m_speedSlider->maximum());
    m_speedSlider->setValue(percent);
    // Needed even after setValue: if the speed did not change, the slider sends no signal, and the
    // box would keep the text as typed and not return to the "Speed 80.%" form.
    OnSpeedChanged(percent);
}

void CPageSynthe::OnSpeedChanged(int percent)
{
    // The speed is the sound buffer's: every player of the document (this page's Play, the Play
    // page's Synthe and slow playback) reads the same value.
    if (CQuavelonDoc* doc = Doc())
        doc->m_audio.m_nSpeed = std::clamp(percent, kMinPlaySpeed, kMaxPlaySpeed);
    ShowSpeed(percent);
}

// Writes the form that ApplyTypedSpeed can read back. Setting the text from code does not emit
// editingFinished, so the two do not call each other in a loop.
void CPageSynthe::ShowSpeed(int percent)
{
    if (m_speedText)
        m_speedText->setText(QString::asprintf("Speed %u.%%", unsigned(percent)));
}

// The document's speed comes first, limited to the playable range; the slider counts only while no
// document is in front, and 100 when the slider has not been built either.
int CPageSynthe::SpeedPercent() const
{
    if (CQuavelonDoc* doc = Doc())
        return std::clamp(doc->m_audio.m_nSpeed, kMinPlaySpeed, kMaxPlaySpeed);
    return m_speedSlider ? m_speedSlider->value() : 100;
}
