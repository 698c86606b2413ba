// The Align page's commands besides playback and transcription on the fly: the text built from the
// layers (regenerate, Text, Synchronize, Generate intertext), the modes, the direction of the text,
// the concordance window and its key words, the text file's Load and Save, the page's timers, and
// the settings the page reads from the profile.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <tuple>

#include "alignment/aligned_text.h"
#include "alignment/aligned_text_model.h"
#include "alignment/segmentation_marks.h"
#include "alignment/ui/page_align.h"
#include "alignment/ui/query_file_dialog.h"
#include "alignment/ui/text_window.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/table_link.h"
#include "app/ui/links/transfer_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_links.h"
#include "app/ui/pane_alignment_layers.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "layers/segment_rules.h"
#include "lessons/lab_comparison.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "search/concordance_link.h"

namespace {

const QString kCommentWarning =
    QStringLiteral("Warning!\nAll comment text (prefixed with % or in brackets []) in the aligned section will be "
                   "erased.\nContinue?");
const QString kSaveAlignmentQuestion =
    QStringLiteral("Do you want to save the existing alignment file (*.qv2)?");
const QString kLockedTextMessage =
    QStringLiteral("The aligned text is locked: it is kept as it is.\nUntick \"Lock\" to build it again from the layers.");
const QString kIntertextQuestion =
    QStringLiteral("The text window's text is replaced by two empty lines (the layers keep their segments).\n"
                   "Continue?");

const QString kTranscribeMessage = QStringLiteral(
    "Transcribe mode\n(Transcription does not exist)\n\nUse function keys for direct layer assigment\n(F2 for "
    "Layer1, F3 for Layer2, etc.).\nUse Return key to define sections with no layer assignment\nAssign layer by "
    "selecting text and using Shift+Number keys\nEdit text directly in align window\nCtrl+V to paste on selected "
    "Text\nNOTE: The text window MUST be selected");
const QString kAlignMessage = QStringLiteral(
    "Align mode\n(Transcription does exist but is not aligned)\n\nMove separator with Ctrl/Shift and arrow keys:\n"
    "     Ctrl+Arrow key moves left $\n     Shift+Arrow key moves right $\n\nNo  [  ] or $ allowed in original "
    "window text\nUse Ins key to cut a segment in window text\nSound and text files must be in the same "
    "directory\n");

ITablePageLink* Tables()
{
    return Link<ITablePageLink>();
}

QWidget* Control(QWidget* page, int id)
{
    return page->findChild<QWidget*>(QStringLiteral("IDC_%1").arg(id));
}

} // namespace

QStringList CPageAlign::SplitDialogicGroups(const QString& list)
{
    QStringList groups = list.split(u';');
    groups.removeLast(); // the text after the last ';' (all of it when there is none)
    return groups;
}

void CPageAlign::RestartMonthlyCount(int& characters, int& storedMonth, int currentMonth)
{
    if (currentMonth == storedMonth)
        return;
    characters = 0;
    storedMonth = currentMonth;
}

void CPageAlign::ReadProfileSettings()
{
    const QString align = QStringLiteral("Align");
    const QString screen = QStringLiteral("Screen");
    auto getInt = [](const QString& section, const char* key, int value) {
        return qv::Profile::GetInt(section, QString::fromLatin1(key), value);
    };
    m_nWhisperModel = getInt(align, "WhisperModel", m_nWhisperModel);
    m_bWhisperX = getInt(align, "WhisperX", m_bWhisperX);
    m_bWhisperWord = getInt(align, "WhisperWord", m_bWhisperWord);
    m_bWhisperInEnglish = getInt(align, "WhisperInEnglish", m_bWhisperInEnglish);
    m_bUseLanguage = getInt(align, "UseLanguage", m_bUseLanguage);
    m_bUseFP32 = getInt(align, "UseFP32", m_bUseFP32);
    m_bUseDeepL = getInt(align, "UseDeepL", m_bUseDeepL);
    m_strSourceLanguage = qv::Profile::GetString(align, QStringLiteral("SourceLanguage"), m_strSourceLanguage);
    m_strTargetLanguage = qv::Profile::GetString(align, QStringLiteral("TargetLanguage"), m_strTargetLanguage);
    m_strSourceLanguageCopy = m_strSourceLanguage;
    m_strTargetLanguageCopy = m_strTargetLanguage;
    m_strWhisperModelName = qv::Profile::GetString(align, QStringLiteral("WhisperModelName"), m_strWhisperModelName);
    m_strRecogniserCommand =
        qv::Profile::GetString(align, QStringLiteral("RecogniserCommand"), m_strRecogniserCommand);
    m_strToolsFolder = qv::Profile::GetString(align, QStringLiteral("ToolsFolder"), m_strToolsFolder);
    // The language chosen before; without one, English when the recogniser in use is the offline
    // one, which knows English only.
    if (qv::Profile::Contains(align, QStringLiteral("WhisperLanguage")))
        m_strWhisperLanguage = qv::Profile::GetString(align, QStringLiteral("WhisperLanguage"), m_strWhisperLanguage);
    else if (OfflineRecogniserInUse())
        m_strWhisperLanguage = QStringLiteral("EN");
    m_nCharactersThisMonth = getInt(align, "NbCharacterMonth", 0);
    m_nCurrentMonth = getInt(align, "CurrentMonth", 0);
    RestartMonthlyCount(m_nCharactersThisMonth, m_nCurrentMonth, QDate::currentDate().month());
    m_bChineseInput = getInt(screen, "Chinese", m_bChineseInput);
    m_bUnicodeCodes = getInt(screen, "Encode", m_bUnicodeCodes);
    m_nPauseDurationMs = getInt(screen, "PauseDuration", m_nPauseDurationMs);
    m_nPausePercentage = getInt(screen, "PausePercentage", m_nPausePercentage);
    m_nProfileResynthesisMethod = getInt(QStringLiteral("FZero"), "TypeRalenti", 0);
    m_nResynthesisMethod = m_nProfileResynthesisMethod;
    m_nTextMode = std::clamp(getInt(align, "TypeOnTheFly", m_nTextMode), 0, 1);
    m_nCharHeight = std::clamp(getInt(align, "CurrectCharHeight", m_nCharHeight), 40, 2000);
}

void CPageAlign::ReportNotAvailable(const QString& what)
{
    qv::QvMessageBox(QStringLiteral("%1 is not available yet in this version.").arg(what),
                     qv::MB_OK | qv::MB_ICONINFORMATION);
}

void CPageAlign::SelectSegmentText(int layer, int segment)
{
    CAlignEdit* edit = m_pTextWindow ? m_pTextWindow->Edit() : nullptr;
    if (!edit || !m_pTextWindow->isVisible() || !edit->Model().HasSegment(layer, segment))
        return;
    edit->SelectSegmentText(layer, segment);
}

void CPageAlign::ShowSegmentInText(int group, int segment)
{
    CAlignEdit* edit = m_pTextWindow ? m_pTextWindow->Edit() : nullptr;
    if (!edit || !edit->Model().HasSegment(group, segment))
        return;
    edit->ShowSegmentInText(group, segment);
    if (m_layerCombo && group >= 0 && group < m_layerCombo->count()) {
        const QSignalBlocker block(m_layerCombo);
        m_layerCombo->setCurrentIndex(group);
    }
}

bool CPageAlign::FindWindowSegmentText(int group, int segment, int& start, int& end)
{
    CAlignEdit* edit = m_pTextWindow ? m_pTextWindow->Edit() : nullptr;
    start = end = -1;
    if (!edit || !edit->Model().HasSegment(group, segment))
        return false;
    std::tie(start, end) = edit->Model().FindSegmentTextRange(group, segment);
    return true;
}

void CPageAlign::ShowConcordanceFileList()
{
    if (CWaveView* pane = GetActiveLayerView())
        pane->m_bPlayCursor = 1;
    m_bConcordanceShown = 1;
    if (CMainFrame* frame = GetMainFrame())
        frame->SetActivePage(PAGE_ALIGN);
    ShowLayerPaneFlags();
}

int CPageAlign::OnSpectralChangeCurve()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = doc ? doc->AnalysisView() : nullptr;
    if (!doc || !view || doc->m_audio.m_nSampleRate == 0)
        return 0;
    const CAudioBuffer& a = doc->m_audio;
    const size_t held = a.m_samples.size() / std::max<uint32_t>(a.FrameWidth(), 1);
    const size_t frames = std::min<size_t>(a.m_nValidFrames, held);
    const std::vector<double> samples = MonoSamples(
        std::span<const uint8_t>(a.Samples(), frames * a.FrameWidth()), a.m_nBytesPerSample, a.m_nChannels);
    uint32_t begin = 0, end = 0;
    doc->m_audio.GetViewSelection(begin, end);
    if (end <= begin || end > samples.size()) {
        begin = 0;
        end = uint32_t(samples.size());
    }
    if (end <= begin)
        return 0;
    // A free mark at each end of the range.
    for (const uint32_t position : {begin, end}) {
        SEGMENTATION mark;
        mark.position = int32_t(std::min<uint32_t>(position, uint32_t(INT32_MAX)));
        mark.layer = -1;
        AddSegmentationMark(doc->m_audio.SegmentationMarks, mark);
    }
    const std::vector<LABVECTOR> curve = ComputeSpectralChangeCurve(samples, a.m_nSampleRate, begin, end);
    view->m_featureArrays[0].clear();
    for (const LABVECTOR& v : curve)
        view->m_featureArrays[0].push_back({v.position, v.value});
    view->ShowMarkOverlay = 1;
    view->RefreshPane();
    return int(curve.size());
}

// ---- the text window's company: the concordance window, the direction, the edit's signals ----

void CPageAlign::EnsureConcordanceWindow()
{
    if (m_pConcordanceWindow)
        return;
    QWidget* owner = GetMainFrame() ? static_cast<QWidget*>(GetMainFrame()) : window();
    m_pConcordanceWindow = new CQueryFileDialog(owner);
    // The List command lists the files of the concordancer's database, in the concordancer's window.
    m_pConcordanceWindow->m_onList = [] {
        if (IConcordanceLink* concordancer = Link<IConcordanceLink>())
            concordancer->ListConcordanceFiles();
    };
    if (CQuavelonView* view = GetActiveAnalysisView()) {
        // Over the lower half of the analysis pane.
        const QRect pane(view->mapToGlobal(QPoint(0, 0)), view->size());
        const int half = pane.height() / 2;
        m_pConcordanceWindow->setGeometry(pane.left(), pane.top() + half, std::max(pane.width(), 200),
                                          std::max(pane.height() - half, 120));
    }
}

void CPageAlign::ShowConcordancerList(bool show)
{
    if (show)
        EnsureConcordanceWindow();
    m_bConcordanceShown = show ? 1 : 0;
    if (m_pConcordanceWindow)
        m_pConcordanceWindow->setVisible(show);
    if (m_concordanceButton) {
        m_concordanceButton->setChecked(show);
        m_concordanceButton->setText(show ? QStringLiteral("Hide") : QStringLiteral("Show"));
    }
}

void CPageAlign::ConnectTextWindow()
{
    CAlignEdit* edit = m_pTextWindow ? m_pTextWindow->Edit() : nullptr;
    if (!edit)
        return;
    // One on-the-fly state for the page and the edit's keys.
    edit->ShareOnTheFlyFlag(&m_bOnTheFly);
    connect(edit, &CAlignEdit::SpeedStep, this, [this](int step) { ChangePlaybackSpeed(step); });
    // Play starts once the mouse event is over: the playback runs its own loop.
    connect(
        edit, &CAlignEdit::PlayRequested, this,
        [this] {
            OnStop();
            OnPlay();
        },
        Qt::QueuedConnection);
    connect(edit, &CAlignEdit::EraseLastSeparatorRequested, this, [this] { OnEraseLastSeparator(); });
    // An edit of the layers made through the text changes the document's alignment.
    connect(edit, &CAlignEdit::LayersEditedFromText, this, [this] { SetAlignmentModified(true); });
    connect(edit, &CAlignEdit::MiddleButtonPressed, this, [this] {
        if (m_bMiddleButtonPlays) {
            m_bMiddleButtonPlays = 0;
            QTimer::singleShot(0, this, [this] { OnPlay(); });
        } else {
            m_bMiddleButtonPlays = 1;
            OnStop();
        }
    });
    connect(edit, &CAlignEdit::CitationReady, this, [this](const QString& line) {
        EnsureConcordanceWindow();
        m_pConcordanceWindow->AppendCitation(line);
    });
    edit->setReadOnly(m_bTextEditable == 0);
}

void CPageAlign::ApplyTextDirection(bool rightToLeft)
{
    if (CQuavelonView* view = GetActiveAnalysisView()) {
        view->m_bRightToLeft = rightToLeft ? 1 : 0;
        view->RightToLeft = rightToLeft ? 1 : 0;
    }
    if (m_rtlCheck && m_rtlCheck->isChecked() != rightToLeft) {
        const QSignalBlocker block(m_rtlCheck);
        m_rtlCheck->setChecked(rightToLeft);
    }
    if (m_chineseCheck)
        m_chineseCheck->setEnabled(!rightToLeft);
    // The window is made again for the new direction; its text goes over with it.
    const QString text = m_pTextWindow ? m_pTextWindow->Text() : g_AlignedText;
    const bool shown = m_bTextWindowShown != 0;
    if (m_pTextWindow) {
        CAlignDialog* old = m_pTextWindow;
        // The new window keeps the character height of the old one.
        m_nCharHeight = CurrentCharHeight();
        m_pTextWindow = nullptr;
        m_watchedEdit = nullptr;
        old->hide();
        old->deleteLater();
    }
    EnsureTextWindow();
    if (m_pTextWindow) {
        m_pTextWindow->SetText(text);
        RereadAlignedText();
        ShowTextWindow(shown || m_bFirstEntry == 0);
    }
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->update();
    if (CWaveView* pane = GetActiveLayerView())
        pane->update();
}

void CPageAlign::ResizeControls(int newHeight)
{
    if (!m_messageEdit)
        return;
    // Its left, top and width stay; the height is what the frame leaves below its top (in the page's
    // own coordinates, whatever the page's scrolling shows).
    const int top = m_messageEdit->geometry().top();
    m_messageEdit->setFixedHeight(std::max(newHeight - top - 120, 40));
}

void CPageAlign::OnFrameResized(int height)
{
    CSetupPage::OnFrameResized(height);
    ResizeControls(height);
}

int CPageAlign::CurrentCharHeight() const
{
    return m_pTextWindow ? m_pTextWindow->Edit()->m_nCharHeight : m_nCharHeight;
}

void CPageAlign::FillLayerCombos()
{
    CWaveView* pane = GetActiveLayerView();
    if (!pane)
        return;
    if (m_layerCombo) {
        const QSignalBlocker block(m_layerCombo);
        m_layerCombo->clear();
        for (const QString& name : pane->m_layerShortNames)
            m_layerCombo->addItem(name);
        m_layerCombo->setCurrentIndex(std::clamp(pane->m_nCurrentLayer, 0, m_layerCombo->count() - 1));
    }
    CSplitFrame* split = GetActiveSplitFrame();
    const int rows = std::clamp(split ? split->m_nNbLayer : 1, 1, 8);
    if (m_translateCombo) {
        const QSignalBlocker block(m_translateCombo);
        m_translateCombo->clear();
        // Each entry carries its layer: the text layer is the layer shown in that row, whatever row
        // the layer pane starts with.
        for (int r = 0; r < rows; ++r) {
            const int layer = std::clamp(pane->m_nFirstShownLayer + r, 0, kLayerCount - 1);
            m_translateCombo->addItem(pane->m_layerShortNames[size_t(layer)], layer);
        }
        int entry = m_translateCombo->findData(m_nTranslateLayer);
        if (entry < 0) {
            entry = std::clamp(m_nTranslateLayer - pane->m_nFirstShownLayer, 0, rows - 1);
            m_nTranslateLayer = m_translateCombo->itemData(entry).toInt();
        }
        m_translateCombo->setCurrentIndex(entry);
    }
    if (m_inLayerCombo) {
        const QSignalBlocker block(m_inLayerCombo);
        m_inLayerCombo->clear();
        for (int r = 0; r < rows; ++r)
            m_inLayerCombo->addItem(pane->m_layerShortNames[size_t(r)]);
        m_nInLayerIndex = std::clamp(m_nInLayerIndex, 0, rows - 1);
        m_inLayerCombo->setCurrentIndex(m_nInLayerIndex);
    }
}

// ---- timers ----

void CPageAlign::OnTimer(int id)
{
    if (!GetActiveQuavelonDoc() || !GetActiveAnalysisView())
        return;
    switch (id) {
    case 1:
        // The alignment autosave runs on the Tables page every 180 s, also after this page is left.
        if (ITablePageLink* table = Tables())
            table->StartAutoSaveTimer();
        break;
    case 6:
        RereadAlignedText();
        break;
    case 8:
        FollowActiveDocument();
        ShowFirstShownTime();
        break;
    default:
        break;
    }
}

void CPageAlign::StartRereadTimer(int ms)
{
    if (!m_rereadTimer) {
        m_rereadTimer = new QTimer(this);
        m_rereadTimer->setSingleShot(true);
        connect(m_rereadTimer, &QTimer::timeout, this, [this] { OnTimer(6); });
    }
    m_nTimerId = 6;
    m_rereadTimer->start(ms);
}

// ---- the text built from the layers ----

QString CPageAlign::BuildTextFromLayers(bool plain)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    if (!m_pTextWindow || !doc || !pane)
        return QString();
    bool oneRow = false;
    const AlignmentLayers layers = AlignmentLayersOfPane(pane);
    const QString text =
        plain ? CAlignedText::BuildPlainTextFromLayers(doc->m_audio.LayerTables, layers, m_corpusDialect)
              : CAlignedText::BuildTextFromLayers(doc->m_audio.LayerTables, layers, m_corpusDialect, &oneRow);
    if (oneRow)
        if (CSplitFrame* split = GetActiveSplitFrame())
            split->SetNbTextLayer(1);
    return text;
}

void CPageAlign::RegenerateTextKeepingTail(int mode)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    if (!m_pTextWindow || !doc || !pane)
        return;
    // A locked text is the user's: nothing built from the layers replaces it.
    if (m_bTextEditable == 0 && !m_pTextWindow->Text().trimmed().isEmpty())
        return;
    m_bRegenerateInPlace = mode;
    const QString source = (m_bTextLoaded || m_bLoadedTextRest) ? m_pTextWindow->Text() : QString();
    // The text of the last segment of the layers that take part: the tail is what follows it.
    QString last;
    for (int L = 0; L < kLayerCount; ++L) {
        const CLayerTable& table = doc->m_audio.LayerTables[L];
        if (pane->m_layers[size_t(L)].Rank && !table.IsEmpty())
            last = table[table.GetSize() - 1].text;
    }
    const QString tail = source.isEmpty() ? QString() : CAlignedText::UnalignedTail(source, last);
    RegenerateAlignedText();
    m_pTextWindow->SetText(m_pTextWindow->Text() + tail);
    RereadAlignedText();
    m_pTextWindow->SetCaret(0);
    m_bLoadedTextRest = tail.trimmed().isEmpty() ? 0 : 1;
}

void CPageAlign::ShowTextWindowAndRegenerate()
{
    if (!m_bTextWindowShown)
        ShowTextWindow(true);
    RegenerateTextKeepingTail(0);
}

void CPageAlign::OnGenerateText()
{
    // A locked text is kept as it is: it is built again from the layers only once unlocked.
    if (m_bTextEditable == 0 && m_pTextWindow && !m_pTextWindow->Text().trimmed().isEmpty()) {
        qv::QvMessageBox(kLockedTextMessage, qv::MB_OK | qv::MB_ICONINFORMATION);
        return;
    }
    if (CAlignedText::HoldsComments(g_AlignedText) &&
        qv::QvMessageBox(kCommentWarning, qv::MB_YESNO | qv::MB_ICONWARNING) != qv::IDYES)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RegenerateTextKeepingTail(1);
    if (m_pTextWindow)
        m_pTextWindow->Edit()->ColorizeAlignedText();
    QApplication::restoreOverrideCursor();
}

void CPageAlign::OnSynchronize()
{
    if (!m_pTextWindow)
        return;
    if (g_AlignedText.isEmpty())
        RegenerateAlignedText();
    CAlignEdit* edit = m_pTextWindow->Edit();
    const QTextCursor kept = edit->textCursor();
    const int scroll = m_pTextWindow->ScrollPosition();
    if (ITablePageLink* table = Tables())
        table->WriteLayersToTextWindow();
    edit->ColorizeAlignedText();
    QTextCursor cursor = edit->textCursor();
    const int last = std::max(0, edit->document()->characterCount() - 1);
    cursor.setPosition(std::clamp(kept.anchor(), 0, last));
    cursor.setPosition(std::clamp(kept.position(), 0, last), QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    m_pTextWindow->SetScrollPosition(scroll);
}

void CPageAlign::OnGenerateIntertext()
{
    if (!m_pTextWindow)
        return;
    // The window's text goes: never without asking when it holds any.
    if (!m_pTextWindow->Text().trimmed().isEmpty() &&
        qv::QvMessageBox(kIntertextQuestion, qv::MB_YESNO | qv::MB_ICONQUESTION) != qv::IDYES)
        return;
    m_strTextBackup = m_pTextWindow->Text();
    const int scroll = m_pTextWindow->ScrollPosition();
    m_pTextWindow->SetText(QStringLiteral("\r\n\r\n"));
    m_pTextWindow->SetScrollPosition(scroll);
    m_pTextWindow->Edit()->viewport()->update();
}

void CPageAlign::AddLayerSegment(int layer, const QString& text, uint32_t start, uint32_t end, const QString& tag)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || layer < 0 || layer >= kLayerCount)
        return;
    // The same writer as the screen segments written into a layer.
    CLayerTable& table = doc->m_audio.LayerTables[layer];
    table.Add(MakeSegmentFromSamples(layer, table.GetSize(), text, start, end, doc->m_audio.m_nSampleRate,
                                     SegmentChannelText(doc->m_audio.m_nChannels, doc->m_audio.m_nAnalysisChannel),
                                     tag));
}

// ---- modes and transcription helpers ----

void CPageAlign::ShowModeMessage(int mode)
{
    // Transcribe mode offers the automatic segmentation and its settings (1952 to 1959).
    for (int id = 1952; id <= 1959; ++id)
        if (QWidget* w = Control(this, id))
            w->setEnabled(mode == 0);
    if (!m_messageEdit)
        return;
    QPalette palette = m_messageEdit->palette();
    palette.setColor(QPalette::Base, mode == 0 ? QColor(228, 228, 255) : QColor(180, 245, 235));
    m_messageEdit->setPalette(palette);
    m_messageEdit->setPlainText(mode == 0 ? kTranscribeMessage : kAlignMessage);
}

void CPageAlign::ShowModeRadio(int mode)
{
    // The radio shows the mode also when a command (Auto segment, Segment) switched it.
    if (m_modeGroup)
        if (QAbstractButton* radio = m_modeGroup->button(mode); radio && !radio->isChecked()) {
            const QSignalBlocker block(m_modeGroup);
            radio->setChecked(true);
        }
}

void CPageAlign::OnTranscribeMode()
{
    ShowModeRadio(0);
    m_nTextMode = 0;
    m_bOnTheFly = 1;
    if (m_onTheFlyCheck)
        m_onTheFlyCheck->setChecked(true);
    if (m_pTextWindow)
        m_pTextWindow->Edit()->m_nTextMode = 0;
    ShowModeMessage(0);
}

void CPageAlign::OnAlignMode()
{
    ShowModeRadio(1);
    m_nTextMode = 1;
    m_bOnTheFly = 0;
    if (m_onTheFlyCheck)
        m_onTheFlyCheck->setChecked(false);
    if (m_pTextWindow)
        m_pTextWindow->Edit()->m_nTextMode = 1;
    ShowModeMessage(1);
}

void CPageAlign::PrepareTextForPlay()
{
    if (m_bTextPrepared || !m_pTextWindow)
        return;
    m_bTextPrepared = 1;
    const QString text = m_pTextWindow->Text();
    const QString prepared = CAlignedText::PrepareTextForPlay(text);
    if (prepared == text)
        return;
    m_pTextWindow->SetText(prepared);
    RereadAlignedText();
    m_pTextWindow->SetCaret(0);
}

bool CPageAlign::MoveCaretSegmentToRow(int row)
{
    CWaveView* pane = GetActiveLayerView();
    ITablePageLink* table = Tables();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!m_pTextWindow || !pane || !table || !doc || row < 0 || row > 7)
        return false;
    const auto [segment, group] = AlignedTextModel().SegmentAtTextPosition(m_pTextWindow->Caret() + 1);
    const int target = pane->m_nFirstShownLayer + row;
    if (group < 0 || group >= kLayerCount || target >= kLayerCount || target == group || segment < 0 ||
        segment >= doc->m_audio.LayerTables[group].GetSize())
        return false;
    doc->m_audio.CopyLayersToUndoBank();
    // The Tables page moves it and rebuilds the aligned text from the layers.
    table->MoveSegmentToLayer(group, segment, target);
    doc->SetModifiedFlag();
    return true;
}

// ---- concordancer key words and the transcription offset ----

void CPageAlign::OnGenerateConcordancerList(bool ctrlHeld)
{
    if (!m_keyWordEdit)
        return;
    if (ctrlHeld) {
        m_keyWordEdit->clear();
        return;
    }
    IConcordanceLink* concordancer = Link<IConcordanceLink>();
    if (!concordancer) {
        ReportNotAvailable(QStringLiteral("The concordancer"));
        return;
    }
    const QString keys = m_keyWordEdit->toPlainText().trimmed();
    if (keys.isEmpty()) {
        concordancer->ListConcordanceFiles();
        return;
    }
    // The key words are searched over any format, without text or workbook export.
    concordancer->SearchCorpus(keys, 0, false, false);
}

void CPageAlign::OnSetOffset()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || doc->m_audio.m_nSampleRate == 0)
        return;
    uint32_t begin = 0, end = 0;
    doc->m_audio.GetViewSelection(begin, end);
    m_nWhisperOffsetMs = int(uint64_t(begin) * 1000 / doc->m_audio.m_nSampleRate);
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(IDC_WHISPER_OFFSET)))
        edit->setText(QStringLiteral("%1.%2 s").arg(m_nWhisperOffsetMs / 1000).arg(m_nWhisperOffsetMs % 1000, 3, 10,
                                                                                   QLatin1Char('0')));
}

// ---- text files ----

void CPageAlign::OnLoadTextFile()
{
    // The text file takes the place of the aligned text: an alignment changed since its data file
    // was saved is offered for saving first (Cancel keeps everything as it is).
    if (IsAlignmentModified()) {
        const int answer = qv::QvMessageBox(kSaveAlignmentQuestion, qv::MB_YESNOCANCEL | qv::MB_ICONQUESTION);
        if (answer == qv::IDCANCEL)
            return;
        if (answer == qv::IDYES) {
            auto* transfer = Link<ITransferPaneLink>();
            CQuavelonDoc* doc = GetActiveQuavelonDoc();
            if (!transfer || !doc)
                return;
            transfer->SaveDataFileAndSoundQuick();
            // A save that did not happen (refused, cancelled) leaves the text where it is.
            if (doc->IsModified())
                return;
            SetAlignmentModified(false);
        }
    }
    const QString filter = QStringLiteral("Text Files (*.txt *.rtf);;All Files (*.*)");
    QString path = m_chooseFile ? m_chooseFile(false, filter) : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    if (path.isEmpty())
        return;
    // The Align page, whose text this is, comes to the front (the text window's File > Open is
    // reached with another page in front too); it does so before the text is read, so that what
    // the page does on entry never touches the loaded text.
    if (CMainFrame* frame = GetMainFrame())
        if (frame->GetActivePageIndex() != PAGE_ALIGN)
            frame->SetActivePage(PAGE_ALIGN);
    if (m_pTextWindow && !m_pTextWindow->Text().trimmed().isEmpty())
        m_strTextBackup = m_pTextWindow->Text();
    // A locked text is unlocked by the load: the loaded text is to be aligned.
    const bool wasLocked = m_bTextEditable == 0;
    m_bTextEditable = 1;
    if (!LoadTextFileMaybeEnciphered(path)) {
        m_bTextEditable = wasLocked ? 0 : 1;
        return;
    }
    // '%' would be read as a format mark by the writers: it becomes 'p'; a blank closes the text.
    if (m_pTextWindow) {
        QString text = m_pTextWindow->Text();
        text.replace(u'%', u'p');
        text += u' ';
        m_pTextWindow->SetText(text);
        m_pTextWindow->Edit()->document()->setModified(false);
        RereadAlignedText();
    }
    m_bTextPrepared = 0;
    if (auto* lock = findChild<QCheckBox*>(QStringLiteral("IDC_%1").arg(IDC_LOCK))) {
        const QSignalBlocker block(lock);
        lock->setChecked(false);
    }
    if (m_pTextWindow)
        m_pTextWindow->Edit()->setReadOnly(false);
    if (CWaveView* pane = GetActiveLayerView())
        pane->ScrollToSample(0);
    // The text window shows the loaded text, the concordance window goes, and a labelling run ends.
    m_bTextWindowShown = 0;
    ShowTextWindow(true);
    ShowConcordancerList(false);
    m_bLabelExisting = 0;
    m_nLabelCounter = 0;
    m_bStopRequested = true;
    m_bTextLoaded = 1;
}

void CPageAlign::OnLoadMedia(bool ctrlHeld)
{
    ITransferPageLink* transfer = TransferPageLink();
    if (!transfer)
        return;
    // The playback speed the user set stays for the new sound.
    const int speed = m_nPlaybackSpeed;
    // A media file loaded for alignment gets no silent tail; a pad the Load/Save page was asked for
    // stays asked for the next sound it loads.
    const int tail = transfer->SilentTailRequest();
    transfer->SetSilentTailRequest(0);
    // The media page asks for the file (with Ctrl: converts a folder of media files). The document
    // resets its panes, layers and marks when the new sound is in; a cancelled choice keeps them.
    const BOOL loaded = transfer->LoadMultimediaOrConvert(ctrlHeld);
    transfer->SetSilentTailRequest(tail);
    m_nPlaybackSpeed = speed;
    UpdateSpeedControls();
    if (CMainFrame* frame = GetMainFrame())
        if (frame->GetActivePageIndex() != PAGE_ALIGN)
            frame->SetActivePage(PAGE_ALIGN);
    if (!loaded)
        return;
    // A new sound: no labelling run goes on, and the text follows the new sound's layers.
    m_bLabelExisting = 0;
    m_nLabelCounter = 0;
    m_bStopRequested = true;
    FollowActiveDocument();
    if (CWaveView* pane = GetActiveLayerView()) {
        pane->InvalidateWaveStrip();
        pane->update();
    }
}

void CPageAlign::OnSaveAlignmentDataFile(bool shiftHeld)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    if (shiftHeld) {
        // The alignment and its companion files through the Tables page.
        if (ITablePageLink* table = Tables())
            table->OnSaveAlignment();
    } else if (auto* transfer = Link<ITransferPaneLink>()) {
        transfer->SaveDataFileAndSoundQuick();
        // The data file holds the alignment now, unless the save did not happen.
        if (!doc->IsModified())
            SetAlignmentModified(false);
    }
    if (m_pTextWindow) {
        m_pTextWindow->Edit()->ColorizeAlignedText();
        m_pTextWindow->Edit()->viewport()->update();
    }
}

void CPageAlign::OnSaveTextFile()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    // The dialog proposes the window's sound-file path with its last four characters (".wav")
    // replaced by ".rtf"; nothing when the window names no sound.
    QString sound;
    if (CSplitFrame* split = GetActiveSplitFrame())
        sound = split->m_strSoundFileName;
    if (CMainFrame* frame = GetMainFrame(); sound.isEmpty() && frame)
        sound = frame->m_strSoundFileName;
    m_strSuggestedTextFile = sound.isEmpty() ? QString() : sound.left(std::max<qsizetype>(0, sound.size() - 4)) + QStringLiteral(".rtf");
    const QString filter = QStringLiteral("RTF Files (*.rtf);;Text Files (*.txt);;All Files (*.*)");
    const QString path = m_chooseFile ? m_chooseFile(true, filter)
                                      : QFileDialog::getSaveFileName(this, QString(), m_strSuggestedTextFile, filter);
    if (path.isEmpty())
        return;
    // The file and the window get the text without its separators. A name that is refused or a file
    // that cannot be written leaves the window's text as it was, the segments closed so far included.
    const QString before = m_pTextWindow ? m_pTextWindow->Text() : QString();
    const bool wasModified = m_pTextWindow && m_pTextWindow->Edit()->document()->isModified();
    if (m_pTextWindow)
        m_pTextWindow->SetText(CAlignedText::WithoutSeparators(before));
    if (!SaveTextQuiet(path)) {
        if (m_pTextWindow) {
            m_pTextWindow->SetText(before);
            m_pTextWindow->Edit()->document()->setModified(wasModified);
            RereadAlignedText();
            m_pTextWindow->Edit()->ColorizeAlignedText();
        }
        return;
    }
    {
        if (doc)
            doc->m_strTextFilePath = path;
        // The text's file is now the plain one just written.
        m_bTextFromEnciphered = 0;
        if (m_pTextWindow) {
            // Then the text with its annotations is generated from the layers again ("List"), with the
            // unaligned rest of a loaded text kept after it. Layers without segments leave the window's
            // text as it is.
            bool layersHoldText = false;
            for (int L = 0; doc && L < kLayerCount && !layersHoldText; ++L)
                layersHoldText = !doc->m_audio.LayerTables[L].IsEmpty();
            if (layersHoldText) {
                RegenerateTextKeepingTail(0);
                if (!g_AlignedText.isEmpty())
                    m_pTextWindow->Edit()->ColorizeAlignedText();
                m_pTextWindow->Edit()->viewport()->update();
            }
            m_pTextWindow->SetCaret(0);
            m_pTextWindow->Edit()->document()->setModified(false);
            // The window names the file its text was saved to.
            m_pTextWindow->setWindowTitle(path);
        }
    }
}

void CPageAlign::OnLockText(bool locked)
{
    m_bTextEditable = locked ? 0 : 1;
    if (!m_pTextWindow)
        return;
    m_pTextWindow->Edit()->setReadOnly(locked);
    if (!locked)
        return;
    RereadAlignedText();
    if (!m_pTextWindow->Edit()->document()->isModified())
        return;
    if (qv::QvMessageBox(QStringLiteral("Save aligned text modifications?"),
                         qv::MB_YESNO | qv::MB_ICONQUESTION) != qv::IDYES)
        return;
    SaveTextToItsFile();
}

void CPageAlign::SaveTextToItsFile()
{
    if (!m_pTextWindow)
        return;
    // The text goes back to the plain file it came from without a dialog; an enciphered source, or a
    // text that has no file yet, is saved through the dialog instead, so that plain text never lands
    // over an enciphered file.
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    ITransferPageLink* transfer = TransferPageLink();
    const QString path = doc ? doc->m_strTextFilePath : QString();
    const bool crypted = (transfer && transfer->OpenOptions().crypted) || m_bTextFromEnciphered;
    if (path.isEmpty() || crypted) {
        OnSaveTextFile();
        return;
    }
    if (SaveTextQuiet(path))
        m_pTextWindow->Edit()->document()->setModified(false);
}
