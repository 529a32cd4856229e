/*
 * Carries the 16-bit tags of a profile's coedges over to the tool body that belongs to it, and
 * turns them into surface ids on the body's faces. Profile and body are matched by geometry,
 * chiefly by coedge ends in model space. Some functions put the tags on matching coedges and
 * vertices, others name faces from a slice or from the profile's lines and circles, and
 * propagateSurfaceIdsToUnnamedFaces spreads existing names to neighbours. That step finishes by
 * stripping the body's profile tags except for ribs, so whatever reads them has to run before it.
 */
#include "FwToolBodyNaming.h"

#include "depid/ATTRIB_PROFTAG.h"
#include "depid/ATTRIB_STAG.h"

#include <gkr/geometry.h>
#include <gkr/intersect.h>
#include <tsdb/TsRxClass.h>
#include <tsme/TsMeDGrNode.h>

#include <cmath>
#include <set>

namespace FwDepId {

namespace {

VolumeTypeFcn gVolumeType = nullptr;

// Feature node bits the volume features keep.
constexpr std::uint32_t kPreV5Feature = 0x4000000;
constexpr std::uint32_t kOldProfileTagging = 0x200000;
// Surface id of a face that carries a tag but counts as unnamed: propagateSurfaceIdsToUnnamedFaces
// removes such a tag when it reaches the face.
constexpr long kUnnamedMark = -99;

bool featureFlag(const DbRef__TsFwFeature& feature, std::uint32_t bit)
{
    const TsMeDGrNode* node = tsmePeekNode(feature.id());
    return node != nullptr && node->isFlagBitOn(bit);
}

int volumeType(const DbRef__TsFwFeature& feature)
{
    return gVolumeType != nullptr ? gVolumeType(feature.id()) : kVolumeUnknown;
}

bool isOfClass(const DbRef__TsFwFeature& feature, const char* className)
{
    const TsDbObject* object = tsmePeekObject(feature.id());
    const TsRxClass* cls = tsrxClassByName(className);
    return object != nullptr && cls != nullptr && object->isA()->isDerivedFrom(cls);
}

// A trimmed volume, or a feature whose class cannot tell.
bool volumeFeatureOrUnknown(const DbRef__TsFwFeature& feature)
{
    const TsDbObject* object = tsmePeekObject(feature.id());
    const TsRxClass* cls = tsrxClassByName("TsFwVolFeatWithTrim");
    return object == nullptr || cls == nullptr || object->isA()->isDerivedFrom(cls);
}

// Positions in model space, so that profile and tool body compare wherever they are placed.
position world(const ENTITY* e, const position& p)
{
    const BODY* b = get_owning_body(const_cast<ENTITY*>(e));
    return b != nullptr && b->transform() != nullptr ? p * *b->transform() : p;
}
position startOf(COEDGE* c) { return world(c, c->start()->coords()); }
position endOf(COEDGE* c) { return world(c, c->end()->coords()); }
bool closed(COEDGE* c) { return c->start() == c->end(); }

const curve* curveOf(COEDGE* c)
{
    const CURVE* g = c->edge() != nullptr ? c->edge()->geometry() : nullptr;
    return g != nullptr ? &g->equation() : nullptr;
}
const straight* lineOf(COEDGE* c)
{
    const curve* k = curveOf(c);
    return k != nullptr && k->type() == straight_type ? static_cast<const straight*>(k) : nullptr;
}
const ellipse* ellipseOf(COEDGE* c)
{
    const curve* k = curveOf(c);
    return k != nullptr && k->type() == ellipse_type ? static_cast<const ellipse*>(k) : nullptr;
}

std::vector<COEDGE*> coedgesOf(BODY* body)
{
    std::vector<COEDGE*> out;
    for (ENTITY* e : body->entities(GK_COEDGE))
        out.push_back(static_cast<COEDGE*>(e));
    return out;
}

FACE* faceOf(COEDGE* c) { return c != nullptr && c->loop() != nullptr ? c->loop()->face() : nullptr; }

int loopCount(FACE* f)
{
    int n = 0;
    for (LOOP* l = f->loop(); l != nullptr; l = l->next())
        ++n;
    return n;
}

bool hasStag(FACE* f) { return find_attrib(f->geometry(), get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()) != nullptr; }

// Distance from p to the segment a-b.
double segmentDistance(const position& p, const position& a, const position& b)
{
    const vector ab = b - a;
    const double len2 = ab % ab;
    // The parameter is clamped to the segment: for a = 0, b = 10 and p = 12 on one axis, t = 1.2
    // becomes 1 and the distance is 2. A segment of no length gives t = 0, hence the distance to
    // a.
    double t = len2 > 0 ? ((p - a) % ab) / len2 : 0;
    t = std::max(0.0, std::min(1.0, t));
    return (p - (a + t * ab)).len();
}

// A planar face whose plane holds the line: normal across it, root on it.
bool planeHoldsLine(FACE* f, const straight& line, double absTol, double normTol)
{
    const surface& s = f->geometry()->equation();
    if (s.type() != plane_type)
        return false;
    const plane& pl = static_cast<const plane&>(s);
    return std::fabs(pl.normal % line.direction) <= normTol
           && std::fabs((line.root_point - pl.root_point) % pl.normal) <= absTol;
}

} // namespace

void setVolumeTypeQuery(VolumeTypeFcn query) { gVolumeType = query; }

// The tag hangs on the face's geometry, not on the FACE, so faces that share a surface share the
// name. Nothing here looks for an existing tag; callers check first where that matters.
void nameFace(FACE* face, const DbRef__TsFwFeature& feature, long surfaceId)
{
    // The composite features being computed form the parent chain; none is computed yet.
    new ATTRIB_STAG(face->geometry(), TsFwParentFeatureIdList(), feature, static_cast<int>(surfaceId));
}

bool loopHasPointOnEdge(LOOP* loop, const position& p)
{
    if (loop == nullptr)
        return false;
    for (COEDGE* c : loop->coedges())
        if (pointOnEdge(c->edge(), p))
            return true;
    return false;
}

bool facesShareEdge(FACE* a, FACE* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    for (LOOP* l = a->loop(); l != nullptr; l = l->next())
        for (COEDGE* c : l->coedges())
            if (faceOf(c->partner()) == b)
                return true;
    return false;
}

void stripProfileTags(BODY* body)
{
    if (body == nullptr)
        return;
    for (gkr_kind kind : {GK_COEDGE, GK_EDGE})
        for (ENTITY* e : body->entities(kind))
            removeProfileTags(e);
}

// Pairs each profile coedge with the first tool body coedge that has the same start and end,
// copies the coedge and vertex tags across, and records the carriers in `coedges` and `vertices`.
// A missing profile tag stops the work and leaves what was copied so far. Faces get names here
// only in the sweep fallback for unmatched coedges.
void nameLateralFacesFromProfile(BODY* toolBody, BODY* profile, const DbRef__TsFwFeature& feature,
                                 ENTITY_LIST& coedges, ENTITY_LIST& vertices)
{
    if (toolBody == nullptr || profile == nullptr)
        return;
    const std::vector<COEDGE*> tool = coedgesOf(toolBody);
    const std::vector<COEDGE*> prof = coedgesOf(profile);
    std::vector<COEDGE*> unmatched;
    int matched = 0;
    auto copyVertexTag = [&](VERTEX* to, VERTEX* from) {
        // Neighbouring coedges share a vertex; the list keeps it from being tagged twice, and a
        // repeat counts as success.
        if (vertices.lookup(to) >= 0)
            return true;
        std::uint16_t t = 0;
        if (!profileTag(from, t))
            return false;
        new ATTRIB_PROFTAG(to, t);
        vertices.add(to);
        return true;
    };
    for (COEDGE* k : prof) {
        COEDGE* b = nullptr;
        for (COEDGE* c : tool)
            if (point_equal(startOf(c), startOf(k)) && point_equal(endOf(c), endOf(k))) {
                b = c;
                break;
            }
        if (b == nullptr) {
            unmatched.push_back(k);
            continue;
        }
        std::uint16_t t = 0;
        if (!profileTag(k, t))
            return;
        new ATTRIB_PROFTAG(b, t);
        coedges.add(b);
        ++matched;
        if (!copyVertexTag(b->start(), k->start()) || !copyVertexTag(b->end(), k->end()))
            return;
    }
    if (matched == 0 || unmatched.empty() || !volumeFeatureOrUnknown(feature))
        return;
    if (volumeType(feature) == kVolumeSweep) {
        for (COEDGE* k : unmatched) {
            const straight* line = lineOf(k);
            if (line == nullptr)
                continue;
            for (ENTITY* e : toolBody->entities(GK_FACE)) {
                auto* f = static_cast<FACE*>(e);
                // Wanted is a planar face with two loops that the line bridges, one end on each
                // loop, as in a ring between an outer and an inner outline.
                if (!planeHoldsLine(f, *line, resabs, resnor) || loopCount(f) != 2)
                    continue;
                LOOP* first = f->loop();
                LOOP* second = first->next();
                const position s = startOf(k), t = endOf(k);
                if (!((loopHasPointOnEdge(first, s) && loopHasPointOnEdge(second, t))
                      || (loopHasPointOnEdge(first, t) && loopHasPointOnEdge(second, s))))
                    continue;
                std::uint16_t tag = 0;
                if (!profileTag(k, tag))
                    return;
                // Bit 16 is set above the 16-bit tag: tag 5 gives surface id 0x10005.
                nameFace(f, feature, 0x10000 | tag);
                break;
            }
        }
        return;
    }
    if (featureFlag(feature, kOldProfileTagging))
        return;
    // Outside the old tagging scheme a partial match is withdrawn as a whole: the tagged coedges
    // and their end vertices lose their tags and both lists are emptied, so the caller sees none
    // rather than some.
    for (int i = 0; i < coedges.count(); ++i)
        if (auto* c = static_cast<COEDGE*>(coedges[i])) {
            removeProfileTags(c);
            removeProfileTags(c->start());
            removeProfileTags(c->end());
        }
    coedges.clear();
    vertices.clear();
}

namespace {

bool sliceMatches(COEDGE* k, COEDGE* w)
{
    const curve* kc = curveOf(k);
    const curve* wc = curveOf(w);
    if (kc == nullptr || wc == nullptr)
        return false;
    // The slice gives its wire no particular direction: an open coedge matches either way round.
    const bool ends = (point_equal(startOf(k), startOf(w)) && point_equal(endOf(k), endOf(w)))
                      || (point_equal(startOf(k), endOf(w)) && point_equal(endOf(k), startOf(w)));
    // An ellipse of the profile may come back from the slice as an intersection curve. The two
    // equations have no common form to compare, so the ends alone decide.
    if (wc->type() == intcurve_type && kc->type() == ellipse_type)
        return ends;
    if (kc->type() != wc->type())
        return false;
    if (!closed(k))
        return ends;
    // For other closed curves the start point stands for the position. An ellipse is compared by
    // its shape instead, because its start may sit elsewhere on the same curve.
    if (kc->type() != ellipse_type)
        return point_equal(startOf(k), startOf(w));
    const auto& a = static_cast<const ellipse&>(*kc);
    const auto& b = static_cast<const ellipse&>(*wc);
    return point_equal(world(k, a.centre), world(w, b.centre)) && (a.normal - b.normal).len() <= resnor
           && std::fabs(a.radius_ratio - b.radius_ratio) <= resnor
           && std::fabs(a.major_axis.len() - b.major_axis.len()) <= resabs;
}

// The revolution fallback: faces the slice did not name, from the profile's lines and circles.
// Answers false when a profile coedge it needed had no tag.
bool nameRevolvedFaces(BODY* toolBody, const std::vector<COEDGE*>& prof, const DbRef__TsFwFeature& feature)
{
    const bool oldScheme = featureFlag(feature, kOldProfileTagging) && isOfClass(feature, "TsFwRevolution");
    for (ENTITY* e : toolBody->entities(GK_FACE)) {
        auto* f = static_cast<FACE*>(e);
        if (hasStag(f))
            continue;
        const surface& s = f->geometry()->equation();
        const int loops = loopCount(f);
        for (COEDGE* k : prof) {
            std::uint16_t tag = 0;
            bool match = false;
            if (s.type() == plane_type) {
                const straight* line = lineOf(k);
                // Plane and line are compared at ten times the usual tolerances. An end of the
                // line must also lie on the face's one loop, since several faces can lie in the
                // same plane.
                match = line != nullptr && loops == 1 && planeHoldsLine(f, *line, 10 * resabs, 10 * resnor)
                        && (loopHasPointOnEdge(f->loop(), startOf(k)) || loopHasPointOnEdge(f->loop(), endOf(k)));
                if (match) {
                    if (!profileTag(k, tag))
                        return false;
                    nameFace(f, feature, 0x10000 | tag);
                    if (oldScheme && !planeHoldsLine(f, *line, resabs, resnor))
                        nameFace(f, feature, kUnnamedMark);
                    break;
                }
                continue;
            }
            const ellipse* circle = ellipseOf(k);
            if (circle == nullptr || std::fabs(circle->radius_ratio - 1.0) > resabs)
                continue;
            const double r = circle->major_axis.len();
            if (s.type() == sphere_type) {
                const auto& sp = static_cast<const sphere&>(s);
                // Radii are compared by magnitude, ignoring the sign. A whole sphere has no loop,
                // so centre and radius suffice; a bounded one must also touch an end of the
                // circle.
                match = point_equal(circle->centre, sp.centre) && std::fabs(r - std::fabs(sp.radius)) <= resabs
                        && (loops == 0
                            || (loops == 1
                                && (loopHasPointOnEdge(f->loop(), startOf(k))
                                    || loopHasPointOnEdge(f->loop(), endOf(k)))));
            } else if (s.type() == torus_type) {
                const auto& tr = static_cast<const torus&>(s);
                const vector offset = circle->centre - tr.centre;
                // Only a whole torus is named, by a circle that is a section of its tube. With
                // radii 10 and 2 about the z axis at the origin, a closed circle of radius 2
                // centred at (10, 0, 0) with normal (0, 1, 0) passes: the offset has length 10 and
                // lies across the axis and in the circle's plane.
                match = loops == 0 && closed(k) && std::fabs(r - std::fabs(tr.minor_radius)) <= resabs
                        && std::fabs(offset.len() - std::fabs(tr.major_radius)) <= resabs
                        && std::fabs(circle->normal % tr.normal) <= resnor && std::fabs(offset % tr.normal) <= resabs
                        && std::fabs((tr.centre - circle->centre) % circle->normal) <= resabs;
            }
            if (match) {
                if (!profileTag(k, tag))
                    return false;
                nameFace(f, feature, 0x10000 | tag);
                break;
            }
        }
    }
    return true;
}

} // namespace

// Slices the tool body with the given plane, pairs the profile's coedges with those of the slice,
// and names the face recorded on each matching slice coedge, adding it to `faces`. Sheet and wire
// are scratch bodies owned here, so a new way out has to delete them too.
void nameToolBodyFaces(BODY* toolBody, BODY* profile, const DbRef__TsFwFeature& feature, const position& planeRoot,
                       const unit_vector& planeNormal, ENTITY_LIST& faces)
{
    if (toolBody == nullptr || profile == nullptr)
        return;
    BODY* sheet = nullptr;
    if (!api_make_plane_sheet(planeRoot, planeNormal, sheet).ok())
        return;
    BODY* wire = nullptr;
    if (!api_slice(toolBody, sheet, planeNormal, wire).ok() || wire == nullptr) {
        api_del_entity(sheet);
        return;
    }
    const std::vector<COEDGE*> prof = coedgesOf(profile);
    const std::vector<COEDGE*> slice = coedgesOf(wire);
    int matched = 0;
    bool complete = true;
    for (COEDGE* k : prof) {
        COEDGE* w = nullptr;
        for (COEDGE* c : slice)
            if (sliceMatches(k, c)) {
                w = c;
                break;
            }
        if (w == nullptr)
            continue;
        ++matched;
        std::uint16_t tag = 0;
        auto* mark = static_cast<ATTRIB_INTCOED*>(find_attrib(w, ATTRIB_SYS_TYPE, ATTRIB_INTCOED_TYPE));
        if (!profileTag(k, tag) || mark == nullptr || mark->face == nullptr) {
            complete = false;
            break;
        }
        nameFace(mark->face, feature, 0x10000 | tag);
        faces.add(mark->face);
    }
    // The fallback is for revolutions with unmatched profile coedges; the faces it names are not
    // added to `faces`.
    if (complete && matched < static_cast<int>(prof.size()) && volumeFeatureOrUnknown(feature)
        && volumeType(feature) == kVolumeRevolve)
        nameRevolvedFaces(toolBody, prof, feature);
    api_del_entity(wire);
    api_del_entity(sheet);
}

// Both lists have to run in loop order and in the same direction, since cap and profile are walked
// side by side from the point where profile[0] starts.
void copyProfileTagsToEdges(const std::vector<COEDGE*>& cap, const std::vector<COEDGE*>& profile)
{
    if (cap.empty() || profile.empty())
        return;
    std::uint16_t t = 0;
    if (profile.size() == 1) {
        if (!profileTag(profile[0], t))
            return;
        // Bits 12 to 15 hold the number of the piece: three pieces of tag 5 become 0x0005, 0x1005
        // and 0x2005. Tags below 0x1000 and at most 16 pieces stay distinct.
        for (std::size_t i = 0; i < cap.size(); ++i)
            new ATTRIB_PROFTAG(cap[i], static_cast<std::uint16_t>(t | (i << 12)));
        return;
    }
    const std::size_t n = cap.size();
    std::size_t s = n;
    for (std::size_t i = 0; i < n && s == n; ++i)
        if (point_equal(startOf(cap[i]), startOf(profile[0])))
            s = i;
    if (s == n)
        return;
    std::size_t cur = s;
    for (COEDGE* p : profile) {
        if (!profileTag(p, t))
            return;
        unsigned piece = 0;
        // A profile coedge may be split into several cap coedges. Pieces are numbered from 0 until
        // one ends where the profile coedge ends, so tag 3 over two pieces gives 0x0003 and
        // 0x1003.
        while (!point_equal(endOf(cap[cur]), endOf(p))) {
            new ATTRIB_PROFTAG(cap[cur], static_cast<std::uint16_t>(t | (piece++ << 12)));
            cur = (cur + 1) % n;
            // Back at the first cap coedge without having met the end point: giving up here keeps
            // the loop from running for ever.
            if (cur == s)
                return;
        }
        new ATTRIB_PROFTAG(cap[cur], static_cast<std::uint16_t>(t | (piece << 12)));
        cur = (cur + 1) % n;
    }
}

void findCollinearTaggedCoedges(COEDGE* coedge, const std::vector<COEDGE*>& profile, std::vector<COEDGE*>& out)
{
    std::uint16_t own = 0;
    if (coedge == nullptr || lineOf(coedge) == nullptr || !profileTag(coedge, own))
        return;
    const position a = startOf(coedge), b = endOf(coedge);
    for (COEDGE* x : profile) {
        std::uint16_t t = 0;
        if (lineOf(x) == nullptr || !profileTag(x, t) || t == own)
            continue;
        // Both ends must lie on the segment, not just on its line: against a coedge from 0 to 10,
        // a line from 8 to 12 is refused because its far end is 2 away.
        if (segmentDistance(startOf(x), a, b) <= resabs && segmentDistance(endOf(x), a, b) <= resabs)
            out.push_back(x);
    }
}

// A cap coedge without a tag of its own collects nothing, so the cap has to be tagged before this
// runs. One coedge can end up with several tags. The result is the size of the cap, not the number
// of tags added.
int tagCapEdgesFromProfile(const std::vector<COEDGE*>& cap, const std::vector<COEDGE*>& profile)
{
    for (COEDGE* k : cap) {
        std::vector<COEDGE*> found;
        findCollinearTaggedCoedges(k, profile, found);
        for (COEDGE* x : found) {
            std::uint16_t t = 0;
            profileTag(x, t);
            new ATTRIB_PROFTAG(k, t);
        }
    }
    return static_cast<int>(cap.size());
}

void matchProfileEdgesByMidPoint(COEDGE* coedge, BODY* profile, std::vector<std::uint16_t>& out)
{
    if (coedge == nullptr || profile == nullptr)
        return;
    const position s = startOf(coedge), e = endOf(coedge), mid = world(coedge, coedge_mid_pos(coedge));
    for (COEDGE* p : coedgesOf(profile)) {
        const bool ends = (point_equal(startOf(p), s) && point_equal(endOf(p), e))
                          || (point_equal(startOf(p), e) && point_equal(endOf(p), s));
        std::uint16_t t = 0;
        // The mid points separate edges with the same ends, such as the two halves of a circle. A
        // match without a tag does not end the search.
        if (ends && point_equal(world(p, coedge_mid_pos(p)), mid) && profileTag(p, t)) {
            out.push_back(t);
            return;
        }
    }
}

bool findSideFaceAcrossCoedge(FACE*& face, COEDGE* coedge, VERTEX*& vertex)
{
    face = nullptr;
    vertex = nullptr;
    COEDGE* partner = coedge != nullptr ? coedge->partner() : nullptr;
    COEDGE* nextPartner = coedge != nullptr && coedge->next() != nullptr ? coedge->next()->partner() : nullptr;
    if (partner == nullptr || nextPartner == nullptr || partner->previous() == nullptr || nextPartner->next() == nullptr)
        return false;
    // The partner runs against `coedge`, so its predecessor is the side edge that arrives at the
    // coedge's end vertex.
    COEDGE* a = partner->previous();
    // If the next side face leaves that vertex along the same edge, the two side faces meet
    // directly and there is none between them. Otherwise the face across `a` is the one wedged in
    // at the vertex.
    if (nextPartner->next()->edge() == a->edge() || a->partner() == nullptr)
        return false;
    face = faceOf(a->partner());
    vertex = coedge->end();
    return face != nullptr;
}

// Spreads names outward in rounds: each face in `work` names at most one neighbour across its
// first loop, and the faces named in one round are the sources of the next. The walk ends when a
// round names nothing.
void propagateSurfaceIdsToUnnamedFaces(const DbRef__TsFwFeature& feature, BODY* toolBody, FACE* startCap,
                                       FACE* endCap, ENTITY_LIST& namedFaces, int nameCaps)
{
    auto firstStag = [](FACE* f) {
        return static_cast<ATTRIB_STAG*>(find_attrib(f->geometry(), get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()));
    };
    const bool skipSidesOfBothCaps = volumeFeatureOrUnknown(feature) && !featureFlag(feature, kPreV5Feature);
    std::vector<FACE*> work;
    for (int i = 0; i < namedFaces.count(); ++i)
        if (auto* f = static_cast<FACE*>(namedFaces[i]); f != nullptr && f->loop() != nullptr)
            work.push_back(f);
    while (!work.empty()) {
        std::vector<FACE*> named;
        for (FACE* f : work) {
            if (skipSidesOfBothCaps && facesShareEdge(f, startCap) && facesShareEdge(f, endCap))
                continue;
            for (COEDGE* c : f->loop()->coedges()) {
                FACE* g = faceOf(c->partner());
                if (g == nullptr)
                    continue;
                if (ATTRIB_STAG* t = firstStag(g)) {
                    // A real name bars the spread into this face; the unnamed mark is taken off so
                    // that the face counts as free.
                    if (t->featureId().surfaceId() != kUnnamedMark)
                        continue;
                    t->unhook();
                    t->lose();
                }
                // Caps are left out while nameCaps is 0. A neighbour on the same surface is passed
                // over because its tag would land on the surface of `f` as well.
                if ((nameCaps == 0 && (g == startCap || g == endCap)) || g->geometry() == f->geometry())
                    continue;
                ATTRIB_STAG* s = firstStag(f);
                if (s == nullptr)
                    return;
                nameFace(g, feature, passOnSurfaceId(s->featureId().surfaceId()));
                named.push_back(g);
                namedFaces.add(g);
                break;
            }
        }
        work.clear();
        for (FACE* g : named)
            if (g->loop() != nullptr)
                work.push_back(g);
    }
    if (volumeType(feature) != kVolumeRib)
        stripProfileTags(toolBody);
}

} // namespace FwDepId
