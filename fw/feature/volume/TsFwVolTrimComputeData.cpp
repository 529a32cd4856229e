/*
 * Carries bodies, cap topology, the profile plane, cell graphs and the compute context of a
 * trimmed volume from one compute step to the next. The cap lists and the plane are stored as
 * borrowed pointers, while graphs are counted: the record holds references until they are
 * replaced, reset or destroyed. The getters that return a status hand out the held pointers
 * without adding a reference and answer 5000 when there is nothing to give. A record filled by
 * makeCopy shares bodies and graphs with its source and is marked as not owning the bodies, which
 * decides whether deleteWireBodies deletes them or only forgets them.
 */
#include "feature/volume/TsFwVolTrimComputeData.h"

#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwComputeAsToolBodyContext.h"
#include "feature/FwPartRead.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/graph.h>
#include <gkr/topology.h>

#include <new>

namespace {

// A default context of exactly the class of `context`; null for another class.
TsFwComputeContext* newContextLike(const TsFwComputeContext& context)
{
    TsRxClass* cls = context.isA();
    if (cls == TsFwComputeAsNormalContext::desc())
        return new (std::nothrow) TsFwComputeAsNormalContext;
    if (cls == TsFwComputeAsToolBodyContext::desc())
        return new (std::nothrow) TsFwComputeAsToolBodyContext;
    if (cls == TsFwComputeAsInstanceContext::desc())
        return new (std::nothrow) TsFwComputeAsInstanceContext;
    return nullptr;
}

// The classes listed here must match newContextLike. A class accepted here but not created there
// would pass the check in setContext and then not be stored when no context is held yet.
bool knownContext(const TsFwComputeContext& context)
{
    TsRxClass* cls = context.isA();
    return cls == TsFwComputeAsNormalContext::desc() || cls == TsFwComputeAsToolBodyContext::desc() ||
           cls == TsFwComputeAsInstanceContext::desc();
}

// Adds to what the target list already holds, so a caller that wants a replacement clears it
// first. Null entries are left out.
void appendList(ENTITY_LIST& to, const ENTITY_LIST& from)
{
    for (int i = 0; i < from.count(); ++i)
        if (from[i] != nullptr)
            to.add(from[i]);
}

} // namespace

TsFwVolTrimComputeData::TsFwVolTrimComputeData(const TsDbObjectId& owner) : TsFwFeatureComputeData(owner) {}

TsFwVolTrimComputeData::~TsFwVolTrimComputeData()
{
    // Graphs are counted and therefore released, not deleted; the context belongs to this record
    // alone and is deleted.
    resetGraphs();
    delete mpContext;
    mpContext = nullptr;
}

Fw::Status TsFwVolTrimComputeData::make(const TsFwVolTrimComputeData& source, const TsDbObjectId& ownerId,
                                        TsFwVolTrimComputeData*& result)
{
    // The new record belongs to the caller. When the allocation fails, result is null and the
    // status is 6.
    result = new (std::nothrow) TsFwVolTrimComputeData(ownerId);
    if (result == nullptr)
        return Fw::Status(6);
    return source.makeCopy(*result);
}

// Expects a target whose cap lists and shortest paths are empty, as make provides, because both
// are appended to.
Fw::Status TsFwVolTrimComputeData::makeCopy(TsFwVolTrimComputeData& target) const
{
    target.mpToolBody = mpToolBody;
    target.mpAuxiliary = mpAuxiliary;
    target.mFeatureId = mFeatureId;
    target.mWireBodies.clear();
    appendList(target.mWireBodies, mWireBodies);
    appendList(target.mStart, mStart);
    appendList(target.mEnd, mEnd);
    target.mpPlane = mpPlane;
    target.mFromTraits = mFromTraits;
    target.mReverseXsectIndex = mReverseXsectIndex;
    // Cell graphs are shared by reference: each record lets go of its own.
    target.setPartToolGraph(mpPartToolGraph);
    target.setToolGraph(mpToolGraph);
    // Both records later release their paths in resetGraphs, so each path needs a second reference
    // here; otherwise the second release would reach a graph already given up.
    for (generic_graph* g : mShortestPaths) {
        g->add_ref();
        target.mShortestPaths.push_back(g);
    }
    if (mpContext != nullptr) {
        // Only the class of the context is carried over; the new one has default values until
        // setContext fills it.
        delete target.mpContext;
        target.mpContext = newContextLike(*mpContext);
    }
    // The bodies stay with this record.
    target.mOwnsBodies = false;
    return Fw::Status(0);
}

// The compute context is kept; only the data gathered for one compute goes.
void TsFwVolTrimComputeData::setToDefault()
{
    TsFwFeatureComputeData::setToDefault();
    mStart.clear();
    mEnd.clear();
    mpPlane = nullptr;
    mFromTraits = 0;
    mReverseXsectIndex = 0;
    resetGraphs();
}

Fw::Status TsFwVolTrimComputeData::convertBREPEntities(const DbRef<TsFwPart>& part, int toLogical)
{
    if (toLogical != 0) {
        // When the part cannot be opened for reading, the cap lists stay unconverted and the base
        // class still does its share.
        FwPartRead p(part.id());
        if (p) {
            for (ENTITY_LIST* list : {&mStart, &mEnd}) {
                // Built in a separate list so that the list being read does not change during the
                // loop. Null entries drop out.
                ENTITY_LIST converted;
                for (int i = 0; i < list->count(); ++i)
                    if ((*list)[i] != nullptr)
                        converted.add(p->toLogical((*list)[i]));
                *list = converted;
            }
        }
    }
    // The model body's own topology stands for itself on the way back.
    return TsFwFeatureComputeData::convertBREPEntities(part, toLogical);
}

void TsFwVolTrimComputeData::setContext(const TsFwComputeContext& context)
{
    if (!knownContext(context))
        return;
    if (mpContext == nullptr)
        mpContext = newContextLike(context);
    // Assigned as the base class, so one statement serves all three context classes. A context
    // already held is overwritten, not replaced.
    if (mpContext != nullptr)
        static_cast<TsFwComputeContext&>(*mpContext) = context;
}

void TsFwVolTrimComputeData::setStartAndEndEntities(const ENTITY_LIST& start, const ENTITY_LIST& end)
{
    mStart.clear();
    mEnd.clear();
    appendList(mStart, start);
    appendList(mEnd, end);
}

Fw::Status TsFwVolTrimComputeData::getStartAndEndEntities(ENTITY_LIST& start, ENTITY_LIST& end) const
{
    // One filled list is enough for success, so a caller may still receive nothing for the start
    // or for the end.
    if (mStart.iteration_count() == 0 && mEnd.iteration_count() == 0)
        return Fw::Status(5000);
    appendList(start, mStart);
    appendList(end, mEnd);
    return Fw::Status(0);
}

// Replaces the whole list of that side. A null face leaves it empty, and getFace then answers 5000
// for that side.
void TsFwVolTrimComputeData::setFace(FACE* face, int isStart)
{
    ENTITY_LIST& list = isStart != 0 ? mStart : mEnd;
    list.clear();
    if (face != nullptr)
        list.add(face);
}

Fw::Status TsFwVolTrimComputeData::getFace(ENTITY_LIST& list, int isStart) const
{
    const ENTITY_LIST& mine = isStart != 0 ? mStart : mEnd;
    if (mine.iteration_count() == 0)
        return Fw::Status(5000);
    appendList(list, mine);
    return Fw::Status(0);
}

void TsFwVolTrimComputeData::setSketchSweepFaces(FACE* startFace, FACE* endFace)
{
    setFace(startFace, 1);
    setFace(endFace, 0);
}

Fw::Status TsFwVolTrimComputeData::getProfileWirePlane(const plane*& p) const
{
    if (mpPlane == nullptr)
        return Fw::Status(5000);
    p = mpPlane;
    return Fw::Status(0);
}

namespace {
// The record keeps one reference to the graph it is given; the caller keeps its own.
void holdGraph(generic_graph*& held, generic_graph* graph)
{
    // Setting the graph already held must not count twice: two calls of setToolGraph with the same
    // graph leave the record with one reference, which matches the single remove when it lets go.
    if (graph == held)
        return;
    // A null graph skips this step and turns the call into a plain release, as resetGraphs uses
    // it.
    if (graph != nullptr)
        graph->add_ref();
    if (held != nullptr)
        held->remove();
    held = graph;
}
} // namespace

Fw::Status TsFwVolTrimComputeData::setPartToolGraph(generic_graph* graph)
{
    holdGraph(mpPartToolGraph, graph);
    return Fw::Status(0);
}

Fw::Status TsFwVolTrimComputeData::setToolGraph(generic_graph* graph)
{
    holdGraph(mpToolGraph, graph);
    return Fw::Status(0);
}

Fw::Status TsFwVolTrimComputeData::getPartToolGraph(generic_graph*& graph) const
{
    if (mpPartToolGraph == nullptr)
        return Fw::Status(5000);
    graph = mpPartToolGraph;
    return Fw::Status(0);
}

Fw::Status TsFwVolTrimComputeData::getToolGraph(generic_graph*& graph) const
{
    if (mpToolGraph == nullptr)
        return Fw::Status(5000);
    graph = mpToolGraph;
    return Fw::Status(0);
}

void TsFwVolTrimComputeData::setShortestPathsGraph(const std::vector<generic_graph*>& paths)
{
    for (generic_graph* g : mShortestPaths)
        if (g != nullptr)
            g->remove();
    // The references the caller held now belong to the record, so none is added, unlike in
    // makeCopy. The caller must not release them afterwards.
    mShortestPaths = paths;
}

Fw::Status TsFwVolTrimComputeData::getShortestPathsGraph(std::vector<generic_graph*>& paths) const
{
    if (mShortestPaths.empty())
        return Fw::Status(5000);
    paths = mShortestPaths;
    return Fw::Status(0);
}

void TsFwVolTrimComputeData::resetGraphs()
{
    holdGraph(mpPartToolGraph, nullptr);
    holdGraph(mpToolGraph, nullptr);
    for (generic_graph* g : mShortestPaths)
        if (g != nullptr)
            g->remove();
    // Emptying the vector after the release lets the destructor follow setToDefault without
    // releasing a path twice.
    mShortestPaths.clear();
}

void TsFwVolTrimComputeData::deleteWireBodies()
{
    // A record filled by makeCopy has this flag off. Its source still uses the wire bodies, so
    // they are only forgotten here.
    if (!mOwnsBodies) {
        mWireBodies.clear();
        return;
    }
    for (int i = 0; i < mWireBodies.count(); ++i)
        if (mWireBodies[i] != nullptr)
            api_del_entity(mWireBodies[i]);
    // No pointer to a deleted body may remain, or a second call would delete it again.
    mWireBodies.clear();
}

Fw::Status TsFwVolTrimComputeData::getBlankBodyCopy(BODY*& body) const
{
    if (mpAuxiliary == nullptr)
        return Fw::Status(5000);
    // This is the held body itself, not a duplicate, so changes the caller makes to it show in
    // this record too.
    body = mpAuxiliary;
    return Fw::Status(0);
}

void TsFwVolTrimComputeData::addWireBody(BODY* body)
{
    if (body != nullptr)
        mWireBodies.add(body);
}
