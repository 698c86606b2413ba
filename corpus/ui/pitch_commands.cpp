// The Praat Pitch commands of the File menu: a Pitch file imported as the Fo track of the active
// document, and the Fo the analysis gives over the sound written as a Pitch file.
#include <QApplication>
#include <QCursor>
#include <QFileInfo>

#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/statistics_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/shell_registry.h"
#include "app/ui/split_frame.h"
#include "platform/ui/wait_cursor.h"
#include "corpus/praat_pitch_reader.h"
#include "corpus/praat_pitch_writer.h"
#include "corpus/ui/corpus_imports.h"
#include "corpus/ui/corpus_register.h"
#include "display/screen_columns.h"
#include "app/ui/quavelon_view.h"
#include "platform/message_box.h"

namespace {

// Label and pattern pairs are separated by "|" and the list is closed by "||". Both commands use
// it, and the second pair lets a file with another extension be chosen.
const QString kPitchFilter = QStringLiteral("Praat Pitch Files (*.Pitch) |*.Pitch|All Files (*.*) |*.*||");

// The sound's path with its extension replaced by ".Pitch", or empty.
QString ProposedPitchPath()
{
    QString sound;
    // The active split frame's sound comes first; the main frame's is taken only when there is no
    // split frame or its name is empty.
    if (CSplitFrame* split = GetActiveSplitFrame())
        sound = split->m_strSoundFileName;
    if (CMainFrame* frame = GetMainFrame(); sound.isEmpty() && frame)
        sound = frame->m_strSoundFileName;
    if (sound.isEmpty())
        return QString();
    // completeBaseName cuts at the last dot only, so "talk.01.wav" in folder "d" proposes
    // "d/talk.01.Pitch". A sound name without a folder gives a path beginning with "./".
    const QFileInfo info(sound);
    return info.path() + u'/' + info.completeBaseName() + QStringLiteral(".Pitch");
}

// The statistics page's time-sampling step, 20 ms without the page.
uint32_t SamplingStepMs()
{
    // A negative period is raised to 0 before the cast, which would otherwise wrap it to a huge
    // unsigned step. The 20 below serves when either the frame or the page is absent.
    if (CMainFrame* frame = GetMainFrame())
        if (auto* page = frame ? Link<IStatisticsPageLink>() : nullptr)
            return static_cast<uint32_t>(std::max(0, page->SamplingPeriodMs()));
    return 20;
}

// The file dialog of both commands; empty when cancelled or without a document.
QString AskPitchPath(bool save)
{
    // Tested before the dialog, so that nobody picks a file that no document could take. The
    // callers see the same empty path as after a cancel, and stop without a message.
    if (!GetActiveQuavelonDoc())
        return QString();
    DocFileDialogRequest request;
    request.save = save;
    request.defaultExtension = QStringLiteral("Pitch");
    request.filter = kPitchFilter;
    // Only saving proposes a name; an import starts with none.
    if (save)
        request.initialName = ProposedPitchPath();
    return CQuavelonDoc::AskFileName(request);
}

} // namespace

// Reads into a local track and touches the document only after the reader has returned an empty
// error text, so every early return leaves the Fo in force.
bool ImportPraatPitchFile(const QString& path)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return false;
    PRAATPITCHTRACK track;
    QString error;
    {
        // The inner block ends the wait cursor's life before a message box can open; error is
        // declared outside it because it is tested afterwards.
        CWaitCursor wait;
        error = CPraatPitchImport::ImportPraatPitchFile(path, track);
    }
    if (!error.isEmpty()) {
        qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    }
    // The track is moved into the document's audio, so it must not be read after this call.
    CPraatPitchImport::InstallPitchTrack(doc->m_audio, std::move(track));
    // The pane is drawn after the track is installed, so that it shows the new Fo. Without an
    // analysis view the import still counts as done and returns true.
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshPane();
    return true;
}

bool ImportPraatPitchFromMenu()
{
    const QString path = AskPitchPath(false);
    // An empty path stops here, so a cancelled dialog returns false without trying to open a file.
    return !path.isEmpty() && ImportPraatPitchFile(path);
}

// Samples the Fo by a fresh analysis pass over the document's audio, then hands the samples to the
// writer. False means no document, no sound or a write error; the last two are reported here, so
// callers need no message of their own.
bool SavePraatPitchFile(const QString& path)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return false;
    CAudioBufferColumnAnalysis analysis(doc->m_audio);
    // Checked before the writer is called, so a document without sound never reaches the file at
    // path.
    if (!analysis.HasSound()) {
        qv::QvMessageBox(QStringLiteral("There is no sound to analyse."), qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    }
    QString error;
    {
        // Both the sampling and the writing run under this cursor, since the sampling is an
        // argument of the write call and is finished before the writer starts.
        CWaitCursor wait;
        error = CPraatPitchWriter::WritePraatPitchFile(
            path, CPraatPitchWriter::SampleSoundFo(analysis, SamplingStepMs()));
    }
    if (!error.isEmpty()) {
        qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    }
    // The pass used the analysis buffers the pane draws from: draw again.
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshPane();
    return true;
}

bool SavePraatPitchFromMenu()
{
    const QString path = AskPitchPath(true);
    // The menu action drops this result; failures have already been reported by the function that
    // writes.
    return !path.isEmpty() && SavePraatPitchFile(path);
}

// Ties each command id to its caption, tooltip and action. The actions ignore the document pointer
// they are given; the two Pitch functions look up the active document themselves. The menu places
// are distinct: 10 to 12 for the transcription and annotation entries, 15 to 17 for the Pitch and
// Analor ones. A new File entry must not reuse an id or a place by accident.
void RegisterCorpusUi()
{
    CCommandRegistry::Register({.id = ID_LOAD_PRAAT_PITCH,
                                .caption = QStringLiteral("Praat &Pitch file..."),
                                .tooltip = QStringLiteral("Load a Praat Pitch file as the Fo track"),
                                .action = [](CQuavelonDoc*) { ImportPraatPitchFromMenu(); },
                                .menu = CommandMenu::File,
                                .menuPlace = 15});
    CCommandRegistry::Register({.id = ID_SAVE_PRAAT_PITCH,
                                .caption = QStringLiteral("Save as Praat &Pitch file..."),
                                .tooltip = QStringLiteral("Save the Fo track as a Praat Pitch file"),
                                .action = [](CQuavelonDoc*) { SavePraatPitchFromMenu(); },
                                .menu = CommandMenu::File,
                                .menuPlace = 16});
    CCommandRegistry::Register({.id = ID_IMPORT_NECTE,
                                .caption = QStringLiteral("&NECTE file..."),
                                .tooltip = QStringLiteral("Load a NECTE TEI transcription with its symbol workbook"),
                                .action = [](CQuavelonDoc*) { ImportNecteFromMenu(); },
                                .menu = CommandMenu::File,
                                .menuPlace = 10});
    // One entry serves both formats, as its caption says; the choice between them is left to the
    // import and not asked of the user here.
    CCommandRegistry::Register({.id = ID_IMPORT_CTS_CN,
                                .caption = QStringLiteral("CTS-C&N or plain text file..."),
                                .tooltip = QStringLiteral("Load a CTS-CN transcription, or a plain text as one tier"),
                                .action = [](CQuavelonDoc*) { ImportCtsCnFromMenu(); },
                                .menu = CommandMenu::File,
                                .menuPlace = 11});
    CCommandRegistry::Register({.id = ID_OPEN_ANNOTATED_FILE,
                                .caption = QStringLiteral("Annotated file &with its sound..."),
                                .tooltip = QStringLiteral("Open an annotation file of any format with the sound of "
                                                          "the same name beside it"),
                                .action = [](CQuavelonDoc*) { OpenAnnotatedFileFromMenu(); },
                                .menu = CommandMenu::File,
                                .menuPlace = 12});
    // The id lies apart from the run 32986 to 32990 of the other five, so the ids do not follow
    // the menu places.
    CCommandRegistry::Register({.id = ID_ANALOR_EXPORT,
                                .caption = QStringLiteral("Save as &Analor file..."),
                                .tooltip = QStringLiteral("Save the layers with Fo and intensity as Analor XML"),
                                .action = [](CQuavelonDoc*) { ExportAnalorFromMenu(); },
                                .menu = CommandMenu::File,
                                .menuPlace = 17});
}
