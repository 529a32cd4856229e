/*
 * Draws centre marks and axis lines on the sheet as plain host lines and files what is needed to
 * redraw them. Each object keeps its geometry in model coordinates; buildGeometry maps it through
 * the view to paper, making the lines when its mode is non-zero and updating them when it is 0.
 * The constructors build at once, while setters such as setCircle and setPoints only store values
 * that the next refreshGeometry draws. Line ends that were edited by hand are measured from the
 * existing host lines and kept. The filing methods call the base class first, and reader and
 * writer must agree on the order of the fields.
 */
#include "drawing/annotations/TsFwCtrline.h"

#include "app/TsFwAppl.h"

#include <kd/TsKdClDflts.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsRfGeom.h>
#include <kd/VPClipper.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/DbRef.h>

#include <algorithm>
#include <cmath>

FW_DEFINE_RUNTIME(TsFwCtrline, TsKdCtrline)
FW_DEFINE_DATABASE(TsFwBullsEyeCl, TsFwCtrline, "KV_FWCIRCTRLINE")
FW_DEFINE_DATABASE(TsFwLineCl, TsFwCtrline, "KV_FWLINCTRLINE")

namespace {

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool finite(const TsGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The version a reader compares: the drawing's for a file filer, else the module's.
TsFwVersion readVersion(TsDbDwgFiler* filer, const TsDbObject* object)
{
    // 255 lies above the versions 6 and 7 tested in dwgInFields, so a filer that is not a file
    // filer, such as undo, reads the full set of fields.
    if (filer->filerType() != TsDb::kFileFiler)
        return TsFwVersion(255, 0, 0, 0);
    return TsFwAppl::getDatabaseVersion(filer->database() ? filer->database() : object->database());
}

// The length of an existing host line, or -1 when it is no line, erased or of no length.
double lineLength(const TsDbObjectId& id)
{
    DbRef<TsDbLine> line(id, TsDb::kForRead);
    if (!line.isOpen())
        return -1;
    const double l = line->startPoint().distanceTo(line->endPoint());
    return l > 0 ? l : -1;
}

} // namespace

TsFwCtrline::TsFwCtrline() = default;

TsFwCtrline::TsFwCtrline(const TsDbObjectId& view, const TsFwFeatureId& id, const TsDbObjectId& bodyInstance,
                         int hidden)
    : TsKdCtrline(view, kType), mFeatureId(id), mBodyInstance(bodyInstance), mHidden(hidden)
{}

TsFwCtrline::~TsFwCtrline() = default;

void TsFwCtrline::setFeatureId(const TsFwFeatureId& id)
{
    assertWriteEnabled();
    mFeatureId = id;
}

void TsFwCtrline::setBodyInstanceRef(const TsDbObjectId& id)
{
    assertWriteEnabled();
    mBodyInstance = id;
}

void TsFwCtrline::setHidden(int hidden)
{
    assertWriteEnabled();
    mHidden = hidden;
}

void TsFwCtrline::setFeatureBased(int on)
{
    assertWriteEnabled();
    mFeatureBased = on;
}

// Takes ownership and destroys the reference held before. It is filed only while mFeatureBased is
// 0.
void TsFwCtrline::setGeomRef(std::unique_ptr<TsRfGeom> ref)
{
    assertWriteEnabled();
    mGeomRef = std::move(ref);
}

void TsFwCtrline::clearEntityRef(const TsDbObjectId& entity)
{
    // An erased centre line keeps its references to its lines.
    if (isErased())
        return;
    TsKdCtrline::clearEntityRef(entity);
}

// An excluded line is only suppressed: its geometry is not rebuilt until a refresh finds it no
// longer excluded, which first lifts the suppression. Mode 0 updates the existing lines, and the
// default properties passed along matter only for lines that have to be made anew.
int TsFwCtrline::refreshGeometry(int subView)
{
    assertWriteEnabled();
    if (isExcluded()) {
        hideSuppress(true);
        return 0;
    }
    if (isHideSuppressed())
        hideSuppress(false);
    const KlvxKdObjPropData none;
    return buildGeometry(0, subView, none);
}

Tsrn::ErrorStatus TsFwCtrline::subErase(bool erasing)
{
    const Tsrn::ErrorStatus es = TsKdCtrline::subErase(erasing);
    // The reference is told only after the base class has accepted the erase, and not when an
    // erase is undone.
    if (es == Tsrn::eOk && erasing && mGeomRef)
        mGeomRef->notifyErased();
    return es;
}

bool TsFwCtrline::viewScale(double& s, double& k) const
{
    const TsKdDwgView* view = tskdPeekView(getView());
    if (view == nullptr)
        return false;
    s = view->scale();
    // s scales model lengths to the sheet, while k is for sizes given by the defaults, such as
    // gaps, and is 1 when these do not follow the view. Without a view neither is set.
    k = TsKdClDflts::forView(view).getScaleWithView() ? s : 1.0;
    return true;
}

Tsrn::ErrorStatus TsFwCtrline::dwgOutFields(TsDbDwgFiler* filer) const
{
    TsKdCtrline::dwgOutFields(filer);
    mFeatureId.dwgOutFields(filer, 0);
    filer->writeBoolean(mHidden);
    filer->writeBoolean(mLengthsEdited);
    filer->writeSoftPointerId(mBodyInstance);
    filer->writeBoolean(mFeatureBased);
    if (mFeatureBased == 0) {
        // Only the undo stream carries the class name, so dwgInFields has to skip the string under
        // the same condition.
        if (filer->filerType() == TsDb::kUndoFiler)
            filer->writeString(mGeomRef ? "TsRfGeom" : "");
        if (mGeomRef)
            mGeomRef->write(filer);
        else
            filer->writeInt32(0);
    }
    return filer->filerStatus();
}

// Reads in the order of dwgOutFields. Values go into locals first, and members are set only once
// their group has been read without error: first the id, flags and body, then the feature flag
// with its reference. A failure in the second group leaves the first one set.
Tsrn::ErrorStatus TsFwCtrline::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsKdCtrline::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const TsFwVersion version = readVersion(filer, this);
    TsFwFeatureId id;
    if (id.dwgInFields(filer, version, 0) != Tsrn::eOk)
        return filer->filerStatus() != Tsrn::eOk ? filer->filerStatus() : Tsrn::eInvalidInput;
    std::int32_t hidden = 0, edited = 0, based = 1;
    filer->readBoolean(&hidden);
    filer->readBoolean(&edited);
    // The flag is present in older drawings and has to be read to keep the stream in step, but its
    // value is dropped.
    if (version < TsFwVersion(6, 0, 0, 0))
        edited = 0;
    TsDbSoftPointerId body;
    filer->readSoftPointerId(&body);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mFeatureId = id;
    mHidden = hidden;
    mLengthsEdited = edited;
    mBodyInstance = TsDbObjectId(body);
    // Older drawings end here, so mFeatureBased and mGeomRef keep the values they had.
    if (version < TsFwVersion(7, 0, 0, 0))
        return filer->filerStatus();
    filer->readBoolean(&based);
    std::unique_ptr<TsRfGeom> ref;
    if (based == 0) {
        std::string cls;
        if (filer->filerType() == TsDb::kUndoFiler)
            filer->readString(&cls);
        // The reference files its kind first and is made in its own class from it.
        const std::int64_t at = filer->tell();
        // A kind of 0 is what the writer files when there is no reference. Any other kind belongs
        // to the reference itself, so the filer goes back to before it and TsRfGeom::read sees the
        // whole record.
        std::int32_t kind = 0;
        filer->readInt32(&kind);
        if (filer->filerStatus() != Tsrn::eOk)
            return filer->filerStatus();
        if (kind != 0) {
            filer->seek(at);
            if (TsRfGeom::read(filer, ref) != Tsrn::eOk)
                return filer->filerStatus() != Tsrn::eOk ? filer->filerStatus() : Tsrn::eInvalidInput;
        }
    }
    mFeatureBased = based;
    mGeomRef = std::move(ref);
    return filer->filerStatus();
}

// ---- centre mark

TsFwBullsEyeCl::TsFwBullsEyeCl(const TsDbObjectId& view, const TsFwFeatureId& id, const TsDbObjectId& bodyInstance,
                               int hidden, const TsGeCircArc3d& circle, int fillet, int subView,
                               const KlvxKdObjPropData& props)
    : TsFwCtrline(view, id, bodyInstance, hidden), mCircle(circle), mFillet(fillet), mDrawnRadius(circle.radius())
{
    buildGeometry(1, subView, props);
}

void TsFwBullsEyeCl::setCircle(const TsGeCircArc3d& circle)
{
    assertWriteEnabled();
    mCircle = circle;
}

// Makes two crossing lines at the centre, slots 0 and 1, and for a mark that is no fillet four
// outer lines in slots 2 to 5. The slot numbers carry meaning: the code for edited lengths relies
// on them. Returns 0, or eInvalidInput before anything is drawn.
int TsFwBullsEyeCl::buildGeometry(int mode, int subView, const KlvxKdObjPropData& props)
{
    const bool create = mode != 0;
    const TsKdDwgView* view = tskdPeekView(getView());
    if (view == nullptr)
        return Tsrn::eInvalidInput;
    const TsKdClDflts& d = TsKdClDflts::forView(view);
    double radius = mCircle.radius();
    // Under a standard that is not Parametric, a refresh takes mDrawnRadius in place of the
    // circle's radius; a new mark takes the circle's own.
    if (!create) {
        KlvxCenterLineStd standard;
        if (TsKdStandard::getCenterLineStandard(database(), standard) && !standard.Parametric)
            radius = mDrawnRadius;
    }
    if (!finite(mCircle.center()) || !std::isfinite(radius) || radius < 0)
        return Tsrn::eInvalidInput;
    // On the sheet, where its sub-view shows it: the depth the view's mapping gives is dropped.
    TsGePoint3d c = view->wcsToSubviewPsdcs(mCircle.center(), subView);
    c.z = 0;
    TsGeVector3d x(1, 0, 0), y(0, 1, 0);
    // In an auxiliary view the cross turns with the view: an angle of pi/2 gives x = (0, 1, 0) and
    // y = (-1, 0, 0).
    if (const auto* aux = TsKdAuxView::cast(view)) {
        const double a = aux->angle();
        x = TsGeVector3d(std::cos(a), std::sin(a), 0);
        y = TsGeVector3d(-std::sin(a), std::cos(a), 0);
    }
    // The radius follows the view scale in any case, the mark, gap and overshoot only through k.
    // With radius 10, scale 0.5, k = 1, centre mark 4, gap 1 and overshoot 2, the cross reaches 2
    // from the centre and the outer lines run from 3 to 7.
    const double s = view->scale(), k = d.getScaleWithView() ? s : 1.0;
    const double m = d.getCentermark() * 0.5 * k, r = radius * s, g = d.getGap() * k;
    const double o = d.getOvershoot(2 * r) * k;
    std::vector<std::pair<TsGePoint3d, TsGePoint3d>> segments = {{c - x * m, c + x * m}, {c - y * m, c + y * m}};
    if (mFillet == 0) {
        segments.emplace_back(c - x * (o + r), c - x * (m + g));
        segments.emplace_back(c + x * (m + g), c + x * (o + r));
        segments.emplace_back(c - y * (o + r), c - y * (m + g));
        segments.emplace_back(c + y * (m + g), c + y * (o + r));
    }
    assertWriteEnabled();
    if (create) {
        for (std::size_t i = 0; i < segments.size(); ++i)
            makeTsrnEnt(static_cast<int>(i), segments[i].first, segments[i].second, props);
    } else {
        // Slots must exist for all segments before they are indexed below; a slot that is still
        // null gets a new line.
        growEntities(segments.size());
        for (std::size_t i = 0; i < segments.size(); ++i) {
            auto [a, b] = segments[i];
            if (lengthsEdited() && i >= 2) {
                // The outer end stays as far from the inner one as the line was long.
                const bool outward = i == 3 || i == 5;
                // Slots 3 and 5 run outwards from the centre, so their inner end is the first
                // point; in slots 2 and 4 it is the second. If a line from 3 to 7 was stretched to
                // length 6, it is redrawn from 3 to 9.
                const TsGePoint3d inner = outward ? a : b;
                const double len = lineLength(entities()[i]);
                if (len > 0) {
                    const TsGeVector3d dir = ((outward ? b : a) - inner).normal();
                    (outward ? b : a) = inner + dir * len;
                }
            }
            if (entities()[i].isNull())
                makeTsrnEnt(static_cast<int>(i), a, b, props);
            else
                updateTsrnEnts(entities()[i], a, b);
        }
    }
    mDrawnRadius = mCircle.radius();
    return 0;
}

Tsrn::ErrorStatus TsFwBullsEyeCl::dwgOutFields(TsDbDwgFiler* filer) const
{
    TsFwCtrline::dwgOutFields(filer);
    filer->writePoint3d(mCircle.center());
    filer->writeVector3d(mCircle.normal());
    filer->writeDouble(mCircle.radius());
    filer->writeBoolean(mFillet);
    filer->writeDouble(mDrawnRadius);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwBullsEyeCl::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwCtrline::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    TsGePoint3d centre;
    TsGeVector3d normal;
    double radius = 0, drawn = 0;
    std::int32_t fillet = 0;
    filer->readPoint3d(&centre);
    filer->readVector3d(&normal);
    filer->readDouble(&radius);
    filer->readBoolean(&fillet);
    filer->readDouble(&drawn);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // A damaged circle is kept as a zero one; the next update remakes or erases the mark.
    const bool sound = finite(centre) && finite(normal) && normal.length() > 1e-12 && std::isfinite(radius) &&
                       radius >= 0 && radius < 1e12;
    // The normal is checked for length first because it is made a unit vector here.
    mCircle = sound ? TsGeCircArc3d(centre, normal.normal(), radius) : TsGeCircArc3d();
    mFillet = fillet;
    mDrawnRadius = std::isfinite(drawn) && drawn >= 0 ? drawn : 0;
    return Tsrn::eOk;
}

// ---- axis line

TsFwLineCl::TsFwLineCl(const TsDbObjectId& view, const TsFwFeatureId& id, const TsDbObjectId& bodyInstance, int hidden,
                       const TsGePoint3d& start, const TsGePoint3d& end, int subView, const KlvxKdObjPropData& props)
    : TsFwCtrline(view, id, bodyInstance, hidden), mStart(start), mEnd(end)
{
    buildGeometry(1, subView, props);
}

void TsFwLineCl::setPoints(const TsGePoint3d& start, const TsGePoint3d& end)
{
    assertWriteEnabled();
    mStart = start;
    mEnd = end;
}

// Works in the paper coordinates of the unbroken view: finds the midpoint M, the direction and the
// extents e0 and e1 along it, clips there, and only then shifts the result to where the sub-view
// lies. Returns 0, or eInvalidInput when there is no view or nothing that can be drawn as a line.
int TsFwLineCl::buildGeometry(int mode, int subView, const KlvxKdObjPropData& props)
{
    const bool create = mode != 0;
    // A refresh needs the host line in slot 0 and does nothing without it.
    if (!create && (entities().empty() || entities()[0].isNull()))
        return 0;
    const TsKdDwgView* view = tskdPeekView(getView());
    if (view == nullptr || !finite(mStart) || !finite(mEnd))
        return Tsrn::eInvalidInput;
    const TsKdClDflts& d = TsKdClDflts::forView(view);
    const TsGeVector3d v = mEnd - mStart;
    const double L = v.length();
    if (!(L > 0))
        return Tsrn::eInvalidInput;
    TsGePoint3d M = view->modelToPaper(mStart + v * 0.5);
    M.z = 0;
    // A view of several sub-views (a broken view) moves the line with the one it lies in.
    if (subView < 0 && view->numSubviews() > 1) {
        // Takes the first sub-view in which the line shows, without its overshoot. The ends are
        // computed anew each time round because clipLine may move them.
        for (int i = 0; i < view->numSubviews() && subView < 0; ++i) {
            TsGePoint3d a = M - view->modelToPaper(v) * 0.5, b = M + view->modelToPaper(v) * 0.5;
            a.z = b.z = 0;
            if (VPClipper::clipLine(a, b, i))
                subView = i;
        }
    }
    // How far the sub-view is displaced from the unbroken view, measured at the midpoint: if that
    // maps to (50, 20) in the view and (40, 20) in the sub-view, the shift is (-10, 0).
    TsGeVector3d shift = view->wcsToSubviewPsdcs(mStart + v * 0.5, subView) - view->modelToPaper(mStart + v * 0.5);
    shift.z = 0;
    TsGeVector3d dir = view->modelToPaper(v.normal());
    dir.z = 0;
    // A line along the viewing direction shrinks to a point on the sheet and has no direction to
    // draw.
    if (dir.length() < 1e-12)
        return Tsrn::eInvalidInput;
    dir = dir.normal();
    const double s = view->scale(), k = d.getScaleWithView() ? s : 1.0;
    const double ov = d.getOvershoot(L);
    // Signed distances from M: with length 40, scale 0.5, overshoot 3 and k = 1, they are -13 and
    // 13.
    double e0 = -(L * 0.5 * s + ov * k), e1 = L * 0.5 * s + ov * k;
    if (lengthsEdited() && !entities().empty()) {
        DbRef<TsDbLine> line(entities()[0], TsDb::kForRead);
        if (line.isOpen()) {
            // The point of the line closest to the midpoint.
            const TsGePoint3d a = line->startPoint() - shift, b = line->endPoint() - shift;
            // The shift was taken off above, so a, b and M share one frame. P splits the edited
            // line in two, and each part's length becomes an extent, so uneven ends survive: 15 on
            // one side and 13 on the other give -15 and 13. The clamp keeps P on the line when M
            // lies beyond an end.
            const TsGeVector3d ab = b - a;
            const double t = ab.length() > 0 ? (M - a).dotProduct(ab) / ab.dotProduct(ab) : 0.0;
            const TsGePoint3d P = a + ab * std::clamp(t, 0.0, 1.0);
            e0 = -a.distanceTo(P);
            e1 = b.distanceTo(P);
        }
    }
    setExtents(e0, e1);
    // A line with edited lengths stays one piece even in a broken view, and is not clipped below
    // either.
    if (!lengthsEdited() && view->numSubviews() > 1)
        return buildPieces(*view, M + dir * e0, M + dir * e1, create, props);
    TsGePoint3d p1 = M + dir * e0, p2 = M + dir * e1;
    bool visible = true;
    if (!lengthsEdited())
        visible = VPClipper::clipLine(p1, p2, subView);
    p1 = p1 + shift, p2 = p2 + shift;
    // The line is made even when it falls outside the sub-view, and then hidden, because later
    // refreshes need slot 0 filled.
    if (create) {
        makeTsrnEnt(0, p1, p2, props);
        if (!visible)
            setVisibility(false);
    } else if (visible) {
        updateTsrnEnts(entities()[0], p1, p2);
    } else {
        // The host line keeps its old ends while it is hidden.
        setVisibility(false);
    }
    return 0;
}

int TsFwLineCl::buildPieces(const TsKdDwgView& view, const TsGePoint3d& p1, const TsGePoint3d& p2, bool create,
                            const KlvxKdObjPropData& props)
{
    // One host line for each sub-view the line passes through, moved with it.
    const TsGePoint3d mid = mStart + (mEnd - mStart) * 0.5;
    std::vector<std::pair<TsGePoint3d, TsGePoint3d>> pieces;
    for (int i = 0; i < view.numSubviews(); ++i) {
        // Each sub-view clips its own copy of the full line; pieces shorter than 1e-9 are dropped.
        TsGePoint3d a = p1, b = p2;
        if (!VPClipper::clipLine(a, b, i) || a.distanceTo(b) < 1e-9)
            continue;
        TsGeVector3d shift = view.wcsToSubviewPsdcs(mid, i) - view.modelToPaper(mid);
        shift.z = 0;
        pieces.emplace_back(a + shift, b + shift);
    }
    // Slots may be null, so existing lines are matched to pieces by their place in this list, not
    // by slot number.
    std::vector<std::size_t> live;
    for (std::size_t i = 0; i < entities().size(); ++i)
        if (!entities()[i].isNull())
            live.push_back(i);
    // No sub-view shows the line. A new one still gets a host line over its full length to fill
    // slot 0, and is then hidden.
    if (pieces.empty()) {
        if (create)
            makeTsrnEnt(0, p1, p2, props);
        setVisibility(false);
        return 0;
    }
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (k < live.size())
            updateTsrnEnts(entities()[live[k]], pieces[k].first, pieces[k].second);
        else
            makeTsrnEnt(static_cast<int>(k), pieces[k].first, pieces[k].second, props);
    }
    // Lines of sub-views the line no longer reaches go.
    for (std::size_t k = pieces.size(); k < live.size(); ++k) {
        // There is at least one piece here, so k starts at 1 or more and the first live line is
        // never erased.
        DbRef<TsDbLine> extra(entities()[live[k]], TsDb::kForWrite);
        if (extra.isOpen())
            extra->erase();
        clearEntity(live[k]);
    }
    return 0;
}

Tsrn::ErrorStatus TsFwLineCl::dwgOutFields(TsDbDwgFiler* filer) const
{
    TsFwCtrline::dwgOutFields(filer);
    filer->writePoint3d(mStart);
    filer->writePoint3d(mEnd);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwLineCl::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwCtrline::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    TsGePoint3d a, b;
    filer->readPoint3d(&a);
    filer->readPoint3d(&b);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // A point that is not finite becomes the origin. If both do, the line has no length and
    // buildGeometry refuses it.
    mStart = finite(a) ? a : TsGePoint3d();
    mEnd = finite(b) ? b : TsGePoint3d();
    return Tsrn::eOk;
}
