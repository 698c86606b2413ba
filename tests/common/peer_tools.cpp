/*
 * Looks up peer programs on PATH and reads whether the run counts as CI.
 */
#include "tests/common/peer_tools.h"

#include <QStandardPaths>
#include <QString>
#include <QtGlobal>

namespace testkit {

bool HaveTool(const std::string& program)
{
    return !QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty();
}

bool RunningInCi()
{
    // Trimmed and lowercased, " False " counts as unset.
    const QByteArray ci = qgetenv("CI").trimmed().toLower();
    return !ci.isEmpty() && ci != "0" && ci != "false";
}

} // namespace testkit
