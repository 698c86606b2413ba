// The Annotation page's rules, the prosodic structure drawn over the analysis pane, "Valid" and
// "Check", driven through the page's controls on a document with known contours.
#include <QApplication>
#include <QKeyEvent>
#include <QSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

#include "annotation/contour_validation.h"
#include "annotation/ui/page_annotation.h"
#include "app/ui/page_index.h"
#include "layers/segment_rules.h"
#include "layers/ui/label_dialog.h"
#include "platform/message_box.h"
#include "tests/display_ui/pane_fixture.h"

namespace {

// Fixture for driving the Annotation page through its own widgets. Each test starts with three
// seconds of silence loaded and the page active, places contours straight into the document, works
// the page's buttons and boxes, then compares the document's contours and highlights, the page's
// fields or the painted image. Messages go to a shared recorded log instead of being judged by
// eye, so a test that counts them clears the log first. The tests rely on the silence unless they
// load a tone, because the pause rules listen to the sound itself.
class StructurePageTest : public PaneTest {
public:
    void SetUp() override
    {
        PaneTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this test
        // the lines below would run on a half-built frame.
        if (HasFatalFailure())
            return;
        LoadSamples(testkit::Silence(3.0, 22050));
        ASSERT_TRUE(m_frame->SetActivePage(PAGE_ANNOTATION));
        m_page = m_frame->GetPageAs<CPageAnnotation>(PAGE_ANNOTATION);
        ASSERT_NE(m_page, nullptr);
        // Cleared and recorded only after the sound is loaded and the page shown, so messages from
        // those steps are not counted by a test.
        qv::MessageLog::Clear();
        qv::MessageLog::StartRecording();
    }
    void TearDown() override
    {
        qv::MessageLog::StopRecording();
        PaneTest::TearDown();
    }
    // Builds a contour from sample positions and start and end values. The type is an offset from
    // SEGMENT_CONTOUR0 and also the index into the page's name and colour tables, so it must be
    // one of the CONTOUR_ values. It reads m_page and so works only after SetUp has succeeded.
    SEGMENTITEM Contour(uint32_t start, uint32_t end, int vs, int ve, int type, int first = 1)
    {
        SEGMENTITEM s;
        s.Type = SEGMENT_CONTOUR0 + type;
        s.Name = m_page->ContourTypes().ContourName[size_t(type)];
        s.Color = m_page->ContourTypes().SegmentContourColor[size_t(type)];
        s.Width = 4;
        s.Start = first;
        s.StartSampleIndex = int32_t(start);
        s.EndSampleIndex = int32_t(end);
        s.StartValue = vs;
        s.EndValue = ve;
        return s;
    }
    // Finds a control by the object name "IDC_" plus its number. EXPECT is used because ASSERT
    // cannot stand in a function that returns a value; a control that is not found is reported
    // with its number and comes back as null.
    template <class W> W* Control(int id)
    {
        auto* w = m_page->findChild<W*>(QStringLiteral("IDC_%1").arg(id));
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    void ChooseLanguage(int index)
    {
        auto* box = Control<QComboBox>(CPageAnnotation::IDC_LANGUAGE);
        box->setCurrentIndex(index);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex,
        // so the signal is sent by hand to reach the page as a real choice would.
        emit box->activated(index);
    }
    // A neutral, a rising and a terminal declarative contour over the middle of the sound.
    void ThreeContours()
    {
        // Each contour begins on the sample where the one before it ends: 0.1 to 0.3 s, 0.3 to 0.6
        // s and 0.6 to 0.9 s at 22050 samples a second.
        Doc().m_audio.m_contours = {Contour(2205, 6615, 150, 150, CONTOUR_CNEU),
                                    Contour(6615, 13230, 160, 220, CONTOUR_CRIS),
                                    Contour(13230, 19845, 190, 110, CONTOUR_CDEC)};
    }
    // Gives the document's own list, not a copy: a write through it changes the document at once.
    // Tests that compare later take a copy first.
    std::vector<SEGMENTITEM>& Contours() { return Doc().m_audio.m_contours; }

    CPageAnnotation* m_page = nullptr;
};

// Keeps a picture of the pane for a look when QUAVELON_GRAB_DIR names a folder.
void KeepGrab(const QImage& image, const char* name)
{
    const QString dir = qEnvironmentVariable("QUAVELON_GRAB_DIR");
    if (!dir.isEmpty())
        image.save(QDir(dir).filePath(QString::fromLatin1(name)));
}

} // namespace

TEST_F(StructurePageTest, LanguageBoxShowsItsRulesAndTheBoxSwitchesBack)
{
    ChooseLanguage(RULES_KOREAN);
    EXPECT_EQ(m_page->m_nStructureLanguage, RULES_KOREAN);
    // Fourteen rules fill rows 0 to 13 of a list with a fixed number of rows, which is why row 14
    // is expected to exist but be empty.
    EXPECT_EQ(m_page->m_aRules.size(), 14u);
    QTableWidget* list = m_page->List();
    ASSERT_EQ(list->rowCount(), kRuleListRows);
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), u"Contour");
    EXPECT_EQ(list->item(0, 0)->text(), u"Cneu");
    EXPECT_EQ(list->item(13, 1)->text(), u"5");
    EXPECT_EQ(list->item(14, 0)->text(), u"");
    auto* rules = Control<QCheckBox>(CPageAnnotation::IDC_SHOW_RULES);
    EXPECT_TRUE(rules->isChecked());
    EXPECT_TRUE(Control<QPushButton>(CPageAnnotation::IDC_LOAD_RULES)->isEnabled());

    // A rule edited in the list: its row chosen, its rank typed.
    const QRect cell = list->visualItemRect(list->item(0, 0));
    // An empty rectangle would mean the cell is not laid out, and the click below would land
    // nowhere useful.
    ASSERT_FALSE(cell.isEmpty());
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, QPointF(cell.center()), list->viewport()->mapToGlobal(QPointF(cell.center())),
                          Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        // An item view receives its mouse events on the viewport, so the events go there, in
        // viewport coordinates, and not to the table itself.
        QApplication::sendEvent(list->viewport(), &click);
    }
    auto* rank = Control<QLineEdit>(CPageAnnotation::IDC_RULE_RANK);
    EXPECT_EQ(rank->text(), u"1");
    rank->setText(QStringLiteral("0"));
    // setText does not emit textEdited, which Qt keeps for typing, so the signal is emitted to
    // stand for the user's keystroke.
    emit rank->textEdited(QStringLiteral("0"));
    EXPECT_EQ(m_page->m_aRules.size(), 13u) << "a rank of 0 leaves the rule out";

    rules->click();
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), u"Name");
    EXPECT_EQ(m_page->m_bShowRules, 0);
    EXPECT_FALSE(Control<QPushButton>(CPageAnnotation::IDC_LOAD_RULES)->isEnabled());
}

TEST_F(StructurePageTest, StructureIsDrawnOverTheContoursAndFollowsItsSwitch)
{
    ChooseLanguage(RULES_ENGLISH);
    ThreeContours();
    View().RefreshPane();
    QImage image = Paint();
    KeepGrab(image, "structure.png");
    // The three stems come first in the list, in the order of the contours. The other six lines
    // are the two arrows, three each: 3 + 2 × 3 = 9.
    const std::vector<StructureLine> lines = m_page->ProsodicStructureLines(View(), 0);
    // Three stems, two arrows with their heads.
    ASSERT_EQ(lines.size(), 9u);
    // Drawn in the page's structure colour (kept as 0x00BBGGRR), 0xC08000 unless the user chose one.
    const COLORREF setting = m_page->m_crStructureOutside;
    EXPECT_EQ(setting, 0xC08000u);
    // The lowest byte is red, so 0xC08000 gives red 0, green 128 and blue 192.
    const QColor outside(int(setting & 0xFF), int((setting >> 8) & 0xFF), int((setting >> 16) & 0xFF));
    for (size_t k = 0; k < 3; ++k) {
        const StructureLine& stem = lines[k];
        EXPECT_EQ(stem.x1, stem.x2);
        EXPECT_LT(stem.y2, stem.y1) << "stems rise";
        // y grows downwards and y2 is the top of the stem, so this reads a pixel on the stem two
        // below its tip.
        EXPECT_EQ(QColor(image.pixel(stem.x2, stem.y2 + 2)), outside) << k;
    }
    // Higher ranks stand higher; the terminal above them all.
    EXPECT_LT(lines[1].y2, lines[0].y2);
    EXPECT_LT(lines[2].y2, lines[1].y2);
    // A contour moved: the next paint follows it.
    Contours()[1].EndValue = 240;
    Paint();
    const std::vector<StructureLine> moved = m_page->ProsodicStructureLines(View(), 0);
    ASSERT_EQ(moved.size(), 9u);
    EXPECT_NE(moved[1], lines[1]);

    Control<QCheckBox>(CPageAnnotation::IDC_STRUCTURE_OUTSIDE)->click();
    EXPECT_EQ(m_page->m_bStructureOutside, 0);
    image = Paint();
    // The terminal's stem is probed because its contour was not the one moved, so the position
    // taken from the first set of lines still serves.
    EXPECT_NE(QColor(image.pixel(lines[2].x2, lines[2].y2 + 2)), outside);
    // Painting never reorders the document's contours.
    std::swap(Contours()[0], Contours()[2]);
    // The copy is taken after the swap, and comparing vectors depends on order, so sorting the
    // document's list in place during a paint would show up here.
    const std::vector<SEGMENTITEM> shuffled = Contours();
    // The structure is switched on again before painting; with it off, the comparison would say
    // nothing about the code that draws it.
    Control<QCheckBox>(CPageAnnotation::IDC_STRUCTURE_OUTSIDE)->click();
    Paint();
    EXPECT_EQ(Contours(), shuffled);
}

TEST_F(StructurePageTest, RankWarningOnceAndOutsidePainting)
{
    const QString path = QDir(m_dir).filePath(QStringLiteral("mixed.rul"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Four fields make a rule: contour, rank, arrow, following contour. Cris appears with rank 2
    // and again with rank 3, which is what the warning is about.
    file.write("Cneu;1;->;Cris;Cris;2;->;Cdec;Cris;3;->;Cint;");
    file.close();
    m_chosen = path;
    AnswerFileDialogsWithChosen();
    // The rules have to be shown first: the load button is disabled without them, and click() on a
    // disabled button does nothing.
    Control<QCheckBox>(CPageAnnotation::IDC_SHOW_RULES)->click();
    Control<QPushButton>(CPageAnnotation::IDC_LOAD_RULES)->click();
    ASSERT_EQ(m_page->m_aRules.size(), 3u);
    EXPECT_EQ(m_page->m_aUserRules, m_page->m_aRules);
    EXPECT_EQ(Control<QComboBox>(CPageAnnotation::IDC_LANGUAGE)->itemText(0), u"mixed");
    ThreeContours();
    for (int k = 0; k < 4; ++k) {
        View().RefreshPane();
        Paint();
        // Lets posted events run between the paints, so a warning that is queued by a paint
        // instead of shown during it is counted as well. Four rounds must still give one message.
        QApplication::processEvents();
    }
    EXPECT_EQ(qv::MessageLog::Messages(), QStringList{QStringLiteral("Warning: Not all Cris have the same rank!")});

    // A file that ends inside a rule is refused with a message; the rules stay.
    QFile bad(path);
    // Opening for writing empties the file, and the chosen path stays the same, so the second load
    // reads one rule that lacks its fourth field.
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("Cneu;1;->;");
    bad.close();
    // Without this the rank warning from above would still be in the log and the count of one
    // would not hold.
    qv::MessageLog::Clear();
    Control<QPushButton>(CPageAnnotation::IDC_LOAD_RULES)->click();
    EXPECT_EQ(m_page->m_aRules.size(), 3u);
    EXPECT_EQ(qv::MessageLog::Messages().size(), 1);
}

TEST_F(StructurePageTest, ValidRelabelsTheSelectionInOneUndoStep)
{
    // Labels that do not fit the shapes: the fall ending lowest is the terminal declarative.
    Doc().m_audio.m_contours = {Contour(2205, 6615, 150, 151, CONTOUR_CDEC),
                                Contour(6615, 13230, 160, 190, CONTOUR_CNEU),
                                Contour(13230, 15000, 230, 231, CONTOUR_CRIS),
                                Contour(15000, 19845, 190, 110, CONTOUR_CRIS)};
    Contours()[0].Name = QStringLiteral("C2"); // an old label
    Layers().m_nSelectionBegin = 0;
    Layers().m_nSelectionEnd = Doc().m_audio.m_nValidFrames;
    // Copied after the old label "C2" is set, so the undo has to bring back that name as well as
    // the types and colours.
    const std::vector<SEGMENTITEM> before = Contours();
    // Cleared so that the flag found set further down can only come from "Valid".
    Doc().SetModifiedFlag(FALSE);
    Control<QPushButton>(CPageAnnotation::IDC_VALID)->click();
    QStringList names;
    for (const SEGMENTITEM& s : Contours())
        names << s.Name;
    // The changes in value are +1, +30, +1 and -80: the two nearly level contours become neutral,
    // the rise Cris and the deep fall Cdec, whatever they were called before.
    EXPECT_EQ(names, (QStringList{"Cneu", "Cris", "Cneu", "Cdec"}));
    EXPECT_EQ(Contours()[3].Type, SEGMENT_CONTOUR0 + CONTOUR_CDEC);
    EXPECT_TRUE(Doc().IsModified());
    Control<QPushButton>(CPageAnnotation::IDC_UNDO)->click();
    EXPECT_EQ(Contours(), before);
}

TEST_F(StructurePageTest, CheckMarksAndClearsOnlyItsOwnMarks)
{
    // Middles at 0.55 s and 0.75 s (too close), then 2.05 s (too far); a user's hesitation after them
    // and a user's highlight stay.
    SEGMENTITEM euh = Contour(55125, 57330, 150, 151, CONTOUR_EUH);
    Doc().m_audio.m_contours = {Contour(11025, 13230, 150, 160, CONTOUR_CRIS),
                                Contour(15435, 17640, 160, 150, CONTOUR_CFAL),
                                Contour(44100, 46305, 180, 120, CONTOUR_CDEC), euh};
    HIGHLIGHT mine;
    mine.Name = QStringLiteral("mine");
    mine.StartIndex = 100;
    mine.EndIndex = 200;
    Doc().m_audio.m_highlights = {mine};
    auto* check = Control<QPushButton>(CPageAnnotation::IDC_CHECK);
    check->click();
    EXPECT_EQ(m_page->m_bCheckShown, 1);
    QStringList names;
    for (const HIGHLIGHT& h : Doc().m_audio.m_highlights)
        names << h.Name;
    // The middles lie 0.20 s apart and then 1.30 s apart, giving one mark of each kind. The
    // hesitation's middle at 2.55 s follows 0.50 s later and adds none.
    EXPECT_EQ(names, (QStringList{"mine", "MinSpace", "MaxSpace"}));
    KeepGrab(Paint(), "check.png");

    check->click();
    EXPECT_EQ(m_page->m_bCheckShown, 0);
    EXPECT_EQ(Doc().m_audio.m_highlights, std::vector<HIGHLIGHT>{mine});
    EXPECT_EQ(Contours().size(), 4u);
    // The search compares the whole item, so the hesitation must have survived unchanged, not
    // merely left the count at four.
    EXPECT_NE(std::find(Contours().begin(), Contours().end(), euh), Contours().end());
    for (const SEGMENTITEM& s : Contours())
        EXPECT_FALSE(IsPauseMarker(s));
}

TEST_F(StructurePageTest, ValidFindsAPauseAfterAFallOnlyWhereTheSoundIsQuiet)
{
    // French: a fall ending within the terminal's range is "falling before a pause" only when the
    // sound goes quiet right after it.
    struct Case {
        const char* sound;
        std::vector<int16_t> samples;
        QStringList names;
    };
    // Only the third contour differs between the two sounds. It ends at 150, inside the terminal's
    // span of 150 down to 90. The second ends at 180, above that span, and so stays Cfal even in
    // silence.
    const Case cases[] = {{"silence", testkit::Silence(3.0, 22050), {"Cneu", "Cfal", "Cfap", "Cdec"}},
                          {"a loud tone", testkit::Sine(180.0, 3.0, 22050), {"Cneu", "Cfal", "Cfal", "Cdec"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sound);
        Doc().SetModifiedFlag(FALSE); // the sound is replaced without a question
        LoadSamples(c.samples, 22050, c.sound[0] == 's' ? "quiet.wav" : "loud.wav");
        ChooseLanguage(3);
        // All four start out as neutral, so each other name in the result was given by "Valid".
        // The list is set again for each sound because the run before has relabelled it.
        Doc().m_audio.m_contours = {Contour(2205, 4410, 150, 152, CONTOUR_CNEU),
                                    Contour(6615, 8820, 200, 180, CONTOUR_CNEU, 0),
                                    Contour(8820, 11025, 180, 150, CONTOUR_CNEU, 0),
                                    Contour(11025, 13230, 150, 90, CONTOUR_CNEU, 0)};
        Layers().m_nSelectionBegin = 0;
        Layers().m_nSelectionEnd = Doc().m_audio.m_nValidFrames;
        Control<QPushButton>(CPageAnnotation::IDC_VALID)->click();
        QStringList names;
        for (const SEGMENTITEM& s : Contours())
            names << s.Name;
        EXPECT_EQ(names, c.names);
    }
}

// The pause after a fall is a stretch below the layer pane's block threshold, the slider of the
// segment label editor: a soft tone (mean level about 400) is no pause at the usual 200 and is one
// once the slider is raised to 600.
TEST_F(StructurePageTest, ValidTakesThePauseThresholdFromTheLabelEditor)
{
    Doc().SetModifiedFlag(FALSE);
    // The mean level of a sine is its amplitude times 2/π: 630 gives about 401, between the two
    // thresholds of 200 and 600.
    LoadSamples(testkit::Sine(180.0, 3.0, 22050, 630.0), 22050, "soft.wav");
    ChooseLanguage(3);
    // Puts back the same neutral contours on each call, so the second run does not start from the
    // labels of the first and only the threshold differs between them.
    const auto validate = [&] {
        Doc().m_audio.m_contours = {Contour(2205, 4410, 150, 152, CONTOUR_CNEU),
                                    Contour(6615, 8820, 200, 180, CONTOUR_CNEU, 0),
                                    Contour(8820, 11025, 180, 150, CONTOUR_CNEU, 0),
                                    Contour(11025, 13230, 150, 90, CONTOUR_CNEU, 0)};
        Layers().m_nSelectionBegin = 0;
        Layers().m_nSelectionEnd = Doc().m_audio.m_nValidFrames;
        Control<QPushButton>(CPageAnnotation::IDC_VALID)->click();
        QStringList names;
        for (const SEGMENTITEM& s : Contours())
            names << s.Name;
        return names;
    };
    EXPECT_EQ(validate(), (QStringList{"Cneu", "Cfal", "Cfal", "Cdec"})) << "nothing below 200 follows";

    // The label editor of a segment, opened with F2 over it; its slider raised to 600.
    Doc().m_audio.LayerTables[0].Add(
        MakeSegment(0, QStringLiteral("ba"), QStringLiteral("1.500"), QStringLiteral("2.000"), QStringLiteral("M")));
    // The segment was added straight to the table, so the pane's lists and its stored image have
    // to be renewed; grab() then paints the pane at once, before the segment's rectangle is asked
    // for.
    Layers().RefreshLayerLists();
    Layers().InvalidateBackingImage();
    Layers().grab();
    QRect segment;
    // Layer 0 is made current only for the rectangle query and then set back to -1, so that the
    // mouse click below does the choosing, as it would for a user.
    Layers().m_nCurrentLayer = 0;
    ASSERT_TRUE(Layers().GetSegmentRect(0, 0, segment));
    Layers().m_nCurrentLayer = -1;
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const QPointF at = segment.center();
        QMouseEvent e(type, at, Layers().mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&Layers(), &e);
    }
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(&Layers(), &f2);
    QApplication::processEvents();
    QWidget* editor = Layers().LabelEditor();
    ASSERT_NE(editor, nullptr) << "the label editor";
    auto* threshold = editor->findChild<QSlider*>(QStringLiteral("IDC_1893"));
    ASSERT_NE(threshold, nullptr);
    threshold->setValue(600);
    // Only the third contour changes, from Cfal to Cfap: the level of about 400 after it now lies
    // below the threshold. The second still ends too high to count as a fall before a pause.
    EXPECT_EQ(validate(), (QStringList{"Cneu", "Cfal", "Cfap", "Cdec"})) << "the soft tone is a pause at 600";
}
