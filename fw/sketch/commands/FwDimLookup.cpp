/*
 * Walks the dependency graph from a dimension entity to what its parameter drives.
 * getParameterFromDimension takes the parameter name and the part from the entity's extended data,
 * looks the name up in that part's scope and picks one feature among the parameter's direct
 * successors. findDependentSketches goes deeper and follows parameters that depend on other
 * parameters. Both use successorsOf, which copies the ids out so that the node is no longer held
 * open while its successors are opened.
 */
#include "sketch/commands/FwDimLookup.h"

#include "app/TsFwAppl.h"
#include "feature/TsFwFeature.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamMgr.h"
#include "part/TsFwPart.h"
#include "sketch/FwSketchDimXdata.h"
#include "sketch/TsFwConstrainedSketch.h"

#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeDGrNode.h>

#include <algorithm>

namespace {
std::vector<TsDbObjectId> successorsOf(const TsDbObjectId& node)
{
    std::vector<TsDbObjectId> out;
    DbRef<TsMeDGrNode> n(node, TsDb::kForRead);
    if (!n.isOpen())
        return out;
    TsMeDGrNodeTsMeDbRefArray succ;
    n->getSuccessors(nullptr, succ);
    for (int i = 0; i < succ.length(); ++i)
        out.push_back(succ[i].id());
    return out;
}
} // namespace

Fw::Status getParameterFromDimension(const TsDbObjectId& dimension, DbRef<TsFwPart>& part, DbRef<TsFwParam>& param,
                                     DbRef<TsFwFeature>& feature)
{
    // The outputs are cleared first and filled only at the very end, so a failure leaves all three
    // null.
    part = DbRef<TsFwPart>();
    param = DbRef<TsFwParam>();
    feature = DbRef<TsFwFeature>();
    std::string name;
    TsDbObjectId partId;
    {
        DbRef<TsDbObject> e(dimension, TsDb::kForRead);
        if (!e.isOpen())
            return Fw::eGenericError;
        name = sketchDimParamName(e.get());
        DbRef<TsFwPart> named;
        if (getPartFromXData(e->xData(kSketchDimApp), named, e->database()) == Fw::eOk)
            partId = named.id();
    }
    DbRef<TsFwPart> p(partId, TsDb::kForRead);
    if (name.empty() || !p.isOpen() || TsFwPart::cast(p.get()) == nullptr)
        return Fw::eGenericError;
    DbRef<TsFwParamMgr> mgr(TsFwAppl::getParamMgr(partId.database()).id(), TsDb::kForWrite);
    if (!mgr.isOpen())
        return Fw::eGenericError;
    // The lookup scope is a setting of the manager, so the earlier one is put back before the
    // result is even tested.
    const DbRef<TsFwParamScope> before = mgr->setLookupScope(p->paramScope());
    const DbRef<TsFwParam> found = mgr->lookup(name);
    mgr->setLookupScope(before);
    if (found.isNull())
        return Fw::eGenericError;
    TsDbObjectId chosen;
    int chosenIndex = -1;
    for (const TsDbObjectId& s : successorsOf(found.id())) {
        DbRef<TsDbObject> o(s, TsDb::kForRead);
        if (!o.isOpen() || TsFwFeature::cast(o.get()) == nullptr)
            continue;
        const int index = p->featureIndex(s);
        // With indexes 5 and 2 the second feature replaces the first. A negative index never
        // replaces a feature already chosen.
        if (chosen.isNull() || (index >= 0 && index < chosenIndex)) {
            chosen = s;
            chosenIndex = index;
        }
        // A sketch ends the search whatever its index.
        if (TsFwConstrainedSketch::cast(o.get()) != nullptr) {
            chosen = s;
            break;
        }
    }
    if (chosen.isNull())
        return Fw::eGenericError;
    part = DbRef<TsFwPart>(partId);
    param = DbRef<TsFwParam>(found.id());
    feature = DbRef<TsFwFeature>(chosen);
    return Fw::eOk;
}

std::vector<TsDbObjectId> findDependentSketches(const DbRef<TsFwParam>& param)
{
    std::vector<TsDbObjectId> sketches, seen, todo{param.id()};
    while (!todo.empty()) {
        const TsDbObjectId node = todo.back();
        todo.pop_back();
        for (const TsDbObjectId& s : successorsOf(node)) {
            // Two parameters can lead to the same sketch; this test keeps it from being listed
            // twice and a cycle from running without end.
            if (std::find(seen.begin(), seen.end(), s) != seen.end())
                continue;
            seen.push_back(s);
            DbRef<TsDbObject> o(s, TsDb::kForRead);
            if (!o.isOpen())
                continue;
            if (TsFwConstrainedSketch::cast(o.get()) != nullptr)
                sketches.push_back(s);
            else if (TsFwParam::cast(o.get()) != nullptr)
                todo.push_back(s);
        }
    }
    return sketches;
}
