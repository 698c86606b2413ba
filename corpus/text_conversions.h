#pragma once
// Text conversions for imported transcriptions: every label the layer rows and lists show passes
// through RepairImportedText.
#include <QString>

class CTextConversions {
public:
    static QString RepairImportedText(QString text);
    static bool IsIpaVowel(const QString& phone);
};
