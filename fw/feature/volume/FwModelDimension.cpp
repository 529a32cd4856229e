/*
 * Puts temporary dimensions on the model and takes them away again, and works out the view frame,
 * pick size and colour used to lay them out from the host's system variables. A variable that
 * cannot be read falls back to a fixed default, so these helpers return a usable value in any
 * case. A shown dimension is known to its caller only by its entity name: showModelDimension sets
 * it and removeModelDimension needs it to find the entity, then clears it.
 */
#include "feature/volume/FwModelDimension.h"

#include "params/TsFwParam.h"
#include "sketch/FwSketchDimXdata.h"

#include <tsdb/entities/TsDbDimension.h>
#include <tsme/DbUtil.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>

#include <cmath>

namespace FwVolume {

namespace {

double realVar(const char* name, double fallback)
{
    resbuf rb{};
    if (tsedGetVar(name, &rb) != TSRT_NORM)
        return fallback;
    if (rb.restype == TSRT_REAL)
        return rb.resval.rreal;
    if (rb.restype == TSRT_SHORT)
        return rb.resval.rint;
    return fallback;
}

// A 2D point gets z = 0. On false `out` is left untouched.
bool pointVar(const char* name, TsGeVector3d& out)
{
    resbuf rb{};
    if (tsedGetVar(name, &rb) != TSRT_NORM || (rb.restype != TSRT_3DPOINT && rb.restype != TSRT_POINT))
        return false;
    out.set(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.restype == TSRT_3DPOINT ? rb.resval.rpoint[2] : 0.0);
    return true;
}

} // namespace

ModelView currentModelView()
{
    ModelView v{TsGeVector3d::kZAxis, TsGeVector3d::kXAxis, TsGeVector3d::kYAxis};
    TsGeVector3d dir;
    // A direction of no length cannot be normalised, so the view from above is returned instead.
    if (!pointVar("VIEWDIR", dir) || dir.length() < 1e-12)
        return v;
    v.dir = dir.normal();
    // The view's x runs level (across world z), its y completes the frame.
    TsGeVector3d x = TsGeVector3d::kZAxis.crossProduct(v.dir);
    // Seen along z the cross product vanishes and world x is used. A front view with direction (0,
    // -1, 0) gives x = (1, 0, 0) and y = (0, 0, 1).
    v.x = x.length() < 1e-9 ? TsGeVector3d::kXAxis : x.normal();
    v.y = v.dir.crossProduct(v.x).normal();
    return v;
}

double pickUnit()
{
    TsGeVector3d screen;
    const double height = pointVar("SCREENSIZE", screen) && screen.y > 0 ? screen.y : 600.0;
    // With the defaults this is 3 x 10 / 600 = 0.05 drawing units.
    return realVar("PICKBOX", 3.0) * realVar("VIEWSIZE", 10.0) / height;
}

int gripColor() { return static_cast<int>(realVar("GRIPCOLOR", 150.0)); }

Fw::Status showModelDimension(TsDbDimension* dimension, const TsDbObjectId& part, const DbRef<TsFwParam>& param,
                              TdsName& name)
{
    tdsNameClear(name);
    // The part's drawing: the current one whenever a command shows them.
    TsDbDatabase* db = part.database() != nullptr ? part.database() : tsrnCurrentDatabase();
    if (dimension == nullptr)
        return Fw::eGenericError;
    dimension->setColorIndex(static_cast<short>(gripColor()));
    TsDbObjectId id;
    if (DbUtil::addMspaceEntity(db, dimension, id) != Tsrn::eOk) {
        delete dimension;
        return Fw::eGenericError;
    }
    // The parameter data is written while the new dimension is still open from being added.
    addParameterData(part, param, dimension);
    dimension->close();
    DbUtil::makeEntTempGraphic(id);
    tsdbGetTdsName(name, id);
    return tdsNameNull(name) ? Fw::eGenericError : Fw::eOk;
}

void removeModelDimension(TdsName& name)
{
    if (tdsNameNull(name))
        return;
    TsDbObjectId id;
    if (tsdbGetObjectId(id, name) == Tsrn::eOk && !id.isNull() && !id.isErased()) {
        DbUtil::removeEntTempGraphic(id);
        TsDbObject* o = nullptr;
        if (tsdbOpenObject(o, id, TsDb::kForWrite) == Tsrn::eOk) {
            o->erase();
            o->close();
        }
    }
    // The name is cleared even if the entity was already erased or could not be opened, so a
    // second call does nothing.
    tdsNameClear(name);
}

} // namespace FwVolume
