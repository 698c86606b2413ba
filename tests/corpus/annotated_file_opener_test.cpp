// Opening an annotated file named by a hit: the names a concordance export writes undone, the kind of
// file by its extension, the sounds looked for, the hit's contexts cut to one word, and names that would
// leave the corpus folder.
#include <gtest/gtest.h>

#include "corpus/annotated_file_opener.h"
#include "corpus/corpus_paths.h"

using namespace corpus;

// Follows each name through the whole chain: EditOpenName undoes the export's additions, the split
// cuts at the extension, and the extension then selects the format. The stem keeps its final dot,
// so "talk.TextGrid.txt" gives "talk." and "TextGrid", and a sound's extension can be appended
// directly.
TEST(AnnotatedFileOpener, NamesStemsAndFormats)
{
    // callerCode is the format the caller already assumes. It decides some rows (a TextGrid name
    // stays kFormatCgn) but not others (a.xml with kFormatNecte becomes kFormatAlignmentXml).
    // exactReader is 0 where no exact match is expected: "TextGrid" differs in case from
    // "textgrid", and "textgrid2" has an extra character.
    const struct {
        const char* name;
        int callerCode;
        const char* stem;
        const char* extension;
        int format;
        int exactReader;
    } cases[] = {
        {"talk.TextGrid.txt", kFormatCgn, "talk.", "TextGrid", kFormatCgn, 0},
        {"talk.textgrid.txt", kFormatNone, "talk.", "textgrid", kFormatTextGrid, kFormatTextGrid},
        {"rec_annot.json", kFormatJson, "rec.", "wav", kFormatJson, 0},
        {"x.trs.txt", kFormatNone, "x.", "trs", kFormatTranscriber, kFormatTranscriber},
        {"x.normalized.txt", kFormatNone, "x.", "txt", kFormatText, 0},
        {"w+p_anon.a.w+p.textgrid", kFormatNone, "a.", "textgrid", kFormatTextGrid, kFormatTextGrid},
        {"noext", kFormatPlainText, "", "", kFormatPlainText, 0},
        {"a.textgrid2", kFormatNone, "a.", "textgrid2", kFormatTextGrid, 0},
        {"a.qv2", kFormatNone, "a.", "qv2", kFormatDataFile, 0},
        {"a.xml", kFormatNecte, "a.", "xml", kFormatAlignmentXml, 0},
        {"a.awd", kFormatNone, "a.", "awd", kFormatCgn, 0},
        {"a.rtf", kFormatNone, "a.", "rtf", kFormatRtf, 0},
        {"a.tag", kFormatTranscriber, "a.", "tag", kFormatTranscriber, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString stem, extension;
        SplitStemAndExtension(EditOpenName(QString::fromLatin1(c.name)), stem, extension);
        EXPECT_EQ(stem, QLatin1String(c.stem));
        EXPECT_EQ(extension, QLatin1String(c.extension));
        EXPECT_EQ(ClassifyExtension(extension, c.callerCode), c.format);
        EXPECT_EQ(ReaderByExactExtension(extension), c.exactReader);
    }
    // The comparison includes the order of the candidates, not just their presence.
    EXPECT_EQ(SoundCandidates(QStringLiteral("talk.")),
              (QStringList{"talk.wav", "talk.mp3", "talk.flac", "talk.wma"}));
}

// The left context keeps its last word and the right one its first, the words next to the item:
// "the big  " becomes "big" and " dog barks" becomes "dog".
TEST(AnnotatedFileOpener, HitContextsCutToOneWord)
{
    // With ctsCn set, the space before each kept word stays and the item is left untouched, so the
    // same input gives " big", " dog " and " dog". A left context of spaces alone becomes empty.
    const struct {
        const char* left;
        const char* item;
        const char* right;
        bool ctsCn;
        const char* outLeft;
        const char* outItem;
        const char* outRight;
    } cases[] = {
        {"the big  ", " dog ", " dog barks", false, "big", "dog", "dog"},
        {"the big  ", " dog ", " dog barks", true, " big", " dog ", " dog"},
        {"single", "x", "y", false, "single", "x", "y"},
        {"", "", "", false, "", "", ""},
        {"  ", "a", "b c", false, "", "a", "b"},
    };
    for (const auto& c : cases) {
        // CutHitContexts changes its arguments in place, so every row needs fresh strings.
        QString left = QLatin1String(c.left), item = QLatin1String(c.item), right = QLatin1String(c.right);
        CutHitContexts(left, item, right, c.ctsCn);
        EXPECT_EQ(left, QLatin1String(c.outLeft)) << c.left;
        EXPECT_EQ(item, QLatin1String(c.outItem)) << c.item;
        EXPECT_EQ(right, QLatin1String(c.outRight)) << c.right;
    }
}

TEST(AnnotatedFileOpener, NamesResolveOnlyInsideTheirFolder)
{
    // An empty path marks a name that must be refused. Accepted names have backslashes turned into
    // slashes and a leading "./" dropped. In "a/../../b" the first ".." only returns to the folder
    // and the second leaves it; "dir/" is refused because it names no file.
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"talk.wav", "/corpus/talk.wav"},
        {"sub/talk.wav", "/corpus/sub/talk.wav"},
        {"sub\\Talk.WAV", "/corpus/sub/Talk.WAV"},
        {"./a.wav", "/corpus/a.wav"},
        {"../secret.wav", ""},
        {"a/../../b", ""},
        {"..", ""},
        {"/etc/passwd", ""},
        {"\\\\server\\share\\x", ""},
        {"C:\\x.wav", ""},
        {"", ""},
        {"dir/", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathInsideFolder(QStringLiteral("/corpus"), QLatin1String(c.name)), QLatin1String(c.path))
            << c.name;
        // The expected answer comes from the path column, so both functions must agree on every
        // name.
        EXPECT_EQ(IsSafeRelativeName(QLatin1String(c.name)), *c.path != '\0') << c.name;
    }
    // A folder given with a trailing slash must not produce a double one.
    EXPECT_EQ(PathInsideFolder(QStringLiteral("/corpus/"), QStringLiteral("a.wav")),
              QStringLiteral("/corpus/a.wav"));
    // Built from a QChar because a null inside the table's C strings would end the name at "a".
    EXPECT_FALSE(IsSafeRelativeName(QStringLiteral("a") + QChar(u'\0') + QStringLiteral(".wav")));
    // The case of a name is kept.
    EXPECT_EQ(PathInsideFolder(QStringLiteral("/Corpus"), QStringLiteral("Talk.TextGrid")),
              QStringLiteral("/Corpus/Talk.TextGrid"));
}

TEST(AnnotatedFileOpener, NoSoundMessage)
{
    // Compared whole, with its leading space and line breaks, so this also shows that the Praat
    // hint is absent for JSON.
    EXPECT_EQ(NoSoundMessage(QStringLiteral("talk."), kFormatJson),
              QStringLiteral(
                  " No [talk.wav], [talk.mp3], [talk.flac] or [talk.wma] sound file\n could be found either "
                  "in the selected directory\n Please make sure that the transcription and multimedia files "
                  "are in the same directory!"));
    // Only the ending is checked, since the hint is what this format adds.
    EXPECT_TRUE(NoSoundMessage(QStringLiteral("talk."), kFormatTextGrid)
                    .endsWith(QStringLiteral(
                        "\nFor Praat formats, corresponding Textgrid and sound files must have the "
                        "same name!")));
}
