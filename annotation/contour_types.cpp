/*
 * Keeps the built-in table of contour types and turns it into settings, role labels and item
 * attributes. SetContourLabels and SetDefaultContourColors copy table columns into the settings;
 * ApplyLabelType reads those settings to derive an item's type from its name, and ContourLabelOf
 * goes the opposite way, from type to name. Nothing is kept between calls: the caller holds the
 * settings and the items.
 */
#include "annotation/contour_types.h"

// The order is a contract: row i describes segment type SEGMENT_CONTOUR0 + i and must match the
// CONTOUR_ constants, so row 4 is CONTOUR_CDEC.
const std::array<CONTOURTYPEINFO, kContourTypeCount> kContourTypeInfo{{
    {u"Cneu", u"H*", u" Neutral < Glissando", 0x000080, 2208, 2218, 32932},
    {u"Cfal", u"HL*", u" Falling > Glissando", 0x00FF00, 2209, 2219, 32948},
    {u"Cris", u"LH*", u" Rising  > Glissando", 0xFF8000, 2210, 2220, 32949},
    {u"Ccom", u"LL*H", u" Complex contour", 0xFFFF00, 2211, 2221, 32950},
    {u"Cdec", u"L*L%", u" Terminal Declarative", 0x0000FF, 2212, 2222, 32951},
    {u"Cint", u"H*H%", u" Terminal Interrogative", 0xFF00FF, 2213, 2223, 32952},
    {u"C0n", u"H*L%", u" Post terminal declatative", 0x0080FF, 2225, 2226, 32953},
    {u"Cfap", u"H*L#", u" Falling before pause", 0x008000, 2224, 2235, 32954},
    {u"Cin", u"HH%", u" Post terminal Interrogative", 0xC080FF, 2228, 2236, 32955},
    {u"Chi", u"HL%", u" High", 0xFF0000, 2229, 2237, 32956},
    {u"Cins", u"HiLi", u" Emphatic", 0xFED967, 2230, 2238, 32957},
    {u"Euh", u"LL", u" Euh hesitation", 0x8080FF, 2232, 2239, 32958},
}};

void SetContourLabels(CONTOURTYPESETTINGS& types, bool tobi)
{
    for (int i = 0; i < kContourTypeCount; ++i) {
        const CONTOURTYPEINFO& t = kContourTypeInfo[size_t(i)];
        types.ContourName[size_t(i)] = QString::fromUtf16(tobi ? t.tobi : t.own);
    }
}

// The result is a copy, so a later change of the page's labels leaves roles taken before as they
// were.
ContourRoles RolesFromLabels(const CONTOURTYPESETTINGS& types)
{
    ContourRoles roles;
    for (size_t i = 0; i < roles.size(); ++i)
        roles[i] = types.ContourName[i];
    return roles;
}

ContourRoles OwnRoles()
{
    ContourRoles roles;
    for (size_t i = 0; i < roles.size(); ++i)
        roles[i] = QString::fromUtf16(kContourTypeInfo[i].own);
    return roles;
}

void SetDefaultContourColors(CONTOURTYPESETTINGS& types)
{
    for (size_t i = 0; i < size_t(kContourTypeCount); ++i) {
        types.SegmentContourColor[i] = kContourTypeInfo[i].colour;
        types.SegmentContourWidth[i] = kDefaultContourWidth;
    }
    types.ProsodicStructureColor = kStructureOutsideColour;
    types.ProsodicStructureBlockColor = kStructureInsideColour;
}

SEGMENTITEM ApplyLabelType(SEGMENTITEM item, const CONTOURTYPESETTINGS& types)
{
    if (item.Name == u"PS")
        return item;
    // The lowest index wins when labels repeat: with the start names, "L" stands at 9 and 11, and
    // an item named "L" gets type SEGMENT_CONTOUR0 + 9.
    for (size_t i = 0; i < size_t(kContourTypeCount); ++i)
        if (types.ContourName[i] == item.Name) {
            item.Type = SEGMENT_CONTOUR0 + int(i);
            item.Color = types.SegmentContourColor[i];
            item.Width = types.SegmentContourWidth[i];
            return item;
        }
    return item;
}

QString ContourLabelOf(const SEGMENTITEM& item, const CONTOURTYPESETTINGS& types)
{
    return IsContourType(item.Type) ? types.ContourName[size_t(item.Type - SEGMENT_CONTOUR0)] : QString();
}
