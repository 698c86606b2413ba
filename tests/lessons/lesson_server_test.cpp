// The lesson server exchange against a real FTP server (pyftpdlib on 127.0.0.1 with a user and a
// password): list, get, delete and send, the questions before replacing, the refused names and the
// messages of a refused login.
#include "lessons/lesson_server.h"
#include "platform/message_box.h"
#include "tests/datafiles_net/local_servers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The script takes the served root, user and password from sys.argv[1:4], so callers must pass
// them in that order. Binding to port 0 lets the system pick a free port; the flushed "PORT n"
// line is therefore how the number gets out, and it must be printed before serve_forever, which
// does not return while serving.
QByteArray LessonFtpScript()
{
    return QByteArrayLiteral(R"(import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
root, user, password = sys.argv[1:4]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmw")
FTPHandler.authorizer = authorizer
server = FTPServer(("127.0.0.1", 0), FTPHandler)
print("PORT", server.address[1], flush=True)
server.serve_forever()
)");
}

struct Shown {
    QString text;
    QString caption;
};

// Records the message boxes with their captions and answers them from a queue (Yes by default).
class MessageRecorder {
public:
    // The flag is read in the initializer list, before the body stops the recording, so it still
    // holds the state the destructor has to put back.
    MessageRecorder() : m_wasRecording(qv::MessageLog::IsRecording())
    {
        qv::MessageLog::StopRecording();
        // The presenter captures this, so the recorder must stay at one address and outlive each
        // box shown through it.
        m_previous = qv::SetMessagePresenter([this](const QString& text, unsigned, const QString& caption) {
            // A box is recorded before its answer is chosen, so the ones answered by default count
            // too.
            m_shown.push_back({text, caption});
            // Each queued answer serves one box. A test that wants a refusal must queue IDNO
            // before the call, or the box gets Yes.
            if (m_answers.empty())
                return int(qv::IDYES);
            const int a = m_answers.front();
            m_answers.pop_front();
            return a;
        });
    }
    ~MessageRecorder()
    {
        // Putting the previous presenter back keeps later boxes from calling into a destroyed
        // recorder.
        qv::SetMessagePresenter(m_previous);
        if (m_wasRecording)
            qv::MessageLog::StartRecording();
    }
    std::vector<Shown> m_shown;
    std::deque<int> m_answers;

private:
    bool m_wasRecording;
    qv::MessagePresenter m_previous;
};

// ASSERT_TRUE needs a void function and leaves only this helper: when the open fails the test is
// marked failed, but the caller carries on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, just like an empty one, so the tests check absence
// with QFile::exists.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class LessonServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString python = nettest::PythonWithFtpServer();
        QV_REQUIRE_PEER(!python.isEmpty(), "python3 with pyftpdlib");
        // The sub folder lies beside the lesson files so that the listing test also covers leaving
        // folders out.
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("student1/sub")));
        WriteFile(Remote(QStringLiteral("lesson1.qv2")), "data file");
        WriteFile(Remote(QStringLiteral("lesson1.wav")), "RIFF sound");
        // This file is on the server, yet the listing test expects only the two lesson1 names.
        WriteFile(Remote(QStringLiteral("ab")), "short name");
        const QString script = nettest::WriteScript(m_scripts, QStringLiteral("ftp.py"), LessonFtpScript());
        m_ftp = std::make_unique<nettest::LocalServer>();
        ASSERT_TRUE(m_ftp->Start(
            python, {script, m_root.path(), QStringLiteral("student"), QStringLiteral("pw-L4b")}))
            << m_ftp->Output().toStdString();
        // The address can be built only after Start, since the port is chosen when the script
        // runs.
        m_server.address = QStringLiteral("127.0.0.1:%1").arg(m_ftp->Port());
        m_server.user = QStringLiteral("student");
        m_server.password = QStringLiteral("pw-L4b");
        m_server.directory = QStringLiteral("student1");
        m_server.localDirectory = m_local.path();
    }
    QString Remote(const QString& name) const
    {
        return QDir(m_root.path()).filePath(QStringLiteral("student1/") + name);
    }
    QString Local(const QString& name) const { return QDir(m_local.path()).filePath(name); }

    // Members are destroyed in reverse order, so m_ftp goes before the folders holding its script
    // and the files it serves.
    QTemporaryDir m_root, m_scripts, m_local;
    std::unique_ptr<nettest::LocalServer> m_ftp;
    LESSONSERVER m_server;
    MessageRecorder m_messages;
};

} // namespace

TEST_F(LessonServerTest, ListsPlainFileNames)
{
    QStringList names;
    ASSERT_TRUE(ListServerFiles(m_server, names));
    // Sorting makes the comparison independent of the order in which the server lists its files.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("lesson1.qv2"), QStringLiteral("lesson1.wav")}));
    EXPECT_TRUE(m_messages.m_shown.empty());
}

TEST_F(LessonServerTest, GetAsksBeforeReplacingAndWritesIntoTheLessonFolder)
{
    QString path;
    ASSERT_TRUE(GetServerFile(m_server, QStringLiteral("lesson1.wav"), &path));
    EXPECT_EQ(path, Local(QStringLiteral("lesson1.wav")));
    EXPECT_EQ(ReadFile(path), "RIFF sound");

    // The local content now differs from the server's, so a replacement, or its absence, shows in
    // the bytes.
    WriteFile(path, "mine");
    m_messages.m_answers = {qv::IDNO};
    EXPECT_FALSE(GetServerFile(m_server, QStringLiteral("lesson1.wav")));
    // Nothing was cleared since the first get, so a count of one also proves that fetching a file
    // not yet present locally asks nothing.
    ASSERT_EQ(m_messages.m_shown.size(), 1u);
    EXPECT_EQ(m_messages.m_shown[0].text,
              QStringLiteral("Do you want to replace existing file %1 in user directory?").arg(path));
    EXPECT_EQ(ReadFile(path), "mine");
    m_messages.m_answers = {qv::IDYES};
    EXPECT_TRUE(GetServerFile(m_server, QStringLiteral("lesson1.wav")));
    EXPECT_EQ(ReadFile(path), "RIFF sound");

    // A file the server does not have leaves the local one as it was.
    m_messages.m_shown.clear();
    EXPECT_FALSE(GetServerFile(m_server, QStringLiteral("missing.wav")));
    ASSERT_EQ(m_messages.m_shown.size(), 1u);
    EXPECT_TRUE(m_messages.m_shown[0].text.startsWith(QStringLiteral("Could not get file from server!")));
    EXPECT_EQ(m_messages.m_shown[0].caption, u"Server access error");
    EXPECT_FALSE(QFile::exists(Local(QStringLiteral("missing.wav"))));
}

TEST_F(LessonServerTest, NamesWithSeparatorsOrParentFoldersAreRefused)
{
    // The last name holds a line break: FTP commands end with CR LF, so it could otherwise start a
    // second command.
    for (const char* name : {"../secret.wav", "..", "sub/x.wav", "a\\b.wav", "c:x.wav", "", "x\r\nDELE y"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(IsSafeServerName(QString::fromLatin1(name)));
    }
    EXPECT_TRUE(IsSafeServerName(QStringLiteral("MyFile1.qv2")));
    EXPECT_FALSE(GetServerFile(m_server, QStringLiteral("../lesson1.wav")));
    EXPECT_FALSE(QFile::exists(QDir(m_local.path()).filePath(QStringLiteral("../lesson1.wav"))));
    // Seen from student1 this path leads back to the real lesson1.wav, so the file's survival
    // shows that the name was refused, not merely not found.
    EXPECT_FALSE(DeleteServerFile(m_server, QStringLiteral("../student1/lesson1.wav")));
    EXPECT_TRUE(QFile::exists(Remote(QStringLiteral("lesson1.wav"))));
    LESSONSERVER up = m_server;
    // The first ".." returns to the login root and the second climbs above it.
    up.directory = QStringLiteral("student1/../..");
    EXPECT_TRUE(ServerFolderUrl(up).isEmpty());
    up.address = QStringLiteral("host/../x");
    // The folder is valid again, so the address alone must cause the empty URL.
    up.directory = QStringLiteral("student1");
    EXPECT_TRUE(ServerFolderUrl(up).isEmpty());
}

TEST_F(LessonServerTest, DeleteAndSend)
{
    ASSERT_TRUE(DeleteServerFile(m_server, QStringLiteral("lesson1.qv2")))
        << (m_messages.m_shown.empty() ? std::string() : m_messages.m_shown.back().text.toStdString());
    EXPECT_FALSE(QFile::exists(Remote(QStringLiteral("lesson1.qv2"))));
    EXPECT_FALSE(DeleteServerFile(m_server, QStringLiteral("lesson1.qv2")));
    // Calling back() on an empty vector is undefined, so the test must stop here if no box was
    // shown.
    ASSERT_FALSE(m_messages.m_shown.empty());
    EXPECT_TRUE(
        m_messages.m_shown.back().text.startsWith(QStringLiteral("Could not delete file from server!")));

    m_messages.m_shown.clear();
    // The last argument is the list of names known to be on the server; empty, it gives no cause
    // for a question.
    ASSERT_TRUE(SendServerFile(m_server, QStringLiteral("MyFile1.qv2"), "take data", {}));
    EXPECT_EQ(ReadFile(Remote(QStringLiteral("MyFile1.qv2"))), "take data");
    QStringList names;
    ASSERT_TRUE(ListServerFiles(m_server, names));
    EXPECT_TRUE(names.contains(QStringLiteral("MyFile1.qv2")));
    // A name the list shows is replaced only when the user says so.
    m_messages.m_answers = {qv::IDNO};
    EXPECT_FALSE(SendServerFile(m_server, QStringLiteral("MyFile1.qv2"), "other", names));
    EXPECT_EQ(m_messages.m_shown.back().text, u"File exists on server. Replace?");
    EXPECT_EQ(ReadFile(Remote(QStringLiteral("MyFile1.qv2"))), "take data");
    m_messages.m_answers = {qv::IDYES};
    EXPECT_TRUE(SendServerFile(m_server, QStringLiteral("MyFile1.qv2"), "other", names));
    EXPECT_EQ(ReadFile(Remote(QStringLiteral("MyFile1.qv2"))), "other");
}

TEST_F(LessonServerTest, AWrongPasswordOrFolderIsAServerAccessError)
{
    LESSONSERVER wrong = m_server;
    wrong.password = QStringLiteral("nope");
    QStringList names;
    EXPECT_FALSE(ListServerFiles(wrong, names));
    EXPECT_FALSE(SendServerFile(wrong, QStringLiteral("MyFile1.qv2"), "x", {}));
    // One box per refused call: the empty name list keeps a replace question out of the count.
    ASSERT_EQ(m_messages.m_shown.size(), 2u);
    for (const Shown& s : m_messages.m_shown) {
        EXPECT_EQ(s.caption, u"Server access error");
        EXPECT_FALSE(s.text.contains(QStringLiteral("nope"))); // the password is never shown
    }
    EXPECT_FALSE(QFile::exists(Remote(QStringLiteral("MyFile1.qv2"))));

    m_messages.m_shown.clear();
    LESSONSERVER noFolder = m_server;
    // The login is right this time and only the folder is missing, which gives its own text under
    // the same caption.
    noFolder.directory = QStringLiteral("nobody");
    EXPECT_FALSE(ListServerFiles(noFolder, names));
    ASSERT_EQ(m_messages.m_shown.size(), 1u);
    EXPECT_EQ(m_messages.m_shown[0].text, u"User directory cannot be accessed!");
    EXPECT_EQ(m_messages.m_shown[0].caption, u"Server access error");
}
