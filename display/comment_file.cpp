/*
 * Checks the names of comment files and turns the files' bytes into HTML text plus named
 * resources. ReadCommentFile decodes a plain page directly; for an archive it splits the bytes at
 * the boundary, lets ParsePart separate the headers from the body of each piece, and undoes the
 * transfer encoding with DecodeBody. The first HTML part becomes the page, and the other parts are
 * stored under the names their headers give. Everything works on bytes in memory, and malformed
 * input yields literal bytes, skipped lines or a result with `ok` false.
 */
#include "display/comment_file.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <vector>

bool IsSafeCommentName(const QString& name)
{
    if (name.isEmpty() || name.size() > 255)
        return false;
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Both slashes and the colon are refused on every platform, so "a\b" and "C:x" fail even where
    // the system would accept them as file names.
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 ||
            c.unicode() == 0x7F)
            return false;
    // "..x" is a file name, but a name made only of dots is not.
    return name.contains(QRegularExpression(QStringLiteral("[^.]")));
}

// Decodes in one pass and never fails: "a=3Db" becomes "a=b", while an "=" that starts neither a
// soft break nor two hex digits stays in the output as it is.
QByteArray DecodeQuotedPrintable(const QByteArray& body)
{
    QByteArray out;
    out.reserve(body.size());
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c != '=') {
            out += c;
            continue;
        }
        // A soft line break: "=" at the end of a line.
        if (i + 1 < body.size() && (body[i + 1] == '\n' || body[i + 1] == '\r')) {
            // Steps onto the line break, and over the "\r" of a "\r\n" pair; the loop's own
            // increment then passes the last byte.
            ++i;
            if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n')
                ++i;
            continue;
        }
        // The length check comes first so that an "=" among the last two bytes is not read past
        // the end. Lower-case digits are accepted too.
        if (i + 2 < body.size() && hex(body[i + 1]) >= 0 && hex(body[i + 2]) >= 0) {
            out += char(hex(body[i + 1]) * 16 + hex(body[i + 2]));
            i += 2;
            continue;
        }
        out += c;
    }
    return out;
}

namespace {

struct MimePart {
    std::map<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
};

// Splits headers (with folded continuation lines) from the body at the first empty line.
MimePart ParsePart(const QByteArray& bytes)
{
    MimePart part;
    qsizetype pos = 0;
    QByteArray last;
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.mid(pos, end - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        // On a last line without a newline this passes the end of the data, which the check before
        // the body is cut allows for.
        pos = end + 1;
        if (line.isEmpty())
            break;
        if ((line[0] == ' ' || line[0] == '\t') && !last.isEmpty()) {
            // A folded line is joined to the header before it with one space, so a boundary
            // parameter on its own line is still found.
            part.headers[last] += ' ' + line.trimmed();
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        last = line.left(colon).trimmed().toLower();
        // A repeated header replaces the earlier value.
        part.headers[last] = line.mid(colon + 1).trimmed();
    }
    part.body = pos < bytes.size() ? bytes.mid(pos) : QByteArray();
    return part;
}

// Finds a parameter such as charset in a header value, quoted or bare, and returns it without the
// quotes, or empty when absent. It has to stand at the start or after a semicolon, so "xcharset="
// does not match. The name goes into the pattern unescaped and must therefore be a plain word.
QByteArray Parameter(const QByteArray& header, const char* name)
{
    const QRegularExpression re(QStringLiteral("(?:^|;)\\s*%1\\s*=\\s*(\"([^\"]*)\"|[^;\\s]*)").arg(QLatin1String(name)),
                                QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(QString::fromLatin1(header));
    if (!m.hasMatch())
        return {};
    return (m.captured(2).isNull() ? m.captured(1) : m.captured(2)).toLatin1();
}

QByteArray DecodeBody(const MimePart& part)
{
    const auto it = part.headers.find("content-transfer-encoding");
    const QByteArray encoding = it == part.headers.end() ? QByteArray() : it->second.trimmed().toLower();
    if (encoding == "base64")
        return QByteArray::fromBase64(part.body);
    if (encoding == "quoted-printable")
        return DecodeQuotedPrintable(part.body);
    // Any other or absent encoding means the body is already in its final form.
    return part.body;
}

QString DecodeText(const QByteArray& bytes, const QByteArray& charset)
{
    const QByteArray cs = charset.toLower();
    if (!cs.isEmpty() && cs != "utf-8" && cs != "utf8") {
        // A charset the decoder does not know falls through to the UTF-8 attempt below.
        QStringDecoder decoder(cs.constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing the result in a QString runs the decoding, which has to happen before hasError is
    // asked. The bytes 63 61 66 E9 are not valid UTF-8 and come out as "café" through Latin-1,
    // which has a character for every byte.
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

QString LastPart(const QByteArray& location)
{
    QString s = QString::fromLatin1(location.trimmed());
    // Without a separator all three searches give -1, so the whole string is kept. A location that
    // ends in a separator gives an empty name, which the caller skips.
    const qsizetype cut = std::max({s.lastIndexOf(QLatin1Char('/')), s.lastIndexOf(QLatin1Char('\\')),
                                    s.lastIndexOf(QLatin1Char(':'))});
    return s.mid(cut + 1);
}

} // namespace

CommentContent ReadCommentFile(const QByteArray& bytes, bool archive)
{
    CommentContent c;
    if (bytes.size() > kMaxCommentBytes)
        return c;
    // A caller that does not ask for an archive still gets one when the MIME header appears in the
    // first 256 bytes.
    const bool mime = archive || bytes.left(256).toLower().contains("mime-version:");
    if (!mime) {
        c.html = DecodeText(bytes, {});
        c.ok = true;
        return c;
    }
    const MimePart top = ParsePart(bytes);
    const auto type = top.headers.find("content-type");
    const QByteArray topType = type == top.headers.end() ? QByteArray() : type->second;
    const QByteArray boundary = Parameter(topType, "boundary");
    std::vector<MimePart> parts;
    if (!topType.toLower().startsWith("multipart/") || boundary.isEmpty()) {
        // A message that is not multipart, or names no boundary, is treated as a single part with
        // its own headers.
        parts.push_back(top);
    } else {
        const QByteArray marker = "--" + boundary;
        qsizetype pos = top.body.indexOf(marker);
        // The part limit bounds the work on input made of very many boundaries.
        while (pos >= 0 && parts.size() < 10000) {
            qsizetype start = pos + marker.size();
            if (top.body.mid(start, 2) == "--")
                break; // the closing boundary
            const qsizetype lineEnd = top.body.indexOf('\n', start);
            if (lineEnd < 0)
                break;
            start = lineEnd + 1;
            const qsizetype next = top.body.indexOf(marker, start);
            // Without a further boundary the piece runs to the end of the data, so a cut-off
            // archive still delivers its last part.
            QByteArray chunk = top.body.mid(start, (next < 0 ? top.body.size() : next) - start);
            // The line break before a boundary belongs to the boundary, so exactly one "\n" or
            // "\r\n" is removed and the body's own trailing breaks stay.
            if (chunk.endsWith('\n'))
                chunk.chop(1);
            if (chunk.endsWith('\r'))
                chunk.chop(1);
            parts.push_back(ParsePart(chunk));
            pos = next;
        }
    }
    for (const MimePart& part : parts) {
        const auto t = part.headers.find("content-type");
        const QByteArray partType = t == part.headers.end() ? QByteArray("text/html") : t->second;
        const QByteArray body = DecodeBody(part);
        // Only the first HTML part becomes the page; later ones, such as frames, are kept as
        // resources. A part without a content type counts as HTML.
        if (!c.ok && partType.toLower().startsWith("text/html")) {
            c.html = DecodeText(body, Parameter(partType, "charset"));
            c.ok = true;
            continue;
        }
        if (const auto l = part.headers.find("content-location"); l != part.headers.end())
            if (const QString name = LastPart(l->second); !name.isEmpty())
                c.resources[name] = body;
        if (const auto id = part.headers.find("content-id"); id != part.headers.end()) {
            QByteArray cid = id->second.trimmed();
            // The angle brackets are dropped so that "<img1>" is stored as "cid:img1". A part with
            // both headers is stored under both keys.
            if (cid.startsWith('<') && cid.endsWith('>'))
                cid = cid.mid(1, cid.size() - 2);
            c.resources[QStringLiteral("cid:") + QString::fromLatin1(cid)] = body;
        }
    }
    // If no HTML part was found, `ok` is still false here, even when resources were collected.
    return c;
}
