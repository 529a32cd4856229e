/*
 * Recognises open chains in a sketch graph and turns them into wire or sheet bodies. Selection
 * pairs the terminal nodes of the constraint group and makes one descriptor per chain; the
 * constructor hands such descriptors to the closed profile base, and getWire and isClosed later
 * build wires from them. When a visitor is given, it supplies the bodies instead, and this class
 * merges or passes on its result. Kernel bodies made on the way are owned by the method that made
 * them until they are handed out.
 */
#include "profile/KlvxOpenProfile.h"

#include "profile/FwProfileKernel.h"
#include "profile/OpenProfileVisitor.h"

#include "acisutil/FwKernelBulletin.h"
#include "feature/work/TsFwDatumOrientedPlane.h"

#include <gkr/api.h>

#include <set>

FW_DEFINE_DATABASE(KlvxOpenProfile, TsFwClosedProfile2d, "KLVX_OPEN_PROFILE")

namespace {
constexpr Fw::Status kSelfIntersecting = static_cast<Fw::Status>(5067);
constexpr Fw::Status kNoOpenChains = static_cast<Fw::Status>(5142);
constexpr Fw::Status kClosedLoopsInOpenProfile = static_cast<Fw::Status>(5149);

// The list holds plain pointers, so clearing it without the deletes would leak the descriptors.
void deleteList(TsFwProfileDescriptorTsMePtrList& list)
{
    for (TsFwProfileDescriptor* d : list)
        delete d;
    list.clear();
}

// Moves every wire of `from` into `into` (deleting `from`).
outcome moveWires(BODY* from, BODY* into) { return api_combine_body(from, into); }
} // namespace

KlvxOpenProfile::KlvxOpenProfile(const DbRef__TsFwPart& part, const TsDbObjectId& plane,
                                 const DbRef<TsFwConstraintGroup>& group,
                                 const TsFwProfileDescriptorTsMePtrList& descriptors)
    : TsFwClosedProfile2d(part, plane, group, descriptors)
{}

// Tries each pair of terminal nodes once and takes a pair as a chain when exactly one path joins
// it. With ends A, B, C, D and lines A-B and C-D, the pair A,B gives chain 0, C,D gives chain 1,
// and the other pairs have no path. In a T with ends A, B, C the pair A,B is taken first, then A,C
// finds A already used and the sketch is refused. The caller owns the descriptors in the list.
bool KlvxOpenProfile::findOpenChains(const DbRef<TsFwConstraintGroup>& group, TsFwProfileDescriptorTsMePtrList& out)
{
    DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
    if (!g.isOpen())
        return false;
    TsMeUGrNodeTsMeDbRefArray ends;
    if (g->findPathTerminalNodes(&ends) != Fw::eOk)
        return false;
    std::set<TsDbObjectId> used;
    int chain = 0;
    for (int i = 0; i < ends.length(); ++i)
        for (int j = i + 1; j < ends.length(); ++j) {
            TsMeUGrNodeTsMeDbRefArrayTsMePtrArray paths;
            const Fw::Status st = g->findAllPaths(ends[i], ends[j], &paths);
            const bool one = st == Fw::eOk && paths.size() == 1 && paths[0] != nullptr;
            TsMeUGrNodeTsMeDbRefArray path;
            if (one)
                path = *paths[0];
            // The path was copied above, so the arrays can be freed here for accepted and skipped
            // pairs alike.
            for (auto* p : paths)
                delete p;
            if (!one)
                continue;
            if (used.count(ends[i].id()) != 0 || used.count(ends[j].id()) != 0) {
                // An end shared by two chains: the sketch branches.
                deleteList(out);
                return false;
            }
            used.insert(ends[i].id());
            used.insert(ends[j].id());
            auto* d = new TsFwProfileDescriptor(path);
            d->setLoopIndex(chain++);
            out.push_back(d);
        }
    return !out.empty();
}

int KlvxOpenProfile::selectProfile(const DbRef<TsFwConstraintGroup>& group, TsFwProfileDescriptorTsMePtrList& out)
{
    return findOpenChains(group, out) ? 1 : 0;
}

Fw::Status KlvxOpenProfile::selectProfileWithStatus(const DbRef<TsFwConstraintGroup>& group,
                                                    TsFwProfileDescriptorTsMePtrList& out)
{
    DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
    if (!g.isOpen())
        return Fw::eGenericError;
    // Loops are looked for first, because a closed loop lying beside a chain has no terminal nodes
    // and findOpenChains would pass over it.
    TsMeUGrNodeTsMeDbRefArrayTsMePtrArray loops;
    g->findProfiles(&loops, false);
    const bool anyLoop = !loops.empty();
    for (auto* l : loops)
        delete l;
    if (anyLoop)
        return kClosedLoopsInOpenProfile;
    if (selectProfile(group, out) != 0)
        return Fw::eOk;
    // A branching sketch also ends as 5142, since findOpenChains has emptied the list by then.
    return out.empty() ? kNoOpenChains : Fw::eGenericError;
}

void KlvxOpenProfile::accept(SketchVisitor* visitor)
{
    if (visitor != nullptr)
        visitor->visit(static_cast<TsFwSketchFeat*>(this));
}

Fw::Status KlvxOpenProfile::getWire(BODY*& out, int checkSelfIntersection, SketchVisitor* visitor, int loop)
{
    out = nullptr;
    if (visitor != nullptr) {
        ENTITY_LIST bodies;
        visitor->visit(this);
        visitor->getResult(&bodies);
        if (bodies.iteration_count() == 0)
            return Fw::eGenericError;
        Fw::Status st = Fw::eOk;
        outcome r;
        {
            FwAcisUtil::FwKernelBulletin board(r);
            BODY* first = nullptr;
            // Once fetched, the visitor's bodies belong to this method. After the first failure
            // the loop runs on just to delete the remaining ones.
            for (int i = 0; i < bodies.count(); ++i) {
                auto* b = static_cast<BODY*>(bodies[i]);
                if (b == nullptr)
                    continue;
                if (st != Fw::eOk) {
                    api_del_entity(b);
                    continue;
                }
                // Each wire is checked on its own before the merge, so two chains that cross each
                // other do not count as a self-intersection.
                if (checkSelfIntersection != 0 && FwProfile::checkWireSelfInters(FwProfile::firstWire(b))) {
                    st = kSelfIntersecting;
                    api_del_entity(b);
                    continue;
                }
                if (first == nullptr) {
                    first = b;
                } else if (!moveWires(b, first).ok()) {
                    st = Fw::eGenericError;
                    api_del_entity(b);
                }
            }
            if (st != Fw::eOk && first != nullptr)
                api_del_entity(first);
            else
                out = first;
            // The outcome is set while the board constructed on it is still alive, so that the
            // board's scope ends with the final result.
            if (st != Fw::eOk)
                r = outcome(GKR_GEOMETRY_FAILED);
        }
        if (!r.ok() || out == nullptr) {
            out = nullptr;
            return st != Fw::eOk ? st : Fw::eGenericError;
        }
        return Fw::eOk;
    }
    // A single chain, or one picked by its loop number, needs no merging and goes to the base
    // class. With three chains, loop 1 leaves here, while loop -1 continues and joins the three.
    if (ptrlstProfiles().size() <= 1 || loop >= 0)
        return TsFwProfile2d::getWire(out, checkSelfIntersection, nullptr, loop);
    // Several chains, all wanted: one body of every chain wire, chains may meet.
    TsGeMatrix3d m;
    if (placement(m) != Fw::eOk)
        return Fw::eGenericError;
    outcome r;
    {
        FwAcisUtil::FwKernelBulletin board(r);
        BODY* all = nullptr;
        bool ok = true;
        for (const TsFwProfileDescriptor* d : ptrlstProfiles()) {
            BODY* w = nullptr;
            if (d == nullptr || d->buildWire(reversedProfile() ? 1 : 0, w) != Fw::eOk) {
                ok = false;
                break;
            }
            if (all == nullptr)
                all = w;
            else if (!moveWires(w, all).ok()) {
                api_del_entity(w);
                ok = false;
                break;
            }
        }
        // The chains are built and merged in sketch coordinates; the placement is applied once, to
        // the merged body.
        if (ok && all != nullptr)
            ok = FwProfile::placeBody(all, m).ok();
        if (!ok) {
            if (all != nullptr)
                api_del_entity(all);
            r = outcome(GKR_GEOMETRY_FAILED);
        } else {
            out = all;
        }
    }
    if (!r.ok())
        out = nullptr;
    return out != nullptr ? Fw::eOk : Fw::eGenericError;
}

Fw::Status KlvxOpenProfile::getLaminarBodies(ENTITY_LIST& out, bool keepSheet, SketchVisitor* visitor)
{
    out.clear();
    if (visitor == nullptr)
        return Fw::eGenericError;
    // The side setting has to reach the visitor before the visit. Visitors of another type ignore
    // keepSheet.
    if (auto* v = dynamic_cast<OpenProfileVisitor*>(visitor))
        v->setSingleSided(keepSheet);
    visitor->visit(this);
    visitor->getResult(&out);
    return out.iteration_count() > 0 ? Fw::eOk : Fw::eGenericError;
}

// Builds each chain's wire in turn and deletes it again after comparing its ends. A chain that
// cannot be built ends the search with false, even if later chains were not looked at.
bool KlvxOpenProfile::isClosed() const
{
    for (const TsFwProfileDescriptor* d : ptrlstProfiles()) {
        BODY* w = nullptr;
        if (d == nullptr || d->buildWire(reversedProfile() ? 1 : 0, w) != Fw::eOk || w == nullptr)
            return false;
        WIRE* wire = FwProfile::firstWire(w);
        bool closed = false;
        if (wire != nullptr && wire->coedges().size() > 1 && wire->coedges().front()->previous() == nullptr) {
            // An edge may run against the chain, so both ends of the first edge are compared with
            // both ends of the last. A vertex shared by the two edges, as in a two-edge corner, is
            // excluded by f != l. For (0,0)-(10,0), (10,0)-(10,5), (10,5)-(0,0), the first start
            // and the last end are separate vertices at one point, so the chain is closed.
            EDGE* first = wire->coedges().front()->edge();
            EDGE* last = wire->coedges().back()->edge();
            const VERTEX* fe[2] = {first->start(), first->end()};
            const VERTEX* le[2] = {last->start(), last->end()};
            for (const VERTEX* l : le)
                for (const VERTEX* f : fe)
                    closed = closed || (f != l && same_point(f->coords(), l->coords(), resabs));
        }
        api_del_entity(w);
        if (closed)
            return true;
    }
    return false;
}

int KlvxOpenProfile::isConstrainedGeometryValid() const { return 1; }

TsMeDBString KlvxOpenProfile::userName() const { return FwProfile::resourceOrDefault(1980, "Open profile").c_str(); }

const char* KlvxOpenProfile::uiName() const
{
    // The string is static because the returned pointer must outlive the call.
    static const std::string name = FwProfile::resourceOrDefault(1981, "OpenProfile");
    return name.c_str();
}

KlvxOpenProfile* KlvxOpenProfile::openForRead(const DbRef<TsFwClosedProfile2d>& profile, DbRef<KlvxOpenProfile>& opened)
{
    auto* p = KlvxOpenProfile::cast(tsmePeekObject(profile.id()));
    if (p != nullptr && p->isReadEnabled())
        return p;
    // From here on the returned pointer depends on the caller's reference, which has to stay alive
    // while the profile is used.
    opened.setId(profile.id());
    if (profile.isNull() || opened.open(TsDb::kForRead) != Tsrn::eOk)
        return nullptr;
    return KlvxOpenProfile::cast(opened.get());
}
