#pragma once
// What the Tables page's lexicon page offers other parts of the program: the word look-up used by
// Annotate.
#include <QString>
#include <QStringList>

class ILexiconLink {
public:
    virtual ~ILexiconLink() = default;
    // Opens the lexicon workbook (forceDialog: a file dialog asks even when one is known).
    virtual bool LoadLexiconWorkbook(bool forceDialog) = 0;
    // Looks a word up: false when no lexicon is held (the categories then stay as they were).
    virtual bool LookupWordCategories(const QString& word) = 0;
    // The categories of the word looked up last.
    virtual QStringList Categories() const = 0;
};
