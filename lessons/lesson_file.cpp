/*
 * Turns a lesson in memory into two files, a data text and a PCM WAVE file beside it, and reads
 * the pair back. Saving writes the sound first and then the data text that names it. Loading goes
 * the other way: the text gives the sound's name, the sound's format is checked, and then the
 * samples, annotations and extras are handed over. Layers travel apart from the other annotations,
 * as an alignment body behind the data text.
 */
#include "lessons/lesson_file.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "app/wave_file.h"
#include "datafiles/alignment_xml.h"
#include "datafiles/data_file_text.h"

QString LessonSoundPath(const QString& dataPath)
{
    // The four characters cut are the extension itself: "a.QV2" gives "a.wav", while "a.txt" keeps
    // its ending and gives "a.txt.wav".
    if (dataPath.endsWith(QLatin1String(".qv2"), Qt::CaseInsensitive))
        return dataPath.left(dataPath.size() - 4) + QStringLiteral(".wav");
    return dataPath + QStringLiteral(".wav");
}

bool SaveLessonFile(const QString& dataPath, const LESSONSOUND& sound,
                    const std::vector<HIGHLIGHT>& highlights, const std::vector<TEXTITEM>& textItems,
                    QString& error, const LESSONEXTRAS* extras)
{
    const QString soundPath = LessonSoundPath(dataPath);
    // Format tag 1 is PCM. The byte rate is the frame size times the rate, so 16-bit mono at 22050
    // Hz has blocks of 2 bytes and 44100 bytes per second.
    WAVEFORMATEX format{};
    format.wFormatTag = 1;
    format.nChannels = uint16_t(sound.channels);
    format.nSamplesPerSec = sound.rate;
    format.wBitsPerSample = uint16_t(sound.bytesPerSample * 8);
    format.nBlockAlign = uint16_t(sound.FrameBytes());
    format.nAvgBytesPerSec = sound.rate * sound.FrameBytes();
    // The sound goes first: if it cannot be written, the function returns before the data file is
    // touched.
    if (WriteWaveFile(soundPath, format, reinterpret_cast<const uint8_t*>(sound.samples.constData()),
                      uint32_t(sound.samples.size())) != 0) {
        error = QStringLiteral("The sound %1 could not be written.").arg(soundPath);
        return false;
    }
    DATAFILECONTENT content;
    // Only the bare file name is stored, so the two files can be moved together to another folder.
    content.audioFilename = QFileInfo(soundPath).fileName();
    content.highlights = highlights;
    content.textItems = textItems;
    QString body;
    if (extras) {
        content.contours = extras->contours;
        content.blueMarks = extras->marks;
        // The whole sound's record comes first, then the ranges.
        TRACKINGSELECTION whole;
        // This record is needed even when there are no ranges, because LoadLessonFile drops the
        // first record it reads and would otherwise lose a real range.
        whole.StartIndex = 0;
        whole.EndIndex = int32_t(sound.Frames());
        content.trackingSelections.push_back(whole);
        content.trackingSelections.insert(content.trackingSelections.end(),
                                          extras->trackingSelections.begin(),
                                          extras->trackingSelections.end());
        // The layers follow the data text as the alignment body.
        ALIGNMENTWRITE options;
        options.fullFile = false;
        options.sampleRate = sound.rate;
        options.now = QDateTime::currentDateTime();
        body = CAlignmentXml::WriteAlignment(extras->layers, DefaultAlignmentLayers(), options).fileText;
    }
    return qv::datafile::WriteDataFile(dataPath, content, sound.Frames(), sound.rate,
                                       QDateTime::currentDateTime(), body, error);
}

bool LoadLessonFile(const QString& dataPath, LESSONSOUND& sound, std::vector<HIGHLIGHT>& highlights,
                    std::vector<TEXTITEM>& textItems, QString& error, LESSONEXTRAS* extras)
{
    DATAFILECONTENT content;
    if (qv::datafile::ReadDataFile(dataPath, content, error) != qv::datafile::DataFileRead::Read)
        return false;
    // The sound is looked for beside the data file only: a name with folders keeps its last part.
    QString name = content.audioFilename;
    // Backslashes become slashes first, since QFileInfo splits at them only on Windows:
    // "x\y\a.wav" must give "a.wav" on other systems too.
    name.replace(u'\\', u'/');
    name = QFileInfo(name).fileName();
    const QDir folder = QFileInfo(dataPath).absoluteDir();
    QString soundPath = name.isEmpty() || name == u"." || name == u".." ? QString() : folder.filePath(name);
    if (soundPath.isEmpty() || !QFileInfo(soundPath).isFile())
        soundPath = LessonSoundPath(dataPath);

    HWAVEFILE file = nullptr;
    WAVEFORMATEX wfx{};
    MMCKINFO riff{}, data{};
    if (WaveFileOpenRead(soundPath, &file, &wfx, &riff) != 0) {
        WaveFileCloseRead(&file);
        error = QStringLiteral("The lesson sound %1 cannot be read.").arg(soundPath);
        return false;
    }
    // The bounds also keep the rate and the channel count above zero, which the frame arithmetic
    // below relies on.
    const bool pcm = wfx.wFormatTag == 1 && (wfx.wBitsPerSample == 8 || wfx.wBitsPerSample == 16) &&
                     wfx.nChannels >= 1 && wfx.nChannels <= 2 && wfx.nSamplesPerSec >= 1 &&
                     wfx.nSamplesPerSec <= 1000000;
    QByteArray bytes;
    uint32_t got = 0;
    // The size the chunk declares is compared with the file's real size before it is used to
    // allocate the buffer, so a damaged header cannot ask for more memory than the file is long.
    bool ok = pcm && WaveFileStartRead(file, &data, &riff) == 0 &&
              qint64(data.cksize) <= QFileInfo(soundPath).size();
    if (ok) {
        bytes.resize(qsizetype(data.cksize));
        // An empty data chunk is a valid, silent lesson: nothing is read and got stays 0.
        ok = data.cksize == 0 ||
             (WaveFileRead(file, data.cksize, reinterpret_cast<uint8_t*>(bytes.data()), &data, &got) == 0);
        // The buffer is cut to the bytes that really arrived.
        bytes.resize(qsizetype(got));
    }
    // Closed before ok is tested, so that success and failure both release the file.
    WaveFileCloseRead(&file);
    if (!ok) {
        error = pcm ? QStringLiteral("The lesson sound %1 cannot be read.").arg(soundPath)
                    : QStringLiteral("The lesson sound %1 is not 8- or 16-bit PCM.").arg(soundPath);
        return false;
    }
    sound.rate = wfx.nSamplesPerSec;
    sound.bytesPerSample = wfx.wBitsPerSample / 8;
    sound.channels = wfx.nChannels;
    // An incomplete last frame is dropped: with frames of 4 bytes, 4003 bytes become 4000.
    bytes.truncate(bytes.size() - bytes.size() % qsizetype(sound.FrameBytes()));
    sound.samples = bytes;
    LESSONEXTRAS read;
    if (extras && !content.alignmentBody.isEmpty()) {
        ALIGNMENTREAD layers;
        layers.layers = DefaultAlignmentLayers();
        const QString layerError =
            CAlignmentXml::ReadAlignment(content.alignmentBody, ALIGNMENTREADOPTIONS(), layers);
        if (!layerError.isEmpty()) {
            error = layerError;
            return false;
        }
        read.layers = std::move(layers.tables);
    }
    highlights = content.highlights;
    textItems = content.textItems;
    if (extras) {
        read.contours = content.contours;
        read.marks = content.blueMarks;
        // The first Fo record is the whole sound's setting, not a range.
        read.trackingSelections = content.trackingSelections;
        // Undoes what SaveLessonFile put in front: the records whole, A, B become A, B. The test
        // is needed because a file may hold no record at all.
        if (!read.trackingSelections.empty())
            read.trackingSelections.erase(read.trackingSelections.begin());
        *extras = std::move(read);
    }
    return true;
}
