#pragma once
// A text drawn over the analysis display at a sample position. The sound buffer keeps one array of
// them in insertion order, which is also the drawing order and the data-file order.
#include <QString>
#include <cstdint>

// A 0x00BBGGRR colour value (0x0000FF is red, 0xFF0000 blue).
using COLORREF = uint32_t;

// The font of a text item, field by field as the data file stores it.
struct LOGFONTW {
    int32_t lfHeight = -13;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 400;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 1;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    QString lfFaceName = QStringLiteral("Arial"); // at most kFaceNameLength characters

    static constexpr int kFaceNameLength = 31;
    bool operator==(const LOGFONTW&) const = default;
};

// Where the vertical position of a text item refers to.
enum TextCurveType : int32_t {
    TEXTCURVE_SCREEN = 0,
    TEXTCURVE_SPECTRO = 1,
    TEXTCURVE_FZERO = 2,
    TEXTCURVE_INTENSITY = 3,
    TEXTCURVE_WAVEFORM = 4,
};

struct TEXTITEMRECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const TEXTITEMRECT&) const = default;
};

struct TEXTITEM {
    int32_t Selected = 0;    // selected in the analysis pane; never saved
    int32_t Erased = 0;      // being deleted: neither drawn nor saved
    int32_t Layer = 0;       // the Text page's layer when the item was made
    int32_t StereoSide = 0;  // channel of a stereo sound (0 first, 1 second)
    TEXTITEMRECT Rect;       // extent of the drawn text, left and top 0; set when drawn
    int32_t SampleIndex = 0; // sample of the item's left edge
    int32_t CurveType = TEXTCURVE_SCREEN;
    int32_t Position = 0; // Screen: percent of the curve area from its top; FZero: curve offset
    LOGFONTW Font;
    COLORREF Color = 0;
    int32_t RecordIndex = 0; // language-lab recording number
    int32_t NbImitation = 0; // language-lab number of imitations
    int32_t NbPlayback = 0;  // the Text page's "Nb Playback" (0 to 8); not saved
    int32_t ScreenWidth = 0; // analysis pane client size when the item was made
    int32_t ScreenHeight = 0;
    QString Text;
    QString URL;

    bool operator==(const TEXTITEM&) const = default;

    // Two items are alike when layer, side, sample, curve type, position, the font's height, italic,
    // underline and face name, the colour and the text are equal.
    bool IsAlike(const TEXTITEM& other) const
    {
        return Layer == other.Layer && StereoSide == other.StereoSide && SampleIndex == other.SampleIndex &&
               CurveType == other.CurveType && Position == other.Position &&
               Font.lfHeight == other.Font.lfHeight && Font.lfItalic == other.Font.lfItalic &&
               Font.lfUnderline == other.Font.lfUnderline && Font.lfFaceName == other.Font.lfFaceName &&
               Color == other.Color && Text == other.Text;
    }
};
