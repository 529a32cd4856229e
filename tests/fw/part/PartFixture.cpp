/*
 * Gives each test an in-process host with the module loaded and a new drawing, plus helpers that
 * make, find and connect parts and features in it. SetUp depends on its order: registry and
 * support paths, then the host, the kernel hooks, the module, the test feature class and last the
 * document, which the helpers reach through db(). The helpers close what they open and pass on ids
 * or references, except newPart, whose part stays open for its caller. TearDown closes the
 * documents before it unloads the module.
 */
#include "PartFixture.h"
#include "PartTestSupport.h"
#include "depmgr/TsFwDepMgr.h"

#include "app/TsFwService.h"
#include "depmgr/TsFwDepNodeDbContext.h"

#include <gkrbridge/gkrbridge.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeObject.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdFindFile.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnHost.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnModules.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRxEntry.h>
#include <win/WinReg.h>

#include <cstdlib>
#include <unistd.h>

// The module's entry point is linked into the test program, and SetUp passes its address to
// loadEntry.
extern "C" int tsrxEntryPoint(unsigned msg, void* appId);

TSRX_DXF_DEFINE_MEMBERS(FwPartTestFeature, TsFwFeature, 25, 0, 0, "FWPARTTESTFEATURE", "FwPartTests");

// Writes the base fields, then the part reference. dwgInFields has to read in the same order, so a
// field added to one must be added at the same place in the other.
Tsrn::ErrorStatus FwPartTestFeature::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsFwFeature::dwgOutFields(filer);
    if (es == Tsrn::eOk)
        es = mPart.dwgOutFields(filer);
    return es;
}

Tsrn::ErrorStatus FwPartTestFeature::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsFwFeature::dwgInFields(filer);
    if (es == Tsrn::eOk)
        es = mPart.dwgInFields(filer);
    return es;
}

// The callback runs before the base replicates, so it sees this feature as it was before anything
// was taken over from the source.
int FwPartTestFeature::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    if (onReplicate)
        onReplicate(source);
    return TsFwFeature::replicateFrom(source, resolver);
}

void PartFixture::SetUp()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name keep apart the directories of tests that run at the same
    // time in different processes.
    mTmp = std::filesystem::temp_directory_path() / ("fw-part-" + std::to_string(getpid()) + "-" + info->name());
    std::filesystem::create_directories(mTmp / "registry");
    // Set before the reload, so that the registry is read from this test's own empty directory.
    setenv("FW_REGISTRY_DIR", (mTmp / "registry").c_str(), 1);
    winRegistryReload();
    tsrnClearSupportPaths();
    tsrnAddSupportPath(std::string(FW_BINARY_DIR) + "/bin");
    tsrnInitialize();
    tsrnReset();
    TsRnOutput::instance().clear();
    gkrbridge_install_host_hooks();
    mModule = TsRnModules::instance().loadEntry("fw.trx", &tsrxEntryPoint);
    ASSERT_NE(mModule, nullptr);
    // The class may still be registered from an earlier test in the same process, so it is
    // initialised only when the lookup by name fails.
    if (!tsrxClassByName("FwPartTestFeature"))
        FwPartTestFeature::rxInit();
    ASSERT_NE(TsApDocManager::instance().newDocument(), nullptr);
}

void PartFixture::TearDown()
{
    // onReplicate is static: a callback left behind would run in the next test, with captures that
    // may no longer exist.
    FwPartTestFeature::onReplicate = nullptr;
    TsApDocManager::instance().closeAll();
    // mModule is null when SetUp stopped before or at loading, and then there is nothing to
    // unload.
    if (mModule)
        TsRnModules::instance().unload("fw.trx");
    TsApDocManager::instance().resetSession();
    std::filesystem::remove_all(mTmp);
    winRegistryReload();
}

TsDbDatabase* PartFixture::db() const { return tsrnCurrentDatabase(); }

// A command that does not end normally marks the test as failed without stopping it, and shows
// both the runner's message and the host's output. The caller can still act on the returned value.
bool PartFixture::command(const std::vector<std::string>& nameAndAnswers)
{
    std::string message;
    const bool ok = TsRnCommandRunner::runWith(nameAndAnswers, &message) == TsRnCommandRunner::kEnded;
    EXPECT_TRUE(ok) << message << TsRnOutput::instance().text();
    return ok;
}

void PartFixture::runCommand(const char* name, void (*fn)(), const std::vector<std::string>& answers)
{
    for (const std::string& a : answers)
        TsRnInput::instance().push(a);
    TsRnOutput::instance().clear();
    TsRnCommandRunner::invoke(name, fn);
    TsRnInput::instance().clear();
}

std::vector<TsDbObjectId> PartFixture::modelSpaceEntities() const
{
    std::vector<TsDbObjectId> all;
    TsDbBlockTableRecord* ms = nullptr;
    if (tsdbOpenObject(ms, db()->modelSpaceId(), TsDb::kForRead) != Tsrn::eOk)
        return all;
    TsDbBlockTableRecordIterator* it = ms->newIterator();
    for (; !it->done(); it->step()) {
        TsDbObjectId id;
        it->getEntityId(id);
        all.push_back(id);
    }
    // The iterator belongs to the caller and is freed while the block record it walks is still
    // open.
    delete it;
    ms->close();
    return all;
}

TsDbObjectId PartFixture::lastEntity() const
{
    TsDbObjectId last;
    TsDbBlockTableRecord* ms = nullptr;
    if (tsdbOpenObject(ms, db()->modelSpaceId(), TsDb::kForRead) != Tsrn::eOk)
        return last;
    TsDbBlockTableRecordIterator* it = ms->newIterator();
    // Each step overwrites the id, so the one left at the end is the last entity's; an empty model
    // space gives a null id.
    for (; !it->done(); it->step())
        it->getEntityId(last);
    delete it;
    ms->close();
    return last;
}

DbRef__TsFwFeature PartFixture::addFeature(const DbRef__TsFwPart& part, const char* name)
{
    auto* f = new FwPartTestFeature;
    // Set before the feature joins the database, so part() already answers with the right part
    // while it is being added.
    f->mPart = part;
    TsDbObjectId id;
    EXPECT_EQ(f->addToDatabase(TsMeDatabaseContext(db(), db()->namedObjectsDictionaryId()), id), Tsrn::eOk);
    f->setName(name);
    f->close();
    installAtEnd(part, id);
    return DbRef__TsFwFeature(id);
}

// Goes through the dependency node context where addFeature uses the plain database context, and
// leaves out installAtEnd, so the part's feature array does not change.
TsDbObjectId PartFixture::graphNode(const DbRef__TsFwPart& part) const
{
    auto* f = new FwPartTestFeature;
    f->mPart = part;
    TsFwDepNodeDbContext ctx(db(), nullptr, 1);
    EXPECT_NE(f->addToDatabase(&ctx), nullptr);
    const TsDbObjectId id = f->objectId();
    f->close();
    return id;
}

void PartFixture::installAtEnd(const DbRef__TsFwPart& part, const TsDbObjectId& feature)
{
    DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
    EXPECT_TRUE(p.isOpen());
    if (p.isOpen()) {
        TsFwFeatureTsMeDbRefArray one;
        one.append(DbRef__TsFwFeature(feature));
        // The current length is the index just past the last feature: with three installed, the
        // new one goes in at index 3.
        p->installAtFeatureIdx(p->getAllFeatures().length(), one);
    }
}

TsDbObjectId PartFixture::block(const char* name) const
{
    return addSymbolRecord<TsDbBlockTableRecord>(*db(), &TsDbDatabase::getBlockTable, name);
}

TsDbObjectId PartFixture::partIn(const TsDbObjectId& block) const
{
    // append closes the new part, so the manager gets the id of a part that is no longer open.
    const TsDbObjectId id = append(block, new TsFwPart);
    TsFwDepMgr::registerLocalPart(db(), id);
    return id;
}

// Takes an open entity and closes it on either path. The id stays null when the block cannot be
// opened.
TsDbObjectId PartFixture::append(const TsDbObjectId& block, TsDbEntity* e)
{
    TsDbBlockTableRecord* rec = nullptr;
    EXPECT_EQ(tsdbOpenObject(rec, block, TsDb::kForWrite), Tsrn::eOk);
    TsDbObjectId id;
    if (rec != nullptr) {
        EXPECT_EQ(rec->appendTsDbEntity(id, e), Tsrn::eOk);
        rec->close();
    }
    e->close();
    return id;
}

TsFwPart* PartFixture::newPart()
{
    TsDbBlockTableRecord* ms = nullptr;
    if (tsdbOpenObject(ms, db()->modelSpaceId(), TsDb::kForWrite) != Tsrn::eOk)
        return nullptr;
    auto* part = new TsFwPart;
    TsDbObjectId id;
    const Tsrn::ErrorStatus es = ms->appendTsDbEntity(id, part);
    ms->close();
    // The database did not take the part, so it is still owned here and has to be deleted.
    if (es != Tsrn::eOk) {
        delete part;
        return nullptr;
    }
    return part;
}

TsDbObjectId PartFixture::readBack(TsDbDatabase& back, const std::string& path, const TsDbObjectId& original)
{
    TsDbObjectId id;
    // Object ids belong to one database, while the handle is stored in the drawing file, so the
    // handle is what finds the same object in the copy. The lookup runs only if the read
    // succeeded.
    if (back.readDwgFile(path.c_str()) != Tsrn::eOk ||
        back.getTsDbObjectId(id, false, original.handle()) != Tsrn::eOk)
        return TsDbObjectId();
    return id;
}

DbRef__TsFwPart PartFixture::boxPart(const char* corner, const char* opposite)
{
    EXPECT_TRUE(command({"BOX", corner, opposite}));
    // BOX appends its solid to model space, so the last entity right after the command is that
    // solid.
    const TsDbObjectId solid = lastEntity();
    TsFwDepNodeDbContext ctx(db(), nullptr, 1);
    return TsFwPart::make(&ctx, solid, db()->modelSpaceId());
}

double volume(BODY* body)
{
    mass_props p;
    // The null test comes first, so the kernel is not called without a body. A failed mass
    // property call gives -1 as well, not only a missing body.
    return body && api_body_mass_pr(body, p).ok() ? p.volume : -1;
}

int faceCount(BODY* body)
{
    ENTITY_LIST faces;
    if (body)
        api_get_faces(body, faces);
    return faces.iteration_count();
}
