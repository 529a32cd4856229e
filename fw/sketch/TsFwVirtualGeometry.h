#pragma once
// The record behind one item of sketch geometry: a point or curve kept in
// sketch coordinates (the sketch plane is z = 0). A record says what the
// geometry comes from (a host entity, the model, nothing), reads it into its
// cache (initCache) and writes solved geometry back (commitUpdate). Records
// that stand for a host entity keep the entity's common properties, so the
// entity can be given up while the sketch is hidden and made again.
//
// Matrix pairs: reading takes A = world-to-sketch and B = inverse of the
// part-instance placement and caches A x (B x value); writing takes
// A = sketch-to-world and B = placement and writes B x (A x value).
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"
#include "part/TsFwEntityInfo.h"

#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeObject.h>

#include <vector>

class DGrNodeResolveDb;
class SketchResolverDb;
class TsDbCurve;
class TsDbEntity;
class TsFwGeometryID;
class TsFwTdsID;
class TsGiWorldDraw;

class TsFwVirtualGeometry : public TsMeObject {
    FW_DECLARE_MEMBERS(TsFwVirtualGeometry);

    TsFwVirtualGeometry() = default;
    ~TsFwVirtualGeometry() override = default;

    // What the record stands for; the null id for derived geometry.
    virtual const TsFwGeometryID& getGeometryID() const = 0;
    virtual int isConstruction() const = 0;
    virtual void setConstruction() {}
    // The solver holds read-only geometry where it is.
    virtual int isReadOnly() const { return 0; }
    // Moves the cached geometry; 1 when done.
    virtual int transform(const TsGeMatrix3d& m) = 0;
    virtual void blank() {}
    virtual void unblank() {}
    // Makes the host entity again from the cache (into the owner block).
    virtual Fw::Status sketchCreate(const TsDbObjectId& owner);
    // Captures the entity's properties and gives the entity up.
    virtual Fw::Status sketchErase() { return Fw::eOk; }
    virtual Fw::Status sketchCapture() { return Fw::eOk; }
    // The host entity, opened for write on use; 5034 and a null reference without one.
    virtual Fw::Status sketchEntity(DbRef<TsDbEntity>& out);
    virtual void highlight(const TsGeMatrix3d& a, const TsGeMatrix3d& b) = 0;
    virtual void unhighlight(const TsGeMatrix3d& a, const TsGeMatrix3d& b) = 0;
    // True when (un)highlighting the record as asked would change nothing, so
    // a walk over every record need not open it for write; false when not known.
    virtual bool highlightIs(bool) const { return false; }
    // Reads the source into the cache; 1 when filled, 0 when there is nothing to read.
    virtual int initCache(const TsGeMatrix3d& a, const TsGeMatrix3d& b) = 0;
    // Writes the cache to the host entity: 1 when written or nothing to
    // write, 0 when the entity cannot be written (or the kind never writes).
    virtual int commitUpdate(const TsGeMatrix3d& a, const TsGeMatrix3d& b) = 0;
    // Finishes a replica made for a copied sketch; nonzero when done.
    virtual int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source);
    virtual Tsrn::ErrorStatus transferInputDepNode(DGrNodeResolveDb*) { return Tsrn::eOk; }
    virtual int isControlGeometry() const { return 0; }
    virtual void drawRubber(TsGiWorldDraw*, const TsGeMatrix3d&) {}
    // True when the record is broken and its node must go.
    virtual bool auditNode();

    TsFwEntityInfo& entityInfo() { return mEntityInfo; }
    const TsFwEntityInfo& entityInfo() const { return mEntityInfo; }
    // The host curve the record stands for (not opened); false without one.
    bool getContainedTsDbCurve(DbRef<TsDbCurve>& out) const;
    void getHardPointersForWblockClone(std::vector<TsDbObjectId>& ids) const;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    // The host entity's id; only host-bound records have one.
    virtual bool getTdsID(TsFwTdsID&) const { return false; }
    // Subclass fields pass only through the file and undo filers.
    static bool filesOwnFields(const TsDbDwgFiler* filer);

private:
    TsFwEntityInfo mEntityInfo;
};

// 1 when the entity's effective linetype does not match the sketch style
// ("KVSKSTYLE", "CONT*" by default): construction geometry.
unsigned int testConstructionLinetype(const TsDbEntity* entity);
