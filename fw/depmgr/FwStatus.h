#pragma once
// Result of the modeller's operations. 0 is success, 5000 the generic failure;
// every other failure is numbered from 5000 upwards. 5101 to 5103 are soft
// failures an update counts as success.
#include <cstdint>

namespace Fw {
enum Status : std::int32_t {
    eOk = 0,
    eGenericError = 5000,
    eAcisError = 5001,
    eUpdateFailed = 5002,
    eCyclicDependency = 5007,
    eCancelled = 5014,
    eNonDeterministic = 5016,
    eNoInput = 5021,
    eNotImplemented = 5024,
    eBadInput = 5032,
    eOverConstrained = 5036,
    eUnderConstrained = 5037, // the solve succeeded; dimensions are missing
    eInconsistent = 5038,
    eTranslateFailed = 5048,
    eInvalidModelState = 5050,
    eDuplicateConstraint = 5063,
    eWorkPointsFrozen = 5056,
    eWorkAxesFrozen = 5057,
    eWorkPlanesFrozen = 5058,
    eInvalidToolBody = 5072,
    eNotInWorkingDrawing = 5076,
    eNotAllowedInState = 5077,
    eStateTransitionRefused = 5078,
    ePredecessorsFailed = 5079,
    eUnsuppressBlocked = 5100,
    eSoftFailure = 5101,
    eVersionedPredecessor = 5102,
    eNodeExcluded = 5103,
    eDataNotThere = 5121,
    ePatternCompositeToolBody = 5145,
};

// True for 5101 to 5103: an update neither reports nor rolls back for them.
inline bool isSoftFailure(std::int32_t s) { return s >= eSoftFailure && s <= eNodeExcluded; }
} // namespace Fw
