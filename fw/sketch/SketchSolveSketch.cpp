#include "sketch/SketchSolveSketch.h"

#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "feature/work/TsFwDatumFeat.h"
#include "sketch/SketchModelBound.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwVirtualCurve.h"
#include "sketch/TsFwWorkPointSketch.h"
#include "sketch/GroupMembers.h"

#include "app/TsFwDocInfo.h"

#include <tsme/TsMeDGraph.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {
bool solved(Fw::Status r) { return r == Fw::eOk || r == Fw::eUnderConstrained; }

// A resource text with its one "%d" replaced by the number (appended when it has none).
std::string withNumber(const std::string& text, int n)
{
    const std::size_t at = text.find("%d");
    const std::string number = std::to_string(n);
    return at == std::string::npos ? text + number : text.substr(0, at) + number + text.substr(at + 2);
}

// Evaluates the group; 5000 without a solver model, 5032 for geometry that cannot be solved.
Fw::Status evaluate(const DbRef<TsFwConstraintGroup>& groupRef)
{
    DbRef<TsFwConstraintGroup> group(groupRef.id(), TsDb::kForRead);
    if (!group.isOpen())
        return Fw::eBadInput;
    const int r = group->solve();
    return r == 0 ? Fw::eGenericError : r < 0 ? Fw::eBadInput : Fw::eOk;
}

Fw::Status verdict(const DbRef<TsFwConstraintGroup>& group, int report, bool checkDimensions)
{
    return report != 0 ? reportSolutionStatus(group) : getSolutionStatus(group, checkDimensions);
}

// False when some geometry could not be written back.
bool commit(const DbRef<TsFwConstraintGroup>& groupRef)
{
    DbRef<TsFwConstraintGroup> group(groupRef.id(), TsDb::kForRead);
    return !group.isOpen() || group->commitUpdate() != 0;
}

DbRef<TsFwConstraintGroup> groupOf(const TsDbObjectId& sketch)
{
    DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
    return s.isOpen() ? s->refConstraintGroup() : DbRef<TsFwConstraintGroup>();
}

bool isWorkPoint(const TsDbObjectId& sketch) { return TsFwWorkPointSketch::cast(tsmePeekObject(sketch)) != nullptr; }

DbRef<TsFwAppl> hostAppl()
{
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    return info != nullptr ? DbRef<TsFwAppl>(info->getHostAppl().id()) : DbRef<TsFwAppl>();
}

// A work point is drawn by its display in the part's block: the active part
// instance is drawn again to show it where the solve left it.
void redrawActivePartInstance()
{
    DbRef<TsFwAppl> appl(hostAppl().id(), TsDb::kForRead);
    if (appl.isOpen())
        appl->activePartInst().drawInstance();
}

// The kinds a walk of highlights opens, told apart once per type.
struct HighlightKinds {
    FwRxKind<TsFwConstrainedGeometry> node;
    FwRxKind<TsFwVirtualGeometry> record;
};

// While a pass lives, taking a group's highlights off waits for its end: the
// nodes highlighted again meanwhile keep theirs untouched (no redraw, no undo
// record) and only the others are taken off then.
struct DeferredHighlights {
    int depth = 0;
    std::vector<TsDbObjectId> groups;                       // to be taken off, in order
    std::map<TsDbObjectId, std::vector<TsDbObjectId>> kept; // per group, highlighted since (sorted at the end)
};
DeferredHighlights gDeferred;
std::uint64_t gHighlightOpens = 0;

// A geometry node and its record, as a walk read them.
struct NodeRecord {
    TsDbObjectId node, record;
};

void highlightRecord(const TsFwConstraintGroup& group, const NodeRecord& at, bool on, HighlightKinds& kinds);

// `keep`, when given, is sorted.
void takeHighlightsOff(const TsFwConstraintGroup& group, const std::vector<TsDbObjectId>* keep)
{
    std::vector<NodeRecord> off;
    sketchGroup::forMembers<TsFwConstrainedGeometry>(
        group.getGraphNodes(), [&](const TsDbObjectId& id, const TsFwConstrainedGeometry& node) {
            if (keep == nullptr || !std::binary_search(keep->begin(), keep->end(), id))
                off.push_back({id, node.refTsFwVirtualGeometry().id()});
        });
    HighlightKinds kinds;
    for (const NodeRecord& at : off)
        highlightRecord(group, at, false, kinds);
}

// Highlights (or not) the record of one geometry node, placed by the group's matrices.
void highlightNode(const TsFwConstraintGroup& group, const TsDbObjectId& nodeId, bool on, HighlightKinds& kinds)
{
    NodeRecord at{nodeId, TsDbObjectId()};
    sketchGroup::withMember(nodeId, kinds.node,
                            [&](const TsFwConstrainedGeometry& n) { at.record = n.refTsFwVirtualGeometry().id(); });
    highlightRecord(group, at, on, kinds);
}

void highlightRecord(const TsFwConstraintGroup& group, const NodeRecord& at, bool on, HighlightKinds& kinds)
{
    if (on && gDeferred.depth > 0)
        if (const auto k = gDeferred.kept.find(group.objectId()); k != gDeferred.kept.end())
            k->second.push_back(at.node);
    const TsDbObjectId& recordId = at.record;
    if (recordId.isNull())
        return;
    // Every solve walks every node: a record already as asked is left unopened
    // (the open for write would change nothing and costs the most).
    bool already = false;
    sketchGroup::withMember(recordId, kinds.record, [&](const TsFwVirtualGeometry& r) { already = r.highlightIs(on); });
    if (already)
        return;
    sketchGroup::OpenMember<TsFwVirtualGeometry> record(recordId, TsDb::kForWrite, kinds.record);
    if (!record.isOpen())
        return;
    ++gHighlightOpens;
    if (on)
        record->highlight(group.matLocalToWorldTrans(), group.matPartInstanceTrans());
    else
        record->unhighlight(group.matLocalToWorldTrans(), group.matPartInstanceTrans());
}

bool commitSketchAndDependants(const TsDbObjectId& sketch, int highlight, std::set<TsDbObjectId>& done)
{
    if (!done.insert(sketch).second)
        return true;
    const DbRef<TsFwConstraintGroup> group = groupOf(sketch);
    bool written = group.isNull() || commit(group);
    if (isWorkPoint(sketch))
        redrawActivePartInstance();
    if (highlight != 0 && !group.isNull())
        highlightUnderDefinedGeometry(group);
    TsMeDGrNodeTsMeDbRefArray successors;
    {
        DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
        if (s.isOpen())
            s->getSuccessors(&TsMeDGraph::bIncludeEdgeNodes, successors, 0);
    }
    for (int i = 0; i < successors.length(); ++i)
        if (TsFwConstrainedSketch::cast(tsmePeekObject(successors[i].id())) != nullptr)
            written = commitSketchAndDependants(successors[i].id(), highlight, done) && written;
    return written;
}

// Solves the sketch, then (while each solves) the sketches that depend on it;
// the groups that solved are collected for the write-back.
// A sketch met again on the way down depends on itself: the walk stops with
// 5007 instead of going round; one met again on another branch is solved once.
Fw::Status solveSketchAndDependants(const TsDbObjectId& sketch, int report, int& needsUpdate,
                                    std::set<TsDbObjectId>& visited, std::set<TsDbObjectId>& descending,
                                    std::vector<DbRef<TsFwConstraintGroup>>& groups, KeptTrial* kept)
{
    if (descending.count(sketch) != 0) {
        if (report != 0)
            tsutPrintf("%s", "\nThe sketch depends on itself; its dependants were not solved.");
        return Fw::eCyclicDependency;
    }
    if (!visited.insert(sketch).second)
        return Fw::eOk;
    struct Descent {
        std::set<TsDbObjectId>& on;
        TsDbObjectId id;
        ~Descent() { on.erase(id); }
    } descent{descending, sketch};
    descending.insert(sketch);
    const DbRef<TsFwConstraintGroup> group = groupOf(sketch);
    if (group.isNull())
        return Fw::eBadInput;
    if (report != 0)
        unhighlightConstraintGroup(group);
    bool touched = false;
    updateReadOnlyGeometries(group, nullptr, &touched);
    // The trial that took the last constraint in solved these very equations
    // from this very place; it stands unless the model moved something since.
    const bool standing = kept != nullptr && kept->group == group.id() && !touched;
    if (kept != nullptr)
        kept->group = TsDbObjectId();
    Fw::Status r = standing ? Fw::eOk : evaluate(group);
    if (r != Fw::eOk)
        return r;
    // A standing trial's verdict was read from these very statuses.
    r = standing && report == 0 ? kept->verdict : verdict(group, report, true);
    if (!solved(r))
        return r;
    groups.push_back(group);
    // The answer is the last dependent sketch's state, else the sketch's own.
    Fw::Status status = r;
    TsMeDGrNodeTsMeDbRefArray successors;
    {
        DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
        s->getSuccessors(&TsMeDGraph::bIncludeEdgeNodes, successors, 0);
    }
    for (int i = 0; i < successors.length(); ++i) {
        const TsDbObjectId next = successors[i].id();
        const TsDbObject* peek = tsmePeekObject(next);
        if (TsFwConstrainedSketch::cast(peek) != nullptr) {
            const Fw::Status d =
                solveSketchAndDependants(next, report, needsUpdate, visited, descending, groups, nullptr);
            if (!solved(d))
                return d;
            status = d;
        } else if (TsFwDatumFeat::cast(peek) != nullptr) {
            DbRef<TsFwDatumFeat> feature(next, TsDb::kForWrite);
            TsMeDGrNodeTsMeDbRefArray further;
            if (feature.isOpen())
                feature->getSuccessors(&TsMeDGraph::bIncludeEdgeNodes, further, 0);
            if (feature.isOpen() && further.length() <= 1)
                feature->compute(TsFwComputeAsNormalContext::defaultContext());
            else
                needsUpdate = 1;
        } else if (TsFwFeature::cast(peek) != nullptr) {
            needsUpdate = 1;
        }
    }
    return status;
}
} // namespace

Fw::Status checkZeroLengthSegments(const DbRef<TsFwConstraintGroup>& groupRef, int warn)
{
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    {
        DbRef<TsFwConstraintGroup> group(groupRef.id(), TsDb::kForRead);
        if (!group.isOpen())
            return Fw::eOk;
        group->getGeometryNodes(nodes);
    }
    Fw::Status r = Fw::eOk;
    for (int i = 0; i < nodes.length() && r == Fw::eOk; ++i) {
        DbRef<TsFwConstrainedGeometry> node(nodes[i].id(), TsDb::kForRead);
        const TsDbObjectId record = node.isOpen() ? node->refTsFwVirtualGeometry().id() : TsDbObjectId();
        node.release();
        DbRef<TsFwVirtualCurve> curve(record, TsDb::kForRead);
        // Splines are not curves of this kind yet; their records will say so.
        if (!curve.isOpen() || curve->isBounded() == 0)
            continue;
        const TsGePoint3d s = curve->startPoint(), e = curve->endPoint();
        if (std::hypot(s.x - e.x, s.y - e.y) < 1e-6)
            r = Fw::eGenericError;
    }
    if (warn != 0 && r == Fw::eGenericError)
        tsutPrintf("%s", messageOrDefault("\nWarning - constraint causes zero length segment.", 153, 7));
    return r;
}

Fw::Status reportSolutionStatus(const DbRef<TsFwConstraintGroup>& groupRef)
{
    DbRef<TsFwConstraintGroup> group(groupRef.id(), TsDb::kForWrite);
    if (!group.isOpen())
        return Fw::eBadInput;
    int first = 0, missing = 0, second = 0;
    TsFwConstrainedGeometryTsMeDbRefArray problems;
    const Fw::Status r = group->balance(first, missing, second, &problems);
    HighlightKinds kinds;
    for (int i = 0; i < problems.length(); ++i)
        highlightNode(*group.get(), problems[i].id(), true, kinds);
    switch (static_cast<int>(r)) {
    case Fw::eOverConstrained:
        tsutPrintf("%s", messageOrDefault("\nThe highlighted geometries are over constrained.", 153, 5));
        break;
    case Fw::eInconsistent:
        tsutPrintf("%s", messageOrDefault("\nThe highlighted geometries are inconsistently constrained.", 153, 6));
        break;
    case Fw::eOk:
    case Fw::eUnderConstrained:
        if (missing == 1)
            tsutPrintf("%s", TsFwAppl::getMessage(4410).c_str());
        else if (missing > 1)
            tsutPrintf("%s", withNumber(TsFwAppl::getMessage(4411), missing).c_str());
        else
            tsutPrintf("%s", messageOrDefault("\nSolved fully constrained sketch.", 153, 3));
        break;
    default:
        break;
    }
    return r;
}

Fw::Status solveConstraintGroup(const DbRef<TsFwConstrainedSketch>& sketch, int report, bool checkDimensions)
{
    HighlightPass pass;
    const DbRef<TsFwConstraintGroup> group = groupOf(sketch.id());
    if (group.isNull())
        return Fw::eBadInput;
    if (report != 0)
        unhighlightConstraintGroup(group);
    Fw::Status r = evaluate(group);
    if (r != Fw::eOk)
        return r;
    r = verdict(group, report, checkDimensions);
    if (!solved(r))
        return r;
    checkZeroLengthSegments(group, report);
    if (!commit(group))
        return Fw::eUpdateFailed;
    const bool workPoint = isWorkPoint(sketch.id());
    if (workPoint) {
        DbRef<TsFwAppl> appl(hostAppl().id(), TsDb::kForRead);
        const auto* s = TsFwConstrainedSketch::cast(tsmePeekObject(sketch.id()));
        if (appl.isOpen() && s != nullptr)
            appl->onUpdatePart(TsMeService::currentDoc().hostDatabase(), s->partId());
    }
    return report != 0 && !workPoint ? highlightUnderDefinedGeometry(group) : r;
}

Fw::Status solveConstraintGroups(const DbRef<TsFwConstrainedSketch>& sketch, int report, KeptTrial* kept)
{
    // Highlights taken off before the solve and put back after it stay.
    HighlightPass pass;
    int needsUpdate = 0;
    std::set<TsDbObjectId> visited, descending;
    std::vector<DbRef<TsFwConstraintGroup>> groups;
    const Fw::Status r = solveSketchAndDependants(sketch.id(), report, needsUpdate, visited, descending, groups, kept);
    if (!solved(r))
        return r;
    if (!commitSketchAndDependants(sketch, report))
        return Fw::eUpdateFailed;
    if (needsUpdate != 0) {
        tsutPrintf("%s", messageOrDefault("\nYou will need to do KVUPDATE to make the model current.", 153, 8));
        DbRef<TsFwConstrainedSketch> s(sketch.id(), TsDb::kForWrite);
        if (s.isOpen())
            s->queueForUpdate();
    }
    return r;
}

Fw::Status highlightUnderDefinedGeometry(const DbRef<TsFwConstraintGroup>& groupRef)
{
    DbRef<TsFwConstraintGroup> group(groupRef.id(), TsDb::kForRead);
    if (group.isOpen())
        highlightUnderDefinedGeometry(*group.get());
    return Fw::eOk;
}

void highlightUnderDefinedGeometry(const TsFwConstraintGroup& group)
{
    // The nodes to highlight, found in one walk that reads them in place.
    std::vector<NodeRecord> under;
    FwRxKind<TsFwConstrainedPoint> point;
    FwRxKind<TsFwVirtualGeometry> record;
    sketchGroup::forMembers<TsFwConstrainedGeometry>(
        group.getGraphNodes(), [&](const TsDbObjectId& id, TsFwConstrainedGeometry& node) {
            if (group.geometryNodeStatus(node) != G_UNDER_DEFINED)
                return;
            // A construction point hanging off one curve is no user's concern.
            if (point.cast(&node) != nullptr && node.numAdjacentNodes() == 1) {
                bool construction = false;
                sketchGroup::withMember(node.refTsFwVirtualGeometry().id(), record,
                                        [&](const TsFwVirtualGeometry& r) { construction = r.isConstruction() != 0; });
                if (construction)
                    return;
            }
            under.push_back({id, node.refTsFwVirtualGeometry().id()});
        });
    HighlightKinds kinds;
    for (const NodeRecord& at : under)
        highlightRecord(group, at, true, kinds);
}

void unhighlightConstraintGroup(const DbRef<TsFwConstraintGroup>& groupRef)
{
    DbRef<TsFwConstraintGroup> group(groupRef.id(), TsDb::kForRead);
    if (group.isOpen())
        unhighlightConstraintGroup(*group.get());
}

void unhighlightConstraintGroup(const TsFwConstraintGroup& group)
{
    if (gDeferred.depth == 0) {
        takeHighlightsOff(group, nullptr);
        return;
    }
    // Whatever was highlighted before goes at the end of the pass unless it is highlighted again.
    const auto [k, added] = gDeferred.kept.try_emplace(group.objectId());
    k->second.clear();
    if (added)
        gDeferred.groups.push_back(group.objectId());
}

bool commitSketchAndDependants(const DbRef<TsFwConstrainedSketch>& sketch, int highlight)
{
    std::set<TsDbObjectId> done;
    return commitSketchAndDependants(sketch.id(), highlight, done);
}

std::uint64_t highlightRecordOpens() { return gHighlightOpens; }

HighlightPass::HighlightPass() { ++gDeferred.depth; }

HighlightPass::~HighlightPass()
{
    if (--gDeferred.depth > 0)
        return;
    DeferredHighlights deferred;
    std::swap(deferred, gDeferred);
    for (const TsDbObjectId& id : deferred.groups) {
        std::vector<TsDbObjectId>& keep = deferred.kept[id];
        std::sort(keep.begin(), keep.end());
        DbRef<TsFwConstraintGroup> group(id, TsDb::kForRead);
        if (group.isOpen())
            takeHighlightsOff(*group.get(), &keep);
    }
}

void rehighlightUnderDefinedGeometry(const TsFwConstraintGroup& group)
{
    HighlightPass pass;
    unhighlightConstraintGroup(group);
    highlightUnderDefinedGeometry(group);
}
