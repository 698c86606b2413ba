#include "alignment/ui/page_align.h"

#include <algorithm>
#include <QDir>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QSlider>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "alignment/aligned_text.h"
#include "alignment/aligned_text_files.h"
#include "alignment/aligned_text_model.h"
#include "alignment/ui/query_file_dialog.h"
#include "alignment/ui/text_window.h"
#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_links.h"
#include "app/ui/links/table_link.h"
#include "app/ui/pane_alignment_layers.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "app/clock_format.h"
#include "app/ui/links/transfer_link.h"
#include "datafiles/alignment_load.h"
#include "datafiles/file_cipher.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/rtf_store.h"
#include "platform/temp_files.h"

namespace {

ITablePageLink* TablePage()
{
    return Link<ITablePageLink>();
}

// The message of a text file that cannot be opened, by the cause.
QString OpenFailureMessage(const QString& path, const QFile& file)
{
    const QFileInfo info(path);
    if (!info.exists())
        return info.absoluteDir().exists() ? QStringLiteral("The file could not be located!")
                                           : QStringLiteral("All or part of the path is invalid!");
    if (info.isDir() || file.error() == QFileDevice::PermissionsError)
        return QStringLiteral("The file could not be accessed!");
    if (file.error() == QFileDevice::ResourceError)
        return QStringLiteral("The permitted number of open files was exceeded!");
    return QStringLiteral("An unspecified error occurred.!");
}

} // namespace

CPageAlign::CPageAlign(QWidget* parent)
    : CSetupPage(PAGE_ALIGN, QStringLiteral("Align"), QStringLiteral("align"), QStringLiteral("PageAlign"),
                 parent)
{
    m_nPauseSigma =
        qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("PauseSigma"), m_nPauseSigma);
    m_nPauseIntensity =
        qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("PauseIntensity"), m_nPauseIntensity);
}

CPageAlign::~CPageAlign()
{
    // The window's Destroying signal takes the event filters off its edit before the edit goes.
    delete m_pTextWindow;
    m_pTextWindow = nullptr;
    delete m_pConcordanceWindow;
    g_AlignedText.clear();
    g_AlignedTextAttributes.clear();
}

void CPageAlign::OnInitDialog()
{
    m_strTempFolder = qv::PrivateTempDir();
    ReadProfileSettings();
    BuildControls();
    ClearLayerInfo();
    m_nTextWindowPlacement = m_nLastPlacement = PLACE_UP;
}

bool CPageAlign::OnSetActive()
{
    const bool ok = CSetupPage::OnSetActive();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    CWaveView* pane = GetActiveLayerView();
    if (!doc || !view || !pane)
        return ok;
    if (m_autoSaveCheck)
        m_autoSaveCheck->setChecked(view->AutoSave != 0);
    // The layer pane's flags that the placements exchange, and the checks that show them.
    m_bShowSegmentInUpper = pane->m_bRefresh;
    m_bSavedShowSegmentInUpper = pane->m_bSaveRefresh;
    // The placement radio shows the placement in use; the placement becomes the one the page had
    // when it was left.
    if (m_placementGroup)
        if (QAbstractButton* radio = m_placementGroup->button(m_nTextWindowPlacement))
            radio->setChecked(true);
    m_nTextWindowPlacement = m_nLastPlacement;
    if (m_onTheFlyCheck)
        m_onTheFlyCheck->setChecked(m_bOnTheFly != 0);
    // The engine's lists show the remembered languages.
    ApplyEngine(m_bUseDeepL != 0);
    if (QCheckBox* always = findChild<QCheckBox*>(QStringLiteral("IDC_%1").arg(IDC_SHOW_ALWAYS)))
        always->setChecked(m_bShowAlways != 0);
    if (m_bFirstEntry || !m_pTextWindow) {
        m_bFirstEntry = 0;
        EnsureTextWindow();
        EnsureConcordanceWindow();
    }
    // The mode radio and its message; the on-the-fly state is the page's own.
    if (m_modeGroup)
        if (QAbstractButton* radio = m_modeGroup->button(m_nTextMode))
            radio->setChecked(true);
    ShowModeMessage(m_nTextMode);
    if (m_rtlCheck) {
        const QSignalBlocker block(m_rtlCheck);
        m_rtlCheck->setChecked(view->m_bRightToLeft != 0);
    }
    if (m_chineseCheck)
        m_chineseCheck->setEnabled(view->m_bRightToLeft == 0);
    // The channel radios serve stereo sounds only.
    if (m_channelGroup) {
        const bool stereo = doc->m_audio.m_nChannels >= 2;
        for (QAbstractButton* radio : m_channelGroup->buttons())
            radio->setEnabled(stereo);
        if (QAbstractButton* radio = m_channelGroup->button(doc->m_audio.m_nAnalysisChannel ? 1 : 0))
            radio->setChecked(true);
    }
    if (QAbstractButton* method = findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(1884 + std::clamp(m_nProfileResynthesisMethod, 0, 2))))
        method->setChecked(true);
    m_nResynthesisMethod = m_nProfileResynthesisMethod;
    if (auto* slow = findChild<QCheckBox*>(QStringLiteral("IDC_1902"))) {
        const QSignalBlocker block(slow);
        slow->setChecked(doc->m_bSlowPlayback != 0);
    }
    if (auto* lock = findChild<QCheckBox*>(QStringLiteral("IDC_%1").arg(IDC_LOCK))) {
        const QSignalBlocker block(lock);
        lock->setChecked(m_bTextEditable == 0);
    }
    if (m_pTextWindow)
        m_pTextWindow->Edit()->setReadOnly(m_bTextEditable == 0);
    m_bMiddleButtonPlays = 1;
    FillLayerCombos();
    UpdateSpeedControls();
    if (m_adjustSlider)
        m_adjustSlider->setValue(pane->m_nAlignPercent);
    m_nLastFirstShownMs = -1;
    ShowFirstShownTime();
    if (ITablePageLink* table = TablePage())
        table->StartAutoSaveTimer();
    ShowLayerPaneFlags();
    // Layers changed on other pages while this one was away: the text is built from them again.
    if (LayersChangedSinceSeen()) {
        // The rest of a loaded text that is not aligned yet stays after the rebuilt part.
        RegenerateKeepingLoadedRest();
    }
    RememberLayers();
    m_bTextLoaded = 0;
    ShowTextWindow(true);
    // The concordance window keeps the state it had.
    ShowConcordancerList(m_bConcordanceShown != 0);
    WatchTextWindow();
    if (m_pTextWindow) {
        m_nFirstVisibleLine = m_pTextWindow->ScrollPosition();
        // The segment a text selection showed last is selected in the text again.
        CAlignEdit* edit = m_pTextWindow->Edit();
        if (edit->m_nShownGroup >= 0 && edit->m_nShownSegment >= 0) {
            edit->ShowSegmentInText(edit->m_nShownGroup, edit->m_nShownSegment);
            if (m_layerCombo && edit->m_nShownGroup < m_layerCombo->count()) {
                const QSignalBlocker block(m_layerCombo);
                m_layerCombo->setCurrentIndex(edit->m_nShownGroup);
            }
        }
        // The key of the concordance box is searched again in the text as it is now (highlighted,
        // not played: entering the page makes no sound).
        if (!m_pTextWindow->SearchKey().isEmpty()) {
            QTextDocument* text = m_pTextWindow->Edit()->document();
            const bool modified = text->isModified();
            m_pTextWindow->RunSearch();
            text->setModified(modified);
        }
    }
    // Timer 8: the page's refresh while it is shown.
    if (!m_refreshTimer) {
        m_refreshTimer = new QTimer(this);
        connect(m_refreshTimer, &QTimer::timeout, this, [this] { OnTimer(8); });
    }
    m_refreshTimer->start(500);
    m_nTimerId = 8;
    return ok;
}

bool CPageAlign::OnKillActive()
{
    m_nLastPlacement = m_nTextWindowPlacement;
    // A labelling run ends when the user turns to another page.
    m_bStopRequested = true;
    // The layers as the page leaves them; away from the page the layer pane redraws the analysis
    // pane with its segments again.
    RememberLayers();
    m_bShowSegmentInUpper = 1;
    if (CWaveView* pane = GetActiveLayerView())
        pane->m_bRefresh = 1;
    if (m_pTextWindow) {
        m_pTextWindow->hide();
        m_pTextWindow->SetScrollPosition(m_nFirstVisibleLine);
    }
    if (m_pConcordanceWindow)
        m_pConcordanceWindow->hide();
    if (m_refreshTimer)
        m_refreshTimer->stop();
    return CSetupPage::OnKillActive();
}

void CPageAlign::EnsureTextWindow()
{
    if (m_pTextWindow)
        return;
    QWidget* owner = GetMainFrame() ? static_cast<QWidget*>(GetMainFrame()) : window();
    // The pointer stays where it is while the window appears.
    const QPoint mouse = QCursor::pos();
    CQuavelonView* analysis = GetActiveAnalysisView();
    m_pTextWindow = new CAlignDialog(owner, analysis && analysis->m_bRightToLeft);
    // Over the top band of the analysis pane, and there while the pane changes size or place.
    if (CQuavelonView* view = analysis)
        PlaceTextWindowOver(view, -1);
    // The character height the user chose last time.
    m_pTextWindow->Edit()->m_nCharHeight = m_nCharHeight;
    m_pTextWindow->Edit()->ChangeFontHeight(0);
    m_pTextWindow->SetText(g_AlignedText);
    // The window's "Rank" box numbers the aligned segments; the colours come back after.
    connect(m_pTextWindow, &CAlignDialog::RankChanged, this, [this](bool on) {
        m_bRank = on ? 1 : 0;
        if (ITablePageLink* table = TablePage())
            table->WriteLayersToTextWindow();
        m_pTextWindow->Edit()->ColorizeAlignedText();
    });
    // The window's File commands.
    connect(m_pTextWindow, &CAlignDialog::OpenTextRequested, this, [this] { OnLoadTextFile(); });
    connect(m_pTextWindow, &CAlignDialog::SaveTextRequested, this, [this] { SaveTextToItsFile(); });
    connect(m_pTextWindow, &CAlignDialog::SaveTextAsRequested, this, [this] { OnSaveTextFile(); });
    // The window goes (the page's end, the main frame's end): the page stops watching its edit and
    // forgets it while the edit still is whole, since the edit sends its last events (focus, hide)
    // to the page's filter while it is destroyed.
    connect(m_pTextWindow, &CAlignDialog::Destroying, this, [this, window = m_pTextWindow] {
        CAlignEdit* edit = window->Edit();
        if (edit) {
            edit->removeEventFilter(this);
            edit->viewport()->removeEventFilter(this);
        }
        if (m_watchedEdit == edit)
            m_watchedEdit = nullptr;
        if (m_pTextWindow == window)
            m_pTextWindow = nullptr;
    });
    if (m_bKaraoke)
        SetKaraoke(true);
    ConnectTextWindow();
    QCursor::setPos(mouse);
    WatchTextWindow();
}

void CPageAlign::ShowTextWindow(bool show)
{
    if (show)
        EnsureTextWindow();
    m_bTextWindowShown = show ? 1 : 0;
    if (m_pTextWindow)
        m_pTextWindow->setVisible(show);
    if (m_showButton) {
        m_showButton->setChecked(show);
        m_showButton->setText(show ? QStringLiteral("Hide") : QStringLiteral("Show"));
    }
}

QRect CPageAlign::PlacementRect(int placement) const
{
    constexpr int kSide = 350;
    CMainFrame* frame = GetMainFrame();
    auto paneRect = [](QWidget* pane) {
        return pane ? QRect(pane->mapToGlobal(QPoint(0, 0)), pane->size()) : QRect();
    };
    switch (placement) {
    case PLACE_LEFT:
        if (frame) {
            const QRect f = frame->frameGeometry();
            return QRect(f.left() - kSide, f.top(), kSide, f.height());
        }
        break;
    case PLACE_UP:
        return paneRect(GetActiveAnalysisView());
    case PLACE_DOWN:
        return paneRect(GetActiveLayerView());
    case PLACE_UNDER:
        if (frame) {
            const QRect f = frame->frameGeometry();
            return QRect(f.left(), f.bottom() + 1, f.width(), kSide);
        }
        break;
    default:
        break;
    }
    return QRect();
}

void CPageAlign::SetTextWindowPlacement(int placement)
{
    if (placement < PLACE_LEFT || placement > PLACE_FREE)
        return;
    m_nTextWindowPlacement = placement;
    switch (placement) {
    case PLACE_LEFT:
    case PLACE_UNDER:
        m_bShowSegmentInUpper = m_bSavedShowSegmentInUpper;
        break;
    case PLACE_UP:
        m_bShowSegmentInUpper = 0;
        break;
    case PLACE_DOWN:
        m_bSavedShowSegmentInUpper = m_bShowSegmentInUpper;
        m_bShowSegmentInUpper = 1;
        break;
    default:
        break;
    }
    if (CWaveView* pane = GetActiveLayerView()) {
        pane->m_bRefresh = m_bShowSegmentInUpper;
        pane->m_bSaveRefresh = m_bSavedShowSegmentInUpper;
        ShowLayerPaneFlags();
    }
    if (m_placementGroup)
        if (QAbstractButton* radio = m_placementGroup->button(placement))
            radio->setChecked(true);
    if (placement == PLACE_FREE)
        return;
    EnsureTextWindow();
    QWidget* pane = placement == PLACE_UP     ? static_cast<QWidget*>(GetActiveAnalysisView())
                    : placement == PLACE_DOWN ? static_cast<QWidget*>(GetActiveLayerView())
                                              : nullptr;
    if (m_pTextWindow && pane) {
        PlaceTextWindowOver(pane, placement);
        ShowTextWindow(true);
        return;
    }
    // Beside the main frame: the window no longer follows a pane.
    PlaceTextWindowOver(nullptr, -1);
    const QRect rect = PlacementRect(placement);
    if (m_pTextWindow && rect.isValid()) {
        m_pTextWindow->setGeometry(rect);
        ShowTextWindow(true);
    }
}

QRect CPageAlign::PlacedRect(const QWidget& pane, int kind) const
{
    const QRect r(pane.mapToGlobal(QPoint(0, 0)), pane.size());
    if (kind == PLACE_UP || kind == PLACE_DOWN)
        return r;
    // The analysis pane draws the Fo curve from its bottom up, its automatic scale topping at two and
    // a half times the screen's mean Fo, and the waveform and intensity along its bottom: its top
    // fifth (Fo above twice the mean) is the part it draws least. The window takes that band, or
    // the least height its controls and a line of text need when the pane is small (tiled).
    const int least = m_pTextWindow ? m_pTextWindow->minimumSizeHint().height() : 0;
    return QRect(r.left(), r.top(), std::max(r.width(), 200), std::max(r.height() / 5, least));
}

void CPageAlign::PlaceTextWindowOver(QWidget* pane, int kind)
{
    if (m_placedOver && m_placedOver != pane)
        m_placedOver->removeEventFilter(this);
    m_placedOver = pane;
    m_nPlacedKind = kind;
    if (!pane || !m_pTextWindow)
        return;
    pane->installEventFilter(this);
    m_placedRect = PlacedRect(*pane, kind);
    m_pTextWindow->setGeometry(m_placedRect);
}

void CPageAlign::FollowPlacedPane()
{
    if (!m_pTextWindow || !m_placedOver)
        return;
    // A window the user moved or sized stays where it was put.
    const QRect now = m_pTextWindow->geometry();
    const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
    if (!near(now.left(), m_placedRect.left()) || !near(now.top(), m_placedRect.top()) ||
        !near(now.width(), m_placedRect.width()) || !near(now.height(), m_placedRect.height())) {
        PlaceTextWindowOver(nullptr, -1);
        return;
    }
    const QRect wanted = PlacedRect(*m_placedOver, m_nPlacedKind);
    if (wanted == m_placedRect)
        return;
    m_placedRect = wanted;
    m_pTextWindow->setGeometry(wanted);
}

void CPageAlign::ShowFirstShownTime()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    if (!doc || !pane || doc->m_audio.m_nSampleRate == 0 || !m_firstTimeEdit)
        return;
    // The same text the layer pane writes into the field whenever its range changes.
    auto* transfer = Link<ITransferPaneLink>();
    const int section = transfer ? std::max(transfer->SectionStartSeconds(), 0) : 0;
    ShowCursorTimeIfChanged(pane->m_nFirstSample, doc->m_audio.m_nSampleRate, uint32_t(section),
                            doc->m_bClockTime != 0, m_nLastFirstShownMs, this, IDC_FIRST_TIME);
}

void CPageAlign::SetPlaybackSpeed(int percent)
{
    m_nPlaybackSpeed = std::clamp(percent, 15, 200);
    UpdateSpeedControls();
}

void CPageAlign::ChangePlaybackSpeed(int delta)
{
    SetPlaybackSpeed(m_nPlaybackSpeed + delta);
}

void CPageAlign::SetKaraoke(bool on)
{
    const bool changed = (m_bKaraoke != 0) != on;
    m_bKaraoke = on ? 1 : 0;
    if (m_karaokeCheck)
        m_karaokeCheck->setChecked(on);
    if (m_pTextWindow && m_pTextWindow->Edit()) {
        QPalette palette = m_pTextWindow->Edit()->palette();
        palette.setColor(QPalette::Base, on ? QColor(228, 228, 255) : QColor(Qt::white));
        m_pTextWindow->Edit()->setPalette(palette);
    }
    if (!changed)
        return;
    // KaraOK follows the text at normal speed; the speed chosen before comes back afterwards.
    if (on) {
        m_nSavedPlaybackSpeed = m_nPlaybackSpeed;
        SetPlaybackSpeed(100);
    } else {
        SetPlaybackSpeed(m_nSavedPlaybackSpeed);
    }
}

void CPageAlign::ShowSegmentInfo(int layer, int rank, int section)
{
    CWaveView* pane = GetActiveLayerView();
    const QString name = pane && layer >= 0 && layer < kLayerCount ? pane->m_layerNames[size_t(layer)] : QString();
    const QString rankText = rank == 0 ? QStringLiteral("----") : QStringLiteral("%1 ").arg(rank);
    const QString sectionText = section == -1 ? QStringLiteral("----") : QStringLiteral("%1 ").arg(section + 1);
    const std::pair<int, QString> fields[] = {
        {IDC_LAYER_NAME, name}, {IDC_RANK, rankText}, {IDC_SECTION, sectionText}};
    for (const auto& [id, text] : fields)
        if (auto* field = findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(id)))
            field->setText(text);
}

void CPageAlign::ClearLayerInfo()
{
    for (int id : {int(IDC_LAYER_NAME), int(IDC_RANK), int(IDC_SECTION)})
        if (auto* field = findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(id)))
            field->clear();
}

void CPageAlign::OnStop()
{
    m_bStopRequested = true;
    if (IPlayPageLink* play = PlayPageLink())
        play->StopDocument(GetActiveQuavelonDoc());
}

void CPageAlign::SaveTextSnapshot()
{
    m_strTextSnapshot = g_AlignedText;
    m_strWindowSnapshot = m_pTextWindow ? m_pTextWindow->Text() : m_strTextSnapshot;
}

void CPageAlign::RestoreTextSnapshot()
{
    CAlignedText::Set(m_strTextSnapshot);
    // The window gets its own text back, with the punctuation that the aligned text blanks.
    if (m_pTextWindow && m_pTextWindow->Text() != m_strWindowSnapshot)
        m_pTextWindow->SetText(m_strWindowSnapshot);
}

void CPageAlign::RegenerateAlignedText()
{
    // A locked text is the user's: nothing built from the layers replaces it.
    if (m_bTextEditable == 0 && m_pTextWindow && !m_pTextWindow->Text().trimmed().isEmpty())
        return;
    ShowTextBuiltFromLayers();
}

void CPageAlign::ShowTextBuiltFromLayers()
{
    // The text shown before belongs to the document it was made for.
    FollowActiveDocument();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    if (!m_pTextWindow || !doc || !pane)
        return;
    const QString text = BuildTextFromLayers(false);
    m_bTextPrepared = 0;
    // The Tag flag of a layer follows its tag name.
    for (size_t L = 0; L < pane->m_tagNames.size(); ++L)
        pane->m_layers[L].Tag = (!pane->m_tagNames[L].isEmpty() && pane->m_tagNames[L] != u"*") ? 1 : 0;
    const int scroll = m_pTextWindow->ScrollPosition();
    m_pTextWindow->SetText(text);
    RereadAlignedText();
    // The segment numbers come back when the window shows them ("Rank").
    if (m_bRank)
        if (ITablePageLink* table = TablePage()) {
            table->WriteLayersToTextWindow();
            m_pTextWindow->Edit()->ColorizeAlignedText();
        }
    m_strRegeneratedText = g_AlignedText;
    m_pTextWindow->SetScrollPosition(scroll);
    AdoptActiveDocumentSound();
}

void CPageAlign::RegenerateKeepingLoadedRest()
{
    if (!m_bLoadedTextRest || !m_pTextWindow) {
        RegenerateAlignedText();
        return;
    }
    if (m_bTextEditable == 0 && !m_pTextWindow->Text().trimmed().isEmpty())
        return;
    // The loaded text's rest is what follows its last separator (all of it before any is set): the
    // part before is made again from the layers, whatever their labels now say, and the rest
    // follows it. Layers that hold nothing (an undo back to before a segmentation) leave the text.
    const QString window = m_pTextWindow->Text();
    const qsizetype separator = window.lastIndexOf(CAlignedText::kSeparator);
    const QString rest = separator < 0 ? window : window.mid(separator + 1);
    RegenerateAlignedText();
    if (!rest.trimmed().isEmpty()) {
        const QString built = m_pTextWindow->Text();
        m_pTextWindow->SetText(built.isEmpty() || built.endsWith(u' ') || rest.startsWith(u' ') ? built + rest
                                                                                                : built + u' ' + rest);
        RereadAlignedText();
        m_pTextWindow->Edit()->ColorizeAlignedText();
    }
    m_bLoadedTextRest = rest.trimmed().isEmpty() ? 0 : 1;
}

void CPageAlign::ClearAndRegenerateText()
{
    CAlignedText::Set(QString());
    RegenerateAlignedText();
}

void CPageAlign::RereadAlignedText()
{
    if (!m_pTextWindow || m_pTextWindow->IsEmpty())
        return;
    CAlignedText::Set(CAlignedText::RereadForm(m_pTextWindow->Text()));
}

void CPageAlign::FollowFrameMove(bool ctrlHeld)
{
    CMainFrame* frame = GetMainFrame();
    if (ctrlHeld || !frame)
        return;
    if (m_pTextWindow) {
        m_pTextWindow->FollowFrame(frame->geometry());
        // Moved with the frame, it is still where its pane is.
        if (m_placedOver)
            m_placedRect = m_pTextWindow->geometry();
    }
    if (m_pConcordanceWindow)
        m_pConcordanceWindow->FollowFrame(frame->geometry());
}

bool CPageAlign::SaveTextQuiet(const QString& path)
{
    // The file takes the place of an existing one only once it is complete; other endings are refused.
    QString error;
    const bool ok = WriteAlignedText(path, m_pTextWindow ? m_pTextWindow->Text() : g_AlignedText, &error);
    if (!ok)
        qv::QvMessageBox(QStringLiteral("The text file %1 could not be written.\n%2").arg(path, error),
                         qv::MB_OK | qv::MB_ICONWARNING);
    return ok;
}

bool CPageAlign::LoadTextFileMaybeEnciphered(QString& path)
{
    ITransferPageLink* transfer = TransferPageLink();
    if (!transfer)
        return false;
    QString source = path;
    CDecipheredCopy copy;
    const SoundOpenOptions options = transfer->OpenOptions();
    if (options.crypted) {
        // Enciphered texts are kept in the Load/Save page's folder: the file of that name there is
        // read (the chosen file's own folder while the page names no folder).
        if (!options.currentFolder.isEmpty()) {
            const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
            source = QDir(options.currentFolder).filePath(path.mid(slash + 1));
            path = source;
        }
        QString error;
        if (!copy.Decipher(path, qv::FileCipherPassword(), error)) {
            qv::QvMessageBox(QStringLiteral("Couldn't process decrypting!"), qv::MB_OK | qv::MB_ICONWARNING);
            return false;
        }
        path = copy.Path();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qv::QvMessageBox(OpenFailureMessage(path, file), qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    }
    // An empty text file loads as an empty text: the alignment save writes one for an empty window.
    const AlignedTextRead read = ReadAlignedText(file.readAll(), AlignedTextFormatOf(path));
    if (!read.ok) {
        // Another ending: the file is not read, and the user learns why nothing was loaded.
        qv::QvMessageBox(QStringLiteral("The text file %1 could not be read.\nOnly .rtf and .txt text files are read.")
                             .arg(source),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    }
    FollowActiveDocument();
    EnsureTextWindow();
    m_strTimeStamp = read.timeStamp;
    m_pTextWindow->SetText(read.text);
    m_pTextWindow->Edit()->document()->setModified(false);
    // The document names the file the user has, never the deciphered copy, which is removed.
    if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
        doc->m_strTextFilePath = source;
    if (!options.crypted)
        m_pTextWindow->setWindowTitle(path);
    RereadAlignedText();
    NameLayersFromGroupHeaders();
    TextModel().m_nLastSeparator = int(g_AlignedText.lastIndexOf(CAlignedText::kSeparator));
    // A loaded text is to be aligned: it is unlocked, whichever command read it (Load, or the
    // alignment file naming it).
    m_bTextEditable = 1;
    if (auto* lock = findChild<QCheckBox*>(QStringLiteral("IDC_%1").arg(IDC_LOCK))) {
        const QSignalBlocker block(lock);
        lock->setChecked(false);
    }
    m_pTextWindow->Edit()->setReadOnly(false);
    m_bTextLoaded = 1;
    m_bLoadedTextRest = 1;
    m_bTextFromEnciphered = options.crypted ? 1 : 0;
    AdoptActiveDocumentSound();
    return true;
}

void CPageAlign::NameLayersFromGroupHeaders()
{
    CWaveView* pane = GetActiveLayerView();
    if (!pane)
        return;
    constexpr int kHeaderLength = 5;
    const QStringList headers = CAlignedText::GroupHeaders(g_AlignedText, kHeaderLength);
    pane->InitLayerNames();
    for (int i = 0; i < headers.size(); ++i) {
        const QString name = headers[i].mid(1, kHeaderLength - 2);
        pane->m_layerNames[size_t(i)] = name;
        pane->m_layerKeys[size_t(i)] = name;
        pane->m_layerShortNames[size_t(i)] = name;
    }
    pane->m_nCurrentLayer = 0;
    if (CSplitFrame* split = GetActiveSplitFrame())
        split->SetNbTextLayer(unsigned(std::max<qsizetype>(1, headers.size())));
    for (int row = 0; row < 8; ++row)
        pane->UpdateLayerRowButton(row);
    pane->update();
    // The text's headers now open the layers of those names: the group list follows the new names,
    // so that a click or a key under a header reaches the layer the header names.
    if (m_pTextWindow) {
        m_pTextWindow->Edit()->RebuildGroupList();
    } else {
        QStringList names;
        for (const QString& name : pane->m_layerShortNames)
            names.append(name);
        AlignedTextModel().BuildGroupList(names);
    }
    FillLayerCombos();
}
