#include "lessons/audio_buffer_lessons.h"

// The 24 triangular bands of the language lab: from band 10 on the centres are 1000 x 2^((n-10)/5)
// Hz and the half-widths about 0.139 times the centre.
const std::array<LABBAND, 24> kLanguageLabBands = {{
    {100, 100},  {200, 100},  {300, 100},  {400, 100},  {500, 100},  {600, 100},  {700, 100},  {800, 100},
    {900, 100},  {1000, 124}, {1149, 160}, {1320, 184}, {1516, 211}, {1741, 242}, {2000, 278}, {2297, 320},
    {2639, 367}, {3031, 422}, {3482, 484}, {4000, 556}, {4595, 639}, {5278, 734}, {6063, 843}, {6964, 969},
}};
