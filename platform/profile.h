#pragma once
// The settings profile: sections and keys as the program names them, kept by QSettings in an INI
// file in the user's configuration folder (organisation "Quavelux").
#include <QString>

namespace qv {

class Profile {
public:
    static int GetInt(const QString& section, const QString& key, int defaultValue);
    static QString GetString(const QString& section, const QString& key, const QString& defaultValue = QString());
    static double GetDouble(const QString& section, const QString& key, double defaultValue);
    static void WriteInt(const QString& section, const QString& key, int value);
    static void WriteString(const QString& section, const QString& key, const QString& value);
    static void WriteDouble(const QString& section, const QString& key, double value);
    static bool Contains(const QString& section, const QString& key);
    static void Remove(const QString& section, const QString& key);
    static void Sync();

    // Tests and tools point the profile at a file of their own; an empty path restores the
    // user's profile.
    static void UseFile(const QString& iniPath);
    static QString FilePath();
};

} // namespace qv
