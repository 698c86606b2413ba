#pragma once
// Links between pages: when one page needs another page's service (play a range, the transfer
// options, the aligned text), the subsystem that offers the service declares a small interface in a
// header without widget includes, its page offers itself under that interface when it is built
// (CLinkOffer as a member), and callers find it by type with Link<T>(). Neither side includes the
// other's headers.
//
// Several main frames can exist at once in tests: the link offered last is the one found, and a
// withdrawn link hands the place back to the one offered before it.
#include <typeindex>
#include <unordered_map>
#include <vector>

class CLinkRegistry {
public:
    template <class T> static void Offer(T* link) { Offer(std::type_index(typeid(T)), link); }
    template <class T> static void Withdraw(T* link) { Withdraw(std::type_index(typeid(T)), link); }
    template <class T> static T* Find() { return static_cast<T*>(Find(std::type_index(typeid(T)))); }

private:
    static void Offer(std::type_index type, void* link);
    static void Withdraw(std::type_index type, void* link);
    static void* Find(std::type_index type);
};

// The service of type T offered last, null when no page offers it.
template <class T> T* Link()
{
    return CLinkRegistry::Find<T>();
}

// Offers `link` under T for the lifetime of this object (a member of the offering page).
template <class T> class CLinkOffer {
public:
    explicit CLinkOffer(T* link) : m_link(link) { CLinkRegistry::Offer<T>(m_link); }
    ~CLinkOffer() { CLinkRegistry::Withdraw<T>(m_link); }
    CLinkOffer(const CLinkOffer&) = delete;
    CLinkOffer& operator=(const CLinkOffer&) = delete;

private:
    T* m_link;
};
