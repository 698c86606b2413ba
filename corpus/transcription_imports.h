#pragma once
// Readers of timed transcriptions from other tools and corpora into the 96 layer tables:
// - Transcriber ".trs" XML (speakers, turns cut at their synchronisation points, events, comments);
// - Transcriber annotation graphs ".tag" (anchors, turns and units);
// - context text: a TSV file of timed lines, or a TXT transcription with its ALG alignment file;
// - PFC timed text lines with speaker names and bracketed passages of other speakers;
// - Santa Barbara ".trn" intonation units.
// The texts are searched by substring, never parsed as a tree, and every lookup stays inside the text.
// The line-based readers (TSV, TXT/ALG, PFC, Santa Barbara) take their lines from SplitTextLines: a file
// with CR LF line ends, one with LF line ends and one whose last line has no end read alike.
// Each reader fills the tables given to it only when it succeeds; on a refused file it returns the
// message to show and the tables are as they were. Times are written "%u.%.03u" (FormatMilliseconds).
#include <array>
#include <functional>

#include <QByteArray>
#include <QString>

#include "corpus/textgrid_reader.h"
#include "layers/table_item.h"

// What a read produced besides the layer tables.
struct TRANSCRIPTIONREAD {
    int m_nLayerCount = 0; // layers the read named (the number of layer rows to show)
    // names of layers 0 .. m_nLayerCount-1; a layer whose Title is empty keeps its names
    std::array<LAYERNAMES, kLayerCount> m_aNames;
    bool m_bMediaNamed = false; // Transcriber: the file has an "audio_filename" attribute
    QString m_strMediaName;     // its value, the media file's stem beside the file
    int m_nSegments = 0;        // segments added by the read
};

class CTranscriptionImports {
public:
    // Largest transcription file an import reads (a text file; anything larger is refused with
    // kFileTooLargeMessage before it is read).
    static constexpr qint64 kMaxFileBytes = qint64(256) << 20;
    static constexpr const char* kFileTooLargeMessage = "File size too large, not enough memory!";
    // The whole file's bytes; false with the message to show when it cannot be opened or is larger
    // than kMaxFileBytes.
    static bool ReadFileBytes(const QString& path, QByteArray& bytes, QString& error);

    // The bytes of an 8-bit text file as text, cut at the first zero character: UTF-8 when the bytes
    // are well-formed UTF-8, Windows-1252 otherwise; a file with a UTF-16 byte-order mark is read as
    // UTF-16.
    static QString DecodeTextBytes(const QByteArray& bytes);

    // Transcriber helpers. ExtractElement: from the first startTag at or after from through the first
    // endTag after it, plus one character; empty when either is missing. GetQuotedValue: the text
    // between the first two double quotes after name (searched from from); empty when missing.
    static QString ExtractElement(const QString& text, const QString& startTag, const QString& endTag,
                                  qsizetype from);
    static QString GetQuotedValue(const QString& text, const QString& name, qsizetype from = 0);

    // A Transcriber file: one layer per speaker of its "<Speakers>" list, then "Event" and "Comment".
    // All 96 tables are emptied first. Refuses a text without a speaker list.
    static QString ParseTranscriber(const QString& text, CLayerBank& tables, TRANSCRIPTIONREAD& read);

    // An annotation-graph ".tag" file (anchors with offsets, turn and unit annotations referring to
    // two anchors): one layer per "Speaker id=" value, then "Event"; each unit goes to the layer of
    // the turn with its anchors and order, with the anchors' offsets as written. All 96 tables are
    // emptied first. The media, when named, is m_strMediaName: the href value, "." and the first
    // three characters of the mimeType value. Refuses a text without an annotation.
    static QString ParseTranscriberTag(const QString& text, CLayerBank& tables, TRANSCRIPTIONREAD& read);

    // A TSV context text (header line, then start ms TAB end ms TAB text): every line to layer 0,
    // reading stops at the first line reaching limitSeconds. All 96 tables are emptied first.
    static QString ParseContextTsv(const QString& text, double limitSeconds, CLayerBank& tables,
                                   TRANSCRIPTIONREAD& read);

    // A TXT transcription with its ALG alignment: one layer per three-character speaker code of the
    // opening run of lines (retainTier, when given, is asked about each and ends the list on false),
    // then one segment per alignment line. All 96 tables are emptied first.
    static QString ParseContextText(const QString& txt, const QString& alg, double limitSeconds,
                                    CLayerBank& tables, TRANSCRIPTIONREAD& read,
                                    const std::function<bool(const QString&)>& retainTier = {});

    // PFC timed lines "start:end speaker: text", or "start:end text" when the first three lines name
    // no speaker (one layer "L 1"). All 96 tables are emptied first.
    static QString ParsePfcText(const QString& text, double limitSeconds, CLayerBank& tables,
                                TRANSCRIPTIONREAD& read);

    // A Santa Barbara ".trn" file: only layer 0 is emptied; the other layers keep their segments and
    // the new ones follow them, in line order (not sorted).
    static QString ParseSantaBarbara(const QString& text, CLayerBank& tables, TRANSCRIPTIONREAD& read);

    // The speaker name of the PFC reader and its passages: blanks removed, padded with "XY" or "X" to
    // three characters.
    static QString NormalisePfcName(QString name);
};
