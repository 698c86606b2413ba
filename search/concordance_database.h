#pragma once
// The concordance database: the running text of every transcription file of a corpus folder, read
// through the file's format reader into layers of its own, cleaned and counted, one record per file,
// saved as a "WaveFileText" file (".wft") and loaded again. The concordance search works on the records.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// One record per corpus file.
struct WAVEFILETEXT {
    QString name;  // the file's name without its folder, in lower case
    QString text;  // its running text after cleaning, one line
    QString words; // its word count, "%u"
    // The text is written without blanks between words (a CTS-CN transcription, an A00 data file):
    // it was counted character by character and is searched without whole-word matching.
    bool noBlank = false;
    bool operator==(const WAVEFILETEXT&) const = default;
};

// Format codes of the corpus files (the format combo's codes and those told from a name).
enum ConcordanceFormat : int {
    kCorpusAny = 0,
    kCorpusDataFile = 1,
    kCorpusAlignment = 2,
    kCorpusAlignmentXml = 3,
    kCorpusTranscriber = 4,
    kCorpusTranscriberTag = 5,
    kCorpusTextGrid = 6,
    kCorpusContextText = 7,
    kCorpusNecte = 8,
    kCorpusText = 9,
    kCorpusRtf = 10,
    kCorpusCgn = 11,
    kCorpusPlainText = 12,
    kCorpusJson = 13,
    kCorpusAnyText = 14,
    kCorpusCtsCn = 15,
    kCorpusUnknown = 16,
};

// A file the build could not read, and why.
struct CORPUSSKIP {
    QString name;
    QString reason;
};

struct CONCORDANCEBUILD {
    std::vector<WAVEFILETEXT> records;
    std::vector<CORPUSSKIP> skipped; // unreadable files, reported and left out
    bool cancelled = false;
};

class CConcordanceDatabase {
public:
    // Largest corpus file read.
    static constexpr qint64 kMaxFileBytes = qint64(256) << 20;

    // The combo's labels, in order, and the format code of each.
    static QStringList FormatLabels();
    static int CodeOfChoice(int choice);
    // The code of a lower-cased name under "Any format ": the first of ".qv2" 1, ".xml" 3, ".trs" 4,
    // ".tag" 1, ".textgrid" 6, ".awd" 11, ".rtf" 10, ".json" 13, ".txt" 14 it holds; 16 otherwise.
    static int CodeOfName(const QString& lowerName);

    // The names of a folder the build reads, from its entries, in the order given, in lower case:
    // extensions ".qv2", ".xml", ".trs", ".tag", ".rtf", ".awd", ".textgrid", ".json", ".txt" (with
    // extension "*"; otherwise only names ending in "." + extension), no name holding a tilde; when
    // a ".xml" name was taken, the ".txt" names are dropped.
    static QStringList SelectCorpusFiles(const QStringList& entries,
                                         const QString& extension = QStringLiteral("*"));
    // The same over the files of a folder, sorted by name.
    static QStringList ScanFolder(const QString& folder, const QString& extension = QStringLiteral("*"));

    // A plain text file: empty for an empty file; bytes FE FF start UTF-16 big-endian text; UTF-8 when
    // the bytes are well-formed UTF-8, Windows-1252 otherwise.
    static QString DecodeTextFile(const QByteArray& bytes);
    static QString ReadTextFile(const QString& path);

    // The running text of one file read by the reader of its code (code of the name under "Any
    // format "); each file is read into layers of its own. An empty text and the reason when the file
    // cannot be read.
    static QString FileText(const QString& folder, const QString& name, int formatChoice, QString* error,
                            bool* noBlankCorpus = nullptr);

    // The cleaning of a text: CR to a blank, LF removed, "$ " to a blank, other "$" to a blank, the
    // blank after an apostrophe removed, pairs of blanks to one, trimmed.
    static QString CleanText(QString text);
    // The words of a cleaned text. noBlankCorpus (CTS-CN and A00 texts, written without blanks): the
    // characters not followed by a comma and not blanks. Otherwise 1 + the ends of words followed by
    // a blank - the hyphens followed by a blank.
    static int CountWords(const QString& text, bool noBlankCorpus);

    // Reads every named file of folder in order. progress(index, count, name) is told before each
    // file; the build polls qv::LongOperation (Escape or a stop request) once per file and stops
    // there (cancelled set). An Escape is first put to confirmStop when one is given: false goes on
    // (a stop request is never asked about). A file that cannot be read is listed in skipped and the
    // build goes on; a file whose text is empty or counts no word adds no record.
    static CONCORDANCEBUILD Build(const QString& folder, const QStringList& names, int formatChoice,
                                  const std::function<void(int, int, const QString&)>& progress = {},
                                  const std::function<bool()>& confirmStop = {});

    // ".wft": every record as name, LF, text, LF, words, LF, in UTF-16 little-endian without
    // byte-order mark.
    static QByteArray WriteWft(const std::vector<WAVEFILETEXT>& records);
    // Writes through a temporary file that replaces path only when complete.
    static bool SaveWft(const QString& path, const std::vector<WAVEFILETEXT>& records,
                        QString* error = nullptr);
    // The records of a ".wft" file's bytes: runs of LF are skipped between fields, a record cut
    // short at the end is dropped, each text is repaired as imported texts are; a name holding a
    // folder part keeps only its file name. The file does not keep the no-blank flag: it is told
    // again from the record (CountedWithoutBlanks).
    static std::vector<WAVEFILETEXT> ReadWft(const QByteArray& bytes);
    // A record was counted character by character (a text written without blanks) when its word
    // count exceeds the blank-separated words of its text, which a count by blanks never does.
    static bool CountedWithoutBlanks(const QString& text, int words);
    static bool LoadWft(const QString& path, std::vector<WAVEFILETEXT>& records, QString* error = nullptr);
};
