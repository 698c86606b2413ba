#pragma once
// The annotation page's settings of the twelve contour types and of the prosodic structure.
#include <QString>
#include <array>
#include <cstdint>

using COLORREF = uint32_t;

constexpr int kContourTypeCount = 12;

struct CONTOURTYPESETTINGS {
    std::array<COLORREF, kContourTypeCount> SegmentContourColor{0x0000FF, 0xFF0000, 0x00A000, 0x800080,
                                                                0x008080, 0x808000, 0x0080FF, 0xFF0080,
                                                                0x404040, 0x00FFFF, 0xFF8000, 0x8000FF};
    COLORREF ProsodicStructureColor = 0x000000;
    COLORREF ProsodicStructureBlockColor = 0xC0C0C0;
    std::array<int32_t, kContourTypeCount> SegmentContourWidth{3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
    int32_t ProsodicStructureWidth = 2;
    // Names of the twelve contour types and, last, of the prosodic structure; at most
    // kNameLength characters each.
    std::array<QString, kContourTypeCount + 1> ContourName;

    static constexpr int kNameLength = 31;
    bool operator==(const CONTOURTYPESETTINGS&) const = default;
};
