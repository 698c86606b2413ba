/*
 * Keeps a text and its attribute string in step and translates between text positions and numbered
 * segments of groups. A group is an entry of the header list, and its number is the entry's place
 * in that list. Most lookups scan from the start of the text, switch group at each known header
 * and count separators per group, so a group goes on counting when its header returns later.
 * Nothing is cached between edits except the last header, the current group and the last
 * separator, which the scans overwrite. The group list has to be set before positions can be told
 * apart by group.
 */
#include "alignment/aligned_text_model.h"

#include <algorithm>
#include <array>

#include "alignment/aligned_text.h"

// The model only points to its two strings. This form uses the global pair; strings given to the
// other constructor must outlive the model.
CAlignedTextModel::CAlignedTextModel() : m_text(&g_AlignedText), m_attributes(&g_AlignedTextAttributes) {}

CAlignedTextModel::CAlignedTextModel(QString* text, QString* attributes) : m_text(text), m_attributes(attributes)
{
}

// Callers share one model, including its group list and the values left behind by the latest scan.
CAlignedTextModel& AlignedTextModel()
{
    static CAlignedTextModel model;
    return model;
}

// The order of the names fixes the group numbers, and the layer edits use these as layer indices,
// so names must come in layer order. An empty name still takes its place as "*:".
void CAlignedTextModel::BuildGroupList(const QStringList& shortNames)
{
    QStringList headers;
    for (const QString& name : shortNames)
        headers.append(u'*' + name + u':');
    SetGroupHeaders(headers);
}

void CAlignedTextModel::SetGroupHeaders(const QStringList& headers)
{
    // The model's text has '-', '.' ... as blanks ("*D-NL:" reads "*D NL:"): the headers are looked
    // for in that form.
    m_groupEntries.clear();
    // The cut at kMaxGroups keeps each group number within the counter arrays of the scans below.
    for (const QString& header : headers.mid(0, kMaxGroups))
        m_groupEntries.append(ReadForm(header));
    m_strGroupList = m_groupEntries.join(QString());
}

// Takes over the groups and the marks but not the text: both models keep pointing to their own
// strings.
void CAlignedTextModel::CopyGroupsFrom(const CAlignedTextModel& other)
{
    m_groupEntries = other.m_groupEntries;
    m_strGroupList = other.m_strGroupList;
    m_nGroupHeaderLength = other.m_nGroupHeaderLength;
    m_chSeparator = other.m_chSeparator;
}

int CAlignedTextModel::HeaderLengthAt(int i) const
{
    if (i < 0 || i >= Length() || (*m_text)[i] != u'*')
        return 0;
    // A header of the group list, whatever its length ("*L 1:", "*D-NL:", "*W-FR-w:"); the longest
    // one that stands at i, so that "*A:" does not hide "*A:B:".
    int best = 0;
    const QStringView text(*m_text);
    for (const QString& entry : m_groupEntries) {
        const int length = int(entry.size());
        if (length >= 2 && length > best && i + length <= Length() && text.mid(i, length) == entry)
            best = length;
    }
    if (best > 0)
        return best;
    // Otherwise the shape of the template's length, known or not (it is coloured and protected).
    const int L = m_nGroupHeaderLength;
    // With a template length of 5, an unlisted "*XYZ:" is still reported as 5 characters long.
    // GroupAtHeader returns -1 for it, so it does not start a group in the counts.
    if (L >= 2 && i + L - 1 < Length() && (*m_text)[i + L - 1] == u':')
        return L;
    return 0;
}

bool CAlignedTextModel::IsHeaderAt(int i) const
{
    return HeaderLengthAt(i) > 0;
}

int CAlignedTextModel::HeaderEndingAt(int i) const
{
    if (i < 0 || i >= Length() || (*m_text)[i] != u':')
        return -1;
    int longest = m_nGroupHeaderLength;
    for (const QString& entry : m_groupEntries)
        longest = std::max(longest, int(entry.size()));
    // The length must match exactly, so a colon inside a header is not taken for its end: in a
    // listed "*A:B:" the first colon gives -1 and the second gives the start.
    for (int h = i - 1; h >= 0 && h > i - longest; --h)
        if ((*m_text)[h] == u'*' && HeaderLengthAt(h) == i - h + 1)
            return h;
    return -1;
}

// Not a pure lookup: m_szGroupHeader is overwritten for any header shape, and m_nCurrentGroup when
// the header is listed. If two layers share a name, the first entry wins.
int CAlignedTextModel::GroupAtHeader(int i)
{
    const int length = HeaderLengthAt(i);
    if (length == 0)
        return -1;
    m_szGroupHeader = m_text->mid(i, length);
    // Looked up by entry, so that a list entry of another length cannot shift the groups after it.
    const int group = int(m_groupEntries.indexOf(m_szGroupHeader));
    if (group < 0)
        return -1;
    m_nCurrentGroup = group;
    return group;
}

bool CAlignedTextModel::TouchesHeader(int a, int b)
{
    int longest = m_nGroupHeaderLength;
    for (const QString& entry : m_groupEntries)
        longest = std::max(longest, int(entry.size()));
    for (int h = std::max(0, a - longest + 1); h < std::min(std::max(a, b), Length()); ++h) {
        if (GroupAtHeader(h) < 0)
            continue;
        const int L = HeaderLengthAt(h);
        // Equal a and b mean an insertion point, which touches a header only strictly inside it;
        // otherwise the range from a up to b must overlap it. For a header at 10 of length 3,
        // inserting at 10 or 13 is free, at 11 or 12 it touches.
        if (a == b ? (a > h && a < h + L) : (a < h + L && b > h))
            return true;
    }
    return false;
}

int CAlignedTextModel::GroupBeforePosition(int p)
{
    if (p < 0 || p >= Length())
        return -1;
    int group = -1;
    for (int i = 0; i < p; ++i) {
        const int g = GroupAtHeader(i);
        if (g >= 0)
            group = g;
    }
    // Resets the current group to -1 when no listed header starts before p, in place of a value
    // left by an earlier scan.
    m_nCurrentGroup = group;
    return group;
}

// Counts across all groups. A negative p counts the whole text and also refreshes
// m_nLastSeparator, so callers that need that value make such a call first.
int CAlignedTextModel::CountSeparatorsBefore(int p)
{
    const bool all = p < 0;
    const int limit = all ? Length() : std::min(p, Length());
    int count = 0;
    int last = -1;
    for (int i = 0; i < limit; ++i) {
        if ((*m_text)[i] == m_chSeparator) {
            ++count;
            last = i;
        }
    }
    if (all)
        m_nLastSeparator = last;
    return count;
}

// In "*A: a$ *B: b$ *A: c$" a position within c gives segment 1 of group 0, because A's count
// continues past B. Text before the first listed header counts for group 0. Behind a group's last
// separator the number is one past its last segment, which HasSegment then rejects. A negative p
// stands for the last separator.
std::pair<int, int> CAlignedTextModel::SegmentAtTextPosition(int p)
{
    if (m_text->isEmpty())
        return {-1, -1};
    int limit = p;
    if (p < 0) {
        CountSeparatorsBefore(-1);
        limit = std::max(m_nLastSeparator, 0);
    }
    limit = std::min(limit, Length());
    std::array<int, kMaxGroups> counters{};
    int current = 0;
    for (int i = 0; i < limit; ++i) {
        const int g = GroupAtHeader(i);
        if (g >= 0)
            current = g;
        if ((*m_text)[i] == m_chSeparator)
            ++counters[size_t(current)];
    }
    return {counters[size_t(current)], current};
}

// The range ends at the separator itself. In "*A: ab$ *B: cd$" segment 0 of group 1 would start at
// 7, behind the previous separator, but the header and its blank push this to 12, giving 12 to 14.
// A later segment of the same group keeps its leading blank. When nothing matches, the result is
// not a marker but the stretch up to the last separator, so callers need to know beforehand that
// the segment exists.
std::pair<int, int> CAlignedTextModel::FindSegmentTextRange(int g, int n)
{
    std::array<int, kMaxGroups> counters{};
    int start = 0;
    int end = 0;
    int current = 0;
    int headerEnd = 0;
    for (int i = 0; i < Length(); ++i) {
        const int found = GroupAtHeader(i);
        if (found >= 0) {
            current = found;
            headerEnd = i + HeaderLengthAt(i) + 1; // the header and one blank
        }
        if ((*m_text)[i] != m_chSeparator)
            continue;
        const int before = counters[size_t(current)]++;
        start = end;
        end = i + 1;
        if (current == g && before == n)
            return {std::max(start, headerEnd), end - 1};
    }
    return {start, end};
}

// Must count exactly as FindSegmentTextRange and SegmentAtTextPosition do, since the layer edits
// combine their answers.
int CAlignedTextModel::SeparatorPosition(int g, int n)
{
    if (g < 0 || g >= kMaxGroups || n < 0)
        return -1;
    std::array<int, kMaxGroups> counters{};
    int current = 0;
    for (int i = 0; i < Length(); ++i) {
        const int found = GroupAtHeader(i);
        if (found >= 0)
            current = found;
        if ((*m_text)[i] != m_chSeparator)
            continue;
        const int before = counters[size_t(current)]++;
        if (current == g && before == n)
            return i;
    }
    return -1;
}

bool CAlignedTextModel::HasSegment(int g, int n)
{
    return SeparatorPosition(g, n) >= 0;
}

int CAlignedTextModel::NthSeparator(int n) const
{
    if (n < 0)
        return -1;
    int count = 0;
    for (int i = 0; i < Length(); ++i)
        if ((*m_text)[i] == m_chSeparator && count++ == n)
            return i;
    return -1;
}

// Here n names the separator in front of the text, counted over all groups: in "a$b$c" index 0
// gives "b" and index 1 gives the unclosed "c". A negative n reads from the second character up to
// the next separator.
QString CAlignedTextModel::GetSegmentTextByIndex(int n) const
{
    int from = 1;
    if (n >= 0) {
        const int s = NthSeparator(n);
        if (s < 0)
            return QString();
        from = s + 1;
    }
    if (from > Length())
        return QString();
    int to = int(m_text->indexOf(m_chSeparator, from));
    if (to < 0)
        to = Length();
    return m_text->mid(from, to - from);
}

// For "ab$cd$" a caret at 4 gives separators 2 and 5, and a caret at 1 gives -1 and 2. Behind the
// last separator neither is reported, even though one lies to the left.
std::pair<int, int> CAlignedTextModel::FindSeparatorsAroundCaret(int caret)
{
    CountSeparatorsBefore(-1);
    if (caret > m_nLastSeparator)
        return {-1, -1};
    const int c = CountSeparatorsBefore(caret);
    return {c > 0 ? NthSeparator(c - 1) : -1, NthSeparator(c)};
}

bool CAlignedTextModel::IsWordCharacter(QChar c)
{
    if (c == u'<' || c == u'>')
        return true;
    return c.isLetter();
}

// Accepts ASCII digits alone, whereas QChar::isDigit would also take those of other scripts.
bool CAlignedTextModel::IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Both strings change at the same clamped position, which keeps their lengths equal. The new
// characters get blank attributes and so count as ordinary text, even inside a comment.
void CAlignedTextModel::Insert(int p, const QString& text)
{
    p = std::clamp(p, 0, Length());
    m_text->insert(p, text);
    m_attributes->insert(p, QString(text.size(), u' '));
}

void CAlignedTextModel::Remove(int p, int n)
{
    p = std::clamp(p, 0, Length());
    n = std::clamp(n, 0, Length() - p);
    m_text->remove(p, n);
    m_attributes->remove(p, n);
}

void CAlignedTextModel::ReplaceWithSeparator(int p)
{
    if (p >= 0 && p < Length())
        (*m_text)[p] = m_chSeparator;
}

// The attributes travel with their characters, so a moved separator does not take on its
// neighbour's comment mark.
void CAlignedTextModel::Swap(int a, int b)
{
    if (a < 0 || b < 0 || a >= Length() || b >= Length())
        return;
    std::swap((*m_text)[a], (*m_text)[b]);
    std::swap((*m_attributes)[a], (*m_attributes)[b]);
}

void CAlignedTextModel::SetText(const QString& text)
{
    *m_text = text;
    ResetAttributes();
}

void CAlignedTextModel::ResetAttributes()
{
    *m_attributes = QString(m_text->size(), u' ');
}

void CAlignedTextModel::Clear()
{
    m_text->clear();
    m_attributes->clear();
}

// Every case returns a single character, so offsets in the window and in the model stay the same.
// The Unicode paragraph and line separators become line feeds.
QChar CAlignedTextModel::ReadForm(QChar c)
{
    if (c == u'.' || c == u',' || c == u';' || c == u'"' || c == u'-')
        return u' ';
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
        return u'\n';
    return c;
}

QString CAlignedTextModel::ReadForm(const QString& windowText)
{
    QString text = windowText;
    for (QChar& c : text)
        c = ReadForm(c);
    return text;
}

QString CAlignedTextModel::CleanSegmentText(const QString& source, QString (*strip)(const QString&))
{
    QString text = strip ? strip(source) : source;
    for (QChar& c : text)
        if (c == u'\n' || c == u'\r')
            c = u' ';
    for (int i = 0; i < text.size(); ++i) {
        // Recognises just the five-character header shape. This return ends the cleaning at once,
        // so brackets behind such a header remain.
        if (text[i] == u'*' && i + 4 < text.size() && text[i + 4] == u':') {
            // A header: it and everything before it go.
            return text.mid(i + 5).trimmed();
        }
        if (text[i].unicode() < 32) {
            // A bracket is overwritten with blanks up to its ']', or to the end if it is never
            // closed: "a[12]b" keeps four blanks between the letters. One that opens with "[/" is
            // left as it is.
            text[i] = u' ';
        } else if (text[i] == u'[' && (i + 1 >= text.size() || text[i + 1] != u'/')) {
            int j = i;
            for (; j < text.size() && text[j] != u']'; ++j)
                text[j] = u' ';
            if (j < text.size())
                text[j] = u' ';
            i = j;
        }
    }
    return text.trimmed();
}

std::vector<CAlignedTextModel::COLOURRUN> CAlignedTextModel::ColourRuns(int from, int to) const
{
    std::vector<COLOURRUN> runs;
    if (to < 0 || to > Length())
        to = Length();
    from = std::max(from, 0);
    for (int i = from; i < to; ++i) {
        if ((*m_text)[i] == m_chSeparator) {
            runs.push_back({i, 1, RunKind::Separator});
        } else if (const int length = HeaderLengthAt(i); length > 0) {
            runs.push_back({i, length, RunKind::Header});
            // Skipping the rest of the header keeps the runs ascending and free of overlap.
            i += length - 1;
        } else if ((*m_text)[i] == u'[') {
            int j = i + 1;
            // Allows up to seven digits. "[12]" at position 3 gives a run of length 4; empty
            // brackets or other content give none.
            while (j < Length() && j - i < 8 && IsDigit((*m_text)[j]))
                ++j;
            if (j > i + 1 && j < Length() && (*m_text)[j] == u']') {
                runs.push_back({i, j - i + 1, RunKind::Number});
                i = j;
            }
        }
    }
    return runs;
}

CAlignedTextModel::CARETSEGMENT CAlignedTextModel::SegmentTextAtCaret(int p)
{
    CARETSEGMENT result;
    if (p <= 0 || p > Length())
        return result;
    // The start: after the last separator or header colon before p.
    int begin = -1;
    for (int i = std::min(p, Length()) - 1; i >= 0; --i) {
        if ((*m_text)[i] == m_chSeparator) {
            begin = i + 1;
            break;
        }
        // Asks for a real header end, because an ordinary colon in the text must not cut the
        // segment short.
        if (HeaderEndingAt(i) >= 0) {
            begin = i + 1;
            break;
        }
    }
    if (begin < 0)
        return result;
    int end = Length();
    // A caret inside a header stops at that header's colon and is refused below, so typing there
    // relabels nothing.
    for (int i = p; i < Length(); ++i) {
        if ((*m_text)[i] == m_chSeparator || HeaderEndingAt(i) >= 0) {
            end = i;
            break;
        }
    }
    // Only a segment that is closed by a separator is a segment of a layer.
    if (end >= Length() || (*m_text)[end] != m_chSeparator)
        return result;
    QString text = m_text->mid(begin, end - begin);
    const qsizetype open = text.indexOf(u'[');
    const qsizetype close = text.indexOf(u']');
    if (open >= 0 && close > open) {
        // Takes out the first bracket pair and one blank behind it, so "ab [12] cd" becomes "ab
        // cd" and not a text with two blanks.
        qsizetype stop = close + 1;
        if (stop < text.size() && text[stop] == u' ')
            ++stop;
        text.remove(open, stop - open);
    }
    const auto [segment, group] = SegmentAtTextPosition(p);
    result.group = group;
    result.segment = segment;
    result.text = text;
    return result;
}
