#pragma once
// Small layers for the stress-group tests: a table built from (text, start, end) triples, its texts
// read back, and a vowel test over the first letter of a phone.
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <tuple>

#include "layers/table_item.h"

namespace stressfix {

constexpr uint32_t kRate = 10000;

using Items = std::initializer_list<std::tuple<const char*, const char*, const char*>>;

// A layer table of the items in order, each record saying it belongs to `layer`.
inline CLayerTable Layer(Items items, int layer = 0)
{
    CLayerTable t;
    for (const auto& [text, start, end] : items) {
        TABLEITEM i;
        i.text = QString::fromUtf8(text);
        i.start = QString::fromLatin1(start);
        i.end = QString::fromLatin1(end);
        i.layer = layer;
        t.Add(i);
    }
    return t;
}

// The texts of a table in order; `timed` adds "@start-end" to each.
inline QStringList Texts(const CLayerTable& t, bool timed = false)
{
    QStringList out;
    for (const TABLEITEM& i : t)
        out << (timed ? i.text + u'@' + i.start + u'-' + i.end : i.text);
    return out;
}

// A phone is a vowel when it starts with one of the vowels the fixtures use.
inline bool IsVowel(const QString& phone)
{
    static const QString vowels = QStringLiteral("aeiouɔəɛy");
    return !phone.isEmpty() && vowels.contains(phone[0]);
}

} // namespace stressfix
