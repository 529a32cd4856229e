#include "drawing/annotations/FwViewCenterLines.h"

#include "acisutil/FwKernelBulletin.h"
#include "drawing/annotations/CenterLineCollector.h"
#include "drawing/annotations/CtrlineHelper.h"
#include "drawing/annotations/CtrlineRules.h"
#include "drawing/annotations/FwInstanceBuckets.h"
#include "drawing/annotations/TsFwCtrline.h"
#include "drawing/annotations/tskdFeatUtil.h"
#include "feature/FwObjectRead.h"
#include "feature/TsFwFeature.h"
#include "feature/hole/TsFwHoleFeat.h"
#include "part/TsFwBase.h"
#include "part/TsFwPart.h"

#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <kd/TsKdClDflts.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsKdService.h>
#include <kd/VPClipper.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeDGrNode.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace FwDrawing {
namespace {

constexpr double kResabs = 1e-6;
constexpr double kResfit = 1e-3;
// Views last updated before this schema made their centre lines before they were
// keyed as now: an annotation no candidate matches is handed to a new one at its place.
constexpr int kKeyedSchema = 85;

TsGePoint3d pt(const position& p) { return TsGePoint3d(p.x(), p.y(), p.z()); }
TsGeVector3d vec(const vector& v) { return TsGeVector3d(v.x(), v.y(), v.z()); }

// A face's base circle: the cone's base, or a torus's spine circle.
struct BaseCircle {
    TsGePoint3d centre;
    TsGeVector3d normal, major;
    double ratio = 1;
};

bool baseCircle(FACE* face, const TsGeMatrix3d& T, BaseCircle& out)
{
    const SURFACE* s = face != nullptr ? face->geometry() : nullptr;
    if (s == nullptr)
        return false;
    const surface& eq = s->equation();
    if (eq.type() == cone_type) {
        const auto& c = static_cast<const cone&>(eq);
        out = {pt(c.base.centre), vec(c.base.normal), vec(c.base.major_axis), c.base.radius_ratio};
    } else if (eq.type() == torus_type) {
        const auto& t = static_cast<const torus&>(eq);
        out = {pt(t.centre), vec(t.normal), vec(t.uv_oridir) * t.major_radius, 1.0};
    } else {
        return false;
    }
    out.centre = T * out.centre;
    out.normal = (T * out.normal).normal();
    out.major = T * out.major;
    return std::fabs(out.ratio - 1) <= kResfit && out.normal.length() > 0 && out.major.length() > 0;
}

// The range along the axis (from `origin`) of the start vertices of the face's edges.
bool axialExtent(FACE* face, const TsGePoint3d& origin, const TsGeVector3d& axis, const TsGeMatrix3d& T, double& lo,
                 double& hi)
{
    lo = 999999, hi = -999999;
    bool any = false;
    for (LOOP* loop = face->loop(); loop != nullptr; loop = loop->next()) {
        COEDGE* first = loop->start();
        for (COEDGE* c = first; c != nullptr;) {
            if (EDGE* e = c->edge()) {
                const double x = (T * pt(e->start_pos()) - origin).dotProduct(axis);
                lo = std::min(lo, x), hi = std::max(hi, x);
                any = true;
            }
            c = c->next();
            if (c == first)
                break;
        }
    }
    if (!any) {
        const surface& eq = face->geometry()->equation();
        if (eq.type() != torus_type)
            return false;
        const double r = static_cast<const torus&>(eq).minor_radius;
        lo = -r, hi = r;
    }
    return hi - lo >= kResabs;
}

// The hidden-line mode as the pass reads it: 2 when the view asks for no centre
// lines of hidden edges, 0 when it draws hidden curves (their centre lines shown
// with them), 1 otherwise (centre lines of hidden edges hidden).
int hiddenMode(const TsKdDwgView& view)
{
    if (view.hiddenLineMode() == 2)
        return 2;
    return view.showsHiddenLines() && !view.suppressHiddenLines() ? 0 : 1;
}

// Everything one pass makes, freed at its end.
struct Pass {
    explicit Pass(TsKdDwgView& v) : view(v), circles(v), axes(v) {}
    TsKdDwgView& view;
    CenterLineCollector circles;
    CenterLineAxisCollector axes;
    std::vector<std::unique_ptr<CtrlineSource>> sources;
    std::vector<std::unique_ptr<CtrlineHelperBase>> candidates;
    std::map<std::intptr_t, std::vector<CtrlineHelperBase*>> byKey;
    std::vector<std::intptr_t> keyOrder;
    std::vector<TsDbObjectId> eraseList;
    // Candidates of the existing centre lines of host solids.
    std::vector<CtrlineHelperBase*> hostSolid;
    // Candidates of the existing centre lines of parts, and the new candidates.
    std::vector<CtrlineHelperBase*> fromExisting, fresh;

    CtrlineSource* keep(std::unique_ptr<CtrlineSource> s)
    {
        sources.push_back(std::move(s));
        return sources.back().get();
    }
    template <class H>
    H* keep(std::unique_ptr<H> h)
    {
        H* raw = h.get();
        candidates.push_back(std::move(h));
        return raw;
    }
    void file(CtrlineHelperBase* h)
    {
        const std::intptr_t key = h->source->keyValue();
        auto [it, made] = byKey.try_emplace(key);
        if (made)
            keyOrder.push_back(key);
        byInstance[{key, tskdFeatUtil::firstArrayInstance(h->source->featureId())}].emplace_back(it->second.size(), h);
        it->second.push_back(h);
    }
    // The first candidate of the source's key for the same feature id and body
    // instance, of the kind asked for; a face's search passes over the person's own.
    CtrlineHelperBase* find(const CtrlineSource& s, const TsDbObjectId& body, bool axis, bool forFace = true) const
    {
        if (!s.hasTarget())
            return nullptr;
        const auto it = byKey.find(s.keyValue());
        if (it == byKey.end())
            return nullptr;
        const TsFwFeatureId id = s.featureId();
        const auto fits = [&](const CtrlineHelperBase* h) {
            return h->isAxis() == axis && h->bodyInstance == body && h->source->featureId() == id &&
                   !(forFace && h->user);
        };
        // An instance of an array equals only ids of that instance or of instance 0:
        // the two lists of those, not all instances (10^4 holes of one array would
        // otherwise be matched pairwise).
        if (const long instance = tskdFeatUtil::firstArrayInstance(id); instance != 0)
            return FwDrawing::firstFitOfInstance<CtrlineHelperBase>(byInstance, s.keyValue(), instance, fits);
        for (CtrlineHelperBase* h : it->second)
            if (fits(h))
                return h;
        return nullptr;
    }
    // The candidates of each key by the instance of their first array link, with their
    // places in the key's list.
    std::map<std::pair<std::intptr_t, long>, std::vector<std::pair<std::size_t, CtrlineHelperBase*>>> byInstance;
};

// The source of a face: its feature for a part's face (all faces of a counterbore
// or countersink hole share one), the face itself otherwise.
std::unique_ptr<CtrlineSource> makeSource(FACE* face, bool isPart)
{
    if (!isPart)
        return std::make_unique<CtrlineFaceSource>(face);
    TsFwFeatureId id;
    id.initFromFace(face);
    if (id.leafFeature().isNull())
        return nullptr;
    DbRef<TsFwFeature> feature(id.leafFeature().id(), TsDb::kForRead);
    if (!feature.isOpen())
        return nullptr;
    if (const auto* hole = TsFwHoleFeat::cast(feature.get());
        hole != nullptr && (hole->getHoleType() == TsFwHoleFeat::kCounterbore ||
                            hole->getHoleType() == TsFwHoleFeat::kCountersink))
        id.surfaceId(0);
    return std::make_unique<CtrlineFeatureSource>(id);
}

// Phase 1: a candidate for each existing centre line of the view.
void existingAnnotations(Pass& pass)
{
    for (const TsDbObjectId& id : tskdGetAllAnnotations(pass.view.objectId(), TsFwCtrline::desc())) {
        DbRef<TsFwCtrline> cl(id, TsDb::kForRead);
        if (!cl.isOpen())
            continue;
        const TsDbObjectId body = cl->bodyInstanceRef();
        std::unique_ptr<CtrlineSource> source;
        if (cl->featureBased()) {
            const TsDbObjectId feature = cl->featureId().leafFeature().id();
            DbRef<TsFwFeature> f(feature, TsDb::kForRead);
            if (!f.isOpen()) {
                pass.eraseList.push_back(id);
                continue;
            }
            if (f->isFlagBitOn(TsFwDepNode::kExcluded)) {
                f.release();
                cl.open(TsDb::kForWrite);
                if (cl.isOpen())
                    cl->setVisibility(false);
                continue;
            }
            source = std::make_unique<CtrlineFeatureSource>(cl->featureId());
        } else {
            source = std::make_unique<CtrlineFaceSource>(nullptr);
        }
        // The body it was made for is gone: it can never be matched again.
        if (body.isNull() || body.isErased()) {
            pass.eraseList.push_back(id);
            continue;
        }
        CtrlineSource* s = pass.keep(std::move(source));
        CtrlineHelperBase* h = nullptr;
        if (const auto* line = TsFwLineCl::cast(cl.get())) {
            const TsGeVector3d v = line->endPoint() - line->startPoint();
            if (!(v.length() > kResabs)) {
                pass.eraseList.push_back(id);
                continue;
            }
            auto* a = pass.keep(std::make_unique<LineClHelper>(s, body, false, false, false, line->startPoint(),
                                                               v.normal(), 0.0, v.length()));
            if (!s->isFeatureKey())
                pass.axes.addAxis(a);
            h = a;
        } else {
            // A part's mark keeps its circle too: a candidate matched later takes the
            // face's circle, and an old view's unmatched one is found by its place.
            const auto* mark = TsFwBullsEyeCl::cast(cl.get());
            const TsGeCircArc3d circle = mark == nullptr ? TsGeCircArc3d() : mark->circle();
            auto* c = pass.keep(std::make_unique<BullsEyeClHelper>(s, body, false, false, false, circle, false));
            if (!s->isFeatureKey())
                pass.circles.addArcCenter(c);
            h = c;
        }
        h->centerLine = id;
        if (s->isFeatureKey()) {
            pass.file(h);
            pass.fromExisting.push_back(h);
        } else
            pass.hostSolid.push_back(h);
    }
}

// The centre lines the person drew for the parts the view shows (not only by
// hidden curves), numbered per part from 0: the part's base feature with that
// surface number names each. They are matched before the faces, and the faces'
// search passes over them, so a face of the base feature with the same number
// takes none of them over.
void customCenterLines(Pass& pass, const std::vector<TsKdViewEntity*>& entities)
{
    const std::vector<TsKdCustomCenterline>& all = pass.view.customCenterlines();
    if (all.empty())
        return;
    std::set<TsDbObjectId> shown;
    for (const TsKdViewEntity* e : entities)
        if (!e->isHidden() && !e->sourceSubentPath().objectIds().empty())
            shown.insert(e->sourceSubentPath().objectIds().back());
    std::map<TsDbObjectId, long> numbers;
    for (const TsKdCustomCenterline& c : all) {
        const long number = numbers[c.body]++;
        if (shown.count(c.body) == 0 || !c.isValid())
            continue;
        TsDbObjectId base;
        {
            FwObjectRead<TsFwPart> part(c.body);
            if (!part || part->base().isNull())
                continue;
            base = part->base().id();
        }
        const TsFwFeatureId id(TsFwParentFeatureIdList(), DbRef__TsFwFeature(base), number);
        CtrlineSource* source = pass.keep(std::unique_ptr<CtrlineSource>(std::make_unique<CtrlineFeatureSource>(id)));
        const bool axis = c.kind == TsKdCustomCenterline::kLineSeg;
        CtrlineHelperBase* h = pass.find(*source, c.body, axis, false);
        if (h != nullptr && h->matched)
            continue;
        const bool made = h == nullptr;
        if (axis) {
            const TsGeVector3d v = c.end - c.start;
            auto* a = static_cast<LineClHelper*>(h);
            if (a == nullptr)
                a = pass.keep(std::make_unique<LineClHelper>(source, c.body, true, false, false, c.start, v.normal(),
                                                             0.0, v.length()));
            a->centre = c.start, a->normal = v.normal(), a->start = 0, a->end = v.length();
            pass.axes.addAxis(a);
            h = a;
        } else {
            const TsGeCircArc3d arc(c.start, c.normal.normal(), c.radius);
            auto* m = static_cast<BullsEyeClHelper*>(h);
            if (m == nullptr)
                m = pass.keep(std::make_unique<BullsEyeClHelper>(source, c.body, true, false, false, arc, false));
            m->arc = arc;
            pass.circles.addArcCenter(m);
            h = m;
        }
        h->matched = true, h->excluded = false, h->hidden = false, h->user = true;
        if (made)
            pass.file(h);
    }
}

// Phase 2: candidates from the faces the view's curves come from.
void viewEntities(Pass& pass, int featureKinds)
{
    TsKdDwgView& view = pass.view;
    const TsKdClDflts& dflts = TsKdClDflts::forView(&view);
    const int projection = dflts.getProjection();
    const int H = hiddenMode(view), K = view.displayKind();
    const TsGeVector3d z = view.getZDirection().normal();
    std::vector<TsKdViewEntity*> entities;
    view.getDisplay()->getViewEntities(entities);
    customCenterLines(pass, entities);
    for (const TsKdViewEntity* e : entities) {
        const std::vector<TsDbObjectId>& ids = e->sourceSubentPath().objectIds();
        if (ids.empty())
            continue;
        const TsDbObjectId object = ids.back();
        const bool isPart = TsFwPart::cast(tsmePeekObject(object)) != nullptr;
        ENTITY* k = e->sourceEntity();
        std::vector<FACE*> faces;
        if (auto* edge = dynamic_cast<EDGE*>(k); edge != nullptr && edge->geometry() != nullptr && edge->coedge()) {
            FACE *f1 = nullptr, *f2 = nullptr;
            edge_manifold_faces(edge, f1, f2);
            for (FACE* f : {f1, f2})
                if (f != nullptr)
                    faces.push_back(f);
        } else if (auto* face = dynamic_cast<FACE*>(k); face != nullptr && (projection & TsKdClDflts::kSideOn)) {
            faces.push_back(face);
        }
        if (faces.empty())
            continue;
        TsGeMatrix3d T;
        for (std::size_t i = 0; i + 1 < ids.size(); ++i)
            if (const auto* ref = TsDbBlockReference::cast(tsmePeekObject(ids[i])))
                T = T * ref->blockTransform();
        const bool circleEdge = dynamic_cast<const TsKdViewEdgeCircle*>(e) != nullptr;
        for (FACE* face : faces) {
            BaseCircle B;
            if (!baseCircle(face, T, B))
                continue;
            const double d = std::fabs(z.dotProduct(B.normal));
            const bool endOn = d > 1 - kResabs;
            if (endOn) {
                if ((projection & TsKdClDflts::kEndOn) == 0)
                    continue;
            } else if (d < kResabs) {
                if ((projection & TsKdClDflts::kSideOn) == 0 || ((H != 0 || K == 1 || K == 2) && circleEdge))
                    continue;
            } else {
                continue; // an oblique axis
            }
            std::unique_ptr<CtrlineSource> made = makeSource(face, isPart);
            if (made == nullptr)
                continue;
            const bool excluded = made->skipFace(featureKinds, face);
            CtrlineSource* source = pass.keep(std::move(made));
            CtrlineHelperBase* existing = pass.find(*source, object, !endOn);
            const bool hidden = e->isHidden();
            if (endOn) {
                double radius = B.major.length();
                if (const auto* c = dynamic_cast<const TsKdViewEdgeCircle*>(e))
                    radius = c->radius();
                else if (const auto* a = dynamic_cast<const TsKdViewEdgeArc*>(e))
                    radius = a->radius();
                const TsGeCircArc3d circle(B.centre, B.normal, radius);
                auto* old = static_cast<BullsEyeClHelper*>(existing);
                if (old != nullptr && !old->matched) {
                    old->arc = circle;
                    old->excluded = excluded;
                    old->hidden = hidden;
                    old->matched = true;
                    pass.circles.addArcCenter(old);
                } else if (old != nullptr) {
                    if (!hidden && old->arc.radius() < radius) {
                        old->arc = circle;
                        old->hidden = false;
                    }
                } else if (!excluded && !(hidden && H == 2)) {
                    auto* h = pass.keep(std::make_unique<BullsEyeClHelper>(source, object, true, false, hidden, circle,
                                                                           source->isFillet()));
                    pass.file(h);
                    pass.fresh.push_back(h);
                    pass.circles.addArcCenter(h);
                }
            } else {
                double lo = 0, hi = 0;
                if (!axialExtent(face, B.centre, B.normal, T, lo, hi))
                    continue;
                auto* old = static_cast<LineClHelper*>(existing);
                if (old != nullptr && old->matched) {
                    // The face's ends measured along the candidate's own axis.
                    const TsGeVector3d n = old->normal.normal();
                    const double a = (B.centre + B.normal * lo - old->centre).dotProduct(n);
                    const double b = (B.centre + B.normal * hi - old->centre).dotProduct(n);
                    old->start = std::min({old->start, a, b});
                    old->end = std::max({old->end, a, b});
                } else if (old != nullptr) {
                    old->centre = B.centre;
                    old->normal = B.normal;
                    old->start = lo, old->end = hi;
                    old->excluded = excluded;
                    old->hidden = hidden;
                    old->matched = true;
                    pass.axes.addAxis(old);
                } else if (!excluded && !(hidden && H == 2)) {
                    auto* h = pass.keep(
                        std::make_unique<LineClHelper>(source, object, true, false, hidden, B.centre, B.normal, lo, hi));
                    pass.file(h);
                    pass.fresh.push_back(h);
                    pass.axes.addAxis(h);
                }
            }
        }
    }
}

// A view last updated before centre lines were keyed as now: each of its part
// centre lines that no candidate matched goes to the first new candidate at the
// same place on the sheet, taking that candidate's feature and body instance.
void migrateOldView(Pass& pass)
{
    if (pass.view.getLastUpdateSchema() >= kKeyedSchema)
        return;
    for (CtrlineHelperBase* old : pass.fromExisting) {
        if (old->matched || old->centerLine.isNull())
            continue;
        for (CtrlineHelperBase* h : pass.fresh) {
            if (!h->centerLine.isNull() || !h->source->isFeatureKey() || !old->isSame(pass.view, *h))
                continue;
            DbRef<TsFwCtrline> cl(old->centerLine, TsDb::kForWrite);
            if (!cl.isOpen())
                break;
            cl->setFeatureId(h->source->featureId());
            cl->setBodyInstanceRef(h->bodyInstance);
            h->centerLine = old->centerLine;
            // Handed over: nothing is made or erased for the old candidate.
            old->centerLine = TsDbObjectId();
            old->merged = true;
            break;
        }
    }
}

// Phase 3: annotations made, updated, hidden or erased.
void annotations(Pass& pass)
{
    if (pass.byKey.empty())
        return;
    KlvxKdObjPropData props;
    TsKdService::service()->getObjectProperties(5, props);
    const int H = hiddenMode(pass.view);
    outcome result;
    FwAcisUtil::FwKernelBulletin bulletin(result, 1);
    VPClipper::init(&pass.view);
    for (std::intptr_t key : pass.keyOrder)
        for (CtrlineHelperBase* h : pass.byKey[key]) {
            bool hide = h->hidden && H != 0;
            if (h->centerLine.isNull()) {
                if (!h->merged)
                    h->createAnnotation(pass.view.objectId(), hide, props);
            } else {
                if (h->merged)
                    hide = true;
                h->updateAnnotation(hide);
            }
        }
    VPClipper::terminate();
}

} // namespace

void createViewCenterLines(TsKdDwgView& view, int featureKinds)
{
    installCenterLineRules();
    TsKdCtrlineReactor::setBlockNotifications(1);
    Pass pass(view);
    existingAnnotations(pass);
    viewEntities(pass, featureKinds);
    migrateOldView(pass);
    pass.axes.run();
    pass.circles.run();
    // A host solid's centre line is found again only by a new one at its place on
    // the sheet; one that none took over marks a face that is gone.
    for (CtrlineHelperBase* h : pass.hostSolid)
        if (!h->merged && !h->centerLine.isNull() && !h->centerLine.isErased())
            pass.eraseList.push_back(h->centerLine);
    annotations(pass);
    for (const TsDbObjectId& id : pass.eraseList) {
        DbRef<TsDbObject> a(id, TsDb::kForWrite);
        if (a.isOpen())
            a->erase();
    }
}

} // namespace FwDrawing
