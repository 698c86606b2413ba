#pragma once
// The twelve prosodic contour types: their built-in label sets (own and ToBI), legends and default
// colours, the role labels by which the classifier and the rules recognise a type, and the
// derivation of an item's type, colour and width from its label.
#include <QString>
#include <array>

#include "annotation/contour_type_settings.h"
#include "annotation/segment_item.h"

// Contour type indexes (segment type = SEGMENT_CONTOUR0 + index).
constexpr int CONTOUR_CNEU = 0;  // neutral, below the glissando threshold
constexpr int CONTOUR_CFAL = 1;  // falling
constexpr int CONTOUR_CRIS = 2;  // rising
constexpr int CONTOUR_CCOM = 3;  // complex
constexpr int CONTOUR_CDEC = 4;  // terminal declarative
constexpr int CONTOUR_CINT = 5;  // terminal interrogative
constexpr int CONTOUR_C0N = 6;   // post-terminal declarative
constexpr int CONTOUR_CFAP = 7;  // falling before a pause
constexpr int CONTOUR_CIN = 8;   // post-terminal interrogative
constexpr int CONTOUR_CHI = 9;   // high
constexpr int CONTOUR_CINS = 10; // emphatic
constexpr int CONTOUR_EUH = 11;  // hesitation

struct CONTOURTYPEINFO {
    const char16_t* own;    // the own label set
    const char16_t* tobi;   // the ToBI label set
    const char16_t* legend; // the text shown beside the type buttons
    COLORREF colour;        // default colour (0x00BBGGRR)
    int button;             // type button id of the Annotation page
    int swatch;             // colour swatch id
    int command;            // the analysis pane's command that gives a contour this type
};
extern const std::array<CONTOURTYPEINFO, kContourTypeCount> kContourTypeInfo;

// The default colours of the prosodic structure, outside and inside block.
constexpr COLORREF kStructureOutsideColour = 0xC08000;
constexpr COLORREF kStructureInsideColour = 0x40B400;
constexpr int kDefaultContourWidth = 12;

// One role label per type: what the classifier writes and the rules recognise.
using ContourRoles = std::array<QString, kContourTypeCount>;

inline bool IsContourType(int type)
{
    return type >= SEGMENT_CONTOUR0 && type <= SEGMENT_LAST_CONTOUR;
}

// The own (tobi false) or ToBI label set as the current labels of the twelve types.
void SetContourLabels(CONTOURTYPESETTINGS& types, bool tobi);
// The current labels copied into role labels.
ContourRoles RolesFromLabels(const CONTOURTYPESETTINGS& types);
// The own labels as role labels (the page's start state).
ContourRoles OwnRoles();
// The twelve default colours, width 12 for every type and the two structure colours.
void SetDefaultContourColors(CONTOURTYPESETTINGS& types);
// The item with type, colour and width of the first type whose current label equals its Name
// exactly; unchanged for the name "PS" and for a name that matches no label.
SEGMENTITEM ApplyLabelType(SEGMENTITEM item, const CONTOURTYPESETTINGS& types);
// The current label of an item's contour type; empty for any other type.
QString ContourLabelOf(const SEGMENTITEM& item, const CONTOURTYPESETTINGS& types);
