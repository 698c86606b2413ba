#include "annotation/ui/annotation_register.h"

#include "annotation/ui/page_annotation.h"
#include "annotation/ui/page_marker.h"
#include "app/ui/setup_page.h"
#include "app/ui/shell_registry.h"

void RegisterAnnotationUi()
{
    CPageRegistry::Register({PAGE_ANNOTATION, QStringLiteral("CPageAnnotation"), QStringLiteral("Annotation"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageAnnotation(parent); }});
    CPageRegistry::Register({PAGE_MARKER, QStringLiteral("CPageMarker"), QStringLiteral("Highlight"),
                             [](QWidget* parent) -> CSetupPage* { return new CPageMarker(parent); }});

    CCommandRegistry::Register({.id = ID_ANNOTATION,
                                .caption = QStringLiteral("A&nnotation"),
                                .tooltip = QStringLiteral("Annotation"),
                                .toolbarCaption = QStringLiteral("Annotate"),
                                .icon = QStringLiteral("annotation"),
                                .page = PAGE_ANNOTATION,
                                .toolbarPlace = 14,
                                .menu = CommandMenu::Tools,
                                .menuPlace = 10});
    CCommandRegistry::Register({.id = ID_HIGHLIGHT,
                                .caption = QStringLiteral("&Highlight"),
                                .tooltip = QStringLiteral("Place and edit highlighted sections"),
                                .toolbarCaption = QStringLiteral("Highlight"),
                                .smallToolbarCaption = QStringLiteral("High"),
                                .icon = QStringLiteral("highlight"),
                                .page = PAGE_MARKER,
                                .toolbarPlace = 17,
                                .smallToolbarPlace = 15,
                                .menu = CommandMenu::Tools,
                                .menuPlace = 9});
}
