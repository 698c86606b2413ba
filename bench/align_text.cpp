// align_text <in.wav> <text file> <voice> <out.qv2> [autolimit]
// Aligns a written text with a recording: the text is spoken by the eSpeak NG voice, the synthesis
// is aligned with the recording by dynamic time warping, and the phone, word and sentence
// boundaries are saved as the first three layers ("Phones", "Words", "Sentences") of a data file,
// written as the program's Save writes one, which names the recording as its sound.
// The whole recording is one text segment (at most 10 seconds); a text file of several lines whose
// lines start with "start<TAB>end<TAB>" (seconds) gives one segment per line instead. Each segment is
// narrowed as the Text page's Seg narrows it: with the Statistics page's AutoLimit off (the default)
// it is aligned as it stands; "autolimit" runs the speech-limit search first, as AutoLimit on does.
#include <cstdio>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "alignment/tts_alignment.h"
#include "analysis/pause_classification.h"
#include "app/audio_buffer.h"
#include "app/wave_file.h"
#include "datafiles/data_file_layers.h"

int main(int argc, char** argv)
{
    const bool autoLimit = argc == 6 && QByteArray(argv[5]) == "autolimit";
    if (argc != 5 && !autoLimit) {
        std::fprintf(stderr, "usage: align_text <in.wav> <text file> <voice> <out.qv2> [autolimit]\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString wavPath = QString::fromLocal8Bit(argv[1]);
    CAudioBuffer sound;
    CWave wave;
    wave.SetShowMessages(false);
    if (!wave.Load(wavPath, sound) || sound.m_nValidFrames == 0) {
        std::fprintf(stderr, "align_text: cannot read %s as a PCM WAVE file\n", argv[1]);
        return 1;
    }
    QFile textFile(QString::fromLocal8Bit(argv[2]));
    if (!textFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "align_text: cannot read %s\n", argv[2]);
        return 1;
    }
    const QString text = QString::fromUtf8(textFile.readAll());
    std::vector<TTSTEXTSPAN> spans;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        bool ok1 = false, ok2 = false;
        if (fields.size() >= 3) {
            const double s = fields[0].toDouble(&ok1), e = fields[1].toDouble(&ok2);
            if (ok1 && ok2 && s >= 0 && e > s)
                spans.push_back({fields.mid(2).join(u' '), TimeToSample(s, sound.m_nSampleRate),
                                 TimeToSample(e, sound.m_nSampleRate)});
        }
    }
    if (spans.empty())
        spans.push_back({text.simplified(), 0, sound.m_nValidFrames});

    TTSALIGNSETTINGS settings;
    settings.voice = QString::fromLocal8Bit(argv[3]);
    if (autoLimit)
        settings.narrowToSpeech = [&sound](uint32_t& begin, uint32_t& end) {
            NarrowToSpeechLimits(sound, nullptr, begin, end, true, SpeechLimitOptions().resolutionMs);
        };
    TTSALIGNRESULT result;
    QString error;
    if (!AlignTextBySynthesis(sound.ChannelView(0), sound.m_nSampleRate, spans, settings, result, &error)) {
        std::fprintf(stderr, "align_text: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    if (!result.warning.isEmpty())
        std::fprintf(stderr, "align_text: %s\n", result.warning.toLocal8Bit().constData());

    // The data file as the program's Save writes it, so that the program opens it with its layers.
    DATAFILECONTENT content;
    content.audioFilename = qv::datafile::SoundNameForDataFile(QString::fromLocal8Bit(argv[4]), wavPath);
    const AlignmentLayers properties = qv::datafile::LayerPropertiesWithTitles(
        {QStringLiteral("Phones"), QStringLiteral("Words"), QStringLiteral("Sentences")});
    if (!qv::datafile::WriteDataFileWithLayers(QString::fromLocal8Bit(argv[4]), content, result.layers, properties,
                                               sound.m_nValidFrames, sound.m_nSampleRate,
                                               QDateTime::currentDateTime(), error)) {
        std::fprintf(stderr, "align_text: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("phones\t%d\nwords\t%d\nsentences\t%d\n", result.layers[0].GetSize(),
                result.layers[1].GetSize(), result.layers[2].GetSize());
    return result.warning.isEmpty() ? 0 : 3;
}
