#include "layers/segment_numbers.h"

#include <algorithm>

SEGMENTNUMBERING NumberAlignedSegments(const QString& text, QChar separator, bool number)
{
    // Eight blanks at the end let every look-ahead stay inside the text.
    constexpr int kPad = 8;
    QString work = text + QString(kPad, u' ');
    for (int i = 0; i < work.size();) {
        if (work[i] == u'[' && i + 1 < work.size() && work[i + 1].isDigit()) {
            const int close = int(work.indexOf(u']', i + 1));
            if (close > i && close - i < 8) {
                work.remove(i, std::min<int>(close + 2, int(work.size())) - i);
                continue;
            }
        }
        ++i;
    }
    SEGMENTNUMBERING result;
    if (number) {
        int k = int(work.count(separator));
        std::vector<std::pair<int, int>> labels;
        for (int p = int(work.size()) - 1; p >= 0; --p) {
            if (work[p] != separator)
                continue;
            int begin = 0;
            for (int q = p - 1; q >= 0; --q) {
                const QChar c = work[q];
                if (c == u'*' && q + 4 < work.size() && work[q + 4] == u':') {
                    begin = q + 6;
                    break;
                }
                if (c == separator || c == u'\r' || c == u'\n') {
                    begin = q + 1;
                    break;
                }
            }
            begin = std::min(begin, p);
            const QString label = QStringLiteral("[%1] ").arg(k);
            work.insert(begin, label);
            // Labels written later lie earlier in the text: the ones already kept move on.
            for (auto& kept : labels)
                kept.first += int(label.size());
            labels.emplace_back(begin, int(label.size()));
            --k;
            p = begin; // the loop steps back to the character before the segment
        }
        result.labels.assign(labels.rbegin(), labels.rend());
    }
    work.chop(kPad);
    result.text = work;
    return result;
}
