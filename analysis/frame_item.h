#pragma once
// The per-frame analysis record is sized and released with the sample memory, so it lives with
// the sound buffer's core.
#include "app/frame_item.h"
