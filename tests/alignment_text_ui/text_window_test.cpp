// The aligned-text window driven by keys on Qt's offscreen platform over layers of the test's own:
// the model stays equal to the window through random edits, Backspace over a separator merges only
// touching segments, separator moves and typing relabel segments, Insert splits, the clipboard
// keys work and a paste asks before it empties a layer; the colours, the concordance box, and the
// text that a load of layers brings into the window of a real frame.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QAbstractButton>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "alignment/aligned_text.h"
#include "alignment/aligned_text_model.h"
#include "alignment/ui/align_edit.h"
#include "alignment/concordance_search.h"
#include "alignment/ui/text_window.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/links/playback_link.h"
#include "layers/segment_rules.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/text_edit_points.h"

namespace {

// Key presses as the keyboard sends them: the key, its modifiers and the text it types.
namespace Keys {

QString TextOfKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::ControlModifier)
        return QString();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(key - Qt::Key_A + 'a'));
    switch (key) {
    case Qt::Key_Space: return QStringLiteral(" ");
    case Qt::Key_Period: return QStringLiteral(".");
    case Qt::Key_Comma: return QStringLiteral(",");
    case Qt::Key_Minus: return QStringLiteral("-");
    case Qt::Key_Return: return QStringLiteral("\r");
    case Qt::Key_Delete: return QString(QChar(127));
    case Qt::Key_Backspace: return QString(QChar(8));
    default: return QString();
    }
}

void keyClick(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QString text = QString())
{
    if (text.isNull())
        text = TextOfKey(key, modifiers);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

void keyRelease(QWidget* widget, int key)
{
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

void keyClicks(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        int key = c.toUpper().unicode();
        if (c == u'$')
            key = Qt::Key_Dollar;
        keyClick(widget, key, Qt::NoModifier, QString(c));
    }
}

} // namespace Keys

QStringList StandardShortNames()
{
    QStringList names;
    for (int L = 0; L < kLayerCount; ++L)
        names << QStringLiteral("L%1").arg(L + 1, 2);
    return names;
}

AlignmentLayers StandardLayers()
{
    AlignmentLayers layers;
    const QStringList names = StandardShortNames();
    for (int L = 0; L < kLayerCount; ++L)
        layers[size_t(L)].shortName = names[L];
    return layers;
}

TABLEITEM Segment(int layer, const char* start, const char* end, const char* text)
{
    return MakeSegment(layer, QString::fromUtf8(text), QString::fromLatin1(start), QString::fromLatin1(end),
                       QStringLiteral("M"));
}

// A text window over a private model and a private bank; the layer edits are counted.
class TextWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.BuildGroupList(StandardShortNames());
        window = std::make_unique<CAlignDialog>();
        edit().SetModel(&model);
        edit().SetBankProvider([this] { return &bank; });
        edit().m_onLayersChanged = [this](int, int) { ++layerEdits; };
        edit().m_askYesNo = [this](const QString& question) {
            questions << question;
            return answerYes;
        };
        window->resize(700, 300);
        window->show();
        edit().setFocus();
    }
    void TearDown() override { window.reset(); }

    CAlignEdit& edit() { return *window->Edit(); }
    // The layers as the text shows them.
    void ShowLayers() { window->SetText(CAlignedText::BuildTextFromLayers(bank, StandardLayers())); }
    void PutCaret(int position)
    {
        QTextCursor cursor = edit().textCursor();
        cursor.setPosition(position);
        edit().setTextCursor(cursor);
    }
    void Select(int a, int b)
    {
        QTextCursor cursor = edit().textCursor();
        cursor.setPosition(a);
        cursor.setPosition(b, QTextCursor::KeepAnchor);
        edit().setTextCursor(cursor);
    }
    int At(const char* needle, int offset = 0) { return int(edit().toPlainText().indexOf(QString::fromUtf8(needle))) + offset; }
    void ExpectModelEqualsWindow(const std::string& where)
    {
        ASSERT_EQ(text, CAlignedTextModel::ReadForm(edit().toPlainText())) << where;
        ASSERT_EQ(attributes.size(), text.size()) << where;
    }
    // Every segment of every layer has its separator, and no group has more than its layer.
    void ExpectSeparatorsMatchLayers(const std::string& where)
    {
        std::array<int, kLayerCount> counts{};
        for (int g = 0; g < kLayerCount; ++g)
            while (model.SeparatorPosition(g, counts[size_t(g)]) >= 0)
                ++counts[size_t(g)];
        for (int g = 0; g < kLayerCount; ++g)
            ASSERT_EQ(counts[size_t(g)], bank[g].GetSize()) << where << " layer " << g;
    }
    void FillThreeSegments()
    {
        bank[0].Add(Segment(0, "0.000", "1.234", "one"));
        bank[0].Add(Segment(0, "1.234", "2.000", "two"));
        bank[0].Add(Segment(0, "2.100", "2.500", "three"));
        ShowLayers();
    }

    QString text;
    QString attributes;
    CAlignedTextModel model{&text, &attributes};
    CLayerBank bank;
    std::unique_ptr<CAlignDialog> window;
    int layerEdits = 0;
    QStringList questions;
    bool answerYes = false;
};

TEST_F(TextWindow, ModelFollowsTheWindowThroughRandomEdits)
{
    bank[0].Add(Segment(0, "0.000", "0.500", "le"));
    bank[0].Add(Segment(0, "0.500", "1.000", "petit"));
    bank[1].Add(Segment(1, "0.200", "0.800", "det-adj"));
    bank[0].Add(Segment(0, "1.000", "1.600", "chat"));
    bank[1].Add(Segment(1, "0.800", "1.600", "nom"));
    bank[0].Add(Segment(0, "1.700", "2.200", "dort."));
    const int keys[] = {Qt::Key_A,    Qt::Key_E,      Qt::Key_Space,  Qt::Key_Period, Qt::Key_Minus,
                        Qt::Key_Comma, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left,
                        Qt::Key_Right, Qt::Key_Home,   Qt::Key_End,    Qt::Key_Insert, Qt::Key_Dollar,
                        Qt::Key_Return, Qt::Key_Up,    Qt::Key_Down,   Qt::Key_QuoteDbl};
    for (quint32 seed : {1u, 7u, 42u}) {
        for (int L : {0, 1})
            while (bank[L].GetSize() > 0)
                bank[L].RemoveAt(0);
        bank[0].Add(Segment(0, "0.000", "0.500", "le"));
        bank[0].Add(Segment(0, "0.500", "1.000", "petit"));
        bank[1].Add(Segment(1, "0.200", "0.800", "det-adj"));
        bank[0].Add(Segment(0, "1.000", "1.600", "chat"));
        bank[1].Add(Segment(1, "0.800", "1.600", "nom"));
        bank[0].Add(Segment(0, "1.700", "2.200", "dort."));
        ShowLayers();
        QRandomGenerator random(seed);
        for (int step = 0; step < 250; ++step) {
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            const int choice = random.bounded(100);
            const int length = int(edit().document()->characterCount()) - 1;
            if (choice < 8) {
                // A selection, then a deletion or a typed letter over it.
                const int a = random.bounded(length + 1);
                Select(a, std::min(length, a + random.bounded(6)));
                Keys::keyClick(&edit(), random.bounded(2) ? Qt::Key_Backspace : Qt::Key_X);
            } else if (choice < 14) {
                Keys::keyClick(&edit(), random.bounded(2) ? Qt::Key_Left : Qt::Key_Right,
                                random.bounded(2) ? Qt::ControlModifier : Qt::ShiftModifier);
            } else if (choice < 18) {
                const int p = random.bounded(length + 1);
                if (!model.TouchesHeader(p, p))
                    edit().InsertTextAt(p, QStringLiteral("[9] "), QColor(0, 0, 255));
            } else if (choice < 20 && length > 2) {
                // Programmatic deletions of plain text only (a separator or header is the caller's choice).
                const int p = random.bounded(length);
                if (!model.IsSeparator(p) && !model.TouchesHeader(p, p + 1))
                    edit().DeleteTextRange(p, 1);
            } else if (choice < 24) {
                PutCaret(random.bounded(length + 1));
            } else {
                const int key = keys[random.bounded(int(std::size(keys)))];
                if (key == Qt::Key_Dollar)
                    Keys::keyClicks(&edit(), QStringLiteral("$"));
                else if (key == Qt::Key_QuoteDbl)
                    Keys::keyClicks(&edit(), QStringLiteral("\""));
                else
                    Keys::keyClick(&edit(), key);
            }
            ExpectModelEqualsWindow(where);
            ExpectSeparatorsMatchLayers(where);
        }
    }
}

TEST_F(TextWindow, BackspaceOverSeparatorMergesOnlyTouchingSegments)
{
    FillThreeSegments();
    const QString before = edit().toPlainText();
    // two (ends 2.000) and three (starts 2.100): the separator stays.
    PutCaret(At("two$", 4));
    Keys::keyClick(&edit(), Qt::Key_Backspace);
    EXPECT_EQ(edit().toPlainText(), before);
    EXPECT_EQ(bank[0].GetSize(), 3);
    // The same with Delete in front of the separator.
    PutCaret(At("two$", 3));
    Keys::keyClick(&edit(), Qt::Key_Delete);
    EXPECT_EQ(edit().toPlainText(), before);
    EXPECT_EQ(layerEdits, 0);

    // one (ends 1.234) and two (starts 1.234) merge.
    PutCaret(At("one$", 4));
    Keys::keyClick(&edit(), Qt::Key_Backspace);
    ASSERT_EQ(bank[0].GetSize(), 2);
    EXPECT_EQ(bank[0][0].text, QStringLiteral("one two"));
    EXPECT_EQ(bank[0][0].start, QStringLiteral("0.000"));
    EXPECT_EQ(bank[0][0].end, QStringLiteral("2.000"));
    EXPECT_EQ(edit().toPlainText(), QStringLiteral("\n\n*L 1:  one two$ three$ "));
    EXPECT_EQ(layerEdits, 1);
    ExpectModelEqualsWindow("after merge");
    ExpectSeparatorsMatchLayers("after merge");
}

TEST_F(TextWindow, SeparatorMovesRelabelBothSegments)
{
    FillThreeSegments();
    struct Step {
        Qt::KeyboardModifier modifier;
        Qt::Key key;
        const char* text;
        const char* first;
        const char* second;
        int segment; // the pair (segment, segment + 1) relabelled
    } steps[] = {
        {Qt::ControlModifier, Qt::Key_Left, "\n\n*L 1:  on$e two$ three$ ", "on", "e two", 0},
        {Qt::ControlModifier, Qt::Key_Left, "\n\n*L 1:  o$ne two$ three$ ", "o", "ne two", 0},
        {Qt::ControlModifier, Qt::Key_Right, "\n\n*L 1:  on$e two$ three$ ", "on", "e two", 0},
        {Qt::ShiftModifier, Qt::Key_Left, "\n\n*L 1:  on$e tw$o three$ ", "e tw", "o three", 1},
        {Qt::ShiftModifier, Qt::Key_Right, "\n\n*L 1:  on$e two$ three$ ", "e two", "three", 1},
    };
    PutCaret(At("two", 1));
    for (const Step& step : steps) {
        Keys::keyClick(&edit(), step.key, step.modifier);
        EXPECT_EQ(edit().toPlainText(), QString::fromLatin1(step.text));
        EXPECT_EQ(bank[0][step.segment].text, QString::fromLatin1(step.first)) << step.text;
        EXPECT_EQ(bank[0][step.segment + 1].text, QString::fromLatin1(step.second)) << step.text;
        ExpectModelEqualsWindow(step.text);
    }
    EXPECT_TRUE(edit().m_bSeparatorMoved);
    Keys::keyRelease(&edit(), Qt::Key_Control);
    EXPECT_FALSE(edit().m_bSeparatorMoved);
    // The moved separator keeps the separator colour, the letter it passed is black again.
    QTextCursor cursor(edit().document());
    cursor.setPosition(At("on$", 3));
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(255, 0, 0));
    cursor.setPosition(At("on$", 4));
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0, 0, 0));
    // Times never move with the text.
    EXPECT_EQ(bank[0][0].end, QStringLiteral("1.234"));
}

TEST_F(TextWindow, TypingRelabelsTheSegmentUnderTheCaret)
{
    FillThreeSegments();
    PutCaret(At("two$", 3));
    Keys::keyClicks(&edit(), QStringLiteral("s."));
    EXPECT_EQ(edit().toPlainText(), QStringLiteral("\n\n*L 1:  one$ twos.$ three$ "));
    // The window keeps the period; the aligned text, and so the label, reads it as a blank.
    EXPECT_EQ(bank[0][1].text, QStringLiteral("twos"));
    PutCaret(At("three", 5));
    Keys::keyClick(&edit(), Qt::Key_Backspace);
    EXPECT_EQ(bank[0][2].text, QStringLiteral("thre"));
    // Typed text is black even next to a separator.
    QTextCursor cursor(edit().document());
    cursor.setPosition(At("twos.", 5));
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0, 0, 0));
    // Keys inside a header change nothing: the separators after it keep their layer.
    const QString before = edit().toPlainText();
    PutCaret(At("*L 1:", 2));
    Keys::keyClicks(&edit(), QStringLiteral("x"));
    Keys::keyClick(&edit(), Qt::Key_Backspace);
    EXPECT_EQ(edit().toPlainText(), before);
    ExpectModelEqualsWindow("after typing");
}

TEST_F(TextWindow, InsertSplitsAndKeepsWindowAndModelInStep)
{
    FillThreeSegments();
    PutCaret(At("three", 2));
    Keys::keyClick(&edit(), Qt::Key_Insert);
    EXPECT_EQ(edit().toPlainText(), QStringLiteral("\n\n*L 1:  one$ two$ th$ree$ "));
    ASSERT_EQ(bank[0].GetSize(), 4);
    EXPECT_EQ(bank[0][2].text, QStringLiteral("th"));
    EXPECT_EQ(bank[0][3].text, QStringLiteral("ree"));
    EXPECT_EQ(bank[0][2].end, bank[0][3].start);
    EXPECT_EQ(edit().textCursor().position(), At("th$", 3));
    ExpectModelEqualsWindow("after Insert");
    ExpectSeparatorsMatchLayers("after Insert");
    // A typed separator splits the same way.
    PutCaret(At("one", 1));
    Keys::keyClicks(&edit(), QStringLiteral("$"));
    EXPECT_EQ(edit().toPlainText(), QStringLiteral("\n\n*L 1:  o$ne$ two$ th$ree$ "));
    EXPECT_EQ(bank[0].GetSize(), 5);
    ExpectSeparatorsMatchLayers("after typed separator");
    // After the last separator there is no segment to split.
    PutCaret(int(edit().toPlainText().size()));
    Keys::keyClick(&edit(), Qt::Key_Insert);
    EXPECT_EQ(bank[0].GetSize(), 5);
}

TEST_F(TextWindow, ClipboardKeysCopyAndCutAndSelectionsLeaveTheClipboard)
{
    FillThreeSegments();
    QApplication::clipboard()->setText(QStringLiteral("user's own"));
    Select(At("three"), At("three", 3));
    edit().SelectTimeOfTextRange(At("three"), At("three", 3));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("user's own"));
    Keys::keyClick(&edit(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("thr"));
    // Cutting plain text works and relabels.
    Keys::keyClick(&edit(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("thr"));
    EXPECT_EQ(bank[0][2].text, QStringLiteral("ee"));
    // A cut across a separator copies only: the segments keep their separators.
    Select(At("one"), At("two", 2));
    Keys::keyClick(&edit(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one$ tw"));
    EXPECT_EQ(edit().toPlainText(), QStringLiteral("\n\n*L 1:  one$ two$ ee$ "));
    ExpectModelEqualsWindow("after cuts");
}

TEST_F(TextWindow, PasteAsksBeforeItEmptiesTheLayer)
{
    FillThreeSegments();
    const QString before = edit().toPlainText();
    QApplication::clipboard()->setText(QStringLiteral("a 100% new text"));
    answerYes = false;
    Keys::keyClick(&edit(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], CAlignEdit::kPasteQuestion);
    EXPECT_EQ(edit().toPlainText(), before);
    EXPECT_EQ(bank[0].GetSize(), 3);

    answerYes = true;
    Keys::keyClick(&edit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit().toPlainText(), QStringLiteral("a 100p new text "));
    EXPECT_EQ(edit().textCursor().position(), 0);
    EXPECT_TRUE(bank[0].IsEmpty());
    ExpectModelEqualsWindow("after paste");
    // With the layer empty there is nothing to lose: no question.
    Keys::keyClick(&edit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(questions.size(), 2);
}

TEST_F(TextWindow, SeparatorsAndHeadersAreColoured)
{
    bank[0].Add(Segment(0, "0.000", "1.000", "alpha"));
    bank[1].Add(Segment(1, "0.500", "1.500", "beta"));
    ShowLayers();
    const QString shown = edit().toPlainText();
    QTextCursor cursor(edit().document());
    auto colourAt = [&](int p) {
        cursor.setPosition(p + 1); // the format of the character before the cursor
        return cursor.charFormat().foreground().color();
    };
    for (int p = 0; p < shown.size(); ++p) {
        QColor expected(0, 0, 0);
        if (shown[p] == u'$')
            expected = QColor(255, 0, 0);
        else if (model.TouchesHeader(p, p + 1))
            expected = QColor(0, 0, 255);
        if (shown[p] == u'\n')
            continue;
        EXPECT_EQ(colourAt(p), expected) << p << " " << int(shown[p].unicode());
    }
    cursor.setPosition(1);
    EXPECT_DOUBLE_EQ(cursor.charFormat().fontPointSize(), 15.0); // 300 twips
    edit().ChangeFontHeight(40);
    cursor.setPosition(shown.size());
    EXPECT_DOUBLE_EQ(cursor.charFormat().fontPointSize(), 17.0);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0, 0, 0));
}

TEST_F(TextWindow, ConcordanceBoxFindsTheKeyWithItsContexts)
{
    window->SetText(QStringLiteral("Le chat dort$ le chien mange$ le lapin$ "));
    auto* key = window->findChild<QLineEdit*>(QStringLiteral("IDC_1762"));
    auto* before = window->findChild<QLineEdit*>(QStringLiteral("IDC_1771"));
    auto* after = window->findChild<QLineEdit*>(QStringLiteral("IDC_1763"));
    auto* count = window->findChild<QLineEdit*>(QStringLiteral("IDC_1767"));
    auto* noCaseBox = window->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(CAlignDialog::IDC_NO_CASE));
    ASSERT_TRUE(key && before && after && count && noCaseBox);
    // Return in the key box runs the search.
    const auto pressReturn = [key] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(key, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(key, &release);
    };
    struct Case {
        const char* before;
        const char* key;
        const char* after;
        int noCase;
        int hitStart; // -1: none
    } cases[] = {
        {"", "le", "", 1, 0},         // no case: "Le" at the start
        {"", "le", "", 0, 14},        // with case: the second
        {"le", "chien", "mange", 1, 17},
        {"l", "chien", "mange", 1, -1},  // the before-context runs into a word
        {"le", "lapin", "", 1, 33},      // one context empty: the key alone
        {"chat", "lapin", "$", 1, -1},   // the key too far after the before-context
        {"", "", "", 1, -1},
    };
    for (const Case& c : cases) {
        before->setText(QString::fromLatin1(c.before));
        key->setText(QString::fromLatin1(c.key));
        after->setText(QString::fromLatin1(c.after));
        // "No case" is clicked when it is not as the case wants it (the click searches too).
        if (noCaseBox->isChecked() != (c.noCase != 0))
            noCaseBox->click();
        ASSERT_EQ(noCaseBox->isChecked(), c.noCase != 0);
        pressReturn();
        EXPECT_EQ(window->m_bHitFound != 0, c.hitStart >= 0) << c.key;
        EXPECT_EQ(count->text(), c.hitStart >= 0 ? QStringLiteral("1 found") : QStringLiteral("0 found")) << c.key;
        if (c.hitStart < 0)
            continue;
        EXPECT_EQ(window->m_nHitStart, c.hitStart) << c.key;
        QTextCursor cursor(edit().document());
        cursor.setPosition(c.hitStart + 1);
        EXPECT_EQ(cursor.charFormat().background().color(), QColor(255, 255, 0)) << c.key;
    }
    // A new search clears the old highlight.
    key->setText(QStringLiteral("nothing"));
    pressReturn();
    QTextCursor cursor(edit().document());
    cursor.setPosition(34);
    EXPECT_EQ(cursor.charFormat().background().style(), Qt::NoBrush);
    window->ClearResultEdits();
    EXPECT_TRUE(key->text().isEmpty() && before->text().isEmpty() && after->text().isEmpty());
}

TEST_F(TextWindow, NextAndPrecStepThroughTheFilesOfAFolder)
{
    QStringList opened;
    window->m_openFile = [&](const QString& path) {
        opened << path;
        window->SetText(path.endsWith(u"b.qv2") ? QStringLiteral("un mot$ ") : QStringLiteral("rien$ "));
        return true;
    };
    window->m_strFolder = QStringLiteral("/data/");
    window->m_arrFiles = {QStringLiteral("a.qv2"), QStringLiteral("b.qv2"), QStringLiteral("c.qv2")};
    window->findChild<QLineEdit*>(QStringLiteral("IDC_1762"))->setText(QStringLiteral("mot"));
    window->OpenListFile(0);
    EXPECT_FALSE(window->m_bHitFound);
    auto* next = window->findChild<QAbstractButton*>(QStringLiteral("IDC_1769"));
    ASSERT_NE(next, nullptr);
    next->click(); // no hit: the next file
    EXPECT_TRUE(window->m_bHitFound);
    EXPECT_EQ(window->m_nFileIndex, 1);
    next->click(); // to the hit
    EXPECT_EQ(window->m_nHitPosition, 3);
    next->click(); // no further hit: the next file
    EXPECT_EQ(window->m_nFileIndex, 2);
    next->click(); // the last file: it stays
    EXPECT_EQ(window->m_nFileIndex, 2);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("/data/a.qv2"), QStringLiteral("/data/b.qv2"), QStringLiteral("/data/c.qv2")}));
    window->findChild<QAbstractButton*>(QStringLiteral("IDC_1770"))->click();
    EXPECT_EQ(window->m_nFileIndex, 1);

    std::vector<CConcordanceSearch::ENTRY> entries{{QStringLiteral("."), true}, {QStringLiteral(".."), true},
                                                   {QStringLiteral("Sub"), true}, {QStringLiteral("Talk.QV2"), false},
                                                   {QStringLiteral("talk.xml"), false}, {QStringLiteral("notes.txt"), false}};
    EXPECT_EQ(CConcordanceSearch::DirectoryFiles(entries),
              (QStringList{QStringLiteral("sub"), QStringLiteral("talk.qv2"), QStringLiteral("talk.xml")}));
}

TEST_F(TextWindow, ListPlusGoesOnFromItsLineOrAsksToSkipIt)
{
    QStringList asked;
    window->m_askYesNo = [&](const QString& q) {
        asked << q;
        return answerYes;
    };
    struct Case {
        int line;
        bool goesOn;
        bool yes;
        int shown; // the line shown afterwards
        bool asks;
    };
    const Case cases[] = {
        {2, true, false, 2, false}, // the list goes on: the line stays
        {2, false, true, 2, true},  // stopped: Yes keeps the line
        {2, false, false, 3, true}, // No skips it
        {6, false, false, 1, false}, // beyond the count: back to 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        asked.clear();
        int processed = -1;
        window->m_processExcelList = [&](int line) {
            processed = line;
            return c.goesOn;
        };
        answerYes = c.yes;
        window->SetExcelLine(c.line, 5);
        window->findChild<QPushButton*>(QStringLiteral("IDC_1774"))->click();
        EXPECT_EQ(processed, c.line);
        EXPECT_EQ(window->ExcelLine(), c.shown);
        EXPECT_EQ(asked.size(), c.asks ? 1 : 0);
    }
}

TEST_F(TextWindow, MouseButtonsAndCtrlWheelAskThePageToPlayAndChangeSpeed)
{
    FillThreeSegments();
    QStringList heard;
    int speed = 0;
    QObject::connect(&edit(), &CAlignEdit::SpeedStep, [&](int step) { speed += step; });
    QObject::connect(&edit(), &CAlignEdit::PlayRequested, [&] { heard << QStringLiteral("play"); });
    QObject::connect(&edit(), &CAlignEdit::EraseLastSeparatorRequested, [&] { heard << QStringLiteral("erase"); });
    QObject::connect(&edit(), &CAlignEdit::MiddleButtonPressed, [&] { heard << QStringLiteral("middle"); });
    QWidget* viewport = edit().viewport();
    const QPointF at(20, 10);
    auto mouse = [&](QEvent::Type type, Qt::MouseButton button) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    const QString before = edit().toPlainText();
    QApplication::clipboard()->setText(QStringLiteral("pasted"), QClipboard::Selection);
    mouse(QEvent::MouseButtonPress, Qt::MiddleButton);
    mouse(QEvent::MouseButtonRelease, Qt::MiddleButton);
    mouse(QEvent::MouseButtonPress, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, Qt::RightButton);
    mouse(QEvent::MouseButtonDblClick, Qt::RightButton);
    EXPECT_EQ(heard, (QStringList{QStringLiteral("middle"), QStringLiteral("play"), QStringLiteral("erase")}));
    // The middle button never pastes the selection into the text.
    EXPECT_EQ(edit().toPlainText(), before);
    // Ctrl + wheel: the speed by delta / 50, the text not zoomed.
    const int height = edit().m_nCharHeight;
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_EQ(speed, 2);
    EXPECT_EQ(edit().m_nCharHeight, height);
}

TEST_F(TextWindow, OnTheFlyAClickSelectsTheWordUpToItsSeparator)
{
    window->SetText(QStringLiteral("alpha beta$ gamma"));
    int flag = 1; // the owner's on-the-fly state
    edit().ShareOnTheFlyFlag(&flag);
    EXPECT_TRUE(edit().OnTheFly());
    PutCaret(7);
    QWidget* viewport = edit().viewport();
    const QPoint at = testkit::VisibleTextPoint(&edit(), 7).toPoint();
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    EXPECT_EQ(edit().textCursor().selectedText(), QStringLiteral("beta"));
    // Leaving Align mode through the edit clears the owner's state: one flag serves both.
    edit().RemoveAllSeparators();
    EXPECT_EQ(flag, 0);
}

// The window of a real frame ------------------------------------------------------------------------

TEST_F(TextWindow, FileKeysAskThePageAndFindStepsDownThenUp)
{
    FillThreeSegments();
    int opens = 0, saves = 0, savesAs = 0;
    QObject::connect(window.get(), &CAlignDialog::OpenTextRequested, [&] { ++opens; });
    QObject::connect(window.get(), &CAlignDialog::SaveTextRequested, [&] { ++saves; });
    QObject::connect(window.get(), &CAlignDialog::SaveTextAsRequested, [&] { ++savesAs; });
    const struct {
        const char* action;
        QKeySequence keys;
    } commands[] = {{"OpenText", QKeySequence(Qt::CTRL | Qt::Key_O)},
                    {"SaveText", QKeySequence(Qt::CTRL | Qt::Key_S)},
                    {"SaveTextAs", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
                    {"FindText", QKeySequence(Qt::CTRL | Qt::Key_F)}};
    for (const auto& c : commands) {
        auto* action = window->findChild<QAction*>(QString::fromLatin1(c.action));
        ASSERT_NE(action, nullptr) << c.action;
        EXPECT_EQ(action->shortcut(), c.keys) << c.action;
        action->trigger();
    }
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(savesAs, 1);
    ASSERT_NE(window->FindDialog(), nullptr);
    EXPECT_TRUE(window->FindDialog()->findChild<QRadioButton*>(QStringLiteral("FindDown"))->isChecked());

    // "o" occurs in "one" and "two": down finds both in turn, then nothing; up goes back.
    const int one = At("one"), two = At("two", 2);
    ASSERT_TRUE(window->FindNext(QStringLiteral("o"), true, false, false));
    EXPECT_EQ(edit().textCursor().selectionStart(), one);
    ASSERT_TRUE(window->FindNext(QStringLiteral("o"), true, false, false));
    EXPECT_EQ(edit().textCursor().selectionStart(), two);
    EXPECT_FALSE(window->FindNext(QStringLiteral("o"), true, false, false));
    EXPECT_EQ(edit().textCursor().selectionStart(), two); // a failed find keeps the selection
    ASSERT_TRUE(window->FindNext(QStringLiteral("o"), false, false, false));
    EXPECT_EQ(edit().textCursor().selectionStart(), one);
    EXPECT_EQ(window->m_strFind, QStringLiteral("o"));
    // Whole words only: "t" is no word of the text.
    window->findChild<QAction*>(QStringLiteral("FindText"))->trigger(); // Ctrl+F
    EXPECT_FALSE(window->FindNext(QStringLiteral("t"), true, false, true));
    // Finding changes no layer and leaves the model equal to the window.
    EXPECT_EQ(layerEdits, 0);
    ExpectModelEqualsWindow("after finding");
    window->FindDialog()->close();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->FindDialog(), nullptr);
}

TEST_F(TextWindow, ThePointerOverTheTextGivesItTheKeys)
{
    FillThreeSegments();
    auto* key = window->findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(CAlignDialog::IDC_KEY));
    ASSERT_NE(key, nullptr);
    window->activateWindow();
    key->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(edit().hasFocus());
    const QPointF at(20, 20);
    QMouseEvent move(QEvent::MouseMove, at, edit().viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(edit().viewport(), &move);
    EXPECT_TRUE(edit().hasFocus());
}

class AlignedTextInFrame : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(1400, 900));
    }
};

TEST_F(AlignedTextInFrame, LayersFilledByALoadShowColouredAndPasteCanBeUndone)
{
    CLayerBank& live = Doc().m_audio.LayerTables;
    live[0].Add(Segment(0, "0.000", "1.000", "bonjour"));
    live[0].Add(Segment(0, "1.000", "1.500", "_"));
    live[0].Add(Segment(0, "1.500", "2.500", "madame"));
    live[1].Add(Segment(1, "0.000", "2.500", "salutation"));
    IAlignPageLink* align = Link<IAlignPageLink>();
    ASSERT_NE(align, nullptr);
    align->EnsureTextWindow();
    align->RegenerateAlignedText();
    auto* edit = dynamic_cast<CAlignEdit*>(align->TextWindowEdit());
    ASSERT_NE(edit, nullptr);
    const QString shown = edit->toPlainText();
    EXPECT_EQ(shown, QStringLiteral("\n\n*L 1:  bonjour$ \n\n*L 2:  salutation$ \n\n*L 1:  _$ madame$ "));
    // Building the text keeps the pause segment.
    EXPECT_EQ(live[0].GetSize(), 3);
    EXPECT_EQ(g_AlignedText, CAlignedTextModel::ReadForm(shown));
    QTextCursor cursor(edit->document());
    cursor.setPosition(int(shown.indexOf(u'$')) + 1);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(255, 0, 0));
    cursor.setPosition(int(shown.indexOf(u'*')) + 1);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0, 0, 255));
    // The group list follows the layers' Short names: the second header is layer 1.
    EXPECT_EQ(AlignedTextModel().SegmentAtTextPosition(int(shown.indexOf(QStringLiteral("salutation")))),
              std::make_pair(0, 1));

    // A paste replaces the text only after a Yes, and the layers come back from the undo bank.
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDYES);
    const CLayerBank before = live;
    QApplication::clipboard()->setText(QStringLiteral("autre texte"));
    edit->setFocus();
    Keys::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_EQ(qv::MessageLog::Messages()[0], CAlignEdit::kPasteQuestion);
    EXPECT_TRUE(live[0].IsEmpty());
    EXPECT_EQ(live[1].GetSize(), 1);
    EXPECT_TRUE(Doc().m_audio.m_bUndoBankFilled);
    Doc().m_audio.RestoreLayersFromUndoBank();
    EXPECT_EQ(live, before);
}

TEST_F(AlignedTextInFrame, BackspaceMergeReachesTheDocumentLayers)
{
    CLayerBank& live = Doc().m_audio.LayerTables;
    live[0].Add(Segment(0, "0.000", "1.234", "un"));
    live[0].Add(Segment(0, "1.234", "2.000", "deux"));
    IAlignPageLink* align = Link<IAlignPageLink>();
    ASSERT_NE(align, nullptr);
    align->EnsureTextWindow();
    align->RegenerateAlignedText();
    auto* edit = dynamic_cast<CAlignEdit*>(align->TextWindowEdit());
    ASSERT_NE(edit, nullptr);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(int(edit->toPlainText().indexOf(QStringLiteral("un$"))) + 3);
    edit->setTextCursor(cursor);
    Keys::keyClick(edit, Qt::Key_Backspace);
    ASSERT_EQ(live[0].GetSize(), 1);
    EXPECT_EQ(live[0][0].text, QStringLiteral("un deux"));
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_EQ(g_AlignedText, CAlignedTextModel::ReadForm(edit->toPlainText()));
}

// Records the ranges played instead of playing them.
struct RecordingPlayback : IPlaybackLink {
    std::vector<std::pair<uint32_t, uint32_t>> played;
    void PlayRange(CQuavelonDoc*, uint32_t start, uint32_t end) override { played.push_back({start, end}); }
    void PlayFromShownStart(CQuavelonDoc*) override {}
    void Stop(CQuavelonDoc*) override {}
    void FollowVideo(int64_t, uint32_t) override {}
};

TEST_F(AlignedTextInFrame, SelectingWordsShowsTheirTimeAndTheSameSelectionAgainPlaysIt)
{
    RecordingPlayback playback;
    CLinkOffer<IPlaybackLink> offer(&playback);
    CLayerBank& live = Doc().m_audio.LayerTables;
    live[0].Add(Segment(0, "0.000", "1.000", "un"));
    live[0].Add(Segment(0, "1.000", "2.000", "deux"));
    live[0].Add(Segment(0, "2.000", "3.000", "trois"));
    IAlignPageLink* align = Link<IAlignPageLink>();
    ASSERT_NE(align, nullptr);
    align->EnsureTextWindow();
    align->RegenerateAlignedText();
    auto* edit = dynamic_cast<CAlignEdit*>(align->TextWindowEdit());
    ASSERT_NE(edit, nullptr);
    const QString shown = edit->toPlainText();
    const uint32_t rate = Doc().m_audio.m_nSampleRate;
    const int a = int(shown.indexOf(QStringLiteral("deux")));
    const int b = int(shown.indexOf(QStringLiteral("trois"))) + 2;
    edit->SelectTimeOfTextRange(a, b);
    EXPECT_EQ(edit->m_nSelectedRangeStart, int(rate));
    EXPECT_EQ(edit->m_nSelectedRangeEnd, int(3 * rate));
    EXPECT_TRUE(playback.played.empty());
    edit->SelectTimeOfTextRange(b, a); // the same range, given either way round
    ASSERT_EQ(playback.played.size(), 1u);
    EXPECT_EQ(playback.played[0], std::make_pair(rate, 3 * rate));
    // Positions after the last separator or in a line break select no time.
    edit->SelectTimeOfTextRange(int(shown.size()) - 1, int(shown.size()));
    edit->SelectTimeOfTextRange(0, 1);
    EXPECT_EQ(playback.played.size(), 1u);
}

// Words selected with the mouse show their range in the layer pane, whose frame takes the range's
// save name as its title; the question asked when the changed document closes still names the
// document's own sound file, not that range.
TEST_F(AlignedTextInFrame, CloseQuestionNamesTheSoundFileNotTheRangeShown)
{
    RecordingPlayback playback;
    CLinkOffer<IPlaybackLink> offer(&playback);
    const QString sound = OpenGeneratedWave(QStringLiteral("s60.wav"), std::vector<int16_t>(3 * 8000, 0), 8000);
    CLayerBank& live = Doc().m_audio.LayerTables;
    live[0].Add(Segment(0, "0.000", "1.000", "un"));
    live[0].Add(Segment(0, "1.000", "2.000", "deux"));
    live[0].Add(Segment(0, "2.000", "3.000", "trois"));
    IAlignPageLink* align = Link<IAlignPageLink>();
    ASSERT_NE(align, nullptr);
    align->EnsureTextWindow();
    align->RegenerateAlignedText();
    auto* edit = dynamic_cast<CAlignEdit*>(align->TextWindowEdit());
    ASSERT_NE(edit, nullptr);
    edit->window()->show();
    QApplication::processEvents();
    const QString shown = edit->toPlainText();
    const QPointF from = testkit::VisibleTextPoint(edit, int(shown.indexOf(QStringLiteral("deux"))), 1);
    const QPointF to = testkit::VisibleTextPoint(edit, int(shown.indexOf(QStringLiteral("deux"))) + 3);
    const auto mouse = [edit](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, edit->viewport()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(edit->viewport(), &e);
    };
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    const QString range = QFileInfo(sound).path() + QStringLiteral("/s60 1.000 s 2.000 s.wav");
    ASSERT_EQ(m_split->windowTitle(), range);

    // A change made through the text window: the merge of two words.
    QTextCursor caret = edit->textCursor();
    caret.setPosition(int(edit->toPlainText().indexOf(QStringLiteral("un$"))) + 3);
    edit->setTextCursor(caret);
    Keys::keyClick(edit, Qt::Key_Backspace);
    ASSERT_TRUE(Doc().IsModified());
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDCANCEL);
    EXPECT_FALSE(m_split->close());
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    const QString question = qv::MessageLog::Messages().front();
    EXPECT_TRUE(question.contains(sound)) << question.toStdString();
    EXPECT_FALSE(question.contains(QStringLiteral("1.000 s"))) << question.toStdString();
    // Cancel keeps the document, and its frame keeps the range's title.
    EXPECT_EQ(m_split->windowTitle(), range);
}

} // namespace

// After a translation the second layer is "D-NL" and its header "*D-NL:" is six characters long:
// typing in the translated text relabels that layer's segment, never layer 1, and the layer pane's
// Undo gives the label back.
TEST_F(AlignedTextInFrame, TypingInALongerHeadersGroupRelabelsItsOwnLayerWithAnUndoCopy)
{
    CLayerBank& live = Doc().m_audio.LayerTables;
    live[0].Add(Segment(0, "0.000", "1.000", "one"));
    live[0].Add(Segment(0, "1.000", "2.000", "two"));
    live[1].Add(Segment(1, "0.000", "1.000", "een"));
    live[1].Add(Segment(1, "1.000", "2.000", "twee"));
    for (const char* name : {"D-NL", "W-FR-w"}) {
        SCOPED_TRACE(name);
        Layers().m_layerShortNames[1] = QString::fromLatin1(name);
        live[0][1].text = QStringLiteral("two");
        live[1][1].text = QStringLiteral("twee");
        Layers().ResortLayers(); // numbered as a loaded alignment is
        // Each case starts as a document just opened does, without an undo copy (else the second
        // case would find the first one's).
        Doc().m_audio.m_bUndoBankFilled = false;
        IAlignPageLink* align = Link<IAlignPageLink>();
        ASSERT_NE(align, nullptr);
        align->EnsureTextWindow();
        align->RegenerateAlignedText();
        auto* edit = dynamic_cast<CAlignEdit*>(align->TextWindowEdit());
        ASSERT_NE(edit, nullptr);
        const QString shown = edit->toPlainText();
        ASSERT_TRUE(shown.contains(u'*' + QString::fromLatin1(name) + u':')) << shown.toStdString();
        const CLayerBank before = live;
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(int(shown.indexOf(QStringLiteral("twee"))) + 4);
        edit->setTextCursor(cursor);
        edit->setFocus();
        Keys::keyClicks(edit, QStringLiteral("ke"));
        EXPECT_EQ(live[1][1].text, QStringLiteral("tweeke"));
        EXPECT_EQ(live[0][1].text, QStringLiteral("two"));
        EXPECT_EQ(live[0][0].text, QStringLiteral("one"));
        // One copy for the run of typing, holding the label from before it: "Undo segment edit"
        // (3135) gives it back.
        ASSERT_TRUE(Doc().m_audio.m_bUndoBankFilled);
        auto* undo = m_frame->findChild<QAction*>(QStringLiteral("ID_3135"));
        ASSERT_NE(undo, nullptr);
        undo->trigger();
        EXPECT_EQ(live, before);
    }
}

// Selecting the words of a layer that no row of the layer pane shows brings that layer into view as
// the first shown layer, with the selected segment current.
TEST_F(AlignedTextInFrame, SelectingTextOfAnUnshownLayerShowsItsRow)
{
    CLayerBank& live = Doc().m_audio.LayerTables;
    live[0].Add(Segment(0, "0.000", "1.000", "un"));
    live[0].Add(Segment(0, "1.000", "2.000", "deux"));
    live[12].Add(Segment(12, "0.000", "1.000", "douze"));
    live[12].Add(Segment(12, "1.000", "2.000", "treize"));
    IAlignPageLink* align = Link<IAlignPageLink>();
    ASSERT_NE(align, nullptr);
    align->EnsureTextWindow();
    align->RegenerateAlignedText();
    auto* edit = dynamic_cast<CAlignEdit*>(align->TextWindowEdit());
    ASSERT_NE(edit, nullptr);
    const QString shown = edit->toPlainText();
    ASSERT_TRUE(shown.contains(QStringLiteral("treize$"))) << shown.toStdString();
    Layers().m_nFirstShownLayer = 0;
    Layers().RemapLayerRows();
    const int row = Layers().FindLayerRow(12);
    ASSERT_TRUE(row < 0 || row >= Layers().ShownRows());
    // A mouse selection of "treize".
    QTextCursor cursor(edit->document());
    const int at = int(shown.indexOf(QStringLiteral("treize")));
    cursor.setPosition(at);
    cursor.setPosition(at + 6, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    const QPointF point(5, 5);
    QMouseEvent release(QEvent::MouseButtonRelease, point, edit->viewport()->mapToGlobal(point), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(edit->viewport(), &release);
    const int now = Layers().FindLayerRow(12);
    EXPECT_GE(now, 0);
    EXPECT_LT(now, Layers().ShownRows());
    EXPECT_EQ(Layers().m_nCurrentLayer, 12);
    EXPECT_EQ(Layers().m_nCurrentSegment, 1);
}
