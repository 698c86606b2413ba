#pragma once
// The annotation page's settings of the twelve contour types and of the prosodic structure.
#include <QString>
#include <array>
#include <cstdint>

using COLORREF = uint32_t;

constexpr int kContourTypeCount = 12;

struct CONTOURTYPESETTINGS {
    // The start values, as a new profile has them.
    std::array<COLORREF, kContourTypeCount> SegmentContourColor{0xFFFFFF, 0xC8DCC8, 0x000080, 0x00FF00,
                                                                0x0000FF, 0x00FFFF, 0x00FFFF, 0x00FFFF,
                                                                0x00FFFF, 0x00FFFF, 0x00FFFF, 0x00FFFF};
    COLORREF ProsodicStructureColor = 0xFF0000;
    COLORREF ProsodicStructureBlockColor = 0xFF0000;
    std::array<int32_t, kContourTypeCount> SegmentContourWidth{12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12};
    int32_t ProsodicStructureWidth = 9;
    // Names of the twelve contour types and, last, of the prosodic structure; at most
    // kNameLength characters each.
    std::array<QString, kContourTypeCount + 1> ContourName{
        QStringLiteral("INS"), QStringLiteral("Cx"), QStringLiteral("Cn"), QStringLiteral("C2"),
        QStringLiteral("C1"),  QStringLiteral("C0"), QStringLiteral("Ci"), QStringLiteral("%"),
        QStringLiteral("Hi"),  QStringLiteral("L"),  QStringLiteral("H"),  QStringLiteral("L"),
        QString()};

    static constexpr int kNameLength = 31;
    bool operator==(const CONTOURTYPESETTINGS&) const = default;
};
