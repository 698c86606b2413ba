// dtw_transfer <source data file> <target.wav> <out data file>
// Carries the annotations of a recording onto another recording of the same words: the source data
// file's marks, highlights, text items and layer segments (its sound is the WAVE file it names,
// beside it) are aligned with the target recording by dynamic time warping over both whole sounds
// and written as a new data file for the target. Prints the number of items carried of each kind.
#include <cstdio>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "app/audio_buffer.h"
#include "app/wave_file.h"
#include "datafiles/data_file_text.h"
#include "synthesis/dtw_transfer.h"

namespace {

bool LoadWave(const QString& path, CAudioBuffer& buffer)
{
    CWave wave;
    wave.SetShowMessages(false);
    if (!wave.Load(path, buffer)) {
        std::fprintf(stderr, "dtw_transfer: cannot read %s as a PCM WAVE file\n", path.toLocal8Bit().constData());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: dtw_transfer <source data file> <target.wav> <out data file>\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString sourcePath = QString::fromLocal8Bit(argv[1]);
    QString text, error;
    DATAFILECONTENT source;
    if (!qv::datafile::LoadDataFile(sourcePath, text, error) || !qv::datafile::ParseDataFileText(text, source, error)) {
        std::fprintf(stderr, "dtw_transfer: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    CAudioBuffer sourceSound, targetSound;
    const QString sourceWave = QFileInfo(sourcePath).dir().filePath(QFileInfo(source.audioFilename).fileName());
    if (!LoadWave(sourceWave, sourceSound) || !LoadWave(QString::fromLocal8Bit(argv[2]), targetSound))
        return 1;

    const DTWSOUND from{sourceSound.ChannelView(0), sourceSound.m_nSampleRate, 0, sourceSound.m_nValidFrames};
    const DTWSOUND to{targetSound.ChannelView(0), targetSound.m_nSampleRate, 0, targetSound.m_nValidFrames};
    DTWALIGNMENT alignment;
    if (!AlignByDtw(from, to, DTWSETTINGS{}, alignment, &error)) {
        std::fprintf(stderr, "dtw_transfer: %s\n", error.toLocal8Bit().constData());
        return 1;
    }

    CLayerBank sourceLayers, targetLayers;
    const std::vector<QString> titles = qv::datafile::UnitsToLayers(source.units, sourceLayers);
    DATAFILECONTENT target;
    target.audioFilename = QFileInfo(QString::fromLocal8Bit(argv[2])).fileName();
    const DTWANNOTATIONS sourceAnnotations{&source.blueMarks, &source.highlights, &source.textItems, &sourceLayers,
                                           kLayerCount};
    DTWANNOTATIONS targetAnnotations{&target.blueMarks, &target.highlights, &target.textItems, &targetLayers,
                                     kLayerCount};
    TransferAnnotations(alignment, sourceAnnotations, targetAnnotations, true);
    target.units = qv::datafile::CollectLayerUnits(targetLayers, titles);
    target.hasBlueSegmentation = !target.blueMarks.empty();
    target.hasSegmentation = !target.units.empty();
    if (!qv::datafile::WriteDataFile(QString::fromLocal8Bit(argv[3]), target, targetSound.m_nValidFrames,
                                     targetSound.m_nSampleRate, QDateTime::currentDateTime(), {}, error)) {
        std::fprintf(stderr, "dtw_transfer: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("marks\t%zu\nhighlights\t%zu\ntext items\t%zu\nsegments\t%zu\n", target.blueMarks.size(),
                target.highlights.size(), target.textItems.size(), target.units.size());
    return 0;
}
