/*
 * Builds one application, main frame and split frame per process, keeps them in a shared static,
 * and hands them out by reference. InitInterface must run first, since the accessors dereference
 * pointers that are null until it fills them. It writes a tone to the scratch folder, and
 * ResetDocument reloads that file to bring the document back to its starting state.
 */
#include "interface_env.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <cmath>
#include <vector>

#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/splash.h"
#include "app/ui/split_frame.h"
#include "app/wave_file.h"
#include "harness_env.h"
#include "platform/ui/interface_services.h"

namespace qvfuzz {

namespace {

struct Interface {
    QApplication* app = nullptr;
    CMainFrame* frame = nullptr;
    CSplitFrame* split = nullptr;
    QString tone;
};

Interface& State()
{
    static Interface state;
    return state;
}

} // namespace

void InitInterface()
{
    Interface& s = State();
    // A set app pointer marks the setup as done, so later calls return here and a harness may call
    // this for each input.
    if (s.app)
        return;
    // Qt picks its platform plugin while QApplication is constructed, so this comes first; a value
    // already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps referring to argc and argv for its whole life, so they are static.
    static int argc = 1;
    static char name[] = "quavelon-fuzz";
    static char* argv[] = {name, nullptr};
    s.app = new QApplication(argc, argv);
    qv::InstallInterfaceServices();
    InitHarness();
    CSplashWnd::EnableSplash(false);
    CQuavelonDoc::SetFileDialogChooser([](const DocFileDialogRequest&) { return QString(); });

    // One second of 220 Hz at 22050 Hz, 16-bit mono.
    std::vector<int16_t> samples(22050);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(std::lround(8000.0 * std::sin(2 * M_PI * 220.0 * double(i) / 22050.0)));
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 22050;
    format.wBitsPerSample = 16;
    // One 16-bit channel takes 2 bytes a frame, and 22050 frames of 2 bytes make 44100 bytes a
    // second.
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = 44100;
    s.tone = ScratchFolder() + QStringLiteral("/tone.wav");
    WriteWaveFile(s.tone, format, reinterpret_cast<const uint8_t*>(samples.data()), uint32_t(samples.size() * 2));

    s.frame = new CMainFrame(QRect(0, 0, 1280, 800));
    s.split = s.frame->OpenSplitFrame();
    QVFUZZ_CHECK(s.split != nullptr);
    s.frame->resize(1280, 800);
    s.frame->show();
    s.split->showMaximized();
    // Needs both s.split and s.tone, so it comes last.
    ResetDocument();
}

CMainFrame& MainFrame()
{
    return *State().frame;
}

CSplitFrame& SplitFrame()
{
    return *State().split;
}

CQuavelonDoc& Document()
{
    return *State().split->GetDocument();
}

void ResetDocument()
{
    CQuavelonDoc& doc = Document();
    doc.SetModifiedFlag(FALSE);
    QString tone = State().tone;
    QVFUZZ_CHECK(doc.OpenSoundFile(tone, FALSE));
    doc.SetModifiedFlag(FALSE);
    QApplication::processEvents();
}

void PaintInterface()
{
    // Pending resizes and layouts are handled before the grab, so the picture shows the current
    // state.
    QApplication::processEvents();
    const QPixmap shot = State().split->grab();
    QVFUZZ_CHECK(!shot.isNull());
    QApplication::processEvents();
}

} // namespace qvfuzz
