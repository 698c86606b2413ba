/*
 * Searches text for a key with optional context, picks the entries of a folder worth opening, and
 * finds single occurrences up or down a range. The three functions keep no state and do not call
 * each other; each works only on its arguments.
 */
#include "alignment/concordance_search.h"

#include "alignment/aligned_text_model.h"
#include <algorithm>

CONCORDANCEHIT CConcordanceSearch::Find(const QString& sourceText, const QString& sourceBefore,
                                        const QString& sourceKey, const QString& sourceAfter, bool noCase,
                                        bool freeMatching)
{
    CONCORDANCEHIT hit;
    const QString text = noCase ? sourceText.toLower() : sourceText;
    const QString before = noCase ? sourceBefore.toLower() : sourceBefore;
    const QString key = noCase ? sourceKey.toLower() : sourceKey;
    const QString after = noCase ? sourceAfter.toLower() : sourceAfter;
    if (key.isEmpty())
        return hit;
    // A single context is ignored: the plain first occurrence of the key is taken, with no word
    // check, and the context ranges stay -1. Past this point before is not empty, so each retry
    // below moves from forward and the loop ends.
    if (before.isEmpty() || after.isEmpty()) {
        const qsizetype k = text.indexOf(key);
        if (k >= 0) {
            hit.found = true;
            hit.keyStart = int(k);
            hit.keyEnd = int(k + key.size());
        }
        return hit;
    }
    // The limit for both gaps depends on the key's length: a 4-character key gives 20, so a gap of
    // 19 characters passes and one of 20 fails.
    const qsizetype reach = key.size() + 16;
    auto wordAfter = [&](qsizetype p) {
        return !freeMatching && p < text.size() && CAlignedTextModel::IsWordCharacter(text[p]);
    };
    qsizetype from = 0;
    while (true) {
        const qsizetype b = text.indexOf(before, from);
        if (b < 0)
            return hit;
        const qsizetype bEnd = b + before.size();
        if (wordAfter(bEnd)) {
            from = b + 1;
            continue;
        }
        const qsizetype k = text.indexOf(key, bEnd);
        // With no key after this context, later contexts cannot have one either, so the search
        // ends instead of retrying. The same holds for a missing after-context below.
        if (k < 0)
            return hit;
        if (k - bEnd >= reach) {
            from = bEnd;
            continue;
        }
        const qsizetype kEnd = k + key.size();
        if (wordAfter(kEnd)) {
            from = b + 1;
            continue;
        }
        const qsizetype a = text.indexOf(after, kEnd);
        if (a < 0)
            return hit;
        if (a - kEnd >= reach) {
            from = bEnd;
            continue;
        }
        hit.found = true;
        hit.keyStart = int(k);
        hit.keyEnd = int(kEnd);
        hit.beforeStart = int(b);
        hit.beforeEnd = int(bEnd);
        hit.afterStart = int(a);
        hit.afterEnd = int(a + after.size());
        return hit;
    }
}

QStringList CConcordanceSearch::DirectoryFiles(const std::vector<ENTRY>& entries)
{
    QStringList files;
    for (const ENTRY& entry : entries) {
        const QString name = entry.name.toLower();
        // Tested before the folder flag, which would otherwise let both entries through.
        if (name == u"." || name == u"..")
            continue;
        if (entry.isFolder || name.contains(QStringLiteral("qv2")) || name.contains(QStringLiteral("xml")))
            files.append(name);
    }
    return files;
}

int CConcordanceSearch::FindOccurrence(const QString& text, const QString& needle, int from, int to,
                                       bool down, bool matchCase, bool wholeWord)
{
    const int length = int(text.size());
    from = std::clamp(from, 0, length);
    // Clamping to against the clipped from turns a reversed range into an empty one, which the
    // size test below rejects.
    to = std::clamp(to, from, length);
    const int size = int(needle.size());
    if (size == 0 || to - from < size)
        return -1;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Looks at the whole text, so a letter just outside [from, to) still blocks a whole word. An
    // underscore is no letter or digit: "cat" is accepted in "cat_1".
    auto isWordChar = [&text](int i) { return i >= 0 && i < int(text.size()) && text[i].isLetterOrNumber(); };
    auto accepted = [&](int p) { return !wholeWord || (!isWordChar(p - 1) && !isWordChar(p + size)); };
    if (down) {
        for (int p = int(text.indexOf(needle, from, cs)); p >= 0 && p + size <= to;
             p = int(text.indexOf(needle, p + 1, cs)))
            if (accepted(p))
                return p;
        return -1;
    }
    // Starts at the last position where the needle still fits before to. Searching up for the
    // whole word "cat" in "cat cats", the hit at 4 is rejected for its "s", p drops to 3 and the
    // next hit is 0. The loop test keeps p from going negative, which lastIndexOf would count from
    // the end of the text.
    for (int p = to - size; p >= from; --p) {
        p = int(text.lastIndexOf(needle, p, cs));
        if (p < from)
            return -1;
        if (accepted(p))
            return p;
    }
    return -1;
}
