/*
 * Turns a phone id and the id after it into a display label, using the table picked by the voice's
 * language string. The public label functions all end in one shared routine, which tries the
 * table's joins, then its rows, then the plain number, and last adds the marks that depend on the
 * table's kind.
 */
#include "synthesis/phone_ipa.h"

#include <QStringList>
#include <algorithm>

using qv::phones::PhoneTableData;
using qv::phones::PhoneTableKind;

const PhoneTableData* PhoneTableForLanguage(const QString& language)
{
    static const QString prefix = QStringLiteral("language=");
    if (!language.startsWith(prefix))
        return nullptr;
    const QString id = language.mid(prefix.size());
    for (size_t i = 0; i < qv::phones::kPhoneTableCount; ++i) {
        const PhoneTableData& t = qv::phones::kPhoneTables[i];
        // Whole blank-separated ids are compared, so "40" does not match a table serving "401";
        // the first table listing the id wins.
        if (QString::fromLatin1(t.languages).split(u' ').contains(id))
            return &t;
    }
    return nullptr;
}

namespace {

// The row or join label of id; false when the table lists neither.
bool Lookup(const PhoneTableData& table, uint32_t id, int next, QString& label, bool& joinsNext)
{
    // Joins go before rows, since an id may have both and the row would hide the join. A negative
    // next means no following phone and must not reach the unsigned cast.
    for (size_t j = 0; j < table.joinCount; ++j) {
        const auto& join = table.joins[j];
        if (join.id == id && next >= 0 && join.next == uint32_t(next)) {
            label = QString::fromUtf8(join.label);
            joinsNext = true;
            return true;
        }
    }
    // The binary search relies on rows being sorted by id.
    const auto* end = table.rows + table.rowCount;
    const auto* row = std::lower_bound(table.rows, end, id,
                                       [](const qv::phones::PhoneRow& r, uint32_t v) { return r.id < v; });
    if (row != end && row->id == id) {
        label = QString::fromUtf8(row->label);
        return true;
    }
    return false;
}

QString Label(const PhoneTableData& table, uint32_t id, int next, bool& joinsNext)
{
    joinsNext = false;
    QString label;
    if (!Lookup(table, id, next, label, joinsNext))
        label = QString::number(id);
    if (table.kind == PhoneTableKind::Japanese) {
        // These marks apply to any id, even one shown as its decimal value.
        if (next == 39) {
            label = QStringLiteral("'") + label;
            joinsNext = true;
        } else if (next == 43) {
            label += QStringLiteral("'");
            joinsNext = true;
        }
    } else if (table.kind == PhoneTableKind::Pinyin && next >= 10 && next <= 14) {
        // For example, next 12 appends "3".
        label += QString::number(next - 9);
        joinsNext = true;
    }
    return label;
}

} // namespace

QString PhoneToIpa(const PhoneTableData& table, uint32_t id, int next, bool& joinsNext)
{
    return Label(table, id, next, joinsNext);
}

QString PhoneToPinyin(const PhoneTableData& table, uint32_t id, int next, bool& joinsNext)
{
    return Label(table, id, next, joinsNext);
}

QString PhoneLabel(const PhoneTableData& table, uint32_t id, int next, bool& joinsNext)
{
    return table.kind == PhoneTableKind::Pinyin ? PhoneToPinyin(table, id, next, joinsNext)
                                                : PhoneToIpa(table, id, next, joinsNext);
}

bool PhoneTableUsesCodePoints(const PhoneTableData& table)
{
    if (table.kind != PhoneTableKind::Ipa)
        return false;
    // Rows are sorted, so the last one holds the highest id.
    return table.rowCount > 0 && table.rows[table.rowCount - 1].id >= U'a';
}

bool PhoneTableLists(const PhoneTableData& table, uint32_t id)
{
    QString label;
    bool joins = false;
    // Passing -1 skips the joins, which are then searched by id alone.
    if (Lookup(table, id, -1, label, joins))
        return true;
    return std::any_of(table.joins, table.joins + table.joinCount, [id](const auto& j) { return j.id == id; });
}
