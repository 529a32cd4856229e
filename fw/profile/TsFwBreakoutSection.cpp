/*
 * Cuts a breakout out of a view's bodies with a tool swept from the break line.
 * applyToolBodiesToBlankBodies works out a sweep long enough to clear the bodies, has breakoutTool
 * move the wire to the depth plane and cover, sweep and unite its loops, and then subtracts copies
 * of the tool from the blanks. The tool's faces carry an integer attribute that breakoutFaceIndex
 * reads back, so a face can be traced to its break-line edge. The depth plane and direction come
 * from setDepth or the drawing and are checked when the cut is made.
 */
#include "profile/TsFwBreakoutSection.h"

#include <gkr/api.h>
#include <gkr/geom_queries.h>
#include <gkr/stages.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsKdSectionCut.h>
#include <tsdb/TsDbDwgFiler.h>

#include <cmath>
#include <memory>

FW_DEFINE_DATABASE(TsFwBreakoutSection, TsKdSection, "KV_BREAKOUTSECTION")

namespace {

constexpr const char* kSecTag = "fw_sectag";
// Above every edge index: the mark's value is the index plus this.
constexpr int kSecTagBase = 0x53000000;

// Bodies belong to the kernel, so they are freed with api_del_entity and not with delete.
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

vector vec(const TsGeVector3d& v) { return vector(v.x, v.y, v.z); }

// The wire's edges loop by loop, each loop in chain order.
std::vector<std::vector<EDGE*>> loopsOf(BODY* wire)
{
    std::vector<std::vector<EDGE*>> out;
    for (WIRE* w = wire->wire(); w != nullptr; w = w->next()) {
        std::vector<EDGE*> edges;
        COEDGE* first = w->coedge();
        // A closed chain ends when the next coedge is the first again, an open one at null. The
        // limit of 100000 edges stops a chain that never comes back to its start.
        for (COEDGE* c = first; c != nullptr && edges.size() < 100000; c = c->next()) {
            edges.push_back(c->edge());
            if (c->next() == first)
                break;
        }
        if (!edges.empty())
            out.push_back(std::move(edges));
    }
    return out;
}

// The attribute hangs itself on the face, so the pointer is not kept. Edge 3 gives the value
// 0x53000003, from which breakoutFaceIndex takes the base off again.
void tagFace(FACE* face, int index) { new ATTRIB_GEN_INTEGER(face, kSecTag, kSecTagBase + index, 2, 0, 0, 2); }

} // namespace

namespace FwProfile {

int breakoutFaceIndex(const FACE* face)
{
    for (ATTRIB* a = find_attrib(face, ATTRIB_SYS_TYPE, ATTRIB_GEN_INTEGER_TYPE); a != nullptr;
         a = find_next_attrib(a, ATTRIB_SYS_TYPE, ATTRIB_GEN_INTEGER_TYPE)) {
        const auto* g = static_cast<const ATTRIB_GEN_INTEGER*>(a);
        // Other integer attributes may sit on the same face, so the name decides.
        if (std::string(g->name()) == kSecTag)
            return g->value() - kSecTagBase;
    }
    return -1;
}

BODY* breakoutTool(BODY* wireBody, const TsGePoint3d& point, const TsGeVector3d& normal, const TsGeVector3d& sweep,
                   std::string& why)
{
    if (wireBody == nullptr || wireBody->wire() == nullptr) {
        why = "the break line gives no wire";
        return nullptr;
    }
    if (!finite(point) || !finite(normal) || !finite(sweep) || normal.length() < 1e-12 || sweep.length() < 1e-9) {
        why = "the depth plane or the sweep is not a finite plane or vector";
        return nullptr;
    }
    const TsGeVector3d n = normal.normal();
    // A sweep within the plane would give a tool without volume, and its side faces could have the
    // plane's normal and pass for caps below.
    if (std::fabs(n.dotProduct(sweep.normal())) < 1e-6) {
        why = "the depth plane is parallel to the view direction";
        return nullptr;
    }
    // Folds the body's transform into its geometry, so that the positions read from the edges need
    // no further placing.
    if (!api_change_body_trans(wireBody, nullptr).ok()) {
        why = "the break line's wire cannot be placed";
        return nullptr;
    }
    std::vector<std::vector<EDGE*>> loops = loopsOf(wireBody);
    if (loops.empty()) {
        why = "the break line gives no wire";
        return nullptr;
    }
    // Laid on the depth plane by its first vertex.
    const position h = loops.front().front()->coedge() != nullptr ? coedge_start_pos(loops.front().front()->coedge())
                                                                   : loops.front().front()->start_pos();
    const TsGePoint3d hp(h.x(), h.y(), h.z());
    // With n = (0,0,1), a plane at z = 5 and a first vertex at z = 12, the distance is 7 and the
    // move (0,0,-7). All loops get this one move, so they keep their places relative to each
    // other.
    const TsGeVector3d move = -n * (hp - point).dotProduct(n);
    if (!api_apply_transf(wireBody, translate_transf(vec(move))).ok() || !api_change_body_trans(wireBody, nullptr).ok()) {
        why = "the break line's wire cannot be moved to the depth plane";
        return nullptr;
    }
    // Read again after the move: the midpoints are compared below with edges of the swept tool,
    // which starts from the moved wire.
    loops = loopsOf(wireBody);
    std::vector<position> mids;
    for (const auto& l : loops)
        for (EDGE* e : l)
            mids.push_back(e->mid_pos());
    const int count = static_cast<int>(mids.size());
    BodyPtr tool;
    for (auto& l : loops) {
        BODY* loopWire = nullptr;
        if (!api_make_ewire(static_cast<int>(l.size()), l.data(), loopWire).ok() || loopWire == nullptr) {
            why = "a loop of the break line cannot be copied";
            return nullptr;
        }
        BodyPtr owned(loopWire);
        FACE* face = nullptr;
        if (!api_cover_wire(loopWire->wire(), nullptr, face).ok() || face == nullptr) {
            why = "a loop of the break line cannot be covered";
            return nullptr;
        }
        BODY* swept = nullptr;
        if (!api_sweep_with_options(face, vec(sweep), nullptr, swept).ok() || swept == nullptr) {
            why = "a loop of the break line cannot be swept";
            return nullptr;
        }
        // The sweep may hand back the body it was given. A different one replaces the loop's wire
        // body, which is deleted by the reset.
        if (swept != loopWire)
            owned.reset(swept);
        if (!tool) {
            tool = std::move(owned);
        } else {
            if (!api_unite(owned.get(), tool.get()).ok()) {
                why = "the swept loops of the break line cannot be united";
                return nullptr;
            }
            owned.release(); // the union consumed it
        }
    }
    // Side faces know the edge they were swept from; the caps are N.
    const double tol = 1e-6 * (1 + sweep.length());
    for (ENTITY* e : tool->entities(GK_FACE)) {
        auto* f = static_cast<FACE*>(e);
        unit_vector fn;
        int index = count;
        // A planar face square to n is a cap and keeps the index N. On a side face, the edge left
        // by the wire still has its source edge's midpoint, while the far edge is off by the whole
        // sweep. A sweep of length 99 gives a tolerance of 1e-4, compared as squares. A face that
        // matches no edge gets N as well.
        if (!(planar_face_normal(f, fn) && std::fabs(fn.x() * n.x + fn.y() * n.y + fn.z() * n.z) > 1 - 1e-6)) {
            for (LOOP* l = f->loop(); l != nullptr && index == count; l = l->next())
                for (COEDGE* c : l->coedges()) {
                    const position m = c->edge()->mid_pos();
                    for (int i = 0; i < count && index == count; ++i)
                        if ((m - mids[i]) % (m - mids[i]) < tol * tol)
                            index = i;
                    if (index != count)
                        break;
                }
        }
        tagFace(f, index);
    }
    return tool.release();
}

} // namespace FwProfile

void TsFwBreakoutSection::setDepth(const TsGePoint3d& point, const TsGeVector3d& normal, const TsGeVector3d& direction)
{
    // The values are stored as given; a zero vector or a non-finite number is refused when the cut
    // is made.
    assertWriteEnabled();
    mDepthPoint = point;
    mDepthNormal = normal;
    mDepthDirection = direction;
}

int TsFwBreakoutSection::applyToolBodiesToBlankBodies(const TsKdDwgView&, std::vector<BODY*>& blanks,
                                                      std::string& why) const
{
    // Long enough to leave every blank on the viewer's side.
    box all;
    if (!tskdBlanksBox(blanks, all)) {
        why = "the view shows no body";
        return kCutFailed;
    }
    if (!finite(mDepthDirection) || mDepthDirection.length() < 1e-12) {
        why = "the section has no depth direction";
        return kCutFailed;
    }
    const position lo = all.low(), hi = all.high();
    const TsGePoint3d l(lo.x(), lo.y(), lo.z()), u(hi.x(), hi.y(), hi.z());
    // Box diagonal, plus the distance from the depth point to the box centre, plus 1. A box from
    // (0,0,0) to (20,20,10) with the depth point (10,10,0) gives 30 + 5 + 1 = 36.
    const double length = l.distanceTo(u) + mDepthPoint.distanceTo(l + (u - l) * 0.5) + 1.0;
    BodyPtr wire(getCutLineWireBody());
    if (!wire) {
        why = "the break line gives no wire";
        return kCutFailed;
    }
    // Whatever can fail for the section as a whole is done before the first cut, so the blanks are
    // still untouched on kCutFailed. The wire is moved in place but stays owned here.
    BodyPtr tool(FwProfile::breakoutTool(wire.get(), mDepthPoint, mDepthNormal, mDepthDirection.normal() * length, why));
    if (!tool)
        return kCutFailed;
    for (BODY* b : blanks) {
        // The copy is given away to the subtraction, so the tool itself is still there for the
        // next blank.
        BODY* copy = nullptr;
        if (b == nullptr || !api_copy_body(tool.get(), copy).ok() || copy == nullptr)
            continue;
        // A blank the kernel cannot cut is passed on uncut.
        tskdSubtractTool(copy, b);
    }
    return kCutOk;
}

Tsrn::ErrorStatus TsFwBreakoutSection::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = FwLinkedSection::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writePoint3d(mDepthPoint);
    filer->writeVector3d(mDepthNormal);
    filer->writeVector3d(mDepthDirection);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwBreakoutSection::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = FwLinkedSection::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Read into locals first, so a failed read leaves the members as they were.
    TsGePoint3d p;
    TsGeVector3d n, d;
    filer->readPoint3d(&p);
    filer->readVector3d(&n);
    filer->readVector3d(&d);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // Numbers that are no plane are kept out; the cut then fails openly.
    mDepthPoint = finite(p) ? p : TsGePoint3d();
    // A zero normal is refused by breakoutTool, a zero direction by applyToolBodiesToBlankBodies.
    mDepthNormal = finite(n) ? n : TsGeVector3d();
    mDepthDirection = finite(d) ? d : TsGeVector3d();
    return Tsrn::eOk;
}
