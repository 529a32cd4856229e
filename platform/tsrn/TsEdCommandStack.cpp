/*
 * Stores commands in named groups and finds them by case-insensitive name. The order of the groups
 * decides which command wins when several share a name: searches run from the front, where new and
 * popped groups go. The stack owns its commands and hands out plain pointers, which hold only
 * until that command or its group is removed. The single stack is created and registered by the
 * first tsedRegCmds call, which static initialisation makes at the latest.
 */
#include <tsrn/TsEdCommandStack.h>

#include <tsdb/TsRxClass.h>
#include <tsdb/TsRxDictionary.h>

#include <algorithm>
#include <cctype>
#include <strings.h>

TSRX_NO_CONS_DEFINE_MEMBERS(TsEdCommand, TsRxObject);
TSRX_NO_CONS_DEFINE_MEMBERS(TsEdCommandStack, TsRxObject);

namespace {
// A null name matches nothing, so the lookup and removal functions can pass their arguments on
// unchecked.
bool same(const std::string& a, const char* b) { return b != nullptr && ::strcasecmp(a.c_str(), b) == 0; }

bool validName(const char* n)
{
    if (n == nullptr || *n == '\0')
        return false;
    // The cast is needed because isspace is undefined for negative values, which plain char can
    // hold for non-ASCII letters.
    for (const char* p = n; *p; ++p)
        if (std::isspace(static_cast<unsigned char>(*p)))
            return false;
    return true;
}
} // namespace

TsEdCommandStack::~TsEdCommandStack() = default;

TsEdCommandStack::Group* TsEdCommandStack::findGroup(const char* name) const
{
    for (const auto& g : mGroups)
        if (same(g->name, name))
            return g.get();
    return nullptr;
}

Tsrn::ErrorStatus TsEdCommandStack::addCommand(const char* group, const char* global, const char* local, int flags,
                                               TsRxFunctionPtr func, TsEdUIContext* uiContext, int functionCode,
                                               HINSTANCE resource, TsEdCommand** cmdPtrRet)
{
    // Cleared before any check, so the caller sees null after each kind of failure.
    if (cmdPtrRet)
        *cmdPtrRet = nullptr;
    if (!validName(group) || !validName(global) || func == nullptr)
        return Tsrn::eInvalidInput;
    // The fallback comes before the local name is checked, so a missing local name is accepted and
    // not refused as invalid.
    if (local == nullptr || *local == '\0')
        local = global;
    if (!validName(local))
        return Tsrn::eInvalidInput;
    Group* g = findGroup(group);
    if (g == nullptr) {
        // A group is created only after all names have passed, and a fresh group cannot hold a
        // duplicate, so a refused call leaves no empty group behind.
        mGroups.insert(mGroups.begin(), std::make_unique<Group>());
        g = mGroups.front().get();
        g->name = group;
    }
    // Only global names within this group must be unique. The same name in another group, or a
    // repeated local name, is accepted, and lookup then returns the first match from the top.
    for (const auto& c : g->cmds)
        if (same(c->mGlobal, global))
            return Tsrn::eDuplicateKey;
    auto cmd = std::make_unique<TsEdCommand>();
    cmd->mGroup = g->name;
    cmd->mGlobal = global;
    cmd->mLocal = local;
    cmd->mFlags = flags;
    cmd->mFunc = func;
    cmd->mUiContext = uiContext;
    cmd->mFuncCode = functionCode;
    cmd->mResource = resource;
    // Taken before the move below empties cmd. The object itself stays where it is on the heap, so
    // the pointer remains good.
    if (cmdPtrRet)
        *cmdPtrRet = cmd.get();
    g->cmds.push_back(std::move(cmd));
    return Tsrn::eOk;
}

TsEdCommand* TsEdCommandStack::lookupCmd(const char* name, bool globalFlag) const
{
    if (name == nullptr)
        return nullptr;
    for (const auto& g : mGroups)
        for (const auto& c : g->cmds)
            if (same(globalFlag ? c->mGlobal : c->mLocal, name))
                return c.get();
    return nullptr;
}

TsEdCommand* TsEdCommandStack::lookupGlobalCmd(const char* name) const { return lookupCmd(name, true); }
TsEdCommand* TsEdCommandStack::lookupLocalCmd(const char* name) const { return lookupCmd(name, false); }

TsEdCommand* TsEdCommandStack::lookupCmd(const char* name) const
{
    // A global name in the bottom group beats an equal local name in the top one, because the
    // whole stack is searched for global names first.
    TsEdCommand* c = lookupCmd(name, true);
    return c ? c : lookupCmd(name, false);
}

Tsrn::ErrorStatus TsEdCommandStack::removeCmd(const char* group, const char* global)
{
    Group* g = findGroup(group);
    if (g == nullptr)
        return Tsrn::eKeyNotFound;
    auto it = std::find_if(g->cmds.begin(), g->cmds.end(), [&](const auto& c) { return same(c->mGlobal, global); });
    if (it == g->cmds.end())
        return Tsrn::eKeyNotFound;
    g->cmds.erase(it);
    // A group does not outlive its last command, and g is dangling after this. Adding a command to
    // that group later creates it anew at the top.
    if (g->cmds.empty())
        removeGroup(group);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsEdCommandStack::removeGroup(const char* group)
{
    auto it = std::find_if(mGroups.begin(), mGroups.end(), [&](const auto& g) { return same(g->name, group); });
    if (it == mGroups.end())
        return Tsrn::eKeyNotFound;
    mGroups.erase(it);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsEdCommandStack::popGroupToTop(const char* group)
{
    auto it = std::find_if(mGroups.begin(), mGroups.end(), [&](const auto& g) { return same(g->name, group); });
    if (it == mGroups.end())
        return Tsrn::eKeyNotFound;
    // The group is moved out first because the erase would destroy it. Only its owner pointer
    // changes place, so command pointers held by callers stay valid.
    std::unique_ptr<Group> g = std::move(*it);
    mGroups.erase(it);
    mGroups.insert(mGroups.begin(), std::move(g));
    return Tsrn::eOk;
}

std::vector<std::string> TsEdCommandStack::groupNames() const
{
    std::vector<std::string> r;
    for (const auto& g : mGroups)
        r.push_back(g->name);
    return r;
}

std::vector<TsEdCommand*> TsEdCommandStack::commands(const char* group) const
{
    std::vector<TsEdCommand*> r;
    if (Group* g = findGroup(group))
        for (const auto& c : g->cmds)
            r.push_back(c.get());
    return r;
}

bool TsEdCommandStack::hasGroup(const char* group) const { return findGroup(group) != nullptr; }

TsEdCommandStack* tsedRegCmds()
{
    // One stack per process, entered in the system registry on first use.
    static TsEdCommandStack* stack = [] {
        auto* s = new TsEdCommandStack;
        tsrxSysRegistry()->atPut(TSRN_COMMAND_STACK_KEY, s);
        return s;
    }();
    return stack;
}

// Make sure the stack is in the registry before any module looks for it.
static const bool gStackRegistered = (tsedRegCmds(), true);
