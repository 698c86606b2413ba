#pragma once
// Dependency rules of the prosodic structure: which contour type depends on which neighbour, in
// which direction and at which rank; the five built-in sets, the rank consistency check, the rows
// of the Annotation page's rule list and the rule files ".rul".
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "annotation/contour_types.h"

struct DEPENDENCYITEM {
    QString Contour;          // label of the contour type the rule is about
    int Direction = 0;        // 0: depends on a target before it ("<-"); 1: after it ("->")
    int Rank = 0;             // level in the structure, 1 the lowest; 0 marks a blank list row
    QString Target;           // label of the type it depends on; one blank when there is none
    COLORREF Color = 0xFFFFFF; // colour of the type carrying the Contour label, white when none

    bool operator==(const DEPENDENCYITEM&) const = default;
};
using DependencyRules = std::vector<DEPENDENCYITEM>;

// Rule-set indexes of the page's combo.
enum RuleSet : int { RULES_USER = 0, RULES_DUTCH, RULES_ENGLISH, RULES_FRENCH, RULES_ITALIAN, RULES_KOREAN };
constexpr int kRuleListRows = 100;
constexpr int kRuleTextLength = 31;

// Colour of the first contour type (0 to 11) whose current label equals text; white when none.
COLORREF GetLabelColor(const QString& text, const CONTOURTYPESETTINGS& types);
// The built-in set 1 to 5 written with the role labels; the user set for 0; empty for other values.
DependencyRules LoadDefaultRules(int set, const DependencyRules& userRules, const ContourRoles& roles,
                                 const CONTOURTYPESETTINGS& types);
// Rank of the first rule about label; 0 when none.
int GetRuleRank(const DependencyRules& rules, const QString& label);
// The first rank inconsistency as its warning text; empty when the set is consistent (or empty).
QString FindRankWarning(const DependencyRules& rules);

// The row background of a rule: each component two thirds of the way to white.
COLORREF PastelColor(COLORREF c);
// The four texts of a rule row: contour, rank (empty for 0), direction (empty without target), target.
QStringList RuleRowTexts(const DEPENDENCYITEM& rule);
// The rules in list order: ascending rank, equal ranks keeping their order.
DependencyRules SortRulesByRank(DependencyRules rules);
// The rule set read back from list rows of four texts: rows with rank 0 (or no number) are left
// out; a row with an empty contour is the last one read.
DependencyRules RebuildRulesFromRows(const std::vector<QStringList>& rows, const CONTOURTYPESETTINGS& types);
// Leading blanks skipped, then an optional sign and decimal digits; anything else gives 0.
// Values wrap to 32 bits as the unsigned decimal the file writes for a negative rank.
int ReadRuleNumber(const QString& text);

// The text of a rule file: Contour;Rank;Direction;Target; per rule, no separator between records.
// An empty target is written as one blank so that the record keeps its four fields.
QString BuildRuleFileText(const DependencyRules& rules);
// Reads a rule file's text (see BuildRuleFileText); runs of ";" count as one separator and text
// after the last ";" is ignored. A direction that is neither "->" nor "<-" keeps the one of the
// record before it ("<-" for the first). False with a message for a last record that lacks fields.
bool ParseRuleFileText(const QString& text, const CONTOURTYPESETTINGS& types, DependencyRules& rules,
                       QString& error);
// The file's bytes in the 8-bit code page (characters it cannot hold become '?'), every byte written.
QByteArray EncodeRuleFile(const DependencyRules& rules);
// Bytes up to the first zero byte, decoded from the 8-bit code page.
QString DecodeRuleFile(const QByteArray& bytes);
// Writes the file whole or not at all: a failure leaves an existing file as it was.
bool SaveRuleFile(const QString& path, const DependencyRules& rules, QString& error);
// Reads a rule file; on any failure `rules` is unchanged and error says why.
bool LoadRuleFile(const QString& path, const CONTOURTYPESETTINGS& types, DependencyRules& rules,
                  QString& error);
// The combo name of a loaded file: its name without folder and without its last four characters.
QString RuleSetNameFromPath(const QString& path);
// Rule files larger than this are refused.
constexpr qint64 kMaxRuleFileBytes = 1 << 20;
