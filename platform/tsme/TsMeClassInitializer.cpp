/*
 * Registers class initialisers as they are constructed and runs them on behalf of named
 * applications. initTsMeClasses collects the unclaimed ones, sorts them parents first, then claims
 * and runs each, recording the sequence per application. removeTsMeClasses walks that sequence
 * backwards and releases the claims, so a later init can run them again. All of this shares one
 * registry without locking, so calls must not overlap between threads.
 */
#include "TsMeClassInitializer.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct InitRegistry {
    std::vector<TsMeClassInitializer*> all;                    // in construction order
    std::vector<std::string> apps;                             // application names by index
    std::map<std::string, std::vector<TsMeClassInitializer*>> runOrder; // per application
};

InitRegistry& registry()
{
    static InitRegistry* r = new InitRegistry; // outlives every module's static objects
    return *r;
}

// Initialisers store the position as their claim, so names are only appended; removing or sorting
// them would shift claims to other applications.
int appIndex(const std::string& name)
{
    auto& apps = registry().apps;
    auto it = std::find(apps.begin(), apps.end(), name);
    if (it != apps.end())
        return static_cast<int>(it - apps.begin());
    apps.push_back(name);
    return static_cast<int>(apps.size() - 1);
}

} // namespace

TsMeClassInitializer::TsMeClassInitializer(InitFn init, InitFn uninit, NameFn className, NameFn parentName)
    : mInit(init), mUninit(uninit), mClassName(className), mParentName(parentName)
{
    registry().all.push_back(this);
}

// Drops the object from both the full list and the run orders, which hold plain pointers that
// would otherwise dangle.
TsMeClassInitializer::~TsMeClassInitializer()
{
    auto& r = registry();
    r.all.erase(std::remove(r.all.begin(), r.all.end(), this), r.all.end());
    for (auto& [app, order] : r.runOrder)
        order.erase(std::remove(order.begin(), order.end(), this), order.end());
}

const char* TsMeClassInitializer::application() const
{
    return mApp < 0 ? nullptr : registry().apps[static_cast<std::size_t>(mApp)].c_str();
}

void initTsMeClasses(const char* appName)
{
    if (!appName)
        return;
    auto& r = registry();
    const int app = appIndex(appName);

    std::vector<TsMeClassInitializer*> pending;
    for (auto* i : r.all)
        if (i->mApp < 0)
            pending.push_back(i);

    // Parents first: a class whose parent is among the pending ones waits for it.
    std::set<std::string> pendingNames;
    for (auto* i : pending)
        if (i->className())
            pendingNames.insert(i->className());
    std::set<std::string> done;
    std::vector<TsMeClassInitializer*> order;
    // Each pass takes the classes whose parent is not waiting. With B (parent A) listed before A,
    // the first pass skips B and takes A, the second takes B, giving A, B.
    while (!pending.empty()) {
        bool progressed = false;
        for (auto it = pending.begin(); it != pending.end();) {
            const char* parent = (*it)->parentName();
            // A parent that is claimed already or unknown is not in pendingNames, so it holds
            // nothing back.
            const bool waits = parent && pendingNames.count(parent) && !done.count(parent);
            if (waits) {
                ++it;
                continue;
            }
            order.push_back(*it);
            if ((*it)->className())
                done.insert((*it)->className());
            it = pending.erase(it);
            progressed = true;
        }
        // Without this exit, two classes naming each other as parent would loop forever.
        if (!progressed) { // a parent cycle: take the rest as they come
            order.insert(order.end(), pending.begin(), pending.end());
            pending.clear();
        }
    }

    // A further call for the same application appends to its list, so removal still undoes the
    // latest ones first.
    auto& runOrder = r.runOrder[appName];
    for (auto* i : order) {
        // Claimed before its init function runs, so application() already answers inside it.
        i->mApp = app;
        runOrder.push_back(i);
        if (i->mInit)
            i->mInit();
    }
}

void removeTsMeClasses(const char* appName)
{
    if (!appName)
        return;
    auto& r = registry();
    auto it = r.runOrder.find(appName);
    if (it == r.runOrder.end())
        return;
    // The list is taken out of the registry before any uninit function runs, so a nested removal
    // for the same application finds nothing to undo twice.
    std::vector<TsMeClassInitializer*> order = std::move(it->second);
    r.runOrder.erase(it);
    for (auto rit = order.rbegin(); rit != order.rend(); ++rit) {
        (*rit)->mApp = -1;
        if ((*rit)->mUninit)
            (*rit)->mUninit();
    }
}

int tsmeClassInitializerCount(const char* appName)
{
    auto& r = registry();
    if (!appName)
        return static_cast<int>(r.all.size());
    auto it = r.runOrder.find(appName);
    return it == r.runOrder.end() ? 0 : static_cast<int>(it->second.size());
}

// Returns a copy of the list, but the pointers in it last only as long as the initialisers
// themselves.
std::vector<const TsMeClassInitializer*> tsmeClassInitializers(const char* appName)
{
    auto& r = registry();
    if (!appName)
        return {r.all.begin(), r.all.end()};
    auto it = r.runOrder.find(appName);
    if (it == r.runOrder.end())
        return {};
    return {it->second.begin(), it->second.end()};
}
