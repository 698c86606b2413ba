/*
 * Runs an outside program to its end and decides whether a result file in its private folder was
 * written by that run. Expect must be called for a result name before RunTool starts the program,
 * because Fresh and ReadFresh refuse a name that was not noted. RunTool reports failure through
 * the fields of its result, which Describe turns into a message.
 */
#include "alignment/tool_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include "platform/temp_files.h"

namespace qv::tools {

QString ToolRunResult::Describe(const ToolCommand& command) const
{
    const QString name = QFileInfo(command.program).fileName();
    // The order matters: exitCode is also -1 when the program never started or was stopped, so the
    // status is looked at last.
    if (!started)
        return QStringLiteral("%1 could not be started (is it installed?).").arg(name);
    if (!finished)
        return QStringLiteral("%1 did not finish in time and was stopped.").arg(name);
    if (exitCode != 0) {
        QString why = QStringLiteral("%1 ended with status %2.").arg(name).arg(exitCode);
        const QString tail = errorOutput.trimmed().right(400);
        if (!tail.isEmpty())
            why += QLatin1Char('\n') + tail;
        return why;
    }
    return QString();
}

ToolRunResult RunTool(const ToolCommand& command, const QString& workDir, const QMap<QString, QString>& extra,
                      int timeoutMs)
{
    ToolRunResult result;
    if (command.program.isEmpty())
        return result;
    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    process.setWorkingDirectory(workDir);
    // With the null device as input, a program that reads its standard input gets end of file
    // instead of waiting. Standard output is discarded; only the error stream is collected.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    if (!extra.isEmpty()) {
        // Starting from the system environment keeps variables such as PATH, since the set given
        // to the process replaces the inherited one.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = extra.begin(); it != extra.end(); ++it)
            env.insert(it.key(), it.value());
        process.setProcessEnvironment(env);
    }
    process.start();
    if (!process.waitForStarted(30000))
        return result;
    result.started = true;
    if (!process.waitForFinished(timeoutMs > 0 ? timeoutMs : -1)) {
        // The second wait lets the killed process end before the QProcess object is destroyed.
        // finished stays false and exitCode -1.
        process.kill();
        process.waitForFinished(5000);
        return result;
    }
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = result.finished ? process.exitCode() : -1;
    result.errorOutput = QString::fromUtf8(process.readAllStandardError());
    return result;
}

ToolCommand SplitConfiguredCommand(const QString& configured)
{
    ToolCommand command;
    QStringList parts = QProcess::splitCommand(configured.trimmed());
    // A blank setting gives an empty program, which RunTool answers with a result that was not
    // started.
    if (parts.isEmpty())
        return command;
    command.program = parts.takeFirst();
    command.arguments = parts;
    return command;
}

ToolRunFolder::ToolRunFolder()
    : m_dir(std::make_unique<QTemporaryDir>(qv::PrivateTempDir() + QStringLiteral("toolrun-XXXXXX")))
{
}

bool ToolRunFolder::IsValid() const
{
    return m_dir && m_dir->isValid();
}

QString ToolRunFolder::Path() const
{
    return IsValid() ? m_dir->path() : QString();
}

QString ToolRunFolder::File(const QString& name) const
{
    return Path() + QLatin1Char('/') + name;
}

bool ToolRunFolder::WriteFile(const QString& name, const QByteArray& bytes) const
{
    if (!IsValid())
        return false;
    // QSaveFile puts the file in place only on commit, so an early return leaves no half-written
    // file under this name.
    QSaveFile file(File(name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

void ToolRunFolder::Expect(const QString& name)
{
    const QString path = File(name);
    QFile::remove(path);
    const QFileInfo info(path);
    Before before;
    // Still true only when the removal failed. The old time and size then let Fresh tell a
    // rewritten file from the leftover: 120 bytes with the same time is refused, 121 bytes is
    // accepted.
    before.existed = info.exists();
    if (before.existed) {
        before.modified = info.lastModified();
        before.size = info.size();
    }
    m_before.insert(name, before);
}

bool ToolRunFolder::Fresh(const QString& name) const
{
    const QFileInfo info(File(name));
    if (!info.exists() || !info.isFile())
        return false;
    const auto it = m_before.find(name);
    if (it == m_before.end())
        return false; // never expected: nothing tells that this run wrote it
    if (!it->existed)
        return true;
    return info.lastModified() != it->modified || info.size() != it->size;
}

QByteArray ToolRunFolder::ReadFresh(const QString& name, bool* ok) const
{
    // ok tells an empty file the run wrote (true) from a missing, old or unreadable one (false),
    // as both give an empty array.
    if (ok)
        *ok = false;
    if (!Fresh(name))
        return {};
    QFile file(File(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (ok)
        *ok = true;
    return bytes;
}

} // namespace qv::tools
