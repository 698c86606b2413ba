// Every transcription format read into layers and written as a TextGrid that Praat reads with one tier
// per layer and every segment at its own times with its own label.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

#include "app/time_format.h"
#include "corpus/cts_cn_reader.h"
#include "corpus/json_annotation.h"
#include "corpus/necte_reader.h"
#include "corpus/plain_text_tier.h"
#include "corpus/textgrid_writer.h"
#include "corpus/transcription_imports.h"
#include "tests/common/peer_tools.h"

namespace {

// Praat's view of a TextGrid: the tier count, then per tier its labelled intervals as
// "start ms<TAB>end ms<TAB>label" (pauses "_" and empty labels left out).
const char* kDump = R"(form Run
  sentence arg /
endform
Read from file: arg$
n = Get number of tiers
writeInfoLine: n
for t to n
  m = Get number of intervals: t
  appendInfoLine: "T"
  for i to m
    lab$ = Get label of interval: t, i
    if lab$ <> "_" and lab$ <> ""
      s = Get start time of interval: t, i
      en = Get end time of interval: t, i
      appendInfoLine: round(s * 1000), tab$, round(en * 1000), tab$, lab$
    endif
  endfor
endfor
)";

// Writes the kDump script into dir, runs Praat on it with the TextGrid's path and returns what it
// prints. The checks inside do not stop the function, so after a failed run it still returns
// whatever output there was, and the caller's comparison is made on that.
QString PraatView(const QTemporaryDir& dir, const QString& textGrid)
{
    const QString script = dir.filePath(QStringLiteral("dump.praat"));
    QFile file(script);
    // The script path is the same on each call with one dir, so the file is cut to nothing before
    // it is written again.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(kDump);
    file.close();
    QProcess praat;
    // The argument after the script path fills the script's form field "arg", which the script
    // then reads as the TextGrid.
    praat.start(QStringLiteral("praat"), {QStringLiteral("--run"), script, textGrid});
    EXPECT_TRUE(praat.waitForFinished(60000));
    EXPECT_EQ(praat.exitCode(), 0) << praat.readAllStandardError().toStdString();
    return QString::fromUtf8(praat.readAllStandardOutput());
}

// What Praat must show of the layers: one tier per layer up to the last one holding a segment, each
// with the segments that have a label, in time order.
QString ExpectedView(const CLayerBank& bank)
{
    // Stays -1 when no layer holds a segment; the view is then the single line "0" with no tier
    // block.
    int last = -1;
    for (int L = 0; L < kLayerCount; ++L)
        if (bank[L].GetSize() > 0)
            last = L;
    // An empty layer below the last filled one still counts: with segments only in layers 0 and 2,
    // last is 2, the first line is "3", and layer 1 gives a "T" with no rows under it.
    QString view = QString::number(last + 1) + u'\n';
    for (int L = 0; L <= last; ++L) {
        view += QStringLiteral("T\n");
        std::vector<std::pair<long, QString>> rows;
        for (const TABLEITEM& item : bank[L]) {
            const QString label = item.text.trimmed();
            // Must skip the same labels as the script does, or a pause would count as a
            // difference.
            if (label.isEmpty() || label == u"_")
                continue;
            // Times are kept as text in seconds; "1.25" becomes 1250. Rounding matters, because a
            // product that falls just under a whole number would lose a millisecond if it were cut
            // off.
            const long start = std::lround(ReadDecimalNumber(item.start) * 1000);
            const long end = std::lround(ReadDecimalNumber(item.end) * 1000);
            // The label goes in last, so a "%1" inside it is not taken for a place still to be
            // filled.
            rows.emplace_back(start, QStringLiteral("%1\t%2\t%3\n").arg(start).arg(end).arg(label));
        }
        // Praat lists intervals by time, while a layer may hold its items in another order. Only
        // the starts are compared, and the stable sort keeps items with equal starts in layer
        // order.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& row : rows)
            view += row.second;
    }
    return view;
}

// Strips white space around each tab-separated field, so "0\t1250\tone \r" equals "0\t1250\tone".
// Lines and fields are never dropped, so a missing row or tier still shows, and spaces inside a
// label still count.
QString Trimmed(const QString& dump)
{
    QStringList lines = dump.split(u'\n');
    for (QString& line : lines) {
        QStringList fields = line.split(u'\t');
        for (QString& field : fields)
            field = field.trimmed();
        line = fields.join(u'\t');
    }
    return lines.join(u'\n');
}

} // namespace

// Each case parses a small sample held in the code, exports the layers and compares two views of
// the same bank: Praat's and the one ExpectedView builds. The reader's own choice of times and
// labels is therefore not checked here, only that it reaches Praat unchanged. Readers and writer
// both return an empty string on success and a message otherwise.
TEST(TranscriptionsToPraat, EveryFormatReachesPraatWithItsTiersAndBoundaries)
{
    QV_REQUIRE_TOOL("praat");
    QTemporaryDir dir;
    using Reader = std::function<QString(CLayerBank&, TRANSCRIPTIONREAD&)>;
    // The parsers take different extra arguments; each lambda supplies its own, so the loop can
    // call them all alike.
    const struct {
        const char* name;
        Reader read;
    } cases[] = {
        {"Transcriber",
         [](CLayerBank& b, TRANSCRIPTIONREAD& r) {
             return CTranscriptionImports::ParseTranscriber(
                 QStringLiteral(
                     "<Trans audio_filename=\"t\"><Speakers><Speaker id=\"spk1\"/><Speaker id=\"spk2\"/>"
                     "</Speakers><Episode><Section startTime=\"0\" endTime=\"4\">"
                     "<Turn speaker=\"spk1\" startTime=\"0\" endTime=\"2\"><Sync time=\"0\"/>one "
                     "<Event desc=\"laugh\" type=\"noise\" extent=\"instantaneous\"/><Sync time=\"1.25\"/>two"
                     "</Turn><Turn speaker=\"spk2\" startTime=\"2\" endTime=\"3.5\"><Sync time=\"2\"/>"
                     "three<Comment desc=\"loud\"/></Turn></Section></Episode></Trans>"),
                 b, r);
         }},
        {"annotation graph",
         [](CLayerBank& b, TRANSCRIPTIONREAD& r) {
             return CTranscriptionImports::ParseTranscriberTag(
                 QStringLiteral(
                     "<AG><Speaker id=\"a\"/><Anchor id=\"x\" offset=\"0.5\"/><Anchor id=\"y\" "
                     "offset=\"1.75\"/>"
                     "<Annotation type=\"turn\" start=\"x\" end=\"y\"><Feature name=\"speaker\">a</Feature>"
                     "</Annotation><Annotation type=\"unit_text\" start=\"x\" end=\"y\">"
                     "<Feature name=\"value\">hello</Feature></Annotation></AG>"),
                 b, r);
         }},
        {"context TSV",
         [](CLayerBank& b, TRANSCRIPTIONREAD& r) {
             return CTranscriptionImports::ParseContextTsv(QStringLiteral("h\n0\t1000\ta\n1500\t2750\tb\n"),
                                                           100, b, r);
         }},
        {"context TXT/ALG",
         [](CLayerBank& b, TRANSCRIPTIONREAD& r) {
             // The first two columns match character positions counted from 1 with "\r\n" as two
             // characters: "ABC hello\r\n" is 11 long, so the second line starts at 12. Shortening
             // the line ends would shift it to 11.
             return CTranscriptionImports::ParseContextText(
                 QStringLiteral("ABC hello\r\nDEF yes\r\n"),
                 QStringLiteral("1\t10\t0.5\t1.0\n12\t19\t1.25\t2\n"), 100, b, r);
         }},
        {"PFC",
         [](CLayerBank& b, TRANSCRIPTIONREAD& r) {
             return CTranscriptionImports::ParsePfcText(QStringLiteral("0:1.25 AB: bonjour\n2:4 CD: oui\n"),
                                                        100, b, r);
         }},
        {"Santa Barbara",
         [](CLayerBank& b, TRANSCRIPTIONREAD& r) {
             // The three lines differ on purpose: a speaker in its own field, no speaker, and a
             // speaker in the same field as the words.
             return CTranscriptionImports::ParseSantaBarbara(
                 QStringLiteral("0.00\t1.25\tJAMIE:\tokay\n1.25\t2.00\tso\n"
                                "2.5\t3\tKEN: right\n"),
                 b, r);
         }},
        {"annotation JSON",
         [](CLayerBank& b, TRANSCRIPTIONREAD& r) {
             JSONANNOTATIONREAD json;
             r.m_nLayerCount = 3;
             // The MAU items have sample positions: at 16000 a second, 8000 is 0.5 s and 10400 is
             // 0.65 s. The ORT items have none and are tied to them by the links, 10 to 20 and 21,
             // 11 to 22.
             return CJsonAnnotation::ParseJsonAnnotation(
                 QStringLiteral(R"({"annotates":"a.wav","sampleRate":16000,"levels":[
                 {"name":"bundle","items":[{"id":1,"labels":[{"name":"Prompt","value":"ja so"}]}]},
                 {"name":"ORT","type":"ITEM","items":[{"id":10,"labels":[{"name":"ORT","value":"ja"}]},
                   {"id":11,"labels":[{"name":"ORT","value":"so"}]}]},
                 {"name":"MAU","type":"SEGMENT","items":[
                   {"id":20,"sampleStart":8000,"sampleDur":1600,"labels":[{"name":"MAU","value":"j"}]},
                   {"id":21,"sampleStart":9600,"sampleDur":800,"labels":[{"name":"MAU","value":"a:"}]},
                   {"id":22,"sampleStart":10400,"sampleDur":4000,"labels":[{"name":"MAU","value":"s"}]}]}],
                 "links":[{"fromID":10,"toID":20},{"fromID":10,"toID":21},{"fromID":11,"toID":22}]})"),
                 b, false, json);
         }},
        {"NECTE",
         [](CLayerBank& b, TRANSCRIPTIONREAD& r) {
             return CNecteReader::ParseNecteTei(
                 QStringLiteral(
                     "<TEI.2 id=\"n\"><person id=\"spk1\"/><text id=\"nnecteortho\"><u who=\"spk1\">"
                     "<anchor id=\"n0000\"/>one<pause/>two<anchor id=\"n0020\"/>three<anchor "
                     "id=\"n0040\"/></u>"
                     "</text></TEI.2>"),
                 {}, false, b, r);
         }},
        {"CTS-CN",
         [](CLayerBank& b, TRANSCRIPTIONREAD& r) {
             return CCtsCnReader::ParseCtsCn(QByteArray("[0.00,1.50]\tA\tF\tone\n[1.50,2.75]\tB\tM\ttwo\n"),
                                             true, b, r);
         }},
        {"plain text",
         [](CLayerBank& b, TRANSCRIPTIONREAD& r) {
             // This parser hands back no message, so the lambda returns the empty string that the
             // loop takes as success.
             CPlainTextTier::ParseTxtTier(QStringLiteral("a bare transcription"), 11025, 33075, 22050, b, r);
             return QString();
         }},
    };
    for (const auto& c : cases) {
        // All formats share the checks below; the trace names the one that failed.
        SCOPED_TRACE(c.name);
        // A new bank for each format, so that segments of the one before cannot add tiers or rows.
        CLayerBank bank;
        TRANSCRIPTIONREAD read;
        // A failure here or in the export ends the whole test, leaving the later formats untried,
        // whereas a differing view below lets the loop go on.
        ASSERT_EQ(c.read(bank, read), QString());
        CTextGridWriter::LayerTitles titles;
        // The script does not print tier names, so these titles take no part in the comparison.
        for (int L = 0; L < kLayerCount; ++L)
            titles[size_t(L)] = QStringLiteral("tier %1").arg(L + 1);
        const QString path = dir.filePath(QStringLiteral("import.TextGrid"));
        ASSERT_EQ(CTextGridWriter::ExportTextGrid(path, bank, titles), QString());
        EXPECT_EQ(Trimmed(PraatView(dir, path)), Trimmed(ExpectedView(bank)));
    }
}
