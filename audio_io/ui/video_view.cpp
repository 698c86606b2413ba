/*
 * Shows the video frame that belongs to a sound sample, scaled into a black window. Opening a file
 * stores a frame reader and the section's start time; playback then passes sample positions to the
 * views in a shared list. Each position becomes a media time, the reader supplies the frame, and
 * painting draws the kept copy.
 */
#include "audio_io/ui/video_view.h"

#include <QList>
#include <QPainter>
#include <QPointer>

#include "platform/media_decoder.h"

namespace {
QList<QPointer<CVideoView>>& Views()
{
    static QList<QPointer<CVideoView>> views;
    return views;
}
} // namespace

CVideoView::CVideoView(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Quavelux Multimedia"));
    setMinimumSize(160, 100);
    resize(200, 160);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
    Views().append(this);
}

CVideoView::~CVideoView()
{
    Views().removeAll(QPointer<CVideoView>(this));
}

bool CVideoView::OpenMedia(const QString& path, int64_t sectionStart)
{
    CloseMedia();
    auto reader = std::make_unique<qv::VideoFrameReader>();
    if (!reader->Open(path))
        return false;
    m_reader = std::move(reader);
    m_nSectionStart = sectionStart;
    // Sample 0 gives the section start at whatever rate; the 1 is there because a rate of 0 would
    // return early.
    ShowSample(0, 1);
    return true;
}

void CVideoView::CloseMedia()
{
    m_reader.reset();
    m_image = QImage();
    m_nFrameTime = -1;
    update();
}

bool CVideoView::HasMedia() const
{
    return m_reader != nullptr;
}

int64_t CVideoView::Duration() const
{
    return m_reader ? m_reader->Duration() : 0;
}

int64_t CVideoView::SampleTime(int64_t sample, uint32_t rate) const
{
    // Multiplying before dividing keeps fractions of a second: sample 22050 at 44100 Hz adds
    // 5,000,000 units, not 0.
    return rate == 0 ? m_nSectionStart : m_nSectionStart + sample * qv::kMediaUnitsPerSecond / rate;
}

QRect CVideoView::FitOverPane(const QRect& pane)
{
    int width = pane.width();
    const int available = pane.height();
    int height = static_cast<int>(width * 0.625);
    // An 800 x 400 pane would need a height of 500, so the result becomes 640 x 400.
    if (height > available) {
        height = available;
        width = static_cast<int>(available / 0.625);
    }
    return QRect(pane.topLeft(), QSize(width, height));
}

void CVideoView::ShowSample(int64_t sample, uint32_t rate)
{
    if (!m_reader || rate == 0 || sample < 0)
        return;
    const int64_t t = SampleTime(sample, rate);
    qv::VideoFrame frame;
    if (!m_reader->FrameAt(t, frame))
        return;
    // Successive samples often fall within one frame, which needs no new repaint or signal.
    if (frame.time == m_nFrameTime && !m_image.isNull())
        return;
    m_nFrameTime = frame.time;
    // The QImage only borrows the pixels of the local frame, so the deep copy must outlive it.
    m_image = QImage(reinterpret_cast<const uchar*>(frame.pixels.data()), frame.width, frame.height,
                     frame.width * 4, QImage::Format_RGB32)
                  .copy();
    update();
    emit frameShown(m_nFrameTime);
}

void CVideoView::FollowPlayback(int64_t sample, uint32_t rate)
{
    for (const QPointer<CVideoView>& view : Views())
        if (view && view->HasMedia())
            view->ShowSample(sample, rate);
}

void CVideoView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    const QSize size = m_image.size().scaled(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.drawImage(target, m_image);
}
