// A stand-in of the product family's geometric-reference module: the point
// reference of a model vertex holds the vertex's position (mapped by the
// matrix given) and names the part and the path; nothing resolves it again,
// so it keeps that position when the model changes. The plane reference of a
// work plane names the work plane and follows it: evaluating it asks the work
// plane again. References of work points are not offered (1002).
#include "fwui_gref.h"

#include "app/TsFwGrefModulePrototype.h"
#include "feature/work/TsFwDatumPlane.h"

#include <gkr/geometry.h>
#include <tsme/DbRef.h>

#include <gkr/api.h>
#include <kd/TsRfGeom.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsRxClass.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/TsMeStatus.h>

#include <cmath>

namespace {
// The plane a work plane lies in now: its root, normal and x direction.
bool workPlaneGeometry(const TsDbObjectId& workPlane, TsRfGeom::Geometry& g)
{
    DbRef<TsFwDatumPlane> wp(workPlane, TsDb::kForRead);
    plane pl;
    if (!wp.isOpen() || wp->isErased() || !wp->getPlane(pl))
        return false;
    g.start = TsGePoint3d(pl.root_point.x(), pl.root_point.y(), pl.root_point.z());
    g.normal = TsGeVector3d(pl.normal.x(), pl.normal.y(), pl.normal.z());
    const TsGeVector3d u(pl.u_deriv.x(), pl.u_deriv.y(), pl.u_deriv.z());
    g.majorAxis = u.length() > 1e-12 ? u.normal() : g.normal.perpVector().normal();
    return std::isfinite(g.start.x) && std::isfinite(g.start.y) && std::isfinite(g.start.z);
}

const bool gPlaneResolver = (TsRfGeom::registerResolver("FwuiWorkPlane",
                                                        [](const TsRfGeom& ref, TsRfGeom::Geometry& out) {
                                                            return workPlaneGeometry(ref.source(), out);
                                                        }),
                             true);

class FwuiGrefModule : public TsFwGrefModulePrototype {
    TSRX_DECLARE_MEMBERS(FwuiGrefModule);

public:
    int makePlaneRef(TsDbDatabase*, const TsDbObjectId& workPlane, const DbRef<TsFwPart>&, const TsGeMatrix3d&,
                     const std::vector<TsDbObjectId>& path, TsRfPlane* reference) const override
    {
        (void)gPlaneResolver;
        TsRfGeom::Geometry g;
        if (reference == nullptr || !workPlaneGeometry(workPlane, g))
            return TsMe::eFail;
        reference->setSource("FwuiWorkPlane", workPlane, 0, path);
        reference->setGeometry(g);
        return TsMe::eOk;
    }
    int makePointRef(TsDbDatabase*, const TsDbObjectId&, const DbRef<TsFwPart>&, const TsGeMatrix3d&,
                     const std::vector<TsDbObjectId>&, TsRfPoint*) const override
    {
        return TsMe::eNotSupported;
    }
    int makeVertexPointRef(TsDbDatabase*, VERTEX* vertex, const DbRef<TsFwPart>& part, const TsGeMatrix3d& matrix,
                           const std::vector<TsDbObjectId>& path, TsRfPoint* reference) const override
    {
        if (vertex == nullptr || reference == nullptr)
            return TsMe::eFail;
        const position p = vertex->coords();
        TsRfGeom::Geometry g;
        g.start = matrix * TsGePoint3d(p.x(), p.y(), p.z());
        if (!std::isfinite(g.start.x) || !std::isfinite(g.start.y) || !std::isfinite(g.start.z))
            return TsMe::eFail;
        reference->setSource("FwuiVertex", part.id(), 0, path);
        reference->setGeometry(g);
        return TsMe::eOk;
    }
};
} // namespace

TSRX_DXF_DEFINE_MEMBERS(FwuiGrefModule, TsFwGrefModulePrototype, 25, 0, 0, "FWUIGREFMODULE", "FWUI");

namespace fwui {
bool ensureGrefModule(TsDbDatabase* database)
{
    TsDbDictionary* nod = nullptr;
    if (database == nullptr ||
        tsdbOpenObject(nod, database->namedObjectsDictionaryId(), TsDb::kForWrite) != Tsrn::eOk)
        return false;
    bool ok = nod->has(TsFwGrefModulePrototype::kNamedObjectKey);
    if (!ok) {
        auto* module = new FwuiGrefModule;
        TsDbObjectId id;
        ok = nod->setAt(TsFwGrefModulePrototype::kNamedObjectKey, module, id) == Tsrn::eOk;
        if (ok)
            module->close();
        else
            delete module;
    }
    nod->close();
    return ok;
}
} // namespace fwui
