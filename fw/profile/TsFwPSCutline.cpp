/*
 * Turns a polyline drawn over a parent view into a cut line that follows the model, and into the
 * wire the view is cut with. Each vertex has an anchor for x and one for y, either free or bound
 * to a referenced point or circle centre. Taking the polyline in hides it, reads its vertices,
 * classes its segments and infers the bindings; before a wire is built, the bound coordinates are
 * evaluated again and carried along horizontal and vertical segments. The polyline's visibility
 * tells whether it is being edited. The aligned variant differs in its validator and in binding
 * only its middle vertex.
 */
#include "profile/TsFwPSCutline.h"

#include "profile/PSCutlineValidator.h"

#include <gkr/api.h>
#include <gkr/position.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsKdViewAnnotation.h>
#include <tsme/TsMeDGrNode.h>
#include <kd/TsKdGeomRefs.h>
#include <kd/TsKdScope.h>
#include <kd/TsKdSection.h>
#include <kd/TsRfGeom.h>
#include <qit/CI_Msg.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsge/TsGePoint2d.h>
#include <tsge/TsGeVector3d.h>
#include <tsme/DbRef.h>
#include <tsme/DbUtil.h>
#include <tsrn/TsRnSysVars.h>

#include "profile/FwProfileKernel.h"

#include <cmath>
#include <functional>
#include <map>
#include <vector>

FW_DEFINE_DATABASE(TsFwPSCutline, TsMeObject, "TSRNPSCUTLINE")
FW_DEFINE_DATABASE(TsFwAlignedSecPSCutline, TsFwPSCutline, "TSRNALIGNEDSECPSCUTLINE")

namespace {
constexpr Fw::Status kFailed = static_cast<Fw::Status>(5000);
// More vertices than a drawn cut line can have: a damaged count.
constexpr std::int32_t kMaxVertices = 1 << 16;
// The angle is 3 degrees in radians, so a segment within 3 degrees of an axis counts as lying
// along it. One of 100 by 5 has a cosine of 0.99875, above the limit of 0.99863, and is
// horizontal; one of 100 by 6 has 0.9982 and is not.
const double kAxisCos = std::cos(0.05235987755982989);

// `keepValid`: the record is read in place (id translation) and keeps its
// update state.
Tsrn::ErrorStatus readAnchor(TsDbDwgFiler* filer, TsFwPSCutline::Anchor& a, bool keepValid, int scopeVersion)
{
    std::int32_t kind = 0;
    filer->readInt32(&kind);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (kind != TsFwPSCutline::kFree && kind != TsFwPSCutline::kBound && kind != TsFwPSCutline::kNotSet)
        return Tsrn::eInvalidInput;
    // Everything is read into locals and handed to the anchor at the end, so a failed read leaves
    // the anchor as it was.
    std::unique_ptr<TsRfGeom> ref;
    if (kind == TsFwPSCutline::kBound) {
        const Tsrn::ErrorStatus es = TsRfGeom::read(filer, ref, scopeVersion);
        if (es != Tsrn::eOk)
            return es;
        if (ref->kind() != TsRfGeom::kPoint && ref->kind() != TsRfGeom::kCircArc)
            return Tsrn::eInvalidInput;
    }
    // The coordinate is filed for bound anchors too; it is the last known place when the reference
    // does not evaluate.
    double c = 0;
    filer->readDouble(&c);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (!std::isfinite(c))
        return Tsrn::eInvalidInput;
    a.kind = kind;
    a.reference = std::move(ref);
    a.coordinate = c;
    if (!keepValid)
        a.valid = false;
    return Tsrn::eOk;
}

void writeAnchor(TsDbDwgFiler* filer, const TsFwPSCutline::Anchor& a, int scopeVersion)
{
    // A bound anchor that has lost its reference is filed as free, since the reader expects a
    // reference right after the bound kind and would lose its place in the record.
    const bool bound = a.kind == TsFwPSCutline::kBound && a.reference != nullptr;
    filer->writeInt32(bound || a.kind != TsFwPSCutline::kBound ? a.kind : TsFwPSCutline::kFree);
    if (bound)
        a.reference->write(filer, scopeVersion);
    filer->writeDouble(a.coordinate);
}

// A coordinate is below another when it is smaller and not equal within the tolerance.
bool tolerantLess(double a, double b, double tol) { return std::fabs(a - b) >= tol && a < b; }

// Where a referenced point lands in the view's paper space; false when the
// reference does not evaluate or is of another kind.
bool paperPointOf(TsRfGeom& ref, const TsKdDwgView& view, TsGePoint3d& out)
{
    if (!ref.evaluate())
        return false;
    TsGePoint3d p;
    if (ref.kind() == TsRfGeom::kCircArc)
        p = static_cast<TsRfCircArc&>(ref).center();
    else if (ref.kind() == TsRfGeom::kPoint)
        p = static_cast<TsRfPoint&>(ref).point();
    else
        return false;
    out = view.modelToPaper(view.getViewOrientTransform() * p);
    return true;
}

TsGePoint3d toPaper(const TsKdDwgView& view, const TsGePoint3d& model)
{
    return view.modelToPaper(view.getViewOrientTransform() * model);
}

// Computed once per process for the plain variant (the aligned one asks anew).
double gModuleTolerance = -1;
} // namespace

// Each anchor owns its reference, so a copy clones it; two vertices never share one.
TsFwPSCutline::Anchor::Anchor(const Anchor& other)
    : kind(other.kind), reference(other.reference ? other.reference->clone() : nullptr), coordinate(other.coordinate),
      valid(other.valid)
{}

TsFwPSCutline::Anchor& TsFwPSCutline::Anchor::operator=(const Anchor& other)
{
    if (this != &other)
        *this = Anchor(other);
    return *this;
}

TsFwPSCutline::Anchor::~Anchor() = default;

// The base is built afresh, so only the cut line's own data is copied. The polyline and the
// section are copied as ids: both cut lines then name the same two objects.
TsFwPSCutline::TsFwPSCutline(const TsFwPSCutline& other)
    : TsMeObject(), mVertices(other.mVertices), mSegmentKinds(other.mSegmentKinds), mPolyline(other.mPolyline),
      mSection(other.mSection)
{}

TsFwPSCutline& TsFwPSCutline::operator=(const TsFwPSCutline& other)
{
    if (this != &other) {
        mVertices = other.mVertices;
        mSegmentKinds = other.mSegmentKinds;
        mPolyline = other.mPolyline;
        mSection = other.mSection;
    }
    return *this;
}

// The pick aperture in drawing units: its pixels times the view height, divided by the screen
// height in pixels. An aperture of 10, a view size of 297.5 (cut to 297) and a screen 1080 high
// give 10 * 297 / 1080 = 2.75. Aperture and view size fall back to 10 each when they cannot be
// read; without a usable screen height the answer is 0.01.
double TsFwPSCutline::pickTolerance()
{
    resbuf aperture{}, size{}, screen{};
    double pixels = 10, view = 10;
    if (tsedGetVar("APERTURE", &aperture) == TSRT_NORM && aperture.restype == TSRT_SHORT)
        pixels = static_cast<std::int16_t>(aperture.resval.rint);
    if (tsedGetVar("VIEWSIZE", &size) == TSRT_NORM && size.restype == TSRT_REAL && std::isfinite(size.resval.rreal) &&
        std::fabs(size.resval.rreal) < 1e9)
        view = static_cast<double>(static_cast<long>(size.resval.rreal));
    if (tsedGetVar("SCREENSIZE", &screen) != TSRT_NORM ||
        (screen.restype != TSRT_POINT && screen.restype != TSRT_3DPOINT) || !(screen.resval.rpoint[1] > 0) ||
        !std::isfinite(screen.resval.rpoint[1]))
        return 0.01;
    return pixels * view / screen.resval.rpoint[1];
}

void TsFwPSCutline::setOwningSection(const TsDbObjectId& section)
{
    assertWriteEnabled();
    mSection = section;
}

Fw::Status TsFwPSCutline::polyline2PSCutline(const TsDbObjectId& view)
{
    assertWriteEnabled();
    DbRef<TsDbPolyline> pline(mPolyline, TsDb::kForWrite);
    if (!pline.isOpen())
        return kFailed;
    // A hidden polyline means its shape has been taken over; getWireBody takes a visible one in
    // again.
    pline->setVisibility(TsDb::kInvisible);
    const unsigned n = pline->numVerts();
    // Fresh records drop all earlier bindings, which are inferred anew at the end.
    mVertices.assign(n, Vertex());
    for (unsigned i = 0; i < n; ++i) {
        TsGePoint2d p;
        if (pline->getPointAt(i, p) != Tsrn::eOk || !std::isfinite(p.x) || !std::isfinite(p.y)) {
            // Only the vertices read before the bad one are kept.
            mVertices.resize(i);
            return kFailed;
        }
        mVertices[i].x = Anchor(kFree, p.x);
        mVertices[i].y = Anchor(kFree, p.y);
    }
    mSegmentKinds.assign(n > 0 ? n - 1 : 0, kOther);
    for (unsigned j = 0; j + 1 < n; ++j) {
        const double dx = mVertices[j + 1].x.coordinate - mVertices[j].x.coordinate;
        const double dy = mVertices[j + 1].y.coordinate - mVertices[j].y.coordinate;
        const double len = std::hypot(dx, dy);
        // A segment without length has no direction; it stays kOther, and the division below is
        // avoided.
        if (len <= 0)
            continue;
        if (std::fabs(dy / len) > kAxisCos)
            mSegmentKinds[j] = kVertical;
        else if (std::fabs(dx / len) > kAxisCos)
            mSegmentKinds[j] = kHorizontal;
    }
    pline.release();
    return inferVertexConstraints(view);
}

Fw::Status TsFwPSCutline::inferVertexConstraints(const TsDbObjectId& view)
{
    // Peeked at: the view may be open for write (an edited polyline taken back while
    // the view is projected).
    const TsKdDwgView* v = tskdPeekView(view);
    DbRef<TsKdDwgView> parent(v != nullptr ? v->parentView() : TsDbObjectId(), TsDb::kForRead);
    if (!parent.isOpen())
        return kFailed;
    // Taken at first use and kept for the process, so a later zoom does not change how near a
    // vertex must lie to be bound here.
    if (gModuleTolerance < 0)
        gModuleTolerance = pickTolerance();
    const double tol = gModuleTolerance;
    std::vector<TsKdViewEntity*> entities;
    parent->getDisplay()->getViewEntities(entities);
    // One pass per axis: the first binds an x coordinate, the second a y. The two may come from
    // different vertices and different view entities.
    for (Anchor Vertex::*axis : {&Vertex::x, &Vertex::y}) {
        const bool xPass = axis == &Vertex::x;
        // Vertices by this coordinate; equal ones keep vertex order.
        std::multimap<double, std::size_t, std::function<bool(double, double)>> order(
            [tol](double a, double b) { return tolerantLess(a, b, tol); });
        for (std::size_t i = 0; i < mVertices.size(); ++i)
            order.emplace((mVertices[i].*axis).coordinate, i);
        bool bound = false;
        for (TsKdViewEntity* e : entities) {
            std::vector<TsGePoint3d> candidates;
            auto* circle = dynamic_cast<TsKdViewEdgeCircle*>(e);
            auto* line = dynamic_cast<TsKdViewEdgeLine*>(e);
            if (circle != nullptr)
                candidates = {toPaper(*parent.get(), circle->centerPoint())};
            else if (line != nullptr)
                candidates = {toPaper(*parent.get(), line->startPoint()), toPaper(*parent.get(), line->endPoint()),
                              toPaper(*parent.get(), line->midPoint())};
            for (const TsGePoint3d& c : candidates) {
                const double value = xPass ? c.x : c.y;
                auto it = order.lower_bound(value);
                // lower_bound gives the first key not below the value, which may still be far
                // above it. With keys 5 and 9, a value of 7 and a tolerance of 0.5 it finds 9,
                // which is 2 away and is turned down.
                if (it == order.end() || std::fabs(it->first - value) >= tol)
                    continue;
                std::unique_ptr<TsRfGeom> ref;
                const bool made = circle != nullptr ? makeGeomRefToViewEnt(circle, ref)
                                                    : makeGeomRefToViewEdgeEndpoint(line, parent.get(), c, tol, ref);
                if (!made)
                    break; // on with the next view entity
                // Only the binding is set; the coordinate stays as drawn until
                // updateVertexCoordinates evaluates the reference.
                Anchor& a = mVertices[it->second].*axis;
                a.kind = kBound;
                a.reference = std::move(ref);
                bound = true;
                break;
            }
            // The first binding ends the pass, so at most one coordinate per axis is bound.
            if (bound)
                break;
        }
    }
    return Fw::eOk;
}

void TsFwPSCutline::move(const TsGeVector3d& offset)
{
    assertWriteEnabled();
    for (Vertex& v : mVertices) {
        // The anchors are made free because a bound one would be pulled back to its reference at
        // the next update.
        v.x = Anchor(kFree, v.x.coordinate + offset.x);
        v.y = Anchor(kFree, v.y.coordinate + offset.y);
    }
}

void TsFwPSCutline::invalidateVertices()
{
    for (Vertex& v : mVertices)
        v.x.valid = v.y.valid = false;
}

// The valid marks tell which coordinates are settled in this update. They are cleared first, then
// set by references that evaluate, then spread along the segments. Coordinates that nothing
// settles keep their last value.
void TsFwPSCutline::updateVertexCoordinates(const TsDbObjectId& view)
{
    assertWriteEnabled();
    invalidateVertices();
    DbRef<TsKdDwgView> v(view, TsDb::kForRead);
    for (Vertex& vx : mVertices) {
        // When a vertex's x reference fails, its y reference is not evaluated either.
        bool ok = true;
        for (Anchor Vertex::*axis : {&Vertex::x, &Vertex::y}) {
            Anchor& a = vx.*axis;
            if (!ok || a.kind != kBound || a.reference == nullptr)
                continue;
            TsGePoint3d p;
            ok = v.isOpen() && paperPointOf(*a.reference, *v.get(), p);
            if (ok) {
                a.coordinate = axis == &Vertex::x ? p.x : p.y;
                a.valid = true;
            }
        }
    }
    for (std::size_t j = 0; j < mSegmentKinds.size() && j + 1 < mVertices.size(); ++j) {
        if (mSegmentKinds[j] == kOther)
            continue;
        // The ends of a horizontal segment share their y, those of a vertical one their x.
        Anchor Vertex::*axis = mSegmentKinds[j] == kHorizontal ? &Vertex::y : &Vertex::x;
        Anchor& a = mVertices[j].*axis;
        Anchor& b = mVertices[j + 1].*axis;
        // Walking forward lets a settled value run down a chain of segments, and the earlier
        // vertex wins when both are settled. If y is settled at 10 for the first vertex and the
        // next stands at 10.2, a horizontal segment moves the next to 10. If the first is not
        // settled, it takes 10.2 instead.
        if (a.valid) {
            b.coordinate = a.coordinate;
            b.valid = true;
        } else {
            a.coordinate = b.coordinate;
            a.valid = true;
        }
    }
}

Tsrn::ErrorStatus TsFwPSCutline::PSCutline2Polyline(const TsDbObjectId& view)
{
    DbRef<TsDbPolyline> pline(mPolyline, TsDb::kForWrite);
    if (!pline.isOpen())
        return Tsrn::eNullObjectId;
    const unsigned n = static_cast<unsigned>(mVertices.size());
    // The polyline is emptied first, as the vertices are then added from index 0; bulge 0 makes
    // every segment straight.
    Tsrn::ErrorStatus es = pline->reset(false, 0);
    if (es != Tsrn::eOk)
        return es;
    updateVertexCoordinates(view);
    for (unsigned i = 0; i < n; ++i) {
        es = pline->addVertexAt(i, TsGePoint2d(mVertices[i].x.coordinate, mVertices[i].y.coordinate), 0, -1, -1);
        if (es != Tsrn::eOk)
            return es;
    }
    // Shown only once all vertices are in. From then on getWireBody regards the polyline as being
    // edited and reads its shape back.
    pline->setVisibility(TsDb::kVisible);
    return Tsrn::eOk;
}

// The caller owns the validator; both users here hold it in a unique_ptr.
PSCutlineValidator* TsFwPSCutline::getValidator() const { return new PSCutlineValidator; }

bool TsFwPSCutline::cutlineValid() const
{
    DbRef<TsKdSection> section(mSection, TsDb::kForRead);
    if (!section.isOpen() || section->getView().isNull() || mPolyline.isNull())
        return false;
    std::unique_ptr<PSCutlineValidator> validator(getValidator());
    return validator->validate(mPolyline, section->getView(), true) == Fw::eOk;
}

BODY* TsFwPSCutline::getWireBody()
{
    TsDbObjectId viewId, parentId, symbol;
    {
        // Peeked at: the section is open while it draws its symbol, and the view
        // while it is projected and cut.
        const auto* section =
            mSection.isNull() || mSection.isErased() ? nullptr : TsKdSection::cast(tsmePeekObject(mSection));
        if (section == nullptr)
            return nullptr;
        viewId = section->getView();
        symbol = section->sectionSymbol();
        const TsKdDwgView* view = tskdPeekView(viewId);
        if (view == nullptr)
            return nullptr;
        parentId = view->parentView();
    }
    // A view without a parent has nothing the line could have been drawn over, so there is no
    // wire.
    if (parentId.isNull() || mPolyline.isNull())
        return nullptr;
    std::unique_ptr<PSCutlineValidator> validator(getValidator());
    // Validated before the polyline is taken in, so an invalid shape does not replace the vertices
    // of the last good one.
    if (validator->validate(mPolyline, viewId, false) != Fw::eOk) {
        CI_Msg::error(FwProfile::resourceOrDefault(2381, "\nThe cutting line is not valid for this view.").c_str());
        return nullptr;
    }
    if (mPolyline.isErased())
        return nullptr;
    bool visible = false;
    {
        DbRef<TsDbPolyline> pline(mPolyline, TsDb::kForRead);
        if (!pline.isOpen())
            return nullptr;
        visible = pline->visibility() == TsDb::kVisible;
    }
    if (visible) {
        // The polyline was being edited: take its shape back.
        assertWriteEnabled();
        polyline2PSCutline(viewId);
        // The symbol comes back as the polyline is hidden again; a section without a symbol simply
        // does not open here.
        DbRef<TsDbEntity> mark(symbol, TsDb::kForWrite);
        if (mark.isOpen())
            mark->setVisibility(TsDb::kVisible);
    }
    // The parent view is passed, not the section's own: the vertices are in the paper space of the
    // view the line was drawn over.
    updateVertexCoordinates(parentId);
    DbRef<TsKdDwgView> parent(parentId, TsDb::kForRead);
    if (!parent.isOpen() || mVertices.size() < 2)
        return nullptr;
    std::vector<position> pts;
    // Undoes toPaper in reverse order: first the placement on paper, then the view's orientation.
    // The points are taken at paper z 0.
    const TsGeMatrix3d toModel = parent->getViewOrientTransform().inverse() * parent->modelToPaper().inverse();
    for (const Vertex& v : mVertices) {
        const TsGePoint3d p = toModel * TsGePoint3d(v.x.coordinate, v.y.coordinate, 0);
        pts.emplace_back(p.x, p.y, p.z);
    }
    BODY* wire = nullptr;
    if (!api_make_wire(nullptr, static_cast<int>(pts.size()), pts.data(), wire).ok())
        return nullptr;
    return wire;
}

Tsrn::ErrorStatus TsFwPSCutline::subErase(bool erasing)
{
    // The references are told only of a real erasure, not of one replayed by an undo or a
    // transaction abort.
    if (erasing && !isUndoing() && !isTransactionAborting()) {
        assertWriteEnabled();
        TsMeObject::subErase(erasing);
        for (Vertex& v : mVertices)
            for (Anchor* a : {&v.x, &v.y})
                if (a->reference)
                    a->reference->notifyErased();
    }
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsFwPSCutline::deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                           int isPrimary) const
{
    // A null clone together with eOk means that nothing was cloned, as when the database does not
    // allow it; callers must test both.
    clone = nullptr;
    if (!tskdDeepCloneIsValid(database()))
        return Tsrn::eOk;
    const Tsrn::ErrorStatus es = TsMeObject::deepClone(owner, clone, idMap, isPrimary);
    if (es != Tsrn::eOk || clone == nullptr)
        return es;
    // The polyline is cloned under the same id mapping, so that the ids of the cloned cut line can
    // be translated to the new polyline.
    return mPolyline.isNull() ? Tsrn::eOk : DbUtil::deepCloneReferencedObject(mPolyline, idMap);
}

Tsrn::ErrorStatus TsFwPSCutline::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // References in the layout of the drawing manager's scope of this drawing.
    const int scopeVersion = tskdScopeDatabaseVersion(database());
    // The count leads because the reader derives the rest from it: 3 vertices mean six anchors, x
    // before y, then the two ids, then 2 segment kinds.
    filer->writeInt32(static_cast<std::int32_t>(mVertices.size()));
    for (const Vertex& v : mVertices) {
        writeAnchor(filer, v.x, scopeVersion);
        writeAnchor(filer, v.y, scopeVersion);
    }
    filer->writeSoftPointerId(mPolyline);
    filer->writeSoftPointerId(mSection);
    // A segment without a recorded kind is filed as kOther, so the number of kinds always fits the
    // vertex count.
    for (std::size_t j = 0; j + 1 < mVertices.size(); ++j)
        filer->writeInt32(j < mSegmentKinds.size() ? mSegmentKinds[j] : kOther);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwPSCutline::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    std::int32_t n = 0;
    if (filer->readInt32(&n) != Tsrn::eOk)
        return filer->filerStatus();
    // Checked before the list is allocated, so that a damaged count cannot ask for a huge amount
    // of memory.
    if (n < 0 || n > kMaxVertices)
        return Tsrn::eInvalidInput;
    // The id-translation filer reads into the existing records (they keep
    // what is not filed); every other filer reads a new list of n records.
    const bool inPlace = filer->filerType() == TsDb::kIdFiler;
    // Reading in place needs a record for each filed vertex, so a different count is refused.
    if (inPlace && static_cast<std::size_t>(n) != mVertices.size())
        return Tsrn::eInvalidInput;
    // Work is done on a separate list, even in place, and the members are replaced only after the
    // last check; a failed read leaves the cut line unchanged.
    std::deque<Vertex> vertices = inPlace ? mVertices : std::deque<Vertex>(static_cast<std::size_t>(n));
    const int scopeVersion = tskdScopeDatabaseVersion(filer->database() ? filer->database() : database());
    for (Vertex& v : vertices) {
        Tsrn::ErrorStatus st = readAnchor(filer, v.x, inPlace, scopeVersion);
        if (st == Tsrn::eOk)
            st = readAnchor(filer, v.y, inPlace, scopeVersion);
        if (st != Tsrn::eOk)
            return st;
    }
    TsDbSoftPointerId pline, section;
    filer->readSoftPointerId(&pline);
    filer->readSoftPointerId(&section);
    // One kind fewer than vertices; the test for 0 keeps the subtraction from giving a negative
    // size.
    std::deque<std::int32_t> kinds(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
    for (std::int32_t& k : kinds) {
        filer->readInt32(&k);
        if (k < kHorizontal || k > kOther)
            return Tsrn::eInvalidInput;
    }
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mVertices = std::move(vertices);
    mSegmentKinds = std::move(kinds);
    mPolyline = TsDbObjectId(pline);
    mSection = TsDbObjectId(section);
    return Tsrn::eOk;
}

PSCutlineValidator* TsFwAlignedSecPSCutline::getValidator() const { return new AlignedPSCutlineValidator; }

// Binds only the second vertex, and both its coordinates to the same circle centre. Without a
// circle near enough the vertex stays free, which is still a success.
Fw::Status TsFwAlignedSecPSCutline::inferVertexConstraints(const TsDbObjectId& view)
{
    // Peeked at: the view may be open for write (an edited polyline taken back while
    // the view is projected).
    const TsKdDwgView* v = tskdPeekView(view);
    DbRef<TsKdDwgView> parent(v != nullptr ? v->parentView() : TsDbObjectId(), TsDb::kForRead);
    if (!parent.isOpen())
        return kFailed;
    std::deque<Vertex>& vertices = vertexRecords();
    if (vertices.size() < 2)
        return Fw::eOk;
    // Asked each time, so the reach follows the present zoom.
    const double tol = pickTolerance();
    Vertex& middle = vertices[1];
    std::vector<TsKdViewEntity*> entities;
    parent->getDisplay()->getViewEntities(entities);
    for (TsKdViewEntity* e : entities) {
        auto* circle = dynamic_cast<TsKdViewEdgeCircle*>(e);
        if (circle == nullptr)
            continue;
        const TsGePoint3d c = toPaper(*parent.get(), circle->centerPoint());
        // The distance is measured in the plane, so a centre that agrees in x or y alone does not
        // count.
        if (std::hypot(c.x - middle.x.coordinate, c.y - middle.y.coordinate) >= tol)
            continue;
        // Each anchor owns its reference, so two are made from the one circle. Both must succeed
        // before the vertex is touched; otherwise it would be left half bound.
        std::unique_ptr<TsRfGeom> rx, ry;
        if (!makeGeomRefToViewEnt(circle, rx) || !makeGeomRefToViewEnt(circle, ry))
            return kFailed;
        middle.x.kind = middle.y.kind = kBound;
        middle.x.reference = std::move(rx);
        middle.y.reference = std::move(ry);
        return Fw::eOk;
    }
    return Fw::eOk;
}

Tsrn::ErrorStatus TsFwAlignedSecPSCutline::deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                                     int isPrimary) const
{
    return TsFwPSCutline::deepClone(owner, clone, idMap, isPrimary);
}
