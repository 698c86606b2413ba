#pragma once
// The picture of a video, in its own window, in step with the sound: playback reports the sample
// being heard and the window shows the frame of that time. The sound's clock leads; the picture
// follows it, skipping frames when decoding falls behind.
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

namespace qv {
class VideoFrameReader;
}

class CVideoView : public QWidget {
    Q_OBJECT
public:
    explicit CVideoView(QWidget* parent = nullptr);
    ~CVideoView() override;

    // Opens the video of a media file; sectionStart (100-ns units) is the time of the sound's first
    // sample. False when the file has no video.
    bool OpenMedia(const QString& path, int64_t sectionStart);
    void CloseMedia();
    bool HasMedia() const;
    // The open file's duration (100-ns units; 0 when unknown or none).
    int64_t Duration() const;
    // Shows the frame at sample `sample` of a sound at `rate` Hz.
    void ShowSample(int64_t sample, uint32_t rate);
    // The time (100-ns units) of sample `sample` of a sound at `rate` Hz in the media file.
    int64_t SampleTime(int64_t sample, uint32_t rate) const;
    // The time (100-ns units) in the media file of the sound's first sample: the start of the
    // section the sound was loaded from.
    int64_t SectionStart() const { return m_nSectionStart; }

    // The window's place fitted over a pane: the pane's width and 0.625 of it as height, or, when the
    // pane is not that high, the pane's height and the width of that ratio.
    static QRect FitOverPane(const QRect& pane);

    const QImage& CurrentImage() const { return m_image; }
    int64_t CurrentFrameTime() const { return m_nFrameTime; }

    // Every open video view follows the position being played.
    static void FollowPlayback(int64_t sample, uint32_t rate);

signals:
    // A new frame is shown (its time in 100-ns units of the media file).
    void frameShown(qint64 time);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<qv::VideoFrameReader> m_reader;
    int64_t m_nSectionStart = 0;
    int64_t m_nFrameTime = -1;
    QImage m_image;
};
