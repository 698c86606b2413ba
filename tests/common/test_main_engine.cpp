// Test main of the engine tests: every test runs under a QCoreApplication, with message boxes
// recorded and the settings profile in a private file. These executables link the engine only, so
// engine code that reaches for a widget or QtGui fails to link here.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/message_box.h"
#include "platform/profile.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir profileDir;
    qv::Profile::UseFile(profileDir.path() + QStringLiteral("/profile.ini"));
    qv::MessageLog::StartRecording();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
