// Quavelon: acoustic and prosodic analysis of speech.
#include <QApplication>
#include <QIcon>

#include "app/ui/quavelon_app.h"

// Automation starts need no display: only an argument ending in "automation" or "embedding" and
// led by / or - counts, in either case, so "/Automation" does and "embedding" alone does not.
int main(int argc, char** argv)
{
    // The automation service shows no window: without a display it runs on the offscreen platform.
    bool automation = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg = QByteArray(argv[i]).toLower();
        if (arg.endsWith("automation") || arg.endsWith("embedding"))
            automation = automation || arg.startsWith('/') || arg.startsWith('-');
    }
    // This has to come before QApplication is constructed, because its constructor picks the
    // platform plugin. A platform that is already set is kept.
    if (automation && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quavelon"));
    QApplication::setOrganizationName(QStringLiteral("Quavelux"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quavelon.svg")));
    int code = 0;
    {
        // The inner block destroys app while the QApplication still exists.
        CQuavelonApp app;
        if (app.InitInstance(QApplication::arguments().mid(1)))
            code = application.exec();
        // Runs even when InitInstance refused; a nonzero result replaces the event loop's code.
        const int exitCode = app.ExitInstance();
        if (exitCode != 0)
            code = exitCode;
    }
    return code;
}
