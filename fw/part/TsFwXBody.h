#pragma once
// The body protocol of parts, attached to the part class while the module is
// loaded: the engine library and the product's other modules ask about a part
// by object id. A reference into an unloaded external reference counts as not
// opened, except that such a part still exists.
#include "app/FwRxClass.h"

#include <tsme/TsMeXBody.h>

class TsFwXBody : public TsMeXBody {
public:
    FW_DECLARE_MEMBERS(TsFwXBody);

    bool exists(const TsDbObjectId& id) const override;
    bool isInWorkingDatabase(const TsDbObjectId& id) const override;
    bool isMaterialized(const TsDbObjectId& id) const override;
    bool isMirrored(const TsDbObjectId& id) const override;
    // eInUnloadedXref for an unloaded reference, eWrongObject when the part
    // does not open.
    TsMe::Status getToolBodies(const TsDbObjectId& id, TsDbObjectIdArray& out) const override;
    BODY* getBody(const TsDbObjectId& id) const override;
    // Each: eInUnloadedXref, eWrongObject as above; a transform changes only
    // parts of the working database (eWrongObject for others) and answers
    // eFail when the part refuses it.
    TsMe::Status hasSuppressedNodes(const TsDbObjectId& id, int tools, int skip, int& answer) const override;
    TsMe::Status hasVersionedNodes(const TsDbObjectId& id, int tools, int skip, int& answer) const override;
    TsMe::Status hasExcludedNodes(const TsDbObjectId& id, int tools, int skip, int& answer) const override;
    // Both answer as isInWorkingDatabase.
    bool workingDatabaseQuery2(const TsDbObjectId& id) const override { return isInWorkingDatabase(id); }
    bool workingDatabaseQuery3(const TsDbObjectId& id) const override { return isInWorkingDatabase(id); }
    TsMe::Status transformPart(const TsDbObjectId& id, const TsGeMatrix3d& xform) override;
    TsMe::Status isCentered(const TsDbObjectId& id, int& answer) const override;
    // Activates the part twice (show flags 0 then 1), then moves it by minus the centre
    // of its shown body's box and tells the drawing manager to move its view entities.
    TsMe::Status centerPart(const TsDbObjectId& id, TsGePoint3d& centre) override;
    TsMe::Status getBodyBox(const TsDbObjectId& id, TsGePoint3d& low, TsGePoint3d& high) const override;
    TsMe::Status getBodyBoxCenter(const TsDbObjectId& id, TsGePoint3d& centre) const override;
    // eFail when the part has no name to give (TsFwPart::name).
    TsMe::Status partName(const TsDbObjectId& id, std::string& name) const override;
    TsMe::Status featureByName(const TsDbObjectId& id, const char* name, TsDbObjectId& out) const override;
    TsMe::Status featureName(const TsDbObjectId& feature, std::string& name) const override;
    TsMe::Status featureIds(const TsDbObjectId& id, int userCreatedOnly, TsDbObjectIdArray& out) const override;
    TsMe::Status featuresOfKind(const TsDbObjectId& id, unsigned long mask, int flag,
                                TsDbObjectIdArray& out) const override;
    // eFail when a feature's entities cannot be collected.
    TsMe::Status associatedEntities(const TsDbObjectId& id, TsDbObjectIdArray& out) const override;
    TsMe::Status allSuppressedNodes(const TsDbObjectId& id, int tools, int skip, TsDbObjectIdArray& out) const override;
    TsMe::Status allVersionedNodes(const TsDbObjectId& id, int tools, int skip, TsDbObjectIdArray& out) const override;
    // Sketches of the part (of its tool bodies too with the flag) that no
    // feature consumed.
    TsMe::Status sketchIds(const TsDbObjectId& id, int flag, TsDbObjectIdArray& out) const override;
};
