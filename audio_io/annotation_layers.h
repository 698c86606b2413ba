#pragma once
// Six annotation layers built from the words of layer 0 through a pronouncing lexicon: categories,
// syllables, phonetic symbols and the stressed vowels, for the Play page's Align button.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class CLayerBank;

// A pronouncing lexicon read from a text file: one entry a line, fields separated by tabs; field 1
// the word, field 2 its category (the first three characters are the word class, such as "VER" or
// "NOM"), field 3 its phonetic form with hyphens between syllables. Blank lines and lines with an
// empty word are skipped. Words are looked up by exact comparison (binary search).
class CPronouncingLexicon {
public:
    static constexpr int kFieldCount = 8;

    // Reads path; false, with a message in error, when it cannot be read or holds no entry. A
    // failed load keeps the entries held before.
    bool Load(const QString& path, QString* error = nullptr);
    // Entries of fields (field 1 the word), in any order.
    void SetEntries(std::vector<QStringList> entries);
    int Size() const { return int(m_entries.size()); }

    // The word's eight fields ("?" where the entry has none); all "?" and false when the word is absent.
    bool ReadFields(const QString& word, QStringList& fields) const;

private:
    std::vector<QStringList> m_entries; // sorted by word
};

// Layer names given to the six generated layers: identifiers and titles.
struct AnnotationLayerName {
    const char* id;
    const char* title;
};
extern const AnnotationLayerName kAnnotationLayerNames[6];

// Builds layers 1..5 from layer 0 (which is divided into single words first); layers 1..5 are
// emptied before. Layer 1 holds each word segment's category, layer 2 its syllables, layer 3 its
// phonetic symbols (tagged with the category), layer 4 a copy of the last vowel of each word of a
// stressable class (VER, NOM, AUX, ADJ, ADV, ONO), numbered from 1. A word missing from the lexicon
// gives "?" in layers 1-3 and nothing in layer 4.
void GenerateAnnotationLayers(CLayerBank& layers, const CPronouncingLexicon& lexicon);
// The same with the lexicon read through a field reader: it fills the word's eight fields in order
// (fields[1], the second, the category; fields[2], the third, the phonetic form) and returns true
// when the word was found; an absent word leaves "?" in every field. A workbook's fields are the
// cells after the headword; a text lexicon's line starts with the word itself.
using LexiconFieldReader = std::function<bool(const QString& word, QStringList& fields)>;
void GenerateAnnotationLayers(CLayerBank& layers, const LexiconFieldReader& readFields);
