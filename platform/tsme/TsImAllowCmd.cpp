/*
 * Keeps two process-wide lists, one of command records by owner and one of verification objects,
 * and judges commands by them. checkCommand looks up the record by name, then puts its state mask
 * to the verification objects in the order they were added. Both lists hold plain pointers, and
 * the destructors of records and verification objects take them off again.
 */
#include "TsImAllowCmd.h"

#include <algorithm>
#include <strings.h>

namespace {

// One registration. The entry does not own its record: removing the entry deletes nothing.
struct Entry {
    std::string owner;
    TsImAllowCmdStateObj* record;
};

std::vector<Entry>& entries()
{
    static std::vector<Entry> list;
    return list;
}

std::vector<TsImStateVerificationObj*>& verifiers()
{
    static std::vector<TsImStateVerificationObj*> list;
    return list;
}

} // namespace

TsImAllowCmdStateObj::TsImAllowCmdStateObj(const char* cmdName, int second, int stateMask, int third, int fourth)
    : mCmdName(cmdName ? cmdName : ""), mSecond(second), mStateMask(stateMask), mThird(third), mFourth(fourth)
{
}

TsImAllowCmdStateObj::~TsImAllowCmdStateObj()
{
    // A record deleted without removeAppCommands must not stay reachable.
    auto& list = entries();
    // Matched by address, so a record registered under several owners loses all its entries at
    // once, while copies of it are unaffected.
    list.erase(std::remove_if(list.begin(), list.end(), [this](const Entry& e) { return e.record == this; }),
               list.end());
}

// One shared bit is enough: a mask of 6 meets flag 2 or 4 but not 1, and a flag of 0 meets no
// mask.
bool TsImAllowCmdStateObj::isCmdAllowed(int flag) const { return (mStateMask & flag) != 0; }

TsImStateVerificationObj::~TsImStateVerificationObj()
{
    auto& list = verifiers();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool TsImStateVerificationObj::verifyModeless(const char*) { return true; }
bool TsImStateVerificationObj::verifyTransparent(const char*) { return true; }

void TsImAllowCmdManager::addCommand(const char* owner, TsImAllowCmdStateObj* record)
{
    if (!record)
        return;
    entries().push_back(Entry{owner ? owner : "", record});
}

void TsImAllowCmdManager::removeAppCommands(const char* owner)
{
    // A null owner is turned into the same name as in addCommand, so records added with null are
    // found again here.
    const std::string name = owner ? owner : "";
    auto& list = entries();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Entry& e) { return e.owner == name; }),
               list.end());
}

void TsImAllowCmdManager::addModelStateVerificationObject(TsImStateVerificationObj* obj)
{
    // Added once only, so that checkCommand does not ask the same object twice.
    if (obj && std::find(verifiers().begin(), verifiers().end(), obj) == verifiers().end())
        verifiers().push_back(obj);
}

void TsImAllowCmdManager::removeStateVerificationObject(TsImStateVerificationObj* obj)
{
    auto& list = verifiers();
    list.erase(std::remove(list.begin(), list.end(), obj), list.end());
}

TsImAllowCmdStateObj* TsImAllowCmdManager::findCommand(const char* cmdName)
{
    if (!cmdName)
        return nullptr;
    // The first registration wins when several records carry the same name, whoever owns them.
    for (const Entry& e : entries())
        if (strcasecmp(e.record->cmdName().c_str(), cmdName) == 0)
            return e.record;
    return nullptr;
}

std::vector<TsImAllowCmdStateObj*> TsImAllowCmdManager::commands(const char* owner)
{
    std::vector<TsImAllowCmdStateObj*> out;
    const std::string name = owner ? owner : "";
    for (const Entry& e : entries())
        if (e.owner == name)
            out.push_back(e.record);
    return out;
}

const std::vector<TsImStateVerificationObj*>& TsImAllowCmdManager::verificationObjects() { return verifiers(); }

TsImAllowCmdManager::Verdict TsImAllowCmdManager::checkCommand(const char* cmdName)
{
    Verdict verdict;
    TsImAllowCmdStateObj* record = findCommand(cmdName);
    // The verdict is still at its defaults here: allowed, with state bit 0 and no refusal text.
    if (!record)
        return verdict;
    // Copy: a verification object may change the list it sits in.
    const std::vector<TsImStateVerificationObj*> list = verifiers();
    for (TsImStateVerificationObj* v : list) {
        int stateBit = 0;
        std::string refusal;
        // The first refusal settles the verdict with that object's state bit and text; objects
        // later in the list are not asked.
        if (!v->verifyModelState(record->cmdName().c_str(), record->stateMask(), stateBit, refusal)) {
            verdict.allowed = false;
            verdict.stateBit = stateBit;
            verdict.refusal = refusal;
            return verdict;
        }
        // Each approval overwrites the one before: if two objects allow the command and report 2
        // and then 4, the verdict carries 4.
        verdict.stateBit = stateBit;
    }
    return verdict;
}
