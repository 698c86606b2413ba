#pragma once
// What the Tables page's query page offers other parts of the program.
#include <QString>

class ITableQueryLink {
public:
    virtual ~ITableQueryLink() = default;
    // The layer the query runs over, with its title for the caption.
    virtual void SetLayer(int layer, const QString& title) = 0;
};
