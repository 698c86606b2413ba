// The one place that knows every subsystem's interface: it calls each registration once, before
// the main frame builds its toolbar, menus and setup sheet.
#include "app/ui/shell_registry.h"

#include "alignment/ui/alignment_register.h"
#include "analysis/ui/analysis_register.h"
#include "annotation/ui/annotation_register.h"
#include "app/ui/app_commands.h"
#include "app/ui/pane_factory.h"
#include "app/ui/profile_writer.h"
#include "audio_io/ui/audio_io_register.h"
#include "corpus/ui/corpus_imports.h"
#include "corpus/ui/corpus_register.h"
#include "datafiles/ui/datafiles_register.h"
#include "display/ui/analysis_pane.h"
#include "display/ui/display_register.h"
#include "eeg/ui/eeg_register.h"
#include "layers/ui/layer_pane.h"
#include "layers/ui/layers_register.h"
#include "lessons/ui/lessons_register.h"
#include "search/ui/concordance_window.h"
#include "search/ui/search_register.h"
#include "statistics/ui/statistics_register.h"
#include "synthesis/ui/synthesis_register.h"

void RegisterAllSubsystems()
{
    static const bool registered = [] {
        // The split frame's two panes, known to it only by their faces.
        SetPaneFactories({[](CQuavelonDoc* document, QWidget* parent) -> CQuavelonView* {
                              return new CAnalysisPane(document, parent);
                          },
                          [](CQuavelonDoc* document, QWidget* parent) -> CWaveView* {
                              return new CLayerPane(document, parent);
                          }});
        RegisterAppUi();
        RegisterAudioIoUi();
        RegisterAnalysisUi();
        RegisterDisplayUi();
        RegisterLayersUi();
        RegisterDatafilesUi();
        RegisterAlignmentUi();
        RegisterAnnotationUi();
        RegisterSynthesisUi();
        RegisterStatisticsUi();
        RegisterLessonsUi();
        RegisterCorpusUi();
        RegisterSearchUi();
        // The concordancer opens its hits through the corpus subsystem's annotated-file opener.
        SetConcordanceHitOpener([](const CONCORDANCEHITREQUEST& hit) {
            return OpenAnnotatedFileWithMedia(
                {hit.folder, hit.name, hit.format, hit.left, hit.item, hit.right});
        });
        // So does the Load/Save page's Excel file list.
        SetFileListHitOpener([](const FILELISTHIT& hit) {
            return OpenAnnotatedFileWithMedia({hit.folder, hit.name, hit.format, hit.left, hit.item, hit.right});
        });
        RegisterEegUi();
        // Every key of the settings table has its one writer now, or the program stops here.
        CProfileWriter::VerifyProviders();
        return true;
    }();
    (void)registered;
}
