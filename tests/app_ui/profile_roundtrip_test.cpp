// Every key of the profile table kept across starts: a profile of values other than the defaults is
// read by a started program, the program is closed the way the user closes it, and each key must be
// in the profile again with its value; then once more with every setup page opened before closing.
#include <QDate>
#include <QDir>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QToolButton>
#include <QHash>
#include <QKeyEvent>
#include <QSpinBox>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

#include "alignment/ui/page_align.h"
#include "alignment/ui/text_window.h"
#include "annotation/ui/page_annotation.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/profile_writer.h"
#include "app/ui/quavelon_app.h"
#include "platform/profile.h"
#include "shell_fixture.h"

namespace {

// The stored form of one key (per-layer keys with their layer number in place of "%u").
struct StoredKey {
    QString section;
    QString key;
    bool text = false;
    QVariant value;
    bool readBack = true; // false: written at exit, but never read back at start (see kWrittenOnly)
};

// Keys the program writes at exit but does not take back when it starts: they start from the
// owner's own value, so only their presence after the close is checked.
const QSet<QString> kWrittenOnly = {
    // Analysis pane: the offsets, the extra channels' switches and the hidden annotation start from
    // the window's own values; the spectrogram band always starts at 0 to 100 percent and its
    // absolute top is written from the same field.
    "Wave/WaveOffset", "Wave/Wave2Offset", "Subglottal/Subglottal1On", "Subglottal/Subglottal2On",
    "Subglottal/Subglottal3On", "Subglottal/Subglottal4On", "Subglottal/SubglottalScale1On",
    "Subglottal/SubglottalScale2On", "Subglottal/SubglottalScale3On", "Subglottal/SubglottalScale4On",
    "Screen/HideAnnotation", "Spectro/SpectroFMin", "Spectro/SpectroFMax", "Spectro/SpectroFMaxAbs",
    // Sound buffer: the lowest Fo and the wavelet window start at their fixed values.
    "FZero/FZeroMin", "Spectro/WindowWaveletType",
    // Layer pane: the text colour of the colour dialog and the layers' tags are not read back.
    "Layer/LayerTextColor", "Layer/Tag%u", "Layer/TagName%u",
    // The layer pane starts with its refresh switch and its saved copy on; "Refresh" is written from
    // the saved copy.
    "Screen/Refresh", "Screen/SaveRefresh",
    // Read at start, then switched off by the Synthesis page's store step, which runs when a window
    // opens.
    "Time/TimeOn",
    // The Synthesis page starts from its default segment colours.
    "Contour/FZeroSegment", "Contour/FZeroRelSegment", "Contour/IntensitySegment", "Contour/TimeSegment",
    "Contour/TimeAbsSegment", "Contour/PauseSegment", "Contour/Formant1Segment", "Contour/Formant2Segment",
    "Contour/Formant3Segment", "Contour/Formant4Segment",
    // Sound buffer: formant settings kept for the record only.
    "Spectro/FormantMedianOrder", "Spectro/FormantSeuil"};

// The values the program writes when it closes on an empty profile: what it starts with.
QHash<QString, QString>& StartValues()
{
    static QHash<QString, QString> values;
    return values;
}

// Keys that opening a page changes by what the page does on entry or exit (the Fo and layer pages
// set the second Fo curve and the number of layer rows shown), checked for presence only in the
// session that opens every page.
// Entering the Annotation page sets the contour names from its label set (own or ToBI).
const QSet<QString> kSetByPages = {"FZero/FZero2On",        "Screen/NbLayer",        "Layer/NbLayer",
                                   "Contour/Contour0Name",  "Contour/Contour1Name",  "Contour/Contour2Name",
                                   "Contour/Contour3Name",  "Contour/Contour4Name",  "Contour/Contour5Name",
                                   "Contour/Contour6Name",  "Contour/Contour7Name",  "Contour/Contour8Name",
                                   "Contour/Contour9Name",  "Contour/Contour10Name", "Contour/Contour11Name"};

// A value other than the one the program starts with, that the key's reader takes as it is (within
// its control's range).
QVariant ValueFor(const ProfileKeyEntry& e, const QString& key, int layer)
{
    const QString id = e.section + u'/' + e.key;
    static const QHash<QString, QVariant> chosen = {
        // Keys that the program has no value for before this change (no writer): values in range.
        {"Contour/ProsodicStructureName", "PSx"},
        {"Contour/TobiOn", 1},
        {"Langue/PSLangue", 3},
        {"Screen/EuhDuration", 370},
        {"FZero/NbPass", 4},
        {"Spectro/FormantMedianOrder", 7},
        {"Layer/LayerTextColor", 0x123456},
        // The same band for the three pages that keep one, within all their ranges.
        {"Synthesis/BandPassMinFreq", 700},
        {"Synthesis/BandPassMaxFreq", 6000},
        {"Text/BandPassMinFreq", 700},
        {"Text/BandPassMaxFreq", 6000},
        {"Statistics/BandPassMinFreq", 700},
        {"Statistics/BandPassMaxFreq", 6000},
        {"Synthesis/PauseGap", 300},
        {"Synthesis/Resolution", 25},
        {"Synthesis/Gender", "male"},
        // Both "NbLayer" keys come from the one field.
        {"Screen/NbLayer", 4},
        {"Layer/NbLayer", 4},
        // The main window inside the test's screen.
        {"Screen/ScreenLeft", 10},
        {"Screen/ScreenRight", 710},
        {"Screen/ScreenTop", 20},
        {"Screen/ScreenBottom", 560},
        {"Screen/ScreenZoom", 3},
        // The count of the month restarts when the stored month is not this one.
        {"Align/CurrentMonth", QDate::currentDate().month()},
        {"Align/NbCharacterMonth", 1234},
    };
    if (const auto it = chosen.constFind(id); it != chosen.constEnd())
        return *it;
    const QString start = StartValues().value(e.section + u'/' + key);
    if (e.text) {
        if (e.key == u"Font%u")
            return QStringLiteral("Serif %1").arg(layer + 1);
        return start.isEmpty() ? QStringLiteral("kept %1").arg(key) : start.left(3) + u'z';
    }
    bool ok = false;
    const int d = start.toInt(&ok);
    if (!ok)
        return 1; // a folding state
    if (e.key.contains(u"Color"))
        return d ^ 0x102030;
    if (d == 0 || d == 1)
        return 1 - d;
    return d - 1;
}

std::vector<StoredKey> StoredKeys()
{
    std::vector<StoredKey> keys;
    for (const ProfileKeyEntry& e : CProfileWriter::Table()) {
        const bool readBack = !kWrittenOnly.contains(e.section + u'/' + e.key);
        const int layers = e.perLayer ? CProfileWriter::kLayerCount : 1;
        for (int layer = 0; layer < layers; ++layer) {
            QString key = e.key;
            if (e.perLayer)
                key.replace(QStringLiteral("%u"), QString::number(layer + 1));
            keys.push_back({e.section, key, e.text, ValueFor(e, key, layer), readBack});
        }
    }
    return keys;
}

class ProfileRoundTrip : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_saved = qv::Profile::FilePath();
        ASSERT_TRUE(m_dir.isValid());
        qv::Profile::UseFile(m_dir.filePath(QStringLiteral("kept.ini")));
    }
    void TearDown() override
    {
        m_app.reset();
        qv::Profile::UseFile(m_saved);
        ShellTest::TearDown();
    }
    // Starts the program on the profile as it is, lets `between` act on it, forgets every key of the
    // table and closes the program: what the profile holds then is what the close wrote.
    void StartAndClose(const std::function<void(CMainFrame&)>& between)
    {
        m_app = std::make_unique<CQuavelonApp>();
        ASSERT_TRUE(m_app->InitInstance({QStringLiteral("/nosplash")}));
        CMainFrame* frame = m_app->MainFrame();
        ASSERT_NE(frame, nullptr);
        between(*frame);
        for (const StoredKey& k : StoredKeys())
            qv::Profile::Remove(k.section, k.key);
        ASSERT_TRUE(frame->close());
        qv::Profile::Sync();
        m_app.reset();
    }
    void ExpectEveryKeyKept(const char* when, const QSet<QString>& alsoUnchecked = {})
    {
        int missing = 0, changed = 0;
        for (const StoredKey& k : StoredKeys()) {
            if (!qv::Profile::Contains(k.section, k.key)) {
                ADD_FAILURE() << when << ": " << (k.section + u'/' + k.key).toStdString() << " not written";
                ++missing;
                continue;
            }
            if (!k.readBack || alsoUnchecked.contains(k.section + u'/' + k.key))
                continue;
            const QVariant stored = k.text ? QVariant(qv::Profile::GetString(k.section, k.key))
                                           : QVariant(qv::Profile::GetInt(k.section, k.key, -12345));
            if (stored != k.value) {
                ADD_FAILURE() << when << ": " << (k.section + u'/' + k.key).toStdString() << " came back as "
                              << stored.toString().toStdString() << ", not " << k.value.toString().toStdString();
                ++changed;
            }
        }
        EXPECT_EQ(missing + changed, 0) << when;
    }
    QTemporaryDir m_dir;
    QString m_saved;
    std::unique_ptr<CQuavelonApp> m_app;
};

} // namespace

TEST_F(ProfileRoundTrip, EveryKeyOfTheTableIsWrittenAtExitAndReadAtTheNextStart)
{
    // What the program starts with: a session on an empty profile, every page opened.
    StartAndClose([](CMainFrame& frame) {
        for (int page = 0; page < frame.GetPageCount(); ++page)
            frame.SetActivePage(page);
    });
    for (const ProfileKeyEntry& e : CProfileWriter::Table()) {
        const int layers = e.perLayer ? CProfileWriter::kLayerCount : 1;
        for (int layer = 0; layer < layers; ++layer) {
            const QString key = QString(e.key).replace(QStringLiteral("%u"), QString::number(layer + 1));
            if (qv::Profile::Contains(e.section, key))
                StartValues().insert(e.section + u'/' + key, qv::Profile::GetString(e.section, key));
        }
    }
    for (const StoredKey& k : StoredKeys()) {
        if (k.text)
            qv::Profile::WriteString(k.section, k.key, k.value.toString());
        else
            qv::Profile::WriteInt(k.section, k.key, k.value.toInt());
    }
    qv::Profile::Sync();
    // A session that opens no page: the pages keep what they read.
    StartAndClose([](CMainFrame&) {});
    ExpectEveryKeyKept("without opening the pages");
    // A session that opens every page of the setup sheet before closing.
    StartAndClose([](CMainFrame& frame) {
        for (int page = 0; page < frame.GetPageCount(); ++page)
            frame.SetActivePage(page);
    });
    ExpectEveryKeyKept("with every page opened", kSetByPages);
}

// The Annotation page's hesitation duration, ToBI box and structure language, changed through the
// page's controls, are on the page again after the program was closed and started again.
TEST_F(ProfileRoundTrip, AnnotationPageControlsComeBackAfterARestart)
{
    const auto page = [this]() -> CPageAnnotation* {
        CMainFrame* frame = m_app->MainFrame();
        frame->SetActivePage(PAGE_ANNOTATION);
        QApplication::processEvents();
        return frame->GetPageAs<CPageAnnotation>(PAGE_ANNOTATION);
    };
    const auto control = [](CPageAnnotation* p, int id) {
        return p->findChild<QWidget*>(QStringLiteral("IDC_%1").arg(id));
    };
    m_app = std::make_unique<CQuavelonApp>();
    ASSERT_TRUE(m_app->InitInstance({QStringLiteral("/nosplash")}));
    CPageAnnotation* annotation = page();
    ASSERT_NE(annotation, nullptr);
    auto* euh = qobject_cast<QSpinBox*>(control(annotation, CPageAnnotation::IDC_EUH));
    auto* tobi = qobject_cast<QCheckBox*>(control(annotation, CPageAnnotation::IDC_TOBI));
    auto* language = qobject_cast<QComboBox*>(control(annotation, CPageAnnotation::IDC_LANGUAGE));
    ASSERT_TRUE(euh && tobi && language);
    ASSERT_NE(euh->value(), 420);
    ASSERT_FALSE(tobi->isChecked());
    ASSERT_EQ(language->currentIndex(), 0);

    // "Euh [ms]" set to 420 in its spin box, "ToBI" clicked, "French" chosen with the arrow keys.
    euh->setValue(420);
    tobi->click();
    ASSERT_TRUE(tobi->isChecked());
    for (int k = 0; k < 3; ++k) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(language, &down);
    }
    ASSERT_EQ(language->currentText(), QStringLiteral("French"));
    EXPECT_EQ(annotation->m_nStructureLanguage, 3);
    EXPECT_EQ(annotation->m_nEuhDuration, 420);
    EXPECT_EQ(annotation->m_bToBI, 1);
    ASSERT_TRUE(m_app->MainFrame()->close());
    m_app.reset();

    // The next start: the page shows them again.
    m_app = std::make_unique<CQuavelonApp>();
    ASSERT_TRUE(m_app->InitInstance({QStringLiteral("/nosplash")}));
    annotation = page();
    ASSERT_NE(annotation, nullptr);
    euh = qobject_cast<QSpinBox*>(control(annotation, CPageAnnotation::IDC_EUH));
    tobi = qobject_cast<QCheckBox*>(control(annotation, CPageAnnotation::IDC_TOBI));
    language = qobject_cast<QComboBox*>(control(annotation, CPageAnnotation::IDC_LANGUAGE));
    ASSERT_TRUE(euh && tobi && language);
    EXPECT_EQ(euh->value(), 420);
    EXPECT_TRUE(tobi->isChecked());
    EXPECT_EQ(language->currentText(), QStringLiteral("French"));
    EXPECT_EQ(annotation->m_nStructureLanguage, 3);
}

// Settings kept by controls of several pages, changed through those controls, are on their pages
// again after the program was closed and started again: the Align page's fold groups, a Lens section,
// the MIDI page's "Filtering" group, and the alignment's resolution and pause set on the Statistics
// page (which the Text page shows too, and which no visit to the Text page refreshed before closing).
TEST_F(ProfileRoundTrip, PageControlsComeBackAfterARestart)
{
    const auto start = [this] {
        m_app = std::make_unique<CQuavelonApp>();
        ASSERT_TRUE(m_app->InitInstance({QStringLiteral("/nosplash")}));
    };
    const auto on = [this](int page, const char* type, int id) -> QWidget* {
        CMainFrame* frame = m_app->MainFrame();
        frame->SetActivePage(page);
        QApplication::processEvents();
        QWidget* w = frame->GetPage(page)->findChild<QWidget*>(QStringLiteral("IDC_%1").arg(id));
        EXPECT_TRUE(w && w->inherits(type)) << type << " " << id;
        return w && w->inherits(type) ? w : nullptr;
    };
    const auto spinOn = [&](int page, int id) { return qobject_cast<QSpinBox*>(on(page, "QSpinBox", id)); };

    start();
    // Align: "(Re)generate text" and "Show/Hide Text and Concordancer windows" unfolded.
    auto* generate = qobject_cast<QPushButton*>(on(PAGE_ALIGN, "QPushButton", 2551));
    auto* view = qobject_cast<QPushButton*>(on(PAGE_ALIGN, "QPushButton", 2563));
    ASSERT_TRUE(generate && view);
    ASSERT_FALSE(generate->isChecked());
    ASSERT_FALSE(view->isChecked());
    generate->click();
    view->click();
    // Lens: the FFT section (third fold button) folded.
    auto* fft = qobject_cast<QToolButton*>(on(PAGE_LENS, "QToolButton", 2622));
    ASSERT_NE(fft, nullptr);
    ASSERT_EQ(fft->arrowType(), Qt::DownArrow);
    fft->click();
    ASSERT_EQ(fft->arrowType(), Qt::RightArrow);
    // MIDI: "Filtering" opened.
    auto* filtering = qobject_cast<QGroupBox*>(on(PAGE_MIDI, "QGroupBox", 2595));
    ASSERT_NE(filtering, nullptr);
    ASSERT_FALSE(filtering->isChecked());
    filtering->setChecked(true);
    // Statistics: resolution 25 ms and pause 300 ms, typed into their boxes.
    QSpinBox* resolution = spinOn(PAGE_STATISTICS, 1268);
    QSpinBox* pause = spinOn(PAGE_STATISTICS, 1270);
    ASSERT_TRUE(resolution && pause);
    ASSERT_NE(resolution->value(), 25);
    ASSERT_NE(pause->value(), 300);
    resolution->setValue(25);
    pause->setValue(300);
    ASSERT_TRUE(m_app->MainFrame()->close());
    m_app.reset();

    start();
    generate = qobject_cast<QPushButton*>(on(PAGE_ALIGN, "QPushButton", 2551));
    view = qobject_cast<QPushButton*>(on(PAGE_ALIGN, "QPushButton", 2563));
    ASSERT_TRUE(generate && view);
    EXPECT_TRUE(generate->isChecked());
    EXPECT_TRUE(view->isChecked());
    fft = qobject_cast<QToolButton*>(on(PAGE_LENS, "QToolButton", 2622));
    ASSERT_NE(fft, nullptr);
    EXPECT_EQ(fft->arrowType(), Qt::RightArrow);
    filtering = qobject_cast<QGroupBox*>(on(PAGE_MIDI, "QGroupBox", 2595));
    ASSERT_NE(filtering, nullptr);
    EXPECT_TRUE(filtering->isChecked());
    resolution = spinOn(PAGE_STATISTICS, 1268);
    pause = spinOn(PAGE_STATISTICS, 1270);
    ASSERT_TRUE(resolution && pause);
    EXPECT_EQ(resolution->value(), 25);
    EXPECT_EQ(pause->value(), 300);
    // The Text page's boxes show the same two values.
    QSpinBox* textResolution = spinOn(PAGE_TEXT, 2480);
    QSpinBox* textPause = spinOn(PAGE_TEXT, 2481);
    ASSERT_TRUE(textResolution && textPause);
    EXPECT_EQ(textResolution->value(), 25);
    EXPECT_EQ(textPause->value(), 300);
}

// The contour names kept in the profile (their first 4 characters) are the types' names while the
// Annotation page has not been entered, and are written again at exit; entering the page sets the
// names of its label set.
TEST_F(ProfileRoundTrip, ContourNamesReadAtStartStandUntilTheAnnotationPageIsEntered)
{
    qv::Profile::WriteString(QStringLiteral("Contour"), QStringLiteral("Contour3Name"), QStringLiteral("Qx3"));
    qv::Profile::WriteString(QStringLiteral("Contour"), QStringLiteral("Contour4Name"), QStringLiteral("Abcdef"));
    qv::Profile::Sync();
    m_app = std::make_unique<CQuavelonApp>();
    ASSERT_TRUE(m_app->InitInstance({QStringLiteral("/nosplash")}));
    auto* annotation = m_app->MainFrame()->GetPageAs<CPageAnnotation>(PAGE_ANNOTATION);
    ASSERT_NE(annotation, nullptr);
    EXPECT_EQ(annotation->m_contourTypes.ContourName[3], QStringLiteral("Qx3"));
    EXPECT_EQ(annotation->m_contourTypes.ContourName[4], QStringLiteral("Abcd"));
    ASSERT_TRUE(m_app->MainFrame()->close());
    m_app.reset();
    EXPECT_EQ(qv::Profile::GetString(QStringLiteral("Contour"), QStringLiteral("Contour3Name")), QStringLiteral("Qx3"));
    EXPECT_EQ(qv::Profile::GetString(QStringLiteral("Contour"), QStringLiteral("Contour4Name")), QStringLiteral("Abcd"));

    m_app = std::make_unique<CQuavelonApp>();
    ASSERT_TRUE(m_app->InitInstance({QStringLiteral("/nosplash")}));
    annotation = m_app->MainFrame()->GetPageAs<CPageAnnotation>(PAGE_ANNOTATION);
    ASSERT_NE(annotation, nullptr);
    ASSERT_EQ(annotation->m_contourTypes.ContourName[3], QStringLiteral("Qx3"));
    m_app->MainFrame()->SetActivePage(PAGE_ANNOTATION);
    QApplication::processEvents();
    EXPECT_NE(annotation->m_contourTypes.ContourName[3], QStringLiteral("Qx3"));
    EXPECT_NE(annotation->m_contourTypes.ContourName[4], QStringLiteral("Abcd"));
}

// The face chosen in the aligned-text window's font box is the one it shows after a restart (the
// Load Save page writes the key at exit and must write the face chosen, not the one it read).
TEST_F(ProfileRoundTrip, AlignedTextWindowFontComesBackAfterARestart)
{
    const auto fontBox = [this]() -> QComboBox* {
        CMainFrame* frame = m_app->MainFrame();
        frame->SetActivePage(PAGE_ALIGN);
        QApplication::processEvents();
        auto* align = frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
        if (!align)
            return nullptr;
        align->EnsureTextWindow();
        return align->m_pTextWindow ? align->m_pTextWindow->findChild<QComboBox*>(QStringLiteral("IDC_2207")) : nullptr;
    };
    m_app = std::make_unique<CQuavelonApp>();
    ASSERT_TRUE(m_app->InitInstance({QStringLiteral("/nosplash")}));
    QComboBox* box = fontBox();
    ASSERT_NE(box, nullptr);
    ASSERT_GE(box->count(), 2);
    const int other = box->currentIndex() == 0 ? 1 : 0;
    box->setCurrentIndex(other);
    const QString chosen = box->currentText();
    ASSERT_TRUE(m_app->MainFrame()->close());
    m_app.reset();
    EXPECT_EQ(qv::Profile::GetString(QStringLiteral("Transfer"), QStringLiteral("AlignDialogFont")).toStdString(),
              chosen.toStdString());

    m_app = std::make_unique<CQuavelonApp>();
    ASSERT_TRUE(m_app->InitInstance({QStringLiteral("/nosplash")}));
    box = fontBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText().toStdString(), chosen.toStdString());
}
