// The pattern's creation from traits, its edit and the parameters its schedule
// works from.
#include "feature/pattern/TsFwPatternFeat.h"

#include "app/TrxApi.h"
#include "app/FwSuppressCommands.h"
#include "app/TsFwAppl.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwDepEdgePatternFeature.h"
#include "depmgr/TsFwDepEdgePatternInstance.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/FwDisconnectInput.h"
#include "feature/FwPartRead.h"
#include "feature/TsFwArrayParentFeatureId.h"
#include "feature/TsFwInstanceScheduleTraits.h"
#include "feature/pattern/TsFwInstanceSchedule.h"
#include "feature/pattern/TsFwPatternTraits.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/FwPartTags.h"
#include "part/TsFwPart.h"

#include <gkr/topology.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <memory>
#include <new>

namespace {
constexpr unsigned kNotPatternableMessage = 2004;
} // namespace

// Builds the feature, adds it to the database and lets applyTraits fill it. out is set only on
// success, and from the stored id, because the feature pointer must not be used once the object is
// closed.
Fw::Status TsFwPatternFeat::make(const TsFwPatternTraits& traits, DbRef<TsFwPatternFeat>& out)
{
    auto* feature = new (std::nothrow) TsFwPatternFeat(traits.getPart(), true);
    if (feature == nullptr)
        return Fw::Status(6);
    // The pattern takes its id first: its parameters and inputs connect to it.
    if (feature->addToDatabase(1) == nullptr) {
        delete feature;
        return Fw::Status(6);
    }
    const TsDbObjectId id = feature->objectId();
    const Fw::Status st = feature->applyTraits(traits, true);
    if (st != Fw::eOk) {
        // Nothing of a failed creation stays in the drawing.
        feature->erase();
        feature->close();
        return st;
    }
    feature->close();
    out = DbRef<TsFwPatternFeat>(id);
    return Fw::eOk;
}

// Serves both creation and edit. It works on a copy of the traits, so filling in the feature and
// converting the entities do not touch the caller's object.
Fw::Status TsFwPatternFeat::applyTraits(const TsFwPatternTraits& traits, bool isNew)
{
    assertWriteEnabled();
    TsFwPatternTraits copy;
    if (Fw::Status st = traits.makeCopy(copy); st != Fw::eOk)
        return st;
    DbRef__TsFwFeature named;
    copy.getFeature(named);
    if (named.isNull())
        copy.setFeature(DbRef__TsFwFeature(objectId()));
    if (copy.isOnLogicalBody() != 0)
        if (Fw::Status st = copy.convertBREPEntities(0); st != Fw::eOk)
            return st;
    Fw::Status st = Fw::eOk;
    // The check comes before anything is stored, so a refused set of features leaves the pattern's
    // present list and schedule as they are.
    if (!isFeatureCollectionPatternable(copy.features(), st))
        return st != Fw::eOk ? st : kNotPatternable;
    if ((st = setInstancedFeatures(copy.features())) != Fw::eOk)
        return st;
    TsFwInstanceScheduleTraits* scheduleTraits = copy.scheduleTraits();
    if (scheduleTraits == nullptr || scheduleTraits->featureDesc() == nullptr)
        return Fw::eGenericError;
    // A schedule of the same kind is kept and only takes the new values. It is replaced when the
    // kind differs, and the old one is uninstalled first, while it still exists: setSchedule
    // deletes it.
    if (isNew || mpSchedule == nullptr || mpSchedule->instSchedClassDesc() != scheduleTraits->featureDesc()) {
        if (!isNew && mpSchedule != nullptr)
            if ((st = mpSchedule->unInstall(DbRef<TsFwPatternFeat>(objectId()))) != Fw::eOk)
                return st;
        TsRxObject* made = scheduleTraits->featureDesc()->create();
        auto* schedule = dynamic_cast<TsFwInstanceSchedule*>(made);
        if (schedule == nullptr) {
            // The created object is not a schedule and no one else holds it, so it is deleted
            // here.
            delete made;
            return Fw::eGenericError;
        }
        setSchedule(schedule);
    }
    if ((st = mpSchedule->applyTraits(&copy, true)) != Fw::eOk)
        return st;
    if (isNew) {
        // A new pattern takes over its features' colour only when they all share one. An edit
        // leaves the colour alone and queues the pattern for update instead.
        int color = 0;
        if (allInstancedFeaturesHaveSameColor(color))
            setFeatureColor(color);
        return Fw::eOk;
    }
    return queueForUpdate();
}

Fw::Status TsFwPatternFeat::getTraits(TsFwFeatureTraits& traits, int mode) const
{
    // Traits of another class are refused before any field is written.
    auto* pattern = dynamic_cast<TsFwPatternTraits*>(&traits);
    if (pattern == nullptr)
        return Fw::eGenericError;
    pattern->setFeature(DbRef__TsFwFeature(objectId()));
    pattern->setFeatures(mInstancedFeatures);
    if (mpSchedule == nullptr)
        return Fw::eGenericError;
    TsFwInstanceScheduleTraits* scheduleTraits = mpSchedule->createDefaultTraits(pattern);
    pattern->setScheduleTraits(scheduleTraits);
    if (scheduleTraits == nullptr)
        return Fw::eGenericError;
    if (Fw::Status st = mpSchedule->getTraits(*scheduleTraits, mode); st != Fw::eOk)
        return st;
    mpSchedule->setFlagBitOff(1);
    return Fw::eOk;
}

// Fills traits from the pattern, hands them to the editor and applies them only if they come back
// dirty; an edit that changed nothing returns without an update.
Fw::Status TsFwPatternFeat::edit(TsFwFeatureId& id)
{
    Klvx::Fw::TrxApi* api = Klvx::Fw::TrxApi::get();
    if (api == nullptr)
        return Fw::eGenericError;
    TsFwPatternTraits traits(part(), 1, true);
    traits.setFeatureId(id);
    if (Fw::Status st = getTraits(traits, 0); st != Fw::eOk)
        return st;
    if (const auto st = static_cast<Fw::Status>(api->editPattern(traits)); st != Fw::eOk)
        return st;
    if (!traits.isTraitsDirty())
        return Fw::eOk;
    const Fw::Status st = applyTraits(traits, false);
    if (st == kNotPatternable) {
        tsutPrintf(TsFwAppl::getMessage(kNotPatternableMessage).c_str(), name());
    } else if (st == Fw::eOk) {
        // This has to follow applyTraits, since it reads the suppressed instances from the
        // schedule that was just changed.
        suppressInstanceDependentFeatures();
        setFeatureEdited(true);
    }
    return st;
}

Fw::Status TsFwPatternFeat::suppressInstanceDependentFeatures()
{
    if (mpSchedule == nullptr || !mpSchedule->hasSuppressedInstances())
        return Fw::eOk;
    // The ids on a suppressed instance's topology follow their inputs and
    // refuse a suppression of their own: what stands on them is suppressed.
    TsMeDGrNodeTsMeDbRefArray dependent;
    // The search takes two steps: from the pattern over its instance edges to the id nodes of
    // suppressed instances, then from each of those to the features that use it. Successors on
    // other kinds of edges are passed over.
    for (const TsMeDGrConnection& c : successorConnections()) {
        const auto* edge = TsFwDepEdgePatternInstance::cast(tsmePeekObject(c.edge));
        const auto* id = TsMeDGrNode::cast(tsmePeekObject(c.node));
        if (edge == nullptr || id == nullptr || !mpSchedule->isInstSuppressed(edge->instanceId()))
            continue;
        TsMeDGrNodeTsMeDbRefArray users;
        if (id->getSuccessors(nullptr, users, 0) != TsMe::eOk)
            return Fw::eGenericError;
        // One feature can use several ids of suppressed instances, so it is added only if it is
        // not in the list yet.
        for (int i = 0; i < users.length(); ++i)
            if (TsFwFeature::cast(tsmePeekObject(users[i].id())) != nullptr && !dependent.contains(users[i].id()))
                dependent.append(users[i].id());
    }
    if (dependent.isEmpty())
        return Fw::eOk;
    TsFwPartTsMeDbRefSet parts;
    parts.append(partId());
    return onSuppressFeat(dependent, parts, 0, 0, 1);
}

// Creates a parameter under the next free name of the part's scope. The blocks close the part
// before the scope is opened for write, and the scope before it is handed to TsFwParam::make.
Fw::Status TsFwPatternFeat::makePartParameter(const TsDbObjectId& part, const std::string& expression,
                                              DbRef<TsFwParam>& out)
{
    if (expression.empty())
        return Fw::Status(5032);
    DbRef<TsFwParamScope> scope;
    {
        FwPartRead owner(part);
        if (!owner)
            return Fw::eGenericError;
        scope = owner->paramScope();
    }
    std::string name;
    {
        DbRef<TsFwParamScope> s(scope.id(), TsDb::kForWrite);
        if (!s.isOpen())
            return Fw::eGenericError;
        name = s->getNextName();
    }
    return TsFwParam::make(out, name, scope, expression);
}

// A null parameter is created and connected to the pattern, while an existing one gets the new
// expression. When the text is the same, the call returns before anything is opened for write.
Fw::Status TsFwPatternFeat::setParameter(const std::string& expression, DbRef<TsFwParam>& parameter)
{
    if (expression.empty())
        return Fw::Status(5032);
    if (parameter.isNull()) {
        if (Fw::Status st = makePartParameter(part().id(), expression, parameter); st != Fw::eOk)
            return st;
        return connectDepNode(DbRef__TsFwDepNode(parameter.id()), true);
    }
    DbRef<TsFwParamScope> scope;
    {
        FwPartRead owner(part().id());
        if (!owner)
            return Fw::eGenericError;
        scope = owner->paramScope();
    }
    {
        DbRef<TsFwParam> p(parameter.id(), TsDb::kForRead);
        if (!p.isOpen())
            return Fw::Status(5005);
        if (p->valueString() == expression)
            return Fw::eOk;
    }
    double value = 0.0;
    // The expression is tried out first, so one that cannot be evaluated leaves the parameter with
    // its old value. The computed number itself is not used.
    if (TsFwParam::evaluate(value, expression, scope) != Fw::eOk)
        return Fw::Status(5005);
    DbRef<TsFwParam> p(parameter.id(), TsDb::kForWrite);
    return p.isOpen() && p->setNewValue(expression, 1) == Fw::eOk ? Fw::eOk : Fw::Status(5005);
}

// Finds the pattern instance a face came from, by the first tag on the face's geometry. pattern
// and instance are written only when the result is true.
bool TsFwPatternFeat::instanceOfFace(FACE* face, TsDbObjectId& pattern, std::uint32_t& instance)
{
    if (face == nullptr || face->geometry() == nullptr)
        return false;
    ENTITY_LIST tags;
    collectStagAttribs(face->geometry(), tags);
    if (tags.count() == 0)
        return false;
    const TsFwParentFeatureIdList& parents = static_cast<ATTRIB_STAG*>(tags[0])->featureId().parentFeatures();
    // Only a parent list that starts with an array parent names a pattern instance, and the cast
    // below depends on this test.
    if (parents.start() == nullptr || !parents.start()->isArrayParent())
        return false;
    pattern = parents.start()->feature().id();
    instance = std::uint32_t(static_cast<TsFwArrayParentFeatureId*>(parents.start())->instanceId());
    return true;
}
