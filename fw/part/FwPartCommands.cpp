/*
 * Runs the part maintenance commands: checking kernel bodies, comparing the feature ids of two
 * parts, switching history and purging the dependency graph. A command opens FwCommandBracket
 * first and does nothing when that fails. Bodies come either from a user pick, resolved through
 * pickEntity and getPartFromPick, or from a walk over model space and the part instances. The
 * check of everything hands back what it highlighted, and the command removes those highlights
 * once the user has answered. Objects opened for write are released before the bracket ends.
 */
#include "part/FwPartCommands.h"

#include "app/FwCommandBracket.h"
#include "app/FwDebugFile.h"
#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depid/StagCursor.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrState.h"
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

// Tested against the KVFEATCHECK setting in checkAllBodies: a setting of 0x41 turns the extra
// checks on, 0x01 leaves them off.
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

// These two kinds go through getPartFromPick, because a block reference has no body of its own and
// the part must be found through the pick's path.
bool isPartOrBlockReference(const TsDbEntity* e)
{
    return TsFwPart::cast(e) != nullptr || TsDbBlockReference::cast(e) != nullptr;
}

// The body of the part a pick gives; null when the pick holds no part.
BODY* partBodyOfPick(const DbRef<TsDbEntity>& entity, const TsFwPickInfo& pick)
{
    TsFwPartInstance instance;
    // The last argument admits a part that belongs to another drawing, since its body is only read
    // here. A block reference in which something other than a part was hit fails at this call and
    // gives null.
    if (getPartFromPick(entity, pick, instance, 1) != Fw::eOk)
        return nullptr;
    DbRef<TsFwPart> part(instance.part().id(), TsDb::kForRead);
    return part.isOpen() ? part->getBody() : nullptr;
}

// The "select one body or check everything" question; true for one body. Enter
// takes the default, one body.
bool askSelectMode()
{
    // Each message holds a local word, a space and an underscored keyword. With the defaults, the
    // keyword list becomes "Select_Select All_All" and the prompt reads "[Select/All] <Select>: ".
    const std::string select = messageOrDefault("Select _Select", 113, 38);
    const std::string all = messageOrDefault("All _All", 113, 39);
    auto joined = [](std::string s) {
        s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
        return s;
    };
    // Cuts at the first space. A text without a space is kept whole, because find then gives npos.
    auto local = [](const std::string& s) { return s.substr(0, s.find(' ')); };
    tsedInitGet(0, (joined(select) + " " + joined(all)).c_str());
    const std::string prompt = "\n[" + local(select) + "/" + local(all) + "] <" + local(select) + ">: ";
    char answer[133] = {};
    const int rc = tsedGetKword(prompt.c_str(), answer);
    // Enter gives no keyword, so it must be caught before the answer buffer, still empty, is
    // compared.
    if (rc == TSRT_NONE)
        return true;
    return rc == TSRT_NORM && strcasecmp(answer, local(select).c_str()) == 0;
}

} // namespace

ENTITY* pickBodyToCheck(bool& cancelled)
{
    cancelled = false;
    // Only a failed pick repeats the question. A cancel or a successful pick leaves the loop, even
    // when the pick yields no body, so the caller has to tell a null with cancelled set from a
    // plain null.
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
        // A host body or solid picked at top level already has its kernel body, so no part
        // instance is needed. A plain solid inside a block reference takes the other route and
        // gives null.
        if (!isPartOrBlockReference(e.get()))
            return kernelBodyOf(e.get());
        // Closes this reference first, since getPartFromPick opens the same entity again.
        e.release();
        return partBodyOfPick(entity, pick);
    }
}

namespace {

// Picks one part for the comparison; its body, or null when the command ends.
BODY* pickPartBodyToCompare(bool& ended)
{
    // On return, ended is false exactly when the body is not null; onCompPart relies on this to
    // compare only two real bodies.
    ended = false;
    for (;;) {
        DbRef<TsDbEntity> entity;
        TsFwPickInfo pick;
        const Fw::Status st =
            pickEntity(entity, pick, nullptr, messageOrDefault("\nPick the body to compare:", 113, 1));
        if (st == Fw::eCancelled) {
            ended = true;
            return nullptr;
        }
        if (st != Fw::eOk)
            continue;
        {
            DbRef<TsDbEntity> e(entity.id(), TsDb::kForRead);
            // An entity that can hold no part is passed over and the question asked again, whereas
            // a block reference that yields no part body ends the command below.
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

// Gives an empty reference when the application object cannot be opened, so callers test the
// result by opening it.
DbRef<TsFwPart> activePart()
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
    return appl.open(TsDb::kForRead) == Tsrn::eOk ? appl->activePart() : DbRef<TsFwPart>();
}

void setActivePartHistory(bool enabled)
{
    if (!FwCommandBracket::begin())
        return;
    // The active part is looked up again by id to get it open for write. Without an active part
    // the open fails, and the command prints its message and still ends the bracket normally.
    DbRef<TsFwPart> part(activePart().id(), TsDb::kForWrite);
    if (!part.isOpen()) {
        tsutPrintf("%s", messageOrDefault("\nActive part required - use KVACTIVATE or KVNEW to continue part editing.",
                                          75, 26));
    } else if (enabled) {
        part->markHistoryEnabled();
        tsutPrintf("%s", messageOrDefault("\nHistory is enabled.", 122, 12));
    } else {
        part->markHistoryDisabled();
        tsutPrintf("%s", messageOrDefault("\nHistory is disabled.", 122, 11));
    }
    part.release();
    FwCommandBracket::end();
}

// The graph nodes of the manager that are not erased.
int liveNodeCount(const TsFwDepMgr& mgr)
{
    // Erased nodes that are still listed are skipped, so the difference between two counts shows
    // what a purge removed even if the set keeps its length.
    const TsMeDGrNodeTsMeDbRefSet& nodes = mgr.getGraphNodes();
    int n = 0;
    for (int i = 0; i < nodes.length(); ++i)
        n += nodes[i].id().isErased() ? 0 : 1;
    return n;
}

} // namespace

int checkKernelEntity(ENTITY* entity, FILE* file, int d3)
{
    // The option is looked up only when d3 is set, and popped only when the push succeeded. An
    // unmatched push would leave the extra checks on for later kernel calls, and an unmatched pop
    // would undo a value set elsewhere.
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
    // An empty or unreadable set leaves the present pick-first selection as it is.
    long length = 0;
    if (tsedSSLength(set, &length) != TSRT_NORM || length < 1)
        return;
    if (tsedSSSetFirst(set, nullptr) != TSRT_NORM)
        return;
    // The implied selection is read back into a set of its own, which is freed at once so that it
    // does not stay allocated. The set passed in remains the caller's to free.
    tds_name implied{};
    if (tsedSSGet("_I", nullptr, nullptr, nullptr, implied) == TSRT_NORM)
        tsedSSFree(implied);
}

void checkAllBodies(FILE* file, std::vector<TsDbObjectId>& highlighted, std::vector<TsFwPartInstance>& badInstances)
{
    // Stays 0, with the extra checks off, if the registry supplies no value.
    int settings = 0;
    TsMeRegistry::kelvora().get("KVFEATCHECK", settings);
    const int d3 = (settings & kCheckD3Bit) != 0 ? 1 : 0;

    tds_name set{};
    bool haveSet = false;
    TsDbDatabase* db = TsMeService::currentDoc().hostDatabase();
    // Without a database the id is null, the space does not open and the iterator stays null, so
    // the loop is skipped and the part instances are still examined.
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
        // The first successful add creates the set from a null source and later ones extend it.
        // Once true, haveSet stays true even if a later add fails, so the set is still selected
        // and freed.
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
    // Remembers the verdict for each part, so that a part's body is checked once however often it
    // is inserted. A faulty part with three instances costs one check and puts three entries in
    // badInstances.
    std::vector<std::pair<TsDbObjectId, bool>> examined; // part, faulty
    for (const TsFwPartInstance& instance : instances) {
        const TsDbObjectId partId = instance.part().id();
        auto seen = std::find_if(examined.begin(), examined.end(), [&](const auto& p) { return p.first == partId; });
        if (seen == examined.end()) {
            DbRef<TsFwPart> part(partId, TsDb::kForRead);
            BODY* body = part.isOpen() ? part->getBody() : nullptr;
            // A part that cannot be opened or has no body is recorded as not faulty.
            examined.emplace_back(partId, body != nullptr && checkKernelEntity(body, file, 0) > 0);
            // emplace_back may move the vector's storage, so the iterator is taken anew from the
            // end.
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
    // The map is built once for the body pair, then queried for each face surface of the old body.
    // A surface without attributes has its ids printed but is not looked up, since the cursor has
    // no feature id to offer.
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
    if (!FwCommandBracket::begin())
        return;
    const bool selectMode = askSelectMode();
    ENTITY* body = nullptr;
    if (selectMode) {
        bool cancelled = false;
        body = pickBodyToCheck(cancelled);
        // A cancel ends the bracket normally, while a pick without a body aborts it.
        if (cancelled) {
            FwCommandBracket::end();
            return;
        }
        if (body == nullptr) {
            tsutPrintf("%s", messageOrDefault("\nUnable to get part", 113, 31));
            FwCommandBracket::abort();
            return;
        }
    }
    FwDebugFile file;
    if (!file.open())
        return;
    std::vector<TsDbObjectId> highlighted;
    std::vector<TsFwPartInstance> badInstances;
    if (selectMode)
        checkKernelEntity(body, file.get(), 0);
    else
        checkAllBodies(file.get(), highlighted, badInstances);
    // Closed before the wait below, so the report is finished while the highlights are still on
    // screen.
    file.close();
    if (!selectMode) {
        char answer[133] = {};
        tsedGetString(0, messageOrDefault("Enter Return to Continue", 113, 40), answer);
        // Model-space entities were highlighted directly and part instances through their path, so
        // each list is undone in its own way.
        for (const TsDbObjectId& id : highlighted) {
            DbRef<TsDbEntity> e(id, TsDb::kForRead);
            if (e.isOpen())
                e->unhighlight();
        }
        for (const TsFwPartInstance& instance : badInstances)
            highlightPart(instance, 0);
    }
    FwCommandBracket::end();
}

void onCompPart()
{
    if (!FwCommandBracket::begin())
        return;
    BODY* bodies[2] = {nullptr, nullptr};
    bool ended = false;
    // The first pick is the old body and the second the new one; the order matters because only
    // the old body's faces are walked.
    for (BODY*& body : bodies) {
        body = pickPartBodyToCompare(ended);
        if (ended)
            break;
    }
    if (!ended)
        matchFeatureIdsDebug(bodies[0], bodies[1]);
    FwCommandBracket::end();
}

void onEnableHistory() { setActivePartHistory(true); }

void onDisableHistory() { setActivePartHistory(false); }

void onPurge()
{
    if (!FwCommandBracket::begin())
        return;
    DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(nullptr).id(), TsDb::kForWrite);
    if (!mgr.isOpen()) {
        FwCommandBracket::abort();
        return;
    }
    // The state pointer is tested first, because a manager without a current state would otherwise
    // be dereferenced. In both cases the graph is left untouched.
    if (mgr->currentState() == nullptr || mgr->currentState()->purgeAllowed() == 0) {
        tsutPrintf("%s", messageOrDefault("\nThe model cannot be purged in its current state.", 113, 43));
    } else {
        // Must be counted before the purge: 12 live nodes before and 9 after are reported as 3.
        const int before = liveNodeCount(*mgr.get());
        mgr->purge();
        tsutPrintf(messageOrDefault("\nUnused nodes purged: %d.", 113, 42), before - liveNodeCount(*mgr.get()));
    }
    mgr.release();
    FwCommandBracket::end();
}
