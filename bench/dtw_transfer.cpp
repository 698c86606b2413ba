// dtw_transfer <source> <target.wav> <out data file>
// Carries the annotations of a recording onto another recording of the same words. The source is a
// data file (its sound is the WAVE file it names, beside it; its marks, highlights, text items and
// layers are carried) or a Praat TextGrid (its sound is the WAVE file of the same name beside it; its
// tiers are carried as layers). Both whole sounds are aligned by dynamic time warping, and the result
// is written for the target as the program's Save writes a data file, layers and all. Prints the
// number of items carried of each kind.
#include <cstdio>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "app/audio_buffer.h"
#include "app/wave_file.h"
#include "corpus/textgrid_reader.h"
#include "datafiles/data_file_layers.h"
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

// The source's annotations and the path of its sound: false after a message when it cannot be read.
bool ReadSource(const QString& path, DATAFILECONTENT& source, CLayerBank& layers, std::vector<QString>& titles,
                QString& soundPath)
{
    const QFileInfo info(path);
    QString error;
    if (info.suffix().compare(QStringLiteral("TextGrid"), Qt::CaseInsensitive) == 0) {
        TEXTGRIDREAD read;
        error = CTextGridReader::LoadTextGridFile(path, layers, TEXTGRIDOPTIONS(), read);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "dtw_transfer: %s\n", error.toLocal8Bit().constData());
            return false;
        }
        for (const LAYERNAMES& names : read.m_aNames)
            titles.push_back(names.m_strTitle);
        // The sound of the TextGrid is the WAVE file of its name beside it.
        const QString stem = info.dir().filePath(info.completeBaseName());
        soundPath = stem + QStringLiteral(".wav");
        if (!QFileInfo::exists(soundPath) && QFileInfo::exists(stem + QStringLiteral(".WAV")))
            soundPath = stem + QStringLiteral(".WAV");
        if (!QFileInfo::exists(soundPath)) {
            std::fprintf(stderr, "dtw_transfer: no sound %s beside the TextGrid\n",
                         soundPath.toLocal8Bit().constData());
            return false;
        }
        return true;
    }
    QString text;
    int inUse = 0;
    if (!qv::datafile::LoadDataFile(path, text, error) || !qv::datafile::ParseDataFileText(text, source, error) ||
        !qv::datafile::DataFileLayers(source, layers, titles, inUse, error)) {
        std::fprintf(stderr, "dtw_transfer: %s\n", error.toLocal8Bit().constData());
        return false;
    }
    soundPath = info.dir().filePath(QFileInfo(source.audioFilename).fileName());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: dtw_transfer <source data file or TextGrid> <target.wav> <out data file>\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    DATAFILECONTENT source;
    CLayerBank sourceLayers, targetLayers;
    std::vector<QString> titles;
    QString sourceWave, error;
    if (!ReadSource(QString::fromLocal8Bit(argv[1]), source, sourceLayers, titles, sourceWave))
        return 1;
    CAudioBuffer sourceSound, targetSound;
    const QString targetWave = QString::fromLocal8Bit(argv[2]);
    if (!LoadWave(sourceWave, sourceSound) || !LoadWave(targetWave, targetSound))
        return 1;

    const DTWSOUND from{sourceSound.ChannelView(0), sourceSound.m_nSampleRate, 0, sourceSound.m_nValidFrames};
    const DTWSOUND to{targetSound.ChannelView(0), targetSound.m_nSampleRate, 0, targetSound.m_nValidFrames};
    DTWALIGNMENT alignment;
    if (!AlignByDtw(from, to, DTWSETTINGS{}, alignment, &error)) {
        std::fprintf(stderr, "dtw_transfer: %s\n", error.toLocal8Bit().constData());
        return 1;
    }

    const QString outPath = QString::fromLocal8Bit(argv[3]);
    DATAFILECONTENT target;
    target.audioFilename = qv::datafile::SoundNameForDataFile(outPath, targetWave);
    const DTWANNOTATIONS sourceAnnotations{&source.blueMarks, &source.highlights, &source.textItems, &sourceLayers,
                                           kLayerCount};
    DTWANNOTATIONS targetAnnotations{&target.blueMarks, &target.highlights, &target.textItems, &targetLayers,
                                     kLayerCount};
    TransferAnnotations(alignment, sourceAnnotations, targetAnnotations, true);
    target.hasBlueSegmentation = !target.blueMarks.empty();
    if (!qv::datafile::WriteDataFileWithLayers(outPath, target, targetLayers,
                                               qv::datafile::LayerPropertiesWithTitles(titles),
                                               targetSound.m_nValidFrames, targetSound.m_nSampleRate,
                                               QDateTime::currentDateTime(), error)) {
        std::fprintf(stderr, "dtw_transfer: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    size_t segments = 0;
    for (int L = 0; L < kLayerCount; ++L)
        segments += size_t(targetLayers[L].GetSize());
    std::printf("marks\t%zu\nhighlights\t%zu\ntext items\t%zu\nsegments\t%zu\n", target.blueMarks.size(),
                target.highlights.size(), target.textItems.size(), segments);
    return 0;
}
