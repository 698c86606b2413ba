#pragma once
// Tabs that one subsystem adds to the inner sheet of another subsystem's page: the search
// subsystem's "Lex" and "Query" pages after the Tables page's layer lists. The host page builds every
// tab registered under its class name, in the order of their places; it knows them only as widgets
// and reaches their services through links.
#include <QString>
#include <functional>
#include <vector>

class QWidget;

struct InnerPageInfo {
    QString host;    // the host page's class name ("CPageTable")
    int place = 0;   // order among the tabs registered for that host
    QString caption; // the tab's caption
    std::function<QWidget*(QWidget* parent)> factory;
};

class CInnerPageRegistry {
public:
    // Adds a tab, or replaces the one registered for the same host and place.
    static void Register(InnerPageInfo page);
    // The tabs registered for host, in the order of their places.
    static std::vector<const InnerPageInfo*> For(const QString& host);
};
