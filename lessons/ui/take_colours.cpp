/*
 * Supplies the eight take colours from the profile, falling back to built-in defaults, and lets
 * the user replace one through Qt's colour dialog. A chosen colour goes only into the caller's
 * variable.
 */
#include "lessons/ui/take_colours.h"

#include <QColorDialog>
#include <QString>

#include "app/ui/pane_paint_context.h"
#include "platform/profile.h"

namespace {
constexpr uint32_t kDefaultTakeColours[8] = {0xff,     0xffff, 0xff00ff, 0xff0000,
                                             0xffff00, 0xff,   0x80ff,   0xbc4080};
} // namespace

std::array<uint32_t, 8> ReadTakeColours()
{
    std::array<uint32_t, 8> colours{};
    for (int i = 0; i < 8; ++i)
        colours[size_t(i)] = uint32_t(qv::Profile::GetInt(
            QStringLiteral("Screen"), QStringLiteral("PlayColor%1").arg(i), int(kDefaultTakeColours[i])));
    return colours;
}

bool ChooseTakeColour(uint32_t& colour, QWidget* parent)
{
    const QColor chosen = QColorDialog::getColor(ColorRefToQColor(colour), parent);
    if (!chosen.isValid())
        return false;
    // Red takes the low byte, so pure blue (0, 0, 255) becomes 0xFF0000.
    colour = uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16;
    return true;
}
