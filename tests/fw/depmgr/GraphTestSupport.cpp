/*
 * Sets up what the graph tests run in: the module loaded once into the in-process host, a document
 * for each fixture, and helpers that open an object, run a callback on it and close it again. A
 * fixture constructor loads the module, makes or opens a document and keeps the id of its
 * dependency manager, which withMgr and peekMgr rely on. Nodes are passed around by id. refs and
 * namesOf turn ids into lists and lists into short strings for comparing.
 */
#include "GraphTestSupport.h"

#include "app/FwRxClass.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgrStateStable.h"
#include "depmgr/TsFwDepNodeDbContext.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsdb/TsRxClass.h>
#include <tsrn/TsEdFindFile.h>
#include <tsrn/TsRnModules.h>
#include <win/WinReg.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <unistd.h>

TSRX_DXF_DEFINE_MEMBERS(TestDepNode, TsFwDepNode, 25, 0, 0, "FWTESTDEPNODE", "FwGraphTests");

extern "C" int tsrxEntryPoint(unsigned msg, void* appId);

namespace {
// Unloads the module once every test of the program has run, so that what the module
// made at load is released as it is in the host.
class ModuleUnload : public ::testing::Environment {
public:
    void TearDown() override { TsRnModules::instance().unload("fw.trx"); }
};
} // namespace

void loadModuleOnce()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work, so that a failed load is reported once and not tried again by later
    // fixtures.
    done = true;
    static const std::filesystem::path registry = tempDir();
    // The variable has to be set before the reload, which would otherwise run without it. The
    // folder is new and empty, so no earlier settings reach the tests.
    setenv("FW_REGISTRY_DIR", registry.c_str(), 1);
    winRegistryReload();
    tsrnClearSupportPaths();
    tsrnAddSupportPath(std::string(FW_BINARY_DIR) + "/bin");
    ASSERT_NE(TsRnModules::instance().loadEntry("fw.trx", &tsrxEntryPoint), nullptr);
    TestDepNode::desc();
    tsrxBuildClassHierarchy();
    ::testing::AddGlobalTestEnvironment(new ModuleUnload); // owned by the test framework
}

namespace {
TsDbObjectId managerOf(TsApDocument* doc)
{
    if (doc == nullptr)
        return TsDbObjectId();
    // The document becomes current as a side effect, and stays so after the fixture is built.
    TsApDocManager::instance().setCurDocument(doc);
    return TsFwAppl::getDepMgr(doc->database()).id();
}
} // namespace

GraphFixture::GraphFixture()
{
    loadModuleOnce();
    doc = TsApDocManager::instance().newDocument();
    db = doc != nullptr ? doc->database() : nullptr;
    mgr = managerOf(doc);
    EXPECT_FALSE(mgr.isNull());
    // A new drawing waits for an active part in the part-instance-invalid
    // state, which takes no feature edits. These tests stand for a model whose
    // part is active, as it is once the commands have made one.
    withMgr([](TsFwDepMgr* m) {
        if (m->hasPartInstanceInvalidDecorator())
            m->removePartInstInvalid();
    });
}

// An opened document keeps the model state it was filed with; unlike for a new one, no decorator
// is taken off here.
GraphFixture::GraphFixture(const std::string& file)
{
    loadModuleOnce();
    std::string error;
    doc = TsApDocManager::instance().openDocument(file, &error);
    EXPECT_NE(doc, nullptr) << error;
    db = doc != nullptr ? doc->database() : nullptr;
    mgr = managerOf(doc);
}

GraphFixture::~GraphFixture()
{
    if (doc != nullptr)
        TsApDocManager::instance().closeDocument(doc);
}

TsDbObjectId GraphFixture::add(TsDbEntity* e)
{
    TsDbBlockTableRecord* ms = nullptr;
    tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite);
    TsDbObjectId id;
    ms->appendTsDbEntity(id, e);
    e->close();
    ms->close();
    return id;
}

TsDbObjectId GraphFixture::addNode(std::uint32_t flags)
{
    auto* node = new TestDepNode;
    TsFwDepNodeDbContext ctx(db, nullptr, 1, DbRef__TsFwDepMgr(mgr), 1);
    EXPECT_NE(node->addToDatabase(&ctx), nullptr);
    if (flags != 0)
        node->setFlagWord(flags);
    // The id is taken while the node is still open, since the pointer must not be used after
    // close.
    TsDbObjectId id = node->objectId();
    node->close();
    return id;
}

void GraphFixture::settle()
{
    withMgr([&](TsFwDepMgr* m) {
        m->clearChangedNodes();
        // Asked first, so that a manager already in Stable is not offered a second Stable state.
        if (m->modelState() != FwModelState::Stable)
            EXPECT_EQ(m->changeState(new TsFwDepMgrStateStable(DbRef__TsFwDepMgr(mgr))), Fw::eOk);
    });
}

std::vector<TsDbObjectId> GraphFixture::addNodes(int n)
{
    std::vector<TsDbObjectId> ids;
    for (int i = 0; i < n; ++i)
        ids.push_back(addNode());
    return ids;
}

Fw::Status GraphFixture::connect(const TsDbObjectId& a, const TsDbObjectId& b)
{
    // Stays eGenericError when the node cannot be opened, since the assertion in withNode returns
    // before the callback runs.
    Fw::Status st = Fw::eGenericError;
    withNode(a, [&](TsFwDepNode* n) { st = n->connectDepNode(DbRef__TsFwDepNode(b)); });
    return st;
}

void GraphFixture::withNode(const TsDbObjectId& id, const std::function<void(TsFwDepNode*)>& fn)
{
    TsFwDepNode* n = nullptr;
    ASSERT_EQ(tsdbOpenObject(n, id, TsDb::kForWrite), Tsrn::eOk);
    fn(n);
    n->close();
}

void GraphFixture::withMgr(const std::function<void(TsFwDepMgr*)>& fn)
{
    TsFwDepMgr* m = nullptr;
    ASSERT_EQ(tsdbOpenObject(m, mgr, TsDb::kForWrite), Tsrn::eOk);
    fn(m);
    m->close();
}

std::uint32_t GraphFixture::flags(const TsDbObjectId& id) const
{
    const TsMeDGrNode* n = tsmePeekNode(id);
    // An id that is no node gives all bits set, so a check that flags are clear fails instead of
    // passing by chance.
    return n != nullptr ? n->flagWord() : 0xFFFFFFFFu;
}

const TsFwDepMgr* GraphFixture::peekMgr() const { return TsFwDepMgr::cast(tsmePeekObject(mgr)); }

std::string namesOf(const TsMeDGrNodeTsMeDbRefArray& list, const std::vector<TsDbObjectId>& nodes)
{
    std::string s;
    for (int i = 0; i < list.length(); ++i) {
        char c = '?';
        // Letters follow the index in nodes: a list holding nodes[1] and then nodes[0] gives "BA".
        for (std::size_t k = 0; k < nodes.size(); ++k)
            if (nodes[k] == list[i].id())
                c = static_cast<char>('A' + k);
        s += c;
    }
    return s;
}

TsMeDGrNodeTsMeDbRefArray refs(const std::vector<TsDbObjectId>& ids)
{
    TsMeDGrNodeTsMeDbRefArray out;
    for (const TsDbObjectId& id : ids)
        out.append(id);
    return out;
}

std::string tempDir()
{
    // The process id keeps test programs running side by side apart, and the counter keeps calls
    // within one apart, as in fwgraph-1234-0 and fwgraph-1234-1.
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("fwgraph-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir);
    return dir.string();
}
