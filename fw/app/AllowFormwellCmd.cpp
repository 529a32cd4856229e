/*
 * Keeps the records that tell the engine's allowed-command manager in which model states the
 * module's commands may run. Constructing a record also registers it, and the static list holds
 * the same pointers so that they can be deleted later. Removal therefore runs in a fixed order:
 * the manager lets go first, then the objects are deleted.
 */
#include "AllowFormwellCmd.h"
#include "FwStateVerification.h"

std::vector<AllowFormwellCmd*> AllowFormwellCmd::mAllowableCmdList;
TsImStateVerificationObj* AllowFormwellCmd::mVerificationObject = nullptr;

namespace {

struct AllowRecord {
    const char* name;
    // As an example, 0x20001 sets bits 0 and 17, and 0x2B7EFF is 0x2B7FFF without bit 8.
    int mask;
    int second;
};

// Model states in which each command may run (bit n: model state n; bits 8,
// 17 and 19 also serve the verification rule).
constexpr AllowRecord kAllowTable[] = {
    {"KVDBCHECK", 0x22001, 2},
    {"KVDBGDEPMGR", 0x2B7FFF, 2},
    {"KVDEBUGBODY", 0x2B7FFF, 2},
    {"KVDEBUGEDGE", 0x2B7FFF, 2},
    {"KVDEBUGFACE", 0x2B7EFF, 2},
    {"KVDEBUGFEATURE", 0x2B7FFF, 2},
    {"KVDEBUGPARTVER", 0x2B7FFF, 1},
    {"KVDEBUGPROFILE", 0x20001, 2},
    {"KVDISABLEHISTORY", 0x22001, 2},
    {"KVENABLEHISTORY", 0x22001, 2},
    {"KVPURGE", 0x22001, 2},
    {"KVSANITYCHECK", 0x2B7FFF, 2},
    {"KVTOPSORT", 0x22081, 2},
};
constexpr int kThird = 8;
constexpr int kFourth = 512;

} // namespace

// The base class takes second before the mask, the reverse of the order here; both are int, so the
// compiler would not notice a swap.
AllowFormwellCmd::AllowFormwellCmd(const char* cmdName, int stateMask, int second, int third, int fourth)
    : TsImAllowCmdStateObj(cmdName, second, stateMask, third, fourth)
{
    // The manager is given this very object, so it must stay alive until removeAppCommands has
    // run.
    TsImAllowCmdManager::addCommand(kOwner, this);
}

AllowFormwellCmd::~AllowFormwellCmd() = default;

bool AllowFormwellCmd::isCmdAllowed(int flag) const { return TsImAllowCmdStateObj::isCmdAllowed(flag); }

void AllowFormwellCmd::registerAllowableCommands()
{
    if (!mVerificationObject) {
        mVerificationObject = new FwModelStateVerification;
        TsImAllowCmdManager::addModelStateVerificationObject(mVerificationObject);
    }
    for (const AllowRecord& r : kAllowTable)
        mAllowableCmdList.push_back(new AllowFormwellCmd(r.name, r.mask, r.second, kThird, kFourth));
}

void AllowFormwellCmd::removeAllowableCommands()
{
    TsImAllowCmdManager::removeAppCommands(kOwner);
    for (AllowFormwellCmd* record : mAllowableCmdList)
        delete record;
    mAllowableCmdList.clear();
    if (mVerificationObject) {
        TsImAllowCmdManager::removeStateVerificationObject(mVerificationObject);
        delete mVerificationObject;
        // Null again, so that a later registration makes and adds a new object.
        mVerificationObject = nullptr;
    }
}
