/*
 * Turns three list texts into a small tagged text and back, leaving the file access to the RTF
 * store. Saving builds the whole text first and hands it over; loading fetches the text, cuts it
 * at a null character and picks each value out by its tag.
 */
#include "audio_io/environment_file.h"

#include <QLocale>

#include "platform/rtf_store.h"

namespace {
// Takes what lies between the first opening tag and the first closing tag after it, matching case:
// "<Source>Mic</Source>" gives "Mic". The value is taken verbatim, spaces included.
QString TagText(const QString& text, const QString& tag)
{
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString close = QStringLiteral("</") + tag + QLatin1Char('>');
    const qsizetype begin = text.indexOf(open);
    if (begin < 0)
        return QString();
    const qsizetype from = begin + open.size();
    const qsizetype end = text.indexOf(close, from);
    return end < 0 ? QString() : text.mid(from, end - from);
}
} // namespace

QString BuildEnvironmentText(const RecordEnvironment& environment, const QDateTime& when)
{
    // "%A, %B %d, %Y time %Hh %Mm %Ss" in English whatever the user's locale.
    const QLocale c(QLocale::English, QLocale::UnitedStates);
    // The quoted parts are literal text; without the quotes the "m" in "time" and the unit letters
    // would be read as date fields.
    const QString date = c.toString(when, QStringLiteral("dddd, MMMM dd, yyyy 'time' HH'h' mm'm' ss's'"));
    const QString crlf = QStringLiteral("\r\n");
    QString text = crlf;
    text += QStringLiteral("<Quavelux Environment file - Version 1.0/>") + crlf;
    // Written for a human reader; ParseEnvironmentText takes nothing from this line.
    text += QStringLiteral("<Date date=\"%1\"/>").arg(date) + crlf;
    text += crlf + crlf;
    text += QStringLiteral("<Source>") + environment.source + QStringLiteral("</Source>") + crlf;
    text +=
        QStringLiteral("<SoundFormat>") + environment.soundFormat + QStringLiteral("</SoundFormat>") + crlf;
    text += QStringLiteral("<SelectedInput>") + environment.selectedInput +
            QStringLiteral("</SelectedInput>") + crlf;
    text += crlf;
    return text;
}

RecordEnvironment ParseEnvironmentText(const QString& text)
{
    RecordEnvironment e;
    e.source = TagText(text, QStringLiteral("Source"));
    e.soundFormat = TagText(text, QStringLiteral("SoundFormat"));
    e.selectedInput = TagText(text, QStringLiteral("SelectedInput"));
    return e;
}

bool SaveEnvironmentFile(const QString& path, const RecordEnvironment& environment, const QDateTime& when,
                         QString* error)
{
    return qv::RtfStore::Save(path, BuildEnvironmentText(environment, when), error);
}

bool LoadEnvironmentFile(const QString& path, RecordEnvironment& environment, QString* error)
{
    QString text;
    // A failed load returns before the assignment below, so the caller's environment keeps its
    // values.
    if (!qv::RtfStore::Load(path, text, error))
        return false;
    // The text is cut at its first null character, as the rich-edit reader leaves it.
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    // Replaces the three texts together: a tag missing from the file empties its field instead of
    // keeping the caller's.
    environment = ParseEnvironmentText(text);
    return true;
}
