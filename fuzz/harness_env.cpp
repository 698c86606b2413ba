#include "harness_env.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/message_box.h"
#include "platform/profile.h"

// Leaks of the libraries under the readers, not of the readers: LeakSanitizer reads these at exit
// (the function is only consulted in a sanitizer build). libcdio's sheet reader (cdio_open_cue) keeps
// what it parsed of a sheet it refuses; nothing of ours can free it. fontconfig (under Qt's fonts, in
// the interface harnesses) keeps its configuration to the end of the process.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:cdio_open_cue\n"
           "leak:_cdio_strsplit\n"
           "leak:libfontconfig.so\n";
}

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

QString ScratchFolder()
{
    static QTemporaryDir* folder = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/quavelon-fuzz-XXXXXX"));
    static const struct Remover {
        ~Remover() { folder->remove(); }
    } remover;
    return folder->path();
}

QString WriteScratchFile(const QString& name, const uint8_t* data, size_t size)
{
    const QString path = ScratchFolder() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

} // namespace qvfuzz
