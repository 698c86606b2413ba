#pragma once
// The search of the text window's concordance box: a key, with an optional context before and after
// it, looked up in the aligned text.
#include <QString>
#include <QStringList>
#include <vector>

struct CONCORDANCEHIT {
    bool found = false;
    int keyStart = -1; // the key's range [keyStart, keyEnd)
    int keyEnd = -1;
    int beforeStart = -1; // the contexts' ranges, -1 when the search used none
    int beforeEnd = -1;
    int afterStart = -1;
    int afterEnd = -1;
};

class CConcordanceSearch {
public:
    // The first hit of key in text. With both contexts given, the key must follow the before-context
    // and the after-context the key, each starting less than key length + 16 characters after the
    // end of what precedes it; unless freeMatching is set, neither the before-context nor the key may
    // be followed directly by a word character. noCase compares in lower case. An empty key finds
    // nothing.
    static CONCORDANCEHIT Find(const QString& text, const QString& before, const QString& key, const QString& after,
                               bool noCase, bool freeMatching);

    // The files a directory search opens, from a folder's entry names: every folder (isFolder) and
    // every file whose lower-case name contains "qv2" or, failing that, "xml"; "." and ".." never.
    // Names are returned in lower case, in the order given.
    struct ENTRY {
        QString name;
        bool isFolder = false;
    };
    static QStringList DirectoryFiles(const std::vector<ENTRY>& entries);

    // The Find command of the text window: the first occurrence of needle in text[from, to) searching
    // down, the last one searching up; the range is clipped to the text. matchCase compares exactly,
    // otherwise case is ignored; wholeWord rejects an occurrence with a letter or digit right before
    // or after it. Returns the position, or -1 (also for an empty needle).
    static int FindOccurrence(const QString& text, const QString& needle, int from, int to, bool down,
                              bool matchCase, bool wholeWord);
};
