#pragma once
// The host's command stack: commands registered in named groups, found by global or
// local name. The stack is stored in the system registry under
// "TSRN_REGISTERED_COMMANDS" (TSRN_COMMAND_STACK_KEY) and reached with tsedRegCmds().
#include <tsdb/TsRxObject.h>
#include <tsdb/TsrnErrorStatus.h>
#include <win/WinTypes.h>

#include <memory>
#include <string>
#include <vector>

#define TSRN_COMMAND_STACK_KEY "TSRN_REGISTERED_COMMANDS"

typedef void (*TsRxFunctionPtr)();
class TsEdUIContext;

namespace TsRx {
// Command flags (bits).
enum CommandFlags : int {
    kModal = 0x0,
    kTransparent = 0x1,
    kUsePickSet = 0x2,
    kRedraw = 0x4,
    kNoPerspective = 0x8,
    kNoMultiple = 0x10,
    kNoTileMode = 0x20,
    kNoPaperSpace = 0x40,
    kNoUndoMarker = 0x100,   // the command does not make an undo step of its own
    kInterruptible = 0x200,
    kSession = 0x400,        // runs in the application context
};
} // namespace TsRx

class TsEdCommand : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsEdCommand);

    TsEdCommand() = default;
    const char* globalName() const { return mGlobal.c_str(); }
    const char* localName() const { return mLocal.c_str(); }
    const char* commandGroup() const { return mGroup.c_str(); }
    int commandFlags() const { return mFlags; }
    TsRxFunctionPtr functionAddr() const { return mFunc; }
    int functionCode() const { return mFuncCode; }
    void setFunctionCode(int code) { mFuncCode = code; }
    TsEdUIContext* UIContext() const { return mUiContext; }
    HINSTANCE resourceHandle() const { return mResource; }
    // Runs the handler (no reactors, no undo step: see tsrnRunCommand).
    void commandExecute() const
    {
        if (mFunc)
            mFunc();
    }

private:
    friend class TsEdCommandStack;
    std::string mGroup, mGlobal, mLocal;
    int mFlags = 0;
    TsRxFunctionPtr mFunc = nullptr;
    TsEdUIContext* mUiContext = nullptr;
    int mFuncCode = -1;
    HINSTANCE mResource = nullptr;
};

class TsEdCommandStack : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsEdCommandStack);

    TsEdCommandStack() = default;
    ~TsEdCommandStack() override;

    // eOk; eInvalidInput for an empty or blank name or a null handler; eDuplicateKey
    // when the group already has the global name. A new group goes on top of the stack.
    Tsrn::ErrorStatus addCommand(const char* cmdGroupName, const char* cmdGlobalName, const char* cmdLocalName,
                                 int commandFlags, TsRxFunctionPtr functionAddr, TsEdUIContext* uiContext = nullptr,
                                 int functionCode = -1, HINSTANCE resourceHandle = nullptr,
                                 TsEdCommand** cmdPtrRet = nullptr);
    // Search, group by group from the top of the stack; names are case-insensitive.
    TsEdCommand* lookupGlobalCmd(const char* name) const;
    TsEdCommand* lookupLocalCmd(const char* name) const;
    // Global names first, then local ones.
    TsEdCommand* lookupCmd(const char* name) const;
    TsEdCommand* lookupCmd(const char* name, bool globalFlag) const;
    // eOk, or eKeyNotFound.
    Tsrn::ErrorStatus removeCmd(const char* cmdGroupName, const char* cmdGlobalName);
    Tsrn::ErrorStatus removeGroup(const char* groupName);
    Tsrn::ErrorStatus popGroupToTop(const char* groupName);

    // Group names from the top of the stack down, and a group's commands in order.
    std::vector<std::string> groupNames() const;
    std::vector<TsEdCommand*> commands(const char* groupName) const;
    bool hasGroup(const char* groupName) const;

private:
    struct Group {
        std::string name;
        std::vector<std::unique_ptr<TsEdCommand>> cmds;
    };
    Group* findGroup(const char* name) const;
    std::vector<std::unique_ptr<Group>> mGroups;   // front = top of the stack
};

// The host's command stack (the object in the system registry).
TsEdCommandStack* tsedRegCmds();
