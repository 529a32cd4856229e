#include "part/FwPartCommands.h"

#include "app/FwDebugFile.h"
#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depid/StagCursor.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/FeatureIdMap.h"
#include "feature/FwFeatureIdMatch.h"
#include "part/TsFwPartInstance.h"
#include "part/FwPartPick.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <tsdb/TdsName.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsdb/entities/TsDbBody.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeRegistry.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <strings.h>
#include <memory>
#include <string>

namespace {

constexpr int kCheckD3Bit = 0x40;

// The kernel body of a host body (a part too) or 3D solid; null for anything else.
ENTITY* kernelBodyOf(const TsDbEntity* e)
{
    if (const TsDbBody* b = TsDbBody::cast(e))
        return b->body();
    if (const TsDb3dSolid* s = TsDb3dSolid::cast(e))
        return s->body();
    return nullptr;
}

bool isPartOrBlockReference(const TsDbEntity* e)
{
    return TsFwPart::cast(e) != nullptr || TsDbBlockReference::cast(e) != nullptr;
}

// The body of the part a pick gives; null when the pick holds no part.
BODY* partBodyOfPick(const DbRef<TsDbEntity>& entity, const TsFwPickInfo& pick)
{
    TsFwPartInstance instance;
    if (getPartFromPick(entity, pick, instance, 1) != Fw::eOk)
        return nullptr;
    DbRef<TsFwPart> part(instance.part().id(), TsDb::kForRead);
    return part.isOpen() ? part->getBody() : nullptr;
}

// The "select one body or check everything" question; true for one body. Enter
// takes the default, one body.
bool askSelectMode()
{
    const std::string select = messageOrDefault("Select _Select", 113, 38);
    const std::string all = messageOrDefault("All _All", 113, 39);
    auto joined = [](std::string s) {
        s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
        return s;
    };
    auto local = [](const std::string& s) { return s.substr(0, s.find(' ')); };
    tsedInitGet(0, (joined(select) + " " + joined(all)).c_str());
    const std::string prompt = "\n[" + local(select) + "/" + local(all) + "] <" + local(select) + ">: ";
    char answer[133] = {};
    const int rc = tsedGetKword(prompt.c_str(), answer);
    if (rc == TSRT_NONE)
        return true;
    return rc == TSRT_NORM && strcasecmp(answer, local(select).c_str()) == 0;
}

// Picks the body to check: the kernel body, or null after the command ended
// (cancelled, or the pick gave no body).
ENTITY* pickBodyToCheck(bool& cancelled)
{
    cancelled = false;
    for (;;) {
        DbRef<TsDbEntity> entity;
        TsFwPickInfo pick;
        const Fw::Status st = pickEntity(entity, pick, nullptr, messageOrDefault("\nPick the body to debug:", 113, 1));
        if (st == Fw::eCancelled) {
            cancelled = true;
            return nullptr;
        }
        if (st != Fw::eOk) {
            tsutPrintf("\nUnable to get body from pick");
            continue;
        }
        DbRef<TsDbEntity> e(entity.id(), TsDb::kForRead);
        if (!e.isOpen())
            return nullptr;
        if (!isPartOrBlockReference(e.get()))
            return kernelBodyOf(e.get());
        e.release();
        return partBodyOfPick(entity, pick);
    }
}

// Picks one part for the comparison; its body, or null when the command ends.
BODY* pickPartBodyToCompare(bool& ended)
{
    ended = false;
    for (;;) {
        DbRef<TsDbEntity> entity;
        TsFwPickInfo pick;
        const Fw::Status st = pickEntity(entity, pick, nullptr, messageOrDefault("\nPick the body to compare:", 113, 1));
        if (st == Fw::eCancelled) {
            ended = true;
            return nullptr;
        }
        if (st != Fw::eOk)
            continue;
        {
            DbRef<TsDbEntity> e(entity.id(), TsDb::kForRead);
            if (!e.isOpen() || !isPartOrBlockReference(e.get()))
                continue;
        }
        BODY* body = partBodyOfPick(entity, pick);
        if (body == nullptr) {
            tsutPrintf("%s", messageOrDefault("\nUnable to get part", 113, 31));
            ended = true;
        }
        return body;
    }
}

// Runs a command body when the application object lets the command run.
template <class F>
void runCommand(F body)
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
    if (appl.open(TsDb::kForRead) != Tsrn::eOk || appl->beginCommand(nullptr) != 0)
        return;
    appl.release();
    body();
}

void abortCommand()
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
    if (appl.open(TsDb::kForRead) == Tsrn::eOk)
        abortCommand();
}

DbRef<TsFwPart> activePart()
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
    return appl.open(TsDb::kForRead) == Tsrn::eOk ? appl->activePart() : DbRef<TsFwPart>();
}

void setActivePartHistory(bool enabled)
{
    runCommand([&] {
        DbRef<TsFwPart> part(activePart().id(), TsDb::kForWrite);
        if (!part.isOpen())
            return;
        if (enabled)
            part->markHistoryEnabled();
        else
            part->markHistoryDisabled();
    });
}

} // namespace

int checkKernelEntity(ENTITY* entity, FILE* file, int d3)
{
    option_header* option = d3 != 0 ? find_option("d3_checks") : nullptr;
    const bool pushed = option != nullptr && option->push(1);
    ENTITY_LIST problems;
    api_check_entity(entity, problems, file);
    if (pushed)
        option->pop();
    return problems.iteration_count();
}

void setImpliedSelection(const tds_name set)
{
    long length = 0;
    if (tsedSSLength(set, &length) != TSRT_NORM || length < 1)
        return;
    if (tsedSSSetFirst(set, nullptr) != TSRT_NORM)
        return;
    tds_name implied{};
    if (tsedSSGet("_I", nullptr, nullptr, nullptr, implied) == TSRT_NORM)
        tsedSSFree(implied);
}

void checkAllBodies(FILE* file, std::vector<TsDbObjectId>& highlighted, std::vector<TsFwPartInstance>& badInstances)
{
    int settings = 0;
    TsMeRegistry::kelvora().get("KVFEATCHECK", settings);
    const int d3 = (settings & kCheckD3Bit) != 0 ? 1 : 0;

    tds_name set{};
    bool haveSet = false;
    TsDbDatabase* db = TsMeService::currentDoc().hostDatabase();
    DbRef<TsDbBlockTableRecord> space(db ? db->modelSpaceId() : TsDbObjectId(), TsDb::kForRead);
    std::unique_ptr<TsDbBlockTableRecordIterator> it(space.isOpen() ? space->newIterator() : nullptr);
    for (; it && !it->done(); it->step()) {
        DbRef<TsDbEntity> e(it->objectId(), TsDb::kForRead);
        ENTITY* body = e.isOpen() ? kernelBodyOf(e.get()) : nullptr;
        if (body == nullptr || checkKernelEntity(body, file, d3) <= 0)
            continue;
        e->highlight();
        highlighted.push_back(e.id());
        tds_name name{};
        if (tsdbGetTdsName(name, e.id()) == Tsrn::eOk)
            haveSet = tsedSSAdd(name, haveSet ? set : nullptr, set) == TSRT_NORM || haveSet;
    }
    space.release();
    if (haveSet) {
        setImpliedSelection(set);
        tsedSSFree(set);
    }

    std::vector<TsFwPartInstance> instances;
    getAllPartInsts(instances);
    std::vector<std::pair<TsDbObjectId, bool>> examined; // part, faulty
    for (const TsFwPartInstance& instance : instances) {
        const TsDbObjectId partId = instance.part().id();
        auto seen = std::find_if(examined.begin(), examined.end(), [&](const auto& p) { return p.first == partId; });
        if (seen == examined.end()) {
            DbRef<TsFwPart> part(partId, TsDb::kForRead);
            BODY* body = part.isOpen() ? part->getBody() : nullptr;
            examined.emplace_back(partId, body != nullptr && checkKernelEntity(body, file, 0) > 0);
            seen = examined.end() - 1;
        }
        if (seen->second) {
            badInstances.push_back(instance);
            highlightPart(instance, 1);
        }
    }
}

void matchFeatureIdsDebug(const BODY* oldBody, const BODY* newBody)
{
    TsDbIdMapping mapping;
    FeatureIdMap map;
    buildFeatureIdMap(oldBody, newBody, mapping, map);
    FwFeatureIdMatch::forFaceSurfaces(oldBody, [&](SURFACE* surface) {
        printFaceFeatureIds(surface);
        StagCursor c(surface);
        if (c.attribIteratorAtEnd())
            return;
        TsFwFeatureId matched;
        if (map.lookup(c.featureId(), matched)) {
            tsutPrintf("\n Matched. Old Feature Id:");
            c.featureId().print(nullptr);
            tsutPrintf("\n\n New Feature Id:");
            matched.print(nullptr);
            tsutPrintf("\n\n");
        } else {
            tsutPrintf("\n cannot be matched\n\n");
        }
    });
}

void onSanityCheck()
{
    runCommand([] {
        const bool selectMode = askSelectMode();
        ENTITY* body = nullptr;
        if (selectMode) {
            bool cancelled = false;
            body = pickBodyToCheck(cancelled);
            if (cancelled)
                return;
            if (body == nullptr) {
                tsutPrintf("%s", messageOrDefault("\nUnable to get part", 113, 31));
                abortCommand();
                return;
            }
        }
        FILE* file = nullptr;
        std::string name;
        int keep = 0;
        if (openDebugFile(file, name, keep) != Fw::eOk) {
            abortCommand();
            return;
        }
        std::vector<TsDbObjectId> highlighted;
        std::vector<TsFwPartInstance> badInstances;
        if (selectMode)
            checkKernelEntity(body, file, 0);
        else
            checkAllBodies(file, highlighted, badInstances);
        closeDebugFile(file, name, keep);
        if (selectMode)
            return;
        char answer[133] = {};
        tsedGetString(0, messageOrDefault("Enter Return to Continue", 113, 40), answer);
        for (const TsDbObjectId& id : highlighted) {
            DbRef<TsDbEntity> e(id, TsDb::kForRead);
            if (e.isOpen())
                e->unhighlight();
        }
        for (const TsFwPartInstance& instance : badInstances)
            highlightPart(instance, 0);
    });
}

void onCompPart()
{
    runCommand([] {
        BODY* bodies[2] = {nullptr, nullptr};
        for (BODY*& body : bodies) {
            bool ended = false;
            body = pickPartBodyToCompare(ended);
            if (ended)
                return;
        }
        matchFeatureIdsDebug(bodies[0], bodies[1]);
    });
}

void onEnableHistory() { setActivePartHistory(true); }

void onDisableHistory() { setActivePartHistory(false); }

void onPurge()
{
    runCommand([] {
        DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(nullptr).id(), TsDb::kForWrite);
        if (mgr.isOpen())
            mgr->purge();
    });
}
