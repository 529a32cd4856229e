#pragma once
#include <tsme/TsImAllowCmd.h>

#include <vector>

// Allowed-state record of one of the module's commands, registered with the
// engine's allowed-command manager under the owner "FW_APPL".
class AllowFormwellCmd : public TsImAllowCmdStateObj {
public:
    AllowFormwellCmd(const char* cmdName, int stateMask, int second, int third, int fourth);
    AllowFormwellCmd(const AllowFormwellCmd&) = default;
    AllowFormwellCmd& operator=(const AllowFormwellCmd&) = default;
    ~AllowFormwellCmd() override;

    bool isCmdAllowed(int flag) const override;

    // Creates and registers the model-state verification object and the 13
    // records, in table order.
    static void registerAllowableCommands();
    // Removes the records and the verification object again.
    static void removeAllowableCommands();

    static std::vector<AllowFormwellCmd*> mAllowableCmdList;
    static TsImStateVerificationObj* mVerificationObject;

    static constexpr const char* kOwner = "FW_APPL";
};
