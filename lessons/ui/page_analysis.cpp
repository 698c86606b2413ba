/*
 * Compares a model sound with a student's repetition: it measures, segments, aligns, plays and
 * records the sounds of two windows. The page borrows those windows from the language-lab page and
 * asks for them at each use, so either can be null. Handlers pass results on through members. Set
 * measures the segments that Show and Save use, and Model keeps the sound that Show puts back;
 * since Set drops a kept sound, the order is Set, Model, Show. Loading a model also sets the
 * repetition length to which Align cuts the student's sound.
 */
#include "lessons/ui/page_analysis.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QSignalBlocker>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "app/ui/link_registry.h"
#include "app/ui/links/align_playback_link.h"
#include "app/ui/links/synthe_link.h"
#include "app/ui/links/table_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_doc_files.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "lessons/ui/lab_sound_names.h"
#include "lessons/ui/page_language_lab.h"
#include "app/ui/sound_replaced_watch.h"
#include "alignment/segmentation_marks.h"
#include "platform/message_box.h"
#include "synthesis/resynthesis_service.h"

namespace {

// Neighbouring frames overlap by half. The segment builder and the conversion to highlights both
// get this step, so that frame 10 means sample 640 in each of them.
constexpr int kStep = 64;
constexpr int kFrame = 128;

QString IdName(int id)
{
    // Control finds widgets by this name, so a control that is to be found must be named through
    // this function: id 1841 gives "IDC_1841".
    return QStringLiteral("IDC_%1").arg(id);
}

CPageLanguageLab* Lab()
{
    // This lookup does not make the page's controls; OnSetActive does that itself before it has
    // the windows arranged.
    CMainFrame* main = GetMainFrame();
    return main ? main->GetPageAs<CPageLanguageLab>(PAGE_LANGUAGE_LAB) : nullptr;
}

// The analysis frames of a sound for the segment measures: every 64 samples a 128-sample frame with
// its Fo (from the frame engine's records when the sound was analysed), zero crossings, intensity and
// dB spectrum.
std::vector<LABFRAME> MeasureFrames(CQuavelonDoc& doc, const std::vector<double>& samples)
{
    std::vector<LABFRAME> frames;
    const CAudioBuffer& a = doc.m_audio;
    // A frame that would run past the end is left out: 300 samples give frames at 0, 64 and 128,
    // since one at 192 would need 320 samples. Fewer than 128 samples give an empty result.
    for (size_t start = 0; start + kFrame <= samples.size(); start += kStep) {
        LABFRAME f;
        const std::span<const double> frame(samples.data() + start, kFrame);
        // The spectrum is the return value, while the intensity comes back through the second
        // argument.
        f.spectrum = DftFrameSpectrum(frame, f.intensity);
        // A crossing is counted where one neighbour is negative and the other is not, so 0 sides
        // with the positive values: -1, 0, 1 has one crossing and 1, 0, 1 has none.
        for (size_t i = 1; i < frame.size(); ++i)
            f.zeroCrossings += (frame[i - 1] < 0) != (frame[i] < 0);
        // The frame records have a hop of their own, so the sample position is converted: start
        // 640 with a hop of 256 falls in record 2. Without records, or past the last one, fo keeps
        // its initial value.
        if (a.m_pFrameRecords && a.m_nHop) {
            const size_t record = start / a.m_nHop;
            if (record < a.m_nFrameRecords)
                f.fo = a.m_pFrameRecords[record].fo;
        }
        frames.push_back(std::move(f));
    }
    return frames;
}

// Turns the document's raw bytes into one channel of doubles, the form in which the measures of
// this page take a sound.
std::vector<double> DocSamples(CQuavelonDoc& doc)
{
    const CAudioBuffer& a = doc.m_audio;
    // The length is limited to what the memory holds: 1000 bytes at 4 bytes a frame are 250
    // frames, even if m_nValidFrames says 300. A frame width of 0 counts as 1 so that the division
    // stays defined.
    const size_t held = a.m_samples.size() / std::max<uint32_t>(a.FrameWidth(), 1);
    const size_t frames = std::min<size_t>(a.m_nValidFrames, held);
    return MonoSamples(std::span<const uint8_t>(a.Samples(), frames * a.FrameWidth()), a.m_nBytesPerSample,
                       a.m_nChannels);
}

} // namespace

CPageAnalysis::CPageAnalysis(QWidget* parent)
    : CSetupPage(PAGE_ANALYSIS, QStringLiteral("Tools"), QStringLiteral("tools"), QStringLiteral(""), parent)
{
}

CPageAnalysis::~CPageAnalysis() = default;

// The result is null until OnInitDialog has made the control, so callers test it, or its cast,
// before use.
QWidget* CPageAnalysis::Control(int id) const
{
    return findChild<QWidget*>(IdName(id));
}

// Null without the language-lab page or while that page has no model window. Callers have to check
// for this.
CSplitFrame* CPageAnalysis::ModelWindow() const
{
    CPageLanguageLab* lab = Lab();
    return lab ? lab->m_pModelFrame.data() : nullptr;
}

CSplitFrame* CPageAnalysis::StudentWindow() const
{
    CPageLanguageLab* lab = Lab();
    return lab ? lab->m_pStudentFrame.data() : nullptr;
}

void CPageAnalysis::Activate(CSplitFrame* frame)
{
    CMainFrame* main = GetMainFrame();
    if (!main || !frame)
        return;
    // The activation comes before the titles below because it can make the frame show its file's
    // name, which would overwrite a title set earlier.
    main->MdiArea()->setActiveSubWindow(frame);
    // The window in front is named for its part in the comparison (until it is activated again,
    // when a window opened from a file shows that file's name).
    if (frame == ModelWindow())
        frame->setWindowTitle(QStringLiteral("Model"));
    else if (frame == StudentWindow())
        frame->setWindowTitle(QStringLiteral("Student"));
}

// Activate ignores a missing window, and the null is passed on so that the caller can tell that
// there was none.
CSplitFrame* CPageAnalysis::ActivateModelWindow()
{
    CSplitFrame* window = ModelWindow();
    Activate(window);
    return window;
}

CSplitFrame* CPageAnalysis::ActivateStudentWindow()
{
    CSplitFrame* window = StudentWindow();
    Activate(window);
    return window;
}

// Builds the controls group by group. Handlers reach some of them through members and others
// through Control, so the object names set here are part of how the page works.
void CPageAnalysis::OnInitDialog()
{
    auto* layout = new QVBoxLayout(this);
    // The page is the receiver of each connection, so Qt drops the connections when the page is
    // destroyed.
    auto button = [this](const QString& caption, int id, QWidget* parent, auto handler) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(IdName(id));
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };

    auto* files = new QGroupBox(QStringLiteral("File directory"), this);
    auto* filesGrid = new QGridLayout(files);
    auto* dirText = new QLabel(QStringLiteral("Current directory"), files);
    dirText->setObjectName(IdName(IDC_TOOLS_DIRECTORY_TEXT));
    filesGrid->addWidget(dirText, 0, 0, 1, 3);
    filesGrid->addWidget(button(QStringLiteral("Select directory"), IDC_TOOLS_DIRECTORY, files,
                                [this] { OnSelectModelDirectory(); }),
                         1, 0, 1, 3);
    layout->addWidget(files);

    auto* model = new QGroupBox(QStringLiteral("Model"), this);
    auto* modelGrid = new QGridLayout(model);
    m_comboModelFiles = new QComboBox(model);
    m_comboModelFiles->setObjectName(IdName(IDC_TOOLS_MODEL_FILES));
    m_comboModelFiles->setToolTip(QStringLiteral("Model files (*.alg)"));
    // Keeps the index and the full path of the chosen file in step. The previous and next buttons
    // only move the combo box and rely on this handler. An index of -1, sent when the list is
    // cleared, is ignored.
    connect(m_comboModelFiles, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0)
            return;
        m_nModelFile = i;
        m_strModelFile = QDir(m_strModelDirectory).filePath(m_comboModelFiles->itemText(i));
    });
    modelGrid->addWidget(m_comboModelFiles, 0, 0, 1, 3);
    modelGrid->addWidget(
        button(QStringLiteral("Prec."), IDC_TOOLS_PREVIOUS, model, [this] { OnPreviousModel(); }), 1, 0);
    modelGrid->addWidget(button(QStringLiteral("Load"), IDC_TOOLS_LOAD, model, [this] { OnLoadModel(); }), 1,
                         1);
    modelGrid->addWidget(button(QStringLiteral("Next"), IDC_TOOLS_NEXT, model, [this] { OnNextModel(); }), 1,
                         2);
    modelGrid->addWidget(
        button(QStringLiteral("Play"), IDC_TOOLS_PLAY_MODEL, model, [this] { OnPlayModel(false); }), 2, 0);
    modelGrid->addWidget(
        button(QStringLiteral("Slow"), IDC_TOOLS_SLOW_MODEL, model, [this] { OnPlayModel(true); }), 2, 1);
    // Stops the document of the model window only; the student group has its own button for the
    // other one.
    modelGrid->addWidget(button(QStringLiteral("Stop"), IDC_TOOLS_STOP_MODEL, model,
                                [this] {
                                    if (IPlayPageLink* play = PlayPageLink(); play && ModelWindow())
                                        play->StopDocument(ModelWindow()->GetDocument());
                                }),
                         2, 2);
    auto* speed = new QSlider(Qt::Vertical, model);
    speed->setObjectName(IdName(IDC_TOOLS_SPEED));
    speed->setRange(15, 200);
    // The value is set before the signal is connected, so building the page does not run OnSpeed
    // and leaves the speed of an open document alone.
    speed->setValue(m_nSpeedMax - 100);
    auto* speedText = new QLineEdit(model);
    speedText->setObjectName(IdName(IDC_TOOLS_SPEED_TEXT));
    speedText->setReadOnly(true);
    speedText->setText(QStringLiteral("%1 %").arg(m_nSpeedMax - speed->value()));
    // The top of the slider gives the lowest speed.
    connect(speed, &QSlider::valueChanged, this, [this](int v) { OnSpeed(v); });
    modelGrid->addWidget(speed, 0, 3, 3, 1);
    modelGrid->addWidget(speedText, 3, 3);
    layout->addWidget(model);

    // Unlike a button's clicked, toggled is also sent when code changes the box. OnSegment has to
    // block it for that reason.
    const auto check = [this](const QString& caption, int id, QWidget* parent, auto handler) {
        auto* c = new QCheckBox(caption, parent);
        c->setObjectName(IdName(id));
        connect(c, &QCheckBox::toggled, this, handler);
        return c;
    };
    modelGrid->addWidget(check(QStringLiteral("High pitch"), IDC_TOOLS_HIGH_PITCH_MODEL, model,
                               [this](bool on) {
                                   m_bHighPitch1 = on ? 1 : 0;
                                   OnHighPitch(ModelWindow(), on);
                               }),
                         3, 0);
    modelGrid->addWidget(
        check(QStringLiteral("Spectro"), IDC_TOOLS_SPECTRO, model, [this](bool on) { OnSpectro(on); }), 3, 1);

    auto* student = new QGroupBox(QStringLiteral("Student"), this);
    auto* studentGrid = new QGridLayout(student);
    studentGrid->addWidget(
        button(QStringLiteral("Record"), IDC_TOOLS_RECORD, student, [this] { OnRepeat(); }), 0, 0);
    studentGrid->addWidget(
        button(QStringLiteral("Play"), IDC_TOOLS_PLAY_STUDENT, student, [this] { OnPlayStudent(false); }), 0,
        1);
    studentGrid->addWidget(
        button(QStringLiteral("Slow"), IDC_TOOLS_SLOW_STUDENT, student, [this] { OnPlayStudent(true); }), 0,
        2);
    studentGrid->addWidget(button(QStringLiteral("Stop"), IDC_TOOLS_STOP_STUDENT, student,
                                  [this] {
                                      if (IPlayPageLink* play = PlayPageLink(); play && StudentWindow())
                                          play->StopDocument(StudentWindow()->GetDocument());
                                  }),
                           0, 3);
    studentGrid->addWidget(check(QStringLiteral("High pitch"), IDC_TOOLS_HIGH_PITCH_STUDENT, student,
                                 [this](bool on) {
                                     m_bHighPitch2 = on ? 1 : 0;
                                     OnHighPitch(StudentWindow(), on);
                                 }),
                           1, 0, 1, 2);
    layout->addWidget(student);

    auto* seg = new QGroupBox(QStringLiteral("Segmentation"), this);
    auto* segGrid = new QGridLayout(seg);
    auto* set = button(QStringLiteral("Set"), IDC_TOOLS_SET, seg, [this] { OnSetModel(); });
    // The page's one tool tip.
    set->setToolTip(QStringLiteral("Test"));
    segGrid->addWidget(set, 0, 0);
    segGrid->addWidget(button(QStringLiteral("Segment"), IDC_TOOLS_SEGMENT, seg, [this] { OnSegment(); }), 0,
                       1);
    segGrid->addWidget(button(QStringLiteral("Align"), IDC_TOOLS_ALIGN, seg, [this] { OnAlign(); }), 0, 2);
    segGrid->addWidget(
        button(QStringLiteral("Clear"), IDC_TOOLS_CLEAR, seg, [this] { OnClearSegmentation(); }), 0, 3);
    segGrid->addWidget(button(QStringLiteral("Save"), IDC_TOOLS_SAVE, seg, [this] { OnSaveTeaching(); }), 1,
                       0);
    segGrid->addWidget(
        button(QStringLiteral("Model"), IDC_TOOLS_MODEL_SELECTION, seg, [this] { OnSetModelSelection(); }), 1,
        1);
    segGrid->addWidget(button(QStringLiteral("Show"), IDC_TOOLS_SHOW_MODEL, seg, [this] { OnShowModel(); }),
                       1, 2);
    m_result = new QPlainTextEdit(seg);
    m_result->setObjectName(IdName(IDC_TOOLS_RESULT));
    m_result->setReadOnly(true);
    segGrid->addWidget(m_result, 2, 0, 1, 4);
    layout->addWidget(seg);
    layout->addStretch(1);
}

bool CPageAnalysis::OnSetActive()
{
    EnsureCreated();
    // The sheet's creation pass activates every page before the main window shows: no window is
    // opened then.
    if (CMainFrame* main = GetMainFrame(); main && main->isVisible())
        if (CPageLanguageLab* lab = Lab()) {
            // The language-lab page may not have been shown yet, so its controls are made before
            // it arranges its windows.
            lab->EnsureCreated();
            lab->ArrangeLessonFrames();
        }
    return CSetupPage::OnSetActive();
}

bool CPageAnalysis::OnKillActive()
{
    // If the base class refuses the change, this page stays in front and the windows keep their
    // arrangement for it.
    if (!CSetupPage::OnKillActive())
        return false;
    if (CPageLanguageLab* lab = Lab())
        lab->RestoreWindowArrangement();
    return true;
}

// Measures the whole sound of the model window, or of the window in front if there is no model
// window, and splits it into the segments kept for Show and Save. The document's highlights are
// passed to the segment builder along with the frames.
void CPageAnalysis::OnSetModel()
{
    CSplitFrame* window = ModelWindow();
    if (!window)
        window = GetMainFrame() ? GetMainFrame()->MDIGetActive() : nullptr;
    if (!window)
        return;
    Activate(window);
    CQuavelonDoc& doc = *window->GetDocument();
    const std::vector<double> samples = DocSamples(doc);
    const int64_t n = int64_t(samples.size());
    // The Fo first: the segments' voicing is read from the frames it fills.
    doc.m_audio.ComputeFZeroRange(FZERORANGE{1, 0, int32_t(std::min<int64_t>(n, INT32_MAX))});
    m_aModelVectors = ComputeItemFrameVectors(samples, doc.m_audio.m_nSampleRate, 0, n);
    const std::vector<LABFRAME> frames = MeasureFrames(doc, samples);
    m_segments =
        BuildModelSegments(frames, doc.m_audio.m_highlights, 0, n, kStep, kFrame, doc.m_audio.m_nSampleRate);
    window->RedrawPanes();
    m_result->setPlainText(QStringLiteral("%1 model segments").arg(m_segments.size()));
    // Forgets the sound kept by an earlier Model press, so Show does nothing until Model is
    // pressed again.
    m_bModelSet = 0;
    m_pSavedModelDoc = nullptr;
}

// Keeps a copy of the sound in the window in front, for Show to put back, and computes the vectors
// of its selection. The segments measured by Set are not touched.
void CPageAnalysis::OnSetModelSelection()
{
    CSplitFrame* window = GetMainFrame() ? GetMainFrame()->MDIGetActive() : nullptr;
    if (!window || !window->GetAnalysisView())
        return;
    CQuavelonDoc& doc = *window->GetDocument();
    CAudioBuffer& a = doc.m_audio;
    const uint32_t frames = a.ReadableFrames();
    if (frames == 0)
        return;
    // QByteArray copies the bytes here, so later changes to the buffer do not reach the kept
    // sound. The copy takes in all readable frames, although the vectors below cover only the
    // selection.
    m_savedModel = QByteArray(reinterpret_cast<const char*>(a.Samples()), qsizetype(frames) * a.FrameWidth());
    m_nSavedModelFrames = frames;
    m_pSavedModelDoc = &doc;
    m_strSavedModelSound = doc.m_strWaveFile;
    m_shownSegments.clear();
    m_bModelSet = 1;
    int begin = 0, end = 0;
    window->GetAnalysisView()->GetSelectionSamples(begin, end);
    const std::vector<double> samples = DocSamples(doc);
    // Without a selection the whole sound is taken, so the range passed on below is empty only for
    // an empty sound.
    if (end <= begin) {
        begin = 0;
        end = int(samples.size());
    }
    // The item vectors of the selection, which Align compares, and its Fo for the pane's curve.
    m_aModelVectors = ComputeItemFrameVectors(samples, a.m_nSampleRate, begin, end);
    a.ComputeFZeroRange(FZERORANGE{1, begin, end});
    window->RedrawPanes();
    if (m_result)
        m_result->setPlainText(QStringLiteral("%1 model vectors").arg(m_aModelVectors.size()));
}

// Puts the kept sound back, shows the segments as highlights and plays the selection; with nothing
// selected it plays nothing. The window in front must hold the document that was there when Model
// was pressed.
void CPageAnalysis::OnShowModel()
{
    CSplitFrame* window = GetMainFrame() ? GetMainFrame()->MDIGetActive() : nullptr;
    if (!m_bModelSet || !window || !window->GetAnalysisView())
        return;
    CQuavelonDoc& doc = *window->GetDocument();
    // The kept sound is put back only into the document it came from, while it holds that sound.
    if (m_pSavedModelDoc.data() != &doc || doc.m_strWaveFile != m_strSavedModelSound)
        return;
    CAudioBuffer& a = doc.m_audio;
    // The kept sound goes back, never past the sample memory held now.
    const size_t bytes = std::min<size_t>(size_t(m_savedModel.size()), a.m_samples.size());
    std::copy_n(reinterpret_cast<const uint8_t*>(m_savedModel.constData()), bytes, a.Samples());
    // The bytes were written straight into the buffer, so it has to be told that its samples are
    // different now.
    a.NoteSamplesChanged();
    // The segments replace those shown by an earlier press.
    for (const HIGHLIGHT& old : m_shownSegments)
        if (auto it = std::find(a.m_highlights.begin(), a.m_highlights.end(), old);
            it != a.m_highlights.end())
            a.m_highlights.erase(it);
    // The highlights added here are remembered so that the next press can take out these entries
    // and leave the document's others in place. The step must be the one the segments were
    // measured with, or they would land on the wrong samples.
    m_shownSegments = SegmentsAsHighlights(m_segments, kStep);
    a.m_highlights.insert(a.m_highlights.end(), m_shownSegments.begin(), m_shownSegments.end());
    window->RedrawPanes();
    int begin = 0, end = 0;
    window->GetAnalysisView()->GetSelectionSamples(begin, end);
    if (end > begin)
        if (IPlayPageLink* play = PlayPageLink())
            play->PlayDocumentRange(&doc, uint32_t(begin), uint32_t(end));
}

void CPageAnalysis::OnSpectro(bool on)
{
    m_bSpectro = on ? 1 : 0;
    CSplitFrame* window = GetMainFrame() ? GetMainFrame()->MDIGetActive() : nullptr;
    if (!window || !window->GetAnalysisView())
        return;
    window->GetAnalysisView()->SpectroMode = on ? 1 : 0;
    // The spectrogram of a voice reads best with the short frame.
    OnHighPitch(window, on);
    window->GetAnalysisView()->RefreshPane();
}

void CPageAnalysis::OnHighPitch(CSplitFrame* window, bool on)
{
    // A high voice needs a shorter analysis frame: 64 samples, else 128.
    if (!window || !window->GetDocument())
        return;
    CAudioBuffer& a = window->GetDocument()->m_audio;
    TRACKINGSELECTION record = a.m_globalSettings;
    // The current parameters are read first, so that writing the record back changes the frame
    // length and keeps the other settings.
    a.GetAnalysisParams(record);
    // The frame length and its base-2 logarithm are stored side by side and must agree: 2 to the
    // power of 6 is 64, and 2 to the power of 7 is 128.
    record.LogNbPointProcess = on ? 6 : 7;
    record.NbPointProcess = on ? 64 : 128;
    a.SetAnalysisParams(record, 0);
    window->RedrawPanes();
}

// Computes the spectral change curve of the window in front, over its selection or else its whole
// sound, and marks both ends of that range. The curve is left in the view for its pane to draw.
void CPageAnalysis::OnSegment()
{
    CSplitFrame* window = GetMainFrame() ? GetMainFrame()->MDIGetActive() : nullptr;
    if (!window || !window->GetAnalysisView())
        return;
    CQuavelonView* view = window->GetAnalysisView();
    CQuavelonDoc& doc = *window->GetDocument();
    int begin = 0, end = 0;
    view->GetSelectionSamples(begin, end);
    const std::vector<double> samples = DocSamples(doc);
    if (end <= begin) {
        begin = 0;
        end = int(samples.size());
    }
    // A free mark at each end of the range the curve covers, as the Align page's Segment puts them.
    for (const int position : {begin, end}) {
        SEGMENTATION mark;
        mark.position = position;
        mark.layer = -1;
        AddSegmentationMark(doc.m_audio.SegmentationMarks, mark);
    }
    const std::vector<LABVECTOR> curve =
        ComputeSpectralChangeCurve(samples, doc.m_audio.m_nSampleRate, begin, end);
    // Slot 0 is emptied first, so a second press replaces the curve and does not append to it.
    view->m_featureArrays[0].clear();
    for (const LABVECTOR& v : curve)
        view->m_featureArrays[0].push_back({v.position, v.value});
    // The curve is read over the waveform: the spectrogram goes, and the Spectro box says so.
    view->SpectroMode = 0;
    m_bSpectro = 0;
    if (auto* spectro = qobject_cast<QAbstractButton*>(Control(IDC_TOOLS_SPECTRO))) {
        // Without the block, unchecking the box would run OnSpectro(false), which also sets the
        // analysis frame back to 128 samples through OnHighPitch.
        const QSignalBlocker block(spectro);
        spectro->setChecked(false);
    }
    view->RefreshPane();
}

void CPageAnalysis::OnClearSegmentation()
{
    // The segmentation marks of both windows go, with the curves the page drew; the user is asked
    // first since the marks may be hand-made.
    bool marks = false;
    for (CSplitFrame* window : {ModelWindow(), StudentWindow()})
        if (window && window->GetDocument() && !window->GetDocument()->m_audio.SegmentationMarks.empty())
            marks = true;
    // Both windows are looked at before either is cleared, so answering No leaves both untouched.
    // If neither has marks, no question is asked.
    if (marks &&
        qv::QvMessageBox(QStringLiteral("Clear the segmentation marks of the model and student windows?"),
                         qv::MB_YESNO | qv::MB_ICONQUESTION) != qv::IDYES)
        return;
    for (CSplitFrame* window : {ModelWindow(), StudentWindow()}) {
        if (!window || !window->GetAnalysisView())
            continue;
        Activate(window);
        // The document becomes modified only if it had marks to lose; clearing curves alone does
        // not make it ask for a save.
        if (!window->GetDocument()->m_audio.SegmentationMarks.empty()) {
            window->GetDocument()->m_audio.SegmentationMarks.clear();
            window->GetDocument()->SetModifiedFlag(TRUE);
        }
        // Every feature array of the view is emptied, not just slot 0, which Segment fills.
        for (auto& array : window->GetAnalysisView()->m_featureArrays)
            array.clear();
        window->RedrawPanes();
        qv::QvMessageBox(QStringLiteral("ViewSegmentationClear"));
    }
    m_anAlignPath.clear();
    m_result->clear();
}

// Computes the frame vectors of both sounds, has them aligned and writes the distance and the
// matched frames to the result box. Both windows are needed. The student's is activated last and
// so ends up in front.
void CPageAnalysis::OnAlign()
{
    CSplitFrame* model = ModelWindow();
    CSplitFrame* student = StudentWindow();
    if (!model || !student) {
        m_result->setPlainText(QStringLiteral("Open the language lab's model and student windows first."));
        return;
    }
    ActivateModelWindow();
    ActivateStudentWindow();
    // The student's sound is cut to the repetition's length (an undo copy is kept): what was recorded
    // past it is not part of the repetition.
    CQuavelonDoc& studentDoc = *student->GetDocument();
    CAudioBuffer& sa = studentDoc.m_audio;
    // The product is taken in 64 bits so that it cannot wrap before the comparison. With 3 seconds
    // at 22050 Hz the limit is 66150 frames: a sound of 80000 frames is cut to that, and one of
    // 60000 stays as it is.
    const uint64_t repeat = uint64_t(sa.m_nSampleRate) * uint64_t(std::max(m_nRepeatSeconds, 1));
    if (sa.m_nValidFrames > repeat) {
        // The copy has to be made before the length is reduced, since it is what an undo returns
        // to.
        sa.BackupSamples();
        sa.m_nValidFrames = uint32_t(repeat);
        sa.m_whdr.dwBytesRecorded = uint32_t(repeat) * sa.FrameWidth();
        sa.NoteSamplesChanged();
        studentDoc.SetModifiedFlag(TRUE);
        student->RedrawPanes();
    }
    const std::vector<double> m = DocSamples(*model->GetDocument());
    const std::vector<double> s = DocSamples(studentDoc);
    // The vectors are computed afresh over the whole model sound, which replaces those left by Set
    // or Model. This comes after the cut, so the student's vectors cover the shortened sound.
    m_aModelVectors =
        ComputeItemFrameVectors(m, model->GetDocument()->m_audio.m_nSampleRate, 0, int64_t(m.size()));
    m_aStudentVectors =
        ComputeItemFrameVectors(s, student->GetDocument()->m_audio.m_nSampleRate, 0, int64_t(s.size()));
    m_nAlignTotal = AlignModelStudent(m_aModelVectors, m_aStudentVectors, m_anAlignPath);
    QString text = QStringLiteral("Model: %1 frames, student: %2 frames, alignment distance %3 (0: the same "
                                  "sound).\nStudent frame matched with each model frame:")
                       .arg(m_aModelVectors.size())
                       .arg(m_aStudentVectors.size())
                       .arg(m_nAlignTotal);
    for (uint32_t q : m_anAlignPath)
        text += u' ' + QString::number(q);
    m_result->setPlainText(text);
}

// Does nothing until Set has produced segments. An empty name from the dialog ends the command
// without writing.
void CPageAnalysis::OnSaveTeaching()
{
    if (m_segments.empty())
        return;
    const QString path = CQuavelonDoc::AskSaveName(
        QStringLiteral("seg"),
        QStringLiteral("Aligned Files (*.seg) |*.seg|Aligned Files (*.seg) |*.alg|All Files (*.*) |*.*||"));
    if (!path.isEmpty())
        SaveTeachingTo(path);
}

// Returns true only when the file was written. A failed write shows its error to the user; a call
// without segments just returns false.
bool CPageAnalysis::SaveTeachingTo(const QString& path)
{
    if (m_segments.empty())
        return false;
    // The text file of the document the segments were measured in (the model's).
    CSplitFrame* window = ModelWindow();
    // The window is chosen as in OnSetModel, the model's first and otherwise the one in front, to
    // name the text that belongs to the segments.
    if (!window)
        window = GetMainFrame() ? GetMainFrame()->MDIGetActive() : nullptr;
    const QString textFile =
        window && window->GetDocument() ? window->GetDocument()->m_strTextFilePath : QString();
    QString error;
    if (!WriteTeachingFile(path, BuildTeachingFileText(m_segments, textFile, QDateTime::currentDateTime()),
                           error)) {
        qv::QvMessageBox(error);
        return false;
    }
    return true;
}

// A missing window needs no check here, because PlayWindow returns at once for null.
void CPageAnalysis::OnPlayModel(bool slow)
{
    PlayWindow(ModelWindow(), slow);
}

void CPageAnalysis::OnPlayStudent(bool slow)
{
    PlayWindow(StudentWindow(), slow);
}

void CPageAnalysis::OnSpeed(int position)
{
    // The scale runs backwards: moving the slider up by 10 lowers the speed by 10 percentage
    // points.
    const int percent = m_nSpeedMax - position;
    if (auto* text = qobject_cast<QLineEdit*>(Control(IDC_TOOLS_SPEED_TEXT)))
        text->setText(QStringLiteral("%1 %").arg(percent));
    // The speed is the document's: Slow plays the window in front at it, as the Play page does.
    CSplitFrame* window = GetMainFrame() ? GetMainFrame()->MDIGetActive() : nullptr;
    // The speed is stored with the sound, where PlayWindow picks it up for a slow play. A document
    // that was not in front when the slider moved keeps its own speed.
    if (window && window->GetDocument() && window->GetAnalysisView())
        window->GetDocument()->m_audio.m_nSpeed = percent;
}

// Brings the window to the front and plays its range, either directly or, when slow is set,
// through the resynthesis service.
void CPageAnalysis::PlayWindow(CSplitFrame* window, bool slow)
{
    IPlayPageLink* play = PlayPageLink();
    if (!window || !play)
        return;
    Activate(window);
    CQuavelonDoc* doc = window->GetDocument();
    // The window's selection; without one, its whole sound.
    uint32_t begin = 0, end = 0;
    doc->m_audio.GetViewSelection(begin, end);
    if (end <= begin) {
        begin = 0;
        end = doc->m_audio.m_nValidFrames;
    }
    if (!slow) {
        play->PlayDocumentRange(doc, begin, end);
        return;
    }
    // Slow: the range through the resynthesis, at the document's speed (also at 100 %), with the
    // window's parameter segments and the Synthesis page's Fo range, by the time-scaling method the
    // Align page's buttons choose.
    ResynthesisRequest request;
    request.document = doc;
    request.begin = begin;
    request.end = end;
    request.speedPercent = doc->m_audio.m_nSpeed;
    // Both links are optional. Without the first, the request keeps its default segments and Fo
    // range; without the second, its default method.
    if (ISynthePageLink* synthe = Link<ISynthePageLink>()) {
        // The request holds a pointer to the link's own segments and no copy, so they must stay in
        // place for as long as the request uses them.
        request.segments = &synthe->SynthesisSegments(*doc).segments;
        synthe->FZeroRange(request.fzeroCentre, request.fzeroRangePercent);
    }
    if (const IAlignPlaybackLink* align = Link<IAlignPlaybackLink>())
        request.method = RequestMethodOfAlignMethod(align->ResynthesisMethod());
    ResynthesisService().Play(request);
}

// Records a new repetition over the student's sound. The order matters: first the user's consent,
// then the memory, the lengths and the reset of the document, and only then the recording, which
// needs the range to be ready.
void CPageAnalysis::OnRepeat()
{
    CSplitFrame* window = StudentWindow();
    if (!window)
        return;
    Activate(window);
    CQuavelonDoc* doc = window->GetDocument();
    // A repetition replaces the student's sound: its unsaved changes are saved or given up first, or
    // nothing is recorded.
    if (!doc || !doc->AskSaveChanges())
        return;
    CAudioBuffer& a = doc->m_audio;
    // The repetition fills one screen of the layer pane: its screen length in seconds (the Screen
    // page's setting), which the pane then shows whole.
    const CWaveView* layers = window->GetLayerView();
    // The maximum is taken before the cast to unsigned, so a zero or negative setting gives 1
    // second and not a huge length. Without a layer pane the length set by loading a model is
    // used.
    const uint32_t seconds = uint32_t(std::max(layers ? layers->m_nDefaultDuration : m_nRepeatSeconds, 1));
    // The recording stays inside the memory just reallocated for it.
    if (!a.ResizeToSeconds(seconds))
        return;
    // The old samples are cleared first, so that a recording stopped early is not followed by the
    // rest of the old sound.
    a.ClearSamples();
    // Five seconds at 22050 Hz ask for 110250 frames, which at 2 bytes a frame need 220500 bytes;
    // if the buffer holds less, the count drops to what fits.
    const uint32_t frames = std::min<uint32_t>(
        seconds * a.m_nSampleRate, uint32_t(a.m_samples.size() / std::max<uint32_t>(a.FrameWidth(), 1)));
    // The frame count and the two byte counts describe the same length and have to be changed
    // together.
    a.m_nValidFrames = frames;
    a.m_dwDataSize = frames * a.FrameWidth();
    a.m_whdr.dwBytesRecorded = a.m_dwDataSize;
    // The repetition is a new sound: the old sound's layers, highlights, marks and contours go with
    // it, and the window no longer names the old sound's file, so that a Save asks for a name.
    doc->OnSoundLoaded();
    ForgetLabSoundFile(window, QStringLiteral("Recording"));
    // The watch starts after this method's own replacement of the sound and before the recording,
    // so that it looks out for a replacement made in between.
    CSoundReplacedWatch watch(doc);
    if (IPlayPageLink* play = PlayPageLink())
        play->RecordIntoDocumentRange(doc, 1, 0, frames);
    // A sound opened into the window during the repetition stays as it was opened.
    if (!watch.Kept())
        return;
    // The repetition is new work that closing or opening asks about, as a new sound: the state the
    // document was seen unmodified in while it was recorded is not a saved one.
    doc->SetModifiedFlag(TRUE);
    qv::doc_files::ForgetCleanState(*doc);
    window->RedrawPanes();
}

void CPageAnalysis::OnSelectModelDirectory()
{
    // A file is picked, but only its folder is used: the list then starts at its first entry,
    // whichever file was chosen.
    const QString path = CQuavelonDoc::AskOpenName(
        QStringLiteral("alg"), QStringLiteral("Model Files (*.alg) |*.alg|All Files (*.*) |*.*||"));
    if (!path.isEmpty())
        FillModelList(QFileInfo(path).absolutePath());
}

void CPageAnalysis::FillModelList(const QString& directory)
{
    // The directory is stored before the list is filled, because the combo box handler builds the
    // full path from it as soon as an entry becomes current.
    m_strModelDirectory = directory;
    if (auto* label = qobject_cast<QLabel*>(Control(IDC_TOOLS_DIRECTORY_TEXT)))
        label->setText(directory);
    // Clearing sends index -1, which the handler ignores. If the folder has no match, the former
    // path therefore stays in m_strModelFile, and OnLoadModel stops at the empty list.
    m_comboModelFiles->clear();
    m_comboModelFiles->addItems(QDir(directory).entryList({QStringLiteral("*.alg")},
                                                          QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot));
    if (m_comboModelFiles->count() > 0)
        m_comboModelFiles->setCurrentIndex(0);
}

void CPageAnalysis::OnPreviousModel()
{
    // At the first entry, or with an empty list, whose index is -1, nothing happens; the choice
    // does not wrap round.
    if (m_comboModelFiles->currentIndex() > 0)
        m_comboModelFiles->setCurrentIndex(m_comboModelFiles->currentIndex() - 1);
}

void CPageAnalysis::OnNextModel()
{
    // An empty list is covered too: its index of -1 gives 0, which is not below a count of 0.
    if (m_comboModelFiles->currentIndex() + 1 < m_comboModelFiles->count())
        m_comboModelFiles->setCurrentIndex(m_comboModelFiles->currentIndex() + 1);
}

// Loads the chosen file through the table page's link, after bringing the model window to the
// front, and takes the length of later repetitions from the result.
void CPageAnalysis::OnLoadModel()
{
    if (m_comboModelFiles->count() == 0)
        return;
    m_comboModelFiles->setCurrentIndex(m_nModelFile);
    ActivateModelWindow();
    auto* tables = Link<ITablePageLink>();
    if (!tables || m_strModelFile.isEmpty())
        return;
    QString path = m_strModelFile;
    tables->LoadAlignmentFile(path, 0, 0);
    // The window is looked up again after the load and may be null, in which case the former
    // repetition length stays.
    if (CSplitFrame* window = ModelWindow()) {
        const CAudioBuffer& a = window->GetDocument()->m_audio;
        // The whole seconds plus one leave room after the model: 50000 frames at 22050 Hz give 3
        // seconds, and so do exactly 44100 frames. The test of the rate keeps the division from
        // failing on a window without a sound.
        if (a.m_nSampleRate)
            m_nRepeatSeconds = int(a.m_nValidFrames / a.m_nSampleRate) + 1;
    }
}
