/*
 * Joins layer tables to data files in both directions. Writing stores the same tables twice, as
 * Segmentation units and as an alignment body; reading takes the body when there is one and falls
 * back to the units. Titles travel apart from the tables, matched to them by layer index.
 */
#include "datafiles/data_file_layers.h"

#include <QDir>
#include <QFileInfo>

namespace qv::datafile {

QString SoundNameForDataFile(const QString& dataPath, const QString& soundPath)
{
    const QDir folder = QFileInfo(dataPath).absoluteDir();
    const QFileInfo sound(soundPath);
    if (sound.absoluteDir() == folder)
        return sound.fileName();
    // Data in /a/b with the sound /a/s/talk.wav gives "../s/talk.wav".
    return folder.relativeFilePath(sound.absoluteFilePath());
}

AlignmentLayers LayerPropertiesWithTitles(const std::vector<QString>& titles)
{
    AlignmentLayers properties = DefaultAlignmentLayers();
    for (size_t L = 0; L < titles.size() && L < properties.size(); ++L)
        if (!titles[L].isEmpty())
            properties[L].title = titles[L];
    return properties;
}

bool WriteDataFileWithLayers(const QString& path, DATAFILECONTENT content, const CLayerBank& tables,
                             const AlignmentLayers& properties, uint32_t frames, uint32_t rate,
                             const QDateTime& when, QString& error)
{
    std::vector<QString> titles;
    titles.reserve(properties.size());
    for (const ALIGNMENTLAYER& layer : properties)
        titles.push_back(layer.title);
    // content is a by-value copy, so the caller's units stay as they were.
    content.units = CollectLayerUnits(tables, titles);
    content.hasSegmentation = !content.units.empty();
    ALIGNMENTWRITE options;
    options.fullFile = false;
    options.sampleRate = rate;
    options.now = when;
    const QString body = CAlignmentXml::WriteAlignment(tables, properties, options).fileText;
    return WriteDataFile(path, content, frames, rate, when, body, error);
}

bool DataFileLayers(const DATAFILECONTENT& content, CLayerBank& tables, std::vector<QString>& titles,
                    int& layersInUse, QString& error)
{
    // Cleared before any reading, so a body that cannot be read leaves empty results, not those of
    // an earlier call.
    tables = CLayerBank();
    titles.clear();
    layersInUse = 0;
    if (content.alignmentBody.isEmpty()) {
        // Each distinct title becomes a layer, in order of first appearance; once kLayerCount
        // titles are taken, units with a new title are dropped.
        titles = UnitsToLayers(content.units, tables);
        layersInUse = int(titles.size());
        return true;
    }
    ALIGNMENTREAD read;
    read.layers = DefaultAlignmentLayers();
    error = CAlignmentXml::ReadAlignment(content.alignmentBody, ALIGNMENTREADOPTIONS(), read);
    if (!error.isEmpty())
        return false;
    tables = read.tables;
    for (const ALIGNMENTLAYER& layer : read.layers)
        titles.push_back(layer.title);
    layersInUse = read.layersInUse;
    return true;
}

} // namespace qv::datafile
