#pragma once
// The old-to-new map of a sketch copy: pairs of old and new references in two
// parallel lists, the graph node resolver of the copy, and the old references
// the copy could not map (left for the copying code to deal with afterwards).
// The origins of the copied geometry see it as their FwGeometryIdResolver.
#include "depid/FwGeometryIdResolver.h"

#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeObject.h>

class SketchResolverDb : public FwGeometryIdResolver {
public:
    explicit SketchResolverDb(DGrNodeResolveDb* nodeResolver = nullptr) : mNodeResolver(nodeResolver) {}
    SketchResolverDb(const SketchResolverDb&) = delete;
    SketchResolverDb& operator=(const SketchResolverDb&) = delete;
    virtual ~SketchResolverDb() = default;

    DGrNodeResolveDb* nodeResolver() const override { return mNodeResolver; }
    void addUnresolved(const TsDbObjectId& oldRef) override { mUnresolved.add(oldRef); }
    // The new reference mapped to an old one; null when it was never added.
    DbRef<TsMeObject> lookup(const DbRef<TsMeObject>& oldRef) const;
    void addPair(const DbRef<TsMeObject>& newRef, const DbRef<TsMeObject>& oldRef);
    DbRefTsMeValSet<TsMeObject>& unresolved() { return mUnresolved; }
    // The constraint group being copied (records look up their nodes in it).
    const TsDbObjectId& sourceGraph() const { return mSourceGraph; }
    void setSourceGraph(const TsDbObjectId& group) { mSourceGraph = group; }
    // The copy of an old object, a null id when it has none.
    TsDbObjectId newNode(const TsDbObjectId& old) const { return lookup(DbRef<TsMeObject>(old)).id(); }
    const DbRefTsMeValSet<TsMeObject>& unresolved() const { return mUnresolved; }

private:
    DGrNodeResolveDb* mNodeResolver = nullptr;
    DbRefTsMeValArray<TsMeObject> mOld;
    DbRefTsMeValArray<TsMeObject> mNew;
    DbRefTsMeValSet<TsMeObject> mUnresolved;
    TsDbObjectId mSourceGraph;
};
