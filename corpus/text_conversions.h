#pragma once
// Text conversions shared by the corpus readers, the concordance, the data file and the layer pane:
// repairs of UTF-8 text that was read as 8-bit text, phone codes written in ASCII schemes turned into
// IPA, character references, UTF-8 in both directions and three small tests on texts.
//
// Every conversion takes its text by value and returns a new text; none keeps state. The phone-code
// conversion reads the switches that say which scheme a label is written in from a record the caller
// passes.
#include <QByteArray>
#include <QString>

// Which scheme the phone labels of the file being read use, and the Load/Save page's "IPA" box.
struct PHONECODESWITCHES {
    bool m_bPinyinPhones = false; // pinyin syllables with tone digits (ctb files)
    bool m_bDecodaPhones = false; // DECODA phone letters
    bool m_bJsonPhones = false;   // SAMPA letters of annotation JSON files
    bool m_bIpa = false;          // the "IPA" box: SAMPA (or CGN) codes are converted
    bool m_bCgn = false;          // CGN corpus file (".awd"): the CGN table instead of SAMPA
};

// The replacement table a label goes through, chosen by the first switch that holds.
enum class PhoneTable { None, Pinyin, Decoda, Sampa, Cgn, Json };

class CTextConversions {
public:
    // UTF-8 read as Windows-1252 ("Ã©" for "é"), "&amp;", "&lt;", "&gt;", "0xd" and tabs.
    static QString RepairImportedText(QString text);
    // The shorter repair list of the French alignment and context-text files.
    static QString RepairFrenchAccents(QString text);

    static PhoneTable SelectPhoneTable(const PHONECODESWITCHES& switches);
    // One label through the table chosen by the switches; unchanged when none applies.
    static QString ConvertPhoneCodesToIpa(QString text, const PHONECODESWITCHES& switches);

    // "&#x" references (hexadecimal digits, ended by ";") replaced by their character. A reference that
    // is not well formed (no ";", no digit, a value that is no character) stays as written.
    static QString DecodeHexEntities(QString text);
    // "&#xHH;" references of exactly two hex digits replaced, then " 9;" made an apostrophe. A "&#" too
    // close to the end to hold two digits stays as written.
    static QString DecodeTwoDigitEntities(QString text);

    // UTF-8 bytes to text, with "\uXXXX" escapes decoded. The input is validated: four-byte sequences
    // give their character (a surrogate pair); bytes that do not form a well-formed sequence (stray
    // continuation bytes, overlong forms, encoded surrogates, values above U+10FFFF, sequences cut by
    // the end) give U+FFFD, one for each maximal bad subpart. A backslash not followed by "u" and four
    // hex digits stays a backslash.
    static QString Utf8ToWide(const QByteArray& bytes);
    // Text to UTF-8 bytes without a byte-order mark; a surrogate pair is encoded as one four-byte
    // character, a lone surrogate as U+FFFD. An empty text shows "Text line is empty!" and gives an
    // empty result.
    static QByteArray WideToUtf8(const QString& text);
    // True when bytes are well-formed UTF-8 (no byte-order mark needed).
    static bool IsValidUtf8(const QByteArray& bytes);
    // 0-9 for "0"-"9", 10-15 for "a"-"f" and "A"-"F", -1 for any other character.
    static int HexDigitValue(char16_t c);

    // True when the phone text, with every "~" removed, starts with one of the vowels of the IPA
    // vowel list (lower-case letters only).
    static bool IsIpaVowel(const QString& text);
    // True when some character has a code above the blank.
    static bool HasVisibleCharacter(const QString& text);
    // True when "[", "," and "]" are present and their first occurrences come in that order.
    static bool IsBracketedPair(const QString& text);

    // destination = count characters of source from start; the span is clipped to the source, and a
    // count of zero or less, or a start outside the source, gives an empty destination.
    static void CopyBufferSpan(QString& destination, const QString& source, int start, int count);
};
