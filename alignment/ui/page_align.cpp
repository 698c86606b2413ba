#include "alignment/ui/page_align.h"

#include <algorithm>

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "alignment/aligned_text.h"
#include "alignment/ui/text_window.h"
#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_links.h"
#include "app/ui/links/table_link.h"
#include "app/ui/pane_alignment_layers.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "datafiles/alignment_load.h"
#include "datafiles/file_cipher.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/rtf_store.h"

namespace {

ITablePageLink* TablePage()
{
    return Link<ITablePageLink>();
}

// The message of a text file that cannot be opened, by the cause.
QString OpenFailureMessage(const QString& path, const QFile& file)
{
    if (!QFileInfo::exists(path))
        return QStringLiteral("The file could not be located!");
    if (file.error() == QFileDevice::PermissionsError)
        return QStringLiteral("The file could not be accessed!");
    return QStringLiteral("An unspecified error occurred.!");
}

} // namespace

CPageAlign::CPageAlign(QWidget* parent)
    : CSetupPage(PAGE_ALIGN, QStringLiteral("x  "), QStringLiteral("align"), QStringLiteral("PageAlign"),
                 parent)
{
    m_nPauseSigma =
        qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("PauseSigma"), m_nPauseSigma);
    m_nPauseIntensity =
        qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("PauseIntensity"), m_nPauseIntensity);
}

CPageAlign::~CPageAlign()
{
    delete m_pTextWindow;
    g_AlignedText.clear();
    g_AlignedTextAttributes.clear();
}

void CPageAlign::OnInitDialog()
{
    auto* layout = new QVBoxLayout(this);
    m_showButton = new QPushButton(QStringLiteral("Show"), this);
    m_showButton->setObjectName(QStringLiteral("IDC_1507"));
    m_showButton->setCheckable(true);
    m_showButton->setToolTip(QStringLiteral("Show aligned text"));
    connect(m_showButton, &QPushButton::clicked, this, [this](bool on) { ShowTextWindow(on); });
    layout->addWidget(m_showButton);
    // The analysis pane's AutoSave setting: the alignment is saved every three minutes under the
    // "_Temp" names beside the current file.
    m_autoSaveCheck = new QCheckBox(QStringLiteral("AutoSave"), this);
    m_autoSaveCheck->setObjectName(QStringLiteral("IDC_AUTOSAVE"));
    m_autoSaveCheck->setToolTip(QStringLiteral("Save the alignment every three minutes (_Temp files)"));
    connect(m_autoSaveCheck, &QCheckBox::clicked, this, [](bool on) {
        if (CQuavelonView* view = GetActiveAnalysisView())
            view->AutoSave = on ? 1 : 0;
        qv::Profile::WriteInt(QStringLiteral("Screen"), QStringLiteral("AutoSave"), on ? 1 : 0);
    });
    layout->addWidget(m_autoSaveCheck);
    layout->addStretch(1);
}

bool CPageAlign::OnSetActive()
{
    const bool ok = CSetupPage::OnSetActive();
    if (!GetActiveQuavelonDoc() || !GetActiveAnalysisView() || !GetActiveLayerView())
        return ok;
    if (m_autoSaveCheck)
        m_autoSaveCheck->setChecked(GetActiveAnalysisView()->AutoSave != 0);
    EnsureTextWindow();
    ShowTextWindow(true);
    if (ITablePageLink* table = TablePage())
        table->StartAutoSaveTimer();
    return ok;
}

bool CPageAlign::OnKillActive()
{
    if (m_pTextWindow)
        m_pTextWindow->hide();
    return CSetupPage::OnKillActive();
}

void CPageAlign::EnsureTextWindow()
{
    if (m_pTextWindow)
        return;
    QWidget* owner = GetMainFrame() ? static_cast<QWidget*>(GetMainFrame()) : window();
    m_pTextWindow = new CAlignDialog(owner);
    // Over the upper half of the analysis pane.
    if (CQuavelonView* view = GetActiveAnalysisView()) {
        const QPoint topLeft = view->mapToGlobal(QPoint(0, 0));
        m_pTextWindow->setGeometry(topLeft.x(), topLeft.y(), std::max(view->width(), 200),
                                   std::max(view->height() / 2, 120));
    }
    m_pTextWindow->SetText(g_AlignedText);
    // The window's "Rank" box numbers the aligned segments; the colours come back after.
    connect(m_pTextWindow, &CAlignDialog::RankChanged, this, [this](bool on) {
        m_bRank = on ? 1 : 0;
        if (ITablePageLink* table = TablePage())
            table->WriteLayersToTextWindow();
        m_pTextWindow->Edit()->ColorizeAlignedText();
    });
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
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    if (!m_pTextWindow || !doc || !pane)
        return;
    const QString text =
        CAlignedText::BuildTextFromLayers(doc->m_audio.LayerTables, AlignmentLayersOfPane(pane));
    // The Tag flag of a layer follows its tag name.
    for (size_t L = 0; L < pane->m_tagNames.size(); ++L)
        pane->m_layers[L].Tag = (!pane->m_tagNames[L].isEmpty() && pane->m_tagNames[L] != u"*") ? 1 : 0;
    const int scroll = m_pTextWindow->ScrollPosition();
    m_pTextWindow->SetText(text);
    RereadAlignedText();
    m_strRegeneratedText = g_AlignedText;
    m_pTextWindow->SetScrollPosition(scroll);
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
    if (ctrlHeld || !frame || !m_pTextWindow)
        return;
    m_pTextWindow->FollowFrame(frame->geometry());
}

bool CPageAlign::SaveTextQuiet(const QString& path)
{
    const QString text = CAlignedText::FileForm(m_pTextWindow ? m_pTextWindow->Text() : g_AlignedText);
    const QString extension = CAlignmentLoad::Extension(path).toLower();
    QString error;
    bool ok = false;
    if (extension == u"rtf") {
        ok = qv::RtfStore::Save(path, text, &error);
    } else if (extension == u"txt") {
        QSaveFile file(path);
        const QByteArray bytes = "\xEF\xBB\xBF" + text.toUtf8();
        ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
        if (!ok)
            error = file.errorString();
    } else {
        error = QStringLiteral("Only .rtf and .txt text files are written.");
    }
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
    const QString source = path;
    CDecipheredCopy copy;
    if (transfer->OpenOptions().crypted) {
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
    const QString extension = CAlignmentLoad::Extension(path).toLower();
    if (extension != u"txt" && extension != u"rtf")
        return false;
    // An empty text file loads as an empty text: the alignment save writes one for an empty window.
    QString text = qv::RtfStore::DecodeFileBytes(file.readAll());
    EnsureTextWindow();
    text = CAlignedText::RemoveTimeStamp(text, m_strTimeStamp);
    text = CAlignedText::BlankBeforeLineBreaks(text);
    m_pTextWindow->SetText(text);
    m_pTextWindow->Edit()->document()->setModified(false);
    // The document names the file the user has, never the deciphered copy, which is removed.
    if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
        doc->m_strTextFilePath = source;
    if (!transfer->OpenOptions().crypted)
        m_pTextWindow->setWindowTitle(path);
    RereadAlignedText();
    NameLayersFromGroupHeaders();
    m_bTextLoaded = 1;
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
}
