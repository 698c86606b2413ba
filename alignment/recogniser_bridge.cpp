/*
 * Runs an outside speech recogniser on a stretch of the sound buffer and turns its output files
 * into layer segments. RunRecogniser writes the stretch as a wave file in a temporary folder,
 * starts the command built by RecogniserCommand, and parses the results with their times moved
 * back to the buffer's time line. ChooseRecogniserLayers decides the destination and must have
 * succeeded before StoreRecogniserResult is called, which uses the layer numbers as they come.
 * MissingRecogniserComponent builds the same command to find out beforehand what is not installed.
 */
#include "alignment/recogniser_bridge.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QStandardPaths>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>

#include "app/audio_buffer_core.h"
#include "app/time_format.h"
#include "app/wave_file.h"

namespace qv::tools {

const char* const kTranscriptionFailed =
    "Transcription failed!\n\nIf WhisperX was used, try Whisper instead.\n\nIs the recogniser installed?\n\n"
    "Please refer to Setup/Display/Screen/(Re)install Whisper\n";
const char* const kSegmentListMissing =
    "Transcription failed or interrupted by user!\nTry select or deselect FP32\nor try lower Model size\n"
    "or If WhisperX was used, try Whisper instead\nCheck language (XX for any)";
const char* const kWordListMissing =
    "Transcription failed or interrupted by user!\nTry lower Model complexity\n";

ToolCommand RecogniserCommand(const RecogniserSettings& settings, const QString& wavPath,
                              const QString& outDir)
{
    const bool x = settings.mode == RecogniserMode::WhisperX;
    ToolCommand command;
    // A configured command may bring arguments of its own; the ones below are appended after them,
    // so the program named must understand Whisper's options.
    if (!settings.command.trimmed().isEmpty())
        command = SplitConfiguredCommand(settings.command);
    else
        command.program = x ? QStringLiteral("whisperx") : QStringLiteral("whisper");
    QStringList& a = command.arguments;
    a << wavPath << QStringLiteral("--model") << settings.model.trimmed().toLower()
      << QStringLiteral("--output_dir") << outDir;
    if (x && settings.fp32)
        a << QStringLiteral("--compute_type=float32");
    // "XX" stands for any language: with no --language option the recogniser is left to detect it.
    if (settings.language != u"XX" && !settings.language.trimmed().isEmpty())
        a << QStringLiteral("--language=") + settings.language.trimmed();
    // Without this option Whisper's JSON has no "words" lists, and ParseWordJson would succeed
    // with nothing found.
    if (settings.mode == RecogniserMode::Word)
        a << QStringLiteral("--word_timestamps=True");
    if (settings.mode == RecogniserMode::English)
        a << QStringLiteral("--task") << QStringLiteral("translate");
    return command;
}

QString RecogniserLayerLabel(const RecogniserSettings& settings)
{
    const QString prefix =
        settings.mode == RecogniserMode::WhisperX ? QStringLiteral("X-") : QStringLiteral("W-");
    return (prefix + settings.language.toUpper()).left(31);
}

// With layer 2 the last in use, Word takes 3 for words and 4 for segments, English takes 3, and
// the other modes go to layer 0. segmentBySegment keeps the replace flags off, so results are
// added to what the layer holds. On false, out is already filled and must not be used.
bool ChooseRecogniserLayers(RecogniserMode mode, int lastNonEmpty, bool segmentBySegment,
                            RecogniserLayers& out, QString* error)
{
    out = RecogniserLayers();
    const int next = lastNonEmpty + 1;
    switch (mode) {
    case RecogniserMode::Word:
        out.wordLayer = next;
        out.segmentLayer = next + 1;
        out.replacesWordLayer = !segmentBySegment;
        break;
    case RecogniserMode::English:
        out.segmentLayer = next;
        break;
    default:
        out.segmentLayer = 0;
        out.replacesSegmentLayer = !segmentBySegment;
        break;
    }
    if (out.segmentLayer >= kLayerCount || out.wordLayer >= kLayerCount) {
        if (error)
            *error =
                QStringLiteral("The transcription needs free layers after layer %1, and there are none left "
                               "(at most %2 layers).")
                    .arg(lastNonEmpty + 1)
                    .arg(kLayerCount);
        return false;
    }
    return true;
}

// Sample 22050 at a rate of 44100 gives 500 ms.
double TranscriptionOffsetMs(uint32_t firstSample, uint32_t rate)
{
    return rate == 0 ? 0.0 : double(firstSample) * 1000.0 / double(rate);
}

namespace {
// Drops the fraction of the recogniser's time before adding the offset, then that of the sum:
// 1234.9 with 500.7 gives 1734, where a single truncation would give 1735. A negative sum becomes
// 0.
int64_t Shift(double ms, double offsetMs)
{
    const double t = std::trunc(std::trunc(ms) + offsetMs);
    return t < 0 ? 0 : int64_t(t);
}
} // namespace

std::vector<TimedText> ParseSegmentTsv(const QString& text, double offsetMs)
{
    std::vector<TimedText> out;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const qsizetype t1 = line.indexOf(u'\t');
        const qsizetype t2 = t1 < 0 ? -1 : line.indexOf(u'\t', t1 + 1);
        if (t2 < 0)
            continue;
        bool ok1 = false, ok2 = false;
        const double s = line.left(t1).trimmed().toDouble(&ok1);
        const double e = line.mid(t1 + 1, t2 - t1 - 1).trimmed().toDouble(&ok2);
        if (!ok1 || !ok2 || !std::isfinite(s) || !std::isfinite(e) || s < 0 || e < 0 || s > 1e12 || e > 1e12)
            continue;
        TimedText t;
        t.startMs = Shift(s, offsetMs);
        // An end before its start is raised to it; MakeRecognisedItem casts the difference to
        // uint32_t, where a negative one would wrap.
        t.endMs = std::max(t.startMs, Shift(e, offsetMs));
        t.text = line.mid(t2 + 1);
        if (t.text.endsWith(u'\r'))
            t.text.chop(1);
        out.push_back(t);
    }
    return out;
}

namespace {
void CollectWords(const QJsonValue& value, double offsetMs, std::vector<TimedText>& words, int depth)
{
    // Bounds the recursion, as the nesting depth comes from the file.
    if (depth > 64)
        return;
    if (value.isArray()) {
        for (const QJsonValue& v : value.toArray())
            CollectWords(v, offsetMs, words, depth + 1);
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    // Keys in the order of the text are not kept by QJsonObject; "words" lists are met in key order
    // within one object, which for the recognisers' files (one "words" list per segment) is the order
    // of the text.
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A "words" array is read here and not descended into; other values are searched further,
        // so the lists need not lie at a fixed level.
        if (it.key() == u"words" && it.value().isArray()) {
            for (const QJsonValue& w : it.value().toArray()) {
                const QJsonObject word = w.toObject();
                const QJsonValue s = word.value(QStringLiteral("start")),
                                 e = word.value(QStringLiteral("end"));
                // A word without numeric times has no place on the time line and is left out, text
                // included.
                if (!word.value(QStringLiteral("word")).isString() || !s.isDouble() || !e.isDouble())
                    continue;
                const double sMs = s.toDouble() * 1000.0, eMs = e.toDouble() * 1000.0;
                if (!std::isfinite(sMs) || !std::isfinite(eMs) || sMs < 0 || eMs < 0 || sMs > 1e12 ||
                    eMs > 1e12)
                    continue;
                TimedText t;
                t.text = word.value(QStringLiteral("word")).toString().trimmed();
                t.startMs = Shift(sMs, offsetMs);
                t.endMs = std::max(t.startMs, Shift(eMs, offsetMs));
                words.push_back(t);
            }
        } else {
            CollectWords(it.value(), offsetMs, words, depth + 1);
        }
    }
}
} // namespace

// True means the JSON was readable, not that words were found: a document without "words" lists
// gives an empty vector.
bool ParseWordJson(const QByteArray& json, double offsetMs, std::vector<TimedText>& words, QString* error)
{
    words.clear();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (document.isNull()) {
        if (error)
            *error = QStringLiteral("The word list of the recogniser is not JSON: %1.")
                         .arg(parseError.errorString());
        return false;
    }
    CollectWords(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()), offsetMs,
                 words, 0);
    return true;
}

TABLEITEM MakeRecognisedItem(int rank, int layer, const TimedText& t)
{
    TABLEITEM item;
    item.rank = rank;
    item.layer = layer;
    item.creation = 0;
    item.reserved1 = 0;
    item.reserved2 = -1;
    item.text = t.text;
    // Capped at UINT32_MAX before narrowing; the cast alone would wrap a very long time to a small
    // one.
    item.start = FormatMilliseconds(uint32_t(std::min<int64_t>(t.startMs, UINT32_MAX)));
    item.end = FormatMilliseconds(uint32_t(std::min<int64_t>(t.endMs, UINT32_MAX)));
    item.duration = FormatMilliseconds(uint32_t(std::min<int64_t>(t.endMs - t.startMs, UINT32_MAX)));
    item.channel = QStringLiteral("M");
    return item;
}

QString FindProgram(const QString& program)
{
    if (program.isEmpty())
        return QString();
    // A name with a slash is taken as a path, a relative one from the current directory; a bare
    // name is searched on PATH. Either way an empty string means not found.
    if (program.contains(u'/')) {
        const QFileInfo file(program);
        return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

QString MissingRecogniserComponent(const RecogniserSettings& settings)
{
    // The file names are placeholders: the command is not run here, only its program and arguments
    // are inspected.
    const ToolCommand command = RecogniserCommand(settings, QStringLiteral("audio.wav"), QStringLiteral("."));
    const bool configured = !settings.command.trimmed().isEmpty();
    if (FindProgram(command.program).isEmpty()) {
        if (!configured)
            return QStringLiteral("The recogniser \"%1\" is not installed (it is not on the search path).\n"
                                  "For offline recognition install pocketsphinx (packages pocketsphinx and "
                                  "pocketsphinx-en-us) and choose \"pocketsphinx\" in the outside tools' "
                                  "settings, or install Whisper.")
                .arg(command.program);
        return QStringLiteral("The recogniser program \"%1\" was not found.").arg(command.program);
    }
    // A script run by an interpreter must be there.
    QString script;
    // The prefix also matches names such as python3. The first argument ending in .py is taken as
    // the script; without one, as in python -m, script stays empty and the adapter's checks are
    // passed over.
    if (QFileInfo(command.program).fileName().startsWith(QStringLiteral("python"))) {
        for (const QString& argument : command.arguments) {
            if (argument.endsWith(QStringLiteral(".py"))) {
                script = argument;
                break;
            }
        }
        if (!script.isEmpty() && !QFileInfo(script).isFile())
            return QStringLiteral("The recogniser script %1 was not found.").arg(script);
    } else {
        script = command.program;
    }
    // The offline adapter needs pocketsphinx and its English model, and knows English only.
    if (QFileInfo(script).fileName() == u"pocketsphinx_words.py") {
        // The environment variable can name another program; the model folder is looked for only
        // when the variable is empty.
        const QString own = qEnvironmentVariable("POCKETSPHINX_CONTINUOUS");
        if (FindProgram(own.isEmpty() ? QStringLiteral("pocketsphinx_continuous") : own).isEmpty())
            return QStringLiteral("The offline recogniser needs pocketsphinx_continuous (package pocketsphinx), "
                                  "which is not installed.");
        if (own.isEmpty() && !QFileInfo(QStringLiteral("/usr/share/pocketsphinx/model/en-us")).isDir())
            return QStringLiteral("The offline recogniser needs its English model (package pocketsphinx-en-us), "
                                  "which is not installed.");
        const QString language = settings.language.trimmed().toLower();
        if (!(language.isEmpty() || language == u"en" || language == u"en-us" || language == u"xx"))
            return QStringLiteral("The offline recogniser (pocketsphinx) knows English only: choose \"en\" or "
                                  "\"XX\" as the language to transcribe (now \"%1\").")
                .arg(settings.language.trimmed());
    }
    return QString();
}

// On false, result may already hold the text or the segments, so use it only on true. What is
// needed is read into result before folder, a local, goes out of scope.
bool RunRecogniser(const CAudioBufferCore& buffer, uint32_t begin, uint32_t end,
                   const RecogniserSettings& settings, RecogniserResult& result, QString* error)
{
    result = RecogniserResult();
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Cutting end back first makes a range wholly beyond the valid frames fail the next test as
    // empty.
    end = std::min(end, buffer.m_nValidFrames);
    if (begin >= end || buffer.m_nSampleRate == 0)
        return fail(QStringLiteral("There is no sound to transcribe."));
    ToolRunFolder folder;
    if (!folder.IsValid())
        return fail(QStringLiteral("The private temporary folder for the recogniser could not be made."));
    const QString wav = folder.File(QStringLiteral("audio.wav"));
    if (WriteBufferAsWave(wav, buffer, begin, end) != 0)
        return fail(QStringLiteral("The sound could not be written for the recogniser:\n%1").arg(wav));
    // Whisper names its outputs after the sound file, so these names must change together with
    // audio.wav above.
    for (const char* name : {"audio.txt", "audio.tsv", "audio.json"})
        folder.Expect(QString::fromLatin1(name));

    const ToolCommand command = RecogniserCommand(settings, wav, folder.Path());
    const ToolRunResult run = RunTool(command, folder.Path(), {}, settings.timeoutMs);
    if (!run.Succeeded())
        return fail(QString::fromLatin1(kTranscriptionFailed) + QLatin1Char('\n') + run.Describe(command));

    bool ok = false;
    const QByteArray text = folder.ReadFresh(QStringLiteral("audio.txt"), &ok);
    if (!ok)
        return fail(QString::fromLatin1(kTranscriptionFailed));
    result.text = QString::fromUtf8(text);
    // The recogniser heard only begin to end, so its time 0 is sample begin; the offset puts
    // segments and words back in place.
    const double offset = TranscriptionOffsetMs(begin, buffer.m_nSampleRate);
    const QByteArray tsv = folder.ReadFresh(QStringLiteral("audio.tsv"), &ok);
    if (!ok)
        return fail(QString::fromLatin1(kSegmentListMissing));
    result.segments = ParseSegmentTsv(QString::fromUtf8(tsv), offset);
    if (settings.mode == RecogniserMode::Word) {
        const QByteArray json = folder.ReadFresh(QStringLiteral("audio.json"), &ok);
        if (!ok)
            return fail(QString::fromLatin1(kWordListMissing));
        QString why;
        if (!ParseWordJson(json, offset, result.words, &why))
            return fail(QString::fromLatin1(kWordListMissing) + QLatin1Char('\n') + why);
    }
    return true;
}

void StoreRecogniserResult(CLayerBank& bank, const RecogniserLayers& layers, const RecogniserResult& result)
{
    // One counter runs through both layers: two segments take 0 and 1, and the first word gets 2.
    // It starts at 0 even when rows are added to a layer that already holds some.
    int rank = 0;
    CLayerTable& segments = bank[layers.segmentLayer];
    if (layers.replacesSegmentLayer)
        segments.RemoveAll();
    for (const TimedText& t : result.segments)
        segments.Add(MakeRecognisedItem(rank++, layers.segmentLayer, t));
    // A negative wordLayer means no word layer was chosen.
    if (layers.wordLayer >= 0) {
        CLayerTable& words = bank[layers.wordLayer];
        if (layers.replacesWordLayer)
            words.RemoveAll();
        for (const TimedText& t : result.words)
            words.Add(MakeRecognisedItem(rank++, layers.wordLayer, t));
    }
}

} // namespace qv::tools
