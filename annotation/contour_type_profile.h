#pragma once
// The contour types' colours, widths and names in the profile (section "Contour"): read once when
// the Annotation page is built at start, written when the program closes.
#include <QString>

#include "annotation/contour_type_settings.h"

// Profile keys of the contour types: "SegmentContour<n>Color", "SegmentContour<n>Width" and
// "Contour<n>Name" (n from 0).
QString ContourColorKey(int type);
QString ContourWidthKey(int type);
QString ContourNameKey(int type);

// Reads every key of section "Contour" into settings; a missing key (or an unusable width or an
// empty name) leaves the value settings hold. Only the first four characters of a stored name are
// used.
void ReadContourTypeProfile(CONTOURTYPESETTINGS& settings);
