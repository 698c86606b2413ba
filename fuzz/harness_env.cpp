#include "harness_env.h"

#include <QDir>
#include <QStandardPaths>

#include "platform/message_box.h"
#include "platform/profile.h"

namespace qvfuzz {

void InitHarness()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QStandardPaths::setTestModeEnabled(true);
    qv::Profile::UseFile(QDir::tempPath() + QStringLiteral("/quavelon-fuzz-profile.ini"));
    qv::MessageLog::StartRecording();
}

void EndInput()
{
    qv::MessageLog::Clear();
}

} // namespace qvfuzz
