#include "datafiles/data_file_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QThreadPool>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>
#include <string_view>
#include <unordered_map>

#include <sys/stat.h>
#include <unistd.h>

#include "analysis/parallel_for.h"
#include "app/time_format.h"
#include "datafiles/current_file_names.h"
#include "datafiles/text_arena.h"
#include "datafiles/xml_entities.h"
#include "platform/rtf_store.h"
#include "platform/zeroed_memory.h"

namespace qv::datafile {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// ---------------------------------------------------------------------------------------------
// Words

const char* const kTextCurveWords[] = {"Screen", "Spectro", "FZero", "Intensity", "Waveform"};
const char* const kSegmentWords[] = {
    "FZeroSegment",     "FZeroRelSegment",  "IntensitySegment", "TimeSegment",      "TimeAbsSegment",
    "PauseSegment",     "Formant1Segment",  "Formant2Segment",  "Formant3Segment",  "Formant4Segment",
    "Contour0Segment",  "Contour1Segment",  "Contour2Segment",  "Contour3Segment",  "Contour4Segment",
    "Contour5Segment",  "Contour6Segment",  "Contour7Segment",  "Contour8Segment",  "Contour9Segment",
    "Contour10Segment", "Contour11Segment"};
const char* const kWindowWords[] = {"Rectangle", "Hamming", "Hanning", "Triangle", "Blackman",
                                    "Harris",    "Gauss",   "Korn",    "NoFenetre"};
const char* const kAutoTypeWords[] = {"Classic", "Praat", "Yin"};
const char* const kPresetWords[] = {"PresetNull", "PresetCreak", "PresetPointPitch"};
const char* const kFoMethodWords[] = {"Comb",   "Amdf",     "Harmo",      "AutoCorrelation",
                                      "Brush", "Period", "Cepstrum", "FZeroPreset"};

template <size_t N>
QString WordOf(const char* const (&words)[N], int32_t value)
{
    if (value >= 0 && static_cast<size_t>(value) < N)
        return QString::fromLatin1(words[value]);
    return QString::number(value);
}

// ---------------------------------------------------------------------------------------------
// Unit lists

// Room for count units. A large list is backed by huge pages: a file's units fill tens of megabytes
// that are written once, where page faults would cost more than reading the units.
void ReserveUnits(std::vector<DATAFILEUNIT>& units, size_t count)
{
    if (count <= units.capacity())
        return;
    units.reserve(count);
    AdviseHugePages(units.data() + units.size(), (units.capacity() - units.size()) * sizeof(DATAFILEUNIT));
}

// ---------------------------------------------------------------------------------------------
// Numbers

enum class NumberRead { Ok, Bad };

// A decimal of a number element: leading white space skipped, an optional sign, the digits up to the
// first other character; no digits read as 0. Values from -2^31 to 2^32-1 are taken, the unsigned
// ones above 2^31-1 as their two's-complement value (4294967295 is -1). Longer than 63 characters or
// outside that range: Bad.
NumberRead ReadNumber(QStringView s, int32_t& out)
{
    if (s.size() > 63)
        return NumberRead::Bad;
    qsizetype i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\r' || s[i] == u'\n'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        negative = s[i++] == u'-';
    int64_t value = 0;
    int digits = 0;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
        value = value * 10 + (s[i].unicode() - u'0');
        ++i;
        if (++digits > 11)
            return NumberRead::Bad;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > int64_t(std::numeric_limits<uint32_t>::max()))
        return NumberRead::Bad;
    out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(value) & 0xFFFFFFFF));
    return NumberRead::Ok;
}

// The value of a word element: the index of the word in the table, or a decimal number written in
// its place; nullopt for anything else.
template <size_t N>
std::optional<int32_t> ReadWord(const char* const (&words)[N], QStringView s)
{
    const QStringView t = s.trimmed();
    for (size_t i = 0; i < N; ++i)
        if (t == QLatin1String(words[i]))
            return static_cast<int32_t>(i);
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    if (t[0] == u'-' || t[0] == u'+')
        ++i;
    if (i >= t.size())
        return std::nullopt;
    for (qsizetype j = i; j < t.size(); ++j)
        if (t[j] < u'0' || t[j] > u'9')
            return std::nullopt;
    int32_t v = 0;
    if (ReadNumber(t, v) != NumberRead::Ok)
        return std::nullopt;
    return v;
}

// ---------------------------------------------------------------------------------------------
// Writing

class CWriter {
public:
    // With a flush, the text so far is handed to it whenever it has grown past kFlushChars, and out
    // starts again empty: the text is written in pieces.
    using Flush = std::function<void(QString&)>;
    // With a flush, parts of the text may also be handed over already encoded as RTF (as
    // RtfStore::AppendRtfBody gives them), after the text so far: encoded takes the text so far, which
    // it empties, and the parts' bytes, which it may keep (it leaves the vector empty or with buffers
    // to reuse).
    using Encoded = std::function<void(QString&, std::vector<QByteArray>&)>;
    static constexpr qsizetype kFlushChars = qsizetype(1) << 20;
    explicit CWriter(QString& out, const Flush* flush = nullptr, const Encoded* encoded = nullptr)
        : m_out(out), m_flush(flush), m_encoded(encoded)
    {
    }
    const Encoded* EncodedSink() const { return m_encoded; }
    void Line(QStringView s)
    {
        m_out += s;
        m_out += kCrLf;
        MaybeFlush();
    }
    void MaybeFlush()
    {
        if (m_flush && m_out.size() >= kFlushChars)
            (*m_flush)(m_out);
    }
    void Empty() { m_out += kCrLf; }
    void Element(const char* name, QStringView value, int tabs = 1)
    {
        for (int i = 0; i < tabs; ++i)
            m_out += u'\t';
        m_out += u'<';
        m_out += QLatin1String(name);
        m_out += u'>';
        m_out += value;
        m_out += QLatin1String("</");
        m_out += QLatin1String(name);
        m_out += u'>';
        m_out += kCrLf;
    }
    void Unsigned(const char* name, int32_t v, int tabs = 1)
    {
        Element(name, QString::number(static_cast<uint32_t>(v)), tabs);
    }
    void Signed(const char* name, int32_t v, int tabs = 1) { Element(name, QString::number(v), tabs); }
    void Text(const char* name, const QString& v, int tabs = 1) { Element(name, EscapeText(v), tabs); }
    void Rgb(const char* name, COLORREF c) { Element(name, FormatRgb(c)); }

private:
    QString& m_out;
    const Flush* m_flush = nullptr;
    const Encoded* m_encoded = nullptr;
};

void WriteSegmentBlock(CWriter& w, const char* tag, const SEGMENTITEM& s)
{
    w.Line(QStringLiteral("<%1>").arg(QLatin1String(tag)));
    w.Element("SegmentType", SegmentTypeWord(s.Type));
    w.Unsigned("Start", s.Start);
    w.Unsigned("Width", s.Width);
    w.Unsigned("Deep", s.Deep);
    w.Unsigned("StartSampleIndex", s.StartSampleIndex);
    w.Signed("StartValue", s.StartValue);
    w.Signed("StartIntensity", s.StartIntensity);
    w.Unsigned("EndSampleIndex", s.EndSampleIndex);
    w.Signed("EndValue", s.EndValue);
    w.Signed("EndIntensity", s.EndIntensity);
    w.Unsigned("SpectroIntensity", s.SpectroIntensity);
    w.Signed("FormantWidthValue", s.FormantWidthValue);
    w.Signed("FormantIntensityValue", s.FormantIntensityValue);
    w.Unsigned("RecordIndex", s.RecordIndex);
    w.Unsigned("NbImitation", s.NbImitation);
    w.Rgb("Color", s.Color);
    w.Text("Name", s.Name);
    w.Line(QStringLiteral("</%1>").arg(QLatin1String(tag)));
    w.Empty();
}

// The order in which the TrackingSelection block writes the record's items.
constexpr int kTrackingOrder[kTrackingSelectionItems] = {
    0,  1,  2,  4,  5,  3,  30, 31, 6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
    27, 28, 29, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56};

enum TrackingWordItem { TS_METHOD = 1, TS_WINDOW = 11, TS_AUTOTYPE = 50, TS_AUTOWINDOW = 51, TS_PRESET = 52 };
constexpr int TS_START = 2, TS_END = 4, TS_FZEROMIN = 30;
constexpr int TS_AUTOVOICING = 46, TS_AUTOSILENCE = 47, TS_AUTOLENGTH = 48, TS_AUTOSPAN = 49;
static_assert(TS_FZEROMIN == 30);

QString TrackingValue(const TRACKINGSELECTION& r, int item)
{
    const int32_t v = r.Item(item);
    switch (item) {
    case TS_METHOD:
        return FoMethodWord(v);
    case TS_WINDOW:
    case TS_AUTOWINDOW:
        return WindowWord(v);
    case TS_AUTOTYPE:
        return AutoTypeWord(v);
    case TS_PRESET:
        return PresetWord(v);
    case 15: // ProcessZeroTreshold
        return QString::number(v);
    default:
        return QString::number(static_cast<uint32_t>(v));
    }
}

// The Display block: the analysis pane's settings by name, then the layer text colour.
struct DisplayField {
    const char* name;
    int CAnalysisPaneSettings::*number;
    COLORREF CAnalysisPaneSettings::*color;
};
#define QV_DI(n) DisplayField{#n, &CAnalysisPaneSettings::n, nullptr}
#define QV_DC(n) DisplayField{#n, nullptr, &CAnalysisPaneSettings::n}
const DisplayField kDisplayFields[] = {
    QV_DI(WaveOn),
    QV_DI(Wave2On),
    QV_DI(WaveSize),
    QV_DI(Wave2Size),
    QV_DI(WavePosition),
    QV_DI(Wave2Position),
    QV_DC(WaveColor),
    QV_DC(Wave0Color),
    QV_DC(Wave1Color),
    QV_DC(Wave2Color),
    QV_DI(IntensityOn),
    QV_DI(Intensity2On),
    QV_DI(IntensityWidth),
    QV_DI(Intensity2Width),
    QV_DI(IntensitySize),
    QV_DI(Intensity2Size),
    QV_DI(IntensityPosition),
    QV_DI(Intensity2Position),
    QV_DC(IntensityColor),
    QV_DC(Intensity2Color),
    QV_DI(IntensityFull),
    QV_DI(Intensity2Full),
    QV_DI(TimeOn),
    QV_DI(Time2On),
    QV_DI(TimeWidth),
    QV_DI(Time2Width),
    QV_DI(TimeSize),
    QV_DI(Time2Size),
    QV_DI(TimePosition),
    QV_DI(Time2Position),
    QV_DC(TimeColor),
    QV_DC(Time2Color),
    QV_DC(TimeSpectroCombColor),
    QV_DC(TimePrintSpectroCombColor),
    QV_DC(Time2SpectroCombColor),
    QV_DC(Time2PrintSpectroCombColor),
    QV_DI(FZeroOn),
    QV_DI(FZero2On),
    QV_DI(FZeroWidth),
    QV_DI(FZero2Width),
    QV_DI(FZeroSize),
    QV_DI(FZero2Size),
    QV_DI(FZeroPosition),
    QV_DI(FZero2Position),
    QV_DC(FZeroColor),
    QV_DC(FZero2Color),
    QV_DC(FZeroSpectroCombColor),
    QV_DC(FZero2SpectroCombColor),
    QV_DC(FZeroPrintSpectroCombColor),
    QV_DC(FZero2PrintSpectroCombColor),
    QV_DI(DisplayDot),
    QV_DI(DisplayDot2),
    QV_DC(FZeroAutocorrelationColor),
    QV_DC(FZero2AutocorrelationColor),
    QV_DC(FZeroAmdfColor),
    QV_DC(FZero2AmdfColor),
    QV_DC(FZeroNullColor),
    QV_DC(FZero2NullColor),
    QV_DC(FZeroBrushColor),
    QV_DC(FZero2BrushColor),
    QV_DC(FZeroHarmoColor),
    QV_DC(FZero2HarmoColor),
    QV_DC(FZeroPeriodColor),
    QV_DC(FZero2PeriodColor),
    QV_DC(FZeroCepstrumColor),
    QV_DC(FZero2CepstrumColor),
};
#undef QV_DI
#undef QV_DC
static_assert(std::size(kDisplayFields) == 66);

const char* const kSynthesisColorNames[kSynthesisSegmentTypes] = {
    "FZeroSegment", "FZeroRelSegment", "IntensitySegment", "TimeSegment",     "TimeAbsSegment",
    "PauseSegment", "Formant1Segment", "Formant2Segment",  "Formant3Segment", "Formant4Segment"};

// The band-pass children: name and item of the record (-1 and -2: the two band limits).
const struct {
    const char* name;
    int item;
} kBandPassFields[] = {{"BandPassNbPoint", BANDPASS_NB_POINT},
                       {"BandFreqMin", -1},
                       {"BandFreqMax", -2},
                       {"ChannelBandWidth", BANDPASS_CHANNEL_BAND_WIDTH},
                       {"PercentOverlap", BANDPASS_PERCENT_OVERLAP},
                       {"TimeStepMs", BANDPASS_TIME_STEP_MS},
                       {"ParWidthMs", BANDPASS_PAR_WIDTH_MS},
                       {"PeakTreshold", BANDPASS_PEAK_THRESHOLD},
                       {"NormalizeGaussRadius", BANDPASS_NORMALIZE_GAUSS_RADIUS},
                       {"ParabGaussRadius", BANDPASS_PARAB_GAUSS_RADIUS},
                       {"Enhancement", BANDPASS_ENHANCEMENT},
                       {"MinSegmentDuration", BANDPASS_MIN_SEGMENT_DURATION},
                       {"IntensitySmoothing", BANDPASS_INTENSITY_SMOOTHING},
                       {"CoherenceIntensity", BANDPASS_COHERENCE_INTENSITY},
                       {"bNormalize", BANDPASS_NORMALIZE}};

// The attributes of a UNIT start tag in the order they are written: the name with its '=' and opening
// quote, the field, and whether the value usually repeats from unit to unit.
const struct UnitAttributeField {
    QStringView key;
    QString DATAFILEUNIT::*field;
    bool repeats;
} kUnitAttributes[] = {
    {u"layer=\"", &DATAFILEUNIT::layerTitle, true},  {u"startTime=\"", &DATAFILEUNIT::start, false},
    {u"endTime=\"", &DATAFILEUNIT::end, false},      {u"Channel=\"", &DATAFILEUNIT::channel, true},
    {u"Duration=\"", &DATAFILEUNIT::duration, true}, {u"Tag=\"", &DATAFILEUNIT::tag, true}};

// ---------------------------------------------------------------------------------------------
// Reading

// The content of element name inside block: from the end of the first "<name>" to the next
// "</name>", both inside the block.
std::optional<QStringView> FindElement(QStringView block, const char* tag)
{
    // "<name>" and "</name>" built on the stack: element names are short words of this file.
    constexpr qsizetype kMaxName = 120;
    const qsizetype length = qsizetype(qstrlen(tag));
    Q_ASSERT(length <= kMaxName);
    if (length > kMaxName)
        return std::nullopt;
    char16_t close[kMaxName + 3];
    close[0] = u'<';
    close[1] = u'/';
    for (qsizetype i = 0; i < length; ++i)
        close[i + 2] = char16_t(static_cast<unsigned char>(tag[i]));
    close[length + 2] = u'>';
    const QStringView closeTag(close, length + 3);
    char16_t open[kMaxName + 2];
    open[0] = u'<';
    std::copy_n(close + 2, length + 1, open + 1);
    const QStringView openTag(open, length + 2);
    const qsizetype o = block.indexOf(openTag);
    if (o < 0)
        return std::nullopt;
    const qsizetype from = o + openTag.size();
    const qsizetype c = block.indexOf(closeTag, from);
    if (c < 0)
        return std::nullopt;
    return block.sliced(from, c - from);
}

class CReader {
public:
    explicit CReader(DATAFILECONTENT& out) : m_out(out) {}

    bool Run(const QString& text);
    // Units of the Segmentation block whose content starts at position `at` of the text Run reads,
    // read beforehand and left out of that text: they take the place of the block's content.
    void SetPreread(std::vector<DATAFILEUNIT>* units, qsizetype at)
    {
        m_preread = units;
        m_prereadAt = at;
    }
    bool PrereadTaken() const { return m_prereadTaken; }
    QString m_error;

private:
    DATAFILECONTENT& m_out;
    QStringView m_block;
    QString m_blockName;
    const QChar* m_textBegin = nullptr;
    std::vector<DATAFILEUNIT>* m_preread = nullptr;
    qsizetype m_prereadAt = -1;
    bool m_prereadTaken = false;

    bool Fail(const QString& reason)
    {
        if (m_error.isEmpty())
            m_error = reason;
        return false;
    }
    // Number element: true when absent (v unchanged) or read; false (with the error) when malformed.
    bool Number(const char* name, int32_t& v)
    {
        const auto e = FindElement(m_block, name);
        if (!e)
            return true;
        int32_t read = 0;
        if (ReadNumber(*e, read) != NumberRead::Ok)
            return Fail(QStringLiteral("The number of <%1> in <%2> is not valid.").arg(QLatin1String(name), m_blockName));
        v = read;
        return true;
    }
    bool Color(const char* name, COLORREF& c)
    {
        if (const auto e = FindElement(m_block, name)) {
            if (e->size() > 63)
                return Fail(QStringLiteral("The colour of <%1> in <%2> is not valid.").arg(QLatin1String(name), m_blockName));
            c = ParseRgbString(*e);
        }
        return true;
    }
    bool NumberColor(const char* name, COLORREF& c)
    {
        int32_t v = static_cast<int32_t>(c);
        if (!Number(name, v))
            return false;
        c = static_cast<COLORREF>(v);
        return true;
    }
    void Text(const char* name, QString& v, int maxLength = -1)
    {
        if (const auto e = FindElement(m_block, name)) {
            v = DecodeText(*e);
            if (maxLength >= 0 && v.size() > maxLength)
                v.truncate(maxLength);
        }
    }
    bool Byte(const char* name, uint8_t& b)
    {
        int32_t v = b;
        if (!Number(name, v))
            return false;
        b = static_cast<uint8_t>(v & 0xFF);
        return true;
    }

    bool Dispatch(const QString& name, QStringView inner);
    bool ReadTextItem();
    bool ReadHighlight();
    bool ReadSegment(SEGMENTITEM& s);
    bool ReadMarks(std::vector<SEGMENTATION>& marks);
    bool ReadTracking();
    bool ReadPitchMarks();
    bool ReadBandPass();
    bool ReadDisplay();
    bool ReadSynthesisColors();
    bool ReadAnnotation();
    bool ReadSegmentation();
};

bool CReader::Dispatch(const QString& name, QStringView inner)
{
    m_block = inner;
    m_blockName = name;
    if (name == u"audioFilename" || name == u"AudioFileName") {
        const QString v = DecodeText(inner);
        if (v.size() > kMaxMediaName)
            return Fail(QStringLiteral("The sound file name is longer than %1 characters.").arg(kMaxMediaName));
        m_out.audioFilename = v;
        return true;
    }
    if (name == u"videoFilename") {
        const QString v = DecodeText(inner);
        if (v.size() > kMaxMediaName)
            return Fail(QStringLiteral("The video file name is longer than %1 characters.").arg(kMaxMediaName));
        m_out.videoFilename = v;
        m_out.hasVideoFilename = true;
        return true;
    }
    if (name == u"TextItem")
        return ReadTextItem();
    if (name == u"Highlight")
        return ReadHighlight();
    if (name == u"Segment" || name == u"SyntheSegment") {
        auto& list = name == u"Segment" ? m_out.contours : m_out.syntheSegments;
        SEGMENTITEM s = list.empty() ? SEGMENTITEM() : list.back();
        if (!ReadSegment(s))
            return false;
        list.push_back(std::move(s));
        return true;
    }
    if (name == u"GlissandoConstant") {
        int32_t v = 0;
        if (ReadNumber(inner, v) != NumberRead::Ok)
            return Fail(QStringLiteral("The number of <GlissandoConstant> is not valid."));
        m_out.glissandoConstant = v;
        m_out.hasGlissandoConstant = true;
        return true;
    }
    if (name == u"BlueSegmentation") {
        m_out.hasBlueSegmentation = true;
        return ReadMarks(m_out.blueMarks);
    }
    if (name == u"SyntheSegmentation") {
        m_out.hasSyntheSegmentation = true;
        return ReadMarks(m_out.syntheMarks);
    }
    if (name == u"TrackingSelection")
        return ReadTracking();
    if (name == u"PitchMarkerArray")
        return ReadPitchMarks();
    if (name == u"BandPassSegmentation")
        return ReadBandPass();
    if (name == u"Display")
        return ReadDisplay();
    if (name == u"Synthesis" || name == u"Contour")
        return ReadSynthesisColors();
    if (name == u"Annotation")
        return ReadAnnotation();
    if (name == u"Segmentation")
        return ReadSegmentation();
    return true;
}

bool CReader::ReadTextItem()
{
    TEXTITEM t = m_out.textItems.empty() ? TEXTITEM() : m_out.textItems.back();
    bool ok = Number("Erased", t.Erased) && Number("Layer", t.Layer) && Number("StereoSide", t.StereoSide) &&
              Number("SampleIndex", t.SampleIndex) && Number("Position", t.Position) &&
              Number("Height", t.Font.lfHeight) && Number("Width", t.Font.lfWidth) &&
              Number("Escapement", t.Font.lfEscapement) && Number("Orientation", t.Font.lfOrientation) &&
              Number("Weight", t.Font.lfWeight) && Byte("Italic", t.Font.lfItalic) &&
              Byte("Underline", t.Font.lfUnderline) && Byte("StrikeOut", t.Font.lfStrikeOut) &&
              Byte("CharSet", t.Font.lfCharSet) && Byte("Precision", t.Font.lfOutPrecision) &&
              Byte("ClipPrecision", t.Font.lfClipPrecision) && Byte("Quality", t.Font.lfQuality) &&
              Byte("PitchAndFamily", t.Font.lfPitchAndFamily) && Number("RecordIndex", t.RecordIndex) &&
              Number("NbImitation", t.NbImitation) && Number("ScreenWidth", t.ScreenWidth) &&
              Number("ScreenHeight", t.ScreenHeight) && Color("Color", t.Color);
    if (!ok)
        return false;
    Text("FaceName", t.Font.lfFaceName, LOGFONTW::kFaceNameLength);
    Text("Text", t.Text);
    Text("URL", t.URL);
    if (const auto e = FindElement(m_block, "CurveType"))
        if (const auto v = ReadWord(kTextCurveWords, *e))
            t.CurveType = *v;
    t.Selected = 0;
    t.Rect = TEXTITEMRECT();
    m_out.textItems.push_back(std::move(t));
    return true;
}

bool CReader::ReadHighlight()
{
    HIGHLIGHT h = m_out.highlights.empty() ? HIGHLIGHT() : m_out.highlights.back();
    const bool ok = Number("StartIndex", h.StartIndex) && Number("EndIndex", h.EndIndex) &&
                    Number("StereoSide", h.StereoSide) && Number("FZeroWidth", h.FZeroWidth) &&
                    Number("Glissando", h.Glissando) && Number("GlissandoThreshold", h.GlissandoThreshold) &&
                    Color("FZeroColor", h.FZeroColor) && Color("IntensityColor", h.IntensityColor) &&
                    Color("WaveColor", h.WaveColor) && Color("SpectroColor", h.SpectroColor) &&
                    Color("BackgroundColor", h.BackgroundColor) && Number("FZeroOn", h.FZeroOn) &&
                    Number("IntensityOn", h.IntensityOn) && Number("WaveOn", h.WaveOn) &&
                    Number("SpectroOn", h.SpectroOn) && Number("BackgroundOn", h.BackgroundOn) &&
                    Number("DottedOn", h.DottedOn) && Number("RecordIndex", h.RecordIndex) &&
                    Number("NbImitation", h.NbImitation);
    if (!ok)
        return false;
    Text("Name", h.Name);
    Text("StartTime", h.StartTime);
    Text("EndTime", h.EndTime);
    Text("Text", h.Text);
    Text("URL", h.URL);
    m_out.highlights.push_back(std::move(h));
    return true;
}

bool CReader::ReadSegment(SEGMENTITEM& s)
{
    const bool ok = Number("Start", s.Start) && Number("Width", s.Width) && Number("Deep", s.Deep) &&
                    Number("StartSampleIndex", s.StartSampleIndex) && Number("StartValue", s.StartValue) &&
                    Number("StartIntensity", s.StartIntensity) && Number("EndSampleIndex", s.EndSampleIndex) &&
                    Number("EndValue", s.EndValue) && Number("EndIntensity", s.EndIntensity) &&
                    Number("SpectroIntensity", s.SpectroIntensity) &&
                    Number("FormantWidthValue", s.FormantWidthValue) &&
                    Number("FormantIntensityValue", s.FormantIntensityValue) &&
                    Number("RecordIndex", s.RecordIndex) && Number("NbImitation", s.NbImitation) &&
                    Color("Color", s.Color);
    if (!ok)
        return false;
    Text("Name", s.Name);
    if (const auto e = FindElement(m_block, "SegmentType"))
        s.Type = ReadWord(kSegmentWords, *e).value_or(SEGMENT_FZERO);
    s.Selected = 0;
    return true;
}

bool CReader::ReadMarks(std::vector<SEGMENTATION>& marks)
{
    const QStringView open = u"<SegmentationMarker>";
    const QStringView close = u"</SegmentationMarker>";
    qsizetype p = 0;
    while ((p = m_block.indexOf(open, p)) >= 0) {
        const qsizetype from = p + open.size();
        const qsizetype c = m_block.indexOf(close, from);
        if (c < 0)
            return Fail(QStringLiteral("A <SegmentationMarker> in <%1> has no end.").arg(m_blockName));
        SEGMENTATION mark;
        if (ReadNumber(m_block.sliced(from, c - from), mark.position) != NumberRead::Ok)
            return Fail(QStringLiteral("A mark position in <%1> is not valid.").arg(m_blockName));
        marks.push_back(mark);
        p = c + close.size();
    }
    return true;
}

bool CReader::ReadTracking()
{
    TRACKINGSELECTION r = m_out.trackingSelections.empty() ? TRACKINGSELECTION() : m_out.trackingSelections.back();
    for (int i = 0; i < kTrackingSelectionItems; ++i) {
        const char* name = TrackingSelectionItemName(i);
        switch (i) {
        case TS_METHOD:
        case TS_WINDOW:
            if (const auto e = FindElement(m_block, name)) {
                const auto v = i == TS_METHOD ? ReadWord(kFoMethodWords, *e) : ReadWord(kWindowWords, *e);
                if (v)
                    r.Item(i) = *v;
            }
            break;
        case TS_AUTOWINDOW:
        case TS_AUTOTYPE:
        case TS_PRESET: {
            std::optional<int32_t> v;
            if (const auto e = FindElement(m_block, name))
                v = i == TS_AUTOWINDOW ? ReadWord(kWindowWords, *e)
                    : i == TS_AUTOTYPE ? ReadWord(kAutoTypeWords, *e)
                                       : ReadWord(kPresetWords, *e);
            r.Item(i) = v.value_or(i == TS_PRESET ? 0 : 2);
            break;
        }
        default:
            if (!Number(name, r.Item(i)))
                return false;
        }
    }
    if (r.Item(TS_AUTOVOICING) <= 0)
        r.Item(TS_AUTOVOICING) = 40;
    if (r.Item(TS_AUTOSILENCE) <= 0)
        r.Item(TS_AUTOSILENCE) = 70;
    if (r.Item(TS_AUTOLENGTH) <= 0)
        r.Item(TS_AUTOLENGTH) = 40;
    if (r.Item(TS_AUTOSPAN) <= 0)
        r.Item(TS_AUTOSPAN) = 50;
    m_out.trackingSelections.push_back(r);
    return true;
}

bool CReader::ReadPitchMarks()
{
    m_out.hasPitchMarkerArray = true;
    qsizetype p = 0;
    while ((p = m_block.indexOf(u'<', p)) >= 0) {
        const qsizetype c = m_block.indexOf(u'>', p + 1);
        if (c < 0)
            return Fail(QStringLiteral("A period mark of <PitchMarkerArray> has no end."));
        if (m_out.pitchMarks.size() >= size_t(kMaxPitchMarks))
            return Fail(QStringLiteral("The file holds more than %1 period marks.").arg(kMaxPitchMarks));
        int32_t v = 0;
        if (ReadNumber(m_block.sliced(p + 1, c - p - 1), v) != NumberRead::Ok)
            return Fail(QStringLiteral("A period mark of <PitchMarkerArray> is not valid."));
        m_out.pitchMarks.push_back(v);
        p = c + 1;
    }
    return true;
}

bool CReader::ReadBandPass()
{
    BANDPASSSEGMENTATION b = m_out.bandPass;
    int32_t low = m_out.bandFreqMin, high = m_out.bandFreqMax;
    for (const auto& f : kBandPassFields) {
        int32_t& target = f.item == -1 ? low : f.item == -2 ? high : b[size_t(f.item)];
        if (!Number(f.name, target))
            return false;
    }
    if (static_cast<uint32_t>(b[BANDPASS_INTENSITY_SMOOTHING]) > 100)
        b[BANDPASS_INTENSITY_SMOOTHING] = 20;
    m_out.bandPass = b;
    m_out.bandFreqMin = low;
    m_out.bandFreqMax = high;
    m_out.hasBandPass = true;
    return true;
}

bool CReader::ReadDisplay()
{
    CAnalysisPaneSettings d = m_out.display;
    for (const DisplayField& f : kDisplayFields) {
        if (f.number) {
            if (!Number(f.name, d.*f.number))
                return false;
        } else if (!NumberColor(f.name, d.*f.color)) {
            return false;
        }
    }
    COLORREF layerText = m_out.layerTextColor;
    if (!NumberColor("LayerTextColor", layerText))
        return false;
    m_out.display = d;
    m_out.layerTextColor = layerText;
    m_out.hasDisplay = true;
    return true;
}

bool CReader::ReadSynthesisColors()
{
    auto colors = m_out.synthesisColors;
    for (int i = 0; i < kSynthesisSegmentTypes; ++i)
        if (!NumberColor(kSynthesisColorNames[i], colors[size_t(i)]))
            return false;
    m_out.synthesisColors = colors;
    m_out.hasSynthesisColors = true;
    return true;
}

bool CReader::ReadAnnotation()
{
    CONTOURTYPESETTINGS a = m_out.annotation;
    for (int i = 0; i < kContourTypeCount; ++i)
        if (!NumberColor(qPrintable(QStringLiteral("SegmentContour%1Color").arg(i)), a.SegmentContourColor[size_t(i)]))
            return false;
    if (!NumberColor("ProsodicStructureColor", a.ProsodicStructureColor) ||
        !NumberColor("ProsodicStructureBlockColor", a.ProsodicStructureBlockColor))
        return false;
    for (int i = 0; i < kContourTypeCount; ++i)
        if (!Number(qPrintable(QStringLiteral("SegmentContour%1Width").arg(i)), a.SegmentContourWidth[size_t(i)]))
            return false;
    if (!Number("ProsodicStructureWidth", a.ProsodicStructureWidth))
        return false;
    for (int i = 0; i <= kContourTypeCount; ++i) {
        a.ContourName[size_t(i)].clear();
        const QByteArray name = i < kContourTypeCount ? QStringLiteral("Contour%1Name").arg(i).toLatin1()
                                                      : QByteArrayLiteral("ProsodicStructureName");
        Text(name.constData(), a.ContourName[size_t(i)], CONTOURTYPESETTINGS::kNameLength);
    }
    m_out.annotation = a;
    m_out.hasAnnotation = true;
    return true;
}

// One attribute of a UNIT start tag: name="value", searched from p inside the tag; p moves past it.
// key is the attribute's name with its '=' and opening quote.
std::optional<QStringView> UnitAttribute(QStringView tag, QStringView key, qsizetype& p)
{
    // The first key at or after p. The program writes each attribute one space after the one before,
    // so the two places where it usually stands are tried before the search.
    const auto keyAt = [&](qsizetype at) {
        return at + key.size() <= tag.size() &&
               std::memcmp(tag.utf16() + at, key.utf16(), size_t(key.size()) * sizeof(char16_t)) == 0;
    };
    qsizetype a = -1;
    if (keyAt(p))
        a = p;
    else if (keyAt(p + 1))
        a = p + 1;
    else if (p + 2 <= tag.size())
        a = tag.indexOf(key, p + 2);
    if (a < 0)
        return std::nullopt;
    const qsizetype from = a + key.size();
    const qsizetype q = tag.indexOf(u'"', from);
    if (q < 0)
        return std::nullopt;
    p = q + 1;
    return tag.sliced(from, q - from);
}

// Decoded attribute values that repeat from unit to unit (layer titles, channels, durations, tags),
// kept once and shared, so that a large Segmentation block does not hold a copy of each per unit.
class CValueCache {
public:
    // The value of raw for the attribute in slot (0 to kSlots-1), which is most often the one that
    // attribute had in the unit before.
    QString Get(QStringView raw, size_t slot)
    {
        if (raw.isEmpty())
            return QString();
        Q_ASSERT(slot < kSlots);
        if (raw == m_last[slot].first)
            return m_last[slot].second;
        const std::u16string_view key(raw.utf16(), size_t(raw.size()));
        QString value;
        if (const auto it = m_values.find(key); it != m_values.end()) {
            value = it->second;
        } else {
            value = DecodeText(raw);
            if (m_values.size() < kMaxValues)
                m_values.emplace(key, value);
        }
        m_last[slot] = {raw, value};
        return value;
    }

    static constexpr size_t kSlots = std::size(kUnitAttributes);

private:
    static constexpr size_t kMaxValues = 4096;
    std::unordered_map<std::u16string_view, QString> m_values; // keys point into the text being read
    std::pair<QStringView, QString> m_last[kSlots];
};

// The first tag (a text starting with '<') in text at or after from, as indexOf finds it; found by
// its '<', which in a Segmentation block only starts the units' tags.
qsizetype FindTag(QStringView text, QStringView tag, qsizetype from)
{
    const qsizetype last = text.size() - tag.size();
    for (qsizetype q = from; q <= last; ++q) {
        q = text.indexOf(u'<', q);
        if (q < 0 || q > last)
            return -1;
        if (std::equal(tag.begin() + 1, tag.end(), text.begin() + q + 1))
            return q;
    }
    return -1;
}

// Calls fn with the text of each unit of part of a Segmentation block, from its "<UNIT" to its
// "</UNIT>", in order. The part starts where a unit may start and ends just after a "</UNIT>" or at
// the end of the block. False when a unit has no end (fn has had the units before it).
template <class Fn>
bool ForEachUnit(QStringView part, Fn&& fn)
{
    const QStringView open = u"<UNIT";
    const QStringView close = u"</UNIT>";
    qsizetype p = 0;
    while ((p = FindTag(part, open, p)) >= 0) {
        const qsizetype c = FindTag(part, close, p);
        if (c < 0)
            return false;
        fn(part.sliced(p, c - p));
        p = c + close.size();
    }
    return true;
}

// The units of part (see ForEachUnit) that have an end; complete tells whether they all have one.
size_t CountUnits(QStringView part, bool& complete)
{
    size_t count = 0;
    complete = ForEachUnit(part, [&count](QStringView) { ++count; });
    return count;
}

// The units of part that CountUnits counts, read into dest[0] onwards, their own texts made in texts.
void FillUnits(QStringView part, DATAFILEUNIT* dest, CTextArena& texts)
{
    CValueCache cache;
    ForEachUnit(part, [&](QStringView unit) {
        DATAFILEUNIT& u = *dest++;
        qsizetype a = 5; // past "<UNIT"
        for (size_t i = 0; i < std::size(kUnitAttributes); ++i) {
            const UnitAttributeField& f = kUnitAttributes[i];
            if (const auto v = UnitAttribute(unit, f.key, a))
                u.*f.field = f.repeats ? cache.Get(*v, i) : texts.Decode(*v);
        }
        const qsizetype gt = unit.indexOf(u'>', a);
        if (gt >= 0)
            u.text = texts.Decode(unit.sliced(gt + 1));
        u.startSeconds = ReadTimeText(u.start);
    });
}

// A Segmentation block cut into parts of about kUnitPartChars characters, each ending just after a
// "</UNIT>": every unit lies whole in one part, and the parts read one after the other give the units
// of the whole block in order (a "</UNIT>" is never inside a unit, whose end is the first one after
// its start).
constexpr qsizetype kUnitPartChars = qsizetype(1) << 20;
std::vector<QStringView> UnitParts(QStringView block)
{
    const QStringView close = u"</UNIT>";
    std::vector<QStringView> parts;
    qsizetype from = 0;
    while (block.size() - from > 2 * kUnitPartChars) {
        const qsizetype c = block.indexOf(close, from + kUnitPartChars);
        if (c < 0)
            break;
        const qsizetype end = c + close.size();
        parts.push_back(block.sliced(from, end - from));
        from = end;
    }
    parts.push_back(block.sliced(from));
    return parts;
}

bool CReader::ReadSegmentation()
{
    m_out.hasSegmentation = true;
    if (m_preread && !m_prereadTaken && m_block.data() == m_textBegin + m_prereadAt) {
        m_prereadTaken = true;
        if (m_out.units.empty())
            m_out.units = std::move(*m_preread);
        else
            std::move(m_preread->begin(), m_preread->end(), std::back_inserter(m_out.units));
    }
    // A large block is read in parts side by side: the parts' units are counted first, so that each
    // part reads its units straight into their places in the list.
    const std::vector<QStringView> parts = UnitParts(m_block);
    std::vector<size_t> first(parts.size() + 1, m_out.units.size());
    std::vector<char> complete(parts.size(), 0);
    const auto run = [&parts](const std::function<void(int)>& fn) {
        if (parts.size() == 1)
            fn(0);
        else
            ParallelFor(int(parts.size()), fn);
    };
    run([&](int i) {
        bool whole = false;
        first[size_t(i) + 1] = CountUnits(parts[size_t(i)], whole);
        complete[size_t(i)] = whole;
    });
    if (std::find(complete.begin(), complete.end(), 0) != complete.end())
        return Fail(QStringLiteral("A <UNIT> of <Segmentation> has no end."));
    std::partial_sum(first.begin(), first.end(), first.begin());
    ReserveUnits(m_out.units, first.back());
    m_out.units.resize(first.back());
    run([&](int i) {
        CTextArena texts;
        FillUnits(parts[size_t(i)], m_out.units.data() + first[size_t(i)], texts);
    });
    return true;
}

// Empty texts with room for a number of characters, kept for reuse when given back, so that the
// pieces of a large text passed between threads fill pages mapped once (backed by huge pages).
// Shared between threads.
class CTextBuffers {
public:
    explicit CTextBuffers(qsizetype room) : m_room(room) {}

    QString Take()
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_free.empty()) {
                QString buffer = std::move(m_free.back());
                m_free.pop_back();
                return buffer;
            }
        }
        QString buffer;
        buffer.reserve(m_room);
        AdviseHugePages(buffer.data(), size_t(buffer.capacity()) * sizeof(QChar));
        return buffer;
    }
    void Give(QString&& text)
    {
        text.truncate(0);
        std::lock_guard lock(m_mutex);
        m_free.push_back(std::move(text));
    }

private:
    const qsizetype m_room;
    std::mutex m_mutex;
    std::vector<QString> m_free;
};

// The pages of a block mapped on a thread of their own, a few megabytes at a time, ahead of the code
// that reads or fills the block; the thread stops when this is destroyed.
class CPagesAhead {
public:
    CPagesAhead(const void* data, size_t bytes, bool forWriting)
        : m_thread([data, bytes, forWriting](const std::stop_token& stop) {
              constexpr size_t kStep = size_t(4) << 20;
              const char* p = static_cast<const char*>(data);
              for (size_t done = 0; done < bytes && !stop.stop_requested(); done += kStep)
                  PrefaultPages(p + done, std::min(kStep, bytes - done), forWriting);
          })
    {
    }

private:
    std::jthread m_thread;
};

// Parts of a Segmentation block read on the thread pool while the file is still being decoded. Each
// part's units are counted when it is handed over, so that it reads them straight into their places
// in the list. A part nobody has started is read by whoever waits for it, so waiting never depends on
// a free pool thread.
class CUnitParts {
public:
    explicit CUnitParts(std::vector<DATAFILEUNIT>& units) : m_units(units) {}
    ~CUnitParts() { Wait(); }
    CUnitParts(const CUnitParts&) = delete;
    CUnitParts& operator=(const CUnitParts&) = delete;

    // Room for count units. The list may move only while nothing else writes into it or maps it: the
    // parts handed over are read first. The new room's pages are mapped by a thread of their own
    // meanwhile, so that filling it does not wait for them.
    void Reserve(size_t count)
    {
        Wait();
        ReserveUnits(m_units, count);
        const size_t bytes = (m_units.capacity() - m_units.size()) * sizeof(DATAFILEUNIT);
        if (bytes >= kPrefaultBytes)
            m_ahead = std::make_unique<CPagesAhead>(m_units.data() + m_units.size(), bytes, true);
    }

    // An empty text with room for the next part (kept from parts read).
    QString TakeBuffer() { return m_buffers->Take(); }

    // Hands over text, which ends just after a "</UNIT>" or at the end of the block; false when one of
    // its units has no end (the units before it are read).
    bool Add(QString&& text)
    {
        bool complete = true;
        const size_t count = CountUnits(text, complete);
        if (count > 0) {
            const size_t first = m_units.size();
            if (first + count > m_units.capacity())
                Reserve(std::max(m_units.capacity() * 2, first + count));
            m_units.resize(first + count);
            auto part = std::make_shared<Part>();
            part->text = std::move(text);
            part->dest = m_units.data() + first;
            part->buffers = m_buffers;
            m_parts.push_back(part);
            QThreadPool::globalInstance()->start([part] { part->TryRead(); });
        } else {
            m_buffers->Give(std::move(text));
        }
        return complete;
    }

    // Returns when every part handed over has been read and the list's pages are no longer mapped
    // ahead: the list is then free to move.
    void Wait()
    {
        for (const auto& part : m_parts)
            if (!part->TryRead())
                part->WaitDone();
        m_parts.clear();
        m_ahead.reset();
    }

private:
    // From this size on a list's pages are mapped ahead.
    static constexpr size_t kPrefaultBytes = size_t(8) << 20;

    struct Part {
        QString text;
        DATAFILEUNIT* dest = nullptr;
        std::shared_ptr<CTextBuffers> buffers;
        std::atomic<int> state{0}; // 0 waiting, 1 being read, 2 read

        // Reads the part unless someone else has taken it; false when someone had.
        bool TryRead()
        {
            int expected = 0;
            if (!state.compare_exchange_strong(expected, 1))
                return false;
            {
                CTextArena texts;
                FillUnits(text, dest, texts);
            }
            buffers->Give(std::move(text));
            state.store(2);
            state.notify_all();
            return true;
        }
        void WaitDone()
        {
            for (int s = state.load(); s != 2; s = state.load())
                state.wait(s);
        }
    };

    std::vector<DATAFILEUNIT>& m_units;
    // Room for a part: kUnitPartChars and the piece of decoded text that took the window past it.
    std::shared_ptr<CTextBuffers> m_buffers = std::make_shared<CTextBuffers>(kUnitPartChars + (qsizetype(1) << 17));
    std::vector<std::shared_ptr<Part>> m_parts;
    std::unique_ptr<CPagesAhead> m_ahead; // maps the pages of the list's room
};

// The data text as the RTF decoder hands it over, with the units of its first Segmentation block read
// on the way and left out of the text kept, so that a large block is never held as text. The units are
// read in parts that end just after a "</UNIT>" (as UnitParts cuts them), on the thread pool while the
// decoding goes on. Whether the block found is the one the top-level walk reads is for the reader to
// tell (CReader::PrereadTaken).
class CUnitStream {
public:
    // documentSize: the size of the document being decoded, which bounds the block's text.
    explicit CUnitStream(qsizetype documentSize) : m_documentSize(documentSize) {}

    void Feed(QStringView piece)
    {
        switch (m_state) {
        case State::Before: {
            m_text.append(piece);
            const qsizetype s = Find(m_text, kOpen);
            if (s < 0)
                return;
            m_cutAt = s + kOpen.size();
            m_window = m_parts.TakeBuffer();
            m_window.append(QStringView(m_text).sliced(m_cutAt));
            m_text.truncate(m_cutAt);
            m_searched = 0;
            m_state = State::Inside;
            // Room for the units at the density of the program's own files, so that the list is
            // seldom moved while it grows.
            m_parts.Reserve(size_t(std::max<qsizetype>(0, m_documentSize - m_cutAt) / 128));
            Scan();
            return;
        }
        case State::Inside:
            m_window.append(piece);
            Scan();
            return;
        case State::After:
            m_text.append(piece);
            return;
        }
    }
    // True when the text is whole: no Segmentation block, or one that ended and whose units all ended.
    // Returns when all units have been read.
    bool Finish()
    {
        m_parts.Wait();
        return m_state != State::Inside && m_unitsComplete;
    }

    QString m_text;
    qsizetype m_cutAt = -1; // where the units were left out of m_text: just after "<Segmentation>"
    std::vector<DATAFILEUNIT> m_units;

private:
    static constexpr QStringView kOpen = u"<Segmentation>";
    static constexpr QStringView kClose = u"</Segmentation>";
    static constexpr QStringView kUnitClose = u"</UNIT>";
    enum class State { Before, Inside, After };

    // The first tag in text at or after the part not searched yet (a tag may straddle two pieces).
    qsizetype Find(const QString& text, QStringView tag)
    {
        const qsizetype at = QStringView(text).indexOf(tag, std::max<qsizetype>(0, m_searched - tag.size() + 1));
        m_searched = at < 0 ? text.size() : 0;
        return at;
    }

    // The window's text up to end handed over as a part; the rest stays in the window.
    void HandOver(qsizetype end)
    {
        QString part = std::exchange(m_window, m_parts.TakeBuffer());
        m_window.append(QStringView(part).sliced(end));
        part.truncate(end);
        m_unitsComplete = m_parts.Add(std::move(part)) && m_unitsComplete;
    }

    void Scan()
    {
        if (const qsizetype e = Find(m_window, kClose); e >= 0) {
            m_text.append(QStringView(m_window).sliced(e));
            HandOver(e);
            m_window = QString();
            m_state = State::After;
            return;
        }
        if (m_window.size() < kUnitPartChars)
            return;
        const qsizetype last = QStringView(m_window).lastIndexOf(kUnitClose);
        if (last < 0)
            return;
        HandOver(last + kUnitClose.size());
        m_searched = m_window.size();
    }

    qsizetype m_documentSize = 0;
    State m_state = State::Before;
    QString m_window; // Inside: the block's text not read yet
    qsizetype m_searched = 0;
    bool m_unitsComplete = true;
    CUnitParts m_parts{m_units}; // last: its parts write into m_units until it is gone
};

bool IsKnownTopLevel(QStringView name)
{
    static const char* const kNames[] = {
        "audioFilename", "AudioFileName",      "videoFilename",     "TextItem",          "Highlight",
        "Segment",       "SyntheSegment",      "GlissandoConstant", "BlueSegmentation",  "SyntheSegmentation",
        "TrackingSelection", "PitchMarkerArray", "BandPassSegmentation", "Display",      "Synthesis",
        "Contour",       "Annotation",         "Segmentation"};
    for (const char* n : kNames)
        if (name == QLatin1String(n))
            return true;
    return false;
}

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(0xA0);
}

// Where the reading goes on after a block that has no closing tag, from position from: the next
// opening tag of a block ("<Highlight>", at the start of a line as the writer puts it), or else the
// start of the alignment body, or else the end of the text (nothing follows the block).
qsizetype NextBlockOrBody(const QString& text, qsizetype from)
{
    const qsizetype n = text.size();
    for (qsizetype lt = text.indexOf(u'<', from); lt >= 0; lt = text.indexOf(u'<', lt + 1)) {
        if (lt > 0 && text[lt - 1] != u'\n' && text[lt - 1] != u'\r')
            continue;
        qsizetype e = lt + 1;
        while (e < n && !IsBlank(text[e]) && text[e] != u'>' && text[e] != u'/' && text[e] != u'<')
            ++e;
        if (e < n && text[e] == u'>' && IsKnownTopLevel(QStringView(text).sliced(lt + 1, e - lt - 1)))
            return lt;
    }
    for (const QStringView mark : {QStringView(u"<?xml"), QStringView(u"<TimeStamp")}) {
        const qsizetype body = text.indexOf(mark, from);
        if (body >= 0)
            return body;
    }
    return n;
}

bool CReader::Run(const QString& text)
{
    m_out.textItems.clear();
    m_out.highlights.clear();
    m_out.contours.clear();
    m_out.syntheSegments.clear();
    m_out.blueMarks.clear();
    m_out.syntheMarks.clear();
    m_out.trackingSelections.clear();
    m_out.pitchMarks.clear();
    m_out.units.clear();
    m_out.alignmentBody.clear();
    m_out.videoFilename.clear();
    m_out.hasVideoFilename = false;

    m_textBegin = text.constData();
    bool sawAudio = false;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (true) {
        while (pos < n && IsBlank(text[pos]))
            ++pos;
        if (pos >= n || text[pos] != u'<' || pos + 1 >= n || text[pos + 1] == u'?' || text[pos + 1] == u'!')
            break;
        qsizetype e = pos + 1;
        while (e < n && !IsBlank(text[e]) && text[e] != u'>' && text[e] != u'/' && text[e] != u'<')
            ++e;
        const QString name = text.sliced(pos + 1, e - pos - 1);
        const bool known = IsKnownTopLevel(name);
        if (name == u"Quavelux" || name == u"Date") {
            const qsizetype gt = text.indexOf(u'>', e);
            if (gt < 0)
                break;
            if (name == u"Quavelux") {
                m_out.hasHeader = true;
            } else {
                const QStringView tag = QStringView(text).sliced(e, gt - e);
                qsizetype a = 0;
                if (const auto v = UnitAttribute(tag, u"date=\"", a))
                    m_out.date = DecodeText(*v);
            }
            pos = gt + 1;
            continue;
        }
        if (!known)
            break;
        if (e >= n || text[e] != u'>') {
            // A known tag with attributes or self-closing: not written by the program; skip it.
            const qsizetype gt = text.indexOf(u'>', e);
            if (gt < 0)
                return Fail(QStringLiteral("The file is cut short inside <%1>.").arg(name));
            pos = gt + 1;
            continue;
        }
        const QString close = QStringLiteral("</") + name + u'>';
        const qsizetype from = e + 1;
        const qsizetype c = text.indexOf(close, from);
        if (c < 0) {
            // A block without its closing tag is left out; the reading goes on with the next block the
            // file holds, or with the alignment body that carries the layers. A file that ends inside
            // the block is cut short: it is refused.
            pos = NextBlockOrBody(text, from);
            if (pos >= n)
                return Fail(QStringLiteral("The file is cut short: <%1> has no %2.").arg(name, close));
            continue;
        }
        if (name == u"audioFilename" || name == u"AudioFileName")
            sawAudio = true;
        if (!Dispatch(name, QStringView(text).sliced(from, c - from)))
            return false;
        pos = c + close.size();
    }
    if (!m_out.hasHeader && !sawAudio)
        return Fail(QStringLiteral("This is not a Quavelux data file."));
    if (pos < n) {
        const QStringView rest = QStringView(text).sliced(pos);
        if (rest.contains(u"xml version=") || rest.contains(u"TimeStamp Value"))
            m_out.alignmentBody = rest.toString();
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------

QString EscapeText(const QString& text)
{
    return xml::Escaped(text, xml::ControlCharacters::References);
}

QString DecodeText(QStringView text)
{
    return xml::Decoded(text);
}

QString FormatSampleSeconds(uint32_t position, uint32_t rate)
{
    if (rate == 0)
        return QStringLiteral("0.000");
    const uint32_t ms = static_cast<uint32_t>(uint64_t(position) * 1000u / rate);
    return QStringLiteral("%1.%2").arg(ms / 1000).arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QString FormatRgb(COLORREF color)
{
    return QStringLiteral("RGB(%1,%2,%3)").arg(color & 0xFF).arg((color >> 8) & 0xFF).arg((color >> 16) & 0xFF);
}

COLORREF ParseRgbString(QStringView text)
{
    const QStringView t = text.trimmed();
    if (!t.startsWith(u"RGB(", Qt::CaseInsensitive)) {
        int32_t v = 0;
        ReadNumber(t, v);
        return static_cast<COLORREF>(v);
    }
    uint32_t parts[3] = {0, 0, 0};
    qsizetype i = 4;
    for (int k = 0; k < 3 && i < t.size(); ++k) {
        while (i < t.size() && t[i] == u' ')
            ++i;
        uint32_t v = 0;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') {
            v = std::min<uint32_t>(v * 10 + (t[i].unicode() - u'0'), 255);
            ++i;
        }
        parts[k] = v;
        while (i < t.size() && t[i] != u',' && t[i] != u')')
            ++i;
        if (i < t.size() && t[i] == u',')
            ++i;
    }
    return parts[0] | (parts[1] << 8) | (parts[2] << 16);
}

QString TextCurveWord(int32_t type)
{
    return WordOf(kTextCurveWords, type);
}
QString SegmentTypeWord(int32_t type)
{
    return WordOf(kSegmentWords, type);
}
QString WindowWord(int32_t window)
{
    return WordOf(kWindowWords, window);
}
QString AutoTypeWord(int32_t type)
{
    return WordOf(kAutoTypeWords, type);
}
QString PresetWord(int32_t preset)
{
    return WordOf(kPresetWords, preset);
}
QString FoMethodWord(int32_t method)
{
    return WordOf(kFoMethodWords, method);
}

std::vector<DATAFILEUNIT> CollectLayerUnits(const CLayerBank& layers, const std::vector<QString>& titles)
{
    std::vector<DATAFILEUNIT> units;
    size_t count = 0;
    for (const CLayerTable& table : layers)
        count += table.Items().size();
    ReserveUnits(units, count);
    for (int L = 0; L < kLayerCount; ++L) {
        QString title = size_t(L) < titles.size() ? titles[size_t(L)] : QString();
        if (title.isEmpty())
            title = QStringLiteral("Layer %1").arg(L + 1);
        for (const TABLEITEM& item : layers[L].Items()) {
            DATAFILEUNIT u;
            u.layer = L;
            u.layerTitle = title;
            u.start = item.start;
            u.end = item.end;
            u.channel = item.channel;
            u.duration = item.duration;
            u.tag = item.tag;
            u.text = item.text;
            u.startSeconds = ReadTimeText(item.start);
            units.push_back(std::move(u));
        }
    }
    std::stable_sort(units.begin(), units.end(),
                     [](const DATAFILEUNIT& a, const DATAFILEUNIT& b) { return a.startSeconds < b.startSeconds; });
    return units;
}

std::vector<QString> UnitsToLayers(const std::vector<DATAFILEUNIT>& units, CLayerBank& layers)
{
    std::vector<QString> titles;
    layers.RemoveAll();
    for (const DATAFILEUNIT& u : units) {
        auto it = std::find(titles.begin(), titles.end(), u.layerTitle);
        if (it == titles.end()) {
            if (titles.size() >= size_t(kLayerCount))
                continue;
            titles.push_back(u.layerTitle);
            it = titles.end() - 1;
        }
        const int L = static_cast<int>(it - titles.begin());
        TABLEITEM item;
        item.text = u.text;
        // The block keeps its texts as written; in a layer table a time is a time of the sound.
        item.start = BoundedTimeText(u.start);
        item.end = BoundedTimeText(u.end);
        item.channel = u.channel;
        item.duration = u.duration;
        item.tag = u.tag;
        item.layer = L;
        item.creation = layers[L].GetSize();
        layers[L].Add(item);
    }
    for (int L = 0; L < static_cast<int>(titles.size()); ++L)
        layers[L].SortAndRenumber(L);
    return titles;
}

std::vector<int32_t> GatherPitchMarks(const std::vector<TRACKINGSELECTION>& ranges,
                                      const std::vector<int32_t>& periodMarks)
{
    std::vector<int32_t> out;
    for (const TRACKINGSELECTION& r : ranges) {
        if (r.FZeroTracking != FOMETHOD_PERIOD)
            continue;
        for (int32_t m : periodMarks)
            if (m >= r.StartIndex && m <= r.EndIndex)
                out.push_back(m);
    }
    return out;
}

namespace {

// The characters of the UNIT line of u at most: every character escaped in its longest form.
constexpr qsizetype kLongestEscape = 6; // "&quot;"
qsizetype UnitLineRoom(const DATAFILEUNIT& u)
{
    qsizetype n = 6 + 1 + 7 + 2; // "\t<UNIT", ">", "</UNIT>", CR LF
    for (const UnitAttributeField& f : kUnitAttributes)
        n += 1 + f.key.size() + kLongestEscape * (u.*f.field).size() + 1;
    return n + kLongestEscape * u.text.size();
}

char16_t* Put(char16_t* w, QStringView s)
{
    return std::copy_n(s.utf16(), s.size(), w);
}

// text escaped as EscapeText escapes it, written at w; returns the end of what was written.
char16_t* PutEscaped(char16_t* w, QStringView text)
{
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    // Characters below '@' that are escaped: the controls but tab, '"', '&', '<' and '>'.
    constexpr uint64_t kEscaped = (uint64_t(1) << 0x20) - 1 - (uint64_t(1) << '\t') + (uint64_t(1) << '"') +
                                  (uint64_t(1) << '&') + (uint64_t(1) << '<') + (uint64_t(1) << '>');
    while (p < end) {
        const char16_t u = *p++;
        if (u >= 0x40 || !((kEscaped >> u) & 1)) {
            *w++ = u;
            continue;
        }
        switch (u) {
        case u'&':
            w = Put(w, u"&amp;");
            break;
        case u'<':
            w = Put(w, u"&lt;");
            break;
        case u'>':
            w = Put(w, u"&gt;");
            break;
        case u'"':
            w = Put(w, u"&quot;");
            break;
        default:
            if (u < 0x20 && u != u'\t') { // a control character as a reference of one or two digits
                *w++ = u'&';
                *w++ = u'#';
                if (u >= 10)
                    *w++ = char16_t(u'0' + u / 10);
                *w++ = char16_t(u'0' + u % 10);
                *w++ = u';';
            } else {
                *w++ = u;
            }
        }
    }
    return w;
}

// The UNIT line of u written at w, which has room for UnitLineRoom(u) characters; returns its end.
char16_t* PutUnitLine(char16_t* w, const DATAFILEUNIT& u)
{
    w = Put(w, u"\t<UNIT");
    for (const UnitAttributeField& f : kUnitAttributes) {
        *w++ = u' ';
        w = Put(w, f.key);
        w = PutEscaped(w, u.*f.field);
        *w++ = u'"';
    }
    *w++ = u'>';
    w = PutEscaped(w, u.text);
    w = Put(w, u"</UNIT>\r\n");
    return w;
}

// The same line as RTF, as the RTF store encodes it (RtfStore::AppendRtfBody), in one pass: the
// escaped value holds no line breaks (they are references), so each character of a value becomes
// its entity or reference, or its own RTF bytes.
qsizetype UnitLineRtfRoom(const DATAFILEUNIT& u)
{
    qsizetype n = 10 + 1 + 7 + 6; // "\\tab <UNIT", ">", "</UNIT>", "\\par" CR LF
    for (const UnitAttributeField& f : kUnitAttributes)
        n += 1 + f.key.size() + kLongestRtfCharacter * (u.*f.field).size() + 1;
    return n + kLongestRtfCharacter * u.text.size();
}
static_assert(kLongestEscape <= kLongestRtfCharacter);

// Printable ASCII characters that are neither escaped in the text nor in its RTF.
constexpr auto kPlainAscii = [] {
    std::array<bool, 128> plain{};
    for (int c = 0x20; c < 0x7F; ++c)
        plain[size_t(c)] = c != '&' && c != '<' && c != '>' && c != '"' && c != '\\' && c != '{' && c != '}';
    return plain;
}();

char* PutAscii(char* w, std::string_view s)
{
    return std::copy_n(s.data(), s.size(), w);
}

char* PutRtfEscaped(char* w, QStringView text)
{
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    for (; p < end; ++p) {
        const char16_t u = *p;
        if (u < 0x80 && kPlainAscii[u]) {
            *w++ = static_cast<char>(u);
            continue;
        }
        switch (u) {
        case u'&':
            w = PutAscii(w, "&amp;");
            break;
        case u'<':
            w = PutAscii(w, "&lt;");
            break;
        case u'>':
            w = PutAscii(w, "&gt;");
            break;
        case u'"':
            w = PutAscii(w, "&quot;");
            break;
        default:
            if (u < 0x20 && u != u'\t') {
                *w++ = '&';
                *w++ = '#';
                if (u >= 10)
                    *w++ = char('0' + u / 10);
                *w++ = char('0' + u % 10);
                *w++ = ';';
            } else {
                w = qv::PutRtfCharacter(w, u);
            }
        }
    }
    return w;
}

char* PutUnitLineRtf(char* w, const DATAFILEUNIT& u)
{
    w = PutAscii(w, "\\tab <UNIT");
    for (const UnitAttributeField& f : kUnitAttributes) {
        *w++ = ' ';
        for (const QChar c : f.key) // the keys are plain ASCII
            *w++ = char(c.unicode());
        w = PutRtfEscaped(w, u.*f.field);
        *w++ = '"';
    }
    *w++ = '>';
    w = PutRtfEscaped(w, u.text);
    w = PutAscii(w, "</UNIT>\\par\r\n");
    return w;
}

// The RTF of the UNIT lines of units [first, last) appended to out.
void AppendUnitLinesRtf(QByteArray& out, const DATAFILEUNIT* first, const DATAFILEUNIT* last)
{
    qsizetype room = 0;
    for (const DATAFILEUNIT* u = first; u < last; ++u)
        room += UnitLineRtfRoom(*u);
    const qsizetype old = out.size();
    out.resize(old + room);
    char* const begin = out.data() + old;
    char* w = begin;
    for (const DATAFILEUNIT* u = first; u < last; ++u)
        w = PutUnitLineRtf(w, *u);
    out.resize(old + (w - begin));
}

// The UNIT lines of units [first, last) appended to out.
void AppendUnitLines(QString& out, const DATAFILEUNIT* first, const DATAFILEUNIT* last)
{
    qsizetype room = 0;
    for (const DATAFILEUNIT* u = first; u < last; ++u)
        room += UnitLineRoom(*u);
    const qsizetype old = out.size();
    out.resize(old + room);
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data()) + old;
    char16_t* w = begin;
    for (const DATAFILEUNIT* u = first; u < last; ++u)
        w = PutUnitLine(w, *u);
    out.resize(old + (w - begin));
}

// The UNIT lines of units appended to out through w. Many units are composed in blocks side by side
// (the texts lie all over memory, and reading them is most of the work), then joined in order. When
// the writer takes encoded parts, the blocks are composed straight as RTF and handed over as bytes.
void WriteUnitLines(CWriter& w, QString& out, const std::vector<DATAFILEUNIT>& units)
{
    constexpr size_t kBlockUnits = 1024;
    constexpr size_t kBlocks = 8;
    if (units.size() <= kBlockUnits) {
        for (size_t i = 0; i < units.size(); ++i) {
            AppendUnitLines(out, &units[i], &units[i] + 1);
            w.MaybeFlush();
        }
        return;
    }
    const CWriter::Encoded* encoded = w.EncodedSink();
    std::vector<QString> blocks(kBlocks); // kept from batch to batch with their room
    std::vector<QByteArray> bytes;
    for (size_t from = 0; from < units.size(); from += kBlockUnits * kBlocks) {
        const size_t count = std::min(kBlocks, (units.size() - from + kBlockUnits - 1) / kBlockUnits);
        if (encoded)
            bytes.resize(count);
        ParallelFor(int(count), [&](int b) {
            const size_t first = from + size_t(b) * kBlockUnits;
            const size_t last = std::min(units.size(), first + kBlockUnits);
            if (encoded) {
                QByteArray& block = bytes[size_t(b)];
                block.truncate(0);
                AppendUnitLinesRtf(block, units.data() + first, units.data() + last);
            } else {
                QString& text = blocks[size_t(b)];
                text.truncate(0);
                AppendUnitLines(text, units.data() + first, units.data() + last);
            }
        });
        if (encoded) {
            (*encoded)(out, bytes);
            continue;
        }
        for (size_t b = 0; b < count; ++b) {
            out += QStringView(blocks[b]);
            w.MaybeFlush();
        }
    }
}

// The data text of c into out; with a flush, handed over in pieces (see CWriter).
void ComposeDataFileText(const DATAFILECONTENT& c, uint32_t frames, uint32_t rate, const QDateTime& when,
                         QString& out, const CWriter::Flush* flush, const CWriter::Encoded* encoded = nullptr)
{
    CWriter w(out, flush, encoded);
    const int64_t N = frames;

    w.Empty();
    w.Line(u"<Quavelux Output file - Version 1.0/>");
    const QString date =
        QLocale::c().toString(when, QStringLiteral("dddd, MMMM dd, yyyy 'time' HH'h' mm'm' ss's'"));
    w.Line(QStringLiteral("<Date date=\"%1\"/>").arg(date));
    w.Empty();
    w.Empty();
    w.Element("audioFilename", EscapeText(c.audioFilename), 0);
    if (!c.videoFilename.isEmpty())
        w.Element("videoFilename", EscapeText(c.videoFilename), 0);
    w.Empty();

    for (const TEXTITEM& t : c.textItems) {
        if (t.Erased || t.SampleIndex < 0 || t.SampleIndex >= N)
            continue;
        w.Line(u"<TextItem>");
        w.Unsigned("Erased", 0);
        w.Signed("Layer", t.Layer);
        w.Signed("StereoSide", t.StereoSide);
        w.Unsigned("SampleIndex", t.SampleIndex);
        w.Element("CurveType", TextCurveWord(t.CurveType));
        w.Unsigned("Position", t.Position);
        w.Line(u"\t<Font>");
        w.Unsigned("Height", t.Font.lfHeight, 3);
        w.Unsigned("Width", t.Font.lfWidth, 3);
        w.Unsigned("Escapement", t.Font.lfEscapement, 3);
        w.Unsigned("Orientation", t.Font.lfOrientation, 3);
        w.Unsigned("Weight", t.Font.lfWeight, 3);
        w.Unsigned("Italic", t.Font.lfItalic, 3);
        w.Unsigned("Underline", t.Font.lfUnderline, 3);
        w.Unsigned("StrikeOut", t.Font.lfStrikeOut, 3);
        w.Unsigned("CharSet", t.Font.lfCharSet, 3);
        w.Unsigned("Precision", t.Font.lfOutPrecision, 3);
        w.Unsigned("ClipPrecision", t.Font.lfClipPrecision, 3);
        w.Unsigned("Quality", t.Font.lfQuality, 3);
        w.Unsigned("PitchAndFamily", t.Font.lfPitchAndFamily, 3);
        w.Text("FaceName", t.Font.lfFaceName.left(LOGFONTW::kFaceNameLength), 3);
        w.Line(u"\t</Font>");
        w.Rgb("Color", t.Color);
        w.Unsigned("RecordIndex", t.RecordIndex);
        w.Unsigned("NbImitation", t.NbImitation);
        w.Unsigned("ScreenWidth", t.ScreenWidth);
        w.Unsigned("ScreenHeight", t.ScreenHeight);
        w.Text("Text", t.Text);
        w.Text("URL", t.URL);
        w.Line(u"</TextItem>");
        w.Empty();
    }
    w.Empty();
    w.Empty();

    for (const HIGHLIGHT& h : c.highlights) {
        if (static_cast<uint32_t>(h.StartIndex) >= frames)
            continue;
        w.Line(u"<Highlight>");
        w.Text("Name", h.Name);
        w.Unsigned("StartIndex", h.StartIndex);
        w.Unsigned("EndIndex", h.EndIndex);
        w.Element("StartTime", FormatSampleSeconds(static_cast<uint32_t>(h.StartIndex), rate));
        w.Element("EndTime", FormatSampleSeconds(static_cast<uint32_t>(h.EndIndex), rate));
        w.Unsigned("StereoSide", h.StereoSide);
        w.Unsigned("FZeroWidth", h.FZeroWidth);
        w.Unsigned("Glissando", h.Glissando);
        w.Unsigned("GlissandoThreshold", h.GlissandoThreshold);
        w.Rgb("FZeroColor", h.FZeroColor);
        w.Rgb("IntensityColor", h.IntensityColor);
        w.Rgb("WaveColor", h.WaveColor);
        w.Rgb("SpectroColor", h.SpectroColor);
        w.Rgb("BackgroundColor", h.BackgroundColor);
        w.Unsigned("FZeroOn", h.FZeroOn);
        w.Unsigned("IntensityOn", h.IntensityOn);
        w.Unsigned("WaveOn", h.WaveOn);
        w.Unsigned("SpectroOn", h.SpectroOn);
        w.Unsigned("BackgroundOn", h.BackgroundOn);
        w.Unsigned("DottedOn", h.DottedOn);
        w.Unsigned("RecordIndex", h.RecordIndex);
        w.Unsigned("NbImitation", h.NbImitation);
        w.Text("Text", h.Text);
        w.Text("URL", h.URL);
        w.Line(u"</Highlight>");
        w.Empty();
    }
    for (const SEGMENTITEM& s : c.contours)
        if (static_cast<uint32_t>(s.StartSampleIndex) < frames)
            WriteSegmentBlock(w, "Segment", s);
    for (const SEGMENTITEM& s : c.syntheSegments)
        if (static_cast<uint32_t>(s.StartSampleIndex) < frames)
            WriteSegmentBlock(w, "SyntheSegment", s);

    w.Element("GlissandoConstant", QString::number(static_cast<uint32_t>(c.glissandoConstant)), 0);
    w.Empty();
    w.Empty();
    const auto marks = [&](const char* tag, const std::vector<SEGMENTATION>& list) {
        w.Line(QStringLiteral("<%1>").arg(QLatin1String(tag)));
        for (const SEGMENTATION& m : list)
            if (m.layer == -1)
                w.Unsigned("SegmentationMarker", m.position);
        w.Line(QStringLiteral("</%1>").arg(QLatin1String(tag)));
        w.Empty();
        w.Empty();
    };
    marks("BlueSegmentation", c.blueMarks);
    marks("SyntheSegmentation", c.syntheMarks);

    for (const TRACKINGSELECTION& r : c.trackingSelections) {
        if (r.StartIndex == r.EndIndex || r.EndIndex < 0 || int64_t(r.StartIndex) >= N)
            continue;
        w.Line(u"<TrackingSelection>");
        for (int item : kTrackingOrder)
            w.Element(TrackingSelectionItemName(item), TrackingValue(r, item));
        w.Line(u"</TrackingSelection>");
        w.Empty();
    }

    out += QLatin1String("<PitchMarkerArray>");
    for (int32_t m : c.pitchMarks) {
        out += u'<';
        out += QString::number(static_cast<uint32_t>(m));
        out += u'>';
    }
    out += QLatin1String("</PitchMarkerArray>");
    w.Empty();
    w.Empty();
    w.Empty();

    w.Line(u"<BandPassSegmentation>");
    for (const auto& f : kBandPassFields) {
        const int32_t v = f.item == -1 ? c.bandFreqMin : f.item == -2 ? c.bandFreqMax : c.bandPass[size_t(f.item)];
        w.Unsigned(f.name, v);
    }
    w.Line(u"</BandPassSegmentation>");
    w.Empty();

    w.Line(u"<Display>");
    for (const DisplayField& f : kDisplayFields)
        w.Unsigned(f.name, f.number ? c.display.*f.number : static_cast<int32_t>(c.display.*f.color));
    w.Unsigned("LayerTextColor", static_cast<int32_t>(c.layerTextColor));
    w.Line(u"</Display>");
    w.Empty();

    w.Line(u"<Synthesis>");
    for (int i = 0; i < kSynthesisSegmentTypes; ++i)
        w.Unsigned(kSynthesisColorNames[i], static_cast<int32_t>(c.synthesisColors[size_t(i)]));
    w.Line(u"</Synthesis>");
    w.Empty();
    w.Empty();

    w.Line(u"<Annotation>");
    for (int i = 0; i < kContourTypeCount; ++i)
        w.Unsigned(qPrintable(QStringLiteral("SegmentContour%1Color").arg(i)),
                   static_cast<int32_t>(c.annotation.SegmentContourColor[size_t(i)]));
    w.Unsigned("ProsodicStructureColor", static_cast<int32_t>(c.annotation.ProsodicStructureColor));
    w.Unsigned("ProsodicStructureBlockColor", static_cast<int32_t>(c.annotation.ProsodicStructureBlockColor));
    for (int i = 0; i < kContourTypeCount; ++i)
        w.Unsigned(qPrintable(QStringLiteral("SegmentContour%1Width").arg(i)),
                   c.annotation.SegmentContourWidth[size_t(i)]);
    w.Unsigned("ProsodicStructureWidth", c.annotation.ProsodicStructureWidth);
    for (int i = 0; i < kContourTypeCount; ++i)
        w.Text(qPrintable(QStringLiteral("Contour%1Name").arg(i)),
               c.annotation.ContourName[size_t(i)].left(CONTOURTYPESETTINGS::kNameLength));
    w.Line(u"</Annotation>");
    w.Empty();
    w.Empty();

    if (!c.units.empty()) {
        w.Line(u"<Segmentation>");
        WriteUnitLines(w, out, c.units);
        w.Line(u"</Segmentation>");
        w.Empty();
        w.Empty();
        w.Empty();
    }
}

} // namespace

QString BuildDataFileText(const DATAFILECONTENT& c, uint32_t frames, uint32_t rate, const QDateTime& when)
{
    QString out;
    // Room for the whole text, so that it is never copied while it grows: the units' own texts plus
    // their tags (escapes can still make it grow, once).
    size_t unitChars = 0;
    for (const DATAFILEUNIT& u : c.units)
        unitChars += size_t(u.layerTitle.size() + u.start.size() + u.end.size() + u.channel.size() +
                            u.duration.size() + u.tag.size() + u.text.size());
    size_t estimate = 8192 + unitChars + unitChars / 4 + c.units.size() * 96 + c.pitchMarks.size() * 12 +
                      (c.textItems.size() + c.highlights.size() + c.contours.size() +
                       c.syntheSegments.size() + c.trackingSelections.size() * 2) *
                          700;
    out.reserve(static_cast<qsizetype>(std::min<size_t>(estimate, 1u << 28)));
    AdviseHugePages(out.data(), size_t(out.capacity()) * sizeof(QChar));
    ComposeDataFileText(c, frames, rate, when, out, nullptr);
    return out;
}

namespace {
// Pieces of a text written through an RTF file writer on a thread of their own, in the order they
// are handed over, so that the text is encoded and written while its next pieces are composed.
class CPieceWriter {
public:
    explicit CPieceWriter(qv::RtfFileWriter& writer) : m_writer(writer) {}
    ~CPieceWriter() { Finish(); }
    CPieceWriter(const CPieceWriter&) = delete;
    CPieceWriter& operator=(const CPieceWriter&) = delete;

    // An empty text with room for a piece (kept from pieces written).
    QString TakeBuffer() { return m_buffers.Take(); }

    // Queues text, then the parts in bytes (encoded as RtfStore::AppendRtfBody encodes them), which
    // it takes, leaving bytes with buffers of earlier parts to reuse; returns when fewer than kQueued
    // pieces wait.
    void Write(QString&& text, std::vector<QByteArray>* bytes = nullptr)
    {
        std::unique_lock lock(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
        Piece piece;
        piece.text = std::move(text);
        if (bytes) {
            piece.bytes = std::move(*bytes);
            bytes->clear();
            if (!m_freeBytes.empty()) {
                *bytes = std::move(m_freeBytes.back());
                m_freeBytes.pop_back();
            }
        }
        m_queued.push_back(std::move(piece));
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_queued.size() < kQueued; });
    }

    // Returns when every piece has been written.
    void Finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    static constexpr size_t kQueued = 2;

    void Run()
    {
        std::unique_lock lock(m_mutex);
        while (true) {
            m_changed.wait(lock, [this] { return !m_queued.empty() || m_finished; });
            if (m_queued.empty())
                return;
            Piece piece = std::move(m_queued.front());
            m_queued.erase(m_queued.begin());
            m_changed.notify_all();
            lock.unlock();
            m_writer.Append(piece.text);
            m_buffers.Give(std::move(piece.text));
            for (const QByteArray& part : piece.bytes)
                m_writer.AppendEncoded(part);
            lock.lock();
            if (!piece.bytes.empty())
                m_freeBytes.push_back(std::move(piece.bytes));
        }
    }

    struct Piece {
        QString text;
        std::vector<QByteArray> bytes;
    };

    qv::RtfFileWriter& m_writer;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Piece> m_queued; // in order
    std::vector<std::vector<QByteArray>> m_freeBytes; // parts' buffers written, to reuse
    // Room for a piece: the text passes kFlushChars by at most a line or a block of units.
    CTextBuffers m_buffers{CWriter::kFlushChars + (qsizetype(1) << 18)};
    bool m_finished = false;
    std::thread m_thread;
};
} // namespace

bool WriteDataFile(const QString& path, const DATAFILECONTENT& c, uint32_t frames, uint32_t rate,
                   const QDateTime& when, QStringView body, QString& error)
{
    qv::RtfFileWriter writer(path);
    {
        CPieceWriter pieces(writer);
        QString out = pieces.TakeBuffer();
        const CWriter::Flush flush = [&pieces](QString& text) {
            pieces.Write(std::move(text));
            text = pieces.TakeBuffer();
        };
        const CWriter::Encoded encoded = [&pieces](QString& text, std::vector<QByteArray>& bytes) {
            pieces.Write(std::move(text), &bytes);
            text = pieces.TakeBuffer();
        };
        ComposeDataFileText(c, frames, rate, when, out, &flush, &encoded);
        pieces.Write(std::move(out));
    }
    writer.Append(body);
    return writer.Commit(&error);
}

bool ParseDataFileText(const QString& text, DATAFILECONTENT& out, QString& error)
{
    DATAFILECONTENT copy = out;
    CReader reader(copy);
    if (!reader.Run(text)) {
        error = reader.m_error;
        return false;
    }
    out = std::move(copy);
    return true;
}

bool SaveDataFile(const QString& path, const QString& text, QString& error)
{
    return qv::RtfStore::Save(path, text, &error);
}

bool SaveDataFile(const QString& path, QStringView text, QStringView body, QString& error)
{
    const QStringView parts[] = {text, body};
    return qv::RtfStore::SaveParts(path, parts, &error);
}

namespace {
std::function<void(const QString&)> g_beforeRead; // see SetBeforeReadHookForTest

// The bytes of a data file, copied into memory with ordinary reads (a mapping would let another
// program that shortens the file meanwhile stop this one with a bus error). A plain file is read in
// pieces side by side; anything else (a pipe, a device) is read to its end. A plain file that ends
// before the size it had when it was opened, or whose size changed while it was read, is refused:
// what was read is not one version of the file. Plain text is cut at its first zero byte.
class CDataFileBytes {
public:
    explicit CDataFileBytes(const QString& path) : m_file(path) {}

    bool Read(QString& error)
    {
        if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            error = QStringLiteral("The file cannot be opened: %1").arg(m_file.errorString());
            return false;
        }
        constexpr qint64 kMaxBytes = qint64(1) << 30;
        const int fd = m_file.handle();
        struct stat before {};
        if (fd < 0 || ::fstat(fd, &before) != 0 || !S_ISREG(before.st_mode)) {
            if (!ReadToEnd(kMaxBytes, error))
                return false;
        } else {
            if (before.st_size > kMaxBytes) {
                error = QStringLiteral("The file is too large to be a data file.");
                return false;
            }
            if (g_beforeRead)
                g_beforeRead(m_file.fileName());
            if (!ReadPlainFile(fd, qsizetype(before.st_size), error))
                return false;
            struct stat after {};
            if (::fstat(fd, &after) != 0 || after.st_size != before.st_size) {
                error = QStringLiteral("The file changed while it was being read (another program is writing "
                                       "it?). Nothing was read.");
                return false;
            }
        }
        if (!qv::RtfStore::IsRtf(m_bytes)) {
            const qsizetype zero = m_bytes.indexOf('\0');
            if (zero >= 0)
                m_bytes.truncate(zero);
        }
        return true;
    }
    const QByteArray& Bytes() const { return m_bytes; }

private:
    // size bytes of a plain file read into m_bytes, several pieces at a time.
    bool ReadPlainFile(int fd, qsizetype size, QString& error)
    {
        m_bytes = QByteArray(size, Qt::Uninitialized);
        if (size == 0)
            return true;
        // Huge pages: copying into a buffer of plain pages costs a page fault every 4 KiB.
        char* data = m_bytes.data();
        AdviseHugePages(data, size_t(size));
        constexpr qsizetype kPiece = qsizetype(4) << 20;
        const int pieces = int(std::min<qsizetype>((size + kPiece - 1) / kPiece, 16));
        const qsizetype step = (size + pieces - 1) / pieces;
        std::atomic<bool> shortRead{false};
        std::atomic<int> failure{0};
        const auto readPiece = [&](int k) {
            qsizetype at = qsizetype(k) * step;
            const qsizetype end = std::min(size, at + step);
            while (at < end && !shortRead.load(std::memory_order_relaxed) && !failure.load(std::memory_order_relaxed)) {
                const ssize_t got = ::pread(fd, data + at, size_t(end - at), off_t(at));
                if (got > 0)
                    at += got;
                else if (got == 0)
                    shortRead = true;
                else if (errno != EINTR)
                    failure = errno;
            }
        };
        if (pieces == 1)
            readPiece(0);
        else
            ParallelFor(pieces, readPiece);
        if (failure.load() != 0) {
            error = QStringLiteral("The file cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(failure.load())));
            m_bytes.clear();
            return false;
        }
        if (shortRead.load()) {
            error = QStringLiteral("The file was cut short while it was being read (another program is writing "
                                   "it?). Nothing was read.");
            m_bytes.clear();
            return false;
        }
        return true;
    }

    // The rest of a file that is not a plain file, up to maxBytes.
    bool ReadToEnd(qint64 maxBytes, QString& error)
    {
        m_bytes.clear();
        char buffer[1 << 16];
        while (true) {
            const qint64 got = m_file.read(buffer, sizeof(buffer));
            if (got < 0) {
                error = QStringLiteral("The file cannot be read: %1").arg(m_file.errorString());
                return false;
            }
            if (got == 0)
                return true;
            if (m_bytes.size() + got > maxBytes) {
                error = QStringLiteral("The file is too large to be a data file.");
                return false;
            }
            m_bytes.append(buffer, got);
        }
    }

    QFile m_file;
    QByteArray m_bytes;
};
} // namespace

void SetBeforeReadHookForTest(std::function<void(const QString&)> hook)
{
    g_beforeRead = std::move(hook);
}

bool LoadDataFile(const QString& path, QString& text, QString& error)
{
    CDataFileBytes file(path);
    if (!file.Read(error))
        return false;
    text = qv::RtfStore::DecodeFileBytes(file.Bytes());
    return true;
}

DataFileRead ReadDataFile(const QString& path, DATAFILECONTENT& out, QString& error)
{
    CDataFileBytes file(path);
    if (!file.Read(error))
        return DataFileRead::NotLoaded;
    if (qv::RtfStore::IsRtf(file.Bytes())) {
        CUnitStream stream(file.Bytes().size());
        qv::RtfStore::DecodeRtf(file.Bytes(), [&stream](QStringView piece) { stream.Feed(piece); });
        if (stream.Finish()) {
            DATAFILECONTENT copy = out;
            CReader reader(copy);
            if (stream.m_cutAt >= 0)
                reader.SetPreread(&stream.m_units, stream.m_cutAt);
            if (reader.Run(stream.m_text) && (stream.m_cutAt < 0 || reader.PrereadTaken())) {
                out = std::move(copy);
                return DataFileRead::Read;
            }
        }
        // A file the stream cannot stand for (a broken file, or a Segmentation tag that is not the
        // block the walk reads): read from its whole text, which gives the reader's own answer.
    }
    const QString text = qv::RtfStore::DecodeFileBytes(file.Bytes());
    return ParseDataFileText(text, out, error) ? DataFileRead::Read : DataFileRead::NotParsed;
}

QString VideoFileNameToWrite(const QString& mediaPath, bool hasVideo, const QString& folder,
                             const QString& soundFileName)
{
    if (mediaPath.isEmpty() || !hasVideo || IsSoundOnlyMediaName(mediaPath))
        return QString();
    const QString name = folder.isEmpty() ? mediaPath : QDir(folder).relativeFilePath(mediaPath);
    if (name == soundFileName || QFileInfo(mediaPath).fileName() == soundFileName)
        return QString();
    return name;
}

} // namespace qv::datafile
