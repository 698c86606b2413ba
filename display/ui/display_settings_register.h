#pragma once
// The macro keys of the display colour tabs (a recorded "Select" of a tab replays as showing it) and
// the profile keys their settings are written under when the program closes.

// Registers "PageColorFzero", "PageColorIntensity", "PageColorWave", "PageColorScreen",
// "PageColorLayer", "PageColorTime" and "PageColorSubglottal".
void RegisterDisplaySettingsMacroSteps();
// Registers the providers of the display tabs' profile keys (display/display_settings_keys.h).
void RegisterDisplaySettingsProfileKeys();
