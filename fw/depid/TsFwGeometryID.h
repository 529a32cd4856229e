#pragma once
// Where an item of sketch geometry comes from: nowhere, a host entity, a
// dependency id, a work feature or a sketched work point. A small value the
// geometry's record files inside its own fields, compares to find the node of
// an origin, maps when a sketch is copied and lets follow its target when the
// sketch's graph is transferred. It computes no geometry itself.
#include "app/FwRxClass.h"
#include "depid/FwGeometryIdResolver.h"

#include <tsdb/TsrnErrorStatus.h>

class DGrNodeResolveDb;
class TsDbDwgFiler;

class TsFwGeometryID : public TsRxObject {
    FW_DECLARE_MEMBERS(TsFwGeometryID);

    ~TsFwGeometryID() override = default;

    // The one shared id of no origin.
    static const TsFwGeometryID& nullID();

    virtual int isEqual(const TsFwGeometryID& other) const = 0;
    virtual Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) = 0;
    virtual Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const = 0;
    // Carries the source's origin over into this copy: 1 when it was, else 0.
    // The resolver is the sketch copy's map (SketchResolverDb, fw/sketch).
    virtual int replicateGeometryID(FwGeometryIdResolver* resolver, TsFwGeometryID* source) = 0;
    // Follows the origin's node to its replica; the base has nothing to follow.
    virtual int transferInputDepNode(DGrNodeResolveDb* resolver);
};

class TsDbObjectId;

namespace FwDepId {
// The replica of a node in a graph replication (by object id); null when the
// resolver has none or is null.
TsDbObjectId mappedNode(DGrNodeResolveDb* resolver, const TsDbObjectId& node);
// The reference of a reference-kind geometry id: filed by file and undo
// filers only (clones carry it over by replication).
Tsrn::ErrorStatus writeOriginRef(TsDbDwgFiler* filer, const TsDbObjectId& ref);
Tsrn::ErrorStatus readOriginRef(TsDbDwgFiler* filer, TsDbObjectId& ref);
} // namespace FwDepId
