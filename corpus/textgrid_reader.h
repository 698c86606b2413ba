#pragma once
// Praat TextGrid files read into the 96 layer tables of a document.
//
// The three text forms Praat writes are told apart: the long form (keys and values), the short form
// (values only) and the chronological form; a binary TextGrid or any other file is refused. The bytes
// are decoded from UTF-16 (big- or little-endian, with or without a byte-order mark), UTF-8 (with or
// without a mark) or, when they are not valid UTF-8, from Windows-1252.
//
// Each tier gets one layer, in file order, with its Title, ID and Short name; each non-empty interval
// becomes a segment; each point of a point tier becomes a segment "Marker" ending at the point's time
// (from the previous point, or the tier's start), the point's text kept as the segment's tag. Corpus
// conventions: the ctb tier set and the DECODA call-centre tiers are told by the tier names of the file
// itself; the CGN tier arrangement follows the corpus-dialect flag of the path (CCorpusDialect, ".awd");
// phone tiers get their labels converted to IPA.
//
// A file that is refused leaves the tables untouched; the reason comes back as a message text.
#include <array>
#include <cstdint>
#include <functional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "corpus/corpus_dialect.h"
#include "layers/table_item.h"

// Per-layer names of the lower pane: Title, ID and Short.
struct LAYERNAMES {
    QString m_strTitle;
    QString m_strId;
    QString m_strShort;
    bool operator==(const LAYERNAMES&) const = default;
};

// The Load/Save page's switches and what the reader needs of the sound.
struct TEXTGRIDOPTIONS {
    bool m_bAddToLayer = false; // "Add to layer": fill from the lowest empty layer, clear nothing
    bool m_bOrf = false;        // "ORF": interval starts move 10 ms earlier
    bool m_bIpa = false;        // "IPA": phone tiers written in SAMPA (or CGN) are converted
    uint32_t m_nSampleRate = 0; // of the sound, for "ORF"
    double m_dSoundSeconds = 0; // length of the sound; short-form times are kept 0.1 s inside it
    // The word tiers of the DECODA call-centre files are joined into one segment per stretch of
    // speech. Another tier whose title only holds "wor", "wcs" or "wex" (a Praat tier "words") is
    // joined when this answers true for its title; it is asked only when the joining would change the
    // tier. Without it such tiers keep their words.
    std::function<bool(const QString& title)> m_confirmWordRegroup;
};

enum class TextGridForm { Long, Short, Chronological };
enum class TextFileEncoding { Utf16BigEndian, Utf16LittleEndian, Utf8, EightBit };

// What a read produced besides the layer tables.
struct TEXTGRIDREAD {
    int m_nFirstLayer = 0; // layer of the first tier
    int m_nTierCount = 0;  // tiers read into layers
    int m_nLayerCount = 0; // first layer + layers in use after the read (the number of rows to show)
    std::array<LAYERNAMES, kLayerCount> m_aNames; // names of the layers the read gave a tier
    CCorpusDialect m_dialect; // flags of the path, but m_bCtb only when the file holds the ctb tiers
    bool m_bDecoda = false;   // the file uses the DECODA tier names
    TextGridForm m_form = TextGridForm::Long;
    TextFileEncoding m_encoding = TextFileEncoding::EightBit;
};

class CTextGridReader {
public:
    // Reads the file at path into tables. Returns an empty text on success, else the message to show
    // (the tables are then untouched).
    static QString LoadTextGridFile(const QString& path, CLayerBank& tables, const TEXTGRIDOPTIONS& options,
                                    TEXTGRIDREAD& result);
    // The same on bytes already read; path only names the file in messages and sets the dialect flags.
    static QString ReadTextGrid(const QByteArray& bytes, const QString& path, CLayerBank& tables,
                                const TEXTGRIDOPTIONS& options, TEXTGRIDREAD& result);

    // The bytes of a text file as text, by its byte-order mark or its look.
    static QString DecodeTextFile(const QByteArray& bytes, TextFileEncoding& encoding);

    // A Praat number: decimal with optional sign, fraction and exponent ("1e-05"); 0 for anything else.
    static double ReadPraatNumber(const QString& text);
    // Whole milliseconds of a time in seconds, truncated (a time written as 1.005 gives 1005); 0 for
    // negative times.
    static uint32_t TruncateToMilliseconds(double seconds);

    // Word tiers turned into one segment per stretch between delimiters ("_", "[point]", labels ending
    // in "end]") or gaps (the empty intervals of the file): every layer in layers whose Title holds
    // "wor", "wcs" or "wex".
    // When accept is given, a layer whose regrouping changes it is regrouped only when accept answers
    // true for it; otherwise it keeps its segments.
    using RegroupAccept = std::function<bool(int layer, const QString& title)>;
    static void RegroupWordTiers(CLayerBank& tables, const std::array<LAYERNAMES, kLayerCount>& names,
                                 int firstLayer, int layerEnd, const RegroupAccept& accept = {});
    // Messages of the reader.
    static QString NotReadableMessage(const QString& path);
    static QString LineTooLongMessage();
};
