// speak VOICE TEXTFILE OUT.qv2
// Speaks the text of TEXTFILE (RTF or plain text) with the named eSpeak NG voice (its identifier,
// such as "gmw/en-US", its language tag or its name) and saves the sound as OUT.wav beside the data
// file OUT.qv2, which holds the phone, word, sentence and bookmark layers (layers 0 to 3) built from
// the speech events as the Synthesis page builds them. layers_convert turns the data file into a
// TextGrid. Exits with 0 on success, 1 when the text or the voice fails, 2 for wrong arguments.
#include <cstdio>

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QString>

#include "datafiles/data_file_layers.h"
#include "platform/rtf_store.h"
#include "platform/speech_voices.h"
#include "synthesis/resynthesis.h"
#include "synthesis/speech_layers.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: speak VOICE TEXTFILE OUT.qv2\n");
        return 2;
    }
    const QString voiceArg = args[1];
    QString text, error;
    if (!qv::RtfStore::Load(args[2], text, &error)) {
        std::fprintf(stderr, "speak: cannot read %s: %s\n", qPrintable(args[2]), qPrintable(error));
        return 1;
    }
    // The voice and the language string of its phone table.
    QString voice = voiceArg, language;
    for (const qv::SpeechVoice& v : qv::ListSpeechVoices()) {
        if (v.identifier.compare(voiceArg, Qt::CaseInsensitive) == 0 ||
            v.language.compare(voiceArg, Qt::CaseInsensitive) == 0 || v.name.compare(voiceArg, Qt::CaseInsensitive) == 0) {
            voice = v.identifier.isEmpty() ? v.name : v.identifier;
            language = QStringLiteral("language=") + v.languageCode;
            break;
        }
    }
    qv::SpeechOutput out;
    if (!qv::SpeakToMemory(voice, text, 0, out, &error) || out.samples.empty()) {
        std::fprintf(stderr, "speak: %s\n", qPrintable(error.isEmpty() ? QStringLiteral("no sound") : error));
        return 1;
    }
    const QString dataPath = args[3];
    const QString wavePath = QFileInfo(dataPath).path() + QLatin1Char('/') + QFileInfo(dataPath).completeBaseName() +
                             QStringLiteral(".wav");
    RESYNTHESISOUTPUT wave;
    wave.samples = out.samples;
    wave.rate = out.rate;
    if (!SaveResynthesisWave(wavePath, wave, &error)) {
        std::fprintf(stderr, "speak: %s\n", qPrintable(error));
        return 1;
    }
    CLayerBank bank;
    SPEECHLAYERREQUEST request;
    request.text = text;
    request.language = language;
    request.phoneLayer = 0;
    request.wordLayer = 1;
    request.sentenceLayer = 2;
    request.bookmarkLayer = 3;
    request.soundMs = uint32_t(uint64_t(out.samples.size()) * 1000 / out.rate);
    BuildSpeechLayers(bank, SpeechEventsFromOutput(out), request);

    // The data file as the program's Save writes it: the layers in its Segmentation block and in the
    // alignment body that the program opens them from.
    DATAFILECONTENT content;
    content.audioFilename = QFileInfo(wavePath).fileName();
    if (!qv::datafile::WriteDataFileWithLayers(dataPath, content, bank, DefaultAlignmentLayers(),
                                               uint32_t(out.samples.size()), out.rate, QDateTime::currentDateTime(),
                                               error)) {
        std::fprintf(stderr, "speak: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
