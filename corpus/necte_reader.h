#pragma once
// NECTE transcriptions: TEI.2 XML files in which each speaker's utterances are written twice, in an
// orthographic text section (id ending in "necteortho") and as numeric phonetic codes (a section whose
// id ends in "phonetic"), timed by anchors every 20 seconds. The phonetic codes become symbols through
// a symbol table the user keeps in a workbook (column A the code, column B the symbol, a heading in
// row 1). The file is read with an XML stream reader; a file that is not well-formed is refused.
#include <QString>
#include <vector>

#include "corpus/transcription_imports.h"

struct SYMBOLITEM {
    int code = 0;
    QString symbol;
};

class CNecteReader {
public:
    // The symbol table of the workbook at path: rows 2 up to the row before the first empty column-A
    // cell (at most row 399). Empty text on success; otherwise the message, symbols unchanged.
    static QString LoadNecteSymbolTable(const QString& path, std::vector<SYMBOLITEM>& symbols);

    // The symbol of the first row whose code equals code read as a decimal integer; one blank when
    // none does.
    static QString LookupNecteSymbol(const std::vector<SYMBOLITEM>& symbols, const QString& code);

    // Reads a TEI.2 NECTE text into tables: one layer per person (followed, in a phonetic file, by
    // the person's phonetic layer, titled with "Pho" appended), then the event layer "EventEvt".
    // Orthographic utterances take one second each from their block's anchor; the phonetic run after
    // an anchor spans 20 / (2p + 1) seconds, p the pauses before the next anchor. Segment channels are
    // empty, or "M" for the concordance. read.m_strMediaName is the "<audio entity=" value (the
    // sound is that name + ".wav" beside the file). A refused file (not XML, no orthographic
    // section, too many persons, a media name outside the folder) leaves tables unchanged and
    // returns the message.
    static QString ParseNecteTei(const QString& text, const std::vector<SYMBOLITEM>& symbols,
                                 bool concordance, CLayerBank& tables, TRANSCRIPTIONREAD& read);
};
