/*
 * Supplies what sets the valueless sketch constraints apart at run time: the solver nodes they
 * stand on, the direction some of them measure along, and the kind that replaces them when x and y
 * are swapped. The node methods take the geometries from the caller's list, or from the
 * constraint's own connections when there is no list, and look up a solver handle for each. They
 * fill the caller's array of four and return how many entries count. A result of 0 means the
 * constraint has no usable nodes, and the array may then be partly written, so it must not be
 * read.
 */
#include "sketch/TsFwImplicitConstr.h"

#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstraintGroup.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsRxClass.h>

// The second argument repeats the C++ base of the class. Horizontal and vertical therefore sit
// under parallel, and the point, curve, projection and colinear kinds under coincident, so a class
// test for the broader kind matches them too.
FW_DEFINE_RUNTIME(TsFwImplicitBinaryConstr, TsFwGeomConstraint)
FW_DEFINE_RUNTIME(TsFwImplicitTernaryConstr, TsFwGeomConstraint)
FW_DEFINE_DATABASE(TsFwPerpendicularConstr, TsFwImplicitBinaryConstr, "FWPERPCNS")
FW_DEFINE_DATABASE(TsFwParallelConstr, TsFwImplicitBinaryConstr, "FWPARCNS")
FW_DEFINE_DATABASE(TsFwHorizontalConstr, TsFwParallelConstr, "FWHORCNS")
FW_DEFINE_DATABASE(TsFwVerticalConstr, TsFwParallelConstr, "FWVERCNS")
FW_DEFINE_DATABASE(TsFwTangentConstr, TsFwImplicitBinaryConstr, "FWTANCNS")
FW_DEFINE_DATABASE(TsFwCoincidentConstr, TsFwImplicitBinaryConstr, "FWCOINCNS")
FW_DEFINE_DATABASE(TsFwPointCurveConstr, TsFwCoincidentConstr, "FWPCURCNS")
FW_DEFINE_DATABASE(TsFwProjectionConstr, TsFwCoincidentConstr, "FWPROJCNS")
FW_DEFINE_DATABASE(TsFwColinearConstr, TsFwCoincidentConstr, "FWCOLNCNS")
FW_DEFINE_DATABASE(TsFwPointCoincidenceConstr, TsFwCoincidentConstr, "FWPCOICNS")
FW_DEFINE_DATABASE(TsFwCircleCoincidenceConstr, TsFwCoincidentConstr, "FWCCOICNS")
FW_DEFINE_DATABASE(TsFwConcentricConstr, TsFwImplicitBinaryConstr, "FWCONCCNS")
FW_DEFINE_DATABASE(TsFwCenterPointConstr, TsFwConcentricConstr, "FWCTRPTCNS")
FW_DEFINE_DATABASE(TsFwEqualRadiusConstr, TsFwImplicitBinaryConstr, "FWEQRADCNS")
FW_DEFINE_DATABASE(TsFwXEqualConstr, TsFwImplicitBinaryConstr, "FWXEQUALCNS")
FW_DEFINE_DATABASE(TsFwYEqualConstr, TsFwImplicitBinaryConstr, "FWYEQUALCNS")
FW_DEFINE_DATABASE(TsFwEqualLengthConstr, TsFwImplicitBinaryConstr, "FWEQUALLENGTHCNS")
FW_DEFINE_DATABASE(TsFwSymmetricConstr, TsFwImplicitTernaryConstr, "FWSYMMETRICCNS")

namespace {
// Gives null when the geometry can't be opened, so callers test the handle itself before they pass
// it on.
g_node* handleOf(const TsDbObjectId& id)
{
    DbRef<TsFwConstrainedGeometry> g(id, TsDb::kForRead);
    return g.isOpen() ? g->dcmHandle() : nullptr;
}

// An empty list counts the same as no list. The result refers either to the caller's list or to
// `connected`, so both must outlive its use; that is why callers declare `connected` beside the
// reference.
const TsFwConstrainedGeometryTsMeDbRefArray& geometryOf(const TsFwGeomConstraint& c,
                                                       const TsFwConstrainedGeometryTsMeDbRefArray* list,
                                                       TsFwConstrainedGeometryTsMeDbRefArray& connected)
{
    if (list != nullptr && !list->isEmpty())
        return *list;
    c.getConnectedGeometry(connected);
    return connected;
}

// A line and the group's datum line along the axis it is held to.
int lineAndDatum(const TsFwGeomConstraint& c, const TsFwConstrainedGeometryTsMeDbRefArray* list,
                 const DbRef<TsFwConstrainedLine>& datum, g_node* handles[4])
{
    // ownHandles gets a scratch array, so the caller's array stays untouched when the line has no
    // handle. Just the first entry is used.
    g_node* own[4] = {};
    if (c.ownHandles(list, own) < 1)
        return 0;
    handles[0] = own[0];
    // The datum takes the second place, which gives the solver's parallel type its two nodes
    // although the constraint is connected to one line.
    handles[1] = handleOf(datum.id());
    return handles[1] != nullptr ? 2 : 0;
}

// A new constraint of kind C in the database of `near`, unconnected.
template <class C>
Fw::Status newOfKind(const TsDbObject& near, DbRef<TsFwGeomConstraint>* replacement)
{
    if (replacement == nullptr)
        return Fw::eBadInput;
    auto* c = new C;
    TsDbObjectId id;
    // Without a database the add is not tried. On either failure the object still belongs to this
    // function and is deleted, and the caller's reference is set to the null id so that it can't
    // be taken for a replacement.
    if (near.database() == nullptr || near.database()->addTsDbObject(id, c) != Tsrn::eOk) {
        delete c;
        replacement->setId(TsDbObjectId());
        return Fw::eGenericError;
    }
    // Once added, the object belongs to the database, so it is closed instead of deleted. Closing
    // comes before the id is handed out, so the caller can open it in the mode it needs.
    c->close();
    replacement->setId(id);
    return Fw::eOk;
}

// The bits of point types 0 and 1 of geometry 0 and of geometry 1.
constexpr std::uint8_t kTypeBits[2][2] = {{0x10, 0x20}, {0x40, 0x80}};
} // namespace

TsFwImplicitPointType TsFwImplicitBinaryConstr::internalPointType(int index) const
{
    if (index != 0 && index != 1)
        return kTsFwGeometryItself;
    // For a flag byte of 0x90, geometry 0 has 0x10 and reads as a start point, while geometry 1
    // has 0x80 without 0x40 and reads as an end point.
    const std::uint8_t flags = flagByte();
    if ((flags & kTypeBits[index][0]) != 0)
        return kTsFwLineStartPoint;
    if ((flags & kTypeBits[index][1]) != 0)
        return kTsFwLineEndPoint;
    return kTsFwGeometryItself;
}

void TsFwImplicitBinaryConstr::setInternalPointType(int index, TsFwImplicitPointType type)
{
    // The type is also the column in kTypeBits, which has two, so type 2 has to be turned away
    // here. It has no bit of its own and is what a geometry reads as with neither bit set.
    if ((index != 0 && index != 1) || (type != kTsFwLineStartPoint && type != kTsFwLineEndPoint))
        return;
    assertWriteEnabled();
    setFlagBits(kTypeBits[index][type]);
}

int TsFwImplicitBinaryConstr::getDCMNode(const DbRef<TsFwConstrainedGeometry>& geometry, TsFwImplicitPointType type,
                                         g_node*& node)
{
    DbRef<TsFwConstrainedGeometry> g(geometry.id(), TsDb::kForRead);
    if (!g.isOpen())
        return 0;
    // A point answers just for type 2. With a start or end type it falls through to the line cast,
    // fails there and gives 0.
    if (TsFwConstrainedPoint::cast(g.get()) != nullptr && type == kTsFwGeometryItself) {
        node = g->dcmHandle();
        return 1;
    }
    const auto* line = TsFwConstrainedLine::cast(g.get());
    if (line == nullptr || type == kTsFwGeometryItself)
        return 0;
    TsFwConstrainedGeometryTsMeDbRefArray ends;
    if (line->getEndPoints(ends) == 0)
        return 0;
    // The first of the end points is the start and the second the end. The node may still be null
    // although 1 is returned, so a caller has to check both.
    node = handleOf(ends[type == kTsFwLineStartPoint ? 0 : 1].id());
    return 1;
}

int TsFwImplicitBinaryConstr::getInternalAssociatedDCMGeometryNode(const TsFwConstrainedGeometryTsMeDbRefArray* list,
                                                                   g_node* handles[4]) const
{
    TsFwConstrainedGeometryTsMeDbRefArray connected;
    const auto& geometry = geometryOf(*this, list, connected);
    if (geometry.length() != 2)
        return 0;
    for (int i = 0; i < 2; ++i) {
        g_node* node = nullptr;
        // Both the result and the node are checked, since an end point that can't be opened shows
        // up just as a null node.
        if (getDCMNode(DbRef<TsFwConstrainedGeometry>(geometry[i].id()), internalPointType(i), node) == 0 ||
            node == nullptr)
            return 0;
        handles[i] = node;
    }
    return 2;
}

bool TsFwImplicitBinaryConstr::pointTypesMissing() const
{
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getConnectedGeometry(geometry);
    if (geometry.length() != 2)
        return true;
    bool line = false;
    for (int i = 0; i < 2; ++i) {
        DbRef<TsFwConstrainedGeometry> g(geometry[i].id(), TsDb::kForRead);
        line = line || (g.isOpen() && TsFwConstrainedLine::cast(g.get()) != nullptr);
    }
    // One recorded bit for either geometry is enough to pass: with a line, 0x20 is accepted and
    // 0x03 counts as missing. Two points need no bits, because type 2 already names their nodes.
    return line && (flagByte() & 0xF0) == 0;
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

Fw::Status TsFwHorizontalConstr::reverseXYOrientation(DbRef<TsFwGeomConstraint>* replacement)
{
    // Only the new object is made here; this constraint and its connections stay as they are.
    return newOfKind<TsFwVerticalConstr>(*this, replacement);
}

Fw::Status TsFwVerticalConstr::reverseXYOrientation(DbRef<TsFwGeomConstraint>* replacement)
{
    return newOfKind<TsFwHorizontalConstr>(*this, replacement);
}

Fw::Status TsFwConcentricConstr::getDisplayText(char* letter) const
{
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getConnectedGeometry(geometry);
    if (geometry.length() != 2)
        return Fw::eNoInput;
    // The classes are looked up by name, so a null result is possible and is tested before
    // isKindOf is called.
    const TsRxClass* workPoint = tsrxClassByName("TsFwVirtualPointWorkPoint");
    const TsRxClass* datumPoint = tsrxClassByName("TsFwVirtualPointDatumId");
    int curves = 0;
    bool boundToWorkPoint = false;
    for (int i = 0; i < 2; ++i) {
        DbRef<TsFwConstrainedGeometry> g(geometry[i].id(), TsDb::kForRead);
        if (!g.isOpen())
            return Fw::eNoInput;
        DbRef<TsFwVirtualGeometry> v(g->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        if (!v.isOpen())
            return Fw::eNoInput;
        curves += TsFwVirtualCurve::cast(v.get()) != nullptr ? 1 : 0;
        boundToWorkPoint = boundToWorkPoint || (workPoint != nullptr && v->isKindOf(workPoint)) ||
                           (datumPoint != nullptr && v->isKindOf(datumPoint));
    }
    // Two circles give the letter. A circle with an ordinary point counts one curve and gives
    // eNoInput, unless that point is one of the two special kinds.
    return curves == 2 || boundToWorkPoint ? writeLetter('N', letter) : Fw::eNoInput;
}

int TsFwXEqualConstr::DCM_dimension_direction(TsGeVector3d& direction) const
{
    // The distance is taken along x alone, so points at (2, 5) and (2, 9) are at distance zero and
    // satisfy the constraint.
    direction = TsGeVector3d(1, 0, 0);
    return 1;
}

int TsFwYEqualConstr::DCM_dimension_direction(TsGeVector3d& direction) const
{
    direction = TsGeVector3d(0, 1, 0);
    return 1;
}

void TsFwXEqualConstr::setPointType(int index, TsFwImplicitPointType type) { setInternalPointType(index, type); }
// Both setters replace the base's empty one, so the type reaches the flag byte for these kinds.
void TsFwYEqualConstr::setPointType(int index, TsFwImplicitPointType type) { setInternalPointType(index, type); }

Fw::Status TsFwXEqualConstr::reverseXYOrientation(DbRef<TsFwGeomConstraint>* replacement)
{
    // The point types recorded here are not copied to the new constraint.
    return newOfKind<TsFwYEqualConstr>(*this, replacement);
}

Fw::Status TsFwYEqualConstr::reverseXYOrientation(DbRef<TsFwGeomConstraint>* replacement)
{
    return newOfKind<TsFwXEqualConstr>(*this, replacement);
}

int TsFwEqualLengthConstr::getAssociatedDCMGeometryNode(const TsFwConstraintGroup&,
                                                        const TsFwConstrainedGeometryTsMeDbRefArray* list,
                                                        g_node* handles[4]) const
{
    TsFwConstrainedGeometryTsMeDbRefArray connected;
    const auto& geometry = geometryOf(*this, list, connected);
    if (geometry.length() != 2)
        return 0;
    for (int i = 0; i < 2; ++i) {
        DbRef<TsFwConstrainedGeometry> g(geometry[i].id(), TsDb::kForRead);
        const auto* line = g.isOpen() ? TsFwConstrainedLine::cast(g.get()) : nullptr;
        TsFwConstrainedGeometryTsMeDbRefArray ends;
        if (line == nullptr || line->getEndPoints(ends) == 0)
            return 0;
        // Line i fills places 2i and 2i + 1, so the second line's ends land in 2 and 3. The solver
        // type compares the first pair's distance with the second's, so the pairs must not be
        // mixed.
        for (int k = 0; k < 2; ++k)
            if ((handles[2 * i + k] = handleOf(ends[k].id())) == nullptr)
                return 0;
    }
    return 4;
}
