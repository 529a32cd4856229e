/*
 * Finds references between modeller objects that reach an object of the wrong class, and puts them
 * right where it can. One pass over the drawing gathers parts, dependency nodes and parameter
 * scopes; separate checks then compare each reference with the class it should reach and look for
 * the object that belongs in its place. Each finding is a WrongReference whose `swapped` id
 * decides the repair: when it is set, the two objects exchange ids, otherwise the reference can at
 * best leave a part's feature list. Finding changes nothing here; repairWrongReference takes one
 * finding at a time.
 */
#include "app/FwReferenceCheck.h"

#include "depid/TsFwBodyId.h"
#include "feature/TsFwFeature.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwBase.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeDGrNode.h>

#include <algorithm>

namespace FwApp {

namespace {

std::string handleOf(const TsDbObjectId& id) { return id.handle().toString(); }

std::string classOf(const TsDbObject* obj)
{
    return obj != nullptr && obj->isA() != nullptr ? obj->isA()->name() : std::string("missing object");
}

bool isKind(const TsDbObjectId& id, const TsRxClass* cls)
{
    // Peeks without opening. An id with no object behind it answers false, so the checks report it
    // instead of passing over it.
    const TsDbObject* obj = tsmePeekObject(id);
    return obj != nullptr && cls != nullptr && obj->isA() != nullptr && obj->isA()->isDerivedFrom(cls);
}

// What a part refers to, read with the part open.
struct PartRefs {
    TsDbObjectId id;
    std::vector<TsDbObjectId> features;
    TsDbObjectId base, body, scope;
};

// What the modeller objects of a drawing hold, read once.
struct Drawing {
    std::vector<PartRefs> parts;
    std::vector<const TsFwDepNode*> nodes; // features, bases and body ids
    std::vector<const TsFwParamScope*> scopes;
};

// What a part refers to is copied as ids while the part is open, but nodes and scopes are kept as
// bare pointers, so the result may be used only while none of these objects goes away.
Drawing collect(TsDbDatabase* db)
{
    Drawing d;
    for (const TsDbObjectId& id : db->objectIds()) {
        if (id.isErased())
            continue;
        const TsDbObject* obj = tsmePeekObject(id);
        if (TsFwPart::cast(obj) != nullptr) {
            DbRef__TsFwPart part(id, TsDb::kForRead);
            if (!part.isOpen())
                continue;
            PartRefs refs;
            refs.id = id;
            const TsFwFeatureTsMeDbRefArray& features = part->getAllFeatures();
            for (int i = 0; i < features.length(); ++i)
                refs.features.push_back(features[i].id());
            refs.base = part->base().id();
            refs.body = part->bodyId().id();
            refs.scope = part->paramScope().id();
            d.parts.push_back(std::move(refs));
        } else if (TsFwFeature::cast(obj) != nullptr || TsFwBodyId::cast(obj) != nullptr) {
            d.nodes.push_back(TsFwDepNode::cast(obj));
        } else if (const auto* scope = TsFwParamScope::cast(obj)) {
            d.scopes.push_back(scope);
        }
    }
    return d;
}

// An object of class `cls` that names `part` as its part and that the part
// does not already reach through `taken`.
TsDbObjectId belongingTo(const Drawing& d, const PartRefs& part, const TsRxClass* cls,
                         const std::vector<TsDbObjectId>& taken)
{
    // A candidate must be unclaimed: an object the part already reaches in its right role is not
    // the misplaced one.
    const auto free = [&](const TsDbObjectId& id) { return std::find(taken.begin(), taken.end(), id) == taken.end(); };
    for (const TsFwDepNode* node : d.nodes)
        if (node->isA()->isDerivedFrom(cls) && node->part().id() == part.id && free(node->objectId()))
            return node->objectId();
    for (const TsFwParamScope* scope : d.scopes)
        if (scope->isA()->isDerivedFrom(cls) && scope->part().id() == part.id && free(scope->objectId()))
            return scope->objectId();
    return TsDbObjectId();
}

// Takes the references whatever class they reach, null ones too; a null id matches no node, so it
// does no harm in partReaching.
std::vector<TsDbObjectId> reachedBy(const PartRefs& part)
{
    std::vector<TsDbObjectId> out = part.features;
    out.push_back(part.base);
    out.push_back(part.body);
    out.push_back(part.scope);
    return out;
}

// What the part reaches as what it should be; a candidate for a wrong
// reference is none of these.
std::vector<TsDbObjectId> rightlyReachedBy(const PartRefs& part)
{
    std::vector<TsDbObjectId> out;
    // References of the wrong class are left out so that they remain candidates for another role.
    // If a part's base id 30 reaches the body id object and its body id 31 reaches the base,
    // neither is listed here, and belongingTo can offer 31 as the place where the base stands.
    for (const TsDbObjectId& f : part.features)
        if (isKind(f, TsFwFeature::desc()))
            out.push_back(f);
    if (isKind(part.base, TsFwBase::desc()))
        out.push_back(part.base);
    if (isKind(part.body, TsFwBodyId::desc()))
        out.push_back(part.body);
    if (isKind(part.scope, TsFwParamScope::desc()))
        out.push_back(part.scope);
    return out;
}

void checkPart(const Drawing& d, const PartRefs& part, std::vector<WrongReference>& out)
{
    const std::vector<TsDbObjectId> taken = rightlyReachedBy(part);
    const auto check = [&](const TsDbObjectId& target, const TsRxClass* cls, const char* role) {
        // Null and erased ids are not reported. A live id with no object behind it is, and its
        // text ends in "missing object".
        if (target.isNull() || target.isErased() || isKind(target, cls))
            return;
        WrongReference w;
        w.holder = part.id;
        w.target = target;
        w.swapped = belongingTo(d, part, cls, taken);
        w.text = "Part " + handleOf(w.holder) + " takes object " + handleOf(target) + " for its " + role +
                 ", but it is a " + classOf(tsmePeekObject(target));
        out.push_back(std::move(w));
    };
    for (const TsDbObjectId& f : part.features)
        check(f, TsFwFeature::desc(), "feature");
    check(part.base, TsFwBase::desc(), "base feature");
    check(part.body, TsFwBodyId::desc(), "body id");
    check(part.scope, TsFwParamScope::desc(), "parameter scope");
}

// The part that reaches the node as one of its own.
TsDbObjectId partReaching(const Drawing& d, const TsDbObjectId& node)
{
    for (const PartRefs& part : d.parts) {
        const std::vector<TsDbObjectId> reached = reachedBy(part);
        if (std::find(reached.begin(), reached.end(), node) != reached.end())
            return part.id;
    }
    return TsDbObjectId();
}

void checkNode(const Drawing& d, const TsFwDepNode* node, std::vector<WrongReference>& out)
{
    const TsDbObjectId target = node->part().id();
    if (target.isNull() || target.isErased() || isKind(target, TsFwPart::desc()))
        return;
    // Several nodes of one part reach the same object: it is named once.
    for (const WrongReference& w : out)
        if (w.target == target && !w.swapped.isNull() && TsFwPart::cast(tsmePeekObject(w.swapped)) != nullptr)
            return;
    // Say a part's features name 10 as their part, but a line stands at 10 and the part object,
    // now at 20, still lists them. The first feature gives target 10 and swapped 20; the part's
    // other nodes then find that entry above and add nothing.
    WrongReference w;
    w.holder = node->objectId();
    w.target = target;
    w.swapped = partReaching(d, node->objectId());
    w.text = std::string(classOf(node)) + " " + handleOf(w.holder) + " takes object " + handleOf(target) +
             " for its part, but it is a " + classOf(tsmePeekObject(target));
    out.push_back(std::move(w));
}

void checkScope(const TsFwParamScope* scope, std::vector<WrongReference>& out)
{
    std::vector<TsDbObjectId> params;
    scope->listParams(params, 0, 0);
    for (const TsDbObjectId& id : params) {
        const auto* param = TsFwParam::cast(tsmePeekObject(id));
        if (param == nullptr) {
            WrongReference w;
            w.holder = scope->objectId();
            w.target = id;
            w.text = "Parameter scope " + handleOf(w.holder) + " takes object " + handleOf(id) +
                     " for a parameter, but it is a " + classOf(tsmePeekObject(id));
            out.push_back(std::move(w));
            // Something that is not a parameter has no name to look up, so no counterpart is
            // sought and `swapped` stays null.
            continue;
        }
        const TsDbObjectId listed = scope->lookup(param->name()).id();
        if (listed == id)
            continue;
        // Two parameters in each other's place: each is listed under the
        // other's name. Named once, by the first of the two.
        const auto* other = TsFwParam::cast(tsmePeekObject(listed));
        // Say parameter 1 is named "a" and parameter 2 "b", but the scope lists 2 under "a" and 1
        // under "b". Looking up "a" gives 2, and looking up 2's own name gives 1 back, so they are
        // a pair: 1 is reported with swapped 2, and 2 is skipped when its turn comes.
        const bool pair = other != nullptr && scope->lookup(other->name()).id() == id;
        if (pair && std::any_of(out.begin(), out.end(), [&](const WrongReference& w) { return w.target == listed; }))
            continue;
        WrongReference w;
        w.holder = scope->objectId();
        w.target = id;
        w.swapped = pair ? listed : TsDbObjectId();
        w.text = "Parameter scope " + handleOf(w.holder) + " lists parameter " + handleOf(id) +
                 " under another name than its own, " + param->name();
        out.push_back(std::move(w));
    }
}

} // namespace

std::vector<WrongReference> findWrongReferences(TsDbDatabase* db)
{
    std::vector<WrongReference> out;
    if (db == nullptr)
        return out;
    const Drawing d = collect(db);
    for (const PartRefs& part : d.parts)
        checkPart(d, part, out);
    for (const TsFwDepNode* node : d.nodes)
        checkNode(d, node, out);
    for (const TsFwParamScope* scope : d.scopes)
        checkScope(scope, out);
    // The sketch check adds its findings last and is passed over while no library has set the
    // hook.
    if (checkSketches != nullptr)
        checkSketches(db, out);
    return out;
}

bool repairWrongReference(const WrongReference& wrong, std::string& text)
{
    if (!wrong.swapped.isNull()) {
        // Each object takes the other's place back; each keeps its own owner.
        TsDbObject* a = nullptr;
        TsDbObject* b = nullptr;
        if (tsdbOpenObject(b, wrong.swapped, TsDb::kForRead) != Tsrn::eOk) {
            text = "object " + handleOf(wrong.swapped) + " cannot be opened";
            return false;
        }
        // Both owners are read before the swap, because afterwards each id denotes the other
        // object.
        const TsDbObjectId ownerOfB = b->ownerId();
        b->close();
        if (tsdbOpenObject(a, wrong.target, TsDb::kForWrite) != Tsrn::eOk) {
            text = "object " + handleOf(wrong.target) + " cannot be opened";
            return false;
        }
        const TsDbObjectId ownerOfA = a->ownerId();
        // With target 2A and swapped 2B, the object opened as 2A answers to 2B after this call,
        // and opening 2A below reaches the former 2B. So `a` gets ownerOfA and the object opened
        // next gets ownerOfB: ids change places, owners do not.
        const Tsrn::ErrorStatus es = a->swapIdWith(wrong.swapped);
        if (es == Tsrn::eOk)
            a->setOwnerId(ownerOfA);
        a->close();
        if (es != Tsrn::eOk) {
            text = std::string("objects ") + handleOf(wrong.target) + " and " + handleOf(wrong.swapped) +
                   " cannot change places: " + Tsrn::errorStatusText(es);
            return false;
        }
        if (tsdbOpenObject(b, wrong.target, TsDb::kForWrite) == Tsrn::eOk) {
            b->setOwnerId(ownerOfB);
            b->close();
        }
        text = "objects " + handleOf(wrong.target) + " and " + handleOf(wrong.swapped) + " were put back in place";
        return true;
    }
    // A feature list entry of another class leaves the list; the object stays.
    if (TsFwPart::cast(tsmePeekObject(wrong.holder)) != nullptr) {
        DbRef__TsFwPart part(wrong.holder, TsDb::kForWrite);
        // Only a target in the holder part's feature list can be dropped. Without a counterpart, a
        // base, body id or scope outside that list, a node's part and a scope's parameter all fall
        // through to "it stays" and false.
        if (part.isOpen() && part->getAllFeatures().contains(wrong.target)) {
            part->uninstallFeature(DbRef__TsFwFeature(wrong.target));
            text = "object " + handleOf(wrong.target) + " left the part's features";
            return true;
        }
    }
    text = "it stays";
    return false;
}

} // namespace FwApp
