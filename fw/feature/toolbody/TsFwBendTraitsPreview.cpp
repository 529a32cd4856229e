// The bend traits' preview: arrows, flange line, bend line and the lumps to be bent,
// placed in world coordinates by the part-definition-to-world transform.
#include "feature/toolbody/TsFwBendTraits.h"

#include "feature/toolbody/FwBendPreview.h"
#include "feature/toolbody/TsFwBendFeat.h"

#include "feature/FwObjectRead.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/bulletin.h>
#include <gkr/edge_samples.h>
#include <gkr/entity_list.h>
#include <gkr/topology.h>
#include <gkr/warp.h>

#include <cmath>

namespace {

TsGePoint3d gePoint(const position& p) { return TsGePoint3d(p.x(), p.y(), p.z()); }
TsGeVector3d geVector(const vector& v) { return TsGeVector3d(v.x(), v.y(), v.z()); }
TsGeVector3d geVector(const unit_vector& v) { return TsGeVector3d(v.x(), v.y(), v.z()); }

// Distance between two lines (point and direction each), through their closest points.
double lineDistance(const TsGePoint3d& p0, const TsGeVector3d& d0, const TsGePoint3d& p1, const TsGeVector3d& d1)
{
    // The cross product is perpendicular to both lines, so the gap is the part of between that
    // lies along it. A line along x through the origin and one along y through (0, 0, 5) are 5
    // apart.
    const TsGeVector3d n = d0.crossProduct(d1);
    const TsGeVector3d between = p1 - p0;
    // Parallel lines have no usable cross product; the part of between along the line is removed
    // and the length of the rest is the distance.
    if (n.length() < 1e-10) {
        const TsGeVector3d u = d0 / d0.length();
        return (between - u * (between.x * u.x + between.y * u.y + between.z * u.z)).length();
    }
    const TsGeVector3d un = n / n.length();
    return std::fabs(between.x * un.x + between.y * un.y + between.z * un.z);
}

BODY* partBody(const DbRef__TsFwPart& part)
{
    FwObjectRead<TsFwPart> p(part.id());
    // Null when the part does not open; callers test for it. The body stays the part's and is not
    // deleted by them.
    return p ? p->getBody() : nullptr;
}

bool partMirrored(const DbRef__TsFwPart& part)
{
    FwObjectRead<TsFwPart> p(part.id());
    return p && p->isMirrored();
}

} // namespace

FwBendPreview& TsFwBendTraits::previewObjects()
{
    // Made on first drawing. The erase methods test mPreview themselves instead of calling this,
    // so erasing does not create a preview.
    if (!mPreview)
        mPreview = std::make_unique<FwBendPreview>();
    return *mPreview;
}

void TsFwBendTraits::drawBendAxisSketch()
{
    std::vector<position> pts;
    if (get(pts) != Fw::eOk)
        return;
    FwBendPreview& pv = previewObjects();
    // Points are taken in pairs, one line each; the bound i + 1 keeps a leftover single point from
    // being read past the end.
    for (size_t i = 0; i + 1 < pts.size(); i += 2) {
        auto line = std::make_unique<TsImPline>();
        line->setPoints({mPartDefToWorld * gePoint(pts[i]), mPartDefToWorld * gePoint(pts[i + 1])});
        line->draw();
        pv.axisLines.push_back(std::move(line));
    }
}

bool TsFwBendTraits::getBasePoint(position& point) const
{
    std::vector<position> pts;
    BODY* body = partBody(getPart());
    if (get(pts) != Fw::eOk || body == nullptr)
        return false;
    bool found = false;
    api_bb_begin();
    EDGE* line = nullptr;
    // A temporary edge along the bend line is related to the body to find where they cross. The
    // answer is in part coordinates, and point is untouched when false is returned.
    if (api_mk_ed_line(pts[0], pts[1], line).ok()) {
        edge_entity_rel rel;
        if (api_edent_rel(line, body, rel).ok() && rel.code == 0 && !rel.crossings.empty()) {
            // Two crossings give their middle, so the arrows sit on the body: for a line from 0 to
            // 10 crossing at 2 and 6 the base is 4, not the line's middle 5.
            point = rel.crossings.size() > 1 ? interpolate(0.5, rel.crossings[0], rel.crossings[1]) : rel.crossings[0];
            found = true;
        }
        api_del_entity(line->body());
    }
    // No path returns between begin and end, so the bulletin is closed even when the edge could
    // not be made.
    outcome r;
    api_bb_end(r);
    return found;
}

void TsFwBendTraits::drawTempGraph()
{
    position root;
    unit_vector a, d;
    double r = 0, angle = 0;
    // A zero angle or radius used as divisor makes the other value infinite or NaN and the product
    // NaN; nothing is drawn then and the earlier symbols stay.
    if (get(root, a, d, r, angle) != Fw::eOk || !std::isfinite(r * angle))
        return;
    const double w = r * angle;
    FwBendPreview& pv = previewObjects();
    // The five symbols are made together because eraseTempGraph does nothing unless they all
    // exist. It runs before the setters below, so the old symbols are erased where they were
    // drawn.
    if (!pv.arc1)
        pv.arc1 = std::make_unique<TsImRotationArrow>();
    if (!pv.arc2)
        pv.arc2 = std::make_unique<TsImRotationArrow>();
    if (!pv.width1)
        pv.width1 = std::make_unique<TsImLinearArrow>();
    if (!pv.width2)
        pv.width2 = std::make_unique<TsImLinearArrow>();
    if (!pv.flange)
        pv.flange = std::make_unique<TsImPline>();
    eraseTempGraph();
    position base;
    if (!getBasePoint(base))
        base = root;
    const TsGePoint3d B = mPartDefToWorld * gePoint(base);
    // Brought back to unit length after the transform, because D is multiplied by the radius
    // below.
    const TsGeVector3d A = (mPartDefToWorld * geVector(a)).normal();
    const TsGeVector3d D = (mPartDefToWorld * geVector(d)).normal();
    // W lies across the bend line on the side being bent; with A along x and D along z it points
    // along -y.
    const TsGeVector3d W = A.crossProduct(D);
    const bool both = mInfo.isSet(FwBendInfo::kBothSides);
    pv.width1->setPosition(B);
    pv.width1->setNormal(W);
    pv.width1->setScale(w);
    pv.width2->setPosition(B);
    pv.width2->setNormal(-W);
    pv.width2->setScale(w);
    const TsGeVector3d N = partMirrored(getPart()) ? A : -A;
    // The arc's centre is one radius from the base along D, so the start vector D * -r leads from
    // the centre back to the base.
    const TsGePoint3d Q = B + D * r;
    pv.arc1->setScale(0);
    pv.arc1->setBasePoint(Q);
    pv.arc1->setNormal(N);
    pv.arc1->setStartVector(D * -r);
    pv.arc1->setStartAngle(0);
    pv.arc1->setEndAngle(angle);
    pv.arc2->setScale(0);
    pv.arc2->setBasePoint(Q);
    pv.arc2->setNormal(A);
    pv.arc2->setStartVector(D * -r);
    pv.arc2->setStartAngle(0);
    pv.arc2->setEndAngle(angle);
    pv.width1->draw();
    pv.arc1->draw();
    if (both) {
        pv.width2->draw();
        pv.arc2->draw();
    }
    // The flange starts where the arc ends and leaves along W turned by the same rotation.
    // Unmirrored, with radius 1 and 90 degrees, F is B + D + W, dir is D and the line is 1.5708
    // long.
    const TsGeMatrix3d turn = TsGeMatrix3d::rotation(angle, N, Q);
    const TsGePoint3d F = turn * B;
    const TsGeVector3d dir = turn * W;
    pv.flange->setPoints({F, F + dir * w});
    pv.flange->draw();
}

void TsFwBendTraits::eraseTempGraph()
{
    if (!mPreview)
        return;
    FwBendPreview& pv = *mPreview;
    // Guards the dereferences below; a missing symbol means that drawTempGraph has not yet got as
    // far as drawing.
    if (!pv.arc1 || !pv.arc2 || !pv.width1 || !pv.width2 || !pv.flange)
        return;
    pv.width1->erase();
    pv.arc1->erase();
    if (mInfo.isSet(FwBendInfo::kBothSides)) {
        pv.width2->erase();
        pv.arc2->erase();
    }
    pv.flange->erase();
}

bool TsFwBendTraits::drawBendPieces()
{
    position root;
    unit_vector a, d;
    double r = 0, angle = 0;
    std::vector<position> pts;
    BODY* body = partBody(getPart());
    if (get(root, a, d, r, angle) != Fw::eOk || get(pts) != Fw::eOk || body == nullptr)
        return false;
    // The bent side in part coordinates, as sideLumps works on the part's body before any
    // transform.
    const unit_vector w = normalise(a * d);
    FwBendPreview& pv = previewObjects();
    api_bb_begin();
    std::vector<BODY*> lumps, other;
    TsFwBendFeat::sideLumps(body, w, pts, lumps);
    if (mInfo.isSet(FwBendInfo::kBothSides)) {
        TsFwBendFeat::sideLumps(body, -w, pts, other);
        lumps.insert(lumps.end(), other.begin(), other.end());
    }
    for (BODY* lump : lumps) {
        ENTITY_LIST edges;
        api_get_edges(lump, edges);
        for (int i = 0; i < edges.count(); ++i) {
            std::vector<position> samples;
            // A polyline needs two points, so an edge that cannot be sampled or gives fewer is
            // left out and the rest are still shown.
            if (!api_edge_sample_points(static_cast<EDGE*>(edges[i]), samples).ok() || samples.size() < 2)
                continue;
            auto line = std::make_unique<TsImPline>();
            std::vector<TsGePoint3d> drawn;
            for (const position& p : samples)
                drawn.push_back(mPartDefToWorld * gePoint(p));
            line->setColor(-1);
            line->setPoints(drawn);
            pv.pieces.push_back(std::move(line));
        }
        // sideLumps hands these bodies over to its caller. The samples are already copied into the
        // polylines, so the lump can go.
        api_del_entity(lump);
    }
    outcome done;
    api_bb_end(done);
    for (auto& line : pv.pieces)
        line->draw();
    // False also when no lump lies beside the line.
    return !pv.pieces.empty();
}

void TsFwBendTraits::eraseBendPieces()
{
    if (!mPreview || mPreview->pieces.empty())
        return;
    mPreview->pieces.clear(); // each polyline erases itself
}

void TsFwBendTraits::eraseAllTempGraphics()
{
    if (!mPreview || mPreview->axisLines.empty())
        return;
    eraseTempGraph();
    mPreview->axisLines.clear();
    eraseBendPieces();
}

void TsFwBendTraits::flipWidthArrow()
{
    // Reversing the axis swaps the side, so other lumps may be bent and the pieces are rebuilt.
    // The arrows are left for the caller to redraw.
    mInfo.toggle(FwBendInfo::kFlipWidth);
    eraseBendPieces();
    drawBendPieces();
}

void TsFwBendTraits::flipArcArrow()
{
    // Both flags change together: axis and direction are negated, and their cross product stays
    // the same. The bend turns the other way on the same side, so the pieces need no redraw.
    mInfo.toggle(FwBendInfo::kFlipArc);
    mInfo.toggle(FwBendInfo::kFlipWidth);
}

void TsFwBendTraits::flipArrows(const position& pick, const unit_vector& pickDir, bool allowArc, bool allowWidth)
{
    // With both sides bent there is no side to choose, so a pick can only turn the bend direction.
    if (mInfo.isSet(FwBendInfo::kBothSides)) {
        flipArcArrow();
        drawTempGraph();
        return;
    }
    position root;
    unit_vector a, d;
    double r = 0, angle = 0;
    if (get(root, a, d, r, angle) != Fw::eOk)
        return;
    position base;
    if (!getBasePoint(base))
        base = root;
    const TsGePoint3d B = mPartDefToWorld * gePoint(base);
    const TsGeVector3d A = (mPartDefToWorld * geVector(a)).normal();
    const TsGeVector3d D = (mPartDefToWorld * geVector(d)).normal();
    // Direction from the base to the end of the arc; the radius only scales it and is left out. At
    // 90 degrees it is D + W, halfway between the two.
    const TsGeVector3d chord = D + TsGeMatrix3d::rotation(angle, -A) * (-D);
    // The pick is used untransformed against B and the directions in world coordinates, so it must
    // be in world coordinates too.
    const double d1 = lineDistance(gePoint(pick), geVector(pickDir), B, chord);
    const double d2 = lineDistance(gePoint(pick), geVector(pickDir), B, A.crossProduct(D));
    // The symbol nearer to the pick line is the one flipped: the arc through its chord, the width
    // arrow through its own line. Equal distances count as the width.
    if (d2 > d1 && allowArc)
        flipArcArrow();
    else if (allowWidth)
        flipWidthArrow();
    drawTempGraph();
}
