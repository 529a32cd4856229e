/*
 * Builds a part on a 40 x 40 x 10 body and lets tests add features to it and hear what is
 * reported. Features go in through addFeature, which also lists them for the recording reactor, so
 * that a notice can name a feature by its place. An update then reaches
 * FwTestSolidFeature::compute, which adds to or cuts the part's body and tags the new faces. The
 * dimension functions drive the interactive command with queued answers instead.
 */
#include "PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "history/TsFwHistoryStream.h"
#include "part/TsFwBase.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwVirtualPointWorkPoint.h"
#include "sketch/TsFwWorkPointSketch.h"

#include "depid/ATTRIB_STAG.h"

#include <gkr/api.h>
#include <gkr/transf.h>
#include <tsdb/TsRxClass.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>
#include "params/TsFwParam.h"
#include "sketch/commands/FwDimLookup.h"
#include "sketch/commands/FwParametricDimension.h"

TSRX_DXF_DEFINE_MEMBERS(FwTestNamedFeature, TsFwFeature, 25, 0, 0, "FWTESTNAMEDFEATURE", "FwFeaturePartTests");

// An id that is not listed gets the list's size: with two features listed, the second gives
// "modified:1" and a stranger "modified:2".
void FwRecordingReactor::note(const char* kind, const Id& f)
{
    std::size_t i = 0;
    while (i < features.size() && features[i] != f)
        ++i;
    heard.push_back(std::string(kind) + ":" + std::to_string(i));
}

PartFixture::PartFixture()
{
    // Runs once per process, with the first fixture; both class descriptors come before the
    // hierarchy is built.
    static const bool registered =
        (FwTestNamedFeature::desc(), FwTestSolidFeature::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    BODY* body = nullptr;
    EXPECT_TRUE(api_make_cuboid(40, 40, 10, body).ok());
    TsFwDepNodeDbContext ctx(db, nullptr, 1);
    part = TsFwPart::make(&ctx, body, db->modelSpaceId()).id();
    EXPECT_FALSE(part.isNull());
    // The base feature computes once, as it does when a part is made.
    withMgr([](TsFwDepMgr* m) { EXPECT_EQ(m->updateModel(1, 0, nullptr), Fw::eOk); });
    // The reactor goes on last, so that making the part and its first compute leave nothing in
    // heard.
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
    EXPECT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
    appl->attachAppReactor(&reactor);
}

// The stream starts from the body the part has at this call, so features already computed into it
// would belong to the start.
void PartFixture::keepPersistentHistory()
{
    DbRef<TsFwPart> p(part, TsDb::kForWrite);
    p->initHistoryStream();
    p->setBaseBody(p->getBody());
    p->historyStream()->makePersistent(0);
}

// The application holds the address of a member of this fixture, so it has to come off before that
// member is destroyed.
PartFixture::~PartFixture()
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
    if (appl.open(TsDb::kForWrite) == Tsrn::eOk)
        appl->removeAppReactor(&reactor);
}

std::vector<TsDbObjectId> PartFixture::features() const
{
    std::vector<TsDbObjectId> out;
    DbRef<TsFwPart> p(part, TsDb::kForRead);
    // The features the test made: the part's own base feature is left out.
    for (int i = 0; p.isOpen() && i < p->getAllFeatures().length(); ++i)
        if (p->getAllFeatures()[i].id() != p->base().id())
            out.push_back(p->getAllFeatures()[i].id());
    return out;
}

// Each object refers to the one made before it: group, sketch, point record, node. Each is closed
// once it is in the database, and the group is opened again at the end to take the node. Returns
// the sketch's id, not the point's.
TsDbObjectId PartFixture::addSketchedWorkPoint(const TsDbObjectId& sketchPlane, const TsGeMatrix3d& groupPlacement,
                                              const TsGePoint3d& at)
{
    TsDbObjectId group, record, node;
    auto* g = new TsFwConstraintGroup(groupPlacement, TsGeMatrix3d());
    EXPECT_EQ(g->addToDatabaseWithDatums(db, group), Tsrn::eOk);
    g->close();
    const TsDbObjectId sketch = addFeature(
        new TsFwWorkPointSketch(DbRef__TsFwPart(part), sketchPlane, DbRef<TsFwConstraintGroup>(group)), nullptr);
    auto* r = new TsFwVirtualPointWorkPointFree(TsFwWorkPtRefId(DbRef__TsFwFeature(sketch)), at);
    db->addTsDbObject(record, r);
    r->close();
    auto* n = new TsFwConstrainedPoint(DbRef<TsFwVirtualPoint>(record));
    db->addTsDbObject(node, n);
    n->close();
    DbRef<TsFwConstraintGroup> gw(group, TsDb::kForWrite);
    EXPECT_EQ(gw->addGeometryNode(DbRef<TsFwConstrainedGeometry>(node)), Fw::eOk);
    return sketch;
}

// Takes a new feature that is still open. A notice sent while it is being named already carries
// the right index: note() gives an unlisted id the list's size, which is the place the feature is
// about to take.
TsDbObjectId PartFixture::addFeature(TsFwFeature* f, const char* name)
{
    TsFwDepNodeDbContext ctx(db, nullptr, 1, DbRef__TsFwDepMgr(mgr), 1);
    EXPECT_NE(f->addToDatabase(&ctx), nullptr);
    if (name)
        EXPECT_EQ(f->setName(name), 0);
    const TsDbObjectId id = f->objectId();
    f->close();
    reactor.features.push_back(id);
    return id;
}

TsDbObjectId PartFixture::addNamed(const char* name, int userCreated)
{
    return addFeature(new FwTestNamedFeature(DbRef__TsFwPart(part), userCreated), name);
}

TSRX_DXF_DEFINE_MEMBERS(FwTestSolidFeature, TsFwConstructionFeat, 25, 0, 0, "FWTESTSOLIDFEATURE", "FwFeaturePartTests");

Fw::Status FwTestSolidFeature::compute(const TsFwComputeContext& ctx)
{
    Fw::Status st = mCut ? computeAndCheckPart(ctx) : TsFwFeature::compute(ctx);
    if (st != Fw::eOk)
        return st;
    // The part may be open already: a roll-back computes the features before
    // the one it goes back to while it holds its part.
    TsMeWriteAccess access(partId());
    auto* part = TsFwPart::cast(access.object());
    BODY* body = part != nullptr ? part->bodyToModify() : nullptr;
    if (body == nullptr)
        return Fw::ePredecessorsFailed;
    // The faces are collected before the boolean so that the ones it brings in can be told apart
    // afterwards.
    ENTITY_LIST before;
    api_get_faces(body, before);
    BODY* tool = nullptr;
    // Equal radii make the frustum a cylinder: size 8 gives radius 4. The block's tool is as thick
    // as the plate, so lifting it by 10 sets it on top.
    outcome ok = mCut ? api_make_frustum(40, mSize / 2, mSize / 2, mSize / 2, tool)
                      : api_make_cuboid(mSize, mSize, 10, tool);
    if (ok.ok())
        ok = api_apply_transf(tool, translate_transf(vector(mX, mY, mCut ? -20 : 10)));
    // The boolean uses up the tool and leaves its result in body, the part's own.
    if (ok.ok())
        ok = mCut ? api_subtract(tool, body) : api_unite(tool, body);
    if (!ok.ok())
        return Fw::eAcisError;
    ENTITY_LIST after;
    api_get_faces(body, after);
    // A negative lookup means the face was not there before. The tag goes on the face's surface,
    // where tagsOf looks for it, and numbering starts at 1.
    long surfaceId = 0;
    for (ENTITY* f = after.first(); f; f = after.next())
        if (before.lookup(f) < 0)
            new ATTRIB_STAG(static_cast<FACE*>(f)->geometry(), TsFwParentFeatureIdList(),
                            DbRef__TsFwFeature(objectId()), ++surfaceId);
    return Fw::eOk;
}

Tsrn::ErrorStatus FwTestSolidFeature::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsFwConstructionFeat::dwgOutFields(filer);
    if (es == Tsrn::eOk) {
        filer->writeBool(mCut);
        filer->writeDouble(mX);
        filer->writeDouble(mY);
        filer->writeDouble(mSize);
    }
    return filer->filerStatus();
}

// Reads in the order dwgOutFields writes (cut, x, y, size); a change to one needs the same change
// in the other.
Tsrn::ErrorStatus FwTestSolidFeature::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsFwConstructionFeat::dwgInFields(filer);
    if (es == Tsrn::eOk) {
        filer->readBool(&mCut);
        filer->readDouble(&mX);
        filer->readDouble(&mY);
        filer->readDouble(&mSize);
    }
    return filer->filerStatus();
}

bool dimensionBetween(TsDbDatabase* db, const TsDbObjectId& a, const TsDbObjectId& b, const std::string& at,
                      DbRef<TsFwParam>& out, std::string& why)
{
    return dimensionByAnswers(db, {a.handle().toString(), b.handle().toString(), at, "", ""}, out, why);
}

bool dimensionByAnswers(TsDbDatabase* db, const std::vector<std::string>& answers, DbRef<TsFwParam>& out,
                        std::string& why)
{
    for (const std::string& answer : answers)
        TsRnInput::instance().push(answer);
    // Cleared so that why holds only this run's output.
    TsRnOutput::instance().clear();
    std::string message;
    const TsRnCommandRunner::Outcome ran = TsRnCommandRunner::invoke(
        "KVPARDIM", [] { onParDimTDS(); }, 0, &message);
    // Answers the command did not take must not reach the next command.
    TsRnInput::instance().clear();
    // The dimension is the last entity of model space.
    TsDbObjectId last;
    TsDbBlockTableRecord* ms = nullptr;
    if (tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForRead) == Tsrn::eOk) {
        TsDbBlockTableRecordIterator* it = ms->newIterator();
        for (; !it->done(); it->step())
            it->getEntityId(last);
        delete it;
        ms->close();
    }
    DbRef<TsFwPart> owner;
    DbRef<TsFwFeature> driven;
    // The lookup runs only when the command ended normally, and it alone fills out; owner and
    // driven are just needed for the call.
    if (ran != TsRnCommandRunner::kEnded || getParameterFromDimension(last, owner, out, driven) != Fw::eOk) {
        why = "the dimension could not be made: " + message + TsRnOutput::instance().text();
        return false;
    }
    return true;
}
