#pragma once
// What a copy of sketch geometry offers the origins (TsFwGeometryID) it carries
// over: the node resolver of the graph copy, and a place for the old references
// the copy could not map. The sketch's copy map implements it, so the origins
// reach the copy without knowing the sketch.
class DGrNodeResolveDb;
class TsDbObjectId;

class FwGeometryIdResolver {
public:
    // The replication's node resolver; null when the copy maps no nodes.
    virtual DGrNodeResolveDb* nodeResolver() const = 0;
    // Records an old reference the copy could not map, for the copying code.
    virtual void addUnresolved(const TsDbObjectId& oldRef) = 0;

protected:
    FwGeometryIdResolver() = default;
    FwGeometryIdResolver(const FwGeometryIdResolver&) = default;
    FwGeometryIdResolver& operator=(const FwGeometryIdResolver&) = default;
    ~FwGeometryIdResolver() = default;
};
