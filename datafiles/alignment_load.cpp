/*
 * Turns an alignment file on disk into text for the reader. An enciphered source is first
 * deciphered into a temporary copy, whose kept extension then selects the XML or RTF decoding.
 * Replacing hexadecimal references is a separate step on the text, which the file reading does not
 * do itself.
 */
#include "datafiles/alignment_load.h"

#include <QFile>
#include <QFileInfo>

#include "corpus/text_conversions.h"
#include "datafiles/alignment_xml.h"
#include "datafiles/file_cipher.h"
#include "platform/rtf_store.h"
#include "platform/temp_files.h"

namespace {

constexpr qsizetype kMaxReferenceDigits = 31;

bool IsLowerHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

// Units left as references: decoded early, a quote or "<" would look like markup to the reader.
bool KeptForReader(char16_t unit)
{
    return unit == 0 || QChar::isSurrogate(unit) || unit == u'&' || unit == u'<' || unit == u'>' ||
           unit == u'"' || unit == u'\'';
}

} // namespace

QString CAlignmentLoad::DecodeHexReferences(const QString& text)
{
    const QString open = QStringLiteral("&#x");
    qsizetype at = text.indexOf(open);
    if (at < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    while (at >= 0) {
        const qsizetype digitsFrom = at + open.size();
        const qsizetype end = text.indexOf(u';', digitsFrom);
        if (end < 0)
            break; // no ";" after it: this and every later "&#x" stay as written
        // The count covers everything up to the ";", leading zeros included.
        const qsizetype count = end - digitsFrom;
        bool decoded = false;
        bool digitsOnly = count > 0 && count <= kMaxReferenceDigits;
        for (qsizetype i = digitsFrom; digitsOnly && i < end; ++i)
            digitsOnly = CTextConversions::HexDigitValue(text[i].unicode()) >= 0;
        if (digitsOnly) {
            uint32_t value = 0; // wraps as the digits of a long reference would
            bool lowerHex = true;
            for (qsizetype i = digitsFrom; i < end; ++i) {
                const char16_t c = text[i].unicode();
                // "&#xe9;" gives 14 x 16 + 9 = 233; "&#x4A;" gives 4 x 16 + (65 - 87) = 42.
                const uint32_t digit = c < u':' ? uint32_t(c) - 48u : uint32_t(c) - 87u;
                value = value * 16u + digit;
                lowerHex = lowerHex && IsLowerHexDigit(c);
            }
            // Past eight digits the 32-bit value may have wrapped, so the length alone decides.
            const bool beyondPlane = lowerHex && (count > 8 || value > 0xFFFF);
            const char16_t unit = char16_t(value & 0xFFFF);
            if (!beyondPlane && !KeptForReader(unit)) {
                out += QStringView(text).mid(copied, at - copied);
                out += QChar(unit);
                copied = end + 1;
                decoded = true;
            }
        }
        // After a refused reference the search resumes just behind its "&#x", so "&#x&#x41;"
        // becomes "&#xA".
        at = text.indexOf(open, decoded ? end + 1 : digitsFrom);
    }
    // Adds the tail after the last decoded reference, or the whole text when none was decoded.
    out += QStringView(text).mid(copied);
    return out;
}

QString CAlignmentLoad::Extension(const QString& path)
{
    // Taking the file name first keeps a dot in a folder name from counting.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

CAlignmentLoad::ReadResult CAlignmentLoad::ReadFileText(const QString& path, QString& text)
{
    const QString extension = Extension(path).toLower();
    QFile file(path);
    // Opening comes first, so a missing file gives CannotOpen whatever its extension; text is set
    // only on Read.
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult::CannotOpen;
    if (extension != u"xml" && extension != u"alg")
        return ReadResult::NotAlignmentExtension;
    const QByteArray bytes = file.readAll();
    text = extension == u"xml" ? CAlignmentXml::DecodeFileBytes(bytes) : qv::RtfStore::DecodeFileBytes(bytes);
    return ReadResult::Read;
}

CDecipheredCopy::~CDecipheredCopy()
{
    Remove();
}

void CDecipheredCopy::Remove()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    // Clearing the path makes a second call do nothing.
    m_path.clear();
}

bool CDecipheredCopy::Decipher(const QString& source, const QString& password, QString& error)
{
    // A reused object drops its earlier copy first.
    Remove();
    const QString extension = CAlignmentLoad::Extension(source);
    m_path = qv::UniqueTempFile(extension.isEmpty() ? QString() : u'.' + extension);
    if (m_path.isEmpty()) {
        error = QStringLiteral("No temporary file could be created.");
        return false;
    }
    // m_path is already set, so a partly written copy is removed on failure.
    if (!qv::DecryptFile(source, m_path, password, &error)) {
        Remove();
        return false;
    }
    return true;
}
