#pragma once
// The layers of a document written as a Praat TextGrid in the long text form, one tier per layer.
//
// The writer works on a copy of the layers: in the copy, gaps of 1 ms or more become pause segments
// "_" and every segment is made to end where the next one starts, so that each tier covers the file
// from 0 to its end as Praat wants; the document's own layers are left as they are. A layer holding a
// segment "Marker" is written as a point tier whose points sit at the segment ends (their text is the
// segment's tag). The file spans the whole sound when its length is given.
//
// Praat drops an interval that follows one of no length, and keeps one point of two at one time: a
// segment that starts where another segment of its layer starts (a point at the time of another) goes
// to a tier of its own, written after the tiers of all the layers and named after its layer ("words
// (2)"), so that every segment reaches Praat with its own times and label.
//
// The file is 8-bit text when every character is ASCII or Latin-1 (and the bytes cannot be mistaken for
// UTF-8), otherwise UTF-16 big-endian with a byte-order mark, as Praat writes such files. It is written
// to a temporary file renamed over the target when complete.
#include <array>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "layers/table_item.h"

class CTextGridWriter {
public:
    // titles[L] is the Title of layer L (the tier name).
    using LayerTitles = std::array<QString, kLayerCount>;

    // The save path: the file name cut at its own first full stop, then ".TextGrid" ("a.TextGrid.txt"
    // gives "a.TextGrid"; folders with a full stop keep it).
    static QString TextGridSavePath(const QString& path);

    // The TextGrid text of the layers: every layer from 0 up to the last one holding a segment becomes a
    // tier; an empty layer among them is a tier with one empty interval over the whole file. The file
    // runs from 0 to the sound's length soundMs (0: not known), or to the latest segment end when that
    // lies later. Returns an empty text on success, else the message (layer 0 empty).
    static QString WriteTextGrid(const CLayerBank& tables, const LayerTitles& titles, QString& text,
                                 uint32_t soundMs = 0);

    // WriteTextGrid into the file at path (taken as given; see TextGridSavePath). Returns an empty text
    // on success, else the message; no file is created or changed on failure.
    static QString ExportTextGrid(const QString& path, const CLayerBank& tables, const LayerTitles& titles,
                                  uint32_t soundMs = 0);

    // The bytes of the text as written: 8-bit, or UTF-16 big-endian with its byte-order mark.
    static QByteArray EncodeTextGrid(const QString& text);

    static QString EmptyFirstLayerMessage();
};
