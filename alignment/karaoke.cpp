/*
 * Answers position queries on aligned text by building a short-lived CAlignedTextModel for each
 * call, and finds the layer segment that holds a playback time. The time lookup uses only the rows
 * it is given, not the text.
 */
#include "alignment/karaoke.h"

#include "alignment/aligned_text_model.h"

namespace {
// A model over the caller's text with the headers as its groups; the text is shared, not copied.
struct HeaderModel {
    QString text;
    QString attributes;
    // The model holds pointers to the two strings above, so this object must stay where it was
    // built: a copy's model would still point into the source.
    CAlignedTextModel model{&text, &attributes};
    HeaderModel(const QString& t, const QStringList& headers, int headerLength, QChar separator) : text(t)
    {
        model.SetGroupHeaders(headers);
        model.m_nGroupHeaderLength = headerLength;
        model.m_chSeparator = separator;
    }
};
} // namespace

TextRange FindSegmentTextRange(const QString& text, const QStringList& headers, int g, int n, int headerLength,
                               QChar separator)
{
    HeaderModel m(text, headers, headerLength, separator);
    const auto [start, end] = m.model.FindSegmentTextRange(g, n);
    return {start, end};
}

int GroupBeforePosition(const QString& text, const QStringList& headers, int p, int headerLength)
{
    return HeaderModel(text, headers, headerLength, u'$').model.GroupBeforePosition(p);
}

bool FindHeardSegment(const std::vector<KaraokeRow>& rows, double t, double lastShownEnd, int& row, int& item)
{
    if (t <= lastShownEnd)
        return false;
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t j = 0; j < rows[r].items.size(); ++j)
            if (rows[r].items[j].start < t && t <= rows[r].items[j].end) {
                row = int(r);
                item = int(j);
                return true;
            }
    return false;
}
