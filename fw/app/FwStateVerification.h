#pragma once
#include <tsme/TsImAllowCmd.h>

#include <functional>
#include <string>

// What the model-state check needs to know about the current document. The
// dependency manager and the application object fill it in; until they exist
// the default provider reports no dependency manager.
struct FwStateContext {
    bool hasService = false;
    bool hasWorkingDepMgr = false;
    bool workingIsHost = true;                  // false while a reference is edited in place
    bool hostHasPartInstanceInvalidDecorator = false;
    int modelStateForCommands = 0;              // TsFwDepMgr::ModelState
    bool activePartInOtherDb = false;           // host's active part lies outside the working db
    // Text of "not allowed in the current state" for a command name.
    std::function<std::string(const char* cmdName)> notAllowedText;
};

struct FwStateVerdict {
    bool allowed = false;
    int stateBit = 0;
    int resourceId = 0;       // resource string of the refusal, 0 for the state text
    bool showAsError = false; // refusal shown at once as an error (no dependency manager)
    std::string refusal;
};

// Mask bits beyond the model states.
namespace FwStateBits {
constexpr int kPartInstanceInvalid = 8;
constexpr int kRefEditInPlace = 17;
constexpr int kToolBodyElsewhere = 19;
constexpr int kToolBodyEdited = 13;
constexpr int kInvalidState = 9;
}

// The verification rule on a gathered context; `resourceText` answers the
// module's resource strings.
FwStateVerdict verifyFormwellCommand(const char* cmdName, int stateMask, const FwStateContext& ctx,
                                     const std::function<std::string(unsigned)>& resourceText);

// The module's model-state verification object.
class FwModelStateVerification : public TsImStateVerificationObj {
public:
    using ContextProvider = std::function<FwStateContext()>;

    bool verifyModelState(const char* cmdName, int stateMask, int& stateBit, std::string& refusal) override;

    // Hook for the dependency manager and the application object: gathers the
    // context of the current document. Null restores the default provider.
    static void setContextProvider(ContextProvider provider);
    static FwStateContext currentContext();
};
