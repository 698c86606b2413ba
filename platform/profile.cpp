/*
 * Static accessors that read and write settings through one shared QSettings object, created on
 * first use. The object and the override path live in function-local statics, so no INI file is
 * opened before a setting is touched. UseFile drops the object, and the next access builds a new
 * one from the path set by then.
 */
#include "platform/profile.h"

#include <QSettings>
#include <memory>

namespace qv {
namespace {
QString& OverridePath()
{
    static QString path;
    return path;
}
std::unique_ptr<QSettings>& Store()
{
    static std::unique_ptr<QSettings> store;
    return store;
}
// The reference is good only until UseFile resets the store, so the methods below fetch it anew
// for each call.
QSettings& Settings()
{
    auto& s = Store();
    if (!s) {
        if (OverridePath().isEmpty())
            s = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quavelux"),
                                            QStringLiteral("Quavelon"));
        else
            s = std::make_unique<QSettings>(OverridePath(), QSettings::IniFormat);
    }
    return *s;
}
QString Key(const QString& section, const QString& key) { return section + QLatin1Char('/') + key; }
} // namespace

int Profile::GetInt(const QString& section, const QString& key, int defaultValue)
{
    // Stored text that is not a whole number, such as "abc", clears ok, so the caller gets the
    // default and not 0.
    bool ok = false;
    int v = Settings().value(Key(section, key), defaultValue).toInt(&ok);
    return ok ? v : defaultValue;
}

QString Profile::GetString(const QString& section, const QString& key, const QString& defaultValue)
{
    return Settings().value(Key(section, key), defaultValue).toString();
}

double Profile::GetDouble(const QString& section, const QString& key, double defaultValue)
{
    bool ok = false;
    double v = Settings().value(Key(section, key), defaultValue).toDouble(&ok);
    return ok ? v : defaultValue;
}

void Profile::WriteInt(const QString& section, const QString& key, int value)
{
    Settings().setValue(Key(section, key), value);
}

void Profile::WriteString(const QString& section, const QString& key, const QString& value)
{
    Settings().setValue(Key(section, key), value);
}

void Profile::WriteDouble(const QString& section, const QString& key, double value)
{
    Settings().setValue(Key(section, key), value);
}

bool Profile::Contains(const QString& section, const QString& key) { return Settings().contains(Key(section, key)); }
void Profile::Remove(const QString& section, const QString& key) { Settings().remove(Key(section, key)); }
void Profile::Sync() { Settings().sync(); }

void Profile::UseFile(const QString& iniPath)
{
    // Pending writes go to the old file first; the store is then dropped so that the next access
    // opens the new path.
    if (Store())
        Store()->sync();
    Store().reset();
    OverridePath() = iniPath;
}

QString Profile::FilePath() { return Settings().fileName(); }

} // namespace qv
