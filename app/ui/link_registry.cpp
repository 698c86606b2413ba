/*
 * Keeps, for each interface type, a stack of offered pointers whose newest entry is the one found.
 */
#include "app/ui/link_registry.h"

#include <algorithm>

namespace {
std::unordered_map<std::type_index, std::vector<void*>>& Links()
{
    static std::unordered_map<std::type_index, std::vector<void*>> links;
    return links;
}
} // namespace

void CLinkRegistry::Offer(std::type_index type, void* link)
{
    if (link)
        Links()[type].push_back(link);
}

void CLinkRegistry::Withdraw(std::type_index type, void* link)
{
    auto it = Links().find(type);
    if (it == Links().end())
        return;
    auto& offered = it->second;
    // The emptied list stays in the map, which is why Find also tests for an empty one.
    offered.erase(std::remove(offered.begin(), offered.end(), link), offered.end());
}

void* CLinkRegistry::Find(std::type_index type)
{
    auto it = Links().find(type);
    // After offers A then B this gives B; once B is withdrawn it gives A.
    return it == Links().end() || it->second.empty() ? nullptr : it->second.back();
}
