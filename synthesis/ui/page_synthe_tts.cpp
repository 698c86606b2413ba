// The Synthesis page's text-to-speech group: the text edit, "Synthe", "Text", "Segment", Enter in
// the edit, and the batch of stimulus continua.
#include <QComboBox>
#include <QEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiArea>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/ui/colour_list_ctrl.h"
#include "app/ui/link_registry.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_doc_files.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "lessons/language_lab_link.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/rtf_store.h"
#include "synthesis/ui/page_synthe.h"
#include "synthesis/ui/tts_speak.h"

void CPageSynthe::BuildSpeechControls(QVBoxLayout* top)
{
    auto* group = new QGroupBox(QStringLiteral("Text To Speech"), this);
    group->setObjectName(QStringLiteral("IDC_2597"));
    AddFoldToggle(top, 2596, QStringLiteral("Text To Speech"), group, m_bTtsOpen, QStringLiteral("TTS"));
    auto* layout = new QVBoxLayout(group);
    // The voice the text is spoken with: the installed voices, by their names.
    m_voiceCombo = new QComboBox(group);
    m_voiceCombo->setObjectName(QStringLiteral("IDC_2468"));
    m_voiceCombo->setToolTip(QStringLiteral("Voice of the text to speech"));
    connect(m_voiceCombo, &QComboBox::activated, this, [this](int index) {
        m_nVoice = index;
        if (CQuavelonDoc* doc = Doc(); doc && index >= 0 && size_t(index) < doc->m_audio.m_voices.size())
            doc->m_audio.m_nLanguageIndex = index;
    });
    layout->addWidget(m_voiceCombo);
    m_speechText = new QTextEdit(group);
    m_speechText->setObjectName(QStringLiteral("IDC_2244"));
    m_speechText->setAcceptRichText(false);
    m_speechText->setMaximumHeight(70);
    m_speechText->installEventFilter(this);
    layout->addWidget(m_speechText);
    auto* buttons = new QHBoxLayout;
    const auto add = [&](int id, const QString& caption, const QString& tip, auto handler) {
        auto* b = new QPushButton(caption, group);
        b->setObjectName(QStringLiteral("IDC_%1").arg(id));
        b->setToolTip(tip);
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
    };
    add(2245, QStringLiteral("Synthe"), QStringLiteral("Speak the text (or its selection) into the sound"),
        [this] { OnSpeakText(); });
    add(2246, QStringLiteral("Text"), QStringLiteral("Load a text file and speak it"), [this] { OnLoadSpeechText(); });
    add(2247, QStringLiteral("Segment"), QStringLiteral("Speak the target's selected segment onto the target"),
        [this] { OnSegmentBySpeech(); });
    add(1367, QStringLiteral("Batch"), QStringLiteral("Stimulus continua from a batch file (Ctrl: do not speak)"),
        [this] { OnBatchSynthesis(); });
    layout->addLayout(buttons);
    top->addWidget(group);
}

void CPageSynthe::AddFoldToggle(QVBoxLayout* top, int id, const QString& caption, QWidget* group, int& open,
                                const QString& key)
{
    open = qv::Profile::GetInt(QStringLiteral("Synthesis"), key, 0) != 0;
    auto* toggle = new QToolButton(this);
    toggle->setObjectName(QStringLiteral("IDC_%1").arg(id));
    toggle->setCheckable(true);
    toggle->setChecked(open);
    toggle->setText(caption);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    toggle->setToolTip(QStringLiteral("Show or hide the group"));
    top->addWidget(toggle);
    group->setVisible(open);
    connect(toggle, &QToolButton::toggled, this, [toggle, group, &open, key](bool on) {
        open = on ? 1 : 0;
        toggle->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
        group->setVisible(on);
        qv::Profile::WriteInt(QStringLiteral("Synthesis"), key, open);
    });
}

void CPageSynthe::FillVoiceCombo()
{
    CQuavelonDoc* doc = Doc();
    if (!m_voiceCombo || !doc)
        return;
    const QSignalBlocker block(m_voiceCombo);
    m_voiceCombo->clear();
    for (const LANGUAGEMAP& voice : doc->m_audio.m_voices)
        m_voiceCombo->addItem(voice.DisplayName);
    m_nVoice = doc->m_audio.m_nLanguageIndex;
    m_voiceCombo->setCurrentIndex(m_nVoice >= 0 && m_nVoice < m_voiceCombo->count() ? m_nVoice : -1);
}

bool CPageSynthe::eventFilter(QObject* watched, QEvent* event)
{
    // Enter speaks the text as it stands before the key; the edit then adds its line break.
    if (watched == m_speechText && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            OnSpeakText();
    }
    return CSetupPage::eventFilter(watched, event);
}

bool CPageSynthe::OnSpeakText()
{
    CQuavelonDoc* doc = Doc();
    if (!doc || !m_speechText)
        return false;
    const QTextCursor cursor = m_speechText->textCursor();
    const QString text = cursor.hasSelection() ? cursor.selectedText().replace(QChar(0x2029), QLatin1Char('\n'))
                                               : m_speechText->toPlainText();
    // An empty text speaks nothing and leaves the sound and the layers as they are.
    if (text.trimmed().isEmpty())
        return false;
    ResynthesisService().Stop();
    SPEAKTEXTREQUEST request;
    request.text = text;
    request.rateShift = m_nRateShift;
    // A speech refused or cancelled (the recording's save question) leaves the recording, its
    // segments and its spoken text as they were.
    if (!CTextToSpeech::SpeakText(*doc, request, &m_speechEvents))
        return false;
    m_strSpeechText = text;
    StateOf(doc).speechText = text;
    // The speech is new work in the window, not yet in any file: closing or replacing it asks first,
    // and says that the sound has been modified (what it held when last unmodified is forgotten).
    doc->SetModifiedFlag(TRUE);
    qv::doc_files::ForgetCleanState(*doc);
    // The parameter segments belonged to the sound just replaced.
    m_synthesisSegments.segments.clear();
    FillSegmentList();
    if (CWaveView* pane = doc->LayerView())
        pane->ScrollLayersBy(-1);
    RefreshView();
    return true;
}

QString CPageSynthe::DocumentSpeechText(const CQuavelonDoc& doc) const
{
    const auto it = m_documents.find(&doc);
    return it != m_documents.end() && it->second.doc ? it->second.speechText : QString();
}

bool CPageSynthe::SpeakDocumentText(CQuavelonDoc& doc, int phoneLayer, int wordLayer, int sentenceLayer,
                                    int bookmarkLayer)
{
    const QString text = DocumentSpeechText(doc);
    if (text.isEmpty())
        return true;
    SPEAKTEXTREQUEST request;
    request.text = text;
    request.toWave = false;
    request.phoneLayer = phoneLayer;
    request.wordLayer = wordLayer;
    request.sentenceLayer = sentenceLayer;
    request.bookmarkLayer = bookmarkLayer;
    request.rateShift = m_nRateShift;
    // The layers the speech rebuilds can be had back with Undo; a speech refused or failed keeps
    // the undo of the edit before it.
    request.undoable = true;
    return CTextToSpeech::SpeakText(doc, request, &m_speechEvents);
}

void CPageSynthe::OnLoadSpeechText()
{
    DocFileDialogRequest request;
    request.defaultExtension = QStringLiteral("rtf");
    request.filter = QStringLiteral("Text files (*.rtf) |*.rtf|All Files (*.*) |*.*||");
    const QString path = CQuavelonDoc::AskFileName(request);
    if (path.isEmpty() || !m_speechText)
        return;
    QString text, error;
    // A file that cannot be read leaves the edit's text as it was.
    if (!qv::RtfStore::Load(path, text, &error)) {
        qv::QvMessageBox(QStringLiteral("The text file cannot be read:\n%1\n%2").arg(path, error),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return;
    }
    m_speechText->setPlainText(text);
    m_speechText->selectAll();
    OnSpeakText();
}

void CPageSynthe::OnSegmentBySpeech()
{
    CMainFrame* main = GetMainFrame();
    if (!main)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    struct CursorBack {
        ~CursorBack() { QGuiApplication::restoreOverrideCursor(); }
    } cursorBack;
    // Two windows: the first becomes the target (the recording), a new one the source (the speech).
    const auto openFrames = [main] {
        std::vector<CSplitFrame*> frames = main->SplitFrames();
        std::erase_if(frames, [](CSplitFrame* f) { return f->isHidden(); });
        return frames;
    };
    if (openFrames().size() < 2) {
        if (openFrames().empty())
            main->OpenSplitFrame();
        m_pTargetWindow = main->MDIGetActive();
        CSplitFrame* opened = main->OpenSplitFrame();
        m_pSourceWindow = opened != m_pTargetWindow ? opened : nullptr;
    }
    CSplitFrame* source = m_pSourceWindow;
    CSplitFrame* target = m_pTargetWindow;
    if (!source || !target) {
        qv::QvMessageBox(QStringLiteral("Please define the source and target windows"));
        return;
    }
    if (source == target) {
        qv::QvMessageBox(QStringLiteral("Source and destination windows are the same!"));
        return;
    }
    main->MdiArea()->setActiveSubWindow(target);
    main->TileChildren(false);
    source->SetNbTextLayer(1);
    target->SetNbTextLayer(2);
    CWaveView* targetPane = target->GetLayerView();
    CQuavelonDoc* targetDoc = target->GetDocument();
    CQuavelonDoc* sourceDoc = source->GetDocument();
    const int layer = targetPane ? targetPane->m_nCurrentLayer : -1;
    const int segment = targetPane ? targetPane->m_nCurrentSegment : -1;
    if (!targetDoc || !sourceDoc || layer < 0 || layer >= kLayerCount || segment < 0 ||
        segment >= targetDoc->m_audio.LayerTables[layer].GetSize()) {
        qv::QvMessageBox(QStringLiteral("Please select an item in the navigation window!"));
        return;
    }
    const QString text = targetDoc->m_audio.LayerTables[layer][segment].text;
    targetPane->Layer(layer).Rank = 0;
    const CLayerTable saved = targetDoc->m_audio.LayerTables[layer];
    main->MdiArea()->setActiveSubWindow(source);
    source->RedrawPanes();
    target->RedrawPanes();
    // The segment's text becomes the source's sound; no layers are built for it.
    if (text.trimmed().isEmpty())
        return;
    m_strSpeechText = text;
    SPEAKTEXTREQUEST request;
    request.text = text;
    request.collect = false;
    request.phoneLayer = 0;
    request.wordLayer = request.sentenceLayer = request.bookmarkLayer = -1;
    request.rateShift = m_nRateShift;
    ResynthesisService().Stop();
    if (!CTextToSpeech::SpeakText(*sourceDoc, request))
        return;
    // The recording shows the selected segment, so that the morphing aligns the speech with that
    // stretch rather than with whatever part of the recording was on screen.
    const uint32_t rate = targetDoc->m_audio.m_nSampleRate;
    const uint32_t segStart = TimeToSample(ReadTimeText(saved[segment].start), rate);
    const uint32_t segEnd = TimeToSample(ReadTimeText(saved[segment].end), rate);
    if (segEnd > segStart) {
        targetPane->SetShownWidth(segEnd - segStart);
        targetPane->ScrollToSample(int(segStart));
    }
    // The language lab morphs the speech (its student) toward the recording (its model).
    if (ILanguageLabLink* lab = Link<ILanguageLabLink>()) {
        lab->SetLessonFrames(source, target);
        lab->SetMorphing(1);
        lab->MorphFrames(1);
    }
    if (layer + 1 < kLayerCount)
        targetDoc->m_audio.LayerTables[layer + 1] = saved;
    source->RedrawPanes();
    target->RedrawPanes();
    source->SetNbTextLayer(1);
    target->SetNbTextLayer(2);
}
