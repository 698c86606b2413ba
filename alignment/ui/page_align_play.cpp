// The Align page's playback: Play from the layer pane's first shown sample with the text window
// following the segment heard (KaraOK), and the labelling run that plays the segments of the current
// layer one by one while the user clicks the word that ends each of them.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>

#include "alignment/aligned_text.h"
#include "alignment/aligned_text_model.h"
#include "alignment/karaoke.h"
#include "alignment/ui/page_align.h"

#include "alignment/ui/text_window.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/table_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "audio_io/playback_engine.h"
#include "platform/long_operation.h"
#include <QCheckBox>

void CPageAlign::ResetKaraokeTracking()
{
    m_dLastShownEnd = 0.0;
    m_nKaraokeTextEnd = 0;
    m_nKaraokeRow = 0;
    std::fill(std::begin(m_nKaraokeNext), std::end(m_nKaraokeNext), 0);
}

int64_t CPageAlign::PlaybackPosition() const
{
    CQuavelonView* view = GetActiveAnalysisView();
    return view ? view->m_nPlayCursor : -1;
}

bool CPageAlign::TrackPlaybackInText(int64_t position)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    if (!doc || !pane || position < 0 || doc->m_audio.m_nSampleRate == 0)
        return false;
    const double t = double(position) / doc->m_audio.m_nSampleRate;
    if (t <= m_dLastShownEnd)
        return false;
    // The rows whose layer takes part in the aligned text (Rank flag), in row order.
    std::vector<KaraokeRow> rows(CWaveView::LAYER_BUTTONS);
    for (int r = 0; r < CWaveView::LAYER_BUTTONS; ++r) {
        const int layer = pane->LayerOfRow(r);
        if (layer < 0 || layer >= kLayerCount || !pane->m_layers[size_t(layer)].Rank)
            continue;
        for (const TABLEITEM& item : doc->m_audio.LayerTables[layer])
            rows[size_t(r)].items.push_back({ReadTimeText(item.start.left(16)), ReadTimeText(item.end.left(16))});
    }
    int row = -1, item = -1;
    if (!FindHeardSegment(rows, t, m_dLastShownEnd, row, item))
        return false;
    const int layer = pane->LayerOfRow(row);
    // The text's group list names every layer by its Short name, whatever its length: the segment is
    // looked for in the group of the row's layer.
    const auto [start, end] = TextModel().FindSegmentTextRange(layer, item);
    const TextRange range{start, end};
    if (m_pTextWindow && m_pTextWindow->Edit()) {
        QTextEdit* edit = m_pTextWindow->Edit();
        QTextCursor cursor = edit->textCursor();
        const int last = int(edit->document()->characterCount()) - 1;
        cursor.setPosition(std::clamp(range.start, 0, last));
        cursor.setPosition(std::clamp(range.end, 0, last), QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
        edit->ensureCursorVisible();
    }
    const TABLEITEM& segment = doc->m_audio.LayerTables[layer][item];
    ShowSegmentInfo(layer, segment.rank, item);
    m_nLastSeparator = range.end;
    if (m_layerCombo && layer < m_layerCombo->count())
        m_layerCombo->setCurrentIndex(layer);
    m_nKaraokeTextEnd = range.end;
    m_nKaraokeRow = row;
    m_nKaraokeNext[row] = item + 1;
    m_dLastShownEnd = rows[size_t(row)].items[size_t(item)].end;
    return true;
}

namespace {
// Watches the whole application during a labelling run: a click or a key anywhere but in the text
// window is the user turning to something else, and the run ends.
class CLabellingWatch final : public QObject {
public:
    CLabellingWatch(QWidget* textWindow, bool& stop) : m_textWindow(textWindow), m_stop(stop)
    {
        qApp->installEventFilter(this);
    }
    ~CLabellingWatch() override
    {
        if (qApp)
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) {
            auto* widget = qobject_cast<QWidget*>(watched);
            const bool inText = m_textWindow && widget && (widget == m_textWindow || m_textWindow->isAncestorOf(widget));
            if (widget && !inText)
                m_stop = true;
        }
        return false;
    }

private:
    QPointer<QWidget> m_textWindow;
    bool& m_stop;
};
} // namespace

void CPageAlign::OnPlay()
{
    QPointer<CQuavelonDoc> doc(GetActiveQuavelonDoc());
    CWaveView* pane = GetActiveLayerView();
    IPlayPageLink* play = PlayPageLink();
    if (!doc || !pane || !play || CPlaybackEngine::IsBusy() || m_bLabelling)
        return;
    if (!Link<ITablePageLink>())
        return;
    ClearLayerInfo();
    ResetSegmentHighlight();
    // The text plays without segment numbers: "Rank" goes off (and the text loses them).
    if (m_pTextWindow)
        if (auto* rank =
                m_pTextWindow->findChild<QCheckBox*>(QStringLiteral("IDC_%1").arg(CAlignDialog::IDC_RANK)))
            rank->setChecked(false);
    m_bStopRequested = false;
    const uint32_t frames = doc->m_audio.m_nValidFrames;
    // Transcribing: every line ends with a blank that a click can turn into a separator.
    if (m_bOnTheFly || m_bLabelExisting)
        PrepareTextForPlay();
    if (!m_bKaraoke)
        ResumeAfterLastSegment();
    if (!m_bLabelExisting) {
        // From the layer pane's first shown sample to the end of the sound; with KaraOK the text
        // follows the segment heard.
        if (m_bKaraoke) {
            ResetKaraokeTracking();
            if (!m_karaokeTimer) {
                m_karaokeTimer = new QTimer(this);
                m_karaokeTimer->setInterval(20);
                connect(m_karaokeTimer, &QTimer::timeout, this, [this] { TrackPlaybackInText(PlaybackPosition()); });
            }
            m_karaokeTimer->start();
        }
        const uint32_t start = std::min(pane->m_nFirstSample, frames);
        if (start < frames)
            play->PlayDocumentRangeAtSpeed(doc, start, frames, m_nPlaybackSpeed);
        if (m_karaokeTimer)
            m_karaokeTimer->stop();
        return;
    }

    // Labelling: segment i of the current layer plays until the user clicks the word that ends it.
    const int layer = pane->m_nCurrentLayer;
    if (layer < 0 || layer >= kLayerCount)
        return;
    const uint32_t rate = doc->m_audio.m_nSampleRate;
    m_bLabelling = true;
    const CLabellingWatch watch(m_pTextWindow, m_bStopRequested);
    pane->ScrollToSample(0);
    while (doc && !m_bStopRequested && m_nLabelCounter < doc->m_audio.LayerTables[layer].GetSize()) {
        const int i = m_nLabelCounter;
        const TABLEITEM& segment = doc->m_audio.LayerTables[layer][i];
        const uint32_t start = uint32_t(std::min<double>(ReadTimeText(segment.start) * rate, frames));
        const uint32_t end = uint32_t(std::min<double>(ReadTimeText(segment.end) * rate, frames));
        if (start >= end)
            break;
        if (CWaveView* shown = GetActiveLayerView();
            shown && (start < shown->m_nFirstSample || start >= shown->m_nFirstSample + shown->m_nShownWidth))
            shown->ScrollToSample(int(start));
        // A segment not heard to its end (Stop, Escape, the document going) ends the run.
        if (!play->PlayDocumentRangeAtSpeed(doc, start, end, m_nPlaybackSpeed))
            break;
        if (!WaitForLabel(i, 1000))
            break;
    }
    m_bLabelling = false;
}

bool CPageAlign::WaitForLabel(int index, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (m_nLabelCounter > index)
            return true;
        if (m_bStopRequested || qv::EscapeSeen() || !GetActiveQuavelonDoc())
            return false;
    }
    return !m_bStopRequested;
}

bool CPageAlign::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The pane the text window was placed over changed size or place (the window maximised,
    // tiled or restored): the window follows once the layout is done.
    if (watched == m_placedOver && (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show))
        QTimer::singleShot(0, this, [this] { FollowPlacedPane(); });
    QTextEdit* edit = m_pTextWindow ? m_pTextWindow->Edit() : nullptr;
    const bool inText = edit && (watched == edit || watched == edit->viewport());
    // The text in the window is that of the document in front before a key or a click acts on it.
    if (inText && (type == QEvent::KeyPress || type == QEvent::MouseButtonPress))
        FollowActiveDocument();
    // A click in the text while the sound plays (or a labelling run waits) closes the words up to it.
    if (inText && watched == edit->viewport() && type == QEvent::MouseButtonRelease && !m_bKaraoke &&
        (m_bOnTheFly || m_bLabelExisting) && (CPlaybackEngine::IsBusy() || m_bLabelling)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            InsertSeparatorDuringPlayback(edit->cursorForPosition(mouse->position().toPoint()).position());
    }
    // F2..F9 of the transcription belong to the text window while it has the focus: the main
    // window's keys on F2..F5 (Record, Stop, Play and Save of a take) would otherwise take them
    // before the window sees them.
    if (inText && type == QEvent::ShortcutOverride) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        const Qt::KeyboardModifiers mods = keyEvent->modifiers() & ~Qt::KeypadModifier;
        const bool fKey = key >= Qt::Key_F2 && key <= Qt::Key_F9;
        if (fKey && ((mods == Qt::NoModifier && CPlaybackEngine::IsBusy()) ||
                     (mods == Qt::ShiftModifier && m_bOnTheFly))) {
            event->accept();
            return true;
        }
    }
    // Keys of the text window while the sound plays: Return closes a segment on layer 0, F2..F9 on
    // the shown layer of that row, Left and Right change the speed. Each key then goes on to the
    // edit as any key does (Return breaks the line at the caret, after the label just added).
    if (inText && type == QEvent::KeyPress && CPlaybackEngine::IsBusy()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        CWaveView* pane = GetActiveLayerView();
        // A key whose segment is refused leaves the pane's current layer and the row as they were.
        const int currentLayer = pane ? pane->m_nCurrentLayer : -1;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int row = m_nOnTheFlyLayer;
            if (pane)
                pane->m_nCurrentLayer = 0;
            m_nOnTheFlyLayer = 0;
            if (!OnTheFlyStep(2)) {
                m_nOnTheFlyLayer = row;
                if (pane)
                    pane->m_nCurrentLayer = currentLayer;
            }
            return CSetupPage::eventFilter(watched, event);
        }
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            ChangePlaybackSpeed(key == Qt::Key_Left ? -5 : 5);
        } else if (key >= Qt::Key_F2 && key <= Qt::Key_F9 && pane) {
            pane->m_nCurrentLayer = std::clamp(pane->m_nFirstShownLayer + (key - Qt::Key_F2), 0, kLayerCount - 1);
            if (!OnTheFlyStep(1))
                pane->m_nCurrentLayer = currentLayer;
            return CSetupPage::eventFilter(watched, event);
        }
    }
    // Shift+F2..F9 while transcribing (no sound playing): the segment after the caret moves to the
    // layer of that row.
    if (inText && type == QEvent::KeyPress && !CPlaybackEngine::IsBusy() && m_bOnTheFly) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        if ((keyEvent->modifiers() & Qt::ShiftModifier) && key >= Qt::Key_F2 && key <= Qt::Key_F9) {
            MoveCaretSegmentToRow(key - Qt::Key_F2);
            return true;
        }
    }
    return CSetupPage::eventFilter(watched, event);
}

void CPageAlign::WatchTextWindow()
{
    QTextEdit* edit = m_pTextWindow ? m_pTextWindow->Edit() : nullptr;
    if (!edit || m_watchedEdit == edit)
        return;
    m_watchedEdit = edit;
    edit->installEventFilter(this);
    edit->viewport()->installEventFilter(this);
}
