/*
 * Keeps one program-wide pair of pane factories; a later SetPaneFactories call replaces both
 * together.
 */
#include "app/ui/pane_factory.h"

#include <utility>

namespace {
PaneFactories& Factories()
{
    static PaneFactories factories;
    return factories;
}
} // namespace

void SetPaneFactories(PaneFactories factories)
{
    Factories() = std::move(factories);
}

const PaneFactories& GetPaneFactories()
{
    return Factories();
}
