// Macro replay of the Annotation and Highlight pages: each records "Select" when it is entered, and
// a macro holding the step brings the page to the front again. Other steps recorded under the same
// key (the recording commands the Record page replays) still go where they went before.
#include "annotation/ui/annotation_register.h"

#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/shell_registry.h"

void RegisterAnnotationMacroSteps()
{
    const struct {
        const char* key;
        int page;
    } pages[] = {{"PageAnnotation", PAGE_ANNOTATION}, {"PageMarker", PAGE_MARKER}};
    for (const auto& p : pages) {
        const QString key = QString::fromLatin1(p.key);
        const MacroStepHandler* known = CMacroStepRegistry::Find(key);
        MacroStepHandler before = known ? *known : MacroStepHandler();
        CMacroStepRegistry::Register(key, [page = p.page, before](const QString& pageKey, const QString& command,
                                                                  const QString& argument) {
            if (command == QLatin1String("Select")) {
                if (CMainFrame* frame = GetMainFrame())
                    frame->SetActivePage(page);
                return;
            }
            if (before)
                before(pageKey, command, argument);
        });
    }
}
