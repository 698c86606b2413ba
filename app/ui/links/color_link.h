#pragma once
// What the display-colour page offers other parts of the program.
#include <QString>

class IColorPageLink {
public:
    virtual ~IColorPageLink() = default;
    // Activates the colour page and its inner page of that class; false when it has none.
    virtual bool ShowColorInnerPage(const QString& className) = 0;
};
