// The language-lab page's controls for the active window: opening a sound or an alignment, the
// spectrogram switches, recording, inserting and playing in Block mode (the selection) or Buffer
// mode (the whole buffer), the resynthesised playback and the morphing switches.
#include <QButtonGroup>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_playback_link.h"
#include "app/ui/links/bookmark_link.h"
#include "app/ui/links/playback_link.h"
#include "app/ui/links/synthe_link.h"
#include "app/ui/links/table_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/main_frame_macro.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "lessons/ui/page_language_lab.h"
#include "app/ui/sound_replaced_watch.h"
#include "audio_io/playback_engine.h"
#include "platform/message_box.h"
#include "synthesis/resynthesis_service.h"

namespace {

QString IdName(int id)
{
    return QStringLiteral("IDC_%1").arg(id);
}

QPushButton* MakeButton(const QString& caption, int id, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(IdName(id));
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    b->setMinimumWidth(36);
    return b;
}

// The selection of the active analysis pane in samples; false when there is none.
bool ActiveSelection(uint32_t& begin, uint32_t& end)
{
    CQuavelonView* view = GetActiveAnalysisView();
    int b = 0, e = 0;
    if (!view || !view->GetSelectionSamples(b, e) || e <= b || b < 0)
        return false;
    begin = uint32_t(b);
    end = uint32_t(e);
    return true;
}

void RecordMacro(const QString& page, const QString& command)
{
    if (CMainFrame* main = GetMainFrame())
        main->RecordMacroStep(page, command);
}

} // namespace

CQuavelonDoc* CPageLanguageLab::ActiveDoc() const
{
    return GetActiveQuavelonDoc();
}

void CPageLanguageLab::BuildPlayControls(QVBoxLayout* layout, QWidget* body)
{
    // Files of the active window.
    auto* files = new QGroupBox(QStringLiteral("Sound  Text  Aligned  Spectro"), body);
    auto* filesGrid = new QGridLayout(files);
    const auto add = [this](QGridLayout* grid, QWidget* parent, const QString& caption, int id, int row,
                            int column, auto handler) {
        QPushButton* b = MakeButton(caption, id, parent);
        connect(b, &QPushButton::clicked, this, handler);
        grid->addWidget(b, row, column);
        return b;
    };
    add(filesGrid, files, QStringLiteral("Sound"), IDC_LAB_SOUND, 0, 0, [this] { OnSound(); });
    add(filesGrid, files, QStringLiteral("Text"), IDC_LAB_TEXT_FILE, 0, 1, [this] { OnTextFile(); });
    add(filesGrid, files, QStringLiteral("Aligned"), IDC_LAB_ALIGNED, 0, 2, [this] { OnAligned(); });
    add(filesGrid, files, QStringLiteral("Spectro"), IDC_LAB_SPECTRO, 0, 3, [this] { OnSpectroToggle(); });
    auto* spectro = new QCheckBox(QStringLiteral("Spectro"), files);
    spectro->setObjectName(IdName(IDC_LAB_SPECTRO_CHECK));
    spectro->setToolTip(
        QStringLiteral("The active window becomes the morphing source and shows its spectrogram"));
    connect(spectro, &QCheckBox::toggled, this, [this](bool on) { OnSpectroCheck(on); });
    filesGrid->addWidget(spectro, 1, 0, 1, 2);
    layout->addWidget(files);

    // Record, insert, play and stop the active window in Block or Buffer mode.
    auto* play = new QGroupBox(QStringLiteral("Record  Insert  Play  Stop  Synthe"), body);
    auto* playGrid = new QGridLayout(play);
    add(playGrid, play, QStringLiteral("Record"), IDC_LAB_RECORD_BLOCK, 0, 0, [this] { OnRecord(); });
    add(playGrid, play, QStringLiteral("Insert"), IDC_LAB_INSERT, 0, 1, [this] { OnInsert(); });
    add(playGrid, play, QStringLiteral("Play"), IDC_LAB_PLAY, 0, 2, [this] { OnPlay(); });
    add(playGrid, play, QStringLiteral("Stop"), IDC_LAB_STOP, 0, 3, [this] { OnStopActive(); });
    add(playGrid, play, QStringLiteral("Synthe"), IDC_LAB_SYNTHE, 1, 3, [this] { OnSynthe(); });
    auto* block = new QRadioButton(QStringLiteral("Block"), play);
    block->setObjectName(IdName(IDC_LAB_BLOCK));
    block->setToolTip(QStringLiteral("Record and play the selection"));
    auto* buffer = new QRadioButton(QStringLiteral("Buffer"), play);
    buffer->setObjectName(IdName(IDC_LAB_BUFFER));
    buffer->setToolTip(QStringLiteral("Record and play the whole buffer"));
    auto* modes = new QButtonGroup(play);
    modes->addButton(block, 0);
    modes->addButton(buffer, 1);
    (m_nPlayMode == 1 ? buffer : block)->setChecked(true);
    connect(modes, &QButtonGroup::idClicked, this, [this](int mode) { m_nPlayMode = mode; });
    playGrid->addWidget(block, 1, 0);
    playGrid->addWidget(buffer, 1, 1);
    layout->addWidget(play);
}

void CPageLanguageLab::BuildMorphControls(QVBoxLayout* layout, QWidget* body)
{
    auto* box = new QGroupBox(QStringLiteral("Morphing"), body);
    auto* grid = new QGridLayout(box);
    const auto check = [this, box](const QString& caption, int id, const QString& tip) {
        auto* c = new QCheckBox(caption, box);
        c->setObjectName(IdName(id));
        c->setToolTip(tip);
        return c;
    };
    QCheckBox* morphing = check(QStringLiteral("Morphing"), IDC_LAB_MORPHING,
                                QStringLiteral("Takes are given the model's melody and rhythm"));
    connect(morphing, &QCheckBox::toggled, this, [this](bool on) { m_bMorphing = on ? 1 : 0; });
    QCheckBox* fzero = check(QStringLiteral("F0"), IDC_LAB_MORPH_FZERO, QStringLiteral("Morph the Fo"));
    connect(fzero, &QCheckBox::toggled, this, [this](bool on) { m_bMorphFZero = on ? 1 : 0; });
    QCheckBox* time = check(QStringLiteral("T"), IDC_LAB_MORPH_TIME, QStringLiteral("Morph the durations"));
    connect(time, &QCheckBox::toggled, this, [this](bool on) { m_bMorphTime = on ? 1 : 0; });
    QCheckBox* comparison = check(QStringLiteral("Compare"), IDC_LAB_COMPARISON,
                                  QStringLiteral("The morph display in both lesson windows"));
    comparison->hide();
    connect(comparison, &QCheckBox::toggled, this, [this](bool on) {
        m_bMorphDisplay = on ? 1 : 0;
        for (CSplitFrame* f : {m_pModelFrame.data(), m_pStudentFrame.data()})
            if (f)
                f->RedrawPanes();
    });
    grid->addWidget(morphing, 0, 0);
    grid->addWidget(fzero, 0, 1);
    grid->addWidget(time, 0, 2);
    grid->addWidget(comparison, 0, 3);
    const auto add = [this, box, grid](const QString& caption, int id, int column, const QString& tip,
                                       auto handler) {
        QPushButton* b = MakeButton(caption, id, box);
        b->setToolTip(tip);
        connect(b, &QPushButton::clicked, this, handler);
        grid->addWidget(b, 1, column);
    };
    add(QStringLiteral("Morph"), IDC_LAB_MORPH, 0, QStringLiteral("Play the take morphed toward the model"),
        [this] { OnMorphPlay(); });
    add(QStringLiteral("Mapping"), IDC_LAB_MAPPING, 1,
        QStringLiteral("Align the take with the model and morph it"), [this] {
            ActivateStudentFrame();
            MapShownTake();
        });
    add(QStringLiteral("Map"), IDC_LAB_MAP, 2, QStringLiteral("The model is the source, the take the target"),
        [this] { OnMap(); });
    layout->addWidget(box);
}

void CPageLanguageLab::OnSound()
{
    if (CQuavelonDoc* doc = ActiveDoc())
        doc->OnFileOpenFromPage();
}

void CPageLanguageLab::OnTextFile()
{
    // The choice is not used: the dialog only lets the student look at the text files.
    CQuavelonDoc::AskOpenName(
        QStringLiteral("txt"),
        QStringLiteral("RTF Files (*.rtf) |*.rtf|Text Files (*.txt) |*.txt|All Files (*.*) |*.*||"));
}

void CPageLanguageLab::OnAligned()
{
    if (ITablePageLink* table = Link<ITablePageLink>())
        table->OnLoadAlignment();
    if (CMainFrame* main = GetMainFrame())
        main->SetActivePage(PAGE_LANGUAGE_LAB);
}

void CPageLanguageLab::OnSpectroToggle()
{
    if (CQuavelonView* view = GetActiveAnalysisView()) {
        view->SpectroMode = view->SpectroMode ? 0 : 1;
        view->RefreshPane();
    }
}

void CPageLanguageLab::OnSpectroCheck(bool on)
{
    CQuavelonView* view = GetActiveAnalysisView();
    if (!view)
        return;
    // The active window becomes the source of the Synthesis page's morphing.
    if (ISynthePageLink* synthe = Link<ISynthePageLink>())
        synthe->SetMorphWindow(true, GetActiveSplitFrame());
    view->SpectroMode = on ? 1 : 0;
    view->RefreshPane();
}

void CPageLanguageLab::OnRecord()
{
    CQuavelonDoc* doc = ActiveDoc();
    if (!doc)
        return;
    if (m_nPlayMode == 1) {
        // Buffer mode: the Record page records into the buffer.
        if (CMainFrame* main = GetMainFrame()) {
            main->SetActivePage(PAGE_RECORD);
            if (CSetupPage* record = main->GetPage(PAGE_RECORD))
                record->OnMacroStep(QStringLiteral("PageRecord"), QStringLiteral("Record"), QString());
        }
        Wait(300);
    } else {
        uint32_t begin = 0, end = 0;
        IPlayPageLink* play = PlayPageLink();
        if (!play || !ActiveSelection(begin, end))
            return;
        CSoundReplacedWatch watch(doc);
        play->RecordIntoDocumentRange(doc, 1, begin, end);
        // A sound opened into the window during the recording stays as it was opened.
        if (!watch.Kept())
            return;
        if (CSplitFrame* frame = GetActiveSplitFrame())
            frame->RedrawPanes();
    }
    doc->SetModifiedFlag(TRUE);
}

void CPageLanguageLab::OnInsert()
{
    CQuavelonDoc* doc = ActiveDoc();
    IPlayPageLink* play = PlayPageLink();
    uint32_t begin = 0, end = 0;
    if (!doc || !play || !ActiveSelection(begin, end))
        return;
    CWaveView* pane = GetActiveLayerView();
    CQuavelonView* view = GetActiveAnalysisView();
    // The sound buffer makes room only while a block is marked in the analysis pane (a selection of
    // the layer pane alone marks none): without one nothing is inserted, and nothing is recorded over
    // the sound the user meant to keep.
    if (!view || !view->m_bSelectionActive) {
        qv::QvMessageBox(QStringLiteral("No block defined in the analysis window!"));
        return;
    }
    uint32_t shownBegin = 0, shownEnd = 0;
    view->GetDisplayRange(shownBegin, shownEnd);
    // One undo copy for the room and the take, taken before them: the sound's undo gives back the
    // sound and everything stamped on it as they were before this Insert.
    CAudioBuffer& audio = doc->m_audio;
    audio.BackupSamples();
    audio.CopyLayersToUndoBank();
    // Room for the recording: silence of the selection's length at its start, then the recording.
    // What is stamped after the selection's start moves on with the sound (the buffer moves it).
    const uint32_t frames = audio.m_nValidFrames;
    audio.InsertSilence(begin, end);
    if (audio.m_nValidFrames != frames + (end - begin))
        return;
    if (pane)
        pane->InvalidateBackingImage();
    if (CSplitFrame* frame = GetActiveSplitFrame())
        frame->RedrawPanes();
    {
        CSoundReplacedWatch watch(doc);
        play->RecordIntoDocumentRange(doc, 1, begin, end);
        if (!watch.Kept())
            return;
    }
    if (pane)
        pane->ScrollToSample(int(shownBegin));
    doc->SetModifiedFlag(TRUE);
}

void CPageLanguageLab::OnPlay()
{
    CQuavelonDoc* doc = ActiveDoc();
    if (!doc)
        return;
    if (m_nPlayMode == 1) {
        RecordMacro(QStringLiteral("PageRecord"), QStringLiteral("BufferPlay"));
        if (IPlaybackLink* playback = Link<IPlaybackLink>())
            playback->PlayFromShownStart(doc);
        return;
    }
    RecordMacro(QStringLiteral("PageRecord"), QStringLiteral("BlockPlay"));
    uint32_t begin = 0, end = 0;
    if (!ActiveSelection(begin, end))
        return;
    if (IPlaybackLink* playback = Link<IPlaybackLink>())
        playback->PlayRange(doc, begin, end);
}

void CPageLanguageLab::OnStopActive()
{
    if (IPlayPageLink* play = PlayPageLink())
        if (CQuavelonDoc* doc = ActiveDoc())
            play->StopDocument(doc);
    ResynthesisService().Stop();
}

void CPageLanguageLab::OnSynthe()
{
    CQuavelonDoc* doc = ActiveDoc();
    if (!doc)
        return;
    // The layer pane's selection; without one, the analysis pane's selection or the range shown.
    uint32_t begin = 0, end = 0;
    if (!LayerPaneSelection(GetActiveLayerView(), begin, end))
        doc->m_audio.GetViewSelection(begin, end);
    PlayResynthesized(doc, begin, end);
}

bool CPageLanguageLab::LayerPaneSelection(CWaveView* pane, uint32_t& begin, uint32_t& end)
{
    if (!pane || !pane->m_bSelectionActive)
        return false;
    // The selection's samples from its edges as they stand now.
    pane->UpdateSelectionSamples();
    uint32_t b = pane->m_nSelectionBegin, e = pane->m_nSelectionEnd;
    if (b > e)
        std::swap(b, e);
    if (e <= b)
        return false;
    begin = b;
    end = e;
    return true;
}

bool CPageLanguageLab::PlayResynthesized(CQuavelonDoc* doc, uint32_t begin, uint32_t end)
{
    if (!doc || end <= begin)
        return false;
    // A lab playback under way runs its loop below this handler (a button pressed while it plays):
    // it stops, and this one starts once that loop has ended, so that the button pressed is heard.
    bool stopping = false;
    for (CQuavelonDoc* d : {ModelDoc(), StudentDoc(), doc})
        if (d && d->m_audio.m_nPlayState == PLAYSTATE_PLAYING) {
            if (IPlayPageLink* play = PlayPageLink())
                play->StopDocument(d);
            stopping = true;
        }
    if (stopping) {
        if (++m_nDeferredPlays > 100) {
            m_nDeferredPlays = 0;
            return false;
        }
        const QPointer<CQuavelonDoc> kept(doc);
        QTimer::singleShot(20, this, [this, kept, begin, end] {
            if (kept)
                PlayResynthesized(kept, begin, std::min(end, kept->m_audio.m_nValidFrames));
        });
        return true;
    }
    m_nDeferredPlays = 0;
    // The common resynthesis: the document's speed, the Align page's time-scaling method, the
    // window's parameter segments and the Synthesis page's Fo range, as every other page plays it.
    ResynthesisRequest request;
    request.document = doc;
    request.begin = begin;
    request.end = end;
    request.speedPercent = doc->m_audio.m_nSpeed;
    if (const IAlignPlaybackLink* align = Link<IAlignPlaybackLink>())
        request.method = RequestMethodOfAlignMethod(align->ResynthesisMethod());
    std::vector<SEGMENTITEM> segments;
    if (ISynthePageLink* synthe = Link<ISynthePageLink>()) {
        segments = synthe->SynthesisSegments(*doc).segments;
        synthe->FZeroRange(request.fzeroCentre, request.fzeroRangePercent);
    }
    // The student's take plays with its morphing toward the model as well.
    if (doc == StudentDoc())
        segments.insert(segments.end(), m_morphSegments.begin(), m_morphSegments.end());
    request.segments = &segments;
    return ResynthesisService().Play(request);
}

void CPageLanguageLab::OnMorphPlay()
{
    // The Synthesis page's Synthe on the window in front: its selection (else the range it shows) at
    // its speed, by the Align page's method, with its parameter segments; the student's take also
    // with its morphing toward the model.
    CQuavelonDoc* doc = ActiveDoc();
    if (!doc || !doc->m_audio.HasSound())
        return;
    const std::vector<SEGMENTITEM> morphing = doc == StudentDoc() ? m_morphSegments : std::vector<SEGMENTITEM>{};
    if (ISynthePageLink* synthe = Link<ISynthePageLink>()) {
        synthe->PlaySynthesized(*doc, morphing);
        return;
    }
    // Without the Synthesis page: the same resynthesis over the layer pane's selection or the whole
    // sound.
    uint32_t begin = 0, end = doc->m_audio.ReadableFrames();
    LayerPaneSelection(GetActiveLayerView(), begin, end);
    PlayResynthesized(doc, begin, std::min(end, doc->m_audio.ReadableFrames()));
}

void CPageLanguageLab::OnMap()
{
    // The Synthesis page's morphing runs from the model window to the student window.
    if (ISynthePageLink* synthe = Link<ISynthePageLink>()) {
        synthe->SetMorphWindow(true, m_pModelFrame);
        synthe->SetMorphWindow(false, m_pStudentFrame);
    }
}

void CPageLanguageLab::OnSpeedChanged(int percent, bool entering)
{
    for (CQuavelonDoc* doc : {ActiveDoc(), ModelDoc(), StudentDoc()})
        if (doc)
            doc->m_audio.m_nSpeed = percent;
    if (auto* l = qobject_cast<QLabel*>(Control(IDC_LAB_SPEED_TEXT)))
        l->setText(entering ? QStringLiteral("Playback speed %1.%").arg(percent)
                            : QStringLiteral("Playback speed: %1.%").arg(percent));
}

void CPageLanguageLab::OnBrowse()
{
    DocFileDialogRequest request;
    request.filter = QStringLiteral("All Files (*.*) |*.*||");
    const QString path = CQuavelonDoc::AskFileName(request);
    if (path.isEmpty())
        return;
    const QString folder = QFileInfo(path).absolutePath() + u'/';
    if (auto* edit = qobject_cast<QLineEdit*>(Control(IDC_LAB_LOCAL)))
        edit->setText(folder); // the edit stores it as the local directory
    else
        m_strLocalDirectory = folder;
}

void CPageLanguageLab::ResetSynthesisForLesson()
{
    // A segment drag under way on the pane ends and the pending segment state is cleared.
    if (ISynthePageLink* synthe = Link<ISynthePageLink>())
        synthe->PrepareForWindow();
    // The Fo and time segments drawn for another sound do not belong to the record just shown.
    if (ISynthePageLink* synthe = Link<ISynthePageLink>(); synthe && ActiveDoc())
        std::erase_if(synthe->SynthesisSegments(*ActiveDoc()).segments, [](const SEGMENTITEM& s) {
            return s.Type == SEGMENT_FZERO || s.Type == SEGMENT_TIME || s.Type == SEGMENT_TIME_ABS;
        });
    if (CQuavelonDoc* doc = ActiveDoc())
        doc->m_audio.SegmentationMarks.clear();
}

void CPageLanguageLab::ShowModelRangeInLayerPane()
{
    CWaveView* pane = m_pModelFrame ? m_pModelFrame->GetLayerView() : nullptr;
    int32_t start = 0, end = 0;
    if (!pane || !m_lesson.FindModelRecord(m_nCurrentItem, start, end) || end <= start)
        return;
    ActivateLessonFrame();
    // The item's sound starts at sample 0 of the model window.
    pane->SetShownWidth(uint32_t(end - start));
    pane->ScrollToSample(0);
}

void CPageLanguageLab::BuildCommentControls(QVBoxLayout* layout, QWidget* body)
{
    auto* box = new QGroupBox(QStringLiteral("Comment"), body);
    box->setObjectName(IdName(IDC_LAB_COMMENT_BOX));
    auto* grid = new QGridLayout(box);
    auto* comment = new QCheckBox(QStringLiteral("Comment"), box);
    comment->setObjectName(IdName(IDC_LAB_COMMENT));
    comment->setChecked(m_bShowComment != 0);
    connect(comment, &QCheckBox::toggled, this, [this](bool on) { OnCommentCheck(on); });
    grid->addWidget(comment, 0, 0);
    auto* show = MakeButton(m_bShowComment ? QStringLiteral("Hide") : QStringLiteral("Show"),
                            IDC_LAB_COMMENT_SHOW, box);
    // The caption tells what a press does: the window may have been hidden by entering the page
    // while the Comment check stayed on.
    connect(show, &QPushButton::clicked, this,
            [this, show] { OnShowComment(show->text() == QStringLiteral("Show")); });
    grid->addWidget(show, 0, 1);
    const QString places[4] = {QStringLiteral("In"), QStringLiteral("Up"), QStringLiteral("Down"),
                               QStringLiteral("Out")};
    for (int i = 0; i < 4; ++i) {
        QPushButton* b = MakeButton(places[i], IDC_LAB_COMMENT_IN + i, box);
        connect(b, &QPushButton::clicked, this, [this, i] { OnCommentPlace(i); });
        grid->addWidget(b, 1, i);
    }
    // Below the controls, the room the Comment check gives the comment window, so that the check and
    // the buttons stay within reach while it is shown.
    auto* area = new QWidget(box);
    area->setObjectName(IdName(IDC_LAB_COMMENT_AREA));
    area->setMinimumHeight(120);
    grid->addWidget(area, 2, 0, 1, 4);
    layout->addWidget(box);
}

void CPageLanguageLab::OnCommentCheck(bool on)
{
    m_bShowComment = on ? 1 : 0;
    QWidget* area = Control(IDC_LAB_COMMENT_AREA);
    // The page's column scrolls the area into view first, so that the window lands inside the page.
    if (auto* scroll = findChild<QScrollArea*>(); scroll && area && on)
        scroll->ensureWidgetVisible(area, 0, 0);
    if (IBookmarkPageLink* bookmark = Link<IBookmarkPageLink>(); bookmark && area)
        bookmark->MoveCommentWindow(QRect(area->mapToGlobal(QPoint(0, 0)), area->size()), on, -1);
    OnShowComment(on);
}

void CPageLanguageLab::OnCommentPlace(int place)
{
    if (IBookmarkPageLink* bookmark = Link<IBookmarkPageLink>())
        bookmark->PlaceCommentWindowAt(place);
}

void CPageLanguageLab::OnShowComment(bool on)
{
    m_bShowComment = on ? 1 : 0;
    if (IBookmarkPageLink* bookmark = Link<IBookmarkPageLink>())
        bookmark->ShowCommentWindow(on);
    if (QWidget* b = Control(IDC_LAB_COMMENT_SHOW))
        if (auto* button = qobject_cast<QPushButton*>(b))
            button->setText(on ? QStringLiteral("Hide") : QStringLiteral("Show"));
    if (auto* check = qobject_cast<QCheckBox*>(Control(IDC_LAB_COMMENT))) {
        const QSignalBlocker block(check);
        check->setChecked(on);
    }
}
