#include "audio_io/ui/page_avi.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <memory>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>

#include "app/media_loading.h"
#include "app/time_format.h"
#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "audio_io/ui/document_playback.h"
#include "audio_io/ui/video_view.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "platform/long_operation.h"
#include "platform/media_decoder.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/wave_device.h"
#include "platform/zeroed_memory.h"

namespace {

const QString kMediaFilter = QStringLiteral(
    "Media Files (All types)|*.wav; *.snd; *.flac; *.flv; *.ogg; *.m4a; *.au; *.ts; *.aiff; *.aif; *.mpeg; "
    "*.mpg; *.m1v; *.mp2; *.mpa; *.asf; *.wma; *.mp3; *.mp4; *.webm; *.dvf; *.mov; *.avi; *.mod; *.wmv|All "
    "Files (*.*)|*.*||");
const QString kConvertFilter = QStringLiteral(
    "Media Files (All types)|*.wav; *.snd; *.flac; *.flv; *.ogg; *.au; *.ts; *.aiff; *.aif; *.mpeg; *.mpg; "
    "*.m1v; *.mp2; *.mpa; *.asf; *.wma; *.mp3; *.mp4; *.webm; *.dvf; *.mov; *.avi; *.mod; *.wmv|All Files "
    "(*.*)|*.*||");

QString Duration(uint32_t seconds)
{
    return CQuavelonDocFormats::FormatDuration(seconds, false);
}

} // namespace

CPageAvi::CPageAvi(QWidget* parent)
    : CSetupPage(PAGE_AVI, QStringLiteral("Media"), QStringLiteral("media"), QStringLiteral(""), parent)
{
    // The video window is a top-level window of its own; it exists as long as the page.
    m_video = new CVideoView(this);
    m_video->setWindowFlag(Qt::Window, true);
    m_video->hide();
    connect(&CMediaLoader::Instance(), &CMediaLoader::MediaLoaded, this, &CPageAvi::OnMediaLoaded);
    connect(&CMediaLoader::Instance(), &CMediaLoader::NewSoundOpening, this, [this] { m_nVideoSound = 1; });
    // The window comes back where the user left it.
    const QString section = QStringLiteral("Screen");
    m_nVideoLeft = qv::Profile::GetInt(section, QStringLiteral("AviLeftPos"), 0);
    m_nVideoTop = qv::Profile::GetInt(section, QStringLiteral("AviTopPos"), 0);
    m_nVideoWidth = qv::Profile::GetInt(section, QStringLiteral("AviWidth"), 200);
    m_nVideoHeight = qv::Profile::GetInt(section, QStringLiteral("AviHeight"), 160);
    m_video->setGeometry(VideoPlacement());
    m_freePlace = VideoPlacement();
}

CPageAvi::~CPageAvi()
{
    SaveVideoPlacement();
}

void CPageAvi::SaveVideoPlacement() const
{
    const QString section = QStringLiteral("Screen");
    qv::Profile::WriteInt(section, QStringLiteral("AviLeftPos"), m_nVideoLeft);
    qv::Profile::WriteInt(section, QStringLiteral("AviTopPos"), m_nVideoTop);
    qv::Profile::WriteInt(section, QStringLiteral("AviWidth"), m_nVideoWidth);
    qv::Profile::WriteInt(section, QStringLiteral("AviHeight"), m_nVideoHeight);
}

void CPageAvi::PlaceVideoWindow(bool fit)
{
    if (!m_video)
        return;
    QRect place = m_video->geometry();
    // A window that is not where the last fit put it stands where the user wants it.
    if (m_fittedPlace.isEmpty() || place != m_fittedPlace)
        m_freePlace = place;
    m_fittedPlace = QRect();
    if (fit) {
        if (CQuavelonView* pane = GetActiveAnalysisView()) {
            place = CVideoView::FitOverPane(QRect(pane->mapToGlobal(QPoint(0, 0)), pane->size()));
            m_fittedPlace = place;
        }
    }
    m_nVideoLeft = place.left();
    m_nVideoTop = place.top();
    m_nVideoWidth = place.width();
    m_nVideoHeight = place.height();
    m_video->setGeometry(place);
    SaveVideoPlacement();
}

void CPageAvi::SetAlignVideo(bool align)
{
    m_bAlignVideo = align;
    if (align || !m_video || m_fittedPlace.isEmpty() || m_video->geometry() != m_fittedPlace ||
        m_freePlace.isEmpty())
        return;
    m_fittedPlace = QRect();
    m_video->setGeometry(m_freePlace);
    PlaceVideoWindow(false);
}

void CPageAvi::SetSection(uint32_t begin, uint32_t end)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    const uint32_t rate = doc ? doc->m_audio.m_nSampleRate : 0;
    m_nSectionBegin = begin;
    m_nSectionStart = m_video->SampleTime(begin, rate);
    m_nSectionStop = m_video->SampleTime(end, rate);
}

void CPageAvi::SetSoundOnlyChosen(bool on)
{
    m_bSoundOnlyChosen = on;
    if (on) {
        m_nSoundOnly = 1;
        if (m_video)
            m_video->hide();
    }
}

bool CPageAvi::PlayVideoSegment(uint32_t begin, uint32_t end, double speed)
{
    if (std::abs(speed - 1.0) > 0.1) {
        m_nVideoSound = 0;
    } else {
        static const QStringList kSoundOnly = {"wav", "snd", "flac", "au", "aiff", "aif", "wma", "mp3"};
        const QString path = CMediaLoader::Instance().m_strMediaPath;
        const QString extension = path.mid(path.lastIndexOf(u'.') + 1);
        m_nSoundOnly = m_bSoundOnlyChosen || path.isEmpty() ||
                       (path.contains(u'.') && kSoundOnly.contains(extension, Qt::CaseInsensitive));
    }
    // The video window never plays a sound of its own: sound-only media leave the flag muted.
    if (m_nSoundOnly)
        m_nVideoSound = 0;
    if (!m_video)
        return true;
    SetSection(begin, end);
    if (!m_video->HasMedia() || m_nSoundOnly) {
        m_video->hide();
        return true;
    }
    PlaceVideoWindow(m_bAlignVideo);
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    m_video->ShowSample(begin, doc ? doc->m_audio.m_nSampleRate : 0);
    RunVideo();
    return true;
}

void CPageAvi::RunVideo()
{
    if (!m_video || !m_video->HasMedia())
        return;
    QRect place = m_video->geometry();
    place.moveLeft(place.left() + (m_nNudgeToggle == 1 ? 1 : -1));
    m_nNudgeToggle = m_nNudgeToggle == 1 ? 0 : 1;
    m_video->setGeometry(place);
    if (CMediaLoader::Instance().m_strMediaPath.isEmpty() || m_nSoundOnly) {
        m_video->hide();
        return;
    }
    m_video->show();
    m_video->raise();
}

bool CPageAvi::SetMediaSection()
{
    const CMediaLoader& loader = CMediaLoader::Instance();
    const MediaSection& section = loader.m_section;
    if (section.duration == 0)
        return false;
    m_nVideoSound = 0;
    m_nSectionStart = int64_t(section.start) * qv::kMediaUnitsPerSecond;
    m_nSectionStop = m_nSectionStart + int64_t(section.duration) * qv::kMediaUnitsPerSecond;
    if (loader.MediaDuration() > 0)
        m_nSectionStop = std::min(m_nSectionStop, loader.MediaDuration());
    UpdateControls();
    return true;
}

bool CPageAvi::ReloadCurrentSoundFile()
{
    CMainFrame* frame = GetMainFrame();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!frame || !doc)
        return false;
    // The sound of the window in front: the main frame's name is that of the sound opened last,
    // which may be another window's.
    const CSplitFrame* split = GetActiveSplitFrame();
    const QString path =
        split && !split->m_strSoundFileName.isEmpty() ? split->m_strSoundFileName : frame->m_strSoundFileName;
    if (path.isEmpty())
        return false;
    // The sound comes back in the output format chosen on this page, whatever the file holds.
    CMediaLoader& loader = CMediaLoader::Instance();
    const bool locked = loader.m_bLockFormat;
    loader.m_bLockFormat = true;
    ITransferPageLink* transfer = TransferPageLink();
    const bool loaded = transfer ? transfer->LoadSoundFile(TRUE, path) : doc->OpenMediaSound(path);
    loader.m_bLockFormat = locked;
    UpdateControls();
    if (!loaded)
        return false;
    doc->m_audio.m_contours.clear();
    doc->m_audio.m_textItems.clear();
    if (CWaveView* layer = GetActiveLayerView())
        layer->InvalidateWaveAndTimeScale();
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshPane();
    return true;
}

QString CPageAvi::AskMediaFile() const
{
    return CQuavelonDoc::AskOpenName(QStringLiteral("avi"), kMediaFilter);
}

bool CPageAvi::OpenTrialView(const QString& path)
{
    if (!m_trialView) {
        m_trialView = new CVideoView(this);
        m_trialView->setWindowFlag(Qt::Window, true);
        m_trialView->setWindowTitle(QStringLiteral("Quavelux Multimedia"));
    }
    if (!m_trialView->OpenMedia(path, 0)) {
        qv::QvMessageBox(QStringLiteral("Error: %1 cannot be loaded!").arg(path),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    }
    m_trialView->setGeometry(VideoPlacement());
    m_trialView->show();
    m_trialView->raise();
    return true;
}

void CPageAvi::CloseTrialView()
{
    if (!m_trialView)
        return;
    m_trialView->CloseMedia();
    m_trialView->hide();
}

namespace {

// The trial playback's end: the output device reports on its audio thread that the block was played.
void TrialOutputDone(void*, unsigned message, uintptr_t instance)
{
    if (message == MM_WOM_DONE)
        reinterpret_cast<std::atomic<bool>*>(instance)->store(true);
}

// The sound track of a trial range, decoded block by block into one long play block just ahead of
// the output device: the block's memory is reserved for the whole range but taken only as it is
// written, and given back a second behind the device, so an hour of sound costs a few seconds of it.
class TrialSound {
public:
    ~TrialSound()
    {
        // The device stops before the memory it reads goes.
        m_out.reset();
        qv::FreeZeroed(m_memory, m_nBytes);
    }

    // Opens the file's sound track as 16-bit PCM at its own rate and an output device for it, and
    // reserves the range's memory; false when the file has no sound, the device refuses the format
    // or the memory cannot be had.
    bool Open(const QString& path, int64_t from, int64_t to, uint32_t device)
    {
        if (to <= from || !m_decoder.Open(path))
            return false;
        const qv::MediaStreamInfo audio = m_decoder.Audio();
        m_format.rate = audio.rate;
        m_format.channels = std::clamp<uint32_t>(audio.channels, 1, 2);
        m_format.bits = 16;
        m_nFrameBytes = m_format.channels * 2;
        if (m_format.rate == 0)
            return false;
        // One play block holds at most 4 GB.
        const int64_t frames = std::min<int64_t>(qv::MediaDecoder::SectionFrames(from, to, m_format.rate),
                                                 UINT32_MAX / m_nFrameBytes);
        if (frames <= 0)
            return false;
        m_nBytes = size_t(frames) * m_nFrameBytes;
        m_memory = qv::AllocateZeroed(m_nBytes);
        if (!m_memory.data)
            return false;
        WAVEFORMATEX wfx{};
        wfx.wFormatTag = WAVE_FORMAT_PCM;
        wfx.nChannels = uint16_t(m_format.channels);
        wfx.nSamplesPerSec = m_format.rate;
        wfx.wBitsPerSample = 16;
        wfx.nBlockAlign = uint16_t(m_nFrameBytes);
        wfx.nAvgBytesPerSec = m_format.rate * wfx.nBlockAlign;
        uint32_t code = 0;
        QString text;
        m_out = qv::WaveOutDevice::Open(device, wfx, &TrialOutputDone, reinterpret_cast<uintptr_t>(&m_played),
                                        &code, &text);
        m_from = from;
        m_to = to;
        return m_out != nullptr;
    }

    // Decodes the range into the play block, starting the device once half a second is ready and
    // keeping the decode at most two seconds ahead of it. `wait` is called while the decode is that
    // far ahead and returns false to stop it (Escape). False when nothing could be played.
    bool Decode(const std::function<bool()>& wait)
    {
        auto* data = static_cast<uint8_t*>(m_memory.data);
        const size_t lead = size_t(m_format.rate / 2) * m_nFrameBytes;
        const size_t ahead = size_t(m_format.rate) * 2 * m_nFrameBytes;
        m_decoder.DecodeSection(
            m_from, m_to, m_format, qv::MonoMix::Both, [&](const uint8_t* block, size_t bytes) {
                bytes = std::min(bytes, m_nBytes - m_nWritten);
                std::memcpy(data + m_nWritten, block, bytes);
                m_nWritten += bytes;
                if (!m_bStarted && m_nWritten >= lead && !Start())
                    return false;
                while (m_bStarted && m_nWritten > size_t(PlayedFrames()) * m_nFrameBytes + ahead)
                    if (!wait())
                        return false;
                return m_nWritten < m_nBytes;
            });
        // The decode ended: the sound ends where it does (a track shorter than the range, Escape).
        m_nEnd = uint32_t(m_nWritten / m_nFrameBytes);
        if (m_nEnd == 0)
            return false;
        return m_bStarted || Start();
    }

    // Frames the device has played; the memory more than a second behind them is given back.
    uint32_t PlayedFrames()
    {
        uint32_t position = 0;
        m_out->GetPosition(position);
        const size_t behind = size_t(m_format.rate) * m_nFrameBytes;
        const size_t played = size_t(position) * m_nFrameBytes;
        if (played > m_nDiscarded + 2 * behind)
            m_nDiscarded = qv::DiscardZeroed(m_memory, m_nDiscarded, played - behind);
        return position;
    }
    // The time being heard (100-ns units of the file); `ended` once the sound has played.
    int64_t Position(bool& ended)
    {
        const uint32_t played = PlayedFrames();
        ended = m_played.load() || played >= m_nEnd;
        return ended ? m_to : m_from + int64_t(played) * qv::kMediaUnitsPerSecond / m_format.rate;
    }
    void Stop() { m_out->Reset(); }

private:
    bool Start()
    {
        m_header.lpData = static_cast<char*>(m_memory.data);
        m_header.dwBufferLength = uint32_t(m_nBytes);
        m_bStarted = m_out->Write(&m_header) == qv::MMSYSERR_NOERROR;
        return m_bStarted;
    }

    qv::MediaDecoder m_decoder;
    qv::PcmFormat m_format;
    uint32_t m_nFrameBytes = 2;
    int64_t m_from = 0;
    int64_t m_to = 0;
    uint32_t m_nEnd = UINT32_MAX; // the frames decoded, once the decode has ended
    qv::ZeroedMemory m_memory;
    size_t m_nBytes = 0;
    size_t m_nWritten = 0;
    size_t m_nDiscarded = 0;
    bool m_bStarted = false;
    std::atomic<bool> m_played{false};
    WAVEHDR m_header{};
    std::unique_ptr<qv::WaveOutDevice> m_out;
};

} // namespace

bool CPageAvi::PlayTrialVideo(const QString& path, int64_t from, int64_t to)
{
    qv::LongOperation operation;
    if (!operation.Started())
        return false;
    // The file's own sound track of the range goes to the output device and the pictures follow
    // the device's position; a file without sound (or a device that cannot take it) shows its
    // pictures on the wall clock.
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    auto sound = std::make_unique<TrialSound>();
    if (!sound->Open(path, from, to, doc ? doc->m_audio.m_nOutputDevice : 0))
        sound.reset();
    QElapsedTimer clock;
    bool escaped = false;
    // One pass: the picture of the time being heard; false once the range has played or Escape has
    // stopped sound and pictures together.
    const auto pass = [&]() {
        bool ended = false;
        int64_t t = 0;
        if (sound) {
            t = sound->Position(ended);
        } else {
            // The window's file starts at time 0: a "sample" at 10,000,000 Hz is a time in 100-ns units.
            t = from + clock.nsecsElapsed() / 100;
            ended = t >= to;
        }
        m_trialView->ShowSample(std::min(t, to), uint32_t(qv::kMediaUnitsPerSecond));
        if (ended)
            return false;
        if (operation.Pump()) {
            if (sound)
                sound->Stop();
            escaped = true;
            return false;
        }
        QThread::msleep(5);
        return true;
    };
    if (sound && !sound->Decode(pass) && !escaped)
        sound.reset();
    clock.start();
    while (!escaped && pass()) {
    }
    return !escaped;
}

bool CPageAvi::OnStartButton()
{
    const QString path = AskMediaFile();
    if (path.isEmpty() || !OpenTrialView(path))
        return false;
    const int64_t duration = m_trialView->Duration();
    PlayTrialVideo(path, 0, duration > 0 ? duration : int64_t(m_nTestHoldMs) * 10'000);
    CloseTrialView();
    return true;
}

bool CPageAvi::OnTestButton()
{
    const QString path = AskMediaFile();
    if (path.isEmpty() || !OpenTrialView(path))
        return false;
    const int64_t duration = m_trialView->Duration();
    if (duration > 0) {
        PlayTrialVideo(path, duration / 10, duration * 11 / 100);
        m_trialView->ShowSample(duration / 10, uint32_t(qv::kMediaUnitsPerSecond));
    } else {
        PlayTrialVideo(path, 0, int64_t(m_nTestHoldMs) * 10'000);
    }
    // The frame stays until Escape, the window is closed or the hold time passed.
    {
        qv::LongOperation operation;
        QElapsedTimer clock;
        clock.start();
        while (operation.Started() && m_trialView->isVisible() && clock.elapsed() < m_nTestHoldMs &&
               !operation.Pump())
            QThread::msleep(10);
    }
    CloseTrialView();
    return true;
}

bool CPageAvi::OnEssaiButton()
{
    const QString path = AskMediaFile();
    if (path.isEmpty())
        return false;
    qv::MediaDecoder probe;
    QString error;
    if (!probe.Open(path, &error)) {
        qv::QvMessageBox(QStringLiteral("Error: %1 cannot be loaded!\n%2").arg(path, error),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    }
    const qv::MediaStreamInfo audio = probe.Audio();
    if (m_labelFormatIn)
        m_labelFormatIn->setText(MediaFormatText(audio.rate, audio.channels, audio.bits));
    if (CWaveView* layer = GetActiveLayerView())
        layer->InvalidateWaveAndTimeScale();
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshPane();
    return true;
}

bool CPageAvi::SeekVideoToPosition(uint32_t begin, uint32_t end, double speed)
{
    if (!m_video || !m_video->HasMedia())
        return false;
    Q_UNUSED(speed);
    PlaceVideoWindow(m_bAlignVideo);
    SetSection(begin, end);
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    m_video->ShowSample(begin, doc ? doc->m_audio.m_nSampleRate : 0);
    m_video->show();
    m_video->raise();
    return true;
}

void CPageAvi::StopVideo()
{
    if (!m_video || !m_video->HasMedia() || CMediaLoader::Instance().m_strMediaPath.isEmpty())
        return;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    m_video->ShowSample(m_nSectionBegin, doc ? doc->m_audio.m_nSampleRate : 0);
    // Where the user left the window is where it stays (unless it is fitted over the pane).
    PlaceVideoWindow(m_bAlignVideo);
}

void CPageAvi::OnInitDialog()
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    m_labelFile = new QLabel(this);
    m_labelFile->setObjectName(QStringLiteral("IDC_1876"));
    grid->addWidget(m_labelFile, row++, 0, 1, 3);

    grid->addWidget(new QLabel(QStringLiteral("Format in"), this), row, 0);
    m_labelFormatIn = new QLabel(this);
    grid->addWidget(m_labelFormatIn, row++, 1, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("Format out"), this), row, 0);
    m_comboFormatOut = new QComboBox(this);
    for (int entry = 0; entry < 28; ++entry) {
        qv::PcmFormat f;
        MediaFormatOfEntry(entry, f);
        m_comboFormatOut->addItem(MediaFormatText(f.rate, f.channels, f.bits));
    }
    grid->addWidget(m_comboFormatOut, row++, 1, 1, 2);
    connect(m_comboFormatOut, qOverload<int>(&QComboBox::activated), this, &CPageAvi::OnOutputFormatChosen);

    m_checkLock = new QCheckBox(QStringLiteral("Lock fmt"), this);
    m_checkStereo = new QCheckBox(QStringLiteral("Stereo mode"), this);
    m_comboMonoMix = new QComboBox(this);
    m_comboMonoMix->addItems({QStringLiteral("Both"), QStringLiteral("Left"), QStringLiteral("Right")});
    grid->addWidget(m_checkLock, row, 0);
    grid->addWidget(m_checkStereo, row, 1);
    grid->addWidget(m_comboMonoMix, row++, 2);
    CMediaLoader& loader = CMediaLoader::Instance();
    connect(m_checkLock, &QCheckBox::toggled, this, [&loader](bool on) { loader.m_bLockFormat = on; });
    connect(m_checkStereo, &QCheckBox::toggled, this, [&loader](bool on) { loader.m_bStereoMode = on; });
    connect(m_comboMonoMix, qOverload<int>(&QComboBox::activated), this,
            [&loader](int index) { loader.m_monoMix = static_cast<qv::MonoMix>(index); });

    m_labelTotal = new QLabel(this);
    grid->addWidget(m_labelTotal, row++, 0, 1, 3);
    m_sliderStart = new QSlider(Qt::Horizontal, this);
    m_labelStart = new QLabel(this);
    grid->addWidget(m_sliderStart, row, 0, 1, 2);
    grid->addWidget(m_labelStart, row++, 2);
    m_sliderDuration = new QSlider(Qt::Horizontal, this);
    m_labelDuration = new QLabel(this);
    grid->addWidget(m_sliderDuration, row, 0, 1, 2);
    grid->addWidget(m_labelDuration, row++, 2);
    connect(m_sliderStart, &QSlider::sliderMoved, this, &CPageAvi::OnStartMoved);
    connect(m_sliderDuration, &QSlider::sliderMoved, this, &CPageAvi::OnDurationMoved);

    // Three buttons to a row; returns the first.
    const auto addButtons = [&](std::initializer_list<std::pair<QString, std::function<void()>>> buttons) {
        QPushButton* first = nullptr;
        int column = 0;
        for (const auto& [caption, action] : buttons) {
            auto* button = new QPushButton(caption, this);
            grid->addWidget(button, row, column++);
            connect(button, &QPushButton::clicked, this, action);
            first = first ? first : button;
        }
        ++row;
        return first;
    };
    m_buttonSection =
        addButtons({{QStringLiteral("Load section"), [this] { OnLoadSection(); }},
                    {QStringLiteral("Load multimedia"),
                     [this] { OnLoadMultimedia(QApplication::keyboardModifiers() & Qt::ControlModifier); }},
                    {QStringLiteral("Convert folder"), [this] { OnLoadMultimedia(true); }}});
    addButtons({{QStringLiteral("Start"), [this] { OnStartButton(); }},
                {QStringLiteral("Test"), [this] { OnTestButton(); }},
                {QStringLiteral("Essai"), [this] { OnEssaiButton(); }}});

    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    grid->addWidget(m_progress, row++, 0, 1, 3);
    grid->setRowStretch(row, 1);
    loader.m_progress = [page = QPointer<CPageAvi>(this)](int percent) {
        if (page && page->m_progress)
            page->m_progress->setValue(percent);
    };
    UpdateControls();
}

void CPageAvi::UpdateControls()
{
    if (!m_comboFormatOut)
        return;
    const CMediaLoader& loader = CMediaLoader::Instance();
    const bool open = loader.IsOpen();
    m_labelFile->setText(QFileInfo(loader.m_strMediaPath).fileName());
    m_labelFormatIn->setText(
        open ? MediaFormatText(loader.m_input.rate, loader.m_input.channels, loader.m_input.bits)
             : QString());
    m_comboFormatOut->setCurrentIndex(
        MediaFormatEntry(loader.m_output.rate, loader.m_output.channels, loader.m_output.bits));
    m_checkLock->setChecked(loader.m_bLockFormat);
    m_checkStereo->setChecked(loader.m_bStereoMode);
    m_comboMonoMix->setCurrentIndex(static_cast<int>(loader.m_monoMix));
    m_labelTotal->setText(open ? QStringLiteral("Total duration %1").arg(Duration(loader.m_nMediaSeconds))
                               : QString());
    const MediaSection& s = loader.m_section;
    m_sliderStart->setRange(0, static_cast<int>(s.total));
    m_sliderStart->setValue(static_cast<int>(s.start));
    m_sliderDuration->setRange(0, static_cast<int>(s.total));
    m_sliderDuration->setValue(static_cast<int>(s.duration));
    m_labelStart->setText(QStringLiteral("Start at %1").arg(Duration(s.start)));
    m_labelDuration->setText(QStringLiteral("Duration %1").arg(Duration(s.duration)));
    for (QWidget* w : {static_cast<QWidget*>(m_sliderStart), static_cast<QWidget*>(m_sliderDuration),
                       static_cast<QWidget*>(m_buttonSection)})
        w->setEnabled(open);
}

void CPageAvi::OnOutputFormatChosen(int entry)
{
    qv::PcmFormat f;
    if (MediaFormatOfEntry(entry, f))
        CMediaLoader::Instance().m_output = f;
}

void CPageAvi::OnStartMoved(int position)
{
    CMediaLoader::Instance().m_section.MoveStart(static_cast<uint32_t>(std::max(position, 0)));
    UpdateControls();
}

void CPageAvi::OnDurationMoved(int position)
{
    CMediaLoader::Instance().m_section.MoveDuration(static_cast<uint32_t>(std::max(position, 0)));
    UpdateControls();
}

bool CPageAvi::LoadIntoDocument(CQuavelonDoc* doc, bool sectionOnly, const QString& path)
{
    if (!doc)
        return false;
    if (sectionOnly) {
        // The section replaces the sound: its changes are saved or discarded first, or nothing
        // happens.
        if (!doc->AskSaveChanges())
            return false;
        if (!CMediaLoader::Instance().LoadSection(doc->m_audio))
            return false;
        doc->OnSoundLoaded();
        doc->SetModifiedFlag(FALSE);
    } else {
        QString open = path;
        if (!doc->OpenSoundByPath(open))
            return false;
        doc->m_strOpenedSound = path;
        doc->m_strOpenedDataFile =
            QFileInfo(path).path() + u'/' + QFileInfo(path).completeBaseName() + QStringLiteral(".qv2");
    }
    if (CWaveView* layer = GetActiveLayerView()) {
        layer->ClearSelection();
        layer->UpdateHorizontalScroll();
        layer->ScrollToSample(0);
        layer->update();
    }
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshPane();
    return true;
}

bool CPageAvi::OnLoadSection()
{
    const bool ok = LoadIntoDocument(GetActiveQuavelonDoc(), true, QString());
    UpdateControls();
    return ok;
}

bool CPageAvi::OnLoadMultimedia(bool convertFolder)
{
    CMediaLoader& loader = CMediaLoader::Instance();
    // A conversion needs its format before the folder is chosen.
    if (convertFolder && !loader.ConversionFormatLocked())
        return false;
    const QString path = CQuavelonDoc::AskOpenName(QString(), convertFolder ? kConvertFilter : kMediaFilter);
    // A cancelled choice changes nothing: the sound stays.
    if (path.isEmpty())
        return false;
    if (convertFolder) {
        const QFileInfo chosen(path);
        bool stopped = false;
        // A microphone take is opened into the window in front and its shown range played through
        // resynthesis.
        const auto playMic = [](const QString& full) {
            CQuavelonDoc* doc = GetActiveQuavelonDoc();
            if (!doc)
                return false;
            QString path = full;
            if (!doc->OpenSoundByPath(path))
                return false;
            CQuavelonView* view = doc->AnalysisView();
            CDocumentPlayback* playback = CDocumentPlayback::For(doc);
            uint32_t begin = 0, end = 0;
            if (view && playback && view->GetDisplayRange(begin, end) && end > begin)
                playback->PlayWithParameterSegments(begin, end, doc->m_audio.m_nSpeed);
            return true;
        };
        const QStringList written =
            loader.ConvertFolder(chosen.absolutePath(), chosen.suffix(), nullptr, &stopped, playMic);
        // Only a walk that went through the whole folder says so.
        if (!stopped) {
            if (m_labelFile)
                m_labelFile->setText(QStringLiteral("End of conversion"));
            if (m_labelTotal)
                m_labelTotal->setText(QStringLiteral(" "));
        }
        return !written.isEmpty();
    }
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc) {
        CMainFrame* frame = GetMainFrame();
        CSplitFrame* split = frame ? frame->OpenSplitFrame() : nullptr;
        doc = split ? split->GetDocument() : nullptr;
    }
    const bool ok = LoadIntoDocument(doc, false, path);
    // The video window takes its place: over the upper pane when the Play page's "Align MM" is on.
    if (ok)
        PlaceVideoWindow(m_bAlignVideo);
    UpdateControls();
    return ok;
}

void CPageAvi::OnMediaLoaded(const QString& path, bool hasVideo)
{
    UpdateControls();
    if (!m_video)
        return;
    if (path.isEmpty() || !hasVideo) {
        m_video->CloseMedia();
        m_video->hide();
        return;
    }
    if (m_video->OpenMedia(path, CMediaLoader::Instance().SectionStartTime()))
        m_video->show();
}
