#pragma once
// Comment files of bookmarks: web pages stored as ".html" or as single-file web archives (".mht",
// MIME multipart/related). The reader turns either into the page's HTML text and the resources it
// carries (images by their Content-Location and Content-ID); it never fetches anything.
#include <QByteArray>
#include <QString>
#include <map>

// A name as a data file or a link may store it is opened only when it is a bare local file name:
// not empty, no folder separators, no "." or ".." parts, no scheme ("http:", "file:", "app:"), no
// control characters, at most 255 characters.
bool IsSafeCommentName(const QString& name);

struct CommentContent {
    bool ok = false;
    QString html;
    // Resources of a web archive by file name (the last part of Content-Location) and by "cid:" id.
    std::map<QString, QByteArray> resources;
};

// Reads a comment file's bytes: a web archive when `archive` is set (or the bytes start with MIME
// headers), else HTML (UTF-8, or Latin-1 when the bytes are not valid UTF-8). Inputs larger than
// kMaxCommentBytes are refused.
constexpr qsizetype kMaxCommentBytes = 64 * 1024 * 1024;
CommentContent ReadCommentFile(const QByteArray& bytes, bool archive);

// Quoted-printable and base64 bodies of MIME parts.
QByteArray DecodeQuotedPrintable(const QByteArray& body);
