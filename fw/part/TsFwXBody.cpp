/*
 * Answers questions about a part, and moves or centres it, for callers that hold only its id.
 * Queries open the part for read through a small holder that ends the open when the method
 * returns, and a shared helper turns the state of that open into a status. Changes open the part
 * for write and close it by hand on each way out. Results leave as ids, names, numbers or points,
 * so callers need not know the part class; the body pointer is the exception.
 */
#include "TsFwXBody.h"

#include "TsFwPart.h"

#include <gkr/api.h>
#include <kd/TsKdViewEntityReactor.h>
#include <tsge/TsGePoint3d.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>

FW_DEFINE_RUNTIME(TsFwXBody, TsMeXBody)

namespace {

// The part opened for read; not open for an unloaded reference.
struct OpenPart {
    // The reference is bound to the id without opening it, so that the unloaded state can be asked
    // first. Callers must test isOpen before using the arrow, which hands on the bare pointer.
    explicit OpenPart(const TsDbObjectId& id) : ref(id)
    {
        if (!ref.isUnloaded())
            ref.open(TsDb::kForRead);
    }
    DbRef<TsFwPart> ref;
    bool isOpen() const { return ref.isOpen(); }
    const TsFwPart* operator->() const { return ref.get(); }
};

} // namespace

bool TsFwXBody::exists(const TsDbObjectId& id) const
{
    OpenPart part(id);
    // An unloaded reference counts as existing although it cannot be opened. An id that is neither
    // unloaded nor opens as a part does not.
    return part.ref.isUnloaded() || part.isOpen();
}

bool TsFwXBody::isInWorkingDatabase(const TsDbObjectId& id) const
{
    OpenPart part(id);
    // Covers unloaded references as well, so false does not tell why; transformPart has to ask
    // again to choose its status.
    if (!part.isOpen())
        return false;
    TsDbDatabase* db = part->database();
    const TsMeDoc doc = TsMeService::getTsMeDoc(db);
    // True only when the document found for the part's database has that same database as its
    // working one. A loaded part in another database gives false.
    return db != nullptr && !doc.isNull() && doc.workingDatabase() == db;
}

bool TsFwXBody::isMaterialized(const TsDbObjectId& id) const
{
    OpenPart part(id);
    return part.isOpen() && part->isMaterialized();
}

bool TsFwXBody::isMirrored(const TsDbObjectId& id) const
{
    OpenPart part(id);
    return part.isOpen() && part->isMirrored();
}

TsMe::Status TsFwXBody::getToolBodies(const TsDbObjectId& id, TsDbObjectIdArray& out) const
{
    OpenPart part(id);
    if (part.ref.isUnloaded())
        return TsMe::eInUnloadedXref;
    if (!part.isOpen())
        return TsMe::eWrongObject;
    DbRefTsMeValArray<TsFwPart> tools;
    part->getToolBodies(tools);
    // Ids are appended and the array is not cleared, here and in the other queries that push ids
    // themselves, so a caller can gather several parts into one array.
    for (int i = 0; i < tools.length(); ++i)
        out.push_back(tools[i].id());
    return TsMe::eOk;
}

BODY* TsFwXBody::getBody(const TsDbObjectId& id) const
{
    OpenPart part(id);
    // Null stands for an unloaded part and one that does not open, as well as for whatever the
    // part itself answers with null. The read open ends on return, so the pointer does not keep
    // the part open for the caller.
    return part.isOpen() ? part->getBody() : nullptr;
}

namespace {

// The status of a query on the part, and the part when it opened.
TsMe::Status reach(const OpenPart& part)
{
    // Asked before isOpen, because an unloaded part is not open either and would otherwise come
    // out as eWrongObject.
    if (part.ref.isUnloaded())
        return TsMe::eInUnloadedXref;
    return part.isOpen() ? TsMe::eOk : TsMe::eWrongObject;
}

} // namespace

TsMe::Status TsFwXBody::hasSuppressedNodes(const TsDbObjectId& id, int tools, int skip, int& answer) const
{
    OpenPart part(id);
    const TsMe::Status st = reach(part);
    // The answer is written on failure too, as 0. Only the status tells "none" from "could not
    // look".
    answer = st == TsMe::eOk ? part->hasSuppressedNodes(tools != 0, skip != 0) : 0;
    return st;
}

TsMe::Status TsFwXBody::hasVersionedNodes(const TsDbObjectId& id, int tools, int skip, int& answer) const
{
    OpenPart part(id);
    const TsMe::Status st = reach(part);
    answer = st == TsMe::eOk ? part->hasVersionedNodes(tools != 0, skip != 0) : 0;
    return st;
}

TsMe::Status TsFwXBody::hasExcludedNodes(const TsDbObjectId& id, int tools, int skip, int& answer) const
{
    OpenPart part(id);
    const TsMe::Status st = reach(part);
    answer = st == TsMe::eOk ? part->hasExcludedNodes(tools != 0, skip != 0) : 0;
    return st;
}

TsMe::Status TsFwXBody::isCentered(const TsDbObjectId& id, int& answer) const
{
    OpenPart part(id);
    const TsMe::Status st = reach(part);
    // The conjunction binds tighter than the conditional, so the part is asked only after a good
    // status, and the answer is exactly 1 or 0.
    answer = st == TsMe::eOk && part->isCentered() ? 1 : 0;
    return st;
}

TsMe::Status TsFwXBody::transformPart(const TsDbObjectId& id, const TsGeMatrix3d& xform)
{
    // The check opens the part for read and lets it go before the write open below. Its false is
    // then split: an unloaded reference gives eInUnloadedXref, while a loaded part of another
    // database or an id that is no part gives eWrongObject.
    if (!isInWorkingDatabase(id))
        return exists(id) && DbRef<TsFwPart>(id).isUnloaded() ? TsMe::eInUnloadedXref : TsMe::eWrongObject;
    TsFwPart* part = nullptr;
    if (tsdbOpenObject(part, id, TsDb::kForWrite) != Tsrn::eOk)
        return TsMe::eWrongObject;
    const Tsrn::ErrorStatus es = part->transformBy(xform);
    part->close();
    return es == Tsrn::eOk ? TsMe::eOk : TsMe::eFail;
}

namespace {

// Box of the body the part shows; false when it has none.
bool shownBodyBox(const TsFwPart* part, TsGePoint3d& low, TsGePoint3d& high)
{
    // Calls the base class accessor by its qualified name to get the entity's displayed body,
    // which need not be what the part's own getBody returns. Both corners are left untouched when
    // there is none.
    auto* body = static_cast<BODY*>(part->TsDbBody::body());
    if (body == nullptr)
        return false;
    const box b = get_body_box(body);
    low = TsGePoint3d(b.low().x(), b.low().y(), b.low().z());
    high = TsGePoint3d(b.high().x(), b.high().y(), b.high().z());
    return true;
}

} // namespace

TsMe::Status TsFwXBody::getBodyBox(const TsDbObjectId& id, TsGePoint3d& low, TsGePoint3d& high) const
{
    OpenPart part(id);
    const TsMe::Status st = reach(part);
    if (st != TsMe::eOk)
        return st;
    return shownBodyBox(part.ref.get(), low, high) ? TsMe::eOk : TsMe::eFail;
}

TsMe::Status TsFwXBody::getBodyBoxCenter(const TsDbObjectId& id, TsGePoint3d& centre) const
{
    TsGePoint3d low, high;
    const TsMe::Status st = getBodyBox(id, low, high);
    // Half the diagonal is added to the low corner: low (2, 0, 0) and high (6, 4, 10) give (2, 0,
    // 0) + (2, 2, 5) = (4, 2, 5). On failure the caller's point keeps its value.
    if (st == TsMe::eOk)
        centre = low + (high - low) / 2;
    return st;
}

TsMe::Status TsFwXBody::centerPart(const TsDbObjectId& id, TsGePoint3d& centre)
{
    if (DbRef<TsFwPart>(id).isUnloaded())
        return TsMe::eInUnloadedXref;
    TsFwPart* part = nullptr;
    if (tsdbOpenObject(part, id, TsDb::kForWrite) != Tsrn::eOk)
        return TsMe::eWrongObject;
    // Centring must be enabled for the part and the part materialised. The part is already open
    // for write here, so it is closed before the refusal is returned.
    if (!part->centeringEnabled() || !part->isMaterialized()) {
        part->close();
        return TsMe::eCannotCenter;
    }
    const TsDbObjectId owner = part->ownerId();
    // Activated under its own owner with the identity transform, first with the show flag off and
    // then on. The box is read only afterwards, so it is that of the body as the activations leave
    // it.
    part->makeActive(TsGeMatrix3d(), owner, 0, 0);
    part->makeActive(TsGeMatrix3d(), owner, 1, 0);
    TsGePoint3d low, high;
    if (!shownBodyBox(part, low, high)) {
        part->close();
        return TsMe::eCannotCenter;
    }
    // With a box centre of (4, 2, 5) the translation is (-4, -2, -5), which brings that centre to
    // the origin.
    const TsGePoint3d m = low + (high - low) / 2;
    const TsGeMatrix3d toOrigin = TsGeMatrix3d::translation(TsGePoint3d::kOrigin - m);
    // The part's transformBy moves what the part shows, a mirrored part's reflected body
    // included, so the plain translation puts the shown box's centre on the origin.
    const Tsrn::ErrorStatus es = part->transformBy(toOrigin);
    // The part is marked as centred only if it really moved, so that isCentered does not report a
    // move that failed.
    if (es == Tsrn::eOk)
        part->setCentered();
    part->close();
    // Passes on the same translation that was given to the part, after the part has been closed,
    // so the reactor runs while this method no longer holds it for write.
    TsKdViewEntityReactor::centerViewEnts(id, toOrigin);
    if (es != Tsrn::eOk)
        return TsMe::eFail;
    // The caller gets the centre as it was before the move, which is what is needed to work out
    // the shift; afterwards the centre is the origin.
    centre = m;
    return TsMe::eOk;
}

TsMe::Status TsFwXBody::partName(const TsDbObjectId& id, std::string& name) const
{
    OpenPart part(id);
    const TsMe::Status st = reach(part);
    if (st != TsMe::eOk)
        return st;
    TsMeDBString text;
    if (part->name(text) != Fw::eOk)
        return TsMe::eFail;
    name = text.str();
    return TsMe::eOk;
}

TsMe::Status TsFwXBody::featureByName(const TsDbObjectId& id, const char* name, TsDbObjectId& out) const
{
    OpenPart part(id);
    const TsMe::Status st = reach(part);
    if (st != TsMe::eOk)
        return st;
    DbRef__TsFwFeature feature;
    // Any failure of the lookup becomes eNotFound, and the caller's id is then left as it was.
    if (part->getFeature(name, feature) != Fw::eOk)
        return TsMe::eNotFound;
    out = feature.id();
    return TsMe::eOk;
}

TsMe::Status TsFwXBody::featureName(const TsDbObjectId& feature, std::string& name) const
{
    if (feature.isNull())
        return TsMe::eWrongObject;
    TsDbObject* obj = nullptr;
    if (tsdbOpenObject(obj, feature, TsDb::kForRead) != Tsrn::eOk)
        return TsMe::eFail;
    const auto* f = TsFwFeature::cast(obj);
    // The text is copied while the object is open. A feature without a name gives an empty string
    // and still counts as success.
    if (f != nullptr)
        name = f->name() != nullptr ? f->name() : "";
    obj->close();
    // The pointer is only compared with null after the close, not followed. An object that opens
    // but is no feature gives eWrongObject, one that does not open eFail.
    return f != nullptr ? TsMe::eOk : TsMe::eWrongObject;
}

TsMe::Status TsFwXBody::featureIds(const TsDbObjectId& id, int userCreatedOnly, TsDbObjectIdArray& out) const
{
    OpenPart part(id);
    const TsMe::Status st = reach(part);
    if (st != TsMe::eOk)
        return st;
    const TsFwFeatureTsMeDbRefArray& features = part->getAllFeatures();
    for (int i = 0; i < features.length(); ++i) {
        // Features are opened only for the filter. Without it each id is passed on unseen,
        // including that of a feature which would not open; with it such a feature is left out.
        if (userCreatedOnly != 0) {
            DbRef__TsFwFeature f(features[i].id(), TsDb::kForRead);
            if (!f.isOpen() || f->isUserCreated() == 0)
                continue;
        }
        out.push_back(features[i].id());
    }
    return TsMe::eOk;
}

TsMe::Status TsFwXBody::featuresOfKind(const TsDbObjectId& id, unsigned long mask, int flag,
                                       TsDbObjectIdArray& out) const
{
    OpenPart part(id);
    const TsMe::Status st = reach(part);
    if (st != TsMe::eOk)
        return st;
    TsFwFeatureTsMeDbRefArray features;
    // The mask is narrowed to 32 bits, so where unsigned long is wider the upper bits are dropped.
    part->getFeatures(static_cast<std::uint32_t>(mask), features, flag != 0, false);
    for (int i = 0; i < features.length(); ++i)
        out.push_back(features[i].id());
    return TsMe::eOk;
}

TsMe::Status TsFwXBody::associatedEntities(const TsDbObjectId& id, TsDbObjectIdArray& out) const
{
    OpenPart part(id);
    const TsMe::Status st = reach(part);
    if (st != TsMe::eOk)
        return st;
    return part->getAssociatedEntities(out) == Fw::eOk ? TsMe::eOk : TsMe::eFail;
}

namespace {

void appendNodeIds(const TsMeDGrNodeTsMeDbRefArray& nodes, TsDbObjectIdArray& out)
{
    // Keeps only the ids, so the callers' results do not depend on the node references.
    for (int i = 0; i < nodes.length(); ++i)
        out.push_back(nodes[i].id());
}

} // namespace

TsMe::Status TsFwXBody::allSuppressedNodes(const TsDbObjectId& id, int tools, int skip, TsDbObjectIdArray& out) const
{
    OpenPart part(id);
    const TsMe::Status st = reach(part);
    if (st != TsMe::eOk)
        return st;
    TsMeDGrNodeTsMeDbRefArray nodes;
    part->getAllSuppressedNodes(nodes, tools != 0, skip != 0);
    appendNodeIds(nodes, out);
    return TsMe::eOk;
}

TsMe::Status TsFwXBody::allVersionedNodes(const TsDbObjectId& id, int tools, int skip, TsDbObjectIdArray& out) const
{
    OpenPart part(id);
    const TsMe::Status st = reach(part);
    if (st != TsMe::eOk)
        return st;
    TsMeDGrNodeTsMeDbRefArray nodes;
    part->getAllVersionedNodes(nodes, tools != 0, skip != 0);
    appendNodeIds(nodes, out);
    return TsMe::eOk;
}

TsMe::Status TsFwXBody::sketchIds(const TsDbObjectId& id, int flag, TsDbObjectIdArray& out) const
{
    OpenPart part(id);
    const TsMe::Status st = reach(part);
    if (st != TsMe::eOk)
        return st;
    // The sketch class is registered by the sketch folder; without it there are no sketches.
    const TsRxClass* sketchClass = tsrxClassByName("TsFwConstrainedSketch");
    // Not an error: the caller gets eOk and an array with nothing added.
    if (sketchClass == nullptr)
        return TsMe::eOk;
    TsFwFeatureTsMeDbRefArray sketches;
    part->getFeature(sketchClass, sketches, flag != 0);
    for (int i = 0; i < sketches.length(); ++i) {
        DbRef__TsFwFeature sketch(sketches[i].id(), TsDb::kForRead);
        // Leaves out sketches that carry the consumed flag, and those that do not open, since
        // their flag cannot be read.
        if (sketch.isOpen() && !sketch->isFlagBitOn(TsFwFeature::kConsumed))
            out.push_back(sketches[i].id());
    }
    return TsMe::eOk;
}
