// A stand-in of the product family's geometric-reference module: the point
// reference of a model vertex holds the vertex's position (mapped by the
// matrix given) and names the part and the path; nothing resolves it again,
// so it keeps that position when the model changes. References of work planes
// and work points are not offered (1002).
#include "fwui_gref.h"

#include "app/TsFwGrefModulePrototype.h"

#include <gkr/api.h>
#include <kd/TsRfGeom.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsRxClass.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/TsMeStatus.h>

#include <cmath>

namespace {
class FwuiGrefModule : public TsFwGrefModulePrototype {
    TSRX_DECLARE_MEMBERS(FwuiGrefModule);

public:
    int makePlaneRef(TsDbDatabase*, const TsDbObjectId&, const DbRef<TsFwPart>&, const TsGeMatrix3d&,
                     const std::vector<TsDbObjectId>&, TsRfPlane*) const override
    {
        return TsMe::eNotSupported;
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
