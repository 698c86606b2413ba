#include "corpus/text_conversions.h"

QString CTextConversions::RepairImportedText(QString text)
{
    return text;
}

bool CTextConversions::IsIpaVowel(const QString& phone)
{
    QString p = phone;
    p.remove(QLatin1Char('~'));
    if (p.isEmpty())
        return false;
    static const QString vowels = QStringLiteral("aeiouyAEIOUY");
    return vowels.contains(p.at(0));
}
