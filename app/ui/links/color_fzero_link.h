#pragma once
// What other subsystems ask of the Colours page's Fo tab (display/ui/page_color_tabs.h).
class IColorFZeroPageLink {
public:
    virtual ~IColorFZeroPageLink() = default;
    // Loads the tab's controls again from the panes (what showing the tab does).
    virtual void ReloadFoColours() = 0;
    // The tab's "Automatic" box shows the automatic Fo range as switched on.
    virtual void ShowFoAutomatic() = 0;
};
