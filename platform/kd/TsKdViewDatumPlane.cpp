/*
 * Shows work planes in a view as lines and keeps them in step with the model. Adding asks the
 * viewed object's protocol for planes, skips those already shown in the view and files the rest as
 * annotations. Following evaluates each stored reference again and rewrites the annotation only if
 * the plane changed. The sheet line is worked out on request from the stored plane and the view's
 * current transform, so it isn't stored.
 */
#include "TsKdViewDatumPlane.h"

#include "TsKdDrawAppXProtocol.h"
#include "TsKdDwgView.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsRxClass.h>
#include <tsge/TsGeMatrix3d.h>

#include <algorithm>
#include <cmath>

TSRX_DXF_DEFINE_MEMBERS(TsKdViewDatumPlane, TsKdViewAnnotation, 25, 0, 0, "TSKDVIEWDATUMPLANE", "KD");

namespace {
// How far a normal may lean toward the view direction and still be seen edge-on,
// and how little a plane must move to count as moved.
constexpr double kEdgeOnTol = 1e-6;
constexpr double kMovedTol = 1e-9;

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool finite(const TsGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Compares the origin as well as the normal, so an origin that slides within its own plane counts
// as a move, and so does a reversed normal.
bool samePlane(const TsRfGeom::Geometry& a, const TsRfGeom::Geometry& b)
{
    return a.start.distanceTo(b.start) <= kMovedTol && (a.normal - b.normal).length() <= kMovedTol;
}
} // namespace

TsKdViewDatumPlane::TsKdViewDatumPlane(const TsDbObjectId& view, std::unique_ptr<TsRfPlane> plane, std::string name)
    : TsKdViewAnnotation(view), mPlane(std::move(plane)), mName(std::move(name))
{
}

bool TsKdViewDatumPlane::follow()
{
    if (mPlane == nullptr || isErased())
        return false;
    // The reference is evaluated on a copy, so a failed or unusable answer leaves the stored
    // plane, and with it the drawn line, as it was.
    TsRfPlane now(*mPlane);
    if (!now.evaluate() || !finite(now.origin()) || !finite(now.normal()) || now.normal().length() < 1e-12 ||
        samePlane(now.geometry(), mPlane->geometry()))
        return false;
    // Opened for write only now, so that a plane that stayed records nothing.
    if (!isWriteEnabled() && upgradeOpen() != Tsrn::eOk)
        return false;
    // Must come before the assignment, so that undo records the old plane.
    assertWriteEnabled();
    *mPlane = now;
    return true;
}

bool TsKdViewDatumPlane::sheetLine(const TsKdDwgView& view, TsGePoint3d& through, TsGeVector3d& along) const
{
    if (mPlane == nullptr)
        return false;
    // The stored plane is in the part's space; this transform takes its normal and origin to the
    // model space the view works in.
    const TsGeMatrix3d toModel = view.getViewOrientTransform();
    TsGeVector3d n = toModel * mPlane->normal();
    const TsGeVector3d d = view.viewDirection();
    if (!finite(n) || n.length() < 1e-12 || d.length() < 1e-12)
        return false;
    n = n.normal();
    // Edge-on means the normal is square to the view direction. For unit vectors the product is
    // the sine of the tilt, so the tolerance allows about a millionth of a radian.
    if (std::fabs(n.dotProduct(d.normal())) > kEdgeOnTol)
        return false;
    // Along the plane and square to the view direction: the line the sheet shows.
    const TsGeVector3d inPlane = d.crossProduct(n);
    through = view.modelToPaper(toModel * mPlane->origin());
    TsGeVector3d s = view.modelToPaper(inPlane);
    s.z = 0;
    if (!finite(through) || !finite(s) || s.length() < 1e-12)
        return false;
    through.z = 0;
    along = s.normal();
    // One of the two directions, the same whichever way the plane's normal points.
    if (along.x < -1e-12 || (std::fabs(along.x) <= 1e-12 && along.y < 0))
        along = -along;
    return true;
}

Tsrn::ErrorStatus TsKdViewDatumPlane::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsKdViewAnnotation::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeString(mName);
    // Tells the reader whether a plane record follows; without it, a missing plane would put the
    // read out of step.
    filer->writeBool(mPlane != nullptr);
    if (mPlane != nullptr)
        mPlane->write(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsKdViewDatumPlane::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsKdViewAnnotation::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Name and plane are read into locals and stored once both reads have succeeded. A failure
    // here leaves both members unchanged, though the base class has already taken its own fields.
    std::string name;
    bool hasPlane = false;
    filer->readString(&name);
    filer->readBool(&hasPlane);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    std::unique_ptr<TsRfGeom> read;
    if (hasPlane && (es = TsRfGeom::read(filer, read)) != Tsrn::eOk)
        return es;
    mName = std::move(name);
    // A reference of another kind is damage: the annotation keeps no plane and shows nothing.
    mPlane.reset(read != nullptr && read->kind() == TsRfGeom::kPlane ? static_cast<TsRfPlane*>(read.release())
                                                                      : nullptr);
    return Tsrn::eOk;
}

int tskdAddViewDatumPlanes(const TsDbObjectId& view, std::vector<std::string>& names,
                           std::vector<TsDbObjectId>* added)
{
    // Both output lists are emptied before any failure can return, so they hold results of this
    // call alone.
    names.clear();
    if (added != nullptr)
        added->clear();
    TsKdDwgView* v = nullptr;
    if (view.isNull() || tsdbOpenObject(v, view, TsDb::kForRead) != Tsrn::eOk)
        return 3;
    const TsDbObjectId object = v->viewedObject();
    TsGeVector3d x, z;
    v->getXZDirections(x, z);
    const TsGeVector3d direction = v->viewDirection();
    // The protocol answers in the view's model space; the references hold the part's.
    const TsGeMatrix3d transform = v->getViewOrientTransform();
    // All that is needed from the view has been copied out, so it is closed before the protocol
    // runs and before annotations are added to it.
    v->close();
    TsDbObject* o = nullptr;
    if (object.isNull() || tsdbOpenObject(o, object, TsDb::kForRead) != Tsrn::eOk)
        return 1000;
    // The protocol is found through the object's class, so the object itself can be closed at
    // once.
    const auto* protocol = TsKdDrawAppXProtocol::cast(o->isA()->queryX(TsKdDrawAppXProtocol::desc()));
    o->close();
    if (protocol == nullptr || !protocol->supportsDatumPlanes())
        return 1000;
    TsRfPlanePtrArray planes;
    std::vector<std::string> offered;
    if (protocol->getDatumPlanes(object, direction, x, 2, transform, planes, offered) != Tsrn::eOk || planes.empty())
        return 1000;
    std::vector<TsDbObjectId> shown;
    // Collects the work planes this view already shows, so that a repeated call adds no second
    // line for them. Annotations without a plane have no source to compare and are passed over.
    for (const TsDbObjectId& id : tskdGetAllAnnotations(view, TsKdViewDatumPlane::desc())) {
        TsKdViewDatumPlane* a = nullptr;
        if (tsdbOpenObject(a, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        if (a->plane() != nullptr)
            shown.push_back(a->plane()->source());
        a->close();
    }
    for (std::size_t i = 0; i < planes.size(); ++i) {
        if (std::find(shown.begin(), shown.end(), planes[i]->source()) != shown.end())
            continue;
        // The protocol may give fewer names than planes; the rest get an empty name.
        const std::string name = i < offered.size() ? offered[i] : std::string();
        // Must be taken before the move below, which leaves planes[i] null.
        const TsDbObjectId plane = planes[i]->source();
        auto* a = new TsKdViewDatumPlane(view, std::move(planes[i]), name);
        TsDbObjectId id;
        if (tskdAddAnnotation(view, a, id) != Tsrn::eOk) {
            // A failed add does not take the annotation, so it is deleted here and the loop goes
            // on with the next plane.
            delete a;
            continue;
        }
        a->close();
        names.push_back(name);
        if (added != nullptr)
            added->push_back(plane);
    }
    // The answer is also 1000 when every offered plane was already shown or none could be added.
    return names.empty() ? 1000 : 0;
}

int tskdFollowViewDatumPlanes(TsDbDatabase* database)
{
    // One walk over the drawing's annotations: this runs at the end of every command.
    int moved = 0;
    // Each annotation is opened for read; follow upgrades it to write itself when the plane has
    // changed.
    for (const TsDbObjectId& id : tskdGetDrawingAnnotations(database, TsKdViewDatumPlane::desc())) {
        TsKdViewDatumPlane* a = nullptr;
        if (tsdbOpenObject(a, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        if (a->follow())
            ++moved;
        a->close();
    }
    return moved;
}
