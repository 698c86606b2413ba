#include "datafiles/xml_entities.h"

#include <algorithm>

namespace qv::xml {
namespace {

// The entity that stands for u in escaped text, or an empty view.
QStringView EntityOf(char16_t u)
{
    switch (u) {
    case u'&':
        return u"&amp;";
    case u'<':
        return u"&lt;";
    case u'>':
        return u"&gt;";
    case u'"':
        return u"&quot;";
    default:
        return {};
    }
}

int DigitValue(char16_t c, bool hex)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (hex && c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (hex && c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The numeric reference "&#N;" or "&#xH;" at i: its value and length, or -1 when there is none. The
// digits are read one at a time up to maxDigits, so a run of any length costs no more than that.
int64_t NumericReference(QStringView text, qsizetype i, int maxDigits, qsizetype& length)
{
    const qsizetype n = text.size();
    if (i + 2 >= n || text[i] != u'&' || text[i + 1] != u'#')
        return -1;
    qsizetype j = i + 2;
    const bool hex = text[j] == u'x' || text[j] == u'X';
    if (hex)
        ++j;
    uint64_t value = 0;
    int digits = 0;
    while (j < n && digits < maxDigits) {
        const int d = DigitValue(text[j].unicode(), hex);
        if (d < 0)
            break;
        value = value * (hex ? 16 : 10) + uint64_t(d);
        ++digits;
        ++j;
    }
    if (digits == 0 || j >= n || text[j] != u';' || value > 0x10FFFF)
        return -1;
    length = j + 1 - i;
    return int64_t(value);
}

template <class Out>
void AppendCodePoint(Out& out, char32_t code)
{
    if (code > 0xFFFF) {
        out += QChar(QChar::highSurrogate(code));
        out += QChar(QChar::lowSurrogate(code));
    } else {
        out += QChar(char16_t(code));
    }
}

} // namespace

void AppendEscaped(QString& out, QStringView text, ControlCharacters controls)
{
    // Written straight into out, in slices with room for the longest escape of each character
    // ("&quot;", six characters), then cut to what was written.
    constexpr qsizetype kSlice = 4096;
    constexpr qsizetype kLongestEscape = 6;
    const bool references = controls == ControlCharacters::References;
    const char16_t* data = text.utf16();
    for (qsizetype from = 0; from < text.size(); from += kSlice) {
        const qsizetype n = std::min(kSlice, text.size() - from);
        const qsizetype old = out.size();
        out.resize(old + n * kLongestEscape);
        char16_t* const begin = reinterpret_cast<char16_t*>(out.data()) + old;
        char16_t* w = begin;
        const auto put = [&w](QStringView s) { w = std::copy(s.utf16(), s.utf16() + s.size(), w); };
        for (const char16_t* p = data + from, *end = p + n; p < end; ++p) {
            const char16_t u = *p;
            if (u > u'>') { // no character above '>' is escaped
                *w++ = u;
                continue;
            }
            if (const QStringView entity = EntityOf(u); !entity.isEmpty()) {
                put(entity);
            } else if (references && u < 0x20 && u != u'\t') { // one or two decimal digits
                *w++ = u'&';
                *w++ = u'#';
                if (u >= 10)
                    *w++ = char16_t(u'0' + u / 10);
                *w++ = char16_t(u'0' + u % 10);
                *w++ = u';';
            } else {
                *w++ = u;
            }
        }
        out.resize(old + (w - begin));
    }
}

QString Escaped(QStringView text, ControlCharacters controls)
{
    QString out;
    out.reserve(text.size() + 16);
    AppendEscaped(out, text, controls);
    return out;
}

void AppendHexReference(QString& out, char32_t code)
{
    char buffer[16];
    int p = sizeof(buffer);
    buffer[--p] = ';';
    do {
        buffer[--p] = "0123456789abcdef"[code & 0xF];
        code >>= 4;
    } while (code != 0);
    buffer[--p] = 'x';
    buffer[--p] = '#';
    buffer[--p] = '&';
    out += QLatin1String(buffer + p, qsizetype(sizeof(buffer)) - p);
}

namespace {

// Decoded characters written to a buffer with room for them (a decoded text is never longer than its
// escaped form).
class CBufferOut {
public:
    explicit CBufferOut(char16_t* out) : m_begin(out), m_out(out) {}
    void append(const QChar* data, qsizetype n)
    {
        std::copy_n(reinterpret_cast<const char16_t*>(data), n, m_out);
        m_out += n;
    }
    CBufferOut& operator+=(QChar c)
    {
        *m_out++ = c.unicode();
        return *this;
    }
    CBufferOut& operator+=(char16_t c) { return *this += QChar(c); }
    qsizetype size() const { return m_out - m_begin; }

private:
    char16_t* m_begin;
    char16_t* m_out;
};

// The text from its first "&" at amp on, decoded into out (see Decoded).
template <class Out>
void DecodeFrom(QStringView text, qsizetype amp, const ReferenceRules& rules, Out& out)
{
    static const struct {
        QStringView name;
        char16_t c;
    } kEntities[] = {
        {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};

    const qsizetype n = text.size();
    qsizetype i = 0;
    while (amp >= 0) {
        out.append(text.data() + i, amp - i);
        i = amp;
        bool named = false;
        for (const auto& e : kEntities) {
            if (text.sliced(i).startsWith(e.name)) {
                out += QChar(e.c);
                i += e.name.size();
                named = true;
                break;
            }
        }
        if (!named) {
            qsizetype length = 0;
            const int64_t value = NumericReference(text, i, rules.maxDigits, length);
            const bool surrogate = value >= 0 && QChar::isSurrogate(char32_t(value));
            if (value < 0 || (surrogate && !rules.joinSurrogates)) {
                out += u'&';
                ++i;
            } else if (rules.joinSurrogates && QChar::isHighSurrogate(char32_t(value))) {
                // Some writers give each UTF-16 code unit of a pair a reference of its own.
                qsizetype length2 = 0;
                const int64_t low = NumericReference(text, i + length, rules.maxDigits, length2);
                if (low >= 0 && QChar::isLowSurrogate(char32_t(low))) {
                    out += QChar(char16_t(value));
                    out += QChar(char16_t(low));
                    length += length2;
                } else {
                    out += QChar::ReplacementCharacter;
                }
                i += length;
            } else if (rules.joinSurrogates && (surrogate || value == 0)) {
                out += QChar::ReplacementCharacter;
                i += length;
            } else {
                AppendCodePoint(out, char32_t(value));
                i += length;
            }
        }
        amp = i < n ? text.indexOf(u'&', i) : -1;
    }
    out.append(text.data() + i, n - i);
}

} // namespace

QString Decoded(QStringView text, const ReferenceRules& rules)
{
    const qsizetype amp = text.indexOf(u'&');
    if (amp < 0)
        return text.toString();
    QString out;
    out.reserve(text.size());
    DecodeFrom(text, amp, rules, out);
    return out;
}

qsizetype DecodeInto(QStringView text, char16_t* out, const ReferenceRules& rules)
{
    const qsizetype amp = text.indexOf(u'&');
    if (amp < 0) {
        std::copy_n(text.utf16(), text.size(), out);
        return text.size();
    }
    CBufferOut buffer(out);
    DecodeFrom(text, amp, rules, buffer);
    return buffer.size();
}

} // namespace qv::xml
