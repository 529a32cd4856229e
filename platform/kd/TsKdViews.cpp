/*
 * Creates the views on a drawing's sheet and computes their curves. A create function checks its
 * input, sets a new view's placement and settings, and stores it in the drawing's view dictionary;
 * child views first copy what they need from their parent. tskdUpdateView then does the
 * projection: it finds the viewed body, cuts a copy when there is a section, runs hidden-line
 * removal, clips, and swaps the new curves in. Views are passed on by id and closed before another
 * function opens them, so every open needs its close before such a call. Failures return eFail
 * with the reason in `why`.
 */
#include "TsKdViews.h"
#include "TsKdViewNote.h"

#include "TsKdBaseViewOr.h"
#include "TsKdDrawAppXProtocol.h"
#include "TsKdPaperDims.h"
#include "TsKdSection.h"
#include "TsKdSectionCut.h"
#include "TsKdSectionFollow.h"
#include "TsKdViewClip.h"
#include "TsKdViewDictionary.h"
#include "TsKdViewEntityFilter.h"

#include <gkr/api.h>
#include <gkr/hlr.h>
#include <gkr/transf.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsdb/entities/TsDbExtents.h>
#include <tsdb/entities/TsDbModelerEntity.h>
#include <tsme/TsMeStatus.h>
#include <tsrn/TsRnLayouts.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <tuple>
#include <unordered_map>

namespace {

// Directions and coordinates beyond this are no model's.
constexpr double kMaxCoordinate = 1e6;
// The refusal text in createBase spells this limit out as 1000, so the two change together.
constexpr double kMaxScale = 1000;

// Range checks alone do not stop NaN, because every comparison with it is false; callers therefore
// test for finite values before they compare lengths or sides.
bool finite(const TsGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// On the layout's sheet (its size stored with the layout; A3 for a view on none).
bool onSheet(TsDbDatabase* db, const TsDbObjectId& layout, const TsGePoint3d& p)
{
    // The sheet's corner at paper (0, 0) and its far borders count as inside. The z of the point
    // must be finite but is otherwise ignored.
    const TsRnSheetSize sheet = tsrnLayoutSheet(db, layout);
    return finite(p) && p.x >= 0 && p.x <= sheet.width && p.y >= 0 && p.y <= sheet.height;
}

// Lets a failed check end in one return statement. `why` is written on refusal and left alone on
// success, so a caller should read it only after eFail.
int refuse(std::string& why, const std::string& text)
{
    why = text;
    return TsMe::eFail;
}

// The x axis drafting gives a view looking along d: level (square to model z) with z
// up on the sheet, or model x when looking straight up or down.
TsGeVector3d levelXAxis(const TsGeVector3d& d)
{
    // z points back to the viewer. Looking along d = (0, 1, 0) gives z = (0, -1, 0), and (0, 0, 1)
    // x z = (1, 0, 0). Looking straight down makes that product zero, which has no direction to
    // normalise, hence the fallback below.
    const TsGeVector3d z = -d.normal();
    const TsGeVector3d x = TsGeVector3d(0, 0, 1).crossProduct(z);
    return x.length() > 1e-9 ? x.normal() : TsGeVector3d(1, 0, 0);
}

// The object's body, when it has one.
const BODY* bodyOf(const TsDbObject* object)
{
    // A null object gives null here too, as dynamic_cast passes null through. The body still
    // belongs to the object, so the result must not be deleted.
    const auto* modeler = dynamic_cast<const TsDbModelerEntity*>(object);
    return modeler != nullptr ? dynamic_cast<const BODY*>(modeler->body()) : nullptr;
}

// Adds the view to the drawing's dictionary; the view is closed on success.
int addView(TsDbDatabase* database, TsKdDwgView* v, TsDbObjectId& id, std::string& why)
{
    // Takes over v on every path: it is deleted on failure and closed on success. Callers holding
    // it in a unique_ptr must release it in the call itself, or it would be deleted twice.
    TsDbDictionary* views = tskdOpenViewsDictionary(database);
    if (views == nullptr) {
        delete v;
        return refuse(why, "the drawing's views cannot be opened");
    }
    std::string key;
    // Starts at the entry count plus one and steps past names in use. With three entries the first
    // try is VIEW4; if an earlier removal left VIEW4 taken, VIEW5 comes next. The empty key makes
    // the loop run at least once.
    for (std::size_t i = views->numEntries() + 1; key.empty() || views->has(key.c_str()); ++i)
        key = "VIEW" + std::to_string(i);
    const Tsrn::ErrorStatus es = views->setAt(key.c_str(), v, id);
    views->close();
    if (es != Tsrn::eOk) {
        delete v;
        // The id is cleared so that the caller is not left with one for a view that has just been
        // deleted.
        id = TsDbObjectId();
        return refuse(why, "the view cannot be added to the drawing");
    }
    v->close();
    return TsMe::eOk;
}

// Makes the view's first curves; a view that cannot be projected is taken out again.
int firstUpdate(TsDbObjectId& id, std::string& why)
{
    // The view must be closed by now, because tskdUpdateView opens it for writing itself.
    if (tskdUpdateView(id, why) == TsMe::eOk)
        return TsMe::eOk;
    // tskdUpdateView has closed the view again on failure, so it can be reopened here and erased.
    // The caller's id becomes null, while `why` keeps the reason the update gave.
    TsDbObject* v = nullptr;
    if (tsdbOpenObject(v, id, TsDb::kForWrite) == Tsrn::eOk) {
        v->erase();
        v->close();
    }
    id = TsDbObjectId();
    return TsMe::eFail;
}

// What a child view takes from its parent.
struct Parent {
    // Plain copies, so the parent can be closed before the child is built. x, y and z are model
    // vectors: sheet right, sheet up and toward the viewer.
    TsDbDatabase* database = nullptr;
    TsDbObjectId viewed, layout, base;
    TsGeVector3d x, y, z;
    double scale = 1;
    TsGePoint3d modelRef, paperRef;
    TsKdViewOptions options;
};

// Reads everything in one go and leaves the parent closed on all paths, including the one where
// the id names an object that is no view.
int openParent(const TsDbObjectId& id, Parent& p, std::string& why)
{
    TsDbObject* object = nullptr;
    if (id.isNull() || tsdbOpenObject(object, id, TsDb::kForRead) != Tsrn::eOk)
        return refuse(why, "the parent view does not exist");
    auto* view = TsKdDwgView::cast(object);
    if (view == nullptr) {
        object->close();
        return refuse(why, "the parent is not a view");
    }
    p.database = view->database();
    p.viewed = view->viewedObject();
    p.layout = view->getLayoutId();
    p.base = view->baseView();
    view->getXZDirections(p.x, p.z);
    // z x x completes a right-handed set, so y is the model vector that runs up the sheet.
    p.y = p.z.crossProduct(p.x);
    p.scale = view->scale();
    p.modelRef = view->modelReference();
    p.paperRef = view->referencePoint();
    p.options.hiddenLineMode = view->hiddenLineMode();
    p.options.tangentEdges = view->tangentEdges();
    p.options.method = view->hlrMethod();
    p.options.centerLines = view->automaticCenterLines();
    p.options.threads = view->threadDisplay();
    view->close();
    return TsMe::eOk;
}

// A child view of the parent: the paper vector u points from the parent to the child.
// The child looks back across the fold square to u: its viewer stands on the parent's
// side u, and the sheet direction back to the parent shows the parent's viewer side.
int makeChild(const TsDbObjectId& parentId, TsKdDwgView* v, double ux, double uy, const TsGePoint3d& paperPoint,
              bool aligned, TsDbObjectId& id, std::string& why, bool update = true)
{
    // Owned from the first line, so the early returns below delete the view. Callers hand v over
    // and must not touch it afterwards.
    std::unique_ptr<TsKdDwgView> owned(v);
    Parent p;
    if (openParent(parentId, p, why) != TsMe::eOk)
        return TsMe::eFail;
    if (!onSheet(p.database, p.layout, paperPoint))
        return refuse(why, "the point lies off the sheet");
    // u must have unit length, or `along` and the distance across the fold would be scaled by it.
    const TsGeVector3d along = p.x * ux + p.y * uy;     // model vector of u
    const TsGeVector3d fold = p.x * -uy + p.y * ux;     // model vector of u turned a quarter
    // For a child on the right, u = (1, 0): it looks along -p.x, and its sheet x is -p.z, so its
    // left edge shows the parent's front. For one above, u = (0, 1): fold is -p.x and the child's
    // x is p.x, the same as the parent's.
    const TsGeVector3d x = p.z * -ux + fold * -uy;      // child's sheet x: (1,0) = -ux (-u) + -uy (v)
    TsGePoint3d place = paperPoint;
    if (aligned) {
        // Kept in line with the parent across the fold.
        const double across = (paperPoint - p.paperRef).dotProduct(TsGeVector3d(ux, uy, 0));
        place = p.paperRef + TsGeVector3d(ux, uy, 0) * across;
    }
    // The child shares the parent's scale and model reference point; together with the aligned
    // place this keeps the same feature level in both views.
    if (!v->setPlacement(-along, x, p.scale, p.modelRef, place))
        return refuse(why, "the view cannot be placed there");
    v->setParentView(parentId);
    v->setBaseView(p.base);
    v->setViewedObject(p.viewed);
    v->setLayoutId(p.layout);
    v->setHiddenLineMode(p.options.hiddenLineMode);
    v->setTangentEdges(p.options.tangentEdges);
    v->setHlrMethod(p.options.method);
    v->setAutomaticCenterLines(p.options.centerLines);
    v->setThreadDisplay(p.options.threads);
    // addView owns the view from here, whether it succeeds or not, which is why it is released in
    // the argument.
    if (addView(p.database, owned.release(), id, why) != TsMe::eOk)
        return TsMe::eFail;
    // Without an update the view stays in the drawing with no curves yet. The section view needs
    // this, since its section is set later.
    return update ? firstUpdate(id, why) : TsMe::eOk;
}

// The key a curve keeps across updates: its source, visibility and place among the
// curves of that source.
using SourceKey = std::tuple<std::vector<TsDbObjectId>, int, std::intptr_t, bool, int>;

// The ordinal tells apart curves that share source and visibility. An edge broken into two visible
// pieces gives ordinals 0 and 1; a hidden piece of the same edge starts again at 0.
SourceKey keyOf(const TsKdViewEntity& e, int ordinal)
{
    const TsDbFullSubentPath& s = e.sourceSubentPath();
    return {s.objectIds(), static_cast<int>(s.subentId().type()), s.subentId().index(), e.isHidden(), ordinal};
}

// The numbers (from 1, in the body's order; 0 for none) that name a body's edges and
// faces as the sources of the view's curves. Numbered once a kind, so that a view of many
// curves does not search the body for each one.
class SubentNumbers {
public:
    // Keeps a bare pointer, so the body must outlive this object and keep its edges and faces
    // while numbers are being asked for.
    explicit SubentNumbers(const BODY* body) : mBody(body) {}
    // Fills the map for a kind on the first request. Anything but GK_EDGE is looked up among the
    // faces, so callers pass GK_EDGE or GK_FACE.
    std::intptr_t of(gkr_kind kind, const ENTITY* e)
    {
        std::unordered_map<const ENTITY*, std::intptr_t>& numbers = kind == GK_EDGE ? mEdges : mFaces;
        if (numbers.empty()) {
            const std::vector<ENTITY*>& all = mBody->entities(kind);
            numbers.reserve(all.size());
            for (std::size_t i = 0; i < all.size(); ++i)
                numbers.emplace(all[i], static_cast<std::intptr_t>(i) + 1);
        }
        const auto it = numbers.find(e);
        return it == numbers.end() ? 0 : it->second;
    }

private:
    const BODY* mBody;
    std::unordered_map<const ENTITY*, std::intptr_t> mEdges, mFaces;
};

// A projected curve as a view entity on the view's plane in model space.
std::unique_ptr<TsKdViewEntity> entityOf(const hlr_curve& c, const TsGeVector3d& x, const TsGeVector3d& y,
                                         const TsGeVector3d& z, const TsGePoint3d& ref)
{
    const TsGeVector3d r = ref - TsGePoint3d::kOrigin;
    // The projected points are measured along x and y from the model origin, while the entity is
    // placed from ref. Taking off ref's own coordinates joins the two: with ref at 10 along x, a
    // point at 15 lands 5 from ref. All points end up in the plane through ref.
    const double rx = x.dotProduct(r), ry = y.dotProduct(r);
    const auto at = [&](const hlr_point2& p) { return ref + x * (p.x - rx) + y * (p.y - ry); };
    // Ellipse axes are directions, not positions, so they get no shift by ref.
    const auto vec = [&](const hlr_point2& v) { return x * v.x + y * v.y; };
    switch (c.kind) {
    case HLR_LINE:
        return std::make_unique<TsKdViewEdgeLine>(at(c.start), at(c.end));
    case HLR_CIRCLE:
        return std::make_unique<TsKdViewEdgeCircle>(at(c.centre), c.radius, z);
    case HLR_ARC:
        return std::make_unique<TsKdViewEdgeArc>(at(c.centre), c.radius, z, x, c.start_angle, c.end_angle);
    case HLR_ELLIPSE:
        return std::make_unique<TsKdViewEdgeSpline>(at(c.centre), vec(c.a), vec(c.b), c.t0, c.t1);
    case HLR_SPLINE: {
        std::vector<TsGePoint3d> pts;
        for (const hlr_point2& p : c.points)
            pts.push_back(at(p));
        return std::make_unique<TsKdViewEdgeSpline>(std::move(pts));
    }
    }
    // A curve of another kind gives null, and the update skips it.
    return nullptr;
}

// The placement in model space of the part a section cuts: the product of the block
// references the section names, outermost first (the identity for none).
TsGeMatrix3d sectionPartPlacement(const TsKdSection& section)
{
    // Each matrix is multiplied on the right, so for an outer reference A and an inner B the
    // result is A * B: a point goes through B first, then A. A reference that does not open is
    // passed over and adds nothing.
    std::vector<TsDbObjectId> refs;
    section.getPartBlockRefPath(refs);
    TsGeMatrix3d m;
    for (const TsDbObjectId& id : refs) {
        TsDbBlockReference* ref = nullptr;
        if (tsdbOpenObject(ref, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        m = m * ref->blockTransform();
        ref->close();
    }
    return m;
}

// The first three columns of the matrix are the turned axes and the fourth is the shift. On false
// the body may already be partly changed, so both callers delete the copy instead of going on with
// it.
bool moveBody(BODY* body, const TsGeMatrix3d& m)
{
    const transf t(vector(m(0, 0), m(1, 0), m(2, 0)), vector(m(0, 1), m(1, 1), m(2, 1)),
                   vector(m(0, 2), m(1, 2), m(2, 2)), vector(m(0, 3), m(1, 3), m(2, 3)));
    return api_apply_transf(body, t).ok() && api_change_body_trans(body, nullptr).ok();
}

// A copy of the body cut by the view's section, with what it hatches; null (the view
// shows the body uncut) with `note` saying why when the section cannot cut. The cut
// line lies in model space: a part the section reaches through block references is
// placed there for the cut and brought back to the view's coordinates after it.
BODY* sectionedCopy(const TsKdDwgView& view, BODY* body, TsKdHatch& hatch, std::string& note,
                    std::vector<TsKdSegment>& lines)
{
    // On success the caller owns the returned copy and must free it with api_del_entity. The
    // section is closed on every path, and the copy is deleted on every path that returns null.
    TsKdSection* section = nullptr;
    if (tsdbOpenObject(section, view.getSection(), TsDb::kForRead) != Tsrn::eOk) {
        note = "the view's section is missing or is no section; the view shows the part uncut";
        return nullptr;
    }
    BODY* copy = nullptr;
    // Some failures can still leave a copy behind, so the branch below tests the pointer before
    // deleting it.
    if (!api_copy_body(body, copy).ok() || copy == nullptr || !api_change_body_trans(copy, nullptr).ok()) {
        section->close();
        if (copy != nullptr)
            api_del_entity(copy);
        note = "the body cannot be copied for the cut; the view shows the part uncut";
        return nullptr;
    }
    const TsGeMatrix3d place = sectionPartPlacement(*section);
    // With no block references the placement is the identity, and both moves are skipped.
    const bool placed = !place.isEqualTo(TsGeMatrix3d::kIdentity);
    if (placed && !moveBody(copy, place)) {
        section->close();
        api_del_entity(copy);
        note = "the body cannot be placed for the cut; the view shows the part uncut";
        return nullptr;
    }
    std::vector<BODY*> blanks{copy};
    std::string why;
    // The cut changes the copy in place; the code below goes on using `copy`, not the list.
    int rc = section->applyToolBodiesToBlankBodies(view, blanks, why);
    section->close();
    // The way back must come before the hatch is worked out, because the view direction and axes
    // used there are in the view's own coordinates.
    if (rc == TsKdSection::kCutOk && placed && !moveBody(copy, place.inverse())) {
        rc = TsKdSection::kCutFailed;
        why = "the cut body cannot be brought back from its placement";
    }
    if (rc != TsKdSection::kCutOk) {
        api_del_entity(copy);
        // Prefers the section's own words and falls back on the numeric code when it gave none.
        note = "the section cannot cut (" + (why.empty() ? std::string("error ") + std::to_string(rc) : why) +
               "); the view shows the part uncut";
        return nullptr;
    }
    std::vector<FACE*> hatched;
    hatch = tskdHatchOf(copy, view.viewDirection(), &hatched);
    // Not a failure: the uncut copy is still returned and shown, with the note to explain why
    // there is no hatch.
    if (hatch.cutFaces == 0)
        note = "the cut misses the part: nothing is cut";
    TsGeVector3d x, z;
    view.getXZDirections(x, z);
    // A false result means a face went over the line limit. The note then replaces an earlier one,
    // and the view keeps its cut body.
    if (!tskdHatchLines(hatched, x, z.crossProduct(x), view.scale(), lines))
        note = "a face would take more than " + std::to_string(kTsKdMaxHatchLines) +
               " hatch lines at this spacing: it is left unhatched";
    return copy;
}

// The view being updated and its cut body, for annotation code that asks through
// tskdViewCutBodyInUpdate. It holds one pair and does not own the body; tskdUpdateView sets it and
// clears it.
std::pair<TsDbObjectId, BODY*> gCutInUpdate;

// Drops the z that modelToPaper gives, since the curve counter works in sheet coordinates.
hlr_point2 paper2(const TsKdDwgView* v, const TsGePoint3d& p)
{
    const TsGePoint3d q = v->modelToPaper(p);
    return {q.x, q.y};
}

} // namespace

namespace {

// A base view of the object; with a filter (in the drawing already) the view owns it
// and asks it for its object at each update.
int createBase(TsDbDatabase* database, const TsDbObjectId& object, const TsGeVector3d& direction, double scale,
               const TsGePoint3d& paperPoint, const TsDbObjectId& layout, const TsKdViewOptions& options,
               const TsDbObjectId& filter, TsDbObjectId& view, std::string& why,
               const TsDbObjectId& orientation = TsDbObjectId(), const TsGeVector3d* xAxis = nullptr)
{
    // Cleared first, so that every refusal below leaves a null id.
    view = TsDbObjectId();
    if (database == nullptr)
        return refuse(why, "no drawing");
    if (!finite(direction) || direction.length() < 1e-9 || std::fabs(direction.x) > kMaxCoordinate ||
        std::fabs(direction.y) > kMaxCoordinate || std::fabs(direction.z) > kMaxCoordinate)
        return refuse(why, "the direction must be a finite vector of some length");
    // Written as !(scale > 0) so that zero and negative values are both refused; without the
    // finite test NaN would need no separate care here, but infinity is caught early too.
    if (!std::isfinite(scale) || !(scale > 0) || scale > kMaxScale)
        return refuse(why, "the scale must be above 0 and at most 1000");
    if (!onSheet(database, layout, paperPoint))
        return refuse(why, "the point lies off the sheet");
    TsDbObject* obj = nullptr;
    if (object.isNull() || tsdbOpenObject(obj, object, TsDb::kForRead) != Tsrn::eOk)
        return refuse(why, "the object does not exist");
    // The pointer is only tested for null after the object is closed; the extents, which need the
    // open object, are read before that.
    const BODY* body = bodyOf(obj);
    TsDbExtents ext;
    const bool extOk = body != nullptr && static_cast<TsDbEntity*>(obj)->getGeomExtents(ext) == Tsrn::eOk;
    obj->close();
    if (body == nullptr)
        return refuse(why, "the object is not a part or solid with a body");
    // The middle of the bounding box becomes the view's model reference. A box from (0, 0, 0) to
    // (100, 40, 20) gives (50, 20, 10). If the extents cannot be had, the model origin stands in.
    const TsGePoint3d centre =
        extOk ? ext.minPoint() + (ext.maxPoint() - ext.minPoint()) * 0.5 : TsGePoint3d::kOrigin;
    auto* v = new TsKdBaseView;
    // An orientation brings its own x axis, which may be tilted on the sheet; otherwise the level
    // one is used.
    if (!finite(centre) ||
        !v->setPlacement(direction, xAxis != nullptr ? *xAxis : levelXAxis(direction), scale, centre, paperPoint)) {
        delete v;
        return refuse(why, "the view cannot be placed there");
    }
    v->setViewedObject(object);
    v->setLayoutId(layout);
    v->setHiddenLineMode(options.hiddenLineMode);
    v->setTangentEdges(options.tangentEdges);
    v->setHlrMethod(options.method);
    v->setAutomaticCenterLines(options.centerLines);
    v->setThreadDisplay(options.threads);
    v->setFilter(filter);
    v->setViewOrientation(orientation);
    if (addView(database, v, view, why) != TsMe::eOk)
        return TsMe::eFail;
    // The owner can be set only now, since the view has no id until it is in the drawing. Both
    // objects must be closed by the caller, or opening them for writing here would not be
    // possible.
    for (const TsDbObjectId& owned : {filter, orientation}) {
        TsDbObject* f = nullptr;
        if (!owned.isNull() && tsdbOpenObject(f, owned, TsDb::kForWrite) == Tsrn::eOk) {
            f->setOwnerId(view);
            f->close();
        }
    }
    return firstUpdate(view, why);
}

// Quietly does nothing for a null id or an object that does not open, so clean-up paths can call
// it without checks.
void eraseObject(const TsDbObjectId& id)
{
    TsDbObject* o = nullptr;
    if (!id.isNull() && tsdbOpenObject(o, id, TsDb::kForWrite) == Tsrn::eOk) {
        o->erase();
        o->close();
    }
}

} // namespace

// Takes over `view` in every case: it ends up in the drawing or is deleted. The caller must not
// use the pointer after the call, only the id, which is null on failure.
int tskdAddAndProjectView(TsDbDatabase* database, TsKdDwgView* view, TsDbObjectId& id, std::string& why)
{
    id = TsDbObjectId();
    if (view == nullptr)
        return refuse(why, "no view");
    if (database == nullptr) {
        delete view;
        return refuse(why, "no drawing");
    }
    if (addView(database, view, id, why) != TsMe::eOk)
        return TsMe::eFail;
    return firstUpdate(id, why);
}

// The plain case of createBase: no filter and no orientation, so the x axis comes from levelXAxis.
int tskdCreateBaseView(TsDbDatabase* database, const TsDbObjectId& object, const TsGeVector3d& direction, double scale,
                       const TsGePoint3d& paperPoint, const TsDbObjectId& layout, const TsKdViewOptions& options,
                       TsDbObjectId& view, std::string& why)
{
    return createBase(database, object, direction, scale, paperPoint, layout, options, TsDbObjectId(), view, why);
}

namespace {
// The view's x axis and direction from an orientation's matrix (its z toward the
// viewer); false for one that is no turn.
bool orientationAxes(const TsGeMatrix3d& m, TsGeVector3d& direction, TsGeVector3d& xAxis)
{
    TsGePoint3d origin;
    TsGeVector3d x, y, z;
    // Scaled axes fail the length test, and a mirrored set fails the last one: x = (1, 0, 0), y =
    // (0, 1, 0), z = (0, 0, -1) gives x x y = (0, 0, 1), which is 2 away from z.
    m.getCoordSystem(origin, x, y, z);
    // A rigid turn: unit axes square to each other, right-handed.
    if (!finite(x) || !finite(y) || !finite(z) || std::fabs(x.length() - 1) > 1e-9 ||
        std::fabs(y.length() - 1) > 1e-9 || (x.crossProduct(y) - z).length() > 1e-9)
        return false;
    // The matrix has z toward the viewer, whereas a view's direction runs away from the viewer.
    direction = -z;
    xAxis = x;
    return true;
}

} // namespace

// The axes are checked before anything is created, so an orientation that is no turn leaves the
// drawing as it was.
int tskdCreateOrientedBaseView(TsDbDatabase* database, const TsDbObjectId& object, const TsDbObjectId& orientation,
                               double scale, const TsGePoint3d& paperPoint, const TsDbObjectId& layout,
                               const TsKdViewOptions& options, TsDbObjectId& view, std::string& why)
{
    view = TsDbObjectId();
    TsGeVector3d direction, xAxis;
    {
        // Opened and closed before createBase runs, because that opens the orientation again for
        // writing, to set its owner and to update it.
        TsKdViewOrientation* o = nullptr;
        if (orientation.isNull() || tsdbOpenObject(o, orientation, TsDb::kForRead) != Tsrn::eOk)
            return refuse(why, "the view's orientation does not open");
        const bool ok = orientationAxes(o->orientation(), direction, xAxis);
        o->close();
        if (!ok)
            return refuse(why, "the view's orientation is no turn");
    }
    return createBase(database, object, direction, scale, paperPoint, layout, options, TsDbObjectId(), view, why,
                      orientation, &xAxis);
}

// Takes over the filter: until it is in the drawing the unique_ptr deletes it on an early return,
// and after that a failure erases it from the drawing.
int tskdCreateFilteredBaseView(TsDbDatabase* database, TsKdViewEntityFilter* filter, const TsGeVector3d& direction,
                               double scale, const TsGePoint3d& paperPoint, const TsDbObjectId& layout,
                               const TsKdViewOptions& options, TsDbObjectId& view, std::string& why)
{
    view = TsDbObjectId();
    std::unique_ptr<TsKdViewEntityFilter> owned(filter);
    TsDbObjectId filterId;
    if (database == nullptr || filter == nullptr)
        return refuse(why, "no drawing or no filter");
    if (database->addTsDbObject(filterId, owned.get()) != Tsrn::eOk)
        return refuse(why, "the view's filter cannot be added to the drawing");
    // The database holds the filter now. The raw pointer stays usable until the close below.
    owned.release();
    std::vector<TsDbObjectId> objects;
    // The three calls belong together in this order. The filter is closed after them so that
    // createBase can set its owner and the first update can ask it again.
    filter->preCreateViewEntities();
    filter->createViewEntities(objects);
    filter->postCreateViewEntities();
    filter->close();
    if (objects.empty()) {
        eraseObject(filterId);
        return refuse(why, "the view's filter gives no object");
    }
    const int rc =
        createBase(database, objects.front(), direction, scale, paperPoint, layout, options, filterId, view, why);
    if (rc != TsMe::eOk)
        eraseObject(filterId);
    return rc;
}


// The side is chosen from where the point lies relative to the parent's reference point. Here the
// point need only be finite; makeChild tests it against the sheet.
int tskdCreateProjectedView(const TsDbObjectId& parent, const TsGePoint3d& paperPoint, TsDbObjectId& view,
                            std::string& why)
{
    view = TsDbObjectId();
    Parent p;
    if (openParent(parent, p, why) != TsMe::eOk)
        return TsMe::eFail;
    if (!finite(paperPoint))
        return refuse(why, "the point lies off the sheet");
    const TsGeVector3d d = paperPoint - p.paperRef;
    if (std::hypot(d.x, d.y) < 1e-9)
        return refuse(why, "the point lies on the parent view's centre: no side");
    auto* v = new TsKdOrthoView;
    double ux = 0, uy = 0;
    // The longer offset decides, and a tie goes sideways: (30, 30) gives right, while (-10, 40)
    // gives above with u = (0, 1).
    if (std::fabs(d.x) >= std::fabs(d.y)) {
        ux = d.x > 0 ? 1 : -1;
        v->setSide(d.x > 0 ? TsKdOrthoView::kRight : TsKdOrthoView::kLeft);
    } else {
        uy = d.y > 0 ? 1 : -1;
        v->setSide(d.y > 0 ? TsKdOrthoView::kAbove : TsKdOrthoView::kBelow);
    }
    return makeChild(parent, v, ux, uy, paperPoint, true, view, why);
}

// `angle` is the edge's direction on the sheet in radians. The view folds across that edge and is
// moved onto the line through the parent's reference point square to it.
int tskdCreateAuxView(const TsDbObjectId& parent, double angle, const TsGePoint3d& paperPoint, TsDbObjectId& view,
                      std::string& why)
{
    view = TsDbObjectId();
    if (!std::isfinite(angle) || std::fabs(angle) > 1e3)
        return refuse(why, "the angle must be a finite number");
    Parent p;
    if (openParent(parent, p, why) != TsMe::eOk)
        return TsMe::eFail;
    if (!finite(paperPoint))
        return refuse(why, "the point lies off the sheet");
    // Square to the edge, toward the point.
    double ux = -std::sin(angle), uy = std::cos(angle);
    const TsGeVector3d d = paperPoint - p.paperRef;
    // The signed distance of the point from the line through the parent's reference point along
    // the edge. For angle 0, u starts as (0, 1); a point 50 below gives side = -50, and u is
    // turned to (0, -1).
    const double side = d.x * ux + d.y * uy;
    if (std::fabs(side) < 1e-9)
        return refuse(why, "the point lies along the edge: no side");
    if (side < 0)
        ux = -ux, uy = -uy;
    auto* v = new TsKdAuxView;
    v->setAngle(angle);
    return makeChild(parent, v, ux, uy, paperPoint, true, view, why);
}

// Builds the view itself instead of using makeChild, because the eye leaves the parent's plane and
// the view stays exactly at the picked point, with no alignment.
int tskdCreateIsoView(const TsDbObjectId& parent, int corner, const TsGePoint3d& paperPoint, TsDbObjectId& view,
                      std::string& why)
{
    view = TsDbObjectId();
    if (corner < 1 || corner > 8)
        return refuse(why, "the corner must be 1 to 8");
    Parent p;
    if (openParent(parent, p, why) != TsMe::eOk)
        return TsMe::eFail;
    if (!onSheet(p.database, p.layout, paperPoint))
        return refuse(why, "the point lies off the sheet");
    // Odd corners look from the parent's right, 1, 2, 5 and 6 from above, and 1 to 4 from its
    // viewer's side. Corner 3 gives eye = x - y + z.
    const double sx = corner % 2 == 1 ? 1 : -1;
    const double sy = (corner - 1) % 4 < 2 ? 1 : -1;
    const double sz = corner <= 4 ? 1 : -1;
    const TsGeVector3d eye = p.x * sx + p.y * sy + p.z * sz;
    // Level with the parent's up on the sheet.
    TsGeVector3d x = p.y.crossProduct(eye.normal());
    x = x.length() > 1e-9 ? x.normal() : p.x;
    auto* v = new TsKdIsoView;
    v->setCorner(corner);
    // Guards the view against the refusal below; v stays valid until addView takes it.
    std::unique_ptr<TsKdDwgView> owned(v);
    if (!v->setPlacement(-eye, x, p.scale, p.modelRef, paperPoint))
        return refuse(why, "the view cannot be placed there");
    v->setParentView(parent);
    v->setBaseView(p.base);
    v->setViewedObject(p.viewed);
    v->setLayoutId(p.layout);
    v->setHiddenLineMode(p.options.hiddenLineMode);
    v->setTangentEdges(p.options.tangentEdges);
    v->setHlrMethod(p.options.method);
    v->setAutomaticCenterLines(p.options.centerLines);
    v->setThreadDisplay(p.options.threads);
    if (addView(p.database, owned.release(), view, why) != TsMe::eOk)
        return TsMe::eFail;
    return firstUpdate(view, why);
}

// `direction` is a model vector along which the section looks. The view is left without curves
// here; tskdSectionView gives it its section and projects it.
int tskdCreateSectionView(const TsDbObjectId& parent, const TsGeVector3d& direction, const TsGePoint3d& paperPoint,
                          TsDbObjectId& view, std::string& why)
{
    view = TsDbObjectId();
    if (!finite(direction) || direction.length() < 1e-9)
        return refuse(why, "the section's direction must be a finite vector of some length");
    Parent p;
    if (openParent(parent, p, why) != TsMe::eOk)
        return TsMe::eFail;
    if (!onSheet(p.database, p.layout, paperPoint))
        return refuse(why, "the point lies off the sheet");
    // Normalised first so that the tolerance below measures an angle, not the caller's vector
    // length.
    const TsGeVector3d d = direction.normal();
    if (std::fabs(d.dotProduct(p.z)) > 1e-6)
        return refuse(why, "the section's direction does not lie in the parent view's plane");
    // The section view lies on the parent's side its viewer stands on, looking back.
    const double ux = -d.dotProduct(p.x), uy = -d.dotProduct(p.y);
    auto* v = new TsKdOrthoView;
    // The stored side is the nearest of the four, but makeChild gets the exact u, so a slanted cut
    // still projects square to its line.
    v->setSide(std::fabs(ux) >= std::fabs(uy) ? (ux > 0 ? TsKdOrthoView::kRight : TsKdOrthoView::kLeft)
                                               : (uy > 0 ? TsKdOrthoView::kAbove : TsKdOrthoView::kBelow));
    if (makeChild(parent, v, ux, uy, paperPoint, true, view, why, false) != TsMe::eOk)
        return TsMe::eFail;
    // Section views show no hidden curves unless asked.
    TsKdDwgView* made = nullptr;
    // Must follow makeChild, which copies the parent's hidden-line mode over.
    if (tsdbOpenObject(made, view, TsDb::kForWrite) == Tsrn::eOk) {
        made->setHiddenLineMode(0);
        made->close();
    }
    return TsMe::eOk;
}

// A section that cannot cut does not fail here: the update then shows the part uncut with a note.
// On eFail from the update the previous section is put back.
int tskdSectionView(const TsDbObjectId& viewId, const TsDbObjectId& section, std::string& why)
{
    TsKdDwgView* view = nullptr;
    if (viewId.isNull() || tsdbOpenObject(view, viewId, TsDb::kForWrite) != Tsrn::eOk)
        return refuse(why, "the view does not open");
    const TsDbObjectId before = view->getSection();
    view->setSection(section);
    // Closed so that tskdUpdateView can open it for writing.
    view->close();
    if (tskdUpdateView(viewId, why) == TsMe::eOk)
        return TsMe::eOk;
    if (tsdbOpenObject(view, viewId, TsDb::kForWrite) == Tsrn::eOk) {
        // The curves need no undoing, as a failed update does not replace them. The view does keep
        // its needs-update mark and the error text.
        view->setSection(before);
        view->close();
    }
    return TsMe::eFail;
}

// Works in a fixed order: settle the object and placement, cut, project, replace the curves, then
// refresh what depends on them. Every failure is found before the curves are replaced, so a view
// that cannot be updated keeps its last ones.
int tskdUpdateView(const TsDbObjectId& viewId, std::string& why)
{
    TsKdDwgView* view = nullptr;
    if (viewId.isNull() || tsdbOpenObject(view, viewId, TsDb::kForWrite) != Tsrn::eOk)
        return refuse(why, "the view does not open");
    // Closes the view, so it must be returned from at once and the view must not be used after it.
    const auto fail = [&](const std::string& text) {
        view->setNeedsUpdate(true);
        view->setLastUpdateError(text);
        view->close();
        return refuse(why, text);
    };
    // A view with a filter shows what the filter gives now.
    if (!view->getFilter().isNull()) {
        TsKdViewEntityFilter* filter = nullptr;
        if (tsdbOpenObject(filter, view->getFilter(), TsDb::kForRead) != Tsrn::eOk)
            return fail("the view's filter does not open");
        // The filter may now give another object than last time; the viewed object is then changed
        // before it is opened below.
        std::vector<TsDbObjectId> objects;
        filter->updateViewEntities(objects);
        filter->close();
        if (objects.empty())
            return fail("the view's filter gives no object");
        if (objects.front() != view->viewedObject())
            view->setViewedObject(objects.front());
    }
    TsDbObject* object = nullptr;
    if (view->viewedObject().isNull() || tsdbOpenObject(object, view->viewedObject(), TsDb::kForRead) != Tsrn::eOk)
        return fail("the viewed object no longer exists");
    // Still the object's own body, so it is not freed here. The const is cast away because the
    // list handed to the kernel takes a plain BODY pointer.
    BODY* body = const_cast<BODY*>(bodyOf(object));
    const TsDbObjectId objectId = object->objectId();
    const auto* protocol = TsKdDrawAppXProtocol::cast(object->isA()->queryX(TsKdDrawAppXProtocol::desc()));
    object->close();
    if (body == nullptr)
        return fail("the viewed object has no body");
    // Checked before the copy, the cut and the projection, so an oversized body costs none of
    // them.
    if (body->entities(GK_FACE).size() > kTsKdMaxViewFaces)
        return fail("the body has more than " + std::to_string(kTsKdMaxViewFaces) + " faces");
    // A view that follows an orientation turns with it first.
    if (!view->viewOrientation().isNull()) {
        TsKdViewOrientation* o = nullptr;
        if (tsdbOpenObject(o, view->viewOrientation(), TsDb::kForWrite) != Tsrn::eOk)
            return fail("the view's orientation does not open");
        // The orientation is open for writing because its update may change the matrix, which is
        // read afterwards.
        o->update(viewId);
        const TsGeMatrix3d m = o->orientation();
        o->close();
        TsGeVector3d dir, xAxis;
        // Only the axes change; scale and both reference points are passed back as they were.
        if (!orientationAxes(m, dir, xAxis) ||
            !view->setPlacement(dir, xAxis, view->scale(), view->modelReference(), view->referencePoint()))
            return fail("the view's orientation is no turn");
    }
    TsGeVector3d x, z;
    // Read after the orientation step, or the curves would be projected with the old axes.
    view->getXZDirections(x, z);
    const TsGeVector3d y = z.crossProduct(x);
    const TsGeVector3d d = view->viewDirection();
    // A sectioned view shows a cut copy of the body; the original stays as it is.
    std::unique_ptr<BODY, void (*)(BODY*)> cut(nullptr, [](BODY* b) { api_del_entity(b); });
    if (view->isSectioned()) {
        std::string note;
        TsKdHatch hatch;
        std::vector<TsKdSegment> lines;
        // Null means the section could not cut; the object's own body is then projected, and the
        // update carries on.
        BODY* copy = sectionedCopy(*view, body, hatch, note, lines);
        cut.reset(copy);
        if (copy != nullptr)
            body = copy;
        // Set after a failed cut as well: the empty hatch and lines then replace those of an
        // earlier cut, and the note gives the reason.
        view->setHatch(hatch.regions, hatch.area, note);
        view->setHatchLines(std::move(lines));
        view->noteCutSignature(tskdSectionCutSignature(view->getSection()));
    }
    // A detail or broken view keeps the curves of its viewports, moved to their places.
    std::vector<VPClipper::Viewport> viewports;
    // True with an empty list means the view should be clipped but has nothing valid to clip to.
    // Going on would lose every curve, so the update stops.
    const bool clipped = view->getViewports(viewports);
    if (clipped && viewports.empty())
        return fail("the view's detail circle or breaks are damaged; it keeps its last curves");
    hlr_options options;
    // Both settings must agree before hidden curves are computed at all.
    options.hidden = view->showsHiddenLines() && !view->suppressHiddenLines();
    options.tangent = view->tangentEdges();
    options.polygonal = view->hlrMethod() == TsKdDwgView::kHlrPolygonal;
    std::vector<hlr_curve> curves;
    // Takes the cut copy when there is one. The edge and face pointers in the curves then belong
    // to that copy, so they must be looked up in the same body.
    const outcome r = api_hidden_lines({body}, hlr_view{vector(d.x, d.y, d.z), vector(x.x, x.y, x.z)}, options, curves);
    if (!r.ok())
        return fail("the hidden-line computation failed (kernel error " + std::to_string(r.error_number()) +
                    "); the view keeps its last curves");
    // Keys of the curves there were, by source.
    std::map<SourceKey, std::int32_t> oldKeys;
    {
        // Counts the old curves of each source in display order, as the loop further down counts
        // the new ones. If an edge had pieces with keys 11 and 12 and now has three, they get 11,
        // 12 and 0, where 0 means no earlier key.
        std::vector<TsKdViewEntity*> old;
        view->getDisplay()->getViewEntities(old);
        std::map<std::tuple<std::vector<TsDbObjectId>, int, std::intptr_t, bool>, int> seen;
        for (const TsKdViewEntity* e : old) {
            const TsDbFullSubentPath& s = e->sourceSubentPath();
            const int n = seen[{s.objectIds(), static_cast<int>(s.subentId().type()), s.subentId().index(),
                                e->isHidden()}]++;
            oldKeys[keyOf(*e, n)] = e->key();
        }
    }
    std::vector<std::pair<std::int32_t, std::unique_ptr<TsKdViewEntity>>> fresh;
    std::map<std::tuple<std::vector<TsDbObjectId>, int, std::intptr_t, bool>, int> seen;
    // The clipper is set up once for the whole loop and must be ended after it, so nothing between
    // the two calls may return early.
    if (clipped)
        VPClipper::init(view);
    // Built on `body` after the cut has replaced it, to match the pointers in the curves.
    SubentNumbers numbers(body);
    for (const hlr_curve& c : curves) {
        std::unique_ptr<TsKdViewEntity> whole = entityOf(c, x, y, z, view->modelReference());
        if (whole == nullptr)
            continue;
        // Clipping can leave no piece, one or several. All pieces carry the source of the whole
        // curve and are told apart by their ordinal.
        std::vector<std::unique_ptr<TsKdViewEntity>> pieces;
        if (clipped)
            tskdClipViewEntity(*view, *whole, pieces);
        else
            pieces.push_back(std::move(whole));
        // A curve that comes from no edge is named by its face instead.
        const TsDbSubentId sub = c.edge != nullptr ? TsDbSubentId(TsDb::kEdgeSubentType, numbers.of(GK_EDGE, c.edge))
                                                   : TsDbSubentId(TsDb::kFaceSubentType, numbers.of(GK_FACE, c.face));
        for (std::unique_ptr<TsKdViewEntity>& e : pieces) {
            e->setSourceSubentPath(TsDbFullSubentPath(std::vector<TsDbObjectId>{objectId}, sub));
            // Source and flags must be set before keyOf below, which reads both from the entity.
            e->setFlags(c.visible ? 0 : TsKdViewEntity::kHidden);
            e->setMarker(static_cast<std::int32_t>(sub.index()));
            const int n = seen[{std::vector<TsDbObjectId>{objectId}, static_cast<int>(sub.type()), sub.index(),
                                !c.visible}]++;
            const auto it = oldKeys.find(keyOf(*e, n));
            fresh.emplace_back(it != oldKeys.end() ? it->second : 0, std::move(e));
        }
    }
    if (clipped)
        VPClipper::terminate();
    // From here on the view has its new curves, and nothing after this makes the update fail.
    view->getDisplay()->replaceViewEntities(std::move(fresh));
    view->setNeedsUpdate(false);
    view->setLastUpdateError("");
    // The annotations and notes of a sectioned view look at the cut copy while they
    // are made: the view's curves name its edges and faces.
    struct CutInUpdate {
        CutInUpdate(const TsDbObjectId& v, BODY* b) { gCutInUpdate = {v, b}; }
        ~CutInUpdate() { gCutInUpdate = {}; }
    } cutInUpdate(viewId, cut.get());
    // The object's class adds its annotations: all of them when the view is made,
    // then those the view's flags ask for.
    if (protocol != nullptr) {
        // A class that cannot create falls through to its update step, on the first run too.
        if (view->getLastUpdateSchema() == 0 && protocol->supportsCreateView())
            protocol->createView(objectId, *view);
        else if (protocol->supportsUpdateView())
            // The centre-line and thread steps always run: they erase a view's
            // centre lines or threads once the view shows none.
            protocol->updateView(objectId, *view, TsKdDrawAppXProtocol::kThreads | TsKdDrawAppXProtocol::kCenterLines);
    }
    view->noteUpdated();
    // Read while the view is still open, for use after the close.
    TsDbDatabase* database = view->database();
    const TsDbObjectId sectionId = view->getSection();
    // The model dimensions the view shows move with it on the sheet.
    const bool placeDims =
        !view->getLayoutId().isNull() && (!view->clientDimensions().empty() || !view->paperDimensions().empty());
    // Closed before the steps below, which get the view by its id.
    view->close();
    // The symbol in the parent view follows the cut line.
    TsKdSection* section = nullptr;
    if (!sectionId.isNull() && tsdbOpenObject(section, sectionId, TsDb::kForRead) == Tsrn::eOk) {
        section->updateSectionSymbol();
        section->close();
    }
    // The view's notes follow what it shows now.
    std::vector<std::string> notesFailed;
    // Notes and dimensions that cannot be refreshed do not undo the update; the lists of them stay
    // local and the result is still eOk.
    tskdUpdateViewNotes(database, viewId, notesFailed);
    std::string notPlaced;
    if (placeDims)
        tskdPlaceViewDimensions(viewId, notPlaced);
    return TsMe::eOk;
}

// Returns an empty list when the drawing has no views dictionary or it does not open.
std::vector<TsDbObjectId> tskdViews(TsDbDatabase* database)
{
    std::vector<TsDbObjectId> out;
    // A drawing without views gets no dictionary of them from being asked.
    TsDbDictionary* views = nullptr;
    const TsDbObjectId id = tskdFindViewsDictionary(database);
    if (id.isNull() || tsdbOpenObject(views, id, TsDb::kForRead) != Tsrn::eOk)
        return out;
    std::unique_ptr<TsDbDictionaryIterator> it(views->newIterator());
    views->close();
    for (; !it->done(); it->next())
        out.push_back(it->objectId());
    // In the order they were made.
    std::sort(out.begin(), out.end(), [](const TsDbObjectId& a, const TsDbObjectId& b) {
        // Compares handles as numbers. Sorting by key would go wrong, as text puts VIEW10 before
        // VIEW2.
        return a.handle().value() < b.handle().value();
    });
    return out;
}

// Updates the views that show one of the objects and those already marked as out of date, so an
// empty list still catches up on the marked ones. A failure is recorded and the rest go on.
int tskdUpdateViewsOf(TsDbDatabase* database, const std::vector<TsDbObjectId>& objects,
                      std::vector<std::string>& failed)
{
    int updated = 0;
    for (const TsDbObjectId& id : tskdViews(database)) {
        TsKdDwgView* v = nullptr;
        if (tsdbOpenObject(v, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        const bool shows =
            std::find(objects.begin(), objects.end(), v->viewedObject()) != objects.end() || v->needsUpdate();
        // Closed before tskdUpdateView opens it for writing.
        v->close();
        if (!shows)
            continue;
        std::string why;
        if (tskdUpdateView(id, why) == TsMe::eOk)
            ++updated;
        else
            failed.push_back(id.handle().toString() + ": " + why);
    }
    return updated;
}

// Turns the view's entities back into kernel curves in sheet coordinates and lets the kernel count
// them. One call covers either the visible or the hidden curves.
TsKdCurveCounts tskdCountCurves(const TsKdDwgView* view, bool hidden)
{
    std::vector<hlr_curve> curves;
    std::vector<TsKdViewEntity*> entities;
    view->getDisplay()->getViewEntities(entities);
    for (const TsKdViewEntity* e : entities) {
        if (e->isHidden() != hidden)
            continue;
        hlr_curve c;
        // Set for hidden curves too, since the set has already been chosen by `hidden` above.
        c.visible = true;
        if (auto* l = dynamic_cast<const TsKdViewEdgeLine*>(e)) {
            c.kind = HLR_LINE;
            c.start = paper2(view, l->startPoint());
            c.end = paper2(view, l->endPoint());
        } else if (auto* ci = dynamic_cast<const TsKdViewEdgeCircle*>(e)) {
            c.kind = HLR_CIRCLE;
            c.centre = paper2(view, ci->centerPoint());
            // Points go through modelToPaper, but a radius is a bare length and must be scaled by
            // hand: 10 at scale 0.5 is 5 on the sheet.
            c.radius = ci->radius() * view->scale();
        } else if (auto* a = dynamic_cast<const TsKdViewEdgeArc*>(e)) {
            // Angles on the sheet, counter-clockwise through the arc's middle.
            c.kind = HLR_ARC;
            c.centre = paper2(view, a->centerPoint());
            c.radius = a->radius() * view->scale();
            // Measured from mapped points instead of taken from the arc, whose own angles may
            // start elsewhere or run the other way on the sheet.
            const auto angle = [&](double t) {
                const hlr_point2 p = paper2(view, a->pointAt(t));
                return std::atan2(p.y - c.centre.y, p.x - c.centre.x);
            };
            double a0 = angle(a->startAngle()), a1 = angle(a->endAngle());
            const double mid = angle((a->startAngle() + a->endAngle()) / 2);
            // The turn from one angle to the other going counter-clockwise: from 350 to 10 degrees
            // it is 20.
            const auto ccw = [](double from, double to) {
                while (to < from)
                    to += 2 * std::numbers::pi;
                return to - from;
            };
            // If the middle comes after the end on the way round, the arc runs clockwise and its
            // ends are swapped. For 90 to 0 degrees with middle 45, the turns are 315 and 270, so
            // it becomes 0 to 90.
            if (ccw(a0, mid) > ccw(a0, a1))
                std::swap(a0, a1);
            // Keeps the end above the start: 350 to 10 degrees becomes 350 to 370, and equal
            // angles become a full turn.
            while (a1 <= a0)
                a1 += 2 * std::numbers::pi;
            c.start_angle = a0;
            c.end_angle = a1;
        } else if (auto* s = dynamic_cast<const TsKdViewEdgeSpline*>(e)) {
            if (s->isEllipse()) {
                c.kind = HLR_ELLIPSE;
                c.centre = paper2(view, s->centerPoint());
                // The axes are mapped as vectors, so they are turned and scaled without the shift
                // a point gets; the parameters along the ellipse stay the same.
                const TsGeVector3d ma = view->modelToPaper(s->majorAxis()), mi = view->modelToPaper(s->minorAxis());
                c.a = {ma.x, ma.y};
                c.b = {mi.x, mi.y};
                c.t0 = s->startParam();
                c.t1 = s->endParam();
            } else {
                // Only the kind is filled in; the spline's points are not carried over.
                c.kind = HLR_SPLINE;
            }
        } else {
            continue;
        }
        curves.push_back(std::move(c));
    }
    const hlr_counts n = hlr_count_joined(curves, true);
    return {n.lines, n.circles, n.arcs, n.ellipses, n.splines};
}

// Gives the cut copy while that view's update is running, and null at other times or when nothing
// was cut. The update deletes the body when it ends, so the pointer must not be kept or freed.
BODY* tskdViewCutBodyInUpdate(const TsDbObjectId& view)
{
    return !view.isNull() && gCutInUpdate.first == view ? gCutInUpdate.second : nullptr;
}
