/*
 * Answers queries and requests about a body entity, given by object id, with fixed refusals. The
 * id is not looked up and the other arguments are ignored. Yes/no queries return false, getBody
 * returns null, and the rest return eNotSupported without touching their output arguments.
 */
#include "TsMeXBody.h"

#include <tsdb/TsRxClass.h>

TSRX_NO_CONS_DEFINE_MEMBERS(TsMeXBody, TsRxObject);

TsMeXBody::TsMeXBody() = default;
TsMeXBody::~TsMeXBody() = default;

// No status comes with this false, so a caller cannot tell it from a real negative answer.
bool TsMeXBody::exists(const TsDbObjectId&) const { return false; }
bool TsMeXBody::isInWorkingDatabase(const TsDbObjectId&) const { return false; }
bool TsMeXBody::isMaterialized(const TsDbObjectId&) const { return false; }
bool TsMeXBody::isMirrored(const TsDbObjectId&) const { return false; }
TsMe::Status TsMeXBody::getToolBodies(const TsDbObjectId&, TsDbObjectIdArray&) const { return TsMe::eNotSupported; }
// Null is the only sign of refusal here, so test the pointer before using it.
BODY* TsMeXBody::getBody(const TsDbObjectId&) const { return nullptr; }
// The int reference is not written, so its value means something only after the status has been
// checked.
TsMe::Status TsMeXBody::hasSuppressedNodes(const TsDbObjectId&, int, int, int&) const { return TsMe::eNotSupported; }
TsMe::Status TsMeXBody::hasVersionedNodes(const TsDbObjectId&, int, int, int&) const { return TsMe::eNotSupported; }
TsMe::Status TsMeXBody::hasExcludedNodes(const TsDbObjectId&, int, int, int&) const { return TsMe::eNotSupported; }
TsMe::Status TsMeXBody::transformPart(const TsDbObjectId&, const TsGeMatrix3d&) { return TsMe::eNotSupported; }
TsMe::Status TsMeXBody::isCentered(const TsDbObjectId&, int&) const { return TsMe::eNotSupported; }
TsMe::Status TsMeXBody::centerPart(const TsDbObjectId&, TsGePoint3d&) { return TsMe::eNotSupported; }
// Both points keep whatever values the caller passed in.
TsMe::Status TsMeXBody::getBodyBox(const TsDbObjectId&, TsGePoint3d&, TsGePoint3d&) const
{
    return TsMe::eNotSupported;
}
TsMe::Status TsMeXBody::getBodyBoxCenter(const TsDbObjectId&, TsGePoint3d&) const { return TsMe::eNotSupported; }
// A name already in the string survives the call.
TsMe::Status TsMeXBody::partName(const TsDbObjectId&, std::string&) const { return TsMe::eNotSupported; }
TsMe::Status TsMeXBody::featureByName(const TsDbObjectId&, const char*, TsDbObjectId&) const
{
    return TsMe::eNotSupported;
}
TsMe::Status TsMeXBody::featureName(const TsDbObjectId&, std::string&) const { return TsMe::eNotSupported; }
// The array is neither cleared nor filled, so an empty one does not show that the part has no
// features; only the status tells.
TsMe::Status TsMeXBody::featureIds(const TsDbObjectId&, int, TsDbObjectIdArray&) const { return TsMe::eNotSupported; }
TsMe::Status TsMeXBody::featuresOfKind(const TsDbObjectId&, unsigned long, int, TsDbObjectIdArray&) const
{
    return TsMe::eNotSupported;
}
TsMe::Status TsMeXBody::associatedEntities(const TsDbObjectId&, TsDbObjectIdArray&) const
{
    return TsMe::eNotSupported;
}
TsMe::Status TsMeXBody::allSuppressedNodes(const TsDbObjectId&, int, int, TsDbObjectIdArray&) const
{
    return TsMe::eNotSupported;
}
TsMe::Status TsMeXBody::allVersionedNodes(const TsDbObjectId&, int, int, TsDbObjectIdArray&) const
{
    return TsMe::eNotSupported;
}
TsMe::Status TsMeXBody::sketchIds(const TsDbObjectId&, int, TsDbObjectIdArray&) const { return TsMe::eNotSupported; }

// Returns false for any id, a null one included.
bool TsMeXBody::workingDatabaseQuery2(const TsDbObjectId&) const { return false; }
bool TsMeXBody::workingDatabaseQuery3(const TsDbObjectId&) const { return false; }
