#pragma once
// Fixture for the dependency graph: a drawing with a manager and a small
// concrete node class.
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNode.h"

#include <tsdb/TsDbDatabase.h>
#include <tsrn/TsApDocManager.h>
#include <tsme/TsMeStatus.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TsDbEntity;

class TestDepNode : public TsFwDepNode {
    TSRX_DECLARE_MEMBERS(TestDepNode);
    DbRef__TsFwPart part() const override { return DbRef__TsFwPart(); }
    Fw::Status compute(const TsFwComputeContext&) override { return Fw::eOk; }
};

// Loads the module into the in-process host once per test program.
void loadModuleOnce();

struct GraphFixture {
    TsApDocument* doc = nullptr;
    TsDbDatabase* db = nullptr;
    TsDbObjectId mgr;

    // A new document (its drawing gets the application object and manager).
    GraphFixture();
    // The drawing of a file, opened as a document.
    explicit GraphFixture(const std::string& file);
    ~GraphFixture();

    TsDbObjectId addNode(std::uint32_t flags = 0);
    // The entity appended to model space and closed.
    TsDbObjectId add(TsDbEntity* e);
    // Back to Stable with an empty changed-node list (adding nodes leaves the
    // model Behind with them queued).
    void settle();
    std::vector<TsDbObjectId> addNodes(int n);
    // a depends on b (plain, or through a new edge of class E).
    Fw::Status connect(const TsDbObjectId& a, const TsDbObjectId& b);
    template <class E>
    TsDbObjectId connectThrough(const TsDbObjectId& a, const TsDbObjectId& b, Fw::Status* status = nullptr);

    void withNode(const TsDbObjectId& id, const std::function<void(TsFwDepNode*)>& fn);
    void withMgr(const std::function<void(TsFwDepMgr*)>& fn);
    std::uint32_t flags(const TsDbObjectId& id) const;
    const TsFwDepMgr* peekMgr() const;
};

// Names of nodes in a list, by their index in `names` order ("?" for others).
std::string namesOf(const TsMeDGrNodeTsMeDbRefArray& list, const std::vector<TsDbObjectId>& nodes);
TsMeDGrNodeTsMeDbRefArray refs(const std::vector<TsDbObjectId>& ids);
std::string tempDir();

template <class E>
TsDbObjectId GraphFixture::connectThrough(const TsDbObjectId& a, const TsDbObjectId& b, Fw::Status* status)
{
    auto* edge = new E;
    TsDbObjectId edgeId;
    db->addTsDbObject(edgeId, edge);
    edge->close();
    int st = TsMe::eFail;
    withNode(a, [&](TsFwDepNode* n) { st = n->connectNode(DbRef<TsMeDGrEdgeNode>(edgeId), DbRef<TsMeDGrNode>(b)); });
    if (status != nullptr)
        *status = static_cast<Fw::Status>(st);
    return edgeId;
}
