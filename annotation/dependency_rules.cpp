/*
 * Produces, checks and stores the rules that link one contour label to another. The built-in
 * tables hold contour indexes, which LoadDefaultRules turns into labels through the roles it is
 * given. From there a rule set can be sorted and shown as rows, rebuilt from edited rows, or
 * written to and read from a file as semicolon-separated text. Both readers take ranks through
 * ReadRuleNumber and look the colour up again with GetLabelColor, as neither rows nor files carry
 * it. No state is kept between calls.
 */
#include "annotation/dependency_rules.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <initializer_list>

#include "platform/codepage.h"

namespace {

// One line of a built-in table: a contour type with one rule per target, all with the same
// direction and rank. A target of -1 stands for the one-blank text of the terminal rules.
struct RuleLine {
    int contour;
    int direction;
    int rank;
    std::initializer_list<int> targets;
};

constexpr int NONE = -1;
constexpr int L = 0; // "<-"
constexpr int R = 1; // "->"

// In each table a target with lines of its own has a higher rank than the line naming it, and
// lines for one contour share a rank; FindRankWarning tests for both. Here CONTOUR_CFAL at rank 2
// points to CONTOUR_CRIS at 3, which points to CONTOUR_CCOM at 4. Change a rank only together with
// the lines that name the contour.
const std::initializer_list<RuleLine> kDutch{
    {CONTOUR_CNEU, R, 1, {CONTOUR_CRIS, CONTOUR_CFAL, CONTOUR_CCOM, CONTOUR_CDEC, CONTOUR_CINT, CONTOUR_C0N, CONTOUR_CIN}},
    {CONTOUR_CFAL, L, 2, {CONTOUR_CRIS}},
    {CONTOUR_CFAL, R, 2, {CONTOUR_CINT}},
    {CONTOUR_CRIS, R, 3, {CONTOUR_CCOM, CONTOUR_CDEC, CONTOUR_CINT}},
    {CONTOUR_CCOM, R, 4, {CONTOUR_CDEC, CONTOUR_CINT}},
    {CONTOUR_C0N, L, 5, {CONTOUR_CDEC}},
    {CONTOUR_CIN, L, 5, {CONTOUR_CINT}},
    {CONTOUR_CDEC, R, 6, {NONE}},
    {CONTOUR_CINT, R, 6, {NONE}},
};
const std::initializer_list<RuleLine> kEnglish{
    {CONTOUR_CNEU, R, 1, {CONTOUR_CRIS, CONTOUR_CFAL, CONTOUR_CCOM, CONTOUR_CDEC, CONTOUR_CINT, CONTOUR_C0N, CONTOUR_CIN}},
    {CONTOUR_CRIS, R, 2, {CONTOUR_CFAL, CONTOUR_CCOM, CONTOUR_CDEC, CONTOUR_CINT}},
    {CONTOUR_CFAL, R, 3, {CONTOUR_CCOM, CONTOUR_CDEC, CONTOUR_CINT}},
    {CONTOUR_CCOM, R, 4, {CONTOUR_CDEC, CONTOUR_CINT}},
    {CONTOUR_C0N, L, 5, {CONTOUR_CDEC}},
    {CONTOUR_CIN, L, 5, {CONTOUR_CINT}},
    {CONTOUR_CDEC, R, 6, {NONE}},
    {CONTOUR_CINT, R, 6, {NONE}},
};
// Ranks are compared, not counted, so a gap does not matter: nothing here has rank 5. CONTOUR_CRIS
// and CONTOUR_CFAP can share rank 3 because neither names the other as a target.
const std::initializer_list<RuleLine> kFrench{
    {CONTOUR_CNEU, R, 1, {CONTOUR_CFAL, CONTOUR_CRIS, CONTOUR_CFAP, CONTOUR_CDEC, CONTOUR_CINT, CONTOUR_C0N, CONTOUR_CIN}},
    {CONTOUR_CFAL, R, 2, {CONTOUR_CRIS, CONTOUR_CFAP, CONTOUR_CINT}},
    {CONTOUR_CRIS, R, 3, {CONTOUR_CDEC, CONTOUR_CINT}},
    {CONTOUR_CFAP, R, 3, {CONTOUR_CDEC, CONTOUR_CINT}},
    {CONTOUR_C0N, L, 4, {CONTOUR_CDEC}},
    {CONTOUR_CIN, L, 4, {CONTOUR_CINT}},
    {CONTOUR_CDEC, R, 6, {NONE}},
    {CONTOUR_CINT, R, 6, {NONE}},
};
const std::initializer_list<RuleLine> kItalian{
    {CONTOUR_CNEU, R, 1, {CONTOUR_CFAL, CONTOUR_CRIS, CONTOUR_CCOM, CONTOUR_CDEC, CONTOUR_CINT, CONTOUR_C0N, CONTOUR_CIN}},
    {CONTOUR_CFAL, L, 2, {CONTOUR_CRIS}},
    {CONTOUR_CRIS, R, 3, {CONTOUR_CCOM, CONTOUR_CDEC, CONTOUR_CINT}},
    {CONTOUR_CCOM, R, 4, {CONTOUR_CDEC, CONTOUR_CINT}},
    {CONTOUR_C0N, L, 5, {CONTOUR_CDEC}},
    {CONTOUR_CIN, L, 5, {CONTOUR_CINT}},
    {CONTOUR_CDEC, R, 6, {NONE}},
    {CONTOUR_CINT, R, 6, {NONE}},
};
// CONTOUR_CRIS does not occur here, so GetRuleRank gives 0 for its label unless another role has
// the same one.
const std::initializer_list<RuleLine> kKorean{
    {CONTOUR_CNEU, R, 1, {CONTOUR_CFAL, CONTOUR_CCOM, CONTOUR_CDEC, CONTOUR_CINT, CONTOUR_C0N, CONTOUR_CIN}},
    {CONTOUR_CFAL, R, 2, {CONTOUR_CCOM, CONTOUR_CINT}},
    {CONTOUR_CCOM, R, 3, {CONTOUR_CDEC, CONTOUR_CINT}},
    {CONTOUR_C0N, L, 4, {CONTOUR_CDEC}},
    {CONTOUR_CIN, L, 4, {CONTOUR_CINT}},
    {CONTOUR_CDEC, R, 5, {NONE}},
    {CONTOUR_CINT, R, 5, {NONE}},
};

QString DirectionText(int direction)
{
    return direction ? QStringLiteral("->") : QStringLiteral("<-");
}

} // namespace

COLORREF GetLabelColor(const QString& text, const CONTOURTYPESETTINGS& types)
{
    // When two types carry the same label, the lower index decides the colour.
    for (size_t i = 0; i < size_t(kContourTypeCount); ++i)
        if (types.ContourName[i] == text)
            return types.SegmentContourColor[i];
    return 0xFFFFFF;
}

DependencyRules LoadDefaultRules(int set, const DependencyRules& userRules, const ContourRoles& roles,
                                 const CONTOURTYPESETTINGS& types)
{
    if (set == RULES_USER)
        return userRules;
    const std::initializer_list<RuleLine>* table = nullptr;
    switch (set) {
    case RULES_DUTCH: table = &kDutch; break;
    case RULES_ENGLISH: table = &kEnglish; break;
    case RULES_FRENCH: table = &kFrench; break;
    case RULES_ITALIAN: table = &kItalian; break;
    case RULES_KOREAN: table = &kKorean; break;
    default: return {};
    }
    DependencyRules rules;
    // Each line unfolds into one rule per target, in table order: the first Dutch line alone
    // yields seven rules. The roles must cover every contour index the table uses.
    for (const RuleLine& line : *table)
        for (int target : line.targets) {
            DEPENDENCYITEM r;
            r.Contour = roles[size_t(line.contour)];
            r.Direction = line.direction;
            r.Rank = line.rank;
            // NONE is tested before the cast, because -1 as a size_t would index far outside the
            // roles.
            r.Target = target == NONE ? QStringLiteral(" ") : roles[size_t(target)];
            r.Color = GetLabelColor(r.Contour, types);
            rules.push_back(r);
        }
    return rules;
}

// A result of 0 does not prove that the label has no rule, since a rule may itself hold rank 0.
int GetRuleRank(const DependencyRules& rules, const QString& label)
{
    for (const DEPENDENCYITEM& r : rules)
        if (r.Contour == label)
            return r.Rank;
    return 0;
}

QString FindRankWarning(const DependencyRules& rules)
{
    for (const DEPENDENCYITEM& r : rules) {
        // A target must rank strictly higher than the rule naming it: rank 3 pointing to a label
        // at rank 4 passes, at rank 3 it warns. A target without rules of its own matches nothing
        // and passes.
        for (const DEPENDENCYITEM& s : rules)
            if (s.Contour == r.Target && s.Rank <= r.Rank)
                return QStringLiteral("Warning: ") + r.Contour + QStringLiteral(" rank is above or equal to ") +
                       r.Target + QStringLiteral(" rank!");
        QString name;
        int rank = 0;
        for (const DEPENDENCYITEM& s : rules) {
            if (s.Contour != name) {
                name = s.Contour;
                rank = s.Rank;
            } else if (s.Rank != rank) {
                return QStringLiteral("Warning: Not all ") + name + QStringLiteral(" have the same rank!");
            }
        }
    }
    return {};
}

// Works on each of the three bytes alone, so their colour order does not matter. A component of
// 100 becomes 100 + 310 / 3 = 203, 0 becomes 170, and 255 stays 255.
COLORREF PastelColor(COLORREF c)
{
    COLORREF out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int v = int((c >> shift) & 0xFF);
        out |= COLORREF(std::min(255, v + 2 * (255 - v) / 3)) << shift;
    }
    return out;
}

QStringList RuleRowTexts(const DEPENDENCYITEM& rule)
{
    // The rank is printed as unsigned, so -1 shows as 4294967295, which ReadRuleNumber turns back
    // into -1. A one-blank target is not empty, so terminal rules keep their arrow.
    return {rule.Contour, rule.Rank ? QString::number(uint32_t(rule.Rank)) : QString(),
            rule.Target.isEmpty() ? QString() : DirectionText(rule.Direction), rule.Target};
}

DependencyRules SortRulesByRank(DependencyRules rules)
{
    std::stable_sort(rules.begin(), rules.end(),
                     [](const DEPENDENCYITEM& a, const DEPENDENCYITEM& b) { return a.Rank < b.Rank; });
    return rules;
}

// Reading stops at the first character that is not a digit, so "12x" gives 12 and "x12" gives 0.
int ReadRuleNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // Unsigned arithmetic makes overflow wrap in a defined way, which the round trip of negative
    // ranks relies on.
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value * 10u + uint32_t(text[i].unicode() - u'0');
    return int(negative ? 0u - value : value);
}

DependencyRules RebuildRulesFromRows(const std::vector<QStringList>& rows, const CONTOURTYPESETTINGS& types)
{
    DependencyRules rules;
    for (size_t i = 0; i < rows.size() && i < size_t(kRuleListRows); ++i) {
        const QStringList& row = rows[i];
        // A row with fewer than four texts reads as if the lacking ones were empty.
        auto column = [&row](int c) { return c < row.size() ? row[c] : QString(); };
        DEPENDENCYITEM r;
        r.Contour = column(0);
        r.Rank = ReadRuleNumber(column(1));
        r.Direction = column(2) == u"->" ? 1 : 0;
        r.Target = column(3);
        r.Color = GetLabelColor(r.Contour, types);
        // The rank is tested before the empty contour ends the loop, so a last row with a rank but
        // no contour is still kept.
        if (r.Rank != 0)
            rules.push_back(r);
        if (r.Contour.isEmpty())
            break;
    }
    return rules;
}

// A rule A at rank 2 that points forward to B becomes "A;2;->;B;". The closing separator matters,
// as ParseRuleFileText drops whatever follows the last one.
QString BuildRuleFileText(const DependencyRules& rules)
{
    QString text;
    for (const DEPENDENCYITEM& r : rules) {
        // An empty field would be skipped by the reader and shift every later record.
        auto field = [](const QString& s) { return s.isEmpty() ? QStringLiteral(" ") : s; };
        text += field(r.Contour) + u';' + QString::number(uint32_t(r.Rank)) + u';' + DirectionText(r.Direction) +
                u';' + field(r.Target) + u';';
    }
    return text;
}

bool ParseRuleFileText(const QString& text, const CONTOURTYPESETTINGS& types, DependencyRules& rules,
                       QString& error)
{
    // Text after the last separator is not part of any field.
    const QString fields = text.left(text.lastIndexOf(u';') + 1);
    const QStringList tokens = fields.split(u';', Qt::SkipEmptyParts);
    if (tokens.size() % 4 != 0) {
        error = QStringLiteral("The rule file ends inside a rule: each rule needs a contour, a rank, a "
                               "direction and a target.");
        return false;
    }
    DependencyRules read;
    // Declared outside the loop so that an unknown direction text inherits the value of the record
    // before.
    int direction = 0;
    for (qsizetype i = 0; i + 3 < tokens.size(); i += 4) {
        DEPENDENCYITEM r;
        r.Contour = tokens[i];
        r.Rank = ReadRuleNumber(tokens[i + 1]);
        if (tokens[i + 2] == u"->")
            direction = 1;
        else if (tokens[i + 2] == u"<-")
            direction = 0;
        r.Direction = direction;
        r.Target = tokens[i + 3];
        r.Color = GetLabelColor(r.Contour, types);
        read.push_back(r);
    }
    // The caller's rules are replaced only here, after the field count has been accepted.
    rules = std::move(read);
    return true;
}

QByteArray EncodeRuleFile(const DependencyRules& rules)
{
    return qv::ToWindows1252(BuildRuleFileText(rules));
}

QString DecodeRuleFile(const QByteArray& bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    return qv::FromWindows1252(zero < 0 ? bytes : bytes.left(zero));
}

bool SaveRuleFile(const QString& path, const DependencyRules& rules, QString& error)
{
    QSaveFile file(path);
    const QByteArray bytes = EncodeRuleFile(rules);
    // The order counts: commit runs only after a complete write, and a QSaveFile destroyed without
    // commit discards its temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("Cannot write the rule file %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool LoadRuleFile(const QString& path, const CONTOURTYPESETTINGS& types, DependencyRules& rules,
                  QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot open the rule file %1: %2").arg(path, file.errorString());
        return false;
    }
    // Asking for one byte beyond the limit reveals an oversized file without loading all of it.
    const QByteArray bytes = file.read(kMaxRuleFileBytes + 1);
    if (bytes.size() > kMaxRuleFileBytes) {
        error = QStringLiteral("The rule file %1 is too large to hold dependency rules.").arg(path);
        return false;
    }
    return ParseRuleFileText(DecodeRuleFile(bytes), types, rules, error);
}

QString RuleSetNameFromPath(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // Four characters go whatever they are: "my.rul" gives "my" and "abc" gives an empty name. The
    // lower bound of 0 is needed because QString::left returns the whole string for a negative
    // count.
    return name.left(std::max<qsizetype>(0, name.size() - 4));
}
