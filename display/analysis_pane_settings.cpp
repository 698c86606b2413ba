/*
 * Loads the display settings of an analysis pane from the profile, switches them to black and
 * white and back, and picks the colour of an Fo curve by method. Most fields are read through
 * small tables that tie a section and key to a member, with the fallback taken from the same
 * member of a defaults object; the rest use fallbacks written in place. The functions keep no
 * state of their own: they work on the settings objects passed in. Reading assigns the colours
 * afresh, so a black and white switch has to come after it to last.
 */
#include "display/analysis_pane_settings.h"

#include "app/profile_ranges.h"

namespace {
using S = CAnalysisPaneSettings;

// One table row: where a value stands in the profile and which member receives it. The pointer to
// member lets one Read serve every int setting and take the fallback from the same member of the
// defaults.
struct IntKey {
    const char* section;
    const char* key;
    int S::*member;
};
// The same row for a colour. It is a type of its own because COLORREF is unsigned, and the type of
// the row selects the Read overload with the casts.
struct ColourKey {
    const char* section;
    const char* key;
    COLORREF S::*member;
};

// Stores what the profile returns with no range check; a setting that needs limits has to be
// checked by the caller afterwards.
void Read(IProfileReader& p, const S& d, S& s, const IntKey& k)
{
    s.*k.member = p.GetInt(k.section, k.key, d.*k.member);
}
// The profile reader deals in int, so the colour is cast on the way in and back on the way out. A
// colour of the form 0x00BBGGRR fits an int and comes through unchanged.
void Read(IProfileReader& p, const S& d, S& s, const ColourKey& k)
{
    s.*k.member = static_cast<COLORREF>(p.GetInt(k.section, k.key, static_cast<int>(d.*k.member)));
}
} // namespace

// Fills s from the profile p, with d as the source of most fallbacks. Every field handled here is
// overwritten, whatever s held before.
void ReadAnalysisPaneProfile(IProfileReader& p, const S& d, S& s)
{
    // Spectrogram band: out-of-range values fall back to sensible ones.
    s.Size = p.GetInt("Spectro", "Size", d.Size);
    // The cast turns a negative number into a very large one, so one comparison checks both ends:
    // -1 becomes 4294967295 and gives 80, while 0 and 1000 are kept. The replacement is the fixed
    // 80, not d.Size.
    if (static_cast<unsigned>(s.Size) > 1000)
        s.Size = 80;
    s.Position = p.GetInt("Spectro", "Position", d.Position);
    // The same check with 100 as the replacement; 0 is a valid position.
    if (static_cast<unsigned>(s.Position) > 1000)
        s.Position = 100;
    s.SpectroFMaxAbs = p.GetInt("Spectro", "SpectroFMaxAbs", 2000);
    p.GetInt("Spectro", "SpectroFMin", 0);
    p.GetInt("Spectro", "SpectroFMax", 100);
    // These two take fixed values whatever the profile holds, so a stored SpectroFMin or
    // SpectroFMax has no effect on s.
    s.SpectroFMin = 0;
    s.SpectroFMax = 100;
    // The fallbacks of these three are the literals here; the values in d play no part.
    s.ZeroTreshold = p.GetInt("Spectro", "ZeroTreshold", -15);
    s.MultFactor = p.GetInt("Spectro", "MultFactor", 28);
    s.Enhancement = p.GetInt("Spectro", "Enhancement", 3);
    s.SpectroMode = p.GetInt("Spectro", "SpectroMode", d.SpectroMode);
    // A stored mode outside 0 to 3, such as 4 or -1, becomes 0 and not d.SpectroMode, which serves
    // only when the key is absent.
    if (s.SpectroMode < 0 || s.SpectroMode > 3)
        s.SpectroMode = 0;

    // A further int setting of this section needs just one more row. The key text is what existing
    // profiles contain, so renaming a key would lose the stored value and bring back the fallback.
    static const IntKey waveInts[] = {{"Wave", "WaveOn", &S::WaveOn},
                                      {"Wave", "Wave2On", &S::Wave2On},
                                      {"Wave", "WaveSize", &S::WaveSize},
                                      {"Wave", "Wave2Size", &S::Wave2Size},
                                      {"Wave", "WavePosition", &S::WavePosition},
                                      {"Wave", "Wave2Position", &S::Wave2Position}};
    for (const IntKey& k : waveInts)
        Read(p, d, s, k);
    // Colours need a table of their own, since a pointer to a COLORREF member does not convert to
    // a pointer to an int member.
    static const ColourKey waveColours[] = {{"Wave", "WaveColor", &S::WaveColor},
                                            {"Wave", "Wave0Color", &S::Wave0Color},
                                            {"Wave", "Wave1Color", &S::Wave1Color},
                                            {"Wave", "Wave2Color", &S::Wave2Color}};
    for (const ColourKey& k : waveColours)
        Read(p, d, s, k);

    static const IntKey intensityInts[] = {{"Intensity", "IntensityOn", &S::IntensityOn},
                                           {"Intensity", "Intensity2On", &S::Intensity2On},
                                           {"Intensity", "IntensityWidth", &S::IntensityWidth},
                                           {"Intensity", "Intensity2Width", &S::Intensity2Width},
                                           {"Intensity", "IntensitySize", &S::IntensitySize},
                                           {"Intensity", "Intensity2Size", &S::Intensity2Size},
                                           {"Intensity", "IntensityPosition", &S::IntensityPosition},
                                           {"Intensity", "Intensity2Position", &S::Intensity2Position}};
    for (const IntKey& k : intensityInts)
        Read(p, d, s, k);
    // Single settings use a row built on the spot, which takes the same path as the tables.
    Read(p, d, s, ColourKey{"Intensity", "IntensityColor", &S::IntensityColor});
    Read(p, d, s, ColourKey{"Intensity", "Intensity2Color", &S::Intensity2Color});
    Read(p, d, s, IntKey{"Intensity", "IntensityFull", &S::IntensityFull});
    Read(p, d, s, IntKey{"Intensity", "Intensity2Full", &S::Intensity2Full});

    // The Subglottal settings are arrays, and C++ has no pointer to member for one element of an
    // array. The keys therefore stand in lists indexed like the fields: n = 0 reads
    // "Subglottal1Width" into SubglottalWidth[0]. Each list must keep four names in ascending
    // order.
    static const char* const widthKeys[] = {"Subglottal1Width", "Subglottal2Width", "Subglottal3Width",
                                            "Subglottal4Width"};
    static const char* const sizeKeys[] = {"Subglottal1Size", "Subglottal2Size", "Subglottal3Size",
                                           "Subglottal4Size"};
    static const char* const positionKeys[] = {"Subglottal1Position", "Subglottal2Position",
                                               "Subglottal3Position", "Subglottal4Position"};
    static const char* const colourKeys[] = {"Subglottal1Color", "Subglottal2Color", "Subglottal3Color",
                                             "Subglottal4Color"};
    static const char* const delayKeys[] = {"Subglottal1Delay", "Subglottal2Delay", "Subglottal3Delay",
                                            "Subglottal4Delay"};
    // These keys carry their number at the end, unlike the lists above, but belong to the same
    // "Subglottal" section.
    static const char* const reducKeys[] = {"CoeffReduc1", "CoeffReduc2", "CoeffReduc3", "CoeffReduc4"};
    for (int n = 0; n < 4; ++n)
        s.SubglottalWidth[n] = p.GetInt("Subglottal", widthKeys[n], d.SubglottalWidth[n]);
    for (int n = 0; n < 4; ++n)
        s.SubglottalSize[n] = p.GetInt("Subglottal", sizeKeys[n], d.SubglottalSize[n]);
    for (int n = 0; n < 4; ++n)
        s.SubglottalPosition[n] = p.GetInt("Subglottal", positionKeys[n], d.SubglottalPosition[n]);
    // The element is cast to int and back here, as the colour overload of Read does for single
    // members.
    for (int n = 0; n < 4; ++n)
        s.SubglottalColor[n] = static_cast<COLORREF>(
            p.GetInt("Subglottal", colourKeys[n], static_cast<int>(d.SubglottalColor[n])));
    for (int n = 0; n < 4; ++n)
        s.SubglottalDelay[n] = p.GetInt("Subglottal", delayKeys[n], d.SubglottalDelay[n]);
    for (int n = 0; n < 4; ++n)
        s.CoeffReduc[n] = p.GetInt("Subglottal", reducKeys[n], d.CoeffReduc[n]);

    static const IntKey foInts[] = {{"FZero", "FZeroOn", &S::FZeroOn},
                                    {"FZero", "FZero2On", &S::FZero2On},
                                    {"FZero", "FZeroWidth", &S::FZeroWidth},
                                    {"FZero", "FZero2Width", &S::FZero2Width},
                                    {"FZero", "FZeroAutomatic", &S::FZeroAutomatic},
                                    {"FZero", "FZeroSize", &S::FZeroSize},
                                    {"FZero", "FZero2Size", &S::FZero2Size},
                                    {"FZero", "FZeroPosition", &S::FZeroPosition},
                                    {"FZero", "FZero2Position", &S::FZero2Position}};
    for (const IntKey& k : foInts)
        Read(p, d, s, k);
    // The comb colours come in two forms, with and without "Print" in the name. ApplyBlackAndWhite
    // changes the ones without it and leaves the others as read.
    static const ColourKey foColours[] = {
        {"FZero", "FZeroColor", &S::FZeroColor},
        {"FZero", "FZero2Color", &S::FZero2Color},
        {"FZero", "FZeroSpectroCombColor", &S::FZeroSpectroCombColor},
        {"FZero", "FZeroPrintSpectroCombColor", &S::FZeroPrintSpectroCombColor},
        {"FZero", "FZero2SpectroCombColor", &S::FZero2SpectroCombColor},
        {"FZero", "FZero2PrintSpectroCombColor", &S::FZero2PrintSpectroCombColor}};
    for (const ColourKey& k : foColours)
        Read(p, d, s, k);
    Read(p, d, s, IntKey{"FZero", "DisplayDot", &S::DisplayDot});
    Read(p, d, s, IntKey{"FZero", "DisplayDot2", &S::DisplayDot2});

    s.BackgroundColor = static_cast<COLORREF>(p.GetInt("Screen", "BackgroundColor", int(d.BackgroundColor)));
    // This fallback is a literal, not a member of d. COLORREF keeps red in the lowest byte, so
    // 0x00FFFF is full red and full green without blue: yellow.
    s.ThinCursorColor = static_cast<COLORREF>(p.GetInt("Screen", "ThinCursorColor", 0x00FFFF));

    static const IntKey timeInts[] = {{"Time", "TimeOn", &S::TimeOn},
                                      {"Time", "Time2On", &S::Time2On},
                                      {"Time", "TimeWidth", &S::TimeWidth},
                                      {"Time", "Time2Width", &S::Time2Width},
                                      {"Time", "TimeSize", &S::TimeSize},
                                      {"Time", "Time2Size", &S::Time2Size},
                                      {"Time", "TimePosition", &S::TimePosition},
                                      {"Time", "Time2Position", &S::Time2Position}};
    for (const IntKey& k : timeInts)
        Read(p, d, s, k);
    static const ColourKey timeColours[] = {
        {"Time", "TimeColor", &S::TimeColor},
        {"Time", "Time2Color", &S::Time2Color},
        {"Time", "TimeSpectroCombColor", &S::TimeSpectroCombColor},
        {"Time", "TimePrintSpectroCombColor", &S::TimePrintSpectroCombColor},
        {"Time", "Time2SpectroCombColor", &S::Time2SpectroCombColor},
        {"Time", "Time2PrintSpectroCombColor", &S::Time2PrintSpectroCombColor}};
    for (const ColourKey& k : timeColours)
        Read(p, d, s, k);

    // Together with FZeroColor and FZero2Color, these are the colours that FZeroMethodColor
    // chooses from. The order of the rows has no meaning and differs from the method numbers
    // there.
    static const ColourKey methodColours[] = {
        {"FZero", "FZeroAutocorrelationColor", &S::FZeroAutocorrelationColor},
        {"FZero", "FZero2AutocorrelationColor", &S::FZero2AutocorrelationColor},
        {"FZero", "FZeroAmdfColor", &S::FZeroAmdfColor},
        {"FZero", "FZero2AmdfColor", &S::FZero2AmdfColor},
        {"FZero", "FZeroNullColor", &S::FZeroNullColor},
        {"FZero", "FZero2NullColor", &S::FZero2NullColor},
        {"FZero", "FZeroBrushColor", &S::FZeroBrushColor},
        {"FZero", "FZero2BrushColor", &S::FZero2BrushColor},
        {"FZero", "FZeroHarmoColor", &S::FZeroHarmoColor},
        {"FZero", "FZero2HarmoColor", &S::FZero2HarmoColor},
        {"FZero", "FZeroPeriodColor", &S::FZeroPeriodColor},
        {"FZero", "FZero2PeriodColor", &S::FZero2PeriodColor},
        {"FZero", "FZeroCepstrumColor", &S::FZeroCepstrumColor},
        {"FZero", "FZero2CepstrumColor", &S::FZero2CepstrumColor}};
    for (const ColourKey& k : methodColours)
        Read(p, d, s, k);
    // The formant marks start in their own colours: F1 a dark red (192, 32, 32) apart from the bright
    // red of the Fo curve over the spectrogram, F2 blue, F3 cyan, F4 white.
    static constexpr COLORREF kFormantColours[4] = {0x2020C0, 0xFF0000, 0xFFFF00, 0xFFFFFF};
    // The formant colours are set without asking the profile, so each read puts them back to these
    // four. In 0x2020C0 the lowest byte, 0xC0, is the red part, 192.
    for (int k = 0; k < 4; ++k)
        s.FormantColor[k] = kFormantColours[k];

    // The settings from here on fall back to literals, so d has no influence on them.
    s.Interpolate = p.GetInt("Screen", "Interpolate", 0);
    s.UseBitmap = p.GetInt("Screen", "UseBitmap", 1);
    s.RightToLeft = p.GetInt("Screen", "RightToLeft", 0);
    // Only the number is stored here; the colours read above stay as they are. To show the black
    // and white state, ApplyBlackAndWhite has to be called after this read.
    s.BlackAndWhite = p.GetInt("Screen", "BlackAndWhite", 0);
    s.LayerBlackAndWhite = p.GetInt("Screen", "LayerBlackAndWhite", 1);
    s.AutoSave = p.GetInt("Screen", "AutoSave", 0);
    s.ThinCursor = p.GetInt("Screen", "ThinCursor", 1);
    s.Beep = p.GetInt("Screen", "Beep", 1);
    s.Grid = p.GetInt("Screen", "Grid", 1);
    // The zoom times the pane's width sizes the pane's backing image.
    s.ScreenZoom = kScreenZoomRange.Bound(p.GetInt("Screen", "ScreenZoom", 1));
}

// Turning it on paints the listed colours black on a white background. Turning it off copies them
// from d, not from what s held before: a WaveColor read from the profile into s comes back only if
// d holds it too. The change is made in s alone and nothing is written to the profile.
void ApplyBlackAndWhite(bool on, const S& d, S& s)
{
    // Pointers to members let the loop below treat all these colours alike. A colour that is not
    // listed keeps its value in s in both directions.
    COLORREF S::*const colours[] = {&S::FZeroColor,
                                    &S::FZero2Color,
                                    &S::FZeroSpectroCombColor,
                                    &S::FZero2SpectroCombColor,
                                    &S::IntensityColor,
                                    &S::Intensity2Color,
                                    &S::WaveColor,
                                    &S::Wave0Color,
                                    &S::Wave1Color,
                                    &S::Wave2Color,
                                    &S::FZeroAutocorrelationColor,
                                    &S::FZeroAmdfColor,
                                    &S::FZeroCepstrumColor,
                                    &S::FZeroHarmoColor,
                                    &S::FZero2HarmoColor,
                                    &S::FZeroBrushColor,
                                    &S::FZero2BrushColor,
                                    &S::TimeColor,
                                    &S::Time2Color,
                                    &S::TimeSpectroCombColor,
                                    &S::Time2SpectroCombColor};
    s.BlackAndWhite = on ? 1 : 0;
    // The background is handled apart from the list because it turns white, 0xFFFFFF, where the
    // listed colours turn to 0, black.
    s.BackgroundColor = on ? 0xFFFFFF : d.BackgroundColor;
    for (COLORREF S::*c : colours)
        s.*c = on ? 0 : d.*c;
    // IntensityFull is an int and cannot stand in the colour list, but it follows the same
    // pattern: 0 when on, the value of d when off.
    s.IntensityFull = on ? 0 : d.IntensityFull;
}

// Gives the curve colour of a method, from the second group of fields when set is 1 and from the
// first for any other value. Set 1 with method 2 gives FZero2HarmoColor; set 0 with method 2 gives
// FZeroHarmoColor.
COLORREF FZeroMethodColor(const S& s, int set, int method, COLORREF current)
{
    const bool two = set == 1;
    switch (method) {
    // Method 0 uses the general curve colour; the other numbers have a colour field of their own.
    // The numbers must agree with those the callers pass, since a shifted case would paint a curve
    // in another method's colour.
    case 0:
        return two ? s.FZero2Color : s.FZeroColor;
    case 1:
        return two ? s.FZero2AmdfColor : s.FZeroAmdfColor;
    case 2:
        return two ? s.FZero2HarmoColor : s.FZeroHarmoColor;
    case 3:
        return two ? s.FZero2AutocorrelationColor : s.FZeroAutocorrelationColor;
    case 4:
        return two ? s.FZero2BrushColor : s.FZeroBrushColor;
    case 5:
        return two ? s.FZero2PeriodColor : s.FZeroPeriodColor;
    case 6:
        return two ? s.FZero2CepstrumColor : s.FZeroCepstrumColor;
    case 7:
        return two ? s.FZero2NullColor : s.FZeroNullColor;
    // A number outside 0 to 7 returns the colour passed in, so the caller can assign the result
    // without checking the method first.
    default:
        return current;
    }
}
