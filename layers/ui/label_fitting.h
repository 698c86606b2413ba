#pragma once
// Fitting a segment's label into its box: one line, centred, cut with an ellipsis when it does not
// fit; labels longer than the program handles are cut first, and the user is told once.
#include <QString>

class QFont;
class QFontMetrics;

// The longest label drawn, in UTF-16 characters; the message names this same limit.
constexpr int kMaxLabelLength = 16192;
extern const QString kMsgLabelTooLong;

// The label cut to kMaxLabelLength characters; *truncated tells whether it was cut.
QString CapLabelLength(const QString& label, bool* truncated = nullptr);
// The text that fits in width pixels: the label, or its start with an ellipsis; empty when not even
// the ellipsis fits.
QString FitLabel(const QString& label, const QFontMetrics& metrics, int width);

// Narrows or widens font so that its average character is width pixels wide, as a layer font's
// width asks; a width of 0 keeps the face's own proportions.
void ApplyFontWidth(QFont& font, int width);
