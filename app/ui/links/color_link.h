#pragma once
// What other subsystems ask of the Colours page (display/ui/page_color.h): showing one of its tabs.
#include <QString>

class IColorPageLink {
public:
    virtual ~IColorPageLink() = default;
    // Brings the Colours page to the front with the tab of class className shown; false when there is no such tab.
    virtual bool ShowColorTab(const QString& className) = 0;
};
