#pragma once
// Nodes that change one shared kernel body when they compute, and a fixture
// around them: each adds a unit block at its own place, and can fail after
// its change, throw, or poll for a user break.
#include "GraphTestSupport.h"

#include <gkr/topology.h>

#include <set>
#include <string>
#include <vector>

// FailOnFailedInput: adds its block, but fails when an input failed in a trial.
// ThrowInMake and ThrowInPostCompute throw from the node's make (before its
// compute) or from its post-compute (after adding its block).
enum class Behaviour {
    Add,
    FailAfterAdd,
    ThrowAfterAdd,
    BreakAfterAdd,
    Soft,
    FailOnFailedInput,
    ThrowInMake,
    ThrowInPostCompute
};

class BlockNode : public TsFwDepNode {
    TSRX_DECLARE_MEMBERS(BlockNode);

public:
    std::string name;
    int slot = 0;
    Behaviour behaviour = Behaviour::Add;
    // Faces and volume of the shared body when this node's compute began.
    std::set<const ENTITY*> facesAtEntry;
    double volumeAtEntry = 0;
    // Set: the node moves this small body of its own instead (benchmark).
    BODY* own = nullptr;
    static double secondsInCompute;
    // Whether the host could switch documents while the last block computed.
    static bool activationEnabledInCompute;
    // Set: the node belongs to this stand-in part and changes the body the
    // model state hands out for it (the shared body, or a trial's copy).
    TsDbObjectId partId;
    // Blocks stand for features, which an update never purges; a purgeable
    // one is purged as a plain node is once nothing uses it.
    bool purgeable = false;
    int isPurgable() const override { return purgeable ? TsFwDepNode::isPurgable() : 0; }

    DbRef__TsFwPart part() const override { return DbRef__TsFwPart(partId); }
    TsMeDBString userName() const override { return TsMeDBString(name.c_str()); }
    Fw::Status make(TsFwFeatureComputeData*& data) override;
    Fw::Status compute(const TsFwComputeContext&) override;
    // As a feature of a part without history: what the node changed is not
    // kept for a roll-back of a part (timed with the compute for `own`).
    void postCompute() override;
};

// A run-time class of the test under one of the modeller's abstract classes.
TsRxClass* testClass(TsRxClass*& desc, const char* name, const char* parent);

// Registers the modeller's abstract node classes the test nodes derive from
// while the modeller has none of that name, for the fixture's life.
struct AbstractClasses {
    std::vector<TsRxClass*> made;
    AbstractClasses();
    ~AbstractClasses();
};

// A block that is a topology id.
struct TestDepId : BlockNode {
    static inline TsRxClass* desc = nullptr;
    TsRxClass* isA() const override { return testClass(desc, "FwTestDepId", "TsFwDepId"); }
};

// A block that is a construction feature of its part.
struct TestFeature : BlockNode {
    static inline TsRxClass* desc = nullptr;
    TsRxClass* isA() const override { return testClass(desc, "FwTestConstructionFeat", "TsFwConstructionFeat"); }
};

struct UpdateFixture : GraphFixture {
    // The body the nodes change, and the names of the nodes in compute order.
    static BODY* body;
    static std::vector<std::string> order;
    TsDbObjectId part;

    UpdateFixture();
    ~UpdateFixture();

    TsDbObjectId addBlock(const std::string& name, Behaviour b = Behaviour::Add);
    // The same for a node of a derived test class.
    TsDbObjectId addNode(BlockNode* node, const std::string& name, Behaviour b = Behaviour::Add);
    // Makes the blocks nodes of one part that takes the shared body.
    void putInPart(const std::vector<TsDbObjectId>& nodes);
    // A further part of its own unit block; the blocks become its nodes.
    TsDbObjectId otherPart(const std::vector<TsDbObjectId>& nodes);
    BlockNode* peek(const TsDbObjectId& id) const;
    Fw::Status update(TsFwUpdateFailureInfo** info = nullptr, int report = 1);
    FwModelState::Value state() const;
};

std::set<const ENTITY*> facesOf(BODY* body);
double volumeOf(BODY* body);

// The names of the computed nodes, one after the other.
std::string joined(const std::vector<std::string>& names);
