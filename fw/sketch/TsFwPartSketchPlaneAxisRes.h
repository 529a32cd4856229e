#pragma once
// A resolver of one axis of a part's sketch plane, as an unbounded line
// through the part's origin along the plane's X, Y or Z direction. Unlike the
// sketch resolvers it supports a reactor: while one is attached, a filter
// reactor on the sketch plane marks the resolver's state changed when the
// plane moves.
#include "sketch/TsFwSketchGeomRes.h"

#include <cstdint>

class TsFwDatumOrientedPlane;

class TsFwPartSketchPlaneAxisRes : public TsDbCurveRes {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwPartSketchPlaneAxisRes);

    // Stored as an unsigned byte; other values give the default line.
    enum SketchPlaneAxis : std::uint8_t { kXAxis = 1, kYAxis = 2, kZAxis = 3 };

    TsFwPartSketchPlaneAxisRes() = default;
    TsFwPartSketchPlaneAxisRes(const TsDbObjectId& part, const DbRef<TsFwDatumOrientedPlane>& plane,
                               SketchPlaneAxis axis, const FwCombineChain& chain);

    // A new resolver of the axis in `database`, bound to `reference` (a TsRfLine).
    static int make(TsDbDatabase* database, const DbRef<TsFwDatumOrientedPlane>& plane, const TsDbObjectId& part,
                    SketchPlaneAxis axis, const FwCombineChain& chain, TsRfGeom* reference);

    const DbRef<TsFwDatumOrientedPlane>& sketchPlane() const { return mPlane; }
    SketchPlaneAxis axis() const { return mAxis; }
    const FwCombineChain& chain() const { return mChain; }
    const TsDbObjectId& filterReactor() const { return mFilter; }

    // The axis has no end points (eNoEndPoints).
    int endPoints(TsGePoint3d& start, TsGePoint3d& end, const TsDbObject* object, TsRfContext* context) override;
    int lineAr(TsGeLine3d& out, TsRfContext* context);

    int updateState(int& changed, const TsDbObject* object, int flag, bool quiet, TsRfContext* context) override;
    int attachReactor(const TsDbObjectId& reactor, TsRfContext* context) override;
    int detachReactor() override;
    int getEntity(TsDbObjectId& entity, int& count, std::vector<std::vector<TsDbObjectId>>*& paths,
                  int& flag) override;
    int getDependencies(const TsDbObjectId& forId, std::vector<TsDbObjectId>& out) override;
    int geomObject(TsGeEntity3d*& out, TsRfContext* context) override;
    int copyResolver(TsDbObjectId& newId, TsDbDatabase* database, TsRfContext* context) override;
    // The object itself first (the engine's self-clone, whose failure is
    // answered), then the base's clone, which answers that clone.
    Tsrn::ErrorStatus deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                int isPrimary = 1) const override;
    int isEquivalentEnt(const TsDbGeomRes* other, int& equivalent) const override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    DbRef<TsFwDatumOrientedPlane> mPlane;
    SketchPlaneAxis mAxis = kXAxis;
    TsDbObjectId mFilter; // not filed
    FwCombineChain mChain;
};
