#pragma once
// Protocol through which the engine library and the product's other modules ask
// about a body entity of a module (a part) by object id. A module attaches its
// implementation to its body class; the base answers as for an object that
// does not open (false, null, eNotSupported for the tool-body query).
#include "TsMeStatus.h"

#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsRxObject.h>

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
    // Appends the ids of the bodies the object's body is combined from.
    virtual TsMe::Status getToolBodies(const TsDbObjectId& id, TsDbObjectIdArray& out) const;
    // The kernel body the object's features read; null when it does not open.
    virtual BODY* getBody(const TsDbObjectId& id) const;
    // Whether the object's nodes (with tools, those of its tool bodies too)
    // are suppressed, versioned, or either; skip passes over nodes excluded
    // only through another node.
    virtual TsMe::Status hasSuppressedNodes(const TsDbObjectId& id, int tools, int skip, int& answer) const;
    virtual TsMe::Status hasVersionedNodes(const TsDbObjectId& id, int tools, int skip, int& answer) const;
    virtual TsMe::Status hasExcludedNodes(const TsDbObjectId& id, int tools, int skip, int& answer) const;
    // Moves the part so that its body's box centre lies at the origin; the centre it
    // had in centre. eCannotCenter (1001) when it may not be centred or has no body.
    virtual TsMe::Status centerPart(const TsDbObjectId& id, TsGePoint3d& centre);
    // Transforms the object as the host's transform of its entity does.
    virtual TsMe::Status transformPart(const TsDbObjectId& id, const TsGeMatrix3d& xform);
    virtual TsMe::Status isCentered(const TsDbObjectId& id, int& answer) const;
    // Corners of the box of the part's kernel body, and its centre; eFail without a body.
    virtual TsMe::Status getBodyBox(const TsDbObjectId& id, TsGePoint3d& low, TsGePoint3d& high) const;
    virtual TsMe::Status getBodyBoxCenter(const TsDbObjectId& id, TsGePoint3d& centre) const;
};
