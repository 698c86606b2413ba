// What the Align page keeps for each document: the text shown in the text window for it, where a
// transcription on the fly or a labelling run has got to, and whether its alignment changed since
// its data file was saved. The page is one object for every window; when another window comes to
// the front, or another sound is opened into the window in front, the text window and these values
// follow that document, so that typing and clicks in the text never reach another document's layers.
#include <QFileInfo>
#include <QTextDocument>

#include "alignment/aligned_text.h"
#include "alignment/ui/page_align.h"
#include "alignment/ui/text_window.h"
#include "app/ui/active_panes.h"
#include "app/ui/quavelon_doc.h"

namespace {
// The sound a document holds: its file, length and rate. Another sound opened into the same window
// gives another key.
QString SoundKey(const CQuavelonDoc& doc)
{
    return QStringLiteral("%1|%2|%3").arg(doc.m_strWaveFile).arg(doc.m_audio.m_nValidFrames).arg(doc.m_audio.m_nSampleRate);
}
} // namespace

bool CPageAlign::DoDataExchange(bool save)
{
    // The window in front changed, or its sound: the page shows that document's alignment.
    if (!save)
        FollowActiveDocument();
    return true;
}

void CPageAlign::OnPaneSoundLoaded()
{
    // Only once the page serves a document: a page never shown has no text of an old sound.
    if (m_pTextWindow || m_bServedDocument)
        FollowActiveDocument();
}

CPageAlign::ALIGNDOCUMENT* CPageAlign::DocumentState(const CQuavelonDoc* doc)
{
    if (!doc)
        return nullptr;
    auto it = m_documents.find(doc);
    if (it == m_documents.end()) {
        it = m_documents.emplace(doc, ALIGNDOCUMENT()).first;
        // The state goes with its document.
        connect(doc, &QObject::destroyed, this, [this, doc] {
            m_documents.erase(doc);
            if (m_pTextDocument == doc)
                m_pTextDocument = nullptr;
        });
    }
    return &it->second;
}

bool CPageAlign::IsAlignmentModified() const
{
    const auto it = m_documents.find(GetActiveQuavelonDoc());
    return it != m_documents.end() && it->second.alignmentModified;
}

void CPageAlign::SetAlignmentModified(bool modified)
{
    if (ALIGNDOCUMENT* state = DocumentState(GetActiveQuavelonDoc()))
        state->alignmentModified = modified;
}

void CPageAlign::ParkDocumentState(const CQuavelonDoc* doc)
{
    ALIGNDOCUMENT* state = DocumentState(doc);
    if (!state)
        return;
    state->parked = true;
    state->windowText = m_pTextWindow ? m_pTextWindow->Text() : g_AlignedText;
    state->windowModified = m_pTextWindow && m_pTextWindow->Edit()->document()->isModified();
    state->lastSeparator = m_nLastSeparator;
    state->prevLastSeparator = m_nPrevLastSeparator;
    state->onTheFlyLayer = m_nOnTheFlyLayer;
    state->onTheFlyCount = m_nOnTheFlyCount;
    state->onTheFlyGroup = m_nOnTheFlyGroup;
    state->segmentStart = m_nSegmentStart;
    state->prevSegmentStart = m_nPrevSegmentStart;
    state->labelExisting = m_bLabelExisting;
    state->labelCounter = m_nLabelCounter;
    state->seenLayers = m_nSeenLayers;
    state->layersSeen = m_bLayersSeen;
    state->timeStamp = m_strTimeStamp;
    state->loadedTextRest = m_bLoadedTextRest;
    state->textFromEnciphered = m_bTextFromEnciphered;
}

void CPageAlign::RestoreDocumentState(const ALIGNDOCUMENT& state)
{
    m_nLastSeparator = state.lastSeparator;
    m_nPrevLastSeparator = state.prevLastSeparator;
    m_nOnTheFlyLayer = state.onTheFlyLayer;
    m_nOnTheFlyCount = state.onTheFlyCount;
    m_nOnTheFlyGroup = state.onTheFlyGroup;
    m_nSegmentStart = state.segmentStart;
    m_nPrevSegmentStart = state.prevSegmentStart;
    m_bLabelExisting = state.labelExisting;
    m_nLabelCounter = state.labelCounter;
    m_nSeenLayers = state.seenLayers;
    m_bLayersSeen = state.layersSeen;
    m_strTimeStamp = state.timeStamp;
    m_bLoadedTextRest = state.loadedTextRest;
    m_bTextFromEnciphered = state.textFromEnciphered;
    if (m_pTextWindow) {
        m_pTextWindow->SetText(state.windowText);
        m_pTextWindow->Edit()->document()->setModified(state.windowModified);
        RereadAlignedText();
    } else {
        CAlignedText::Set(state.windowText);
    }
    if (state.windowText.isEmpty())
        CAlignedText::Set(QString());
}

void CPageAlign::StartDocumentState(CQuavelonDoc* doc)
{
    // A document the page has not shown yet, or a new sound: nothing of another transcription or
    // labelling run applies to it, and its text is built from its own layers.
    m_nLastSeparator = m_nPrevLastSeparator = m_nOnTheFlyGroup = 0;
    m_nOnTheFlyLayer = -1;
    m_nOnTheFlyCount = 0;
    m_nSegmentStart = m_nPrevSegmentStart = m_nViewStart = 0;
    m_bLabelExisting = 0;
    m_nLabelCounter = 0;
    m_bLabelling = false;
    m_bLayersSeen = false;
    m_strTimeStamp.clear();
    m_bTextLoaded = 0;
    m_bLoadedTextRest = 0;
    m_bTextFromEnciphered = 0;
    m_bTextPrepared = 0;
    if (ALIGNDOCUMENT* state = DocumentState(doc)) {
        *state = ALIGNDOCUMENT();
        state->soundKey = SoundKey(*doc);
    }
    CAlignedText::Set(QString());
    if (m_pTextWindow) {
        ShowTextBuiltFromLayers();
        m_pTextWindow->Edit()->document()->setModified(false);
    }
    ClearLayerInfo();
}

void CPageAlign::FollowActiveDocument()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    const QString key = SoundKey(*doc);
    if (doc == m_pTextDocument) {
        ALIGNDOCUMENT* state = DocumentState(doc);
        if (state->soundKey != key) {
            // Another sound in the same window: its layers, not the old sound's, are aligned.
            if (state->soundKey.isEmpty())
                state->soundKey = key;
            else
                StartDocumentState(doc);
        }
        return;
    }
    const CQuavelonDoc* previous = m_pTextDocument;
    if (previous)
        ParkDocumentState(previous);
    m_pTextDocument = doc;
    ALIGNDOCUMENT* state = DocumentState(doc);
    if (!previous && !m_bServedDocument) {
        // The first document the page serves keeps the text as it stands.
        m_bServedDocument = true;
        state->soundKey = key;
        return;
    }
    m_bServedDocument = true;
    if (state->parked && state->soundKey == key) {
        state->parked = false;
        RestoreDocumentState(*state);
    } else {
        StartDocumentState(doc);
    }
}

void CPageAlign::AdoptActiveDocumentSound()
{
    // The text now in the window was made for the document in front as it is now.
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    if (!m_pTextDocument && !m_bServedDocument) {
        m_pTextDocument = doc;
        m_bServedDocument = true;
    }
    if (doc == m_pTextDocument)
        DocumentState(doc)->soundKey = SoundKey(*doc);
}
