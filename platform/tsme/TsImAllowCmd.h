#pragma once
#include <string>
#include <vector>

// Allowed-state record of one command: in which model states (bits of the
// state mask) the command may run, plus three values kept for the owner.
class TsImAllowCmdStateObj {
public:
    TsImAllowCmdStateObj(const char* cmdName, int second, int stateMask, int third, int fourth);
    TsImAllowCmdStateObj(const TsImAllowCmdStateObj&) = default;
    TsImAllowCmdStateObj& operator=(const TsImAllowCmdStateObj&) = default;
    virtual ~TsImAllowCmdStateObj();

    // True when the state bit word `flag` meets the state mask.
    virtual bool isCmdAllowed(int flag) const;

    const std::string& cmdName() const { return mCmdName; }
    int stateMask() const { return mStateMask; }
    int second() const { return mSecond; }
    int third() const { return mThird; }
    int fourth() const { return mFourth; }

private:
    std::string mCmdName;
    int mSecond;
    int mStateMask;
    int mThird;
    int mFourth;
};

// Check an owner installs to judge its commands against the current model state.
class TsImStateVerificationObj {
public:
    virtual ~TsImStateVerificationObj();
    // True when the command may run. `stateBit` receives the state bit word the
    // judgement used; `refusal` the text to show when it may not.
    virtual bool verifyModelState(const char* cmdName, int stateMask, int& stateBit, std::string& refusal) = 0;
    virtual bool verifyModeless(const char* cmdName);
    virtual bool verifyTransparent(const char* cmdName);
};

// The engine's allowed-command manager: records by owner name, and the
// verification objects consulted for every command that has a record.
class TsImAllowCmdManager {
public:
    static void addCommand(const char* owner, TsImAllowCmdStateObj* record);
    static void removeAppCommands(const char* owner);
    static void addModelStateVerificationObject(TsImStateVerificationObj* obj);
    static void removeStateVerificationObject(TsImStateVerificationObj* obj);

    // The record registered for a command (case-insensitive), or null.
    static TsImAllowCmdStateObj* findCommand(const char* cmdName);
    static std::vector<TsImAllowCmdStateObj*> commands(const char* owner);
    static const std::vector<TsImStateVerificationObj*>& verificationObjects();

    struct Verdict {
        bool allowed = true;
        int stateBit = 0;
        std::string refusal;
    };
    // A command without a record is allowed; one with a record is allowed when
    // every verification object allows it for the record's state mask.
    static Verdict checkCommand(const char* cmdName);
};
