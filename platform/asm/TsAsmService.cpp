#include <asm/TsAsmService.h>

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/TsDbObject.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeServiceRegistry.h>
#include <tsme/TsMeStateMgr.h>
#include <tsme/TsMeStatus.h>

#include <filesystem>
#include <string>

TSRX_NO_CONS_DEFINE_MEMBERS(TsAsmService, TsImService);

namespace {

// Each block reference of the block that owns the part moves by the
// translation, given in the block's coordinates. A part straight in a
// space has no references to move.
void moveInstances(const TsDbObjectId& part, const TsGeVector3d& translation)
{
    // The modeller holds the part open while it centres it: its owner is read
    // without opening it again.
    const TsDbObject* obj = tsmePeekObject(part);
    if (obj == nullptr)
        return;
    const TsDbObjectId blockId = obj->ownerId();
    TsDbBlockTableRecord* block = nullptr;
    if (tsdbOpenObject(block, blockId, TsDb::kForRead) != Tsrn::eOk)
        return;
    std::vector<TsDbObjectId> refs;
    if (!block->isLayout())
        block->getBlockReferenceIds(refs);
    block->close();
    for (const TsDbObjectId& id : refs) {
        TsDbBlockReference* ref = nullptr;
        if (tsdbOpenObject(ref, id, TsDb::kForWrite) != Tsrn::eOk)
            continue;
        const TsGeMatrix3d m = ref->blockTransform();
        const TsGeVector3d shift = (m * TsGePoint3d(translation.x, translation.y, translation.z)) - (m * TsGePoint3d());
        ref->setPosition(ref->position() + shift);
        ref->close();
    }
}

} // namespace

class TsAsmService::Api : public TsAsmInternalApi {
public:
    explicit Api(TsAsmService& s) : mService(s) {}

    int reportsLostActiveInstance(int) override { return mService.mLostAnswer; }

    int singlePartMode(TsDbDatabase* db, TsDbObjectId& part) override
    {
        part = TsDbObjectId();
        return TsAsmService::inSinglePartMode(db) ? 1 : 0;
    }
    int inModelMode(int) override { return mService.mModelModeAnswer; }

    // No record is kept of what a reference held when it was last refreshed, so
    // every resolved reference is said to need one unless a test says otherwise.
    int xrefNeedsRefresh(const TsDbObjectId&, TsDbDatabase*) override
    {
        ++mService.mXrefRefreshQueries;
        return mService.mXrefRefreshAnswer;
    }

    int newPartBlock(TsDbDatabase* db, TsDbObjectId& block, TsDbObjectId& assembly) override
    {
        block = assembly = TsDbObjectId();
        if (db == nullptr || mService.mMode == kRefuse)
            return TsMe::eFail;
        block = assembly = db->modelSpaceId();
        return block.isNull() ? TsMe::eFail : TsMe::eOk;
    }

    int newPartInstancePath(const TsDbObjectId& part, const TsDbObjectId& assembly, TsDbObjectIdArray& path) override
    {
        path.clear();
        if (mService.mMode == kRefuse || part.isNull() || assembly.isNull())
            return TsMe::eFail;
        // A part straight in the assembly's block is its own instance.
        TsDbObject* obj = nullptr;
        if (tsdbOpenObject(obj, part, TsDb::kForRead) != Tsrn::eOk)
            return TsMe::eWrongObject;
        const bool inAssembly = obj->ownerId() == assembly;
        obj->close();
        if (!inAssembly)
            return TsMe::eFail;
        path.push_back(part);
        return TsMe::eOk;
    }

    // The part is copied beside itself in its block, with what it owns (the
    // modeller's clone carries its features along). The name is not kept: this
    // assembly modeller keeps no part definitions to name.
    int makePartFromInstance(const TsDbObjectIdArray& path, TsDbObjectIdArray& made, const char* name) override
    {
        made.clear();
        if (mService.mMode == kRefuse || path.empty() || path.front().isNull() || name == nullptr || *name == '\0')
            return TsMe::eFail;
        TsDbObject* obj = nullptr;
        if (tsdbOpenObject(obj, path.front(), TsDb::kForRead) != Tsrn::eOk)
            return TsMe::eWrongObject;
        const TsDbObjectId owner = obj->ownerId();
        TsDbDatabase* db = obj->database();
        obj->close();
        TsDbIdMapping map(db, db, TsDb::kDcCopy);
        if (db == nullptr || db->deepCloneObjects({path.front()}, owner, map) != Tsrn::eOk)
            return TsMe::eFail;
        TsDbIdPair pair(path.front(), TsDbObjectId(), false);
        if (!map.compute(pair) || pair.value().isNull())
            return TsMe::eFail;
        made.push_back(pair.value());
        return TsMe::eOk;
    }

    int componentOf(const TsDbObjectId& object, TsDbObjectId& component) override
    {
        component = TsDbObjectId();
        if (mService.mMode != kComponents)
            return TsMe::eFail;
        TsDbObject* obj = nullptr;
        if (tsdbOpenObject(obj, object, TsDb::kForRead) != Tsrn::eOk)
            return TsMe::eWrongObject;
        component = obj->ownerId();
        obj->close();
        return component.isNull() ? TsMe::eFail : TsMe::eOk;
    }

    int setOccurrenceVisibility(const TsDbObjectIdArray& blockRefs, int visible) override
    {
        // Occurrences have no visibility of their own here: the innermost block
        // reference is shown or hidden, with everything else it holds.
        if (blockRefs.empty())
            return TsMe::eFail;
        TsDbObject* obj = nullptr;
        if (tsdbOpenObject(obj, blockRefs.front(), TsDb::kForWrite) != Tsrn::eOk)
            return TsMe::eWrongObject;
        auto* ref = TsDbBlockReference::cast(obj);
        if (ref != nullptr)
            ref->setVisibility(visible != 0 ? TsDb::kVisible : TsDb::kInvisible);
        obj->close();
        return ref != nullptr ? TsMe::eOk : TsMe::eWrongObject;
    }

    int partMoved(const TsDbObjectId& part, const TsGeVector3d& translation) override
    {
        // The block references that place the part's block are its instances:
        // each takes the move, so the part stays where it was seen. A notice
        // answered with a request for a second one moves nothing until that
        // second notice comes.
        mService.mPartMoves.push_back({part, translation.x, translation.y, translation.z});
        if (mService.mDeferredMoves.erase(part) == 0 && mService.mPartMovedAnswer != 0) {
            mService.mDeferredMoves.insert(part);
            return mService.mPartMovedAnswer;
        }
        moveInstances(part, translation);
        return 0;
    }

    int transformOccurrence(const TsDbObjectIdArray& path, const TsGeMatrix3d& xform) override
    {
        // The occurrence is the outermost block reference of the path; a part
        // straight in a space is its own occurrence and moves itself.
        mService.mOccurrenceCalls.push_back({path, xform, false});
        if (path.empty())
            return TsMe::eFail;
        TsDbObject* obj = nullptr;
        if (tsdbOpenObject(obj, path.back(), TsDb::kForWrite) != Tsrn::eOk)
            return TsMe::eWrongObject;
        Tsrn::ErrorStatus es = Tsrn::eOk;
        if (auto* ref = TsDbBlockReference::cast(obj))
            es = ref->setBlockTransform(xform * ref->blockTransform());
        else if (auto* ent = TsDbEntity::cast(obj))
            es = ent->transformBy(xform);
        else
            es = Tsrn::eNotApplicable;
        obj->close();
        return es == Tsrn::eOk ? TsMe::eOk : TsMe::eFail;
    }

    int occurrenceMirrored(const TsDbObjectIdArray& path, const TsGeMatrix3d& xform) override
    {
        // Occurrences keep no mirror state of their own here: the notice is recorded.
        mService.mOccurrenceCalls.push_back({path, xform, true});
        return TsMe::eOk;
    }

    int updateExternalConstraints(TsDbDatabase* db, int value) override
    {
        // No constraints between parts are kept here: the call is recorded.
        mService.mConstraintCalls.push_back({db, value, TsDbObjectId()});
        return TsMe::eOk;
    }

    int xrefRefreshed(const TsDbObjectId& block, TsDbDatabase* db) override
    {
        mService.mReferenceCalls.push_back({db, 0, block});
        return TsMe::eOk;
    }

    int partBodyOf(TsDbDatabase* db, TsDbObjectId& out) override
    {
        // A drawing is one assembly: its part body is its part, when it has
        // exactly one (objects of the modeller's part class).
        out = TsDbObjectId();
        if (db == nullptr)
            return TsMe::eFail;
        int found = 0;
        for (const TsDbObjectId& id : db->objectIds()) {
            TsDbObject* obj = nullptr;
            if (tsdbOpenObject(obj, id, TsDb::kForRead) != Tsrn::eOk)
                continue;
            if (std::string(obj->isA()->name()) == "TsFwPart") {
                out = id;
                ++found;
            }
            obj->close();
        }
        if (found != 1)
            out = TsDbObjectId();
        return found == 1 ? TsMe::eOk : TsMe::eFail;
    }

    int partDefinitionOf(const TsDbObjectId& block, TsDbObjectId& definition) override
    {
        // A block holding exactly one part is that part's definition; a block
        // with none or several defines no one part.
        definition = TsDbObjectId();
        if (mService.mMode == kRefuse || block.isNull())
            return TsMe::eFail;
        TsDbDatabase* db = block.database();
        if (db == nullptr)
            return TsMe::eWrongObject;
        int parts = 0;
        for (const TsDbObjectId& id : db->objectIds()) {
            TsDbObject* obj = nullptr;
            if (tsdbOpenObject(obj, id, TsDb::kForRead) != Tsrn::eOk)
                continue;
            if (obj->ownerId() == block && std::string(obj->isA()->name()) == "TsFwPart")
                ++parts;
            obj->close();
        }
        if (parts != 1)
            return TsMe::eFail;
        definition = block;
        return TsMe::eOk;
    }

    int definitionName(const TsDbObjectId& definition, std::string& name) override
    {
        TsDbObject* obj = nullptr;
        if (definition.isNull() || tsdbOpenObject(obj, definition, TsDb::kForRead) != Tsrn::eOk)
            return TsMe::eWrongObject;
        TsDbDatabase* db = obj->database();
        obj->close();
        auto it = mService.mDefinitionNames.find(definition);
        if (it != mService.mDefinitionNames.end()) {
            name = it->second;
            return TsMe::eOk;
        }
        // Unnamed definitions take their drawing's name (empty for a drawing never saved).
        const char* file = db != nullptr ? db->filename() : nullptr;
        name = file != nullptr ? std::filesystem::path(file).stem().string() : std::string();
        return TsMe::eOk;
    }

private:
    TsAsmService& mService;
};

TsAsmService* TsAsmService::instance()
{
    static TsAsmService service;
    return &service;
}

int TsAsmService::internalApi(TsImInternalApi*& api)
{
    static Api theApi(*instance());
    api = &theApi;
    return TsMe::eOk;
}

bool TsAsmService::registerService()
{
    return TsMeServiceRegistry::registerService("FormwellAssemblies", instance(), 0, "FormwellAssemblies", "1.0",
                                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void TsAsmService::removeService() { TsMeServiceRegistry::removeService(instance()); }

void TsAsmService::setSinglePartMode(const TsDbDatabase* db, bool on)
{
    if (db == nullptr)
        return;
    TsMeStateMgr::setState(db, on ? (TsMeStateMgr::partCount(db) > 1 ? 3 : 1) : 0);
}

bool TsAsmService::inSinglePartMode(const TsDbDatabase* db)
{
    const int state = TsMeStateMgr::state(db);
    return state == 1 || state == 3;
}
