#pragma once
// The aligned text as a model: the text and its attribute string, the group headers that open the
// text of one layer, and the separators that close segments. Separator n of group g stands for
// segment n of layer g. Positions are indexes into the model's own string; the window that shows the
// text follows the model through the same insert, delete and replace steps (alignment/ui/align_edit.h),
// so nothing here depends on how an edit widget counts positions.
#include <QChar>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class CAlignedTextModel {
public:
    // A model over the global pair g_AlignedText / g_AlignedTextAttributes.
    CAlignedTextModel();
    // A model over a private pair (tests, or a second window).
    CAlignedTextModel(QString* text, QString* attributes);

    const QString& Text() const { return *m_text; }
    const QString& Attributes() const { return *m_attributes; }
    int Length() const { return int(m_text->size()); }

    QChar m_chSeparator = u'$';
    QString m_szGroupHeader = QStringLiteral("*XYZ:"); // the header last looked up
    int m_nGroupHeaderLength = 5;
    // The known headers, concatenated ("*L 1:*L 2:..."); header i of the list is group i.
    const QString& GroupList() const { return m_strGroupList; }
    int m_nCurrentGroup = 0;
    int m_nLastSeparator = 0;
    static constexpr int kMaxGroups = 96;

    // The group list from the layers' Short names: "*" + name + ":" per layer, in layer order, at
    // most kMaxGroups. A name whose header is not L characters long still keeps its group number.
    void BuildGroupList(const QStringList& shortNames);
    // The group list from whole headers ("*L 1:"), as found in a text; at most kMaxGroups.
    void SetGroupHeaders(const QStringList& headers);
    // The group list (and header template) of another model, for a model over a working copy of
    // that model's text.
    void CopyGroupsFrom(const CAlignedTextModel& other);

    // Position and mapping queries.
    // Group of the header recognised at i (an entry of the group list starting at i), -1 when there
    // is none.
    int GroupAtHeader(int i);
    // True when a header starts at i: one of the group list, whatever its length, or the shape of
    // the template's length ('*' at i, ':' at i + L - 1), known or not.
    bool IsHeaderAt(int i) const;
    // Length of the header starting at i (0 when there is none), as IsHeaderAt recognises it.
    int HeaderLengthAt(int i) const;
    // Start of the header whose ':' stands at i; -1 when i closes no header.
    int HeaderEndingAt(int i) const;
    // True when deleting [a, b) (a == b: inserting at a) would change a recognised header.
    bool TouchesHeader(int a, int b);
    // Group of the last header starting before p; -1 when none, or when p is at or past the end.
    int GroupBeforePosition(int p);
    // Separators in [0, p); p = -1 counts all and sets m_nLastSeparator to the last one (-1: none).
    int CountSeparatorsBefore(int p);
    // (segment, group) of position p: the group of the last recognised header before p (0 when none)
    // and the number of that group's separators before p. p = -1 takes the last separator.
    // (-1, -1) for an empty text.
    std::pair<int, int> SegmentAtTextPosition(int p);
    // [start, end) of the text of segment n of group g (end at its separator); the range starts no
    // earlier than one blank after the group's header. Not found: the range of the last separator
    // met; no separator at all: [0, 0).
    std::pair<int, int> FindSegmentTextRange(int g, int n);
    // True when separator n of group g exists (FindSegmentTextRange then found it).
    bool HasSegment(int g, int n);
    // Position of separator n of group g, -1 when there is none.
    int SeparatorPosition(int g, int n);
    // Text strictly between separator n and separator n + 1 of the whole text (all groups);
    // n = -1: from the second character up to the first separator.
    QString GetSegmentTextByIndex(int n) const;
    // The separators left and right of the caret: (-1, -1) after the last separator; else
    // separator c - 1 (or -1) and separator c, c being the separators before the caret.
    std::pair<int, int> FindSeparatorsAroundCaret(int caret);
    // Position of separator number n of the whole text, -1 when there is none.
    int NthSeparator(int n) const;

    static bool IsWordCharacter(QChar c);
    static bool IsDigit(QChar c);
    bool IsComment(int p) const { return p >= 0 && p < Length() && (*m_attributes)[p] == u'C'; }
    bool IsSeparator(int p) const { return p >= 0 && p < Length() && (*m_text)[p] == m_chSeparator; }

    // Edits, the same in both strings; inserted characters get a blank attribute. Positions are
    // clamped to the text.
    void Insert(int p, const QString& text);
    void Remove(int p, int n);
    void ReplaceWithSeparator(int p);
    // Swaps the characters (and attributes) at a and b.
    void Swap(int a, int b);
    void SetText(const QString& text);
    void ResetAttributes();
    void Clear();
    // The form a window's text takes in the model: '.', ',', ';', '"' and '-' become blanks.
    static QString ReadForm(const QString& windowText);
    static QChar ReadForm(QChar c);

    // A piece of the aligned text made a segment label: bracketed annotations removed, line breaks
    // and control characters blanked, "[" groups (not "[/") blanked, a header and what precedes it
    // dropped, blanks trimmed.
    // strip removes the bracketed annotations first when given (the layer pane's rule).
    static QString CleanSegmentText(const QString& text, QString (*strip)(const QString&) = nullptr);

    // What the window colours: each separator, each header shape and each segment number "[n]"
    // (up to eight characters) that the Tables page writes before aligned segments.
    enum class RunKind { Separator, Header, Number };
    struct COLOURRUN {
        int start = 0;
        int length = 0;
        RunKind kind = RunKind::Separator;
        bool operator==(const COLOURRUN&) const = default;
    };
    std::vector<COLOURRUN> ColourRuns(int from = 0, int to = -1) const;

    // The segment text of the caret's segment as typing finds it: (group, segment number, text)
    // between the last separator or header colon before p and the first one at or after p, with its
    // first "[...]" group (and one blank after it) removed. group -1 when p lies in the first
    // segment with nothing before it.
    struct CARETSEGMENT {
        int group = -1;
        int segment = -1;
        QString text;
    };
    CARETSEGMENT SegmentTextAtCaret(int p);

private:
    QString m_strGroupList;
    QStringList m_groupEntries;
    QString* m_text;
    QString* m_attributes;
};

// The one model over the global pair.
CAlignedTextModel& AlignedTextModel();
