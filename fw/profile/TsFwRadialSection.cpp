/*
 * Cuts a view's bodies with a half-space tool set on the section's plane and, in a view other than
 * a base view, turns the results about a centre so that the plane's normal meets the view's Z
 * direction. applyToolBodiesToBlankBodies drives this, taking the plane from normalFor and wireIn,
 * which variants override. The turn it finds stays in mRotation for later queries, so those are
 * valid only after such a cut. symbolStatus places the symbol on the parent's sheet from the same
 * line and normal. Erasing and cloning reach the variant's cut object through virtual hooks.
 */
#include "profile/TsFwRadialSection.h"

#include "profile/FwSectionLink.h"

#include "app/TsFwAppl.h"

#include <gkr/api.h>
#include <gkr/transf.h>
#include <gkr/warp.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsKdSectionCut.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsme/DbRef.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeSilhouette.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <memory>

FW_DEFINE_DATABASE(TsFwRadialSection, TsKdSection, "KV_RADSECTION")

namespace {

// The two results of symbolStatus. createSectionSymbol and updateSectionSymbol turn kDone into eOk
// and anything else into eInvalidInput.
constexpr int kDone = 5100;
constexpr int kFailed = -5001;
constexpr double kPi = 3.14159265358979323846;

// Shared by all radial sections; while it is null, makeRadialSymbol draws nothing and returns 0.
TsFwRadialSection::SymbolMaker gSymbolMaker = nullptr;

struct BodyDeleter {
    void operator()(BODY* b) const
    {
        if (b != nullptr)
            api_del_entity(b);
    }
};
using BodyPtr = std::unique_ptr<BODY, BodyDeleter>;

bool finite(const TsGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
position pos(const TsGePoint3d& p) { return position(p.x, p.y, p.z); }
TsGePoint3d pt(const position& p) { return TsGePoint3d(p.x(), p.y(), p.z()); }

// The view's kind as the symbol and the cut tell them apart.
enum class Kind { kNone, kBase, kOrtho, kOther };
// kOther matters: the cut treats such a view as derived and turns the bodies, while symbolStatus
// refuses it with message 2304.
Kind kindOf(const TsKdDwgView* v)
{
    if (v == nullptr)
        return Kind::kNone;
    if (TsKdBaseView::cast(v) != nullptr)
        return Kind::kBase;
    if (TsKdOrthoView::cast(v) != nullptr)
        return Kind::kOrtho;
    return Kind::kOther;
}

} // namespace

namespace FwProfile {

const char* radialMessage(unsigned message)
{
    switch (message) {
    case 2304: return "A radial section's symbol is drawn for a projected view only.";
    case 2371: return "Accept the view's turn or turn it a quarter";
    case 2372: return "View turn";
    case 2373: return "The cut line does not cross the view's part.";
    case 2376: return "Radial section along a cut line.";
    case 2377: return "Radial section along a work plane.";
    default: return "The radial section cannot be used.";
    }
}

// Example: n = (1,0,0) and z = (0,0,1) give c = 0 and the axis (0,-1,0), so a quarter turn about
// it through p carries n onto z. `out` is left untouched when false is returned.
bool radialRotation(const TsGeVector3d& n, const TsGeVector3d& z, const TsGePoint3d& p, TsGeMatrix3d& out)
{
    if (!finite(n) || !finite(z) || !finite(p) || n.length() < 1e-12 || z.length() < 1e-12)
        return false;
    const TsGeVector3d a = n.normal(), b = z.normal();
    // Rounding can push the product of two unit vectors just past 1, where acos would give NaN.
    const double c = std::clamp(a.dotProduct(b), -1.0, 1.0);
    TsGeVector3d axis = a.crossProduct(b);
    // Parallel vectors have no usable cross product, so the sign of c tells equal directions from
    // opposite ones.
    if (axis.length() < 1e-12) {
        if (c > 0) {
            out = TsGeMatrix3d::kIdentity;
            return true;
        }
        // Opposite: a half turn about any axis square to them.
        axis = a.crossProduct(std::fabs(a.x) < 0.9 ? TsGeVector3d(1, 0, 0) : TsGeVector3d(0, 1, 0));
    }
    out.setToRotation(std::acos(c), axis.normal(), p);
    return true;
}

// Slides the segment along the view direction to the depth of the box's middle, then intersects it
// with a solid of the box's size. Only a sideways miss can therefore keep a long enough line from
// crossing. `centre` is written on success only; of the failures, unusable input and a line that
// misses set `tell`, while kernel failures and a single touching place leave it clear.
int segmentCentreInBox(const TsGePoint3d& a, const TsGePoint3d& b, const TsGePoint3d& lo, const TsGePoint3d& hi,
                       const TsGeVector3d& along, TsGePoint3d& centre, bool& tell)
{
    tell = false;
    if (!finite(a) || !finite(b) || !finite(lo) || !finite(hi) || !finite(along) || along.length() < 1e-12 ||
        a.distanceTo(b) < 1e-9) {
        tell = true;
        return TsKdSection::kCutFailed;
    }
    const TsGeVector3d v = along.normal();
    const TsGePoint3d m = lo + (hi - lo) * 0.5;
    // At the depth of the box's middle along the view direction.
    const TsGeVector3d u = (b - a).normal();
    // Foot of the perpendicular from the box's middle to the line. Box 0..10 on each axis, a =
    // (-5,2,0), b = (15,2,0), along = Z: the foot is (5,2,0), the shift (0,0,5), the crossings lie
    // at x = 0 and x = 10, and the centre is (5,2,5).
    const TsGePoint3d foot = a + u * (m - a).dotProduct(u);
    const TsGeVector3d shift = v * -((foot - m).dotProduct(v));
    // A box of no thickness (a flat body seen edge-on) still has a middle.
    const double sx = std::max(hi.x - lo.x, 1e-6), sy = std::max(hi.y - lo.y, 1e-6), sz = std::max(hi.z - lo.z, 1e-6);
    BODY* cuboid = nullptr;
    if (!api_make_cuboid(sx, sy, sz, cuboid).ok() || cuboid == nullptr)
        return TsKdSection::kCutFailed;
    // Owned from here on, so the failures below delete the cuboid as well.
    BodyPtr box(cuboid);
    if (!api_apply_transf(cuboid, translate_transf(vector(m.x, m.y, m.z))).ok() ||
        !api_change_body_trans(cuboid, nullptr).ok())
        return TsKdSection::kCutFailed;
    EDGE* edge = nullptr;
    if (!api_mk_ed_line(pos(a + shift), pos(b + shift), edge).ok() || edge == nullptr)
        return TsKdSection::kCutFailed;
    // The edge is deleted through the body it belongs to; the edge pointer must not be used once
    // `line` is gone.
    BodyPtr line(edge->body());
    edge_entity_rel rel;
    if (!api_edent_rel(edge, cuboid, rel).ok())
        return TsKdSection::kCutFailed;
    // A line through a corner or along an edge of the box touches several faces
    // there: each place counts once.
    std::vector<TsGePoint3d> at;
    for (const position& p : rel.crossings)
        if (at.empty() || at.back().distanceTo(pt(p)) > 1e-6)
            at.push_back(pt(p));
    if (rel.code != 0 || at.empty()) {
        tell = true;
        return TsKdSection::kCutFailed;
    }
    // One place only gives no middle. A box is convex, so a straight line enters and leaves it
    // once and two places are enough.
    if (at.size() < 2)
        return TsKdSection::kCutFailed;
    centre = at[0] + (at[1] - at[0]) * 0.5;
    return TsKdSection::kCutOk;
}

// Makes a cube of side r with one face in the cutting plane and its bulk on n's side. The caller
// owns the returned body; on failure nothing is left behind and `why` holds the reason.
BODY* radialTool(const TsGePoint3d& q, const TsGeVector3d& n, const TsGePoint3d& lo, const TsGePoint3d& hi,
                 std::string& why)
{
    if (!finite(q) || !finite(n) || n.length() < 1e-12 || !finite(lo) || !finite(hi)) {
        why = "the cutting plane is not a finite plane";
        return nullptr;
    }
    const TsGeVector3d z = n.normal();
    const TsGePoint3d m = lo + (hi - lo) * 0.5;
    // Beyond every body on either side of the plane and along it.
    const double r = 2 * (lo.distanceTo(hi) + q.distanceTo(m)) + 10.0;
    // The cross product with a helper axis is not of unit length, hence the normal(); y needs
    // none, being the product of two unit vectors at right angles. x, y and z are right-handed, so
    // the tool's own Z points along n.
    const TsGeVector3d x = z.crossProduct(std::fabs(z.x) < 0.9 ? TsGeVector3d(1, 0, 0) : TsGeVector3d(0, 1, 0)).normal();
    const TsGeVector3d y = z.crossProduct(x);
    BODY* tool = nullptr;
    if (!api_make_cuboid(r, r, r, tool).ok() || tool == nullptr) {
        why = "the cut's tool cannot be made";
        return nullptr;
    }
    // The shift by half the side comes first, in the tool's own axes: it brings the cube's lower
    // face to z = 0, which the second transform then lays in the plane through q. In the other
    // order the shift would run along the model's Z.
    const transf place = translate_transf(vector(0, 0, r / 2)) *
                         coordinate_transf(pos(q), unit_vector(x.x, x.y, x.z), unit_vector(y.x, y.y, y.z));
    if (!api_apply_transf(tool, place).ok() || !api_change_body_trans(tool, nullptr).ok()) {
        api_del_entity(tool);
        why = "the cut's tool cannot be placed";
        return nullptr;
    }
    return tool;
}

} // namespace FwProfile

void TsFwRadialSection::setSymbolMaker(SymbolMaker maker) { gSymbolMaker = maker; }

TsFwRadialSection::TsFwRadialSection(const TsDbObjectId& view, std::int32_t flag, const TsGeVector3d& normal,
                                     bool pointGiven, const TsGePoint3d& centre, const TsFwPartInstance& instance)
    : TsKdSection(view, flag), mNormal(normal), mPointGiven(pointGiven), mCentre(centre)
{
    mInstance = instance;
}

// Opens the section's view itself. Code that already holds the view calls normalFor directly, as
// the cut does.
TsGeVector3d TsFwRadialSection::currentNormal() const
{
    DbRef<TsKdDwgView> v(getView(), TsDb::kForRead);
    return normalFor(v.isOpen() ? v->getZDirection() : TsGeVector3d());
}

void TsFwRadialSection::setSectionNormal(const TsGeVector3d& normal)
{
    assertWriteEnabled();
    mNormal = normal;
}

// Only the first segment of the wire counts; a cut line with further segments gives the same
// centre.
int TsFwRadialSection::cutLineCentre(const TsGePoint3d& lo, const TsGePoint3d& hi, const TsGeVector3d& parentDirection,
                                     TsGePoint3d& centre, bool& tell) const
{
    tell = false;
    BodyPtr wire(getCutLineWireBody());
    // The points are copies, so they outlive the wire body.
    const std::vector<TsGePoint3d> points = tskdWirePoints(wire.get());
    if (points.size() < 2)
        return kCutFailed;
    return FwProfile::segmentCentreInBox(points[0], points[1], lo, hi, parentDirection, centre, tell);
}

// Works in this order: box of the blanks, normal, defining line, centre and turn, tool, then each
// blank in place. A failure inside the final loop returns with earlier blanks already cut and
// turned.
int TsFwRadialSection::applyToolBodiesToBlankBodies(const TsKdDwgView& view, std::vector<BODY*>& blanks,
                                                    std::string& why) const
{
    box all;
    if (!tskdBlanksBox(blanks, all)) {
        why = "the view shows no body";
        return kCutFailed;
    }
    const TsGePoint3d lo = pt(all.low()), hi = pt(all.high());
    const TsGeVector3d z = view.getZDirection();
    // Taken from normalFor and not from mNormal, so that a work plane moved since the last update
    // is followed.
    const TsGeVector3d n = normalFor(z);
    if (!finite(n) || n.length() < 1e-12 || !finite(z) || z.length() < 1e-12) {
        why = "the section has no cutting direction";
        return kCutFailed;
    }
    // The plane: through the defining line's start (the plain section has none).
    BodyPtr wire(wireIn(view));
    const std::vector<TsGePoint3d> line = tskdWirePoints(wire.get());
    wire.reset();
    if (line.size() < 2) {
        why = "the section has no line to cut along";
        return kCutFailed;
    }
    // A base view shows the cut where it lies; its blanks are not turned, it needs no centre and
    // mRotation is left alone.
    const bool derived = kindOf(&view) != Kind::kBase;
    TsGeMatrix3d rotation;
    if (derived) {
        TsGePoint3d centre = mCentre;
        // A given point is used as it stands, even outside the box. Without one, the parent view
        // must open, because its direction sets the way the line is slid to the box's depth.
        if (!mPointGiven) {
            DbRef<TsKdDwgView> parent(view.parentView(), TsDb::kForRead);
            if (!parent.isOpen()) {
                why = "the section view's parent does not open";
                return kCutFailed;
            }
            const TsGeVector3d along = parent->viewDirection();
            parent.release();
            bool tell = false;
            if (FwProfile::segmentCentreInBox(line[0], line[1], lo, hi, along, centre, tell) != kCutOk) {
                // The user hears only of a line that misses the part; the other failures are told
                // through `why`.
                if (tell)
                    tsutPrintf("\n%s", FwProfile::radialMessage(2373));
                why = "the centre of the cut cannot be found";
                return kCutFailed;
            }
        }
        // Turning n onto z makes the cut face look at the viewer, since the tool removes the
        // material on n's side.
        if (!FwProfile::radialRotation(n, z, centre, rotation)) {
            why = "the centre or the normal is not finite";
            return kCutFailed;
        }
        // Written from a const method through mutable members, so that getSectionRotation reports
        // the turn this cut applied.
        mRotation = rotation;
        mRotationValid = true;
    }
    BodyPtr tool(FwProfile::radialTool(line.front(), n, lo, hi, why));
    if (!tool)
        return kCutFailed;
    const transf turn = makeTransf(rotation);
    // The subtraction gets a fresh copy of the tool for each blank, so the original stays whole
    // for the next one.
    for (BODY* b : blanks) {
        if (b == nullptr)
            continue;
        BODY* copy = nullptr;
        if (!api_copy_body(tool.get(), copy).ok() || copy == nullptr) {
            why = "the cut's tool cannot be copied";
            return kCutFailed;
        }
        // A blank the kernel cannot cut is passed on uncut.
        tskdSubtractTool(copy, b);
        // Also applied to a blank that could not be cut, so that all bodies of the view stay in
        // the same position to one another.
        if (derived && (!api_apply_transf(b, turn).ok() || !api_change_body_trans(b, nullptr).ok())) {
            why = "the cut cannot be turned into the view";
            return kCutFailed;
        }
    }
    return kCutOk;
}

Tsrn::ErrorStatus TsFwRadialSection::createSectionSymbol()
{
    return symbolStatus(true) == kDone ? Tsrn::eOk : Tsrn::eInvalidInput;
}

Tsrn::ErrorStatus TsFwRadialSection::updateSectionSymbol()
{
    return symbolStatus(false) == kDone ? Tsrn::eOk : Tsrn::eInvalidInput;
}

// Projects the line's start and the normal onto the parent's sheet and hands the point and angle
// to makeRadialSymbol. Updating a section without a live symbol counts as done before anything is
// opened.
int TsFwRadialSection::symbolStatus(bool create)
{
    const bool exists = !sectionSymbol().isNull() && !sectionSymbol().isErased();
    if (!create && !exists)
        return kDone;
    TsDbObjectId parentId;
    Kind kind;
    {
        DbRef<TsKdDwgView> v(getView(), TsDb::kForRead);
        kind = kindOf(v.isOpen() ? v.get() : nullptr);
        // A base view's section has no symbol: nothing to make, nothing to follow.
        if (kind == Kind::kBase || (kind == Kind::kNone && create))
            return create ? kDone : kFailed;
        if (kind == Kind::kNone)
            return kFailed;
        parentId = v->parentView();
    }
    DbRef<TsKdDwgView> parent(parentId, TsDb::kForRead);
    if (!parent.isOpen())
        return kFailed;
    BodyPtr wire(getCutLineWireBody());
    const std::vector<TsGePoint3d> line = tskdWirePoints(wire.get());
    // The plain section has no line, so no start point to draw through.
    if (line.empty() || !finite(line.front()))
        return kFailed;
    if (kind != Kind::kOrtho) {
        tsutPrintf("\n%s", FwProfile::radialMessage(2304));
        return kFailed;
    }
    const TsGePoint3d p = parent->modelToPaper(line.front());
    // Refreshes the stored normal first, so that it agrees with the one currentNormal gives for
    // the symbol where the section is open for write.
    updateSectionNormal();
    const TsGeVector3d n = currentNormal();
    // The difference of two projected points drops the view's offset on the sheet and leaves the
    // direction alone. It vanishes when the normal runs along the parent's line of sight, and then
    // no angle exists.
    TsGeVector3d s = parent->modelToPaper(line.front() + n) - p;
    s.z = 0;
    if (!finite(s) || s.length() < 1e-12)
        return kFailed;
    s = s.normal();
    // acos covers 0 to pi only, so a direction pointing down the sheet is mirrored: s = (0,-1)
    // gives pi/2, then 2 pi - pi/2 = 3 pi/2.
    double angle = std::acos(std::clamp(s.x, -1.0, 1.0));
    if (s.y < 0)
        angle = 2 * kPi - angle;
    parent.release();
    // `exists` is passed, not `create`: creating over a live symbol asks for a move, not for a
    // second symbol. The parent is released beforehand, so this method holds no view while the
    // maker works.
    makeRadialSymbol(exists, p, angle);
    return kDone;
}

int TsFwRadialSection::makeRadialSymbol(bool exists, const TsGePoint3d& p, double angle)
{
    return gSymbolMaker != nullptr ? gSymbolMaker(*this, exists, p, angle) : 0;
}

void TsFwRadialSection::getPartBlockRefPath(std::vector<TsDbObjectId>& path) const
{
    assertReadEnabled();
    // The instance lists the part first and its references innermost first.
    path = mInstance.idArray();
    if (path.empty())
        return;
    // Example: part, inner, outer becomes outer, inner, part, and the last entry is then dropped.
    // The empty case has returned above because pop_back needs an element.
    std::reverse(path.begin(), path.end());
    path.pop_back();
}

Tsrn::ErrorStatus TsFwRadialSection::subErase(bool erasing)
{
    // The cut is let go on a real erase only, not on undo, abort or unerase, and after the base
    // class has agreed, so a refused erase keeps its hold on the cut.
    if (erasing && !isUndoing() && !isTransactionAborting()) {
        assertWriteEnabled();
        const Tsrn::ErrorStatus es = TsKdSection::subErase(erasing);
        if (es != Tsrn::eOk)
            return es;
        releaseCut();
    }
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsFwRadialSection::deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                               int isPrimary) const
{
    clone = nullptr;
    // A refused clone is reported as eOk with a null `clone`; callers have to test the pointer as
    // well as the status.
    if (!tskdDeepCloneIsValid(database()))
        return Tsrn::eOk;
    const Tsrn::ErrorStatus es = TsKdSection::deepClone(owner, clone, idMap, isPrimary);
    auto* copy = dynamic_cast<TsFwRadialSection*>(clone);
    if (es != Tsrn::eOk || copy == nullptr)
        return es;
    return cloneCutInto(*copy, idMap);
}

Tsrn::ErrorStatus TsFwRadialSection::wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                                 int isPrimary) const
{
    clone = nullptr;
    if (!wblockCloneWanted(idMap))
        return Tsrn::eOk;
    const Tsrn::ErrorStatus es = TsKdSection::wblockClone(owner, clone, idMap, isPrimary);
    if (es != Tsrn::eOk || clone == nullptr)
        return es;
    // The cut object must land in the same drawing as the clone; the owner serves only while the
    // clone has no database yet.
    TsRxObject* into = clone->database() != nullptr ? static_cast<TsRxObject*>(clone->database()) : owner;
    return DbUtil::wblockCloneReferencedObject(cutReference(), into, idMap, 0);
}

void TsFwRadialSection::list() const
{
    TsKdSection::list();
    if (const unsigned m = listMessage(); m != 0)
        tsutPrintf("\n%s", FwProfile::radialMessage(m));
}

Tsrn::ErrorStatus TsFwRadialSection::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsKdSection::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The order here is the file format and must match dwgInFields; variants append their own
    // reference after it.
    filer->writeVector3d(mNormal);
    filer->writeBool(mPointGiven);
    filer->writePoint3d(mCentre);
    mInstance.dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwRadialSection::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsKdSection::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Read into locals and stored only after everything has been read, so a failed read leaves
    // this class's members as they were.
    TsGeVector3d normal;
    bool given = false;
    TsGePoint3d centre;
    filer->readVector3d(&normal);
    filer->readBool(&given);
    filer->readPoint3d(&centre);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    TsFwPartInstance instance;
    if ((es = instance.dwgInFields(filer, FwProfile::filedVersion(filer, database()))) != Tsrn::eOk)
        return es;
    // A damaged normal or centre is kept out: the cut then fails openly.
    mNormal = finite(normal) ? normal : TsGeVector3d();
    // A given point that is not finite counts as not given, so a derived cut falls back to the
    // middle of the line's crossing.
    mPointGiven = given && finite(centre);
    mCentre = finite(centre) ? centre : TsGePoint3d();
    mInstance = instance;
    // The turn belonged to the old data; it stays invalid until the next cut in a derived view.
    mRotation = TsGeMatrix3d::kIdentity;
    mRotationValid = false;
    return Tsrn::eOk;
}
