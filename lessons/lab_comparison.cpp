/*
 * Turns sound into numbers that a model and a student recording can be compared by, and writes
 * segment measurements out as a teaching file. Samples are cut into overlapping frames, each frame
 * becomes a spectrum, and the spectrum becomes either a cepstrum vector or a row of band levels.
 * Alignment walks two such vector lists with a distance that rules out pairs far from the
 * diagonal. Segment measurement works instead on frames analysed beforehand, whose indexes are
 * converted to and from samples by the hop H. The functions keep no state between calls.
 */
#include "lessons/lab_comparison.h"

#include <QLocale>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/lpc.h"
#include "analysis/transforms.h"

namespace {

// Lengths in samples. Frames start kStep apart, so item frames overlap by half and change frames
// by three quarters.
constexpr int kItemFrame = 128;
constexpr int kChangeFrame = 256;
constexpr int kStep = 64;
// Cost of a forbidden pair. AlignModelStudent compares it with real distances as a plain number,
// so it has to stay above them.
constexpr int kFar = 100000;

// Copies n samples from start. Positions before or after the sound read as 0, so callers can take
// frames that run over its end.
std::vector<double> FrameAt(std::span<const double> samples, int64_t start, int n)
{
    std::vector<double> frame(size_t(n), 0.0);
    for (int i = 0; i < n; ++i) {
        const int64_t at = start + i;
        if (at >= 0 && at < int64_t(samples.size()))
            frame[size_t(i)] = samples[size_t(at)];
    }
    return frame;
}

} // namespace

// Level added to bin j to lift the higher frequencies, with bins spaced rate / N Hz. At 16000 Hz
// and N = 256, bin 32 is 2000 Hz and gets 4.95 x log10(20) = 6.44, cut to 6; anything up to 1000
// Hz gets 0.
int SpectralTilt(uint32_t rate, int j, int N)
{
    if (N <= 0)
        return 0;
    const double f = double(rate) * double(j) / double(N);
    if (f <= 1000.0)
        return 0;
    return int(std::trunc(4.949999999999999 * std::log10(f / 100.0)));
}

// Sums the spectrum under one triangle. Bin i stands for i x 2 x rate / N Hz, the spacing
// LpcFrameSpectrum produces, not that of DftFrameSpectrum. With N = 128 and 16000 Hz the bins are
// 250 Hz apart, so the band centred on 200 Hz takes bin 1 with weight (300 - 250) / 100 = 0.5.
int BandEnergy(std::span<const int16_t> spectrum, int N, uint32_t rate, const LABBAND& band)
{
    if (N <= 0 || rate == 0)
        return 0;
    const int M = N / 2;
    const int64_t c = band.Centre;
    const int64_t w = band.HalfWidth;
    const int64_t last = int64_t(N) * (c + w) / (2 * int64_t(rate));
    // A band whose upper edge falls beyond the spectrum counts as 0 rather than being summed in
    // part. The test on w also keeps the weight's divisor above zero.
    if (last >= M || w <= 0)
        return 0;
    double value = 0.0;
    for (int64_t i = std::max<int64_t>(0, int64_t(N) * (c - w) / (2 * int64_t(rate))); i <= last; ++i) {
        const int64_t h = i * 2 * int64_t(rate) / N;
        // The first bin was rounded down and may lie below the band, where its weight would be
        // negative. Bins from half the sample rate upwards carry no signal and are left out too.
        if (h < c - w || h > c + w || h >= int64_t(rate) / 2 || i >= int64_t(spectrum.size()))
            continue;
        const double weight = h < c ? double(h - (c - w)) / double(w) : double((c + w) - h) / double(w);
        value += weight * spectrum[size_t(i)];
    }
    return int(value);
}

std::array<int, kLabBandCount> ComputeFrameBands(std::span<const int16_t> spectrum, int N, uint32_t rate)
{
    std::array<int, kLabBandCount> bands{};
    int sum = 0;
    for (int b = 0; b < kLabBandCount; ++b) {
        bands[size_t(b)] = BandEnergy(spectrum, N, rate, kLanguageLabBands[size_t(b)]);
        sum += bands[size_t(b)];
    }
    // Moves the frame's mean to about 200, so the bands keep their differences but not their
    // common level: with a mean of 100, a band at 110 becomes 210.
    const int mean = sum / kLabBandCount;
    for (int& v : bands)
        v = v - mean + 200;
    return bands;
}

// Cosine transform of the bands. Value 0 is their plain sum times sqrt(0.1), and since
// ComputeFrameBands fixes the mean it hardly differs between frames; the later values describe the
// spectrum's shape.
std::array<double, kLabCepstrumCount> ComputeFrameCepstrum(const std::array<int, kLabBandCount>& bands)
{
    std::array<double, kLabCepstrumCount> c{};
    for (int i = 0; i < kLabCepstrumCount; ++i) {
        double sum = 0.0;
        for (int j = 0; j < kLabBandCount; ++j)
            sum += std::cos((j - 0.5) * i * 3.14159265359 / 20.0) * bands[size_t(j)];
        c[size_t(i)] = std::sqrt(0.1) * sum;
    }
    return c;
}

std::vector<int16_t> LpcFrameSpectrum(std::span<const double> frame, uint32_t rate)
{
    (void)rate;
    const int N = int(frame.size());
    // Works on a copy, because the window is applied in place and the caller's frame must stay as
    // it is.
    std::vector<double> x(frame.begin(), frame.end());
    if (N >= 2)
        ApplyHammingWindow(x.data(), N);
    std::array<double, 10> a{};
    double residual = 0.0;
    std::vector<int16_t> out(size_t(N / 2), 0);
    // When no predictor can be fitted the spectrum stays all zeros at its full length, so callers
    // can index it as usual.
    if (!LpcBurg(x, a, residual))
        return out;
    for (int i = 0; i < N / 2; ++i) {
        const double fraction = 2.0 * i / N; // value i stands for i x 2R / N Hz
        // The fraction is of the sample rate, so from 0.5 on there is nothing to evaluate. For N =
        // 128 that is value 32 onwards; the power 0 is raised to 1e-10 and gives -100 dB.
        const double p = fraction < 0.5 ? LpcPowerAt(fraction, a, residual) : 0.0;
        out[size_t(i)] = int16_t(std::clamp(10.0 * std::log10(std::max(p, 1e-10)), -100.0, 300.0));
    }
    return out;
}

// Direct transform with bins rate / N Hz apart. Its cost grows with the square of the frame
// length, which matters if kChangeFrame is raised.
std::vector<int16_t> DftFrameSpectrum(std::span<const double> frame, int& intensity)
{
    const int N = int(frame.size());
    std::vector<double> x(frame.begin(), frame.end());
    double energy = 0.0;
    for (double v : x)
        energy += v * v;
    // Taken before the window lowers the samples: the mean square in dB, not below 0. A steady
    // amplitude of 100 gives 10 x log10(10000) = 40, and silence gives 0 without taking the
    // logarithm of zero.
    intensity = N > 0 && energy > 0.0 ? std::max(0, int(10.0 * std::log10(energy / N))) : 0;
    if (N >= 2)
        ApplyHammingWindow(x.data(), N);
    std::vector<int16_t> out(size_t(N / 2), 0);
    for (int k = 0; k < N / 2; ++k) {
        double re = 0.0;
        double im = 0.0;
        for (int n = 0; n < N; ++n) {
            const double angle = 2.0 * std::numbers::pi * k * n / N;
            re += x[size_t(n)] * std::cos(angle);
            im -= x[size_t(n)] * std::sin(angle);
        }
        const double power = (re * re + im * im) / double(N);
        out[size_t(k)] = int16_t(std::clamp(10.0 * std::log10(std::max(power, 1e-10)), -100.0, 300.0));
    }
    return out;
}

// Reads the first channel of little-endian PCM and brings each width to the 16-bit range: the
// 8-bit byte 192 becomes (192 - 128) x 256 = 16384, and a 32-bit value is divided by 65536. Other
// widths yield zeros, one per frame.
std::vector<double> MonoSamples(std::span<const uint8_t> bytes, uint32_t bytesPerSample, uint32_t channels)
{
    std::vector<double> out;
    const uint32_t frameBytes = bytesPerSample * channels;
    if (frameBytes == 0)
        return out;
    // Rounding down drops an incomplete frame at the end, so the byte reads below stay inside the
    // data.
    const size_t frames = bytes.size() / frameBytes;
    out.resize(frames);
    for (size_t f = 0; f < frames; ++f) {
        const uint8_t* p = bytes.data() + f * frameBytes;
        double v = 0.0;
        if (bytesPerSample == 1)
            v = (double(p[0]) - 128.0) * 256.0;
        else if (bytesPerSample == 2)
            v = double(int16_t(uint16_t(p[0] | (p[1] << 8))));
        else if (bytesPerSample == 4)
            v = double(int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                               (uint32_t(p[3]) << 24))) /
                65536.0;
        out[f] = v;
    }
    return out;
}

// Frames lie on a fixed grid counted from sample 0, not from begin. For begin 100 and end 300 they
// start at 64, 128 and 192, so the first starts before the range and the last reads past its end.
std::vector<LABVECTOR> ComputeItemFrameVectors(std::span<const double> samples, uint32_t rate, int64_t begin,
                                               int64_t end)
{
    std::vector<LABVECTOR> vectors;
    const int64_t s = std::max<int64_t>(0, begin) / kStep;
    const int64_t e = std::max<int64_t>(0, end) / kStep;
    for (int64_t f = s; f < e; ++f) {
        const std::vector<double> frame = FrameAt(samples, f * kStep, kItemFrame);
        const std::vector<int16_t> spectrum = LpcFrameSpectrum(frame, rate);
        const auto cepstrum = ComputeFrameCepstrum(ComputeFrameBands(spectrum, kItemFrame, rate));
        LABVECTOR v;
        v.position = int32_t(f * kStep);
        v.values.assign(cepstrum.begin(), cepstrum.end());
        vectors.push_back(std::move(v));
    }
    return vectors;
}

// First gives each frame its band levels, then sets the value of each frame to its distance from
// the next one, so peaks mark where the sound changes.
std::vector<LABVECTOR> ComputeSpectralChangeCurve(std::span<const double> samples, uint32_t rate,
                                                  int64_t begin, int64_t end)
{
    std::vector<LABVECTOR> vectors;
    const int64_t s = std::max<int64_t>(0, begin) / kStep;
    const int64_t e = std::max<int64_t>(0, end) / kStep;
    // 256 / 40 gives 6. kLabBandCount times this width must fit in the 128 bins of the spectrum,
    // because the summing loop does not check its index.
    constexpr int width = kChangeFrame / 40; // bins of one band
    for (int64_t f = s; f < e; ++f) {
        LABVECTOR v;
        const std::vector<double> frame = FrameAt(samples, f * kStep, kChangeFrame);
        const std::vector<int16_t> spectrum = DftFrameSpectrum(frame, v.intensity);
        v.position = int32_t(f * kStep);
        // Value k is the mean tilted level of the bins of band k.
        for (int k = 0; k < kLabBandCount; ++k) {
            double sum = 0.0;
            for (int j = k * width; j < k * width + width; ++j)
                sum += spectrum[size_t(j)] + SpectralTilt(rate, j, kChangeFrame);
            v.values.push_back(sum / width);
        }
        vectors.push_back(std::move(v));
    }
    // Runs after all vectors exist, since each value needs the following frame. Positions are now
    // counted from begin, so for begin 1000 the first is 1064. The last entry has no successor and
    // keeps its grid position.
    for (size_t k = 0; k + 1 < vectors.size(); ++k) {
        vectors[k].position = int32_t(begin + int64_t(kStep) * int64_t(k + 1));
        // A frame below 10 dB counts as unchanged, so that background noise does not show up as
        // spectral change.
        vectors[k].value = vectors[k].intensity < 10 ? 0 : FrameVectorDistance(vectors, int(k), int(k + 1));
    }
    return vectors;
}

// Euclidean distance over the first kLabCepstrumCount values both vectors have, cut to a whole
// number: differences of 3 and 4 give 5. An index outside the list gives -1, which no real
// distance can be.
int FrameVectorDistance(const std::vector<LABVECTOR>& vectors, int k, int l)
{
    if (k < 0 || l < 0 || k >= int(vectors.size()) || l >= int(vectors.size()))
        return -1;
    const auto& a = vectors[size_t(k)].values;
    const auto& b = vectors[size_t(l)].values;
    double sum = 0.0;
    for (size_t i = 0; i < size_t(kLabCepstrumCount) && i < a.size() && i < b.size(); ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return int(std::sqrt(sum));
}

int FrameDistance(const std::vector<LABVECTOR>& model, const std::vector<LABVECTOR>& student, int r, int q)
{
    const int L = int(model.size());
    const int A = int(student.size());
    if (r < 0 || q < 0 || r >= L || q >= A)
        return kFar;
    // A one-frame model has no slope: its band is centred on the first student frame.
    const double b = L > 1 ? double(A - 1) / double(L - 1) * double(r - 1) : 0.0;
    // Allows a student frame within about half the student's length of the diagonal. With 11 model
    // and 21 student frames, model frame 5 has b = 8 and allows -1 to 19, so student frame 20 is
    // refused.
    if (q < int(b - A / 2 + 1) || q > int(b + A / 2 + 1))
        return kFar;
    const auto& x = model[size_t(r)].values;
    const auto& y = student[size_t(q)].values;
    double sum = 0.0;
    for (size_t i = 0; i < size_t(kLabCepstrumCount) && i < x.size() && i < y.size(); ++i)
        sum += (x[i] - y[i]) * (x[i] - y[i]);
    return int(std::sqrt(sum));
}

// Fills path with one student frame per model frame and returns the summed distance. The choice is
// greedy: each model frame takes the cheapest of three moves and is not reconsidered, so the total
// need not be the lowest possible.
int64_t AlignModelStudent(const std::vector<LABVECTOR>& model, const std::vector<LABVECTOR>& student,
                          std::vector<uint32_t>& path)
{
    const int L = int(model.size());
    const int A = int(student.size());
    path.assign(size_t(L), 0);
    // Too short to walk: frames are paired one to one, held at the last student frame, and the
    // cost is 0.
    if (L <= 2 || A == 0) {
        for (int i = 1; i < L; ++i)
            path[size_t(i)] = uint32_t(std::min(i, std::max(A - 1, 0)));
        return 0;
    }
    const double slope = double(A - 1) / double(L - 1);
    // Lays out the diagonal. The walk starts from entries 0 and 1 and overwrites the later ones
    // before it reads them.
    for (int i = 1; i < L; ++i)
        path[size_t(i)] = uint32_t(int(slope * (i - 1)) + 1);
    int64_t total = 0;
    for (int i = 2; i < L; ++i) {
        const int d = int(path[size_t(i - 1)]);
        // A student frame may be used for two model frames in a row, but a third use costs kFar.
        const int stay = int(path[size_t(i - 2)]) == d ? kFar : FrameDistance(model, student, i, d);
        const int step = FrameDistance(model, student, i, d + 1);
        const int jump = FrameDistance(model, student, i, d + 2);
        int best = stay;
        int next = d;
        // Strict comparisons settle ties in favour of the smaller move: stay 40, step 30 and jump
        // 30 choose the step. If all three cost kFar, the path stays where it is and the total
        // still grows by kFar.
        if (step < best) {
            best = step;
            next = d + 1;
        }
        if (jump < best) {
            best = jump;
            next = d + 2;
        }
        path[size_t(i)] = uint32_t(next);
        total += best;
    }
    return total;
}

// Averages the frames s up to but not including e. Both are first cut to the list, and an empty
// range returns a default segment.
SEGMENT MeasureSegment(std::span<const LABFRAME> frames, int s, int e, int N, uint32_t rate)
{
    SEGMENT seg;
    s = std::clamp(s, 0, int(frames.size()));
    e = std::clamp(e, s, int(frames.size()));
    const int L = e - s;
    if (L == 0)
        return seg;
    const int M = N / 2;
    std::vector<int64_t> sum(size_t(M), 0), current(size_t(M), 0), previous(size_t(M), 0);
    int64_t voiced = 0, zeros = 0, intensity = 0, largest = 0;
    int stop = 0;
    int measured = 0;
    for (int f = s; f < e; ++f) {
        const LABFRAME& fr = frames[size_t(f)];
        if (int(fr.spectrum.size()) < M)
            break; // a frame without a spectrum ends the measurement; the frames so far count
        ++measured;
        voiced += fr.fo != 0;
        zeros += fr.zeroCrossings;
        intensity += fr.intensity;
        previous = current;
        int64_t change = 0;
        for (int j = 0; j < M; ++j) {
            current[size_t(j)] = fr.spectrum[size_t(j)] + SpectralTilt(rate, j, N);
            sum[size_t(j)] += current[size_t(j)];
            change += std::llabs(current[size_t(j)] - previous[size_t(j)]);
        }
        // The first frame is compared with zeros, not with a real neighbour, so its change must
        // not count. Equal changes keep the earlier frame; stop is an index into frames, not an
        // offset from s.
        if (change > largest && f > s) {
            largest = change;
            stop = f;
        }
    }
    // Averages divide by the frames really measured, which can be fewer than e - s. The maximum
    // with 1 avoids dividing by zero when the very first frame has no spectrum.
    const int count = std::max(measured, 1);
    for (int64_t& v : sum)
        v /= count;
    seg.StartIndex = s;
    seg.EndIndex = e;
    seg.PercentVoicing = int32_t(voiced * 100 / count);
    seg.NbZero = int32_t(zeros / count);
    seg.StopIndex = stop;
    seg.MaxChange = int32_t(std::min<int64_t>(largest, INT32_MAX));
    seg.Intensity = int32_t(intensity / count);
    const int W = N / (2 * kLabBandCount);
    for (int k = 0; k < kLabBandCount; ++k) {
        int64_t band = 0;
        // Unlike the change curve, this adds the averaged bins of a band without dividing by W, so
        // the two kinds of level are on different scales.
        for (int j = k * W; j < k * W + W && j < M; ++j)
            band += sum[size_t(j)];
        seg.Spectro[size_t(k)] = int32_t(band);
    }
    return seg;
}

// Measures one segment per highlight, in their order. a and b are sample positions that bound only
// the search for the first and last frame louder than 10; these two go into each segment and stay
// 0 if no frame is loud enough.
std::vector<SEGMENT> BuildModelSegments(std::span<const LABFRAME> frames,
                                        const std::vector<HIGHLIGHT>& highlights, int64_t a, int64_t b, int H,
                                        int N, uint32_t rate)
{
    std::vector<SEGMENT> segments;
    if (H <= 0)
        return segments;
    const int s = int(std::clamp<int64_t>(a / H, 0, int64_t(frames.size())));
    const int e = int(std::clamp<int64_t>(b / H, s, int64_t(frames.size())));
    int first = 0, last = 0;
    for (int f = s; f < e; ++f)
        if (frames[size_t(f)].intensity > 10) {
            first = f;
            break;
        }
    for (int f = e - 1; f >= s; --f)
        if (frames[size_t(f)].intensity > 10) {
            last = f;
            break;
        }
    for (const HIGHLIGHT& h : highlights) {
        // Samples become frames by rounding down: with H = 64, a highlight from 1000 to 2000
        // covers frames 15 to 30.
        SEGMENT seg = MeasureSegment(frames, int(uint32_t(h.StartIndex) / uint32_t(H)),
                                     int(uint32_t(h.EndIndex) / uint32_t(H)), N, rate);
        seg.FirstReferenceIndex = first;
        seg.LastReferenceIndex = last;
        segments.push_back(seg);
    }
    return segments;
}

// Goes back from frames to samples. The rounding is not undone: with H = 64, a start at 1000
// became frame 15 and returns as 960.
std::vector<HIGHLIGHT> SegmentsAsHighlights(const std::vector<SEGMENT>& segments, int H)
{
    std::vector<HIGHLIGHT> out;
    for (const SEGMENT& s : segments) {
        HIGHLIGHT h;
        h.StartIndex = s.StartIndex * H;
        h.EndIndex = s.EndIndex * H;
        h.SpectroColor = 0x80FFFF;
        h.SpectroOn = 1;
        out.push_back(h);
    }
    return out;
}

QString BuildTeachingFileText(const std::vector<SEGMENT>& segments, const QString& textFileName,
                              const QDateTime& when)
{
    const QString crlf = QStringLiteral("\r\n");
    auto quoted = [](const QString& key, const QString& value) {
        return key + QLatin1Char('"') + value + QLatin1Char('"');
    };
    QString text = crlf + crlf;
    text += QStringLiteral("Teaching version=\"1.0\"") + crlf;
    // The C locale keeps day and month names in English whatever the user's language, so the
    // file's text does not depend on the machine.
    const QLocale c = QLocale::c();
    const QString date = c.toString(when, QStringLiteral("dddd, MMMM dd, yyyy")) +
                         QStringLiteral(" time %1h %2m %3s")
                             .arg(when.time().hour(), 2, 10, QLatin1Char('0'))
                             .arg(when.time().minute(), 2, 10, QLatin1Char('0'))
                             .arg(when.time().second(), 2, 10, QLatin1Char('0'));
    text += quoted(QStringLiteral("CreationDate="), date) + QLatin1Char(' ') + crlf;
    text += quoted(QStringLiteral("TextFilename="), textFileName) + crlf;
    for (size_t i = 0; i < segments.size(); ++i) {
        const SEGMENT& s = segments[i];
        text += crlf;
        text += quoted(QStringLiteral("Segment="), QString::number(i)) + crlf;
        const std::pair<const char*, int32_t> fields[] = {
            {"FirstReferenceIndex=", s.FirstReferenceIndex},
            {"LastReferenceIndex=", s.LastReferenceIndex},
            {"StartIndex=", s.StartIndex},
            {"EndIndex=", s.EndIndex},
            {"PercentVoicing=", s.PercentVoicing},
            {"NbZero=", s.NbZero},
            {"StopIndex=", s.StopIndex},
            {"Intensity=", s.Intensity},
        };
        // These fields are written as unsigned numbers, so -1 would appear as 4294967295; the
        // Spectro values below keep their sign.
        for (const auto& [key, value] : fields)
            text += quoted(QLatin1String(key), QString::number(uint32_t(value))) + crlf;
        for (int k = 0; k < kLabBandCount; ++k)
            text += quoted(QStringLiteral("Spectro%1=").arg(k), QString::number(s.Spectro[size_t(k)])) + crlf;
    }
    return text;
}

bool WriteTeachingFile(const QString& path, const QString& text, QString& error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves an existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar ch : text) {
        // Low byte first gives UTF-16 little-endian, with no byte order mark: U+00E9 is written as
        // E9 00.
        bytes.append(char(ch.unicode() & 0xFF));
        bytes.append(char(ch.unicode() >> 8));
    }
    // A short write skips the commit, and the unfinished data is then dropped when file is
    // destroyed.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}
