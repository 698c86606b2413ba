/*
 * Builds one table, on first use, that pairs a profile section and key with a function reading the
 * matching value from whatever CAnalysisPaneSettings it is given. The helpers turn a pointer to a
 * member into such a reader, so the table holds no settings of its own and need not be rebuilt
 * when they change. Single settings are listed one by one; those held per channel are appended
 * afterwards, their keys numbered from 1 and their array elements from 0. Sections and keys are
 * bare pointers, so the text behind them must last as long as the table.
 */
#include "display/display_settings_keys.h"

#include <deque>
#include <string>

namespace {
using S = CAnalysisPaneSettings;

// The reader captures the member pointer by value, so it stays valid after this call and fetches
// the setting anew each time it is invoked. The two strings are not copied: pass literals or other
// text of static lifetime.
DisplaySettingsKey Int(const char* section, const char* key, int S::*member)
{
    return {section, key, [member](const S& s) { return s.*member; }};
}
// COLORREF is an unsigned type, so a pointer to such a member does not convert to the int pointer
// that Int takes.
DisplaySettingsKey Colour(const char* section, const char* key, COLORREF S::*member)
{
    // A colour uses the low 24 bits, red lowest, so it stays positive as an int: RGB(255, 128, 0)
    // is 0x000080FF and reads as 33023.
    return {section, key, [member](const S& s) { return static_cast<int>(s.*member); }};
}
// The four extra channels' keys of one setting: the pattern holds the channel number 1..4 at '#'.
void Channels(std::vector<DisplaySettingsKey>& out, const char* pattern, int (S::*member)[4])
{
    // A deque leaves its elements where they are when it grows at the end. In a vector, growth
    // would move the strings and the pointers already handed out by c_str() could dangle. All
    // calls share this one deque, so it must not be cleared between settings.
    static std::deque<std::string> names; // the keys live as long as the table, in place
    for (int n = 0; n < 4; ++n) {
        std::string name(pattern);
        // The pattern must contain a '#'; without one, find returns npos and replace throws
        // std::out_of_range. With n = 2, "Subglottal#Width" becomes "Subglottal3Width", read from
        // SubglottalWidth[2].
        name.replace(name.find('#'), 1, std::to_string(n + 1));
        names.push_back(name);
        // The pointer has to come from the stored string, since the local name is gone at the end
        // of each pass. For the same reason n is captured by value.
        out.push_back({"Subglottal", names.back().c_str(), [member, n](const S& s) { return (s.*member)[n]; }});
    }
}
} // namespace

// Every call returns the same vector by reference. The name deque finishes its construction while
// this table is being built, so at program exit it is destroyed after the table that points into
// it.
const std::vector<DisplaySettingsKey>& DisplaySettingsProfileKeys()
{
    // The lambda runs once, on the first call; a static local is initialised under the language's
    // own guard, so threads calling at the same time wait for the finished table.
    static const std::vector<DisplaySettingsKey> keys = [] {
        // The compiler checks that Int and Colour match the member's type, but nothing ties the
        // key text to the member's name, so a wrong pairing compiles. The key text is what the
        // profile knows a setting by: changing it cuts the link to values already saved.
        std::vector<DisplaySettingsKey> k = {
            Int("Wave", "WaveOn", &S::WaveOn),
            Int("Wave", "Wave2On", &S::Wave2On),
            Int("Wave", "WaveSize", &S::WaveSize),
            Int("Wave", "Wave2Size", &S::Wave2Size),
            Int("Wave", "WavePosition", &S::WavePosition),
            Int("Wave", "Wave2Position", &S::Wave2Position),
            Int("Wave", "WaveOffset", &S::WaveOffset),
            Int("Wave", "Wave2Offset", &S::Wave2Offset),
            Colour("Wave", "WaveColor", &S::WaveColor),
            Colour("Wave", "Wave0Color", &S::Wave0Color),
            Colour("Wave", "Wave1Color", &S::Wave1Color),
            Colour("Wave", "Wave2Color", &S::Wave2Color),
            Int("Intensity", "IntensityOn", &S::IntensityOn),
            Int("Intensity", "Intensity2On", &S::Intensity2On),
            Int("Intensity", "IntensityWidth", &S::IntensityWidth),
            Int("Intensity", "Intensity2Width", &S::Intensity2Width),
            Int("Intensity", "IntensitySize", &S::IntensitySize),
            Int("Intensity", "Intensity2Size", &S::Intensity2Size),
            Int("Intensity", "IntensityPosition", &S::IntensityPosition),
            Int("Intensity", "Intensity2Position", &S::Intensity2Position),
            Colour("Intensity", "IntensityColor", &S::IntensityColor),
            Colour("Intensity", "Intensity2Color", &S::Intensity2Color),
            Int("Intensity", "IntensityFull", &S::IntensityFull),
            Int("Intensity", "Intensity2Full", &S::Intensity2Full),
            Int("Time", "TimeOn", &S::TimeOn),
            Int("Time", "Time2On", &S::Time2On),
            Int("Time", "TimeWidth", &S::TimeWidth),
            Int("Time", "Time2Width", &S::Time2Width),
            Int("Time", "TimeSize", &S::TimeSize),
            Int("Time", "Time2Size", &S::Time2Size),
            Int("Time", "TimePosition", &S::TimePosition),
            Int("Time", "Time2Position", &S::Time2Position),
            Colour("Time", "TimeColor", &S::TimeColor),
            Colour("Time", "Time2Color", &S::Time2Color),
            Colour("Time", "TimeSpectroCombColor", &S::TimeSpectroCombColor),
            Colour("Time", "TimePrintSpectroCombColor", &S::TimePrintSpectroCombColor),
            Colour("Time", "Time2SpectroCombColor", &S::Time2SpectroCombColor),
            Colour("Time", "Time2PrintSpectroCombColor", &S::Time2PrintSpectroCombColor),
            Int("FZero", "FZeroOn", &S::FZeroOn),
            Int("FZero", "FZero2On", &S::FZero2On),
            Int("FZero", "FZeroWidth", &S::FZeroWidth),
            Int("FZero", "FZero2Width", &S::FZero2Width),
            Int("FZero", "FZeroSize", &S::FZeroSize),
            Int("FZero", "FZero2Size", &S::FZero2Size),
            Int("FZero", "FZeroPosition", &S::FZeroPosition),
            Int("FZero", "FZero2Position", &S::FZero2Position),
            Colour("FZero", "FZeroColor", &S::FZeroColor),
            Colour("FZero", "FZero2Color", &S::FZero2Color),
            Colour("FZero", "FZeroSpectroCombColor", &S::FZeroSpectroCombColor),
            Colour("FZero", "FZeroPrintSpectroCombColor", &S::FZeroPrintSpectroCombColor),
            Colour("FZero", "FZero2SpectroCombColor", &S::FZero2SpectroCombColor),
            Colour("FZero", "FZero2PrintSpectroCombColor", &S::FZero2PrintSpectroCombColor),
            Int("FZero", "DisplayDot", &S::DisplayDot),
            Int("FZero", "DisplayDot2", &S::DisplayDot2),
            Colour("FZero", "FZeroAutocorrelationColor", &S::FZeroAutocorrelationColor),
            Colour("FZero", "FZero2AutocorrelationColor", &S::FZero2AutocorrelationColor),
            Colour("FZero", "FZeroAmdfColor", &S::FZeroAmdfColor),
            Colour("FZero", "FZero2AmdfColor", &S::FZero2AmdfColor),
            Colour("FZero", "FZeroNullColor", &S::FZeroNullColor),
            Colour("FZero", "FZero2NullColor", &S::FZero2NullColor),
            Colour("FZero", "FZeroBrushColor", &S::FZeroBrushColor),
            Colour("FZero", "FZero2BrushColor", &S::FZero2BrushColor),
            Colour("FZero", "FZeroHarmoColor", &S::FZeroHarmoColor),
            Colour("FZero", "FZero2HarmoColor", &S::FZero2HarmoColor),
            Colour("FZero", "FZeroPeriodColor", &S::FZeroPeriodColor),
            Colour("FZero", "FZero2PeriodColor", &S::FZero2PeriodColor),
            Colour("FZero", "FZeroCepstrumColor", &S::FZeroCepstrumColor),
            Colour("FZero", "FZero2CepstrumColor", &S::FZero2CepstrumColor),
            Int("Screen", "UseBitmap", &S::UseBitmap),
            Int("Screen", "ScreenZoom", &S::ScreenZoom),
            Int("Screen", "BlackAndWhite", &S::BlackAndWhite),
            Int("Screen", "LayerBlackAndWhite", &S::LayerBlackAndWhite),
            Int("Screen", "HideAnnotation", &S::HideAnnotation),
            Int("Screen", "AutoSave", &S::AutoSave),
            Int("Screen", "ThinCursor", &S::ThinCursor),
            Int("Screen", "Beep", &S::Beep),
            Colour("Screen", "BackgroundColor", &S::BackgroundColor),
            Colour("Screen", "ThinCursorColor", &S::ThinCursorColor),
        };
        // Each call appends four entries, so the order is by setting and then by channel:
        // Subglottal1On to Subglottal4On come before SubglottalScale1On.
        Channels(k, "Subglottal#On", &S::SubglottalOn);
        Channels(k, "SubglottalScale#On", &S::SubglottalScaleOn);
        Channels(k, "Subglottal#Width", &S::SubglottalWidth);
        Channels(k, "Subglottal#Size", &S::SubglottalSize);
        Channels(k, "Subglottal#Position", &S::SubglottalPosition);
        Channels(k, "Subglottal#Delay", &S::SubglottalDelay);
        Channels(k, "CoeffReduc#", &S::CoeffReduc);
        // Colours need the cast to int in their reader, which Channels does not do, so they get
        // their own loop.
        for (int n = 0; n < 4; ++n) {
            // These are literals, which last for the whole program and need no place in the deque.
            static const char* const colourKeys[] = {"Subglottal1Color", "Subglottal2Color", "Subglottal3Color",
                                                     "Subglottal4Color"};
            k.push_back({"Subglottal", colourKeys[n],
                         [n](const S& s) { return static_cast<int>(s.SubglottalColor[n]); }});
        }
        // Moving the vector out leaves the key pointers valid, because they point at literals and
        // at the deque, not into the vector.
        return k;
    }();
    return keys;
}
