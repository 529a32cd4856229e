// The side-view thread lines: two lines at the thread's major radius traced along
// the axis through the part's body, so that only what lies in material is drawn,
// cut at the thread's end, with an end line joining them; an external cosmetic
// thread's lines are drawn directly.
#include "drawing/annotations/TsFwTapHoleDisp.h"
#include "drawing/annotations/tskdFeatUtil.h"
#include "feature/FwObjectRead.h"
#include "feature/hole/FeaturePointSource.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/api_point_tol.h>
#include <gkr/box.h>
#include <gkr/topology.h>
#include <kd/TsKdClDflts.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsKdViews.h>
#include <kd/VPClipper.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbModelerEntity.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeDGrNode.h>
#include <tsrn/TsUtil.h>

#include <cmath>

namespace {
constexpr double kResabs = 1e-6;
constexpr double kResfit = 1e-3;
// The run-out's slope: a 25 degree vanishing end (1 / tan 25 degrees).
constexpr double kRunOut = 2.1445421402530562;

TsGePoint3d pt(const position& p) { return TsGePoint3d(p.x(), p.y(), p.z()); }
position pos(const TsGePoint3d& p) { return position(p.x, p.y, p.z); }

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

BODY* bodyOf(const TsDbObjectId& id)
{
    const auto* m = dynamic_cast<const TsDbModelerEntity*>(tsmePeekObject(id));
    return m != nullptr ? dynamic_cast<BODY*>(m->body()) : nullptr;
}
} // namespace

// One update's trace of the two thread lines.
struct ThreadTrace {
    TsFwTapHoleLineDisp& a;
    const TsGeMatrix3d& M1;
    BODY* body = nullptr;
    BODY* cut = nullptr; // the sectioned view's cut copy (model space)
    TsGeVector3d axis;
    double S = 0;
    std::size_t counter = 0;

    // The trace's result for one line: where it ended and on which face.
    struct Line {
        bool placed = false;
        TsGePoint3d end;
        ENTITY* endFace = nullptr;
        std::size_t entities = 0; // entities the line placed
    };

    bool inside(const TsGePoint3d& p, point_containment& c) const
    {
        return api_point_in_body(pos(p), body, c).ok();
    }

    // The hidden state of a segment: in a plain view a thread line in material lies
    // behind the part's surface; in a sectioned view the cut copy tells (on a cut
    // face: visible; in material: hidden; cut away: 1 for "not drawn").
    int segmentState(const TsGePoint3d& mid) const
    {
        if (cut == nullptr)
            return 1;
        point_containment c = point_unknown;
        if (!api_point_in_body(pos(M1 * mid), cut, 0.01, c).ok() || c == point_unknown)
            return a.hidden() ? 1 : 0;
        return c == point_boundary ? 0 : c == point_inside ? 1 : 2;
    }

    Line trace(const TsGePoint3d& Q, const TsGePoint3d& minor, std::int32_t bit)
    {
        Line out;
        const std::size_t before = counter;
        const box b = get_body_box(body);
        const double diag = (pt(b.high()) - pt(b.low())).length();
        std::vector<ray_hit> hits;
        if (!api_ray_test_body(pos(Q), unit_vector(axis.x, axis.y, axis.z), kResabs, 0, body, hits).ok()) {
            tsutPrintf("\nTapped hole annotation failed - ray trace problem.\n");
            return out;
        }
        std::vector<ray_hit> along;
        for (const ray_hit& h : hits)
            if (h.param >= -kResabs && h.param <= 10 * diag)
                along.push_back(h);
        if (along.empty())
            return out;
        const auto dist = [&](const TsGePoint3d& p) { return (p - Q).dotProduct(axis); };
        point_containment c = point_unknown;
        if (!inside(Q, c))
            return out;
        // From Q when it lies in material, else from the first intersection (Q itself
        // when it lies on the surface) to the second.
        std::size_t next = 0;
        TsGePoint3d s, e;
        if (c == point_inside) {
            s = Q, e = pt(along[0].pos), next = 1;
        } else {
            if (along.size() < 2)
                return out;
            s = pt(along[0].pos), e = pt(along[1].pos), next = 2;
        }
        while (true) {
            point_containment mc = point_unknown;
            if (!inside(s + (e - s) * 0.5, mc))
                break;
            if (mc == point_outside) {
                // A gap: go on from its end to the following intersection.
                if (next >= along.size())
                    break;
                s = e, e = pt(along[next++].pos);
                continue;
            }
            if (dist(s) >= S - kResabs)
                break;
            bool cutAtEnd = false;
            if (dist(e) >= S) {
                e = Q + axis * S;
                cutAtEnd = true;
            }
            const int state = segmentState(s + (e - s) * 0.5);
            if (state == 2) {
                // Cut away: the entity standing at the counter is hidden and the line ends.
                if (counter < a.mEntities.size())
                    a.hideFrom(counter, counter + 1), ++counter;
                break;
            }
            const bool hidden = state == 1;
            if (hidden)
                a.mHiddenBits |= bit;
            else
                a.mHiddenBits &= ~bit;
            if (a.placeThreadLine(s, e, hidden, M1, counter).isNull())
                break;
            out.placed = true;
            out.end = e;
            out.endFace = nullptr;
            if (!cutAtEnd)
                for (const ray_hit& h : along)
                    if (pt(h.pos).distanceTo(e) <= kResabs * 10)
                        out.endFace = h.entity;
            if (cutAtEnd) {
                if (a.mDisplayVanish) {
                    const TsGePoint3d G = minor + axis * S;
                    TsGePoint3d X = G + axis * ((e - G).length() * kRunOut);
                    if ((X - minor).length() > 0.95 * a.mThreadFaceLength)
                        X = minor + axis * (0.95 * a.mThreadFaceLength);
                    if ((X - minor).length() > S)
                        a.placeThreadLine(e, X, hidden, M1, counter);
                }
                break;
            }
            if (next >= along.size())
                break;
            s = e, e = pt(along[next++].pos);
        }
        out.entities = counter - before;
        return out;
    }
};

TsDbObjectId TsFwTapHoleLineDisp::placeThreadLine(const TsGePoint3d& start, const TsGePoint3d& end, bool hidden,
                                                  const TsGeMatrix3d& occurrence, std::size_t& counter)
{
    const TsKdDwgView* view = tskdPeekView(getView());
    if (view == nullptr)
        return {};
    const TsGePoint3d ms = occurrence * start, me = occurrence * end;
    TsGePoint3d a = view->modelToPaper(ms), b = view->modelToPaper(me);
    a.z = 0, b.z = 0;
    if (!finite(a) || !finite(b))
        return {};
    const bool show = !(hidden && viewSuppressesHidden(view));
    // One piece for each sub-view the line passes through (a broken view), clipped to
    // it and moved with it; a view of one sub-view clips against all its viewports.
    struct Piece {
        TsGePoint3d a, b;
    };
    std::vector<Piece> pieces;
    const int subviews = view->numSubviews();
    if (subviews > 1) {
        const TsGePoint3d mid = ms + (me - ms) * 0.5;
        for (int i = 0; i < subviews; ++i) {
            TsGePoint3d pa = a, pb = b;
            if (!VPClipper::clipLine(pa, pb, i) || pa.distanceTo(pb) < 1e-9)
                continue;
            TsGeVector3d shift = view->wcsToSubviewPsdcs(mid, i) - view->modelToPaper(mid);
            shift.z = 0;
            pieces.push_back({pa + shift, pb + shift});
        }
    } else if (VPClipper::clipLine(a, b, -1)) {
        pieces.push_back({a, b});
    }
    if (pieces.empty()) {
        // Not seen: the slot standing here is hidden and kept for a later update.
        if (counter < mEntities.size()) {
            const TsDbObjectId id = mEntities[counter++];
            DbRef<TsDbLine> line(id, TsDb::kForWrite);
            if (!line.isOpen() || line->isErased())
                return {};
            line->setVisibility(TsDb::kInvisible);
            return id;
        }
        return {};
    }
    TsDbObjectId last;
    for (const Piece& p : pieces) {
        if (counter < mEntities.size()) {
            const TsDbObjectId id = mEntities[counter++];
            DbRef<TsDbLine> line(id, TsDb::kForWrite);
            if (!line.isOpen() || line->isErased())
                return {};
            line->setStartPoint(p.a);
            line->setEndPoint(p.b);
            line->setVisibility(show ? TsDb::kVisible : TsDb::kInvisible);
            last = id;
            continue;
        }
        ++counter;
        if (!addThreadEntity(new TsDbLine(p.a, p.b), hidden))
            return {};
        last = mEntities.back();
    }
    return last;
}

void TsFwTapHoleLineDisp::compute(const FeaturePointSource& source, const TsGeMatrix3d& occurrence,
                                  const TsGePoint3d& front, double faceLength, bool swapped)
{
    assertWriteEnabled();
    mThreadFaceLength = faceLength;
    mDisplayVanish = false;
    mHiddenBits = -1;
    mFirstLineCount = -1;
    const TsKdDwgView* view = tskdPeekView(getView());
    const int kind = source.threadKind();
    if (view == nullptr || kind == 0 || mInstance.empty())
        return;
    bool mirrored = false;
    if (FwObjectRead<TsFwPart> part(mInstance.back()); part)
        mirrored = part->isMirrored();
    const TsGeMatrix3d T = tskdFeatUtil::getParentFeatureXForm(mFeatureId);
    TsGeVector3d axis = T * (swapped ? -source.axisDirection() : source.axisDirection());
    TsGePoint3d P0 = T * source.holePoint();
    if (mirrored)
        axis.z = -axis.z, P0.z = -P0.z;
    if (!(axis.length() > kResabs))
        return;
    axis = axis.normal();
    const double rMinor = source.threadMinorDiameter() / 2, rMajor = source.threadMajorDiameter() / 2;
    KlvxThreadLineStd standard;
    if (TsKdStandard::getThreadStandard(database(), standard))
        mDisplayVanish = standard.DisplayVanish;
    const TsGeMatrix3d M2 = occurrence.inverse();
    const TsGeVector3d perp = (occurrence * axis).crossProduct(view->getZDirection().normal());
    if (!(perp.length() > kResabs))
        return;
    const TsGeVector3d d = (M2 * perp).normal(), f = (M2 * -perp).normal();
    const TsGePoint3d m = front + d * rMajor, u = front + f * rMajor, B = front + d * rMinor, F = front + f * rMinor;
    std::size_t counter = 0;
    if (kind == 2 && source.isExternal()) {
        // Drawn directly: the line on the minor radius over the face, and the end line.
        mHiddenBits = mHidden ? 3 : 0;
        placeThreadLine(B, B + axis * faceLength, mHidden, occurrence, counter);
        mFirstLineCount = static_cast<std::int32_t>(counter);
        placeThreadLine(F, F + axis * faceLength, mHidden, occurrence, counter);
        if (!source.isTapFull())
            placeThreadLine(m + axis * faceLength, u + axis * faceLength, mHidden, occurrence, counter);
        hideFrom(counter);
        return;
    }
    mHiddenBits = mHidden ? 3 : 0;
    const bool full = source.isTapFull();
    const double offset = (front - P0).dotProduct(axis) > 0 ? (front - P0).length() : 0.0;
    double S = source.threadLength();
    if (full || S > faceLength)
        S = faceLength;
    if (!full)
        S -= offset;
    const bool drawEnd = source.isBlind() || !full || S < faceLength;
    if (S < kResfit) {
        // Nothing to draw: the older entities stay as they are.
        mHiddenBits = mFirstLineCount = 0;
        return;
    }
    ThreadTrace t{*this, occurrence};
    t.body = bodyOf(mInstance.back());
    t.cut = tskdViewCutBodyInUpdate(getView());
    t.axis = axis;
    t.S = S;
    if (t.body == nullptr)
        return;
    const ThreadTrace::Line l1 = t.trace(m, B, 1);
    // The split between the lines: what line 1 placed, not the list's length.
    mFirstLineCount = static_cast<std::int32_t>(l1.entities);
    const ThreadTrace::Line l2 = t.trace(u, F, 2);
    if (drawEnd && l1.placed && l2.placed) {
        const double len1 = (m - l1.end).length(), len2 = (u - l2.end).length();
        if (l1.endFace == l2.endFace && std::fabs(len1 - len2) <= kResabs * 10)
            placeThreadLine(l2.end, l1.end, mHiddenBits != 0, occurrence, t.counter);
    }
    hideFrom(t.counter);
}
