#pragma once
// What the Colours page offers other parts of the program: showing one of its tabs.
#include <QString>

class IColorPageLink {
public:
    virtual ~IColorPageLink() = default;
    // Activates the colour page and its inner page of that class; false when it has none.
    virtual bool ShowColorInnerPage(const QString& className) = 0;
    // Brings the Colours page to the front with the tab of class className shown; false when there is no such tab.
    virtual bool ShowColorTab(const QString& className) = 0;
};
