/*
 * Builds the client dimension for a feature's depth or angle. A host dimension is placed first,
 * the vertices it measures become references, and a TsKdClientDimDef joins the two. Kernel changes
 * made on the way are rolled back by a scope guard on every return, whereas the host dimension
 * lives in the database and has to be erased explicitly when a reference fails. The stored
 * dimension id changes only once a definition exists.
 */
#include "feature/extrude/TsFwFeatDimId.h"

#include "feature/extrude/FwFeatureViewDims.h"

#include "sketch/TsFwPartSketchPlaneAxisRes.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "feature/extrude/TsFwExtrusionTraits.h"

#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/TsFwPart.h"

#include <gkr/bulletin.h>
#include <kd/TsKdClientDimDef.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsme/TsMeStatus.h>

#include <array>
#include <memory>

namespace {
// Opens a kernel bulletin board when none is open and closes it failing, so
// that whatever the kernel changed while the dimension was placed is undone.
class RolledBackKernelWork {
public:
    // mOwn records whether this object opened the board. Inside an outer kernel operation a board
    // is already open, and its changes are then left to whoever opened it.
    RolledBackKernelWork() : mOwn(open_bb() == nullptr)
    {
        if (mOwn)
            api_bb_begin();
    }
    ~RolledBackKernelWork()
    {
        if (!mOwn)
            return;
        // An outcome with a non-zero error number counts as failed, which makes api_bb_end roll
        // the board back instead of keeping it.
        outcome undo(1);
        api_bb_end(undo);
    }
    // A copy would end the same board a second time.
    RolledBackKernelWork(const RolledBackKernelWork&) = delete;
    RolledBackKernelWork& operator=(const RolledBackKernelWork&) = delete;

private:
    bool mOwn;
};

// Erases a dimension made for a definition that could not be completed.
void eraseDimension(const TsDbObjectId& dimension)
{
    DbRef<TsDbEntity> d(dimension, TsDb::kForWrite);
    if (d.isOpen())
        d->erase();
}

// The sketch plane of the feature's profile.
TsDbObjectId sketchPlaneOf(const TsFwVolFeatWithTrim& feature)
{
    // The traits serve only as a carrier here: the feature fills them and the profile is taken
    // from them. A null id comes back when they cannot be filled or the sketch does not open.
    TsFwExtrusionTraits traits(feature.part(), 0);
    if (feature.getTraits(traits, 0) != Fw::eOk)
        return TsDbObjectId();
    DbRef<TsFwConstrainedSketch> sketch(traits.profile().id(), TsDb::kForRead);
    return sketch.isOpen() ? sketch->sketchPlane() : TsDbObjectId();
}
} // namespace

TsFwFeatDimId::TsFwFeatDimId(const TsGeVector3d& viewDirection, const TsDbObjectId& part,
                             const TsDbObjectId& parameter, const TsDbObjectId& feature, FwCombineChain instancePath,
                             int kind)
    : TsFwClientDimId(part, parameter, feature, std::move(instancePath)), mViewDirection(viewDirection), mKind(kind)
{}

TsKdClientDimDef* TsFwFeatDimId::buildDimDefinition(TsDbDatabase* database)
{
    DbRef<TsFwVolFeatWithTrim> feature(source(), TsDb::kForRead);
    if (!feature.isOpen())
        return nullptr;
    const int type = feature->getVolumeFeatureType(), trim = feature->getTrimType();
    // Refused before the guard and the dimension exist, so there is nothing to undo.
    if (trim != 0 && trim != 4)
        return nullptr;
    const TsDbObjectId part = feature->part().id();
    // Has to stay in scope until the references are made, because the vertices come from kernel
    // work that its destructor undoes.
    const RolledBackKernelWork kernelWork;
    std::array<std::unique_ptr<TsRfGeom>, 4> refs;
    TsDbObjectId dimension;
    int dimType = 0, angleType = 0;
    bool made = false;
    // Depth: refs 0 and 1 are the end points, ref 2 is the Z axis of the sketch plane, and ref 3
    // stays empty.
    if (type == 2) {
        VERTEX *start = nullptr, *end = nullptr;
        if (!FwFeatureViewDims::makeExtrusionDepthViewDimension(*feature.get(), mViewDirection, instancePath(), start, end,
                                                                 dimension))
            return nullptr;
        made = true;
        for (int i = 0; i < 2 && made; ++i) {
            auto point = std::make_unique<TsRfPoint>();
            made = FwFeatureViewDims::makeVertexPointRefFromGrefModule(database, i == 0 ? start : end, part,
                                                                      TsGeMatrix3d(), instancePath(),
                                                                      point.get()) == 0;
            // Stored even when making it failed; the loop then ends and refs is discarded with the
            // failed build.
            refs[i] = std::move(point);
        }
        if (made) {
            auto axis = std::make_unique<TsRfLine>();
            made = TsFwPartSketchPlaneAxisRes::make(database,
                                                    DbRef<TsFwDatumOrientedPlane>(sketchPlaneOf(*feature.get())), part,
                                                    TsFwPartSketchPlaneAxisRes::kZAxis, instancePath(),
                                                    axis.get()) == TsMe::eOk;
            refs[2] = std::move(axis);
        }
        dimType = 3;
        angleType = 2;
    } else if (type == 3) {
        // Angle: all four slots hold vertex points, no axis is needed, and angleType keeps its 0.
        std::array<VERTEX*, 4> vertices{};
        if (!FwFeatureViewDims::makeRevolutionAngleViewDimension(*feature.get(), mViewDirection, instancePath(), vertices,
                                                                  dimension))
            return nullptr;
        made = true;
        for (int i = 0; i < 4 && made; ++i) {
            auto point = std::make_unique<TsRfPoint>();
            made = FwFeatureViewDims::makeVertexPointRefFromGrefModule(database, vertices[i], part, TsGeMatrix3d(),
                                                                      instancePath(), point.get()) == 0;
            refs[i] = std::move(point);
        }
        dimType = 7;
    } else {
        return nullptr;
    }
    feature.release();
    // The branches have already returned if no host dimension was placed, so here one exists and
    // only a reference can be missing.
    if (!made) {
        eraseDimension(dimension);
        return nullptr;
    }
    // The definition takes over the references and passes to the caller. A failed rebuild never
    // gets this far, so mDimension keeps the id of the last successful one.
    auto* def = new TsKdClientDimDef(dimension, dimType, angleType, std::move(refs), 0, 0);
    mDimension = dimension;
    moveByInstancePath(mDimension);
    return def;
}
