#include "sketch/TsFwGeomConstraint.h"

#include "sketch/TsFwConstraintGroup.h"

FW_DEFINE_RUNTIME(TsFwGeomConstraint, TsMeUGrNode)
FW_DEFINE_DATABASE(TsFwFixedConstraint, TsFwGeomConstraint, "TSRN_FIXCONSTRAINT")
FW_DEFINE_RUNTIME(TsFwImplicitBinaryConstr, TsFwGeomConstraint)
FW_DEFINE_DATABASE(TsFwCoincidentConstr, TsFwImplicitBinaryConstr, "FWCOINCNS")
FW_DEFINE_DATABASE(TsFwPointCoincidenceConstr, TsFwCoincidentConstr, "FWPCOICNS")
FW_DEFINE_DATABASE(TsFwPointCurveConstr, TsFwCoincidentConstr, "FWPCURCNS")
FW_DEFINE_DATABASE(TsFwParallelConstr, TsFwImplicitBinaryConstr, "FWPARCNS")
FW_DEFINE_DATABASE(TsFwHorizontalConstr, TsFwParallelConstr, "FWHORCNS")
FW_DEFINE_DATABASE(TsFwVerticalConstr, TsFwParallelConstr, "FWVERCNS")

namespace {
g_node* handleOf(const TsDbObjectId& id)
{
    DbRef<TsFwConstrainedGeometry> g(id, TsDb::kForRead);
    return g.isOpen() ? g->dcmHandle() : nullptr;
}

// A line and the group's datum line along the axis it is held to.
int lineAndDatum(const TsFwGeomConstraint& c, const TsFwConstrainedGeometryTsMeDbRefArray* list,
                 const DbRef<TsFwConstrainedLine>& datum, g_node* handles[4])
{
    g_node* own[4] = {};
    const int n = c.ownHandles(list, own);
    if (n < 1)
        return 0;
    handles[0] = own[0];
    handles[1] = handleOf(datum.id());
    return 2;
}
} // namespace

int TsFwGeomConstraint::getAssociatedDCMGeometryNode(const TsFwConstraintGroup&,
                                                     const TsFwConstrainedGeometryTsMeDbRefArray* list,
                                                     g_node* handles[4]) const
{
    return ownHandles(list, handles);
}

int TsFwGeomConstraint::ownHandles(const TsFwConstrainedGeometryTsMeDbRefArray* list, g_node* handles[4]) const
{
    TsFwConstrainedGeometryTsMeDbRefArray connected;
    if (list == nullptr) {
        getConnectedGeometry(connected);
        list = &connected;
    }
    int n = 0;
    for (int i = 0; i < list->length() && n < 4; ++i)
        handles[n++] = handleOf((*list)[i].id());
    return n;
}

void TsFwGeomConstraint::getConnectedGeometry(TsFwConstrainedGeometryTsMeDbRefArray& out) const
{
    const auto& adjacent = adjacentNodes();
    for (int i = 0; i < adjacent.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> g(adjacent[i].id(), TsDb::kForRead);
        if (g.isOpen())
            out.append(adjacent[i].id());
    }
}

int TsFwHorizontalConstr::getAssociatedDCMGeometryNode(const TsFwConstraintGroup& group,
                                                       const TsFwConstrainedGeometryTsMeDbRefArray* list,
                                                       g_node* handles[4]) const
{
    return lineAndDatum(*this, list, group.refHorizontalDatum(), handles);
}

int TsFwVerticalConstr::getAssociatedDCMGeometryNode(const TsFwConstraintGroup& group,
                                                     const TsFwConstrainedGeometryTsMeDbRefArray* list,
                                                     g_node* handles[4]) const
{
    return lineAndDatum(*this, list, group.refVerticalDatum(), handles);
}
