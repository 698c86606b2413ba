// Every command that has a menu caption is reachable from the main window's menus, but for a list of
// those still waiting for a place, which may only shrink.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>

#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "lessons/lesson_file.h"
#include "lessons/ui/page_language_lab.h"
#include "app/ui/shell_registry.h"
#include "app/ui/file_dialog_title.h"
#include "platform/message_box.h"
#include "tests/common/frame_fixture.h"

namespace {

// The commands of the document's command table that carry a menu caption: files, pages, playback.
constexpr int kMenuCommands[] = {57601, 57603, 32923, 32924, 57604, 32967, 32805, 32831, 32837, 32838, 32832,
                                 32833, 32830, 32840, 32841, 32842, 32839, 32845, 32970, 1904,  1905,  1906,
                                 32888, 32968, 32904, 32907, 32900, 32901, 32856, 32848, 32843, 32915, 32916,
                                 32917, 32918};

class MenuPlaces : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(1400, 900));
        AnswerFileDialogsFromQueue();
    }
    // The actions of the menu bar's menus and their submenus, by command id, with the menu's title.
    std::map<int, std::pair<QAction*, QString>> MenuActions() const
    {
        std::map<int, std::pair<QAction*, QString>> found;
        std::function<void(QMenu*)> walk = [&](QMenu* menu) {
            for (QAction* action : menu->actions()) {
                if (QMenu* sub = action->menu()) {
                    walk(sub);
                    continue;
                }
                bool ok = false;
                const int id = action->data().toInt(&ok);
                if (ok && action->objectName() == QStringLiteral("ID_%1").arg(id))
                    found.emplace(id, std::pair{action, menu->title()});
            }
        };
        for (QAction* top : m_frame->menuBar()->actions())
            if (QMenu* menu = top->menu())
                walk(menu);
        return found;
    }
};

// Commands with a menu caption that no menu holds yet (their owners place them): the list only
// shrinks; a command placed in a menu must leave it.
constexpr int kNotYetInAMenu[] = {32967, 32841};

} // namespace

TEST_F(MenuPlaces, EveryCommandWithAMenuCaptionIsInAMenu)
{
    const auto actions = MenuActions();
    QStringList missing;
    for (const int id : kMenuCommands) {
        const CommandInfo* command = CCommandRegistry::Find(id);
        if (!command)
            continue; // a command this system does not register
        const auto it = actions.find(id);
        const bool inMenu = it != actions.end() && it->second.first->isVisible();
        const bool known = std::find(std::begin(kNotYetInAMenu), std::end(kNotYetInAMenu), id) !=
                           std::end(kNotYetInAMenu);
        if (known) {
            EXPECT_FALSE(inMenu) << id << " is in a menu now: take it off the list of those that are not";
            continue;
        }
        if (!inMenu)
            missing << QStringLiteral("%1 %2").arg(id).arg(command->caption);
        else
            EXPECT_EQ(it->second.first->text(), command->caption) << id;
    }
    EXPECT_TRUE(missing.isEmpty()) << "not in any menu: " << qPrintable(missing.join(QStringLiteral(", ")));
}


namespace {
void WriteText(const QString& path, const QString& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}
} // namespace

// The lesson files follow Open and Save, and the other tools' transcriptions follow the Transcriber
// import, in the File menu.
TEST_F(MenuPlaces, TheFileMenuGroupsTheLessonFilesAndTheTranscriptionImports)
{
    QMenu* file = nullptr;
    for (QAction* top : m_frame->menuBar()->actions())
        if (top->menu() && top->menu()->title() == QStringLiteral("&File"))
            file = top->menu();
    ASSERT_NE(file, nullptr);
    std::vector<int> order;
    for (QAction* action : file->actions())
        order.push_back(action->isSeparator() ? 0 : action->data().toInt());
    const auto run = [&order](std::vector<int> ids) {
        const auto at = std::search(order.begin(), order.end(), ids.begin(), ids.end());
        return at != order.end();
    };
    EXPECT_TRUE(run({57601, 57603, 32923, 32924, 57604})) << "Open, Save, Open Qv2, Save Qv2, Save As";
    EXPECT_TRUE(run({32888, 32904, 32907, 32968, 32988})) << "Transcriber, CRFC, PFC, SBC, NECTE";
    // The menu's two separators stay where they were: before the file imports and before Print.
    const auto separators = std::count(order.begin(), order.end(), 0);
    EXPECT_EQ(separators, 2);
}

// Each transcription import of the File menu asks for the sound, then for its files, and fills the
// layers; a cancelled sound dialog leaves the layers as they are.
TEST_F(MenuPlaces, TheFileMenuImportsSantaBarbaraCrfcAndPfcTranscriptions)
{
    const QString sound = QDir(m_dir).filePath(QStringLiteral("speech.wav"));
    ASSERT_TRUE(testkit::WriteWave16(sound.toStdString(), std::vector<int16_t>(22050 * 5, 100), 22050, 1));
    QString opened = sound;
    ASSERT_TRUE(Doc().OpenSoundByPath(opened));
    const QString trn = QDir(m_dir).filePath(QStringLiteral("talk.trn"));
    WriteText(trn, QStringLiteral("0.00\t1.25\tJAMIE:\tokay\n1.25\t2.00\tPAT:\tso\n"));
    const QString contextTxt = QDir(m_dir).filePath(QStringLiteral("context.txt"));
    WriteText(contextTxt, QStringLiteral("ABC hello\r\nDEF yes\r\nABC bye\r\n"));
    const QString contextAlg = QDir(m_dir).filePath(QStringLiteral("context.alg"));
    WriteText(contextAlg, QStringLiteral("1\t6\t0.5\t1.0\n6\t10\t1.0\t1.25\n"));
    const QString pfc = QDir(m_dir).filePath(QStringLiteral("pfc.txt"));
    WriteText(pfc, QStringLiteral("0.000:1.250 AB: bonjour\n1.5:2.0 CD: salut\n"));
    struct Case {
        int id;
        QStringList answers; // after the sound
        const char* soundTitle;
        const char* firstText; // the first segment of the first layer, its text trimmed
        const char* firstSpan;
    } cases[] = {
        {32968, {trn}, "Open the sound of the Santa Barbara transcription", "okay", "0.00-1.25"},
        {32904, {contextTxt, contextAlg}, "Open the sound of the context text (TXT)", "h", "0.5-1.0"},
        {32907, {pfc}, "Open the sound of the PFC transcription", "bonjour", "0.000-1.250"},
    };
    const auto actions = MenuActions();
    for (const Case& c : cases) {
        const auto it = actions.find(c.id);
        ASSERT_NE(it, actions.end()) << c.id;
        EXPECT_EQ(it->second.second, QStringLiteral("&File")) << c.id;
        QAction* action = it->second.first;
        // Cancelled dialogs: nothing is read. (The document starts unmodified, so that opening its
        // sound again does not ask to save the layers of the case before.)
        Doc().m_audio.LayerTables.RemoveAll();
        Doc().SetModifiedFlag(FALSE);
        m_titles.clear();
        m_answers.clear();
        action->trigger();
        QApplication::processEvents();
        ASSERT_FALSE(m_titles.isEmpty()) << c.id;
        EXPECT_EQ(m_titles[0], QString::fromLatin1(c.soundTitle)) << c.id;
        EXPECT_TRUE(Doc().m_audio.LayerTables[0].IsEmpty()) << c.id;
        // Answered: the transcription fills the first layer.
        m_titles.clear();
        Doc().SetModifiedFlag(FALSE);
        m_answers = {sound};
        for (const QString& answer : c.answers)
            m_answers.push_back(answer);
        action->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(m_answers.empty()) << c.id;
        EXPECT_EQ(m_titles.size(), 1 + c.answers.size()) << c.id;
        const CLayerTable& first = Doc().m_audio.LayerTables[0];
        ASSERT_FALSE(first.IsEmpty()) << c.id;
        EXPECT_EQ(first[0].text.trimmed(), QString::fromLatin1(c.firstText)) << c.id;
        EXPECT_EQ(first[0].start + u'-' + first[0].end, QString::fromLatin1(c.firstSpan)) << c.id;
    }
}

// "Open Qv2" and "Save Qv2" of the File menu load a lesson into the language lab and save it again.
TEST_F(MenuPlaces, TheFileMenuOpensAndSavesALesson)
{
    LESSONSOUND sound;
    sound.rate = 8000;
    sound.samples.resize(10000 * 2);
    uint32_t seed = 3;
    for (char& c : sound.samples) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 24);
    }
    HIGHLIGHT first, second;
    first.Name = second.Name = QStringLiteral("LIMIT");
    first.StartIndex = 4000;
    first.EndIndex = 5000;
    second.StartIndex = 7000;
    second.EndIndex = 8000;
    const QString lesson = QDir(m_dir).filePath(QStringLiteral("lesson.qv2"));
    QString error;
    ASSERT_TRUE(SaveLessonFile(lesson, sound, {first, second}, {}, error)) << error.toStdString();
    auto* lab = m_frame->GetPageAs<CPageLanguageLab>(PAGE_LANGUAGE_LAB);
    ASSERT_NE(lab, nullptr);
    const auto actions = MenuActions();
    ASSERT_TRUE(actions.count(32923) && actions.count(32924));
    EXPECT_EQ(actions.at(32923).second, QStringLiteral("&File"));
    EXPECT_EQ(actions.at(32924).second, QStringLiteral("&File"));

    m_answers = {lesson};
    actions.at(32923).first->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(m_answers.empty());
    EXPECT_EQ(lab->m_lesson.CountModelItems(), 2);

    const QString saved = QDir(m_dir).filePath(QStringLiteral("saved.qv2"));
    m_answers = {saved};
    actions.at(32924).first->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(m_answers.empty());
    ASSERT_TRUE(QFile::exists(saved));
    std::vector<HIGHLIGHT> limits;
    std::vector<TEXTITEM> texts;
    LESSONSOUND back;
    ASSERT_TRUE(LoadLessonFile(saved, back, limits, texts, error)) << error.toStdString();
    EXPECT_EQ(std::count_if(limits.begin(), limits.end(), [](const HIGHLIGHT& h) { return h.Name == u"LIMIT"; }),
              2);
}
