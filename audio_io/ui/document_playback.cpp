#include "audio_io/ui/document_playback.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>
#include <bit>

#include "app/media_loading.h"
#include "platform/media_decoder.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_playback_link.h"
#include "app/ui/links/label_editor_link.h"
#include "app/ui/links/lens_link.h"
#include "app/ui/links/marker_link.h"
#include "app/ui/links/playback_link.h"
#include "app/ui/links/synthe_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "audio_io/ui/pane_range.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/shown_range.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "audio_io/record_format.h"
#include "audio_io/ui/live_display.h"
#include "audio_io/ui/page_avi.h"
#include "audio_io/ui/page_play.h"
#include "audio_io/ui/page_record.h"
#include "audio_io/ui/video_view.h"
#include "audio_io/time_stretch.h"
#include "synthesis/resynthesis_engine.h"

namespace {
CDocumentPlayback* s_playing = nullptr;

CPagePlay* PlayPage()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetPageAs<CPagePlay>(PAGE_PLAY) : nullptr;
}

CPageRecord* RecordPage()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetPageAs<CPageRecord>(PAGE_RECORD) : nullptr;
}

QStatusBar* StatusBar()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->m_wndStatusBar : nullptr;
}

QString SecondsText(uint32_t sample, uint32_t rate)
{
    if (rate == 0)
        return QString();
    const uint64_t ms = uint64_t(sample) * 1000 / rate;
    return QStringLiteral("%1.%2 s").arg(ms / 1000).arg(ms % 1000, 3, 10, QLatin1Char('0'));
}
} // namespace

CDocumentPlayback* CDocumentPlayback::For(CQuavelonDoc* doc)
{
    if (!doc)
        return nullptr;
    if (auto* existing = doc->findChild<CDocumentPlayback*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new CDocumentPlayback(doc);
}

CDocumentPlayback* CDocumentPlayback::Playing()
{
    return s_playing;
}

CDocumentPlayback::CDocumentPlayback(CQuavelonDoc* doc)
    : QObject(doc), m_doc(doc), m_engine(std::make_unique<CPlaybackEngine>(doc->m_audio, this))
{
}

CDocumentPlayback::~CDocumentPlayback()
{
    if (s_playing == this)
        s_playing = nullptr;
    // The panes and the document go first: the engine closes its devices without telling anyone.
    m_engine->SetNotify(nullptr);
}

CSplitFrame* CDocumentPlayback::Frame() const
{
    return m_doc->OwnFrame();
}
CQuavelonView* CDocumentPlayback::AnalysisView() const
{
    return m_doc->AnalysisView();
}
CWaveView* CDocumentPlayback::LayerView() const
{
    return m_doc->LayerView();
}

QString CDocumentPlayback::NoSoundOutputText()
{
    return QStringLiteral("No sound output: the sound plays silently");
}

template <class Loop> void CDocumentPlayback::Run(Loop loop)
{
    if (CPlaybackEngine::IsBusy()) {
        // Play while a playback is paused resumes it; a running one goes on.
        if (s_playing && s_playing->Engine().PlayState() == PLAYSTATE_PAUSED)
            s_playing->Engine().TogglePause();
        return;
    }
    // Between operations the header's recorded-bytes field is the sound's length, which the
    // engine restores into the valid frame count when it closes the device: a sound loaded without
    // it would lose its length to a playback.
    CAudioBuffer& audio = m_doc->m_audio;
    const uint64_t validBytes = uint64_t(audio.m_nValidFrames) * audio.FrameWidth();
    if (audio.m_whdr.dwBytesRecorded < validBytes)
        audio.m_whdr.dwBytesRecorded = uint32_t(std::min<uint64_t>(validBytes, audio.m_dwDataSize));
    const bool silent = !CPlaybackEngine::HasSoundOutput();
    if (QStatusBar* status = StatusBar()) {
        if (silent) {
            status->show();
            status->showMessage(NoSoundOutputText());
        }
    }
    // The split frame stays open while its sound plays: a close request stops the playback.
    m_guardedFrame = Frame();
    if (m_guardedFrame)
        m_guardedFrame->installEventFilter(this);
    s_playing = this;
    loop(*m_engine);
    s_playing = nullptr;
    // A highlight being marked with Ctrl and Space ends with the playback that carried it.
    if (auto* marker = Link<IMarkerPageLink>())
        marker->EndHighlightMark();
    if (m_guardedFrame)
        m_guardedFrame->removeEventFilter(this);
    m_guardedFrame = nullptr;
    if (QStatusBar* status = StatusBar())
        status->showMessage(silent ? NoSoundOutputText() : QString());
}

bool CDocumentPlayback::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && s_playing == this && watched == m_guardedFrame) {
        m_engine->StopPlayRecord();
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

namespace {
// The media page when a video is loaded: it shows the section's first frame before a playback and
// brings the picture back there when the playback ends.
CPageAvi* VideoPage()
{
    CMainFrame* frame = GetMainFrame();
    CPageAvi* page = frame ? frame->GetPageAs<CPageAvi>(PAGE_AVI) : nullptr;
    return page && page->VideoView() && page->VideoView()->HasMedia() ? page : nullptr;
}
} // namespace

void CDocumentPlayback::PlayRange(uint32_t start, uint32_t end)
{
    PlayRangeAtSpeed(start, end, 100);
}

void CDocumentPlayback::PlayRangeAtSpeed(uint32_t start, uint32_t end, int speedPercent)
{
    const bool busy = CPlaybackEngine::IsBusy();
    CPageAvi* video = busy ? nullptr : VideoPage();
    if (video)
        video->PlayVideoSegment(start, end, speedPercent / 100.0);
    if (speedPercent == 100)
        Run([start, end](CPlaybackEngine& engine) { engine.PlayRange(start, end); });
    else
        Run([start, end, speedPercent](CPlaybackEngine& engine) {
            engine.PlayRangeAtSpeed(start, end, speedPercent);
        });
    if (video && video == VideoPage())
        video->StopVideo();
}

void CDocumentPlayback::PlayResynthesized(uint32_t start, uint32_t end, const std::vector<SEGMENTITEM>& segments,
                                          const RESYNTHESISSETTINGS& settings)
{
    // A loaded video runs with the resynthesis (the cursor moves its picture) and goes back to the
    // start of the range when it ends.
    CPageAvi* video = CPlaybackEngine::IsBusy() ? nullptr : VideoPage();
    if (video)
        video->SeekVideoToPosition(start, end, 1.0);
    Run([start, end, &segments, &settings](CPlaybackEngine& engine) {
        engine.PlayResynthesized(start, end, segments, settings);
    });
    if (video && video == VideoPage() && !m_engine->m_bSoundOnly)
        video->StopVideo();
}

void CDocumentPlayback::PlayWithParameterSegments(uint32_t start, uint32_t end, int speedPercent)
{
    ISynthePageLink* synthe = Link<ISynthePageLink>();
    if (!synthe || !m_doc) {
        PlayRangeAtSpeed(start, end, speedPercent);
        return;
    }
    const std::vector<SEGMENTITEM> segments = synthe->SynthesisSegments(*m_doc).segments;
    RESYNTHESISSETTINGS settings;
    settings.m_nSpeedPercent = std::clamp(speedPercent, kMinPlaySpeed, kMaxPlaySpeed);
    settings.m_nSpeedMethod = std::clamp(ResynthesisMethod(), int(RESYNTH_PSOLA), int(RESYNTH_PHASE));
    synthe->FZeroRange(settings.m_nFZeroCentre, settings.m_nFZeroRangePercent);
    PlayResynthesized(start, end, segments, settings);
}

void CDocumentPlayback::PlayBlock(int n, uint32_t origin)
{
    // Like every loop, under the close guard: the split frame cannot go while the block plays.
    Run([n, origin](CPlaybackEngine& engine) { engine.PlayBlock(n, origin); });
}

void CDocumentPlayback::RecordWithAnalysis(int record, uint32_t start, uint32_t end)
{
    // The Record page's meters run when that page is in front, and not when the Play page is.
    CMainFrame* frame = GetMainFrame();
    if (CPageRecord* page = RecordPage(); page && frame && !CPlaybackEngine::IsBusy()) {
        if (frame->GetActivePageIndex() == PAGE_RECORD)
            page->SetLiveMeters(true);
        else if (frame->GetActivePageIndex() == PAGE_PLAY)
            page->SetLiveMeters(false);
    }
    Run([record, start, end](CPlaybackEngine& engine) { engine.RecordWithAnalysis(record, start, end); });
}

int CDocumentPlayback::RecordIntoRange(int record, uint32_t start, uint32_t end)
{
    int result = 0;
    Run([&](CPlaybackEngine& engine) { result = engine.RecordIntoRange(record, start, end); });
    return result;
}

void CDocumentPlayback::PlayCommand()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    const int pageBefore = frame->GetActivePageIndex();
    m_doc->ShowPage(PAGE_PLAY);
    CAudioBuffer& audio = m_doc->m_audio;
    if (audio.m_nValidFrames == 0)
        return;
    CQuavelonView* view = AnalysisView();
    CWaveView* layer = LayerView();
    if (!view || !layer)
        return;
    if (CPlaybackEngine::IsBusy()) {
        Run([](CPlaybackEngine&) {});
        return;
    }

    // The sound's length in the header, as Run keeps it, before the selection is read against it.
    const uint64_t validBytes = uint64_t(audio.m_nValidFrames) * audio.FrameWidth();
    if (audio.m_whdr.dwBytesRecorded < validBytes)
        audio.m_whdr.dwBytesRecorded = uint32_t(std::min<uint64_t>(validBytes, audio.m_dwDataSize));
    int b = 0, e = 0;
    view->GetSelectionSamples(b, e);
    // A video stops before the range is chosen; it plays again with the sound below.
    if (CPageAvi* video = VideoPage())
        video->StopVideo();
    // The lower pane's own selection (the panes' shared view selection would prefer a stale
    // analysis-pane rectangle here, which is not what the lower pane shows).
    layer->UpdateSelectionSamples();
    const uint32_t sb = layer->m_nSelectionBegin, se = layer->m_nSelectionEnd;
    CPagePlay* page = PlayPage();
    if (page)
        page->DisableSlowControls();

    // The sound played from a start to the end of the sound: the video plays from that start to the
    // end of the sound at the normal speed, and goes back to the start when the sound ends.
    const uint32_t soundEnd = audio.m_nValidFrames;
    const auto runWithVideo = [this, soundEnd](uint32_t from, auto loop) {
        CPageAvi* video = VideoPage();
        if (video)
            video->PlayVideoSegment(from, soundEnd, 1.0);
        Run(loop);
        if (video && video == VideoPage())
            video->StopVideo();
    };
    const auto fromScreenStart = [](CPlaybackEngine& engine) { engine.PlayFromScreenStart(); };
    const bool ctrl = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    if (view->HasPaneSelection()) {
        PlayRange(uint32_t(std::max(b, 0)), uint32_t(std::max(e, 0)));
    } else if (view->ScreenZoom > 1) {
        uint32_t shownBegin = 0, shownEnd = 0;
        view->GetDisplayRange(shownBegin, shownEnd);
        runWithVideo(shownBegin, [](CPlaybackEngine& engine) { engine.PlayScrolling(); });
    } else if (ctrl) {
        runWithVideo(uint32_t(std::max(b, 0)), fromScreenStart);
        frame->SetActivePage(pageBefore);
    } else if (layer->m_bSelectionActive && sb != se) {
        PlayRange(std::min(sb, se), std::max(sb, se));
    } else {
        runWithVideo(uint32_t(std::max(b, 0)), fromScreenStart);
    }
    if ((page = PlayPage()))
        page->EnableSlowControls();
}

void CDocumentPlayback::PlayFromShownStart()
{
    CQuavelonView* view = AnalysisView();
    if (!view || !LayerView() || m_doc->m_audio.m_nValidFrames == 0)
        return;
    if (view->ScreenZoom > 1)
        Run([](CPlaybackEngine& engine) { engine.PlayScrolling(); });
    else
        Run([](CPlaybackEngine& engine) { engine.PlayFromScreenStart(); });
}

void CDocumentPlayback::Stop(CQuavelonDoc* doc)
{
    if (s_playing) {
        s_playing->Engine().StopPlayRecord();
        return;
    }
    if (CDocumentPlayback* playback = For(doc))
        playback->Engine().StopPlayRecord();
    else
        g_StopSound = 1;
}

int CDocumentPlayback::TogglePause(CQuavelonDoc* doc)
{
    if (s_playing)
        return s_playing->Engine().TogglePause();
    CDocumentPlayback* playback = For(doc);
    return playback ? playback->Engine().TogglePause() : 0;
}

// ---- what the engine reports ----

void CDocumentPlayback::MovePlayCursors(int64_t from, int64_t to)
{
    Q_UNUSED(from);
    const int position = to < 0 ? -1 : int(std::min<int64_t>(to, INT32_MAX));
    // A loaded video shows the frame of the sample being heard.
    if (to >= 0)
        CVideoView::FollowPlayback(to, m_doc->m_audio.m_nSampleRate);
    if (CWaveView* layer = LayerView())
        layer->XorPlayCursors(-1, position);
    if (CQuavelonView* view = AnalysisView()) {
        view->m_nPlayCursor = position;
        view->update();
    }
    // A range drawn in place shows the pane's cursor on its layer.
    if (m_liveDisplay && m_liveDisplay->InPlace())
        m_liveDisplay->MovePlayCursor(position);
}

void CDocumentPlayback::StartPlayTimer(int periodMs)
{
    if (CQuavelonView* view = AnalysisView())
        view->StartPlayTimer(periodMs);
}

void CDocumentPlayback::ShowCursorTime(uint32_t sample)
{
    const QString time = SecondsText(sample, m_doc->m_audio.m_nSampleRate);
    if (CPagePlay* page = PlayPage())
        page->ShowCursorTime(time);
    if (QStatusBar* status = StatusBar()) {
        const QString text = CPlaybackEngine::HasSoundOutput()
                                 ? QStringLiteral("Playing %1").arg(time)
                                 : QStringLiteral("%1 (playing %2)").arg(NoSoundOutputText(), time);
        status->showMessage(text);
    }
}

void CDocumentPlayback::MarkHighlightDuringPlayback(uint32_t sample)
{
    if (auto* marker = Link<IMarkerPageLink>())
        marker->MarkHighlightDuringPlayback(int(std::min<uint32_t>(sample, INT32_MAX)));
}

void CDocumentPlayback::SetToolbarButtonState(int commandId, int state)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame || !frame->ToolBar())
        return;
    for (QAction* action : frame->ToolBar()->actions()) {
        if (action->isSeparator() || action->data().toInt() != commandId)
            continue;
        action->setCheckable(true);
        action->setChecked(state == TOOLBAR_PRESSED);
    }
}

void CDocumentPlayback::ClearStepCursor()
{
    if (CPagePlay* page = PlayPage())
        page->ClearStepCursor();
}

void CDocumentPlayback::EnableSlowControls()
{
    if (CPagePlay* page = PlayPage())
        page->EnableSlowControls();
}

bool CDocumentPlayback::IsPlayPageActive()
{
    CMainFrame* frame = GetMainFrame();
    return frame && frame->GetActivePageIndex() == PAGE_PLAY;
}

bool CDocumentPlayback::IsLanguageLabActive()
{
    CMainFrame* frame = GetMainFrame();
    return frame && frame->GetActivePageIndex() == PAGE_LANGUAGE_LAB;
}

void CDocumentPlayback::ScrollLowerPaneToCurrentPosition()
{
    CWaveView* layer = LayerView();
    if (!layer)
        return;
    // The position is re-applied at the width shown: a pane zoomed in at the start of the sound would
    // otherwise go back to its default width, since scrolling to sample 0 resets the width.
    if (layer->m_nFirstSample == 0 && layer->m_nShownWidth != 0)
        ShowExactLowerRange(layer, 0, layer->m_nShownWidth);
    else
        layer->ScrollToCurrentPosition();
}

uint32_t CDocumentPlayback::LowerPaneFirstSample()
{
    CWaveView* layer = LayerView();
    return layer ? layer->m_nFirstSample : 0;
}

uint32_t CDocumentPlayback::LowerPaneWidth()
{
    CWaveView* layer = LayerView();
    return layer ? layer->m_nShownWidth : 0;
}

void CDocumentPlayback::KillLowerPaneTimer()
{
    if (CWaveView* layer = LayerView())
        layer->KillRefreshTimer();
}

void CDocumentPlayback::EndSelectionInversion()
{
    if (CWaveView* layer = LayerView())
        layer->EndSelectionInversion();
}

bool CDocumentPlayback::ScrollLowerPaneTo(uint32_t first)
{
    CWaveView* layer = LayerView();
    if (!layer)
        return false;
    const bool pulled = layer->ScrollToSample(int(std::min<uint32_t>(first, INT32_MAX))) != 0;
    if (CQuavelonView* view = AnalysisView())
        view->update();
    return pulled;
}

bool CDocumentPlayback::LowerPaneRefresh()
{
    CWaveView* layer = LayerView();
    return layer && layer->m_bRefresh;
}

void CDocumentPlayback::RefreshPanesAfterPageTurn()
{
    if (CQuavelonView* view = AnalysisView())
        view->RefreshPane();
    if (CWaveView* layer = LayerView())
        layer->InvalidateWaveStrip();
}

bool CDocumentPlayback::GetUpperPaneGeometry(UpperPaneGeometry& geometry)
{
    CQuavelonView* view = AnalysisView();
    if (!view)
        return false;
    uint32_t begin = 0, end = 0;
    if (!view->GetDisplayRange(begin, end))
        return false;
    geometry.begin = std::min(begin, end);
    geometry.end = std::max(begin, end);
    geometry.curveWidth = view->CurveWidth();
    geometry.leftMargin = view->LeftMargin();
    // The columns shown between the margin and the right strip: a page turn moves the pane by these.
    geometry.visibleWidth = std::max(view->width() - view->LeftMargin() - kRightStrip, 0);
    geometry.zoom = std::max(view->ScreenZoom, 1);
    geometry.scrollOffset = view->ScrollOffset();
    geometry.rightToLeft = view->RightToLeft != 0;
    geometry.maxScrollOffset = view->Geometry().MaxScrollOffset;
    return true;
}

void CDocumentPlayback::SetUpperPaneScroll(int offset)
{
    CQuavelonView* view = AnalysisView();
    if (!view)
        return;
    // The pane's scroll bar moves the curve area and repaints it from the backing image.
    if (auto* bar = view->findChild<QScrollBar*>(QStringLiteral("IDC_HSCROLL")))
        bar->setValue(offset);
    // A range drawn in place scrolls with the pane.
    if (m_liveDisplay)
        m_liveDisplay->update();
}

void CDocumentPlayback::InvalidateWaveStrip()
{
    if (CWaveView* layer = LayerView())
        layer->InvalidateWaveStrip();
}

void CDocumentPlayback::ShowWholeSound()
{
    CWaveView* layer = LayerView();
    if (!layer)
        return;
    const CAudioBuffer& audio = m_doc->m_audio;
    const uint64_t width = uint64_t(std::max(layer->m_nDefaultDuration, 0)) * audio.m_nSampleRate;
    const uint32_t frames = std::min<uint32_t>(audio.m_nValidFrames, INT32_MAX);
    ShowRangeWithoutPlaying(*layer, 0, int(std::min<uint64_t>(width, frames)));
}

// ---- a resynthesised playback ----

int CDocumentPlayback::ResynthesisMethod()
{
    const IAlignPlaybackLink* align = Link<IAlignPlaybackLink>();
    return align ? align->ResynthesisMethod() : 0;
}

void CDocumentPlayback::EnableResynthesisMethods(bool enable)
{
    if (IAlignPlaybackLink* align = Link<IAlignPlaybackLink>())
        align->EnableMethodButtons(enable);
}

void CDocumentPlayback::SynthesisCurvesWritten(const SYNTHESISCURVES& curves)
{
    // The Synthesis page keeps each document's curves; the pane draws them from there.
    ISynthePageLink* synthe = Link<ISynthePageLink>();
    if (!synthe || !m_doc)
        return;
    synthe->SetSynthesisCurves(*m_doc, curves);
    if (CQuavelonView* view = AnalysisView())
        view->RefreshPane();
}

std::function<std::vector<int32_t>(uint32_t, uint32_t, uint32_t)> CDocumentPlayback::FollowedFZero()
{
    CQuavelonView* pane = m_doc ? AnalysisView() : nullptr;
    return pane ? pane->FrameFZeroSource() : nullptr;
}

bool CDocumentPlayback::PeriodMarksLocked()
{
    const ILensPageLink* lens = Link<ILensPageLink>();
    return lens && lens->PeriodMarksLocked();
}

bool CDocumentPlayback::TextTrackingOn()
{
    const IAlignPlaybackLink* align = Link<IAlignPlaybackLink>();
    return align && align->TextTrackingOn();
}

void CDocumentPlayback::ResetTextTracking()
{
    if (IAlignPlaybackLink* align = Link<IAlignPlaybackLink>())
        align->ResetTextTracking();
}

void CDocumentPlayback::TrackPlaybackInText(int64_t position)
{
    if (IAlignPlaybackLink* align = Link<IAlignPlaybackLink>())
        align->TrackPlaybackInText(position);
}

void CDocumentPlayback::GreyTextItemsFrom(int64_t sample)
{
    if (CQuavelonView* view = AnalysisView()) {
        if (view->m_nTextItemsGreyFrom == sample)
            return;
        view->m_nTextItemsGreyFrom = sample;
        view->update();
    }
}

bool CDocumentPlayback::VideoSoundAudible() const
{
    // The video's own sound is heard while the media page leaves it audible, a video is shown and
    // the document's sound is the loaded video's section.
    const CPageAvi* video = VideoPage();
    const CMediaLoader& loader = CMediaLoader::Instance();
    return video && m_doc && video->VideoSound() == 1 && !video->SoundOnly() && video->VideoView() &&
           video->VideoView()->HasMedia() && loader.HasVideo() && !loader.LoadedMediaPath().isEmpty() &&
           m_doc->m_strSoundPath == loader.LoadedMediaPath() && m_doc->m_audio.m_nSampleRate != 0;
}

bool CDocumentPlayback::VideoSoundtrackFormat(SoundtrackFormat& format)
{
    if (!VideoSoundAudible())
        return false;
    // The track's own rate, channels and sample width, probed once per media file: 8, 16 or 24 bits
    // as the track holds them, a float or 32-bit track as 32-bit samples. The output device takes
    // one or two channels: a track of more is heard as two.
    const QString path = CMediaLoader::Instance().LoadedMediaPath();
    if (path != m_strProbedMedia) {
        m_probedFormat = {};
        qv::MediaDecoder decoder;
        if (decoder.Open(path)) {
            const qv::MediaStreamInfo audio = decoder.Audio();
            m_probedFormat.rate = audio.rate;
            m_probedFormat.channels = std::clamp<uint32_t>(audio.channels, 1, 2);
            m_probedFormat.bits = audio.bits != 0 && audio.bits <= 8 ? 8
                                  : audio.bits <= 16                 ? 16
                                  : audio.bits <= 24                 ? 24
                                                                     : 32;
        }
        m_strProbedMedia = path;
    }
    format = m_probedFormat;
    return true;
}

bool CDocumentPlayback::VideoSoundtrack(uint32_t start, uint32_t end, const SoundtrackFormat& format,
                                        std::vector<uint8_t>& pcm)
{
    if (!VideoSoundAudible() || end <= start || format.rate == 0)
        return false;
    // Positions are the sound's frames: the stretch of the video's time they cover is decoded.
    const CMediaLoader& loader = CMediaLoader::Instance();
    const uint32_t rate = m_doc->m_audio.m_nSampleRate;
    const auto time = [&](uint32_t frame) {
        return loader.SectionStartTime() + int64_t(frame) * qv::kMediaUnitsPerSecond / rate;
    };
    return loader.DecodeOwnSound(time(start), time(end), {format.rate, format.channels, format.bits}, pcm);
}

void CDocumentPlayback::RunVideo()
{
    // The video shows its pictures; what is heard is the resynthesis, not the video's own sound.
    if (CPageAvi* video = VideoPage()) {
        video->SetVideoSound(0);
        video->RunVideo();
    }
}

// ---- the live display of a recording ----

void CDocumentPlayback::BeginLiveDisplay(uint32_t screenStart, uint32_t screenFrames)
{
    FlushLiveDisplay(true);
    m_nLiveDrawn = m_nLivePending = screenStart;
    // A range is drawn in place: both panes keep the range they show.
    const bool inPlace = m_engine->LiveInPlace();
    if (CWaveView* layer = inPlace ? nullptr : LayerView()) {
        // The strip shows one screen, whatever part of it holds sound yet.
        layer->m_nFirstSample = screenStart;
        layer->m_nShownWidth = std::max<uint32_t>(screenFrames, 1);
        layer->m_nShownBegin = screenStart;
        layer->m_nShownEnd = screenStart + screenFrames;
        layer->DrawWaveAxis();
        // The time band under the strip follows the new screen.
        layer->update();
    }
    if (CQuavelonView* view = AnalysisView()) {
        if (!m_liveDisplay) {
            m_liveDisplay = new CLiveDisplay(view, m_doc->m_audio, inPlace);
            // The take's spectrogram is the one chosen on the Record page; the pane's own mode comes
            // back when the take ends.
            if (m_nPaneSpectroMode < 0)
                m_nPaneSpectroMode = view->SpectroMode;
            view->SpectroMode = PaneSpectroModeOfLiveChoice(m_engine->m_nLiveSpectroMode);
            // Its spectrum frames have the length of the Record page's bandwidth.
            CAudioBuffer& audio = m_doc->m_audio;
            if (m_nSavedSpectrumSize == 0) {
                m_nSavedSpectrumSize = audio.m_nSpectrumSize;
                m_nSavedSpectrumSizeLog2 = audio.m_nSpectrumSizeLog2;
            }
            const uint32_t length = std::clamp<uint32_t>(m_engine->m_nLiveFrameLength, 32, 4096);
            audio.m_nSpectrumSizeLog2 = uint32_t(std::bit_width(length) - 1);
            audio.m_nSpectrumSize = 1u << audio.m_nSpectrumSizeLog2;
        }
        const CPlaybackEngine& engine = *m_engine;
        const bool scrolling = engine.LiveScrolling(), replay = engine.LiveReplayInPlace();
        const CLiveDisplay::Shown shown{engine.m_bLiveWave, engine.m_bLiveFZero && !scrolling && !replay,
                                        engine.m_bLiveIntensity && !scrolling, engine.m_bLiveCursor,
                                        engine.m_bLiveFZero && replay};
        if (m_liveDisplay->InPlace())
            m_liveDisplay->BeginInPlace(screenStart, !replay, shown);
        else
            m_liveDisplay->BeginScreen(screenStart, screenFrames, shown);
    }
}

CLiveDisplay* CDocumentPlayback::LiveDisplay() const
{
    return m_liveDisplay.data();
}

void CDocumentPlayback::DrawLiveRange(uint32_t from, uint32_t to)
{
    if (m_nLivePending < from || m_nLiveDrawn > from)
        m_nLiveDrawn = from;
    m_nLivePending = std::max(m_nLivePending, to);
    if (m_liveDisplay) {
        m_liveDisplay->Advance(to);
        // A replay in place draws the Fo step it has reached.
        if (m_engine->LiveReplayInPlace() && m_engine->m_bLiveFZero)
            m_liveDisplay->DrawLiveFZeroStep(from, to, m_liveDisplay->NewestFZero());
    }
    FlushLiveDisplay(false);
}

void CDocumentPlayback::FlushLiveDisplay(bool force)
{
    if (m_nLivePending <= m_nLiveDrawn)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!force && now - m_nLastLiveDraw < 100)
        return;
    m_nLastLiveDraw = now;
    m_doc->m_audio.NoteSamplesChanged();
    if (CWaveView* layer = LayerView())
        layer->DrawWaveRange(int(std::min<uint32_t>(m_nLiveDrawn, INT32_MAX)),
                             int(std::min<uint32_t>(m_nLivePending, INT32_MAX)), 0);
    // The live layer paints its own new columns.
    if (CQuavelonView* view = AnalysisView(); view && !m_liveDisplay)
        view->update();
    m_nLiveDrawn = m_nLivePending;
}

void CDocumentPlayback::ShowElapsedTime(uint64_t samples)
{
    if (CPageRecord* page = RecordPage())
        page->ShowElapsedTime(samples);
}

void CDocumentPlayback::UpdateLevelMeters(const uint8_t* data, uint32_t bytes)
{
    if (CPageRecord* page = RecordPage())
        page->UpdateLevelMeters(data, bytes);
}

void CDocumentPlayback::EndLiveDisplay()
{
    FlushLiveDisplay(true);
    if (CPageRecord* page = RecordPage()) {
        page->SetLiveMeters(false);
        page->SetLevelMeters(0, 0);
    }
    if (m_liveDisplay) {
        m_liveDisplay->Finish();
        delete m_liveDisplay.data();
    }
    m_doc->m_audio.NoteSamplesChanged();
    if (CWaveView* layer = LayerView())
        layer->InvalidateWaveStrip();
    if (CQuavelonView* view = AnalysisView()) {
        if (m_nPaneSpectroMode >= 0)
            view->SpectroMode = m_nPaneSpectroMode;
        view->RefreshPane();
    }
    m_nPaneSpectroMode = -1;
    if (m_nSavedSpectrumSize != 0) {
        m_doc->m_audio.m_nSpectrumSize = m_nSavedSpectrumSize;
        m_doc->m_audio.m_nSpectrumSizeLog2 = m_nSavedSpectrumSizeLog2;
        m_nSavedSpectrumSize = m_nSavedSpectrumSizeLog2 = 0;
    }
}

bool CDocumentPlayback::IsCursorOverLabelDlg()
{
    const ILabelEditorLink* editors = Link<ILabelEditorLink>();
    return editors && editors->CursorOverLabelEditor(LayerView());
}

void CDocumentPlayback::SetLabelDlgPlaying(bool continueForm)
{
    if (ILabelEditorLink* editors = Link<ILabelEditorLink>())
        editors->SetLabelEditorPlaying(LayerView(), continueForm);
}

namespace {
// The documents' playback as the panes reach it (IPlaybackLink), offered for the program's lifetime.
class CPlaybackLink final : public IPlaybackLink {
public:
    void PlayRange(CQuavelonDoc* doc, uint32_t start, uint32_t end) override
    {
        if (CDocumentPlayback* playback = CDocumentPlayback::For(doc))
            playback->PlayRange(start, end);
    }
    void PlayFromShownStart(CQuavelonDoc* doc) override
    {
        if (CDocumentPlayback* playback = CDocumentPlayback::For(doc))
            playback->PlayFromShownStart();
    }
    void Stop(CQuavelonDoc* doc) override { CDocumentPlayback::Stop(doc); }
    void FollowVideo(int64_t sample, uint32_t rate) override { CVideoView::FollowPlayback(sample, rate); }
};

CPlaybackLink s_playbackLink;
CLinkOffer<IPlaybackLink> s_playbackLinkOffer{&s_playbackLink};
} // namespace
