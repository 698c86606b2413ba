#pragma once
// What the Tables page's lexicon page offers other parts of the program: the word look-ups used by
// Annotate and by the Play page's Align, and the grammar of the stress groups.
#include <QString>
#include <QStringList>

class ILexiconLink {
public:
    virtual ~ILexiconLink() = default;
    // Opens the lexicon workbook (forceDialog: a file dialog asks even when one is known).
    virtual bool LoadLexiconWorkbook(bool forceDialog) = 0;
    // The categories of a word (three-letter codes from the lexicon's third column, one per row of
    // the word): false, with none, when no lexicon is held.
    virtual bool LookupWordCategories(const QString& word) = 0;
    // The categories of the word looked up last.
    virtual QStringList Categories() const = 0;
    // Reads the fields of a word's first row (each "?" first): non-zero when the word was found.
    virtual int ReadLexiconFields(const QString& word) = 0;
    // Field index (0 the headword, k the cell of column k + 1 of its row) of the last reading.
    virtual QString Field(int index) const = 0;
    // The lexicon-list workbook (every word record of the list, built first when empty), shown to the
    // user; the Tables page's Excel button writes it while the lexicon page is shown.
    virtual void ExportLexiconListToExcel() {}
    // Reads the accent-phrase workbook (forceDialog: a file dialog asks even when one is known).
    virtual bool LoadAccentPhraseWorkbook(bool forceDialog) { return false; }
    // Each segment of `layer` rewritten word by word with the lexicon's entry for each word (the
    // Tables page's "Add fileds from Lexique 3"); returns the segments rewritten.
    virtual int AddLexiconFieldsToSegments(int layer) { return 0; }
    // The grammar (".gra" patterns), held by the lexicon page alone: read once from its file
    // (forceDialog: a file dialog chooses another); true when a grammar is held.
    virtual bool LoadGrammarFile(bool forceDialog) { return false; }
    // Writes the grammar held to a file chosen in a dialog; never writes an empty grammar. True when
    // a file was written.
    virtual bool SaveGrammarFile() { return false; }
    // The grammar held, and its replacement by a built one.
    virtual QString GrammarText() const { return QString(); }
    virtual void SetGrammarText(const QString& grammar) {}
    // The lexicon workbook and the grammar file in use (the profile's, or the ones chosen since),
    // which the program keeps in the profile for its next start.
    virtual QString LexiconWorkbookPath() const { return QString(); }
    virtual QString GrammarFilePath() const { return QString(); }
};
