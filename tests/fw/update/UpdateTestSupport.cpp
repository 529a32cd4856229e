/*
 * Supplies nodes that each unite a unit cuboid with a body, and the fixture that creates that body
 * and runs updates on it. update() drives the manager, which calls a node's make, compute and
 * postCompute; compute notes the node's name and the body's state at entry before it changes or
 * fails anything. A node without a part works on the static shared body, one with a part on the
 * body the current model state gives out. Body and record are static, so two fixtures must not
 * live at the same time.
 */
#include "UpdateTestSupport.h"

#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"

#include "acisutil/FwProgressPolling.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "depmgr/TsFwUpdateFailureInfo.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/entity_list.h>
#include <gkr/transf.h>
#include <tsdb/TsRxClass.h>
#include <tsrn/TsRnInput.h>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

TSRX_DXF_DEFINE_MEMBERS(BlockNode, TsFwDepNode, 25, 0, 0, "FWTESTBLOCKNODE", "FwUpdateTests");

BODY* UpdateFixture::body = nullptr;
std::vector<std::string> UpdateFixture::order;

// Faces are compared by address, so the set tells which faces are the same objects as before. It
// owns none of them.
std::set<const ENTITY*> facesOf(BODY* b)
{
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    std::set<const ENTITY*> out;
    for (int i = 0; i < faces.count(); ++i)
        out.insert(faces[i]);
    return out;
}

double volumeOf(BODY* b)
{
    // A failed calculation gives -1, which no real volume can equal.
    mass_props props;
    return api_body_mass_pr(b, props).ok() ? props.volume : -1;
}

double BlockNode::secondsInCompute = 0;
bool BlockNode::activationEnabledInCompute = true;

Fw::Status BlockNode::make(TsFwFeatureComputeData*& data)
{
    // Thrown before the base class runs, so no compute data has been made yet.
    if (behaviour == Behaviour::ThrowInMake)
        throw std::runtime_error("node could not prepare");
    return TsFwDepNode::make(data);
}

void BlockNode::postCompute()
{
    // Thrown before the delta is cleared, so the block that compute added is still recorded as a
    // pending change.
    if (behaviour == Behaviour::ThrowInPostCompute)
        throw std::runtime_error("node could not settle");
    // Settling its change is the node's own work, as it is a feature's.
    const auto start = std::chrono::steady_clock::now();
    FwHistory::currentHistoryMgr().clearCurrentDelta();
    if (own != nullptr)
        secondsInCompute += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Fw::Status BlockNode::compute(const TsFwComputeContext&)
{
    // A node with its own body returns from this branch: it leaves no name in the record and no
    // values at entry.
    if (own != nullptr) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = api_apply_transf(own, translate_transf(vector(0, 0, 0.001))).ok();
        secondsInCompute += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return ok ? Fw::eOk : Fw::eAcisError;
    }
    // Recorded before anything can fail, so nodes that fail, throw or run in a trial appear as
    // well, once for each compute.
    UpdateFixture::order.push_back(name);
    activationEnabledInCompute = TsApDocManager::instance().isDocumentActivationEnabled();
    BODY* target = UpdateFixture::body;
    if (!partId.isNull()) {
        const auto* mgr = TsFwDepMgr::cast(tsmePeekObject(depMgrId()));
        target = mgr != nullptr ? mgr->currentState()->body(part()) : nullptr;
        if (target == nullptr)
            return Fw::eGenericError;
    }
    facesAtEntry = facesOf(target);
    volumeAtEntry = volumeOf(target);
    // Excludes itself before a block is made, so the body stays as it was.
    if (behaviour == Behaviour::Soft)
        return Fw::eNodeExcluded;
    // Looks at the direct inputs before the block is made; one marked predecessor is enough to
    // fail, and the body is then still unchanged. Predecessors that no longer exist are skipped.
    if (behaviour == Behaviour::FailOnFailedInput)
        for (const TsMeDGrConnection& c : predecessorConnections())
            if (const TsMeDGrNode* in = tsmePeekNode(c.node); in != nullptr && in->isFlagBitOn(TsFwDepNode::kMarked))
                return Fw::eGenericError;
    BODY* block = nullptr;
    // Places are 3 apart and blocks 1 wide, so a gap of 2 keeps them separate: each union adds a
    // volume of 1. The first step that fails stops the chain.
    if (!api_make_cuboid(1, 1, 1, block).ok() ||
        !api_apply_transf(block, translate_transf(vector(3.0 * slot, 0, 0))).ok() || !api_unite(block, target).ok())
        return Fw::eAcisError;
    // The block is already in the body here, so a failure or exception from now on leaves a change
    // behind for the update to deal with.
    switch (behaviour) {
    case Behaviour::FailAfterAdd:
        return Fw::eGenericError;
    case Behaviour::ThrowAfterAdd:
        throw std::runtime_error("node gave up");
    case Behaviour::BreakAfterAdd: {
        TsRnInput::instance().setUserBreak(true);
        FwAcisUtil::beginProgressPolling();
        bool broken = false;
        // Stops at the first poll that sees the break; the limit of 32 keeps the test from hanging
        // if none does.
        for (int i = 0; i < 32 && !broken; ++i)
            broken = FwAcisUtil::pollUserBreak() != 0;
        clear_pending_error();
        const outcome end = FwAcisUtil::endProgressPolling();
        clear_warnings();
        // Cancelled if a poll saw the break or if closing the polling reports a failure.
        return broken || !end.ok() ? Fw::eCancelled : Fw::eOk;
    }
    default:
        return Fw::eOk;
    }
}

UpdateFixture::UpdateFixture()
{
    static bool registered = false;
    // Done once per process. The class must have its descriptor before the hierarchy is built.
    if (!registered) {
        registered = true;
        BlockNode::desc();
        tsrxBuildClassHierarchy();
    }
    order.clear();
    EXPECT_TRUE(api_make_cuboid(1, 1, 1, body).ok());
}

UpdateFixture::~UpdateFixture()
{
    // Once a part exists it has taken the body, so deleting it here as well would free it twice.
    if (part.isNull())
        api_del_entity(body);
    body = nullptr;
}

TsDbObjectId UpdateFixture::addBlock(const std::string& name, Behaviour b) { return addNode(new BlockNode, name, b); }

TsRxClass* testClass(TsRxClass*& desc, const char* name, const char* parent)
{
    // Made on first use and kept in the caller's static. The parent class must be registered by
    // then.
    if (desc == nullptr) {
        desc = newTsRxClass(name, parent);
        tsrxBuildClassHierarchy();
    }
    return desc;
}

AbstractClasses::AbstractClasses()
{
    for (auto [name, parent] :
         {std::pair{"TsFwDepId", "TsFwDepNode"}, std::pair{"TsFwConstructionFeat", "TsFwFeature"}})
        if (tsrxClassByName(name) == nullptr)
            made.push_back(newTsRxClass(name, parent));
    tsrxBuildClassHierarchy();
}

AbstractClasses::~AbstractClasses()
{
    // Deletes just the classes this object created; one that was registered before it stays.
    for (TsRxClass* c : made)
        deleteTsRxClass(c);
}

TsDbObjectId UpdateFixture::otherPart(const std::vector<TsDbObjectId>& nodes)
{
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_cuboid(1, 1, 1, b).ok());
    TsFwDepNodeDbContext ctx(db, nullptr, 1);
    const TsDbObjectId p = TsFwPart::make(&ctx, b, db->modelSpaceId()).id();
    for (const TsDbObjectId& id : nodes)
        withNode(id, [&](TsFwDepNode* n) { static_cast<BlockNode*>(n)->partId = p; });
    return p;
}

void UpdateFixture::putInPart(const std::vector<TsDbObjectId>& nodes)
{
    // Only the first call creates the part; later calls just add nodes to it.
    if (part.isNull()) {
        TsFwDepNodeDbContext ctx(db, nullptr, 1);
        BODY* b = body;
        part = TsFwPart::make(&ctx, b, db->modelSpaceId()).id();
        ASSERT_FALSE(part.isNull());
        // The part holds the shared body as it is: its base feature, which
        // would hand it a fresh copy whenever the part is rebuilt, goes.
        TsDbObjectId base;
        {
            DbRef<TsFwPart> p(part, TsDb::kForRead);
            base = p->base().id();
        }
        {
            TsDbObject* b = nullptr;
            ASSERT_EQ(tsdbOpenObject(b, base, TsDb::kForWrite), Tsrn::eOk);
            b->erase();
            b->close();
        }
        // From here on body is the one the model state gives out for the part, the same that
        // compute() picks for its nodes.
        withMgr([&](TsFwDepMgr* m) {
            m->cleanDepNode(DbRef__TsFwDepNode(base));
            body = m->currentState()->body(DbRef__TsFwPart(part));
        });
    }
    for (const TsDbObjectId& id : nodes)
        withNode(id, [&](TsFwDepNode* n) { static_cast<BlockNode*>(n)->partId = part; });
}

TsDbObjectId UpdateFixture::addNode(BlockNode* node, const std::string& name, Behaviour b)
{
    node->name = name;
    // The first letter sets the place: 'a' gives 1 and 'f' gives 6, and 0 stays free for the
    // starting cuboid. The name must not be empty, and two names with the same first letter would
    // share a place.
    node->slot = static_cast<int>(name[0] - 'a') + 1;
    node->behaviour = b;
    TsFwDepNodeDbContext ctx(db, nullptr, 1, DbRef__TsFwDepMgr(mgr), 1);
    EXPECT_NE(node->addToDatabase(&ctx), nullptr);
    const TsDbObjectId id = node->objectId();
    // The database owns the node once it is added; after closing, callers go by the id.
    node->close();
    return id;
}

BlockNode* UpdateFixture::peek(const TsDbObjectId& id) const
{
    return static_cast<BlockNode*>(const_cast<TsDbObject*>(tsmePeekObject(id)));
}

Fw::Status UpdateFixture::update(TsFwUpdateFailureInfo** info, int report)
{
    // Starts as an error, so an update that never ran cannot pass for a good one.
    Fw::Status st = Fw::eGenericError;
    withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, report, info); });
    return st;
}

FwModelState::Value UpdateFixture::state() const { return peekMgr()->modelState(); }

std::string joined(const std::vector<std::string>& names)
{
    std::string s;
    // No separator is put in, so the result is clear only for one-letter names.
    for (const std::string& n : names)
        s += n;
    return s;
}
