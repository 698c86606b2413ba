// Test main of the interface tests (test folders whose name ends in _ui): every test runs under a
// QApplication on Qt's offscreen platform with the interface's services installed, message boxes
// recorded instead of shown and the settings profile in a private file.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/ui/interface_services.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::InstallInterfaceServices();
    QTemporaryDir profileDir;
    qv::Profile::UseFile(profileDir.path() + QStringLiteral("/profile.ini"));
    qv::MessageLog::StartRecording();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
