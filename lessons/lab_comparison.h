#pragma once
// The measures by which the language lab compares a student's utterance with the teacher's model:
// one SEGMENT of measures per model highlight, feature vectors of 14 cepstrum-like coefficients from
// 20 triangular bands of the LPC spectrum, the spectral change curve of a selection, the banded
// frame distance and the greedy alignment of the model's frames with the student's.
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "annotation/highlight.h"
#include "lessons/audio_buffer_lessons.h"

inline constexpr int kLabBandCount = 20;
inline constexpr int kLabCepstrumCount = 14;

// The measures of one model segment (the keys of the teaching file).
struct SEGMENT {
    int32_t FirstReferenceIndex = 0;
    int32_t LastReferenceIndex = 0;
    int32_t StartIndex = 0;
    int32_t EndIndex = 0;
    int32_t PercentVoicing = 0;
    int32_t NbZero = 0;
    int32_t StopIndex = 0;
    int32_t MaxChange = 0;
    int32_t Intensity = 0;
    std::array<int32_t, kLabBandCount> Spectro{};
    bool operator==(const SEGMENT&) const = default;
};

// The feature vector of one analysis frame.
struct LABVECTOR {
    int32_t position = 0;       // start sample of the frame
    int32_t value = 0;          // spectral change: distance to the next frame; else 0
    std::vector<double> values; // 14 coefficients (item vectors) or 20 band values (spectral change)
    int32_t intensity = 0;      // frame intensity in dB (spectral change vectors), else 0
};

// The measures of one analysis frame that MeasureSegment reads (the frame engine's records).
struct LABFRAME {
    int32_t fo = 0;
    int32_t zeroCrossings = 0;
    int32_t intensity = 0;
    std::vector<int16_t> spectrum; // dB values of bins 0..N/2-1; empty when the frame has none
};

// The tilt added to bin j of an N-point frame at rate: 0 up to 1000 Hz, then
// trunc(4.949999999999999 x log10(f / 100)).
int SpectralTilt(uint32_t rate, int j, int N);

// Weighted sum of an N-point spectrum (bin i at i x 2R / N Hz) over a triangular band; 0 when the
// band's upper edge reaches the last bin.
int BandEnergy(std::span<const int16_t> spectrum, int N, uint32_t rate, const LABBAND& band);
// The 20 band values of a spectrum, less their integer mean, plus 200.
std::array<int, kLabBandCount> ComputeFrameBands(std::span<const int16_t> spectrum, int N, uint32_t rate);
// The 14 coefficients of 20 band values.
std::array<double, kLabCepstrumCount> ComputeFrameCepstrum(const std::array<int, kLabBandCount>& bands);

// The LPC spectrum (order 10, Hamming window) of N samples: N/2 dB values, value i at i x 2R / N Hz.
std::vector<int16_t> LpcFrameSpectrum(std::span<const double> frame, uint32_t rate);
// The dB spectrum (N/2 values, bin i at i x R / N Hz) and intensity of N samples.
std::vector<int16_t> DftFrameSpectrum(std::span<const double> frame, int& intensity);

// Mono samples as doubles (16-bit scale) from interleaved frames of 1, 2 or 4 bytes; the first channel.
std::vector<double> MonoSamples(std::span<const uint8_t> bytes, uint32_t bytesPerSample, uint32_t channels);

// Item vectors of frames [begin / H, end / H) with N = 128 and H = 64: 14 coefficients each.
std::vector<LABVECTOR> ComputeItemFrameVectors(std::span<const double> samples, uint32_t rate, int64_t begin,
                                               int64_t end);
// Spectral change vectors of the selection (N = 256, H = 64): 20 tilted band values and the frame
// intensity; then each vector's value is its distance to the next (0 below 10 dB) and its position
// start + H (k + 1).
std::vector<LABVECTOR> ComputeSpectralChangeCurve(std::span<const double> samples, uint32_t rate,
                                                  int64_t begin, int64_t end);

// Euclidean distance of the first 14 values of vectors k and l (int); -1 when either is outside.
int FrameVectorDistance(const std::vector<LABVECTOR>& vectors, int k, int l);
// Banded distance of model frame r and student frame q; 100000 outside the arrays or the band.
int FrameDistance(const std::vector<LABVECTOR>& model, const std::vector<LABVECTOR>& student, int r, int q);
// Greedy alignment: one student frame per model frame in path; returns the total distance.
int64_t AlignModelStudent(const std::vector<LABVECTOR>& model, const std::vector<LABVECTOR>& student,
                          std::vector<uint32_t>& path);

// Measures of frames [s, e) (frames of N samples; the spectrum of each gets the tilt).
SEGMENT MeasureSegment(std::span<const LABFRAME> frames, int s, int e, int N, uint32_t rate);
// One SEGMENT per highlight over samples [a, b) with frame step H.
std::vector<SEGMENT> BuildModelSegments(std::span<const LABFRAME> frames,
                                        const std::vector<HIGHLIGHT>& highlights, int64_t a, int64_t b, int H,
                                        int N, uint32_t rate);
// One highlight per segment (StartIndex x H .. EndIndex x H, SpectroColor 0x80FFFF, SpectroOn 1).
std::vector<HIGHLIGHT> SegmentsAsHighlights(const std::vector<SEGMENT>& segments, int H);

// The teaching file's text (CR LF line ends).
QString BuildTeachingFileText(const std::vector<SEGMENT>& segments, const QString& textFileName,
                              const QDateTime& when);
// Writes text as UTF-16LE without byte-order mark, through a temporary file. False with the reason.
bool WriteTeachingFile(const QString& path, const QString& text, QString& error);
