/*
 * Turns the closed loops of a sketch into planar sheet bodies and holds the loops to the way they
 * lie inside one another. getSurfaces covers and places the loops; getMultiLoopLaminarBody then
 * makes one outer loop with holes, while getMultiLoopLaminarBodies nests loops to any depth and
 * may give several bodies. loopNesting reduces the same nesting to a map of loop numbers, which
 * compute checks against mNesting before replacing it. The map needs distinct loop numbers, which
 * the constructor gives out. The revolution axis is a separate constrained line that is filed and
 * erased with the profile.
 */
#include "profile/TsFwClosedProfile2d.h"

#include "profile/src/FwSheetRelations.h"
#include "profile/FwPartEdgePick.h"
#include "profile/FwProfileKernel.h"

#include "acisutil/FwKernelBulletin.h"
#include "app/msgfile/MessageFile.h"
#include "depid/FwArrayInstance.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/work/TsFwDatumOrientedPlane.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <memory>
#include <set>
#include <typeinfo>
#include <vector>

FW_DEFINE_DATABASE(TsFwClosedProfile2d, TsFwProfile2d, "FWCLPROF2D")

namespace {
constexpr Fw::Status kLoopsTouch = static_cast<Fw::Status>(5126);
constexpr Fw::Status kLoopConfiguration = static_cast<Fw::Status>(5127);

// Empties the list as well, so a second call on the same list does nothing.
void deleteAll(ENTITY_LIST& bodies)
{
    for (ENTITY* b = bodies.first(); b != nullptr; b = bodies.next())
        api_del_entity(b);
    bodies.clear();
}

// A loop's sheet while the loops are nested into one another.
struct NestNode {
    BODY* sheet = nullptr; // owned until merged into another sheet
    NestNode* parent = nullptr;
    std::vector<NestNode*> children;
    // Holds all loops around this one while the pairs are compared, and at most the parent once
    // nest has succeeded.
    std::vector<NestNode*> containers;
};

// Follows the children to any depth; a node does not count as its own descendant.
bool isDescendant(const NestNode* of, const NestNode* node)
{
    for (const NestNode* c : of->children)
        if (c == node || isDescendant(c, node))
            return true;
    return false;
}

// Nests the loops' sheets: each node's children and its immediate container
// (parent); kLoopsTouch when two loops touch or cross.
Fw::Status nest(std::vector<std::unique_ptr<NestNode>>& nodes)
{
    Fw::Status error = Fw::eOk;
    for (std::size_t i = 0; i < nodes.size() && error == Fw::eOk; ++i)
        for (std::size_t k = i + 1; k < nodes.size() && error == Fw::eOk; ++k) {
            NestNode* a = nodes[i].get();
            NestNode* b = nodes[k].get();
            // Each pair is looked at once. Disjoint sheets get no link; of the others one must
            // contain the other, or the loops touch or cross and the nesting stops.
            if (FwProfile::checkDisjoint(a->sheet, b->sheet))
                continue;
            if (FwProfile::contains(b->sheet, a->sheet)) {
                b->children.push_back(a);
                a->containers.push_back(b);
            } else if (FwProfile::contains(a->sheet, b->sheet)) {
                a->children.push_back(b);
                b->containers.push_back(a);
            } else {
                error = kLoopsTouch;
            }
        }
    // Keep only the immediate container of each loop.
    if (error == Fw::eOk)
        for (auto& n : nodes) {
            if (n->containers.size() <= 1) {
                n->parent = n->containers.empty() ? nullptr : n->containers[0];
                continue;
            }
            // The immediate container is the one that does not also reach n through another of its
            // children. With A around B around C, C has the containers A and B: A reaches C
            // through B and is passed over, B does not and becomes the parent.
            NestNode* parent = nullptr;
            for (NestNode* c : n->containers) {
                bool throughOther = false;
                for (NestNode* other : c->children)
                    throughOther = throughOther || (other != n.get() && isDescendant(other, n.get()));
                if (!throughOther) {
                    parent = c;
                    break;
                }
            }
            // Taken out of all its containers first, the parent included, so that n is not listed
            // twice when it is added to the parent below.
            for (NestNode* c : n->containers)
                c->children.erase(std::remove(c->children.begin(), c->children.end(), n.get()), c->children.end());
            n->parent = parent;
            n->containers.assign(parent != nullptr ? 1 : 0, parent);
            if (parent != nullptr)
                parent->children.push_back(n.get());
        }
    return error;
}

using NestNodes = std::vector<std::unique_ptr<NestNode>>;

// One node for each sheet getSurfaces made (covered: its answer), nested; the
// nodes take the sheets. kLoopConfiguration, with the sheets deleted and no
// node, when a loop could not be covered.
Fw::Status nestSheets(int covered, ENTITY_LIST& sheets, NestNodes& nodes)
{
    // getSurfaces stops at the first loop it cannot cover and leaves the sheets made so far in the
    // list.
    if (covered == 0) {
        deleteAll(sheets);
        return kLoopConfiguration;
    }
    // The nodes follow the order of the list, which is the order of the profile's loops;
    // loopNesting pairs the two by index.
    for (ENTITY* e = sheets.first(); e != nullptr; e = sheets.next()) {
        nodes.push_back(std::make_unique<NestNode>());
        nodes.back()->sheet = static_cast<BODY*>(e);
    }
    return nest(nodes);
}

// Subtracts the children from the sheet, unites their children, and so on.
bool mergeChildren(BODY* sheet, NestNode* node, int depth)
{
    for (NestNode* c : node->children) {
        // The node gives up its sheet before the boolean, so the cleanup in
        // getMultiLoopLaminarBodies cannot delete a sheet that has been merged.
        BODY* s = c->sheet;
        c->sheet = nullptr;
        // Even depths cut, odd depths add. For loops A, B, C and D, each inside the one before,
        // the sheet becomes A - B + C - D, with B at depth 0.
        if (!FwProfile::taggedBoolean(s, sheet, depth % 2 == 0 ? SUBTRACTION : UNION))
            return false;
        // The grandchildren of this loop lie inside it: they come back in.
        if (!mergeChildren(sheet, c, depth + 1))
            return false;
    }
    return true;
}
// The outer loop: the sheet that contains every other, the others apart
// (holes may neither touch nor nest); -1 when there is none.
int getOuterLoop(const std::vector<BODY*>& s)
{
    int outer = 0;
    bool settled = false;
    // Starts with sheet 0 and looks for the first sheet that is not apart from it. If sheet 0
    // contains that one, it stays the candidate; if they cross there is no outer loop; otherwise
    // the other one must lie around it and takes its place. A lone sheet, or sheets all apart from
    // sheet 0, settle nothing and give -1.
    for (std::size_t i = 1; i < s.size() && !settled; ++i) {
        if (FwProfile::contains(s[outer], s[i])) {
            settled = true;
        } else if (!FwProfile::checkDisjoint(s[outer], s[i])) {
            if (FwProfile::checkIntersect(s[outer], s[i]))
                return -1;
            outer = static_cast<int>(i);
            settled = true;
        }
    }
    if (!settled)
        return -1;
    // The first pass compared the candidate with some of the sheets only, so it is now checked
    // against all of them.
    for (std::size_t i = 0; i < s.size(); ++i)
        if (static_cast<int>(i) != outer && !FwProfile::contains(s[outer], s[i]))
            return -1;
    for (std::size_t i = 0; i < s.size(); ++i)
        for (std::size_t k = i + 1; k < s.size(); ++k)
            if (static_cast<int>(i) != outer && static_cast<int>(k) != outer && !FwProfile::checkDisjoint(s[i], s[k]))
                return -1;
    return outer;
}
} // namespace

TsFwClosedProfile2d::TsFwClosedProfile2d(const DbRef__TsFwPart& part, const TsDbObjectId& plane,
                                         const DbRef<TsFwConstraintGroup>& group,
                                         const TsFwProfileDescriptorTsMePtrList& descriptors)
    : TsFwProfile2d(part, plane, group, descriptors)
{
    // Loops get their position in the list as number, 0 to N-1. A single loop keeps the number it
    // has, since it has no nesting to record.
    if (descriptors.size() > 1)
        for (std::size_t i = 0; i < descriptors.size(); ++i)
            if (descriptors[i] != nullptr)
                descriptors[i]->setLoopIndex(static_cast<int>(i));
}

Fw::Status TsFwClosedProfile2d::setRevolutionAxis(const DbRef<TsFwConstrainedLine>& line)
{
    assertWriteEnabled();
    mAxis = line;
    return Fw::eOk;
}

Fw::Status TsFwClosedProfile2d::getAxisData(straight& out) const
{
    // Fails without an axis, when the line or the group cannot be opened, or when the line has no
    // direction; out is then left alone.
    if (mAxis.id().isNull())
        return Fw::eGenericError;
    DbRef<TsFwConstrainedLine> line(mAxis.id(), TsDb::kForRead);
    DbRef<TsFwConstraintGroup> group(refConstraintGroup().id(), TsDb::kForRead);
    TsGeMatrix3d m;
    if (!line.isOpen() || !group.isOpen() || placement(m) != Fw::eOk)
        return Fw::eGenericError;
    TsGePoint3d root;
    TsGeVector3d dir;
    line->getLineData(&root, &dir);
    // Written as a negated comparison so that a length that is not a number fails too.
    if (!(dir.length() > 1e-12))
        return Fw::eGenericError;
    // The group's placement is the plane's; the pattern transform comes after.
    const TsGePoint3d r = m * root;
    // The direction is the difference of two transformed points, so the translation drops out. A
    // shift by (10,0,0) takes root (1,0,0) to (11,0,0) and, with dir (0,2,0), the second point to
    // (11,2,0); the result is (0,1,0).
    const TsGeVector3d d = (m * (root + dir) - r).normal();
    out = straight(position(r.x, r.y, r.z), unit_vector(d.x, d.y, d.z));
    return Fw::eOk;
}

// Returns 1 with one placed sheet for each loop, in loop order, or 0 at the first loop that fails.
// The caller owns the sheets in both cases and must delete those already in the list.
int TsFwClosedProfile2d::getSurfaces(ENTITY_LIST& out)
{
    TsGeMatrix3d m;
    if (placement(m) != Fw::eOk)
        return 0;
    for (const TsFwProfileDescriptor* d : ptrlstProfiles()) {
        BODY* sheet = nullptr;
        if (d == nullptr || d->getSurfaceBody(sheet) != Fw::eOk)
            return 0;
        if (!FwProfile::placeBody(sheet, m).ok()) {
            api_del_entity(sheet);
            return 0;
        }
        out.add(sheet);
    }
    return 1;
}

Fw::Status TsFwClosedProfile2d::getLaminarBody(BODY*& out, bool keepSheet)
{
    out = nullptr;
    // A profile without loops takes the single-loop way too, and getWire then decides the result.
    return ptrlstProfiles().size() < 2 ? getSingleLoopLaminarBody(out, keepSheet)
                                       : getMultiLoopLaminarBody(out, keepSheet);
}

Fw::Status TsFwClosedProfile2d::getLaminarBody(DbRef<TsFwClosedProfile2d>& profile, BODY*& out)
{
    out = nullptr;
    return profile.isOpen() ? profile->getLaminarBody(out, false) : Fw::eGenericError;
}

Fw::Status TsFwClosedProfile2d::getSingleLoopLaminarBody(BODY*& out, bool keepSheet)
{
    BODY* body = nullptr;
    const Fw::Status st = getWire(body, 1, nullptr, -1);
    if (st != Fw::eOk)
        return st;
    outcome r;
    // The wire body is covered in place and becomes the sheet. On failure it is deleted here and
    // the kernel's outcome goes to the error manager.
    if (!FwProfile::coverUpward(body, r, true)) {
        api_del_entity(body);
        TsFwErrorMgr::registerAcisError(r);
        return Fw::eAcisError;
    }
    if (!keepSheet && !makeLaminar(body))
        return Fw::eAcisError;
    out = body;
    return Fw::eOk;
}

Fw::Status TsFwClosedProfile2d::getMultiLoopLaminarBody(BODY*& out, bool keepSheet)
{
    ENTITY_LIST sheets;
    if (getSurfaces(sheets) == 0) {
        deleteAll(sheets);
        return Fw::eGenericError;
    }
    std::vector<BODY*> s;
    for (ENTITY* e = sheets.first(); e != nullptr; e = sheets.next())
        s.push_back(static_cast<BODY*>(e));
    // Only one level of holes is accepted here; a loop inside a hole makes getOuterLoop fail.
    // getMultiLoopLaminarBodies handles deeper nesting.
    const int outer = getOuterLoop(s);
    if (outer < 0) {
        deleteAll(sheets);
        return Fw::eGenericError;
    }
    // The holes are united into one sheet, the first hole taking in the others, and cut from the
    // outer sheet in a single step. getOuterLoop has made sure that they are apart.
    BODY* holes = nullptr;
    bool ok = true;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (static_cast<int>(i) == outer)
            continue;
        if (holes == nullptr) {
            holes = s[i];
        } else {
            ok = ok && FwProfile::taggedBoolean(s[i], holes, UNION);
        }
        s[i] = nullptr;
    }
    BODY* result = s[outer];
    ok = ok && holes != nullptr && FwProfile::taggedBoolean(holes, result, SUBTRACTION);
    if (!ok || (!keepSheet && !makeLaminar(result))) {
        if (result != nullptr)
            api_del_entity(result);
        // A subtraction that worked has used up the holes; after a failed step they are deleted
        // here, unless the kernel already did so.
        if (!ok && holes != nullptr && !holes->is_deleted())
            api_del_entity(holes);
        return Fw::eGenericError;
    }
    out = result;
    return Fw::eOk;
}

Fw::Status TsFwClosedProfile2d::getLaminarBodies(ENTITY_LIST& out, bool keepSheet, SketchVisitor*)
{
    if (ptrlstProfiles().size() > 1)
        return getMultiLoopLaminarBodies(out, keepSheet, false);
    BODY* body = nullptr;
    const Fw::Status st = getSingleLoopLaminarBody(body, keepSheet);
    // The caller owns whatever is added, and the status is passed on with it.
    if (body != nullptr)
        out.add(body);
    return st;
}

Fw::Status TsFwClosedProfile2d::checkSheets()
{
    ENTITY_LIST sheets;
    // The bodies are built for their status alone and deleted at once. On success the present
    // nesting is adopted without being compared with the old one, unlike in compute.
    const Fw::Status st = getLaminarBodies(sheets, false, nullptr);
    deleteAll(sheets);
    std::map<int, int> nesting;
    if (st == Fw::eOk && holdsNesting() && loopNesting(nesting) == Fw::eOk)
        keepNesting(nesting);
    return st;
}

void TsFwClosedProfile2d::keepNesting(const std::map<int, int>& nesting)
{
    // An unchanged nesting returns before the profile is marked as modified, so it leaves no undo
    // record.
    if (nesting == mNesting)
        return;
    // Filed, and so recorded for undo, when the profile is open for write.
    if (isWriteEnabled())
        assertWriteEnabled();
    mNesting = nesting;
}

Fw::Status TsFwClosedProfile2d::loopNesting(std::map<int, int>& out)
{
    out.clear();
    ENTITY_LIST sheets;
    NestNodes nodes;
    // The nodes only borrow the sheets here. The list still holds them all and deletes them at the
    // end, or is already empty when a loop could not be covered.
    Fw::Status st = nestSheets(getSurfaces(sheets), sheets, nodes);
    const TsFwProfileDescriptorTsMePtrList& loops = ptrlstProfiles();
    // Loops are told apart by their numbers: without distinct ones (older drawings
    // number every loop 0) there is no nesting to hold them to.
    for (std::size_t i = 0; st == Fw::eOk && i < loops.size(); ++i)
        for (std::size_t k = i + 1; k < loops.size(); ++k)
            if (loops[i]->getLoopIndex() == loops[k]->getLoopIndex())
                st = kLoopConfiguration;
    // Maps each loop's number to that of its immediate container, -1 for an outermost loop. Loop 0
    // around loop 1 around loop 2 gives {0: -1, 1: 0, 2: 1}.
    for (std::size_t i = 0; st == Fw::eOk && i < nodes.size() && i < loops.size(); ++i) {
        int parent = -1;
        for (std::size_t k = 0; k < nodes.size() && k < loops.size(); ++k)
            if (nodes[k].get() == nodes[i]->parent)
                parent = loops[k]->getLoopIndex();
        out[loops[i]->getLoopIndex()] = parent;
    }
    deleteAll(sheets);
    if (st != Fw::eOk)
        out.clear();
    return st;
}

bool TsFwClosedProfile2d::holdsNesting() const
{
    // Open chains, texts and break lines have no regions a user reshapes.
    return typeid(*this) == typeid(TsFwClosedProfile2d) && ptrlstProfiles().size() > 1;
}

Fw::Status TsFwClosedProfile2d::keepsNesting(const std::map<int, int>& nesting) const
{
    // Only loops that had a container are held to it. With {0: -1, 1: 0} kept, {0: -1, 1: -1} is
    // refused because loop 1 has left loop 0. An outermost loop may move into another one, and a
    // loop number that no longer exists is passed over.
    for (const auto& [loop, parent] : mNesting) {
        const auto now = nesting.find(loop);
        if (parent >= 0 && now != nesting.end() && now->second != parent) {
            tsutPrintf("\nA loop of the profile has left the loop around it: the profile makes no region.");
            return kLoopConfiguration;
        }
    }
    return Fw::eOk;
}

Fw::Status TsFwClosedProfile2d::checkLoopNesting()
{
    std::map<int, int> nesting;
    // Loops that touch or cross are the sheets' to refuse.
    if (!holdsNesting() || loopNesting(nesting) != Fw::eOk)
        return Fw::eOk;
    // Compares without storing, so a check leaves the kept nesting as it is.
    return keepsNesting(nesting);
}

Fw::Status TsFwClosedProfile2d::compute(const TsFwComputeContext& context)
{
    const Fw::Status st = TsFwProfile2d::compute(context);
    std::map<int, int> nesting;
    if (st != Fw::eOk || !holdsNesting() || loopNesting(nesting) != Fw::eOk)
        return st;
    // Compared before it is stored: a refused nesting does not replace the kept one, and the next
    // compute is still measured against the last accepted state.
    if (const Fw::Status kept = keepsNesting(nesting); kept != Fw::eOk)
        return kept;
    keepNesting(nesting);
    return Fw::eOk;
}

int TsFwClosedProfile2d::migrate(const DbRef<TsFwConstraintGroup>& newGroup, FwSketchLoopList& newLoops)
{
    // The kept nesting speaks of the old loops' numbers. Once it is empty, the next compute takes
    // the new loops as they stand.
    keepNesting({});
    return TsFwProfile2d::migrate(newGroup, newLoops);
}

Fw::Status TsFwClosedProfile2d::getMultiLoopLaminarBodies(ENTITY_LIST& out, bool keepSheet, bool keepSurfaces)
{
    ENTITY_LIST sheets;
    NestNodes nodes;
    Fw::Status error = nestSheets(getSurfaces(sheets), sheets, nodes);
    // No node means that there is nothing to merge or clean up: the sheets were deleted by
    // nestSheets, or the profile has no loops.
    if (nodes.empty())
        return error;
    // Depth order of children does not matter; list order is kept.
    std::vector<BODY*> kept;
    for (auto& n : nodes) {
        if (error != Fw::eOk)
            break;
        // A region starts at an outermost loop; the loops inside it are brought in by
        // mergeChildren.
        if (!n->containers.empty())
            continue;
        // Ownership passes from the node to this region and then to out, so the cleanup at the end
        // does not meet the sheet twice.
        BODY* body = n->sheet;
        n->sheet = nullptr;
        kept.push_back(body);
        if (!mergeChildren(body, n.get(), 0))
            error = kLoopConfiguration;
        if (error == Fw::eOk && !keepSheet && !makeLaminar(body)) {
            body = nullptr;
            error = kLoopConfiguration;
        }
        if (body == nullptr) {
            kept.pop_back();
            error = kLoopConfiguration;
            break;
        }
        ENTITY_LIST pieces;
        // An island inside a hole leaves a body with faces that do not hang together. Such a body
        // is split and its pieces are handed out one by one; if it cannot be split it goes out
        // whole.
        if (body->entities(GK_FACE).size() > 1 && api_separate_body(body, pieces).ok()) {
            for (ENTITY* p = pieces.first(); p != nullptr; p = pieces.next())
                out.add(p);
        } else {
            out.add(body);
        }
    }
    if (error == Fw::eOk)
        return Fw::eOk;
    // On failure the whole list is emptied, including what it held before the call, so callers
    // should pass a list of their own.
    deleteAll(out);
    if (!keepSurfaces)
        for (auto& n : nodes)
            if (n->sheet != nullptr)
                api_del_entity(n->sheet);
    return error;
}

TsMeDBString TsFwClosedProfile2d::userName() const { return messageOrDefault("Closed profile", 11, 2); }

int TsFwClosedProfile2d::selectProfile(const DbRef<TsFwConstraintGroup>& group, FwSketchLoopList& out)
{
    TsFwProfileDescriptorTsMePtrList loops;
    TsFwConstrainedGeometryTsMeDbRefArray fromEdges;
    const int found = selectProfile(group, loops, fromEdges);
    out.insert(out.end(), loops.begin(), loops.end());
    // Part edges picked to close the sketch bring new geometry with them, whose dependency ids are
    // connected here. The overload without a geometry list drops that list and leaves them
    // unconnected.
    if (found != 0)
        connectNewDepIDs(fromEdges);
    return found;
}

int TsFwClosedProfile2d::selectProfile(const DbRef<TsFwConstraintGroup>& group, TsFwProfileDescriptorTsMePtrList& out)
{
    TsFwConstrainedGeometryTsMeDbRefArray fromEdges;
    return selectProfile(group, out, fromEdges);
}

int TsFwClosedProfile2d::selectProfile(const DbRef<TsFwConstraintGroup>& group, TsFwProfileDescriptorTsMePtrList& out,
                                       TsFwConstrainedGeometryTsMeDbRefArray& newGeometry)
{
    TsMeUGrNodeTsMeDbRefArrayTsMePtrArray loops;
    Fw::Status st = Fw::eGenericError;
    {
        // The block ends the read access to the group before the pick below works on the same
        // group.
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
        if (!g.isOpen())
            return 0;
        st = g->findProfiles(&loops, true);
    }
    const std::size_t before = out.size();
    if (st == Fw::eOk)
        for (const TsMeUGrNodeTsMeDbRefArray* loop : loops)
            if (loop != nullptr)
                out.push_back(new TsFwProfileDescriptor(*loop));
    // Counts only what this call has added, since out may already hold loops from the caller.
    const bool none = st == Fw::eOk && out.size() == before;
    // The node arrays are owned here and deleted on failure too; the descriptors have been made by
    // then.
    for (TsMeUGrNodeTsMeDbRefArray* loop : loops)
        delete loop;
    if (st != Fw::eOk)
        return 0;
    // No loop: part edges may close the sketch. A pick that does not close it
    // hands nothing out.
    if (none && FwProfile::pickPartEdgesForProfile(group, newGeometry, out, FwProfile::kCloseProfile) != Fw::eOk) {
        for (std::size_t i = before; i < out.size(); ++i)
            delete out[i];
        out.resize(before);
    }
    if (out.size() == before) {
        FwProfile::printMessage(18, "\nThe sketch does not form a closed profile.", 115);
        return 0;
    }
    return 1;
}

const char* TsFwClosedProfile2d::uiName() const { return messageOrDefault("Profile", 11, 10); }

Tsrn::ErrorStatus TsFwClosedProfile2d::copyFields(const TsFwConstrainedSketch& other)
{
    const Tsrn::ErrorStatus es = TsFwProfile2d::copyFields(other);
    // Another kind of sketch has no axis to give, so the present one stays.
    if (const auto* closed = TsFwClosedProfile2d::cast(&other))
        mAxis = closed->mAxis;
    return es;
}

void TsFwClosedProfile2d::scanRefs(std::vector<TsDbObjectId>& refs) const
{
    TsFwProfile2d::scanRefs(refs);
    if (!mAxis.isNull())
        refs.push_back(mAxis.id());
}

Tsrn::ErrorStatus TsFwClosedProfile2d::subErase(bool erasing)
{
    // The axis line goes with its profile. During undo or an aborted transaction the database
    // restores the objects itself, so the line is left alone.
    if (erasing && !isUndoing() && !isTransactionAborting()) {
        backup();
        if (!mAxis.id().isNull()) {
            DbRef<TsFwConstrainedLine> line(mAxis.id(), TsDb::kForWrite);
            if (line.isOpen() && !line->isErased())
                line->erase();
        }
        mAxis = DbRef<TsFwConstrainedLine>();
    }
    return TsFwProfile2d::subErase(erasing);
}

Tsrn::ErrorStatus TsFwClosedProfile2d::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwProfile2d::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSoftPointerId(mAxis.id());
    // The nesting ends the record of a plain closed profile only (see holdsNesting).
    if (typeid(*this) == typeid(TsFwClosedProfile2d)) {
        // A count, then pairs of loop and container: {0: -1, 1: 0} is written as 2, 0, -1, 1, 0.
        // dwgInFields reads the same order.
        filer->writeInt32(static_cast<std::int32_t>(mNesting.size()));
        for (const auto& [loop, parent] : mNesting) {
            filer->writeInt32(loop);
            filer->writeInt32(parent);
        }
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwClosedProfile2d::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwProfile2d::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    TsDbSoftPointerId axis;
    if (filer->readSoftPointerId(&axis) != Tsrn::eOk)
        return filer->filerStatus();
    mAxis = DbRef<TsFwConstrainedLine>(TsDbObjectId(axis));
    mNesting.clear();
    // Records saved before the nesting was kept end at the axis: their loops
    // are taken as they stand at the first compute.
    if (typeid(*this) != typeid(TsFwClosedProfile2d) || filer->atEnd())
        return filer->filerStatus();
    std::int32_t count = 0;
    if (filer->readInt32(&count) != Tsrn::eOk)
        return filer->filerStatus();
    // A nesting has at most one entry per loop, so a larger or negative count is refused before
    // any pair is read.
    if (count < 0 || static_cast<std::size_t>(count) > ptrlstProfiles().size())
        return Tsrn::eInvalidInput;
    std::set<int> loops;
    for (const TsFwProfileDescriptor* d : ptrlstProfiles())
        if (d != nullptr)
            loops.insert(d->getLoopIndex());
    std::map<int, int> nesting;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t loop = 0, parent = 0;
        if (filer->readInt32(&loop) != Tsrn::eOk || filer->readInt32(&parent) != Tsrn::eOk)
            return filer->filerStatus();
        // The loop must be one of the profile's, and its container either -1 or another of its
        // loops. With loops 0 and 1, the pair (1, 0) passes, while (1, 1) and (1, 5) make the
        // record invalid.
        const bool known = loops.count(loop) != 0 && (parent == -1 || (parent != loop && loops.count(parent) != 0));
        if (!known)
            return Tsrn::eInvalidInput;
        nesting[loop] = parent;
    }
    // Stored after all pairs have passed; a record refused halfway leaves the nesting empty.
    mNesting = nesting;
    return filer->filerStatus();
}

bool TsFwClosedProfile2d::bHasModelEdge(const TsMeDGrNodeTsMeDbRefArray& ids) const
{
    // The axis is held apart from the sketch's loops, so its ties to model edges are asked for
    // separately.
    return TsFwProfile2d::bHasModelEdge(ids) || (!mAxis.id().isNull() && isBoundToAny(mAxis.id(), ids));
}
