#pragma once
// Finding what is being heard in the aligned text: the layer segment under a playback time and the
// stretch of the aligned text that holds a segment's words.
#include <QString>
#include <QStringList>
#include <vector>

// The stretch [start, end) of the aligned text holding segment n (0-based) of group g: the text
// after the previous separator (of any group; at the earliest after g's header and its blank) up
// to, not including, the separator that closes the segment. Groups are numbered by `headers`, the
// distinct group headers in order (CAlignedText::GroupHeaders); a header counts where its '*' starts
// and its ':' ends `headerLength` characters later. When the segment is not in the text the range
// of the last separator met is given (start after the separator before it, end one past it); a text
// without separator gives [0, 0).
struct TextRange {
    int start = 0;
    int end = 0;
    bool operator==(const TextRange&) const = default;
};
TextRange FindSegmentTextRange(const QString& text, const QStringList& headers, int g, int n,
                               int headerLength = 5, QChar separator = u'$');

// The group whose header is the last to start before p; -1 when none or when p is at or past the
// end of the text.
int GroupBeforePosition(const QString& text, const QStringList& headers, int p, int headerLength = 5);

// One display row of the layer pane taking part in the tracking: its segments' times in seconds,
// in list order.
struct KaraokeRow {
    struct Item {
        double start = 0.0;
        double end = 0.0;
    };
    std::vector<Item> items;
};

// The segment heard at time t (seconds): in row order, the first item with start < t <= end. Nothing
// (false) when t <= lastShownEnd (that stretch was shown already) or no item holds t.
bool FindHeardSegment(const std::vector<KaraokeRow>& rows, double t, double lastShownEnd, int& row, int& item);
