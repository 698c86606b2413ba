#pragma once
// Outside programs (speech recognisers, translation and speech scripts) run through one runner: the
// program and its arguments are handed over as a list, never as a shell command line; each run gets
// a private folder of its own that is removed afterwards; its exit status is checked; and a result
// file counts only when the run itself wrote it (a file left by an earlier run is never taken).
#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace qv::tools {

// A program and its argument list.
struct ToolCommand {
    QString program;
    QStringList arguments;
};

// The outcome of one run.
struct ToolRunResult {
    bool started = false;  // the program could be started
    bool finished = false; // it ended by itself within the time allowed
    int exitCode = -1;
    QString errorOutput; // the last lines it wrote to its error stream
    // True when it started, finished and returned 0.
    bool Succeeded() const { return started && finished && exitCode == 0; }
    // One line for a message: why the run did not succeed.
    QString Describe(const ToolCommand& command) const;
};

// Runs command with workDir as its current folder; extra holds environment values added for this
// run only (access keys are handed over this way, never written into a file). timeoutMs 0 waits
// without limit.
ToolRunResult RunTool(const ToolCommand& command, const QString& workDir,
                      const QMap<QString, QString>& extra = {}, int timeoutMs = 0);

// Splits a configured command ("pocketsphinx_words.py --foo" or a quoted path) into a program and
// its leading arguments, as a list: no shell ever reads it.
ToolCommand SplitConfiguredCommand(const QString& configured);

// A private folder for one run, under the program's private temporary folder (mode 0700); removed
// with everything in it when the object goes. Result files are watched for freshness: Watch notes
// the state of a name before the run, Fresh tells whether the run wrote it.
class ToolRunFolder {
public:
    ToolRunFolder();
    bool IsValid() const;
    QString Path() const; // ends without '/'
    QString File(const QString& name) const;
    // Writes bytes to a file of the folder (exactly those bytes: no byte-order mark, no line end).
    bool WriteFile(const QString& name, const QByteArray& bytes) const;
    // Removes a file of the folder where it exists, then notes its absence; a result the next run
    // must write.
    void Expect(const QString& name);
    // True when name exists now and was written after Expect (a file still there from before Expect,
    // with its old time and size, is refused).
    bool Fresh(const QString& name) const;
    // The whole file when Fresh; otherwise an empty array and ok false.
    QByteArray ReadFresh(const QString& name, bool* ok) const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    struct Before {
        bool existed = false;
        QDateTime modified;
        qint64 size = -1;
    };
    QMap<QString, Before> m_before;
};

} // namespace qv::tools
