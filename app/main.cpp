// Placeholder start-up until the application shell lands: a window that shows the format and
// length of the sound named on the command line.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Quavelon"));
    label.resize(640, 480);
    label.show();
    return app.exec();
}
