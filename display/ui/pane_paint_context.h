#pragma once
// Moved to app/ui/pane_paint_context.h (shared by the analysis pane and the live recording display); this
// header keeps the analysis pane's older include working.
#include "app/ui/pane_paint_context.h"
