#pragma once
// The aligned text: the written transcription of the text window, mirrored character for character in
// one global pair of strings. '$' closes a segment; a header "*" + a layer's Short name + ":" opens
// the text of one layer. This file holds the pair and the text operations that need no window: the
// text built from the layers, the form re-read from the window, the form written to a text file and
// the clean-up of a loaded text file.
#include <QString>
#include <QStringList>

#include "corpus/corpus_dialect.h"
#include "datafiles/alignment_xml.h"
#include "layers/table_item.h"

// The aligned text and its attributes (blank: ordinary character, 'C': comment), always of equal
// length.
extern QString g_AlignedText;
extern QString g_AlignedTextAttributes;

class CAlignedText {
public:
    static constexpr QChar kSeparator = u'$';

    // The text of the layers: the segments of every layer that takes part (its Rank flag set, at least
    // one segment, a Short name without "Evt" or "Com", and a text layer by IsTextLayer), merged by
    // start time (equal starts keep layer order). A change of layer from one segment to the next (and
    // the first segment) opens "\n\n*" + Short name + ": " (one blank when the segment's first spare
    // field is set, two otherwise); each segment gives its text without line breaks, '$' and a blank.
    // Segments whose text is "_" (pauses) are written like any other and stay in their layers.
    static QString BuildTextFromLayers(const CLayerBank& tables, const AlignmentLayers& layers);
    // The plain form for the writers: the same segments, each text followed by '$' and a blank,
    // without headers; '_', '*' and ':' removed, carriage returns blanked, line feeds removed, and
    // the text trimmed before each separator is added.
    static QString BuildPlainTextFromLayers(const CLayerBank& tables, const AlignmentLayers& layers);
    // The same two builds under the conventions of the corpus the layers were imported from: a ctb
    // file gives the text of its "phr" layers, an annotation JSON file of its "TXT" layers, an A00
    // file of every layer (oneRow is set when a layer named neither "L 3" nor "00" takes part: the
    // layer pane then shows a single row), a unine/unifr file of the layers whose Title holds no
    // bracket; a CGN file also leaves out its "FON" and "SEG" layers and keeps the line breaks of
    // its segment texts in the text with headers.
    static QString BuildTextFromLayers(const CLayerBank& tables, const AlignmentLayers& layers,
                                       const CCorpusDialect& dialect, bool* oneRow = nullptr);
    static QString BuildPlainTextFromLayers(const CLayerBank& tables, const AlignmentLayers& layers,
                                            const CCorpusDialect& dialect);
    // Whether layer L takes part in the text under the corpus conventions (its segments and Rank
    // flag aside).
    static bool LayerTakesPart(const CLayerTable& table, const ALIGNMENTLAYER& layer, const CCorpusDialect& dialect,
                               bool* oneRow = nullptr);
    // The text before a playback that follows it: every line break whose preceding character is not
    // a blank gets a blank before it, so that a click at the end of a line finds a blank to close.
    static QString PrepareTextForPlay(const QString& text);
    // A layer holds text when the characters of its non-blank segment texts, blanks removed, divided by
    // one more than the number of such segments, are at least minimum.
    static bool IsTextLayer(const CLayerTable& table, int minimum);

    // The unaligned tail of a text loaded into the window: what follows the first occurrence of the
    // last aligned segment's text and the character after it; the whole text when that text does not
    // occur (or is empty).
    static QString UnalignedTail(const QString& windowText, const QString& lastSegmentText);
    // True when a rebuild would erase comments of the text: more than one character and one of '%',
    // '[', ']' or '@'.
    static bool HoldsComments(const QString& text);
    // The text without separators, each double blank made one (twice over).
    static QString WithoutSeparators(const QString& text);

    // The window's text as the aligned text holds it: '.', ',', ';', '"' and '-' become blanks.
    static QString RereadForm(const QString& windowText);
    // The text a text file receives: separators become blanks, carriage returns are removed.
    static QString FileForm(const QString& windowText);
    // A loaded text file: a leading "<TimeStamp>...</TimeStamp>" element is removed and its value
    // returned in stamp (empty when there is none).
    static QString RemoveTimeStamp(const QString& text, QString& stamp);
    // A blank before every line break; of a run of breaks only the first gets one.
    static QString BlankBeforeLineBreaks(const QString& text);

    // The distinct group headers of a text in order of first appearance, at most 96: a '*' and, length
    // - 1 characters further, a ':' (the characters between are the layer's name). The scan goes on
    // after each header.
    static QStringList GroupHeaders(const QString& text, int length = 5);

    // Sets the pair: text and as many blank attributes.
    static void Set(const QString& text);
};
