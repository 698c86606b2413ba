#pragma once
// A widget's mouse event as the page hooks take it.
#include <QMouseEvent>

#include "app/ui/pane_hooks.h"

inline PaneMouseEvent ToPaneMouseEvent(const QMouseEvent& e)
{
    return {e.position().toPoint(), e.globalPosition().toPoint(), e.button(), e.buttons(), e.modifiers()};
}
