/*
 * Asks for a dimension display mode, stores it in the drawing's variable and, when the stored
 * value changed, rewrites the sketches that show it. onKVDIMDSP reads the old mode, picks the
 * prompt that offers it as the default, writes the answer and reads it back. unconsumedSketches
 * then collects sketch ids from the dependency graph, and refresh takes them one at a time. Ids
 * are carried from step to step, and objects are opened just for the scope that needs them.
 */
#include "sketch/FwDimDisplayCommand.h"

#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwDepMgr.h"
#include "part/TsFwPartInstance.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstraintGroup.h"

#include <tsme/TsImSysVarManager.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsEdInput.h>

#include <cstring>
#include <vector>

namespace {
constexpr int kMsgModule = 115;
constexpr const char* kVariable = "KVDIMDISPMODE";

// The drawing's sketches that no feature has consumed, from the graph's last node to its first.
std::vector<TsDbObjectId> unconsumedSketches(TsDbDatabase* db)
{
    std::vector<TsDbObjectId> out;
    DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db).id(), TsDb::kForRead);
    if (!mgr.isOpen())
        return out;
    const TsMeDGrNodeTsMeDbRefSet& nodes = mgr->getGraphNodes();
    for (int i = nodes.length() - 1; i >= 0; --i) {
        // The typed open is also the filter: a node that is not a sketch gives a reference that is
        // not open and is passed over.
        DbRef<TsFwConstrainedSketch> sketch(nodes[i].id(), TsDb::kForRead);
        if (sketch.isOpen() && !sketch->isConsumed())
            out.push_back(nodes[i].id());
    }
    return out;
}

// Every constraint of the sketch writes its display again (dimension texts
// by the new mode); the part's instances are redrawn.
void refresh(const TsDbObjectId& id)
{
    DbRef<TsFwPart> part;
    TsDbObjectId groupId;
    {
        // The ids are copied out and the sketch is closed again before the group, the constraints
        // and the instances are worked on.
        DbRef<TsFwConstrainedSketch> sketch(id, TsDb::kForRead);
        if (!sketch.isOpen())
            return;
        groupId = sketch->refConstraintGroup().id();
        part.setId(sketch->part().id());
    }
    TsFwGeomConstraintTsMeDbRefArray constraints;
    TsGeMatrix3d toWorld, placement;
    {
        DbRef<TsFwConstraintGroup> group(groupId, TsDb::kForRead);
        if (!group.isOpen())
            return;
        group->getConstraintNodes(constraints);
        toWorld = group->matLocalToWorldTrans();
        placement = group->matPartInstanceTrans();
    }
    for (int i = 0; i < constraints.length(); ++i) {
        DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
        if (c.isOpen())
            c->commitUpdate(toWorld, placement);
    }
    if (!part.isNull())
        TsFwPartInstance::drawAllInstances(part, 1);
}
} // namespace

void onKVDIMDSP()
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
    if (appl.open(TsDb::kForRead) != Tsrn::eOk)
        return;
    if (appl->beginCommand(nullptr) != 0)
        return;
    // The manager's id is enough for later, so the application object is not held open while the
    // user is at the prompt.
    const TsDbObjectId vars = appl->sysVarMgr().id();
    appl.release();
    int old = 0;
    {
        DbRef<TsImSysVarManager> mgr(vars, TsDb::kForRead);
        if (!mgr.isOpen())
            return;
        mgr->readIntSysVar(kVariable, old);
    }
    struct Prompt {
        int message;
        const char* text;
        const char* keyword;
    };
    // Indexed by the stored mode, so the rows must stay in the order 0 number, 1 parameter, 2
    // equation.
    static const Prompt prompts[] = {
        {2, "\nEnter an option [Parameters/Equations/Numeric] <Numeric>: ", "Numeric"},
        {64, "\nEnter an option [Parameters/Equations/Numeric] <Parameters>: ", "Parameters"},
        {65, "\nEnter an option [Parameters/Equations/Numeric] <Equations>: ", "Equations"},
    };
    if (old < 0 || old > 2)
        return; // a value set by other means: nothing to offer
    const Prompt& p = prompts[old];
    tsedInitGet(0, messageOrDefault("Parameters Equations Numeric", kMsgModule, 1));
    char answer[133] = {};
    const int rc = tsedGetKword(messageOrDefault(p.text, kMsgModule, p.message), answer);
    if (rc != TSRT_NORM && rc != TSRT_NONE)
        return;
    // Enter at the <Equations> prompt (old mode 2) gives TSRT_NONE, so the row's own keyword is
    // used and chosen is 2 again.
    const char* keyword = rc == TSRT_NONE ? p.keyword : answer;
    const int chosen = std::strcmp(keyword, "Parameters") == 0 ? 1 : std::strcmp(keyword, "Equations") == 0 ? 2 : 0;
    int now = old;
    {
        DbRef<TsImSysVarManager> mgr(vars, TsDb::kForWrite);
        if (!mgr.isOpen())
            return;
        mgr->writeIntSysVar(kVariable, chosen);
        // Read back rather than assumed: if the write is not taken, now equals old and no sketch
        // is rewritten.
        mgr->readIntSysVar(kVariable, now);
    }
    if (now == old)
        return;
    for (const TsDbObjectId& sketch : unconsumedSketches(TsMeService::currentDoc().hostDatabase()))
        refresh(sketch);
}
