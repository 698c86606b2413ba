#pragma once
// Moved to app/ui/render_value_scales.h (shared by the analysis pane and the live recording display); this
// header keeps the analysis pane's older include working.
#include "app/ui/render_value_scales.h"
