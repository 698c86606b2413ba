#pragma once
// The colours takes 1..8 are drawn with (0x00BBGGRR), shared by the language-lab page and its bar:
// each reads its own copy from the profile and changes it with the colour dialog.
#include <array>
#include <cstdint>

class QWidget;

// Profile section "Screen", keys "PlayColor0".."PlayColor7" (only read, never written).
std::array<uint32_t, 8> ReadTakeColours();
// The colour dialog on `colour`; false (colour unchanged) when it is cancelled.
bool ChooseTakeColour(uint32_t& colour, QWidget* parent = nullptr);
