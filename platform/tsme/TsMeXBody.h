#pragma once
// Protocol through which the engine library and the product's other modules ask
// about a body entity of a module (a part) by object id. A module attaches its
// implementation to its body class; the base answers as for an object that
// does not open (false, null, eNotSupported for the tool-body query). The
// slots stand in the order the engine gives them.
#include "TsMeStatus.h"

#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsRxObject.h>

#include <string>

class BODY;
class TsGeMatrix3d;
class TsGePoint3d;

class TsMeXBody : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsMeXBody);

    TsMeXBody();
    ~TsMeXBody() override;

    // The object opens, or lies in an unloaded external reference.
    virtual bool exists(const TsDbObjectId& id) const;
    // The object opens and its database is its document's working database.
    virtual bool isInWorkingDatabase(const TsDbObjectId& id) const;
    virtual bool isMaterialized(const TsDbObjectId& id) const;
    virtual bool isMirrored(const TsDbObjectId& id) const;
    // Whether the object's nodes (with tools, those of its tool bodies too)
    // are suppressed, versioned, or either; skip passes over nodes excluded
    // only through another node.
    virtual TsMe::Status hasSuppressedNodes(const TsDbObjectId& id, int tools, int skip, int& answer) const;
    virtual TsMe::Status hasVersionedNodes(const TsDbObjectId& id, int tools, int skip, int& answer) const;
    virtual TsMe::Status hasExcludedNodes(const TsDbObjectId& id, int tools, int skip, int& answer) const;
    // Two further slots the engine offers without a name of their own: each asks
    // the working-database question again.
    virtual bool workingDatabaseQuery2(const TsDbObjectId& id) const;
    virtual bool workingDatabaseQuery3(const TsDbObjectId& id) const;
    // Moves the part so that its body's box centre lies at the origin; the centre it
    // had in centre. eCannotCenter (1001) when it may not be centred or has no body.
    virtual TsMe::Status centerPart(const TsDbObjectId& id, TsGePoint3d& centre);
    // Transforms the object as the host's transform of its entity does.
    virtual TsMe::Status transformPart(const TsDbObjectId& id, const TsGeMatrix3d& xform);
    virtual TsMe::Status isCentered(const TsDbObjectId& id, int& answer) const;
    // Corners of the box of the part's kernel body, and its centre; eFail without a body.
    virtual TsMe::Status getBodyBox(const TsDbObjectId& id, TsGePoint3d& low, TsGePoint3d& high) const;
    virtual TsMe::Status getBodyBoxCenter(const TsDbObjectId& id, TsGePoint3d& centre) const;
    // The part's name into `name`; eFail when it has none to give.
    virtual TsMe::Status partName(const TsDbObjectId& id, std::string& name) const;
    // The part's feature of that name (letter case ignored); eNotFound when none.
    virtual TsMe::Status featureByName(const TsDbObjectId& id, const char* name, TsDbObjectId& out) const;
    // The name of the feature `feature`: eWrongObject for a null id or an object
    // of another class, eFail for an id that does not open.
    virtual TsMe::Status featureName(const TsDbObjectId& feature, std::string& name) const;
    // The ids of the part's features (only the user-created ones when asked).
    virtual TsMe::Status featureIds(const TsDbObjectId& id, int userCreatedOnly, TsDbObjectIdArray& out) const;
    // Appends the ids of the part's features whose kind is in `mask`.
    virtual TsMe::Status featuresOfKind(const TsDbObjectId& id, unsigned long mask, int flag,
                                        TsDbObjectIdArray& out) const;
    // The ids of the entities the part's features show themselves with.
    virtual TsMe::Status associatedEntities(const TsDbObjectId& id, TsDbObjectIdArray& out) const;
    // Append the ids of the part's suppressed and versioned nodes.
    virtual TsMe::Status allSuppressedNodes(const TsDbObjectId& id, int tools, int skip,
                                            TsDbObjectIdArray& out) const;
    virtual TsMe::Status allVersionedNodes(const TsDbObjectId& id, int tools, int skip,
                                           TsDbObjectIdArray& out) const;
    // Appends the ids of the part's sketches that are not consumed.
    virtual TsMe::Status sketchIds(const TsDbObjectId& id, int flag, TsDbObjectIdArray& out) const;
    // Appends the ids of the bodies the object's body is combined from.
    virtual TsMe::Status getToolBodies(const TsDbObjectId& id, TsDbObjectIdArray& out) const;
    // The kernel body the object's features read; null when it does not open.
    virtual BODY* getBody(const TsDbObjectId& id) const;
};
