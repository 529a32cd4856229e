/*
 * Owns one draft operation and drives it through creation, edit, compute, replication and filing.
 * Traits carry the input: make and edit both end in apply, which hands a converted copy to the
 * operation or swaps the operation when the draft type changes. The operation is the shared state
 * behind nearly every method, and setTaper passes its ownership, deleting the one it replaces. The
 * operation refers to its feature by id, so a feature joins the database before its operation is
 * made, and an operation that was read or replicated is told its owner again.
 */
#include "feature/localmod/TsFwFaceTaperFeat.h"

#include "app/TrxApi.h"
#include "app/TsFwAppl.h"
#include "app/TsFwVersion.h"
#include "feature/FwCreateNamed.h"
#include "feature/FwDisconnectInput.h"
#include "feature/localmod/TsFwEdgeTaper.h"
#include "feature/localmod/TsFwSpecificTaper.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"

#include <vmekcom/FwCustomFilters.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsRxClass.h>
#include <tsrn/TsUtil.h>

#include <memory>

FW_DEFINE_DATABASE(TsFwFaceTaperFeat, TsFwLocalModFeat, "TSRNFACETAPERFEAT")

namespace {

using FwFeature::kDefaultFeatName;
const TsFwVersion kShadowAsPlane(3, 0, 0, 11);

// A copy of the operation of its own class.
TsFwSpecificTaper* copyOf(const TsFwSpecificTaper* taper)
{
    if (taper == nullptr)
        return nullptr;
    // The exact class test keeps an object of a class derived from the plane draft from being cut
    // down to a plain plane draft; it goes on to the casts below.
    if (const auto* p = TsFwPlaneTaper::cast(taper); p != nullptr && p->isA() == TsFwPlaneTaper::desc())
        return new (std::nothrow) TsFwPlaneTaper(*p);
    if (const auto* s = TsFwShadowTaper::cast(taper))
        return new (std::nothrow) TsFwShadowTaper(*s);
    if (const auto* e = TsFwEdgeTaper::cast(taper))
        return new (std::nothrow) TsFwEdgeTaper(*e);
    return nullptr;
}

} // namespace

TsFwFaceTaperFeat::TsFwFaceTaperFeat(const TsFwFaceTaperFeat& other) : TsFwLocalModFeat()
{
    copyFields(const_cast<TsFwFaceTaperFeat*>(&other));
    // The operation is cloned rather than shared because each feature's destructor deletes its
    // own.
    mpTaper = copyOf(other.mpTaper);
}

TsFwFaceTaperFeat::~TsFwFaceTaperFeat() { delete mpTaper; }

void TsFwFaceTaperFeat::setTaper(TsFwSpecificTaper* taper)
{
    // Setting the operation already held must not delete it, or the feature would keep a dangling
    // pointer.
    if (taper != mpTaper)
        delete mpTaper;
    mpTaper = taper;
}

Fw::Status TsFwFaceTaperFeat::make(const TsFwFaceTaperTraits& traits, DbRef<TsFwFaceTaperFeat>& out)
{
    auto* feature = new (std::nothrow) TsFwFaceTaperFeat(traits.getPart());
    if (feature == nullptr)
        return Fw::Status(6);
    // The feature takes its id first: the operation connects its inputs to it.
    if (feature->addToDatabase(1) == nullptr) {
        // The object is not in the database yet, so a plain delete is right here; after this point
        // a failure erases and closes it instead.
        delete feature;
        return Fw::Status(6);
    }
    const TsDbObjectId id = feature->objectId();
    TsFwSpecificTaper* taper = nullptr;
    Fw::Status st = TsFwSpecificTaper::make(DbRef<TsFwFaceTaperFeat>(id), traits, taper);
    if (st == Fw::eOk) {
        // Ownership passes before apply runs, so the failure path below finds the operation
        // through the feature and the destructor frees it.
        feature->setTaper(taper);
        st = feature->apply(traits, 1);
    }
    if (st == Fw::eOk) {
        feature->makeName();
        feature->close();
        out = DbRef<TsFwFaceTaperFeat>(id);
        return Fw::eOk;
    }
    // Nothing of a failed creation stays in the drawing.
    if (feature->mpTaper != nullptr)
        feature->mpTaper->unInstall();
    // By now the operation has let go of its inputs, so none stays connected to an erased feature.
    // The object is closed and not deleted, since the database holds it.
    feature->erase();
    feature->close();
    return st;
}

Fw::Status TsFwFaceTaperFeat::apply(const TsFwFaceTaperTraits& traits, int isNew)
{
    assertWriteEnabled();
    // Conversion rewrites the face pointers, so it is done on a copy and the caller's traits stay
    // on the body they were picked from.
    TsFwFaceTaperTraits copy(traits);
    if (copy.isOnLogicalBody())
        if (Fw::Status st = copy.convertBREPEntities(0); st != Fw::eOk)
            return st;
    // Choosing a type for a new draft also marks the type as changed, so isNew is tested as well:
    // make has just built the operation for that type and it must not be replaced.
    if (mpTaper != nullptr && (isNew || !copy.isTaperTypeChanged()))
        return mpTaper->apply(copy, isNew);
    if (mpTaper != nullptr)
        if (Fw::Status st = mpTaper->unInstall(); st != Fw::eOk)
            return st;
    setTaper(nullptr);
    TsFwSpecificTaper* made = nullptr;
    if (Fw::Status st = TsFwSpecificTaper::make(DbRef<TsFwFaceTaperFeat>(objectId()), copy, made); st != Fw::eOk)
        return st;
    setTaper(made);
    // The replacement has taken no input before, so it is applied as new even though the feature
    // is being edited.
    if (Fw::Status st = mpTaper->apply(copy, 1); st != Fw::eOk)
        return st;
    queueForUpdate();
    return Fw::eOk;
}

Fw::Status TsFwFaceTaperFeat::getTraits(TsFwFeatureTraits& traits, int flag) const
{
    assertReadEnabled();
    // Only the exact traits class passes, which is what makes the static_cast below valid.
    if (traits.isA() != TsFwFaceTaperTraits::desc() || mpTaper == nullptr)
        return Fw::eGenericError;
    auto& input = static_cast<TsFwFaceTaperTraits&>(traits);
    if (Fw::Status st = mpTaper->getTraits(input, flag); st != Fw::eOk)
        return st;
    // The reverse of the conversion in apply: the operation fills in physical faces, and traits on
    // the logical body get them mapped on the way out.
    return input.isOnLogicalBody() ? input.convertBREPEntities(1) : Fw::eOk;
}

Fw::Status TsFwFaceTaperFeat::edit(TsFwFeatureId& id)
{
    Klvx::Fw::TrxApi* api = Klvx::Fw::TrxApi::get();
    if (api == nullptr)
        return Fw::eGenericError;
    // The 1 puts the traits on the logical body, so getTraits converts the faces for the dialog
    // and apply converts them back.
    TsFwFaceTaperTraits traits(DbRef__TsFwPart(partId()), 1);
    traits.setFeatureId(id);
    traits.setFeature(DbRef__TsFwFeature(objectId()));
    // A draft plane picked in the edit must be a face of the body before the draft: one
    // of the draft's own result would make the draft depend on itself.
    if (Fw::Status st = traits.rollbackEdit(); st != Fw::eOk)
        return st;
    if (Fw::Status st = getTraits(traits, 0); st != Fw::eOk)
        return st;
    traits.setFeatureId(id);
    // Any nonzero answer ends the edit before apply, so the operation keeps its former input, and
    // the answer is returned as the status.
    if (const int answer = api->editFaceDraft(traits); answer != 0)
        return static_cast<Fw::Status>(answer);
    return apply(traits, 0);
}

Fw::Status TsFwFaceTaperFeat::disconnectAndErase(const DbRef<TsMeDGrNode>& node, int erase)
{
    return FwFeature::disconnectAndErase(*this, node, erase);
}

TsFwFaceTaperTraits::DraftType TsFwFaceTaperFeat::taperType() const
{
    assertReadEnabled();
    return mpTaper != nullptr ? mpTaper->taperType() : TsFwFaceTaperTraits::kNotChosen;
}

DbRef<TsFwParam> TsFwFaceTaperFeat::getAngle() const
{
    assertReadEnabled();
    return mpTaper != nullptr ? mpTaper->getAngleParam() : DbRef<TsFwParam>();
}

int TsFwFaceTaperFeat::hasDraftFaces() const
{
    assertReadEnabled();
    return mpTaper != nullptr && mpTaper->hasDraftFaces() ? 1 : 0;
}

int TsFwFaceTaperFeat::isDraftPlane(const DbRef<TsFwFaceId>& faceId) const
{
    assertReadEnabled();
    return mpTaper != nullptr ? mpTaper->isDraftPlane(faceId) : 0;
}

// --- feature and node slots ------------------------------------------------------------------------

Fw::Status TsFwFaceTaperFeat::compute(const TsFwComputeContext& context)
{
    backup();
    if (Fw::Status st = computeAndCheckPart(context); st != Fw::eOk)
        return st;
    if (mpTaper == nullptr) {
        tsutPrintf("\nThe face draft %s has no draft operation%s%s; it cannot compute.", name(),
                   mUnknownKind.empty() ? "" : ": its record names ", mUnknownKind.c_str());
        return Fw::eGenericError;
    }
    return mpTaper->compute(context);
}

TsMeDBString TsFwFaceTaperFeat::userName() const { return TsMeDBString("Face draft"); }

const char* TsFwFaceTaperFeat::uiName() const
{
    // The string is static so that the returned pointer stays valid after the call.
    static const std::string name = "Face draft";
    return name.c_str();
}

unsigned long TsFwFaceTaperFeat::customFilter() const { return FW_FACE_TAPER_FEAT; }

void TsFwFaceTaperFeat::list() const
{
    assertReadEnabled();
    TsFwLocalModFeat::list();
    if (mpTaper != nullptr)
        mpTaper->list();
}

Tsrn::ErrorStatus TsFwFaceTaperFeat::setScaleFlag() { return mpTaper != nullptr ? mpTaper->setScaleFlag() : Tsrn::eOk; }

void TsFwFaceTaperFeat::scanRefs(DbRefTsMeValSet<TsDbObject>& set) const
{
    if (mpTaper == nullptr)
        return;
    std::vector<TsDbObjectId> refs;
    mpTaper->scanRefs(refs);
    for (const TsDbObjectId& id : refs)
        if (!id.isNull())
            set.add(id);
}

void TsFwFaceTaperFeat::postRestore()
{
    // One database version is looked up and handed to both the base and the operation, so the two
    // restore by the same rules.
    const TsFwVersion version = TsFwAppl::getDatabaseVersion(database());
    TsFwLocalModFeat::postRestore(version);
    if (mpTaper != nullptr)
        mpTaper->postRestore(version);
}

int TsFwFaceTaperFeat::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    if (const int st = TsFwLocalModFeat::replicateFrom(source, resolver); st != 0)
        return st;
    const auto* from = TsFwFaceTaperFeat::cast(&source);
    if (from == nullptr || from->mpTaper == nullptr)
        return 1000;
    // A feature replicated from itself keeps its operation and only has the references in it
    // resolved below.
    if (from != this) {
        // Outside arrays the bit is the repair bit: a copy keeping it would be taken for
        // an array's base feature (the array marks its base after replicating).
        if (!from->isInArray())
            setFlagBitOff(kKLV70EdgeTaperRepair);
        // The operation a copy shares with its source is replaced, never deleted here.
        TsFwSpecificTaper* made = nullptr;
        // Makes an operation of the source's type for this feature; replicateNode below fills it
        // from the source's operation.
        if (TsFwSpecificTaper::make(from->mpTaper->taperType(), DbRef<TsFwFaceTaperFeat>(objectId()), made) != Fw::eOk)
            return 1000;
        if (mpTaper == from->mpTaper)
            mpTaper = nullptr;
        setTaper(made);
    }
    if (mpTaper->replicateNode(resolver, *from->mpTaper, 0) != Fw::eOk)
        return 15;
    mpTaper->setOwningFeature(DbRef<TsFwFaceTaperFeat>(objectId()));
    return 0;
}

// --- filing ---------------------------------------------------------------------------------------------

Tsrn::ErrorStatus TsFwFaceTaperFeat::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwLocalModFeat::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const auto kind = filer->filerType();
    // Other filers get the base fields only. dwgInFields makes the same test, and the two must
    // stay alike or the reader would look for a name that was not written.
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    // The class name goes ahead of the operation's fields because the reader needs it to create
    // the object that reads them. The default name stands for no operation.
    filer->writeString(mpTaper != nullptr ? mpTaper->isA()->name() : kDefaultFeatName);
    if (mpTaper != nullptr)
        return mpTaper->dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwFaceTaperFeat::dwgInFields(TsDbDwgFiler* filer)
{
    const TsFwVersion version = TsFwAppl::getDatabaseVersion(filer->database() ? filer->database() : database());
    Tsrn::ErrorStatus es = TsFwLocalModFeat::dwgInFields(filer, version);
    if (es != Tsrn::eOk)
        return es;
    const auto kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    std::string name;
    if ((es = filer->readString(&name)) != Tsrn::eOk)
        return es;
    // The default name is not looked up, so cls stays null and the record takes the branch that
    // sets the operation anew.
    const TsRxClass* cls = name != kDefaultFeatName ? tsrxClassByName(name.c_str()) : nullptr;
    mUnknownKind.clear();
    // An undo record may hold an operation of another class, from before an edit changed the type.
    // Only when the classes match is the present object reused.
    if (kind == TsDb::kUndoFiler && cls != nullptr && mpTaper != nullptr && mpTaper->isA() == cls) {
        // The same class is read in place.
    } else {
        setTaper(FwFeature::createNamed<TsFwSpecificTaper>(name));
        if (mpTaper == nullptr) {
            // A class that is no draft operation: the rest of the record is its; the
            // feature stays without operation and its compute says why.
            if (name != kDefaultFeatName) {
                mUnknownKind = name;
                tsutPrintf("\nA face draft's record names \"%s\", which is no draft operation.", name.c_str());
                if (kind == TsDb::kFileFiler)
                    filer->seek(0, 2);
            }
            return filer->filerStatus();
        }
    }
    // The owner is set before the fields are read, so the operation already knows its feature
    // while reading.
    mpTaper->setOwningFeature(DbRef<TsFwFaceTaperFeat>(objectId()));
    if ((es = mpTaper->dwgInFields(filer, version)) != Tsrn::eOk)
        return es;
    // Drawings before 3.0.0.11 kept shadow drafts as plane drafts with a flag.
    if (kind == TsDb::kFileFiler && version < kShadowAsPlane) {
        const auto* plane = TsFwPlaneTaper::cast(mpTaper);
        if (plane != nullptr && plane->isA() == TsFwPlaneTaper::desc() && plane->isShadowTaper()) {
            // The shadow draft is built while the plane draft still exists, and setTaper then
            // deletes the plane draft. If none can be built, the plane draft stays.
            if (TsFwShadowTaper* shadow = TsFwShadowTaper::makeFromPlaneTaper(*plane))
                setTaper(shadow);
        }
    }
    return filer->filerStatus();
}
