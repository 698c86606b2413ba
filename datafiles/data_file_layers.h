#pragma once
// A data file with its layers, as the program's Save writes it: the data text with the layers'
// segments as its Segmentation units, followed by the alignment body of the alignment writer, which
// is what the program reads the layers from when it opens the file. For writers that have no window
// behind them (the command-line tools).
#include <QDateTime>
#include <QString>

#include "datafiles/alignment_xml.h"
#include "datafiles/data_file_text.h"

namespace qv::datafile {

// The sound's name as a data file at dataPath names it: its file name when it lies beside the data
// file, else its path relative to the data file's folder (the program looks for it from there).
QString SoundNameForDataFile(const QString& dataPath, const QString& soundPath);

// The properties the layers are written with: the default ones with the titles given (layer L takes
// titles[L] when it is there and not empty).
AlignmentLayers LayerPropertiesWithTitles(const std::vector<QString>& titles);

// Writes path: content's data text (its units replaced by the segments of tables, each with its
// layer's title) for a sound of `frames` frames at `rate`, then the alignment body of tables with
// properties, dated `when`. False with the reason in error; an existing file is replaced only when
// the new one is whole.
bool WriteDataFileWithLayers(const QString& path, DATAFILECONTENT content, const CLayerBank& tables,
                             const AlignmentLayers& properties, uint32_t frames, uint32_t rate,
                             const QDateTime& when, QString& error);

// The layers a user sees on opening a data file's content: those of its alignment body read by the
// alignment reader into new layer properties; with no body, those of its Segmentation units. titles
// receives each layer's title. False with the reason in error when the body cannot be read.
bool DataFileLayers(const DATAFILECONTENT& content, CLayerBank& tables, std::vector<QString>& titles,
                    int& layersInUse, QString& error);

} // namespace qv::datafile
