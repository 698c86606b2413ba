#include "audio_io/block_file.h"

#include <QLocale>

namespace {
const char* TypeName(int type)
{
    switch (type) {
    case 0:
        return "ByteBlock";
    case 2:
        return "DWordBlock";
    default:
        return "WordBlock";
    }
}

QString Tag(const QString& text, const QString& tag)
{
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const qsizetype begin = text.indexOf(open);
    if (begin < 0)
        return QString();
    const qsizetype from = begin + open.size();
    const qsizetype end = text.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), from);
    return end < 0 ? QString() : text.mid(from, end - from);
}

int TagInt(const QString& text, const QString& tag)
{
    return Tag(text, tag).trimmed().toInt();
}
} // namespace

QString BuildBlockTableText(const std::vector<BLOCKNAME>& blocks, bool differential, const QDateTime& when)
{
    const QLocale c(QLocale::English, QLocale::UnitedStates);
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("<Quavelux  Block table creationDate=") +
                   c.toString(when, QStringLiteral("dddd, MMMM dd, yyyy 'time' HH'h' mm'm' ss's'")) +
                   QLatin1Char('>') + crlf + crlf;
    for (const BLOCKNAME& b : blocks) {
        if (b.StartIndex == b.EndIndex)
            break;
        const int start = differential ? 0 : b.StartIndex;
        const int end = differential ? b.EndIndex - b.StartIndex : b.EndIndex;
        auto line = [&](const char* tag, const QString& value) {
            const QString t = QString::fromLatin1(tag);
            text += QStringLiteral("\t<") + t + QLatin1Char('>') + value + QStringLiteral("</") + t +
                    QLatin1Char('>') + crlf;
        };
        text += QStringLiteral("<Block>") + crlf;
        line("ID", QString::number(uint32_t(b.ID)));
        line("Name", b.Name);
        line("StartIndex", QString::number(uint32_t(start)));
        line("EndIndex", QString::number(uint32_t(end)));
        line("BlockType", QString::fromLatin1(TypeName(b.BlockType)));
        line("Freq", QString::number(uint32_t(b.Freq)));
        line("NbByte", QString::number(uint32_t(b.NbByte)));
        line("NbChannel", QString::number(uint32_t(b.NbChannel)));
        text += QStringLiteral("</Block>") + crlf + crlf;
    }
    return text;
}

std::vector<BLOCKNAME> ParseBlockTableText(const QString& text, bool differential, int currentType,
                                           int capacity)
{
    std::vector<BLOCKNAME> blocks;
    int type = currentType;
    qsizetype at = 0;
    while (int(blocks.size()) < capacity) {
        const qsizetype begin = text.indexOf(QStringLiteral("<Block>"), at);
        if (begin < 0)
            break;
        const qsizetype end = text.indexOf(QStringLiteral("</Block>"), begin);
        if (end < 0)
            break;
        const QString body = text.mid(begin, end - begin);
        BLOCKNAME b;
        b.ID = TagInt(body, QStringLiteral("ID"));
        b.Name = Tag(body, QStringLiteral("Name"));
        b.StartIndex = TagInt(body, QStringLiteral("StartIndex"));
        b.EndIndex = TagInt(body, QStringLiteral("EndIndex"));
        const QString typeName = Tag(body, QStringLiteral("BlockType"));
        if (typeName == u"ByteBlock")
            type = 0;
        else if (typeName == u"WordBlock")
            type = 1;
        else if (typeName.contains(QStringLiteral("DWordBlock")))
            type = 2;
        b.BlockType = type;
        b.Freq = TagInt(body, QStringLiteral("Freq"));
        b.NbByte = TagInt(body, QStringLiteral("NbByte"));
        b.NbChannel = TagInt(body, QStringLiteral("NbChannel"));
        if (differential) {
            b.EndIndex -= b.StartIndex;
            b.StartIndex = 0;
        }
        blocks.push_back(b);
        at = end + 8;
    }
    return blocks;
}
