// Making a feature array from a group of features of a part: the group copied
// into a sub-model of the array's own, the copies cut from the outside nodes
// and the array connected in their place.
#include "feature/pattern/TsFwFeatureArray.h"

#include "depmgr/TsFwDepMgr.h"
#include "feature/pattern/TsFwPatternFeat.h"
#include "feature/pattern/TsFwPolarFeatArray.h"
#include "feature/pattern/TsFwRectangularFeatArray.h"
#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"
#include "part/FwArrayInput.h"
#include "part/TsFwPart.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <tsdb/TsRxClass.h>
#include <tsme/TsMeDGraphReplicate.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>

#include <algorithm>
#include <memory>

namespace {
// Looks the class up by its registered name, which spares this code the class's header; a name
// that is not registered gives false.
bool kindOf(const TsRxObject* object, const char* className)
{
    const TsRxClass* cls = tsrxClassByName(className);
    return object != nullptr && cls != nullptr && object->isKindOf(cls);
}

// Erases through write access one object at a time and skips an id that gives no object, so one
// failure does not stop the rest.
void eraseObjects(const std::vector<TsDbObjectId>& ids)
{
    for (const TsDbObjectId& id : ids) {
        TsMeWriteAccess access(id);
        if (access.object() != nullptr)
            access.object()->erase(true);
    }
}
} // namespace

// An empty answer means the feature can be arrayed; otherwise the text is the reason for the first
// test that fails. The null test must come first because the later ones use the pointer, and the
// specific kinds come before the general last test so that they get their own wording.
std::string TsFwFeatureArray::whyNotArrayable(const TsDbObjectId& feature, const TsDbObjectId& part)
{
    const auto* f = TsFwFeature::cast(tsmePeekObject(feature));
    if (f == nullptr)
        return "it is not a feature";
    if (f->partId() != part)
        return "it is not a feature of the active part";
    if (TsFwFeatureArray::cast(f) != nullptr)
        return "it is a feature array";
    if (kindOf(f, "TsFwPatternFeat"))
        return "it is a pattern";
    if (kindOf(f, "TsFwSplitFeat"))
        return "a split divides the whole part body and cannot be repeated";
    if (TsFwConstructionFeat::cast(f) == nullptr)
        return "it is not a feature that changes the part body";
    return "";
}

// Takes ownership of the array: each failure deletes it while it is outside the database, and
// erases and closes it once it has been added. The order is to check the group, add the array,
// copy the group into a new sub-model, give the array its values and connect it. The out id is
// written only on success.
Fw::Status TsFwFeatureArray::make(TsFwFeatureArray* array, const TsFwFeatureTsMeDbRefArray& group,
                                  ValueSetter setValues, void* values, TsDbObjectId& out)
{
    if (array == nullptr)
        return Fw::Status(6);
    if (group.length() == 0 || setValues == nullptr) {
        delete array;
        return Fw::eGenericError;
    }
    const TsDbObjectId partId = array->partId();
    // The whole group is checked before anything is added to the database, so a refusal here has
    // only the array object to delete.
    for (int i = 0; i < group.length(); ++i)
        if (!whyNotArrayable(group[i].id(), partId).empty()) {
            delete array;
            return Fw::eGenericError;
        }
    // From here on the database holds the array, so failures go through the fail lambda instead of
    // delete.
    if (array->addToDatabase(1) == nullptr) {
        delete array;
        return Fw::Status(6);
    }
    const TsDbObjectId id = array->objectId();
    // Collects the ids of the objects the value setter creates, so that a later failure can erase
    // them as well.
    std::vector<TsDbObjectId> made;
    TsDbObjectId subId;
    // Undoes what has been made so far. It captures by reference, so it sees the values of made
    // and subId at the time of the failure; a null subId means there is no sub-model for it to
    // erase.
    const auto fail = [&](Fw::Status st) {
        array->erase();
        array->close();
        eraseObjects(made);
        if (!subId.isNull())
            eraseObjects({subId});
        return st;
    };
    // The group in the order of the part.
    std::vector<TsDbObjectId> ordered;
    {
        // Walking the part's own list gives its order whatever order the group was picked in: a
        // group {C, A} in a part listing A, B, C becomes {A, C}. The scope ends the read reference
        // before the copying starts.
        DbRef<TsFwPart> part(partId, TsDb::kForRead);
        if (!part.isOpen())
            return fail(Fw::eGenericError);
        const TsFwFeatureTsMeDbRefArray& all = part->getAllFeatures();
        for (int i = 0; i < all.length(); ++i)
            if (group.contains(all[i].id()))
                ordered.push_back(all[i].id());
    }
    // A shorter list means that some group entry was not found in the part's list, or that the
    // group names a feature twice. A group of three with one feature not listed gives 2 against 3
    // and fails.
    if (static_cast<int>(ordered.size()) != group.length())
        return fail(Fw::eGenericError);

    auto* graph = new TsMeDGraph;
    // A graph that was not added is still owned here and must be deleted; subId is cleared so that
    // fail does not try to erase it.
    if (graph->addToDatabase(TsMeDatabaseContext(array->database(), TsDbObjectId()), subId) != Tsrn::eOk) {
        delete graph;
        subId = TsDbObjectId();
        return fail(Fw::eGenericError);
    }
    // The new graph is closed before the replication, which reaches it again through its id.
    graph->close();
    const auto* mgr = TsFwDepMgr::cast(tsmePeekObject(array->depMgrId()));
    if (mgr == nullptr)
        return fail(Fw::eGenericError);
    auto resolver = std::make_unique<DGrNodeInputResolveDb>(DbRef<TsMeDGraph>(array->depMgrId()));
    resolver->setInputPlaceholders(true);
    TsMeDGrNodeTsMeDbRefArray nodes;
    for (const TsDbObjectId& f : ordered)
        nodes.append(DbRef<TsMeDGrNode>(f));
    // What the group reads from outside (its profiles, parameters, planes) the
    // copies read too: each such node stands for itself in the map, so a copy's
    // references resolve to it while its connections go to the placeholders.
    for (const TsDbObjectId& f : ordered) {
        const TsMeDGrNode* n = tsmePeekNode(f);
        if (n == nullptr)
            return fail(Fw::eGenericError);
        // Connections between two members of the group are left out of this mapping, since those
        // must lead to the copies and not back to the originals.
        for (const TsMeDGrConnection& c : n->predecessorConnections())
            if (std::find(ordered.begin(), ordered.end(), c.node) == ordered.end())
                resolver->addPair(c.node, c.node);
    }
    // The selection holds just the group's nodes; the resolver records which copy belongs to which
    // original, and the steps below look the copies up there.
    if (tsmeReplicateGraph(*mgr, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bIncludeEdgeNodes, nodes, *resolver,
                           DbRef<TsMeDGraph>(subId)) != TsMe::eOk)
        return fail(Fw::eGenericError);
    // The base is the first feature of the group as given, not the first in part order: for the
    // group {C, A} it is C, though A leads the ordered list.
    const TsDbObjectId base = group[0].id();
    const TsDbObjectId baseCopy = resolver->refNewNode(DbRef<TsMeDGrNode>(base), 1).id();
    if (baseCopy.isNull())
        return fail(Fw::eGenericError);
    {
        // The flag goes on the copy in the sub-model, not on the original. The scope ends the
        // write access before the array is set up further.
        TsMeWriteAccess access(baseCopy);
        auto* copy = TsFwFeature::cast(access.object());
        if (copy == nullptr)
            return fail(Fw::eGenericError);
        copy->setArrayBaseFeatureFlag();
    }
    // The array gets a plain pointer while the unique_ptr here keeps ownership, so the pointer
    // must not be used after this function returns.
    array->setSubModelInfo(DbRef<TsMeDGraph>(subId), resolver.get());
    subId = TsDbObjectId(); // the array erases it from here on
    // The array is told of the original base feature, whereas the feature order filled next holds
    // the copies.
    array->setArrayInfo(DbRef__TsFwFeature(base));
    // Uses the part order again, so the copies are listed in the same sequence as their originals.
    for (const TsDbObjectId& f : ordered) {
        const TsDbObjectId copy = resolver->refNewNode(DbRef<TsMeDGrNode>(f), 1).id();
        if (copy.isNull())
            return fail(Fw::eGenericError);
        array->addToFeatureOrder(DbRef__TsFwFeature(copy));
    }
    // The setter runs once the sub-model and the feature order are in place. It fills made as it
    // goes, so even a setter that fails halfway leaves the ids needed for the clean-up.
    Fw::Status st = setValues(*array, values, made);
    // Each step from here runs only if those before it succeeded, and the first bad status is kept
    // for the return below.
    if (st == Fw::eOk)
        st = array->fixInputNodes();
    if (st == Fw::eOk)
        st = array->connectFeatureArray();
    // The array reads its base feature (already, when the base is the part's last feature).
    if (st == Fw::eOk && !array->hasPredecessor(base))
        st = array->connectDepNode(DbRef__TsFwDepNode(base));
    // The resolver lives no longer than the making.
    array->setSubModelInfo(array->refSubModel(), nullptr);
    // Tested only after the resolver pointer has been taken back from the array, so that this
    // happens on success and on failure of the steps above alike.
    if (st != Fw::eOk)
        return fail(st);
    // Done last, when the array's connections exist and no further step can fail.
    array->insertArrayParentBeforeChildren();
    array->close();
    out = id;
    return Fw::eOk;
}

namespace {
// New parameters of the array's part, one for each expression, in order.
Fw::Status makeParameters(const TsFwFeatureArray& array, std::initializer_list<std::string> texts,
                          std::vector<DbRef<TsFwParam>>& params, std::vector<TsDbObjectId>& made)
{
    // Stops at the first expression that gives no parameter. Those made earlier are already in
    // made, so the caller can erase them: if the third of four texts fails, made holds two ids.
    for (const std::string& text : texts) {
        DbRef<TsFwParam> p;
        if (const Fw::Status st = TsFwPatternFeat::makePartParameter(array.partId(), text, p); st != Fw::eOk)
            return st;
        made.push_back(p.id());
        params.push_back(p);
    }
    return Fw::eOk;
}

// Holds pointers to the caller's arguments, not copies. That is enough because the setter is
// called before make returns.
struct RectValues {
    const DbRef<TsFwDatumOrientedPlane>* plane;
    const FwRectArrayInput* input;
};

// The polar counterpart, with the same limit on its lifetime.
struct PolarValues {
    const TsFwPolarFeatArray::Placement* placement;
    const FwPolarArrayInput* input;
};
} // namespace

Fw::Status TsFwRectangularFeatArray::make(const DbRef__TsFwPart& part, const TsFwFeatureTsMeDbRefArray& group,
                                          const DbRef<TsFwDatumOrientedPlane>& plane, const FwRectArrayInput& values,
                                          TsDbObjectId& out)
{
    // Checked before the array object is created, so there is nothing to free on this return.
    if (plane.isNull())
        return Fw::eGenericError;
    RectValues v{&plane, &values};
    // The lambda captures nothing and receives its data through the untyped pointer; the cast
    // inside must name the same struct as the v passed below.
    const ValueSetter set = [](TsFwFeatureArray& a, void* data, std::vector<TsDbObjectId>& made) {
        const auto& in = *static_cast<RectValues*>(data);
        std::vector<DbRef<TsFwParam>> p;
        // The order of these texts fixes the indexes used below: p[0] rows, p[1] row spacing, p[2]
        // columns, p[3] column spacing.
        if (const Fw::Status st = makeParameters(a,
                                                 {in.input->numRows.str(), in.input->rowSpacing.str(),
                                                  in.input->numColumns.str(), in.input->columnSpacing.str()},
                                                 p, made);
            st != Fw::eOk)
            return st;
        // The downcast holds because the array handed to the shared make below is created as this
        // kind.
        static_cast<TsFwRectangularFeatArray&>(a).setRectangularArrayParam(*in.plane, p[0], p[1], p[2], p[3]);
        return Fw::eOk;
    };
    return TsFwFeatureArray::make(new TsFwRectangularFeatArray(part), group, set, &v, out);
}

Fw::Status TsFwPolarFeatArray::make(const DbRef__TsFwPart& part, const TsFwFeatureTsMeDbRefArray& group,
                                    const Placement& placement, const FwPolarArrayInput& values, TsDbObjectId& out)
{
    // A plane is required, together with a centre or an axis, and a reference is needed only when
    // the instances are not rotated. A placement with plane and axis but neither centre nor
    // reference therefore passes if rotate is set and fails if it is not.
    if (placement.plane.isNull() || (placement.centre.isNull() && placement.axis.isNull()) ||
        (!placement.rotate && placement.reference.isNull()))
        return Fw::eGenericError;
    PolarValues v{&placement, &values};
    const ValueSetter set = [](TsFwFeatureArray& a, void* data, std::vector<TsDbObjectId>& made) {
        const auto& in = *static_cast<PolarValues*>(data);
        std::vector<DbRef<TsFwParam>> p;
        if (const Fw::Status st =
                makeParameters(a, {in.input->numInstances.str(), in.input->instanceSpacing.str()}, p, made);
            st != Fw::eOk)
            return st;
        const Placement& at = *in.placement;
        // p[0] is the count and p[1] the spacing or angle; the angle type stands between them in
        // the call.
        static_cast<TsFwPolarFeatArray&>(a).SetPolarArrayParam(p[0], at.angleType, p[1], at.centre, at.axis,
                                                               at.rotate, at.reference, at.plane);
        return Fw::eOk;
    };
    return TsFwFeatureArray::make(new TsFwPolarFeatArray(part), group, set, &v, out);
}
