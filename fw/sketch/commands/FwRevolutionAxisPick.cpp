#include "sketch/commands/FwRevolutionAxisPick.h"

#include "sketch/commands/FwDimDatumPicks.h"

#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depid/TsFwDepRefId.h"
#include "feature/extrude/TsFwBasicRevolution.h"
#include "feature/work/FwDatumPick.h"
#include "part/TsFwPartInstance.h"
#include "select/FwModelEdgeRep.h"
#include "select/FwTopologyPick.h"
#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwVirtualGeometry.h"

#include <gkr/geometry.h>
#include <gkr/topology.h>

#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <string>

namespace {

// The command's own messages (message module 130) and the add-constraint
// command's resource texts.
std::string own(const char* text, int number) { return messageOrDefault(text, 130, number); }
std::string res(unsigned id) { return TsFwAppl::getMessage(id); }

constexpr Fw::Status kAxisCrosses = static_cast<Fw::Status>(5069);

TsFwPartInstance activeInstance()
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(tsdbWorkingDatabase());
    if (appl.open(TsDb::kForRead) != Tsrn::eOk)
        return TsFwPartInstance();
    return appl->activePartInst();
}

// The straight model edge of the active part under the pick (the edge the pick's
// marker names, else the one nearest the view ray); false when there is none.
bool modelEdgeAt(const TsFwPickList& picks, FwModelEdgeRep& edge)
{
    const TsFwPartInstance instance = activeInstance();
    if (!instance.isValid())
        return false;
    EDGE* e = nullptr;
    TsFwPartInstance marked;
    double distance = 0;
    constexpr int kAnyEdge = 1 | 2 | 4 | 16;
    if (getEdgeFromPick(picks, e, marked, kAnyEdge, 1, 0) != Fw::eOk &&
        (picks.length() != 0 || getEdgeUnderCursor(e, instance, kAnyEdge, picks.pickPoint, distance) != Fw::eOk))
        return false;
    if (e == nullptr)
        return false;
    edge.clear();
    edge.set(picks, e);
    return true;
}

// Whether the pick names an edge or a work axis or plane of a part other than
// the active one: such a pick is told as not on the active part.
bool onAnotherPart(const TsFwPickList& picks)
{
    const TsFwPartInstance active = activeInstance();
    EDGE* e = nullptr;
    TsFwPartInstance instance;
    DbRef__TsFwFeature work;
    const bool named = (getEdgeFromPick(picks, e, instance, 1 | 2 | 4 | 16, 0, 1) == Fw::eOk && e != nullptr) ||
                       getDatumAxisFromPick(picks, work, instance, 0) == Fw::eOk ||
                       getDatumPlaneFromPick(picks, work, instance, 0) == Fw::eOk;
    return named && instance.part().id() != active.part().id();
}

// The line's candidate tried as the profile's axis: kept when it does not cross
// the profile, else the axis the profile had is put back. 0, 5069 or the check's
// own failure.
Fw::Status tryAxis(const DbRef<TsFwClosedProfile2d>& profileRef, const DbRef<TsFwConstrainedGeometry>& line)
{
    DbRef<TsFwClosedProfile2d> profile(profileRef.id(), TsDb::kForWrite);
    if (!profile.isOpen())
        return Fw::eGenericError;
    const DbRef<TsFwConstrainedLine> before = profile->getRevolutionAxis();
    Fw::Status st = profile->setRevolutionAxis(DbRef<TsFwConstrainedLine>(line.id()));
    if (st == Fw::eOk)
        st = TsFwBasicRevolution::checkAxis(*profile.get());
    if (st != Fw::eOk)
        profile->setRevolutionAxis(before);
    return st;
}

// The dependency id behind a line made for a model edge.
DbRef__TsFwDepNode depIdOf(const DbRef<TsFwConstrainedGeometry>& line)
{
    DbRef<TsFwConstrainedGeometry> n(line.id(), TsDb::kForRead);
    DbRef<TsFwVirtualGeometry> v(n.isOpen() ? n->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
    const auto* dep = v.isOpen() ? TsFwDepRefId::cast(&v->getGeometryID()) : nullptr;
    return dep != nullptr ? DbRef__TsFwDepNode(dep->ref().id()) : DbRef__TsFwDepNode();
}

} // namespace

Fw::Status pickRevolutionAxis(const DbRef<TsFwClosedProfile2d>& profile, DbRef__TsFwDepNode* node, const char* prompt)
{
    const std::string ask = prompt != nullptr ? std::string(prompt) : own("\nSelect revolution axis: ", 86);
    TsDbObjectId ownGroup;
    {
        DbRef<TsFwClosedProfile2d> p(profile.id(), TsDb::kForRead);
        if (!p.isOpen())
            return Fw::eGenericError;
        ownGroup = p->refConstraintGroup().id();
    }
    const DbRef<TsFwConstrainedSketch> sketch(profile.id());
    for (;;) {
        TsFwPickList picks;
        const int rc = readEntityOrModelPick(ask.c_str(), picks);
        if (rc == TSRT_NONE)
            return Fw::eNoInput;
        if (rc != TSRT_NORM)
            return Fw::eCancelled;
        DbRef<TsFwConstrainedGeometry> line;
        DbRef__TsFwDepNode source;
        DbRef<TsFwConstraintGroup> group;
        if (picks.length() != 0) {
            DbRef<TsDbEntity> entity(picks[0].entity, TsDb::kForRead);
            group = entity.isOpen() ? TsFwConstraintGroup::groupUsingEntity(entity.get()) : DbRef<TsFwConstraintGroup>();
        }
        DbRef__TsFwFeature work;
        TsFwPartInstance instance;
        FwModelEdgeRep edge;
        if (!group.isNull()) {
            if (group.id() != ownGroup) {
                tsutPrintf("%s", own("\nSelected axis belongs to a different sketch.", 87).c_str());
                continue;
            }
            DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
            const DbRef<TsFwConstrainedGeometry> n = g.isOpen() ? g->refFindHostEntity(picks[0].entity)
                                                                : DbRef<TsFwConstrainedGeometry>();
            if (TsFwConstrainedLine::cast(tsmePeekObject(n.id())) == nullptr) {
                tsutPrintf("%s", res(2603).c_str());
                continue;
            }
            line = n;
        } else if (getDatumAxisFromPick(picks, work, instance, 1) == Fw::eOk ||
                   getDatumPlaneFromPick(picks, work, instance, 1) == Fw::eOk) {
            // A work feature that gives no line here is asked for again.
            if (getStraightDatumGeometry(work, sketch, &line, 0) != Fw::eOk)
                continue;
            source = DbRef__TsFwDepNode(work.id());
        } else if (modelEdgeAt(picks, edge)) {
            const Fw::Status st = getStraightGeometry(edge, sketch, &line, 0);
            if (st != Fw::eOk) {
                tsutPrintf("%s", res(2617).c_str());
                return st;
            }
            source = depIdOf(line);
        } else {
            // Nothing usable under the pick (a curve outside every sketch, an
            // edge or work feature of another part, empty space).
            if (onAnotherPart(picks))
                tsutPrintf("%s", own("\nSelected edge or datum was not on active part.", 114).c_str());
            else if (picks.length() != 0)
                tsutPrintf("%s", res(2603).c_str());
            continue;
        }
        if (line.isNull())
            continue;
        const Fw::Status st = tryAxis(profile, line);
        if (st == kAxisCrosses) {
            tsutPrintf("%s", own("\nRevolution axis cannot cross profile.", 146).c_str());
            continue;
        }
        if (st != Fw::eOk)
            return st;
        if (source.isNull())
            return Fw::eOk;
        if (node != nullptr)
            *node = source;
        DbRef<TsFwClosedProfile2d> p(profile.id(), TsDb::kForWrite);
        return p.isOpen() ? p->connectDepNode(source) : Fw::eGenericError;
    }
}
