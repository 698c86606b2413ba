/*
 * Keeps one program-wide list of tab descriptions, which Register fills and For filters by host
 * and returns in place order.
 */
#include "app/ui/inner_page_registry.h"

#include <algorithm>
#include <list>

namespace {

// A list keeps the entries in place, so the pointers For hands out stay valid.
std::list<InnerPageInfo>& InnerPages()
{
    static std::list<InnerPageInfo> pages;
    return pages;
}

} // namespace

void CInnerPageRegistry::Register(InnerPageInfo page)
{
    for (InnerPageInfo& known : InnerPages()) {
        // Host and place together are the key. Assigning into the existing entry keeps its
        // address, so a pointer For gave out earlier reads the new tab.
        if (known.host == page.host && known.place == page.place) {
            known = std::move(page);
            return;
        }
    }
    InnerPages().push_back(std::move(page));
}

std::vector<const InnerPageInfo*> CInnerPageRegistry::For(const QString& host)
{
    std::vector<const InnerPageInfo*> found;
    for (const InnerPageInfo& page : InnerPages())
        if (page.host == host)
            found.push_back(&page);
    std::stable_sort(found.begin(), found.end(),
                     [](const InnerPageInfo* a, const InnerPageInfo* b) { return a->place < b->place; });
    return found;
}
