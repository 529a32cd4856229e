/*
 * Implements a persistent volume feature that holds almost no behaviour itself: it owns one
 * computation object, picked by volume type and termination, and passes queries, display, compute
 * and filing on to it. Creation puts the feature in the database, builds the object, then applies
 * traits; an edit applies traits to the object held or swaps it for one of another class. Filing
 * writes the object's class name ahead of its fields so that reading can recreate the right class.
 * The object pointer can be null after a read, so the delegating methods test it and fall back to
 * a failure status or a neutral value.
 */
#include "feature/volume/TsFwVolFeatWithTrim.h"

#include "feature/FwCreateNamed.h"
#include "feature/volume/TsFwThinInfo.h"
#include "feature/volume/TsFwVolWithTrimTraits.h"

#include "app/TsFwAppl.h"
#include "app/TsFwVersion.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depid/FwToolBodyNaming.h"
#include "depmgr/TsFwErrorMgr.h"
#include "part/CtrlineKey.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeWriteAccess.h>

#include <gkr/interval.h>

#include <new>
#include <string>

FW_DEFINE_DATABASE(TsFwVolFeatWithTrim, TsFwVolumeFeat, "TSRNVOLFEATWITHTRIM")

namespace {

// Methods that return a status use kFailed when there is no computation object to ask.
const Fw::Status kOk = Fw::Status(0);
const Fw::Status kFailed = Fw::Status(5000);

// Versions below which older drawings computed differently.
const TsFwVersion kV40Beta1(4, 0, 0, 15);
const TsFwVersion kV50(5, 0, 0, 0);
const TsFwVersion kV50Alpha(5, 0, 0, 11);


// Below this angular range (22.5 degrees) a face of an extrusion or a
// revolution gets no automatic centre line.
constexpr double kSmallestCentreLineRange = 0.39269908169872;

bool isExtrusionOrRevolution(const TsFwVolFeatWithTrim& f)
{
    const int type = f.getVolumeFeatureType();
    return type == TsFwVolWithTrimTraits::kExtrusion || type == TsFwVolWithTrimTraits::kRevolution;
}

// The centre-line rules of trimmed volumes: extrusions and revolutions keep
// faces of a wide enough arc when the view asks for them (flags bit 2); every
// other trimmed volume is skipped.
int centreLineRule(const TsFwFeature* feature, int flags, FACE* face)
{
    const auto* volume = TsFwVolFeatWithTrim::cast(feature);
    // A feature of another class answers -1, which keeps it distinct from 0, the answer for a
    // trimmed volume whose face is skipped.
    if (volume == nullptr)
        return -1;
    // Width is tested before the flags, so a view's request cannot bring back a narrow face. A 20
    // degree face (about 0.349 rad) gives 0 whatever the flags are; a 90 degree one (about 1.571
    // rad) goes on to the flag test. With a null face there is nothing to measure and only the
    // flags and the volume type decide.
    if (isExtrusionOrRevolution(*volume) && face != nullptr &&
        CtrlineKey::faceAngularRange(face).length() < kSmallestCentreLineRange)
        return 0;
    if ((flags & 4) == 0)
        return 0;
    return isExtrusionOrRevolution(*volume) ? 1 : 0;
}

int volumeTypeOf(const TsDbObjectId& feature)
{
    // An object that is not a trimmed volume gives kVolumeUnknown, while a trimmed volume without
    // a computation object gives 0 from its own getter.
    const auto* volume = TsFwVolFeatWithTrim::cast(tsmePeekObject(feature));
    return volume != nullptr ? volume->getVolumeFeatureType() : FwDepId::kVolumeUnknown;
}

// The hooks the core offers the trimmed volumes, installed with the first of them.
void installHooks()
{
    // Both constructors come through here, but a function-level static is initialised once per
    // process, so the skip rule is added a single time however many features are made.
    static const bool installed = [] {
        CtrlineFeatureKey::addSkipRule(&centreLineRule);
        FwDepId::setVolumeTypeQuery(&volumeTypeOf);
        return true;
    }();
    (void)installed;
}

} // namespace

TsFwVolFeatWithTrim::TsFwVolFeatWithTrim() { installHooks(); }

TsFwVolFeatWithTrim::TsFwVolFeatWithTrim(const DbRef__TsFwPart& part) : TsFwVolumeFeat(part, true) { installHooks(); }

TsFwVolFeatWithTrim::~TsFwVolFeatWithTrim()
{
    // The feature is the sole owner of its computation object, so a pointer obtained from
    // computation() must not outlive the feature or a swap in setComputation.
    delete mpObject;
    mpObject = nullptr;
}

void TsFwVolFeatWithTrim::setComputation(TsFwGenericTrimVol* object)
{
    // Passing the object already held must not delete it, since the pointer is stored again just
    // below. Passing null drops the current object and leaves the feature without one.
    if (object != mpObject)
        delete mpObject;
    mpObject = object;
}

// --- creation and edit ------------------------------------------------------------

Fw::Status TsFwVolFeatWithTrim::make(const TsFwVolWithTrimTraits& traits, DbRef<TsFwVolFeatWithTrim>& out)
{
    // A failed allocation arrives in install as null and comes back as status 6, so it needs no
    // check here.
    return install(new (std::nothrow) TsFwVolFeatWithTrim(traits.getPart()), traits, out);
}

// Takes over the raw feature pointer: on every path it is deleted, or closed after being added to
// the database. The out reference is written only on success.
Fw::Status TsFwVolFeatWithTrim::install(TsFwVolFeatWithTrim* feature, const TsFwVolWithTrimTraits& traits,
                                        DbRef<TsFwVolFeatWithTrim>& out)
{
    if (feature == nullptr)
        return Fw::Status(6);
    // The feature takes its id first: its computation object, its inputs and
    // its parameters refer to it.
    if (feature->TsFwVolumeFeat::addToDatabase(1, nullptr, 1) == nullptr) {
        // The database did not take the feature, so it is still plain heap memory and is deleted.
        // Once it has been added, failures erase and close it instead.
        delete feature;
        return Fw::Status(6);
    }
    // The id is read while the feature is open, because the out reference is built from it after
    // close().
    const TsDbObjectId id = feature->objectId();
    TsFwGenericTrimVol* object = nullptr;
    Fw::Status st =
        TsFwGenericTrimVol::make(traits.getVolumeFeatureType(), traits.getTrimType(), DbRef<TsFwVolFeatWithTrim>(id), object);
    if (st == kOk) {
        // The object must be installed before apply, which returns kFailed when there is none.
        // Passing 1 for isNew makes apply go straight to this object and never consider a swap.
        feature->setComputation(object);
        st = feature->apply(traits, 1);
    }
    // The name comes from the computation object, which the manager's naming
    // at addToDatabase did not have yet.
    if (st == kOk)
        feature->makeName();
    if (st != kOk) {
        // Nothing of a failed creation stays in the drawing.
        feature->erase();
        feature->close();
        return st;
    }
    feature->close();
    out = DbRef<TsFwVolFeatWithTrim>(id);
    return kOk;
}

// Applies traits by one of three routes: straight to the object held, to a "TsFwSweepTo" object
// that also covers the new termination, or to a freshly made object that replaces the old one.
Fw::Status TsFwVolFeatWithTrim::apply(const TsFwVolWithTrimTraits& traits, int isNew)
{
    assertWriteEnabled();
    if (mpObject == nullptr)
        return kFailed;
    // The work is done on a private copy, because the conversion below changes the traits and the
    // caller's are const.
    TsFwVolWithTrimTraits* copy = nullptr;
    Fw::Status st = traits.makeCopy(copy);
    if (st == kOk && copy == nullptr) {
        // Traits of the base class make no copy of themselves.
        copy = new (std::nothrow) TsFwVolWithTrimTraits;
        st = copy != nullptr ? traits.makeCopy(*copy) : Fw::Status(6);
    }
    // Traits on a logical body have their BREP entities converted before the computation object
    // sees them; getTraits makes the matching call with 1 on the way out.
    if (st == kOk && copy->isOnLogicalBody() != 0)
        st = copy->convertBREPEntities(0);
    // Both exits below run this, so the copy is released on failure as well as on success. The
    // copy may still be null here if its allocation failed.
    auto dropCopy = [&] {
        if (copy != nullptr)
            copy->setTrimTraitsForToFaceToNull();
        delete copy;
    };
    if (st != kOk) {
        dropCopy();
        return st;
    }
    const int trim = copy->getTrimType();
    // One loft class serves every termination: a loft keeps its object (and sections).
    if (isNew != 0 || mpObject->getTrimType() == trim ||
        mpObject->getVolumeFeatureType() == TsFwVolWithTrimTraits::kLoft) {
        // Reached for a new feature, an unchanged termination or a loft. An edit that leaves a
        // blind extrusion blind, for example, keeps its object and only updates it.
        st = mpObject->apply(*copy, isNew);
    } else if ((trim == kToPlane || trim == kToFace || trim == kToExtendedFace) &&
               std::string(mpObject->isA()->name()) == "TsFwSweepTo") {
        // One class handles these three terminations, so going from kToPlane (1) to kToFace (3)
        // keeps the object although the numbers differ. A change to kFromTo (5) is not in the list
        // and takes the swap below.
        st = mpObject->apply(*copy, 0);
    } else {
        // The old object takes down its own dimensions while it is still the current one; after
        // the swap it is deleted.
        mpObject->undisplayDimensions();
        TsFwGenericTrimVol* next = nullptr;
        // The replacement is built and given the common information before the old object is
        // uninstalled, and the old one is deleted only when all three steps have succeeded. Until
        // then mpObject still points to the old object.
        st = TsFwGenericTrimVol::make(copy->getVolumeFeatureType(), trim, DbRef<TsFwVolFeatWithTrim>(objectId()), next);
        if (st == kOk)
            st = mpObject->transferCommonInformation(*next);
        if (st == kOk)
            st = mpObject->unInstall();
        if (st != kOk) {
            // The transfer may already have moved the thin information to the replacement, so it
            // is handed back before the replacement is deleted and the old object carries on.
            if (next != nullptr)
                next->handThinInfoBack(*mpObject);
            delete next;
        } else {
            // This deletes the old object, so there is no way back from here: if the apply below
            // fails, its status is returned with the new object in place.
            setComputation(next);
            if (!next->feature().isNull())
                setFeatureEdited(true);
            st = next->apply(*copy, 0);
        }
    }
    // The caller's trim body: on success its tool body went to the computation
    // object, which now owns it; on failure it keeps what it had.
    if (st == kOk && traits.trimBrep() != nullptr && traits.trimBrep()->isToolBodyPresent())
        traits.trimBrep()->setToDefault();
    dropCopy();
    return st;
}

// --- delegation -------------------------------------------------------------------

int TsFwVolFeatWithTrim::getTrimType() const { return mpObject != nullptr ? mpObject->getTrimType() : 0; }

int TsFwVolFeatWithTrim::getVolumeFeatureType() const
{
    // Zero also stands for having no computation object, so callers that must tell the cases apart
    // need computation().
    return mpObject != nullptr ? mpObject->getVolumeFeatureType() : 0;
}

TsFwVolumeFeat::OperationType TsFwVolFeatWithTrim::getOperationType() const
{
    return mpObject != nullptr ? static_cast<OperationType>(mpObject->getOperationType()) : kNoOperation;
}

Fw::Status TsFwVolFeatWithTrim::getDepth(DbRef<TsFwParam>& param) const
{
    return mpObject != nullptr ? mpObject->getDepth(param) : kFailed;
}

Fw::Status TsFwVolFeatWithTrim::getAngle(DbRef<TsFwParam>& param) const
{
    return mpObject != nullptr ? mpObject->getAngle(param) : kFailed;
}

Fw::Status TsFwVolFeatWithTrim::getDraftAngle(DbRef<TsFwParam>& param) const
{
    if (mpObject == nullptr)
        return kFailed;
    // Extrusions keep their draft as their angle; sweeps theirs as the draft
    // their kind answers through the same slot.
    const int type = mpObject->getVolumeFeatureType();
    if (type == TsFwVolWithTrimTraits::kExtrusion || type == TsFwVolWithTrimTraits::kSweep)
        return mpObject->getAngle(param);
    // Other volume types are refused here, although getAngle would still pass their angle on.
    return kFailed;
}

Fw::Status TsFwVolFeatWithTrim::getThinThickness(DbRef<TsFwParam>& param, bool first) const
{
    TsFwThinInfo* thin = nullptr;
    // The thin information is borrowed from the computation object and is used only after a kOk
    // answer; a volume that has none returns that failing status to the caller.
    const Fw::Status st = mpObject != nullptr ? mpObject->getThinInfo(thin) : kFailed;
    if (st != kOk)
        return st;
    thin->getThickness(param, first);
    return kOk;
}

bool TsFwVolFeatWithTrim::isThinInfoExtendOn() const
{
    TsFwThinInfo* thin = nullptr;
    // False covers three cases: no computation object, no thin information, and thin information
    // with extension off. The order of the tests keeps the thin pointer from being used before it
    // is set.
    return mpObject != nullptr && mpObject->getThinInfo(thin) == kOk && thin->isExtendOn();
}

Fw::Status TsFwVolFeatWithTrim::connect(DbRef<TsFwVolFeatWithTrim>& feature, DbRef<TsFwDepNode>& node)
{
    TsMeWriteAccess access(feature.id());
    auto* f = TsFwVolFeatWithTrim::cast(access.object());
    if (f == nullptr)
        return kFailed;
    return f->connectDepNode(DbRef__TsFwDepNode(node.id()), true);
}

Fw::Status TsFwVolFeatWithTrim::connectAndAddToDB(DbRef<TsFwVolFeatWithTrim>& feature, DbRef<TsFwDepNode>& node)
{
    // The node is connected first, so a node the feature refuses is not added to the database by
    // this call.
    const Fw::Status st = connect(feature, node);
    if (st != kOk)
        return st;
    TsMeWriteAccess access(node.id());
    if (auto* n = TsFwDepNode::cast(access.object()))
        n->addToDatabase(1, nullptr, 1);
    return kOk;
}

Fw::Status TsFwVolFeatWithTrim::disconnectFromFeatAndErase(DbRef<TsFwVolFeatWithTrim>& feature,
                                                          DbRef<TsMeDGrNode>& node)
{
    {
        // The inner block ends the write access to the feature before the one to the node is
        // opened.
        TsMeWriteAccess access(feature.id());
        auto* f = TsFwVolFeatWithTrim::cast(access.object());
        if (f == nullptr)
            return kFailed;
        if (f->disconnectNode(DbRef<TsMeDGrNode>(node.id())) != 0)
            return kFailed;
    }
    TsMeWriteAccess access(node.id());
    auto* n = TsMeDGrNode::cast(access.object());
    if (n == nullptr)
        return kFailed;
    // A node that still feeds something else is left alone, and that counts as success. If two
    // features share it, the first call only detaches it and the call for the second one erases
    // it.
    if (n->successorConnections().empty()) {
        n->disconnectNode();
        if (n->erase() != Tsrn::eOk)
            return kFailed;
    }
    return kOk;
}

// --- slots ------------------------------------------------------------------------

void TsFwVolFeatWithTrim::postRestore()
{
    if (mpObject != nullptr)
        mpObject->postRestore();
}

int TsFwVolFeatWithTrim::audit(int& errorsFound, int& errorsFixed)
{
    return mpObject != nullptr ? mpObject->audit(errorsFound, errorsFixed) : 0;
}

TsMeDBString TsFwVolFeatWithTrim::userName() const
{
    return mpObject != nullptr ? mpObject->userName() : TsFwVolumeFeat::userName();
}

// Unlike userName, which falls back to the base class, this returns null without a computation
// object, so callers must be ready for that.
const char* TsFwVolFeatWithTrim::uiName() const { return mpObject != nullptr ? mpObject->uiName() : nullptr; }

unsigned long TsFwVolFeatWithTrim::customFilter() const
{
    return mpObject != nullptr ? mpObject->customFilter() : 0;
}

unsigned long TsFwVolFeatWithTrim::maskBit() const { return mpObject != nullptr ? mpObject->maskBit() : 0; }

Fw::Status TsFwVolFeatWithTrim::make(TsFwFeatureComputeData*& data)
{
    if (mpObject == nullptr)
        return kFailed;
    return mpObject->make(data);
}

Fw::Status TsFwVolFeatWithTrim::compute(const TsFwComputeContext& context)
{
    assertWriteEnabled();
    // A damaged record without a computation object cannot compute.
    if (mpObject == nullptr)
        return kFailed;
    // The base step runs with the default context, and the caller's context goes only to the
    // computation object afterwards.
    Fw::Status st = TsFwVolumeFeat::compute(TsFwComputeAsNormalContext::defaultContext());
    if (st != kOk) {
        // The record stays with the update engine, which deletes it.
        mpObject->setComputeData(nullptr);
        return st;
    }
    st = mpObject->compute(context);
    if (st != kOk)
        return st;
    // The flag is cleared only after a full success, so an old feature whose compute fails stays
    // marked as old. The other version flags are not touched here.
    setPreKLV40FeatureBitOff();
    return kOk;
}

void TsFwVolFeatWithTrim::getValidTerminals(TsFwDepNodeTsMeDbRefArray* out)
{
    if (mpObject != nullptr)
        mpObject->getValidTerminals(out);
}

void TsFwVolFeatWithTrim::getDeleteGroup(TsFwDepNodeTsMeDbRefArray& group) const
{
    // The base class fills the group first and the computation object then gets the same array to
    // work on.
    TsFwVolumeFeat::getDeleteGroup(group);
    if (mpObject != nullptr)
        mpObject->getDeleteGroup(group);
}

Fw::Status TsFwVolFeatWithTrim::editDimensions() { return mpObject != nullptr ? mpObject->editDimensions() : kFailed; }

Fw::Status TsFwVolFeatWithTrim::edit(TsFwFeatureId& id) { return mpObject != nullptr ? mpObject->edit(id) : kFailed; }

Tsrn::ErrorStatus TsFwVolFeatWithTrim::setScaleFlag()
{
    // Translates the object's status into the database's own error type. Having no object counts
    // as success, since there is nothing to flag.
    return mpObject != nullptr && mpObject->setScaleFlag() != kOk ? Tsrn::eInvalidInput : Tsrn::eOk;
}

Fw::Status TsFwVolFeatWithTrim::displayDimensions(FACE* face, const TsGePoint3d& point, const TsGeMatrix3d& xform)
{
    assertWriteEnabled();
    return mpObject != nullptr ? mpObject->displayDimensions(face, point, xform) : kFailed;
}

void TsFwVolFeatWithTrim::undisplayDimensions()
{
    if (mpObject != nullptr)
        mpObject->undisplayDimensions();
}

void TsFwVolFeatWithTrim::blank()
{
    if (mpObject != nullptr)
        mpObject->blank();
}

void TsFwVolFeatWithTrim::unblank()
{
    if (mpObject != nullptr)
        mpObject->unblank();
}

void TsFwVolFeatWithTrim::list() const
{
    TsFwVolumeFeat::list();
    if (mpObject != nullptr)
        mpObject->list();
}

Fw::Status TsFwVolFeatWithTrim::getConsumedSketch(TsFwFeatureTsMeDbRefArray& out) const
{
    return mpObject != nullptr ? mpObject->getConsumedSketch(out) : kFailed;
}

Fw::Status TsFwVolFeatWithTrim::getTraits(TsFwFeatureTraits& traits, int flag) const
{
    // The caller must pass traits of the trimmed-volume class; others are refused before anything
    // is filled in.
    auto* volume = TsFwVolWithTrimTraits::cast(&traits);
    if (volume == nullptr)
        return Fw::eBadInput;
    if (mpObject == nullptr)
        return kFailed;
    Fw::Status st = mpObject->getTraits(*volume, flag);
    if (st != kOk)
        return st;
    // This has to follow the object's getTraits, because whether the traits lie on a logical body
    // is read from what was just filled in.
    if (volume->isOnLogicalBody() != 0 && (st = volume->convertBREPEntities(1)) != kOk)
        return st;
    return kOk;
}

Fw::Status TsFwVolFeatWithTrim::setEditability(int value)
{
    return mpObject != nullptr ? mpObject->setEditability(value) : kFailed;
}

bool TsFwVolFeatWithTrim::canSupportMultipleLoops(TsMeDBString& message) const
{
    const int trim = getTrimType();
    // The message is written only when the answer is false. Without a computation object
    // getTrimType gives 0, the same value as kBlind, so this test passes and the null check
    // further down answers true.
    if (trim == kToPlane || trim == kToFace || trim == kFromTo || trim == kToExtendedFace) {
        message = TsFwErrorMgr::getErrorMessage(Fw::Status(5131));
        return false;
    }
    TsFwThinInfo* thin = nullptr;
    // Multiple loops are accepted for a volume that is not thin, or for a thin one of midplane
    // type; other thin types get message 5141.
    if (mpObject == nullptr || mpObject->getThinInfo(thin) != kOk || thin->getThinType() == TsFwThinInfo::kMidplane)
        return true;
    message = TsFwErrorMgr::getErrorMessage(Fw::Status(5141));
    return false;
}

int TsFwVolFeatWithTrim::closed() const { return mpObject != nullptr ? mpObject->closed() : 0; }

void TsFwVolFeatWithTrim::setOperationType(OperationType type)
{
    if (mpObject != nullptr)
        mpObject->setOperationType(type);
}

TsFwVolumeFeat::OperationType TsFwVolFeatWithTrim::operationType() const { return getOperationType(); }

void TsFwVolFeatWithTrim::scanRefs(TsDbObjectTsMeDbRefSet& set) const
{
    if (mpObject != nullptr)
        mpObject->scanRefs(set);
}

int TsFwVolFeatWithTrim::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    // The base class replicates first, and its non-zero code is returned unchanged. The codes
    // added here are 1000 when there is no usable source or object, and 15 when copying the
    // object's content fails.
    const int st = TsFwVolumeFeat::replicateFrom(source, resolver);
    if (st != 0)
        return st;
    const auto* from = TsFwVolFeatWithTrim::cast(&source);
    if (from == nullptr || from->mpObject == nullptr)
        return 1000;
    // A new object of the source's volume type and termination is installed before its content is
    // copied, so both sides match. When source and target are the same feature, a swap would
    // delete the very object being read.
    if (from != this) {
        TsFwGenericTrimVol* object = nullptr;
        if (TsFwGenericTrimVol::make(from->getVolumeFeatureType(), from->getTrimType(),
                                     DbRef<TsFwVolFeatWithTrim>(objectId()), object) != kOk)
            return 1000;
        setComputation(object);
    }
    return mpObject->replicateNode(resolver, *from->mpObject, 0) == kOk ? 0 : 15;
}

// --- filing -----------------------------------------------------------------------

Tsrn::ErrorStatus TsFwVolFeatWithTrim::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwVolumeFeat::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Filers other than file and undo get only the base fields. dwgInFields makes the same test at
    // the same point, and the two must stay in step or later reads will be misaligned.
    const auto kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    // A name is written even without a computation object, so the reader finds a string in this
    // position in either case. The default name is followed by no object fields.
    filer->writeString(mpObject != nullptr ? mpObject->isA()->name() : TsFwGenericTrimVol::kDefaultFeatName);
    if (mpObject != nullptr) {
        const Tsrn::ErrorStatus obj = mpObject->dwgOutFields(filer);
        if (obj != Tsrn::eOk)
            return obj;
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwVolFeatWithTrim::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsFwVolumeFeat::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const TsFwVersion version = TsFwAppl::getDatabaseVersion(filer->database());
    const auto kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    std::string name;
    if ((es = filer->readString(&name)) != Tsrn::eOk)
        return es;
    if (kind == TsDb::kFileFiler) {
        TsFwGenericTrimVol* object = FwFeature::createNamed<TsFwGenericTrimVol>(name);
        // Installing before the null check means that a name with no matching class clears the old
        // object too. The feature then loads without a computation object and the object's fields
        // stay unread.
        setComputation(object);
        if (object == nullptr)
            return filer->filerStatus();
        // The object is tied to its feature before its fields are read, both here and in the undo
        // branch.
        object->setFeature(DbRef<TsFwVolFeatWithTrim>(objectId()));
        if ((es = object->dwgInFields(filer, version)) != Tsrn::eOk)
            return es;
        if (object->getVolumeFeatureType() == TsFwVolWithTrimTraits::kExtrusion && version < kV40Beta1)
            setFlagBitOn(kPreKLV40BetaOneFile);
        if (version < kV50)
            setFlagBitOn(kPreKLV50Feature);
        if (version < kV50Alpha)
            setFlagBitOn(kPreKLV50AlphaFeature);
        return filer->filerStatus();
    }
    // In an undo record the default name means that no object was held at that moment, so the
    // current one is dropped, as it is for a class name that is not registered.
    const TsRxClass* cls = name != TsFwGenericTrimVol::kDefaultFeatName ? tsrxClassByName(name.c_str()) : nullptr;
    if (cls == nullptr) {
        setComputation(nullptr);
        return filer->filerStatus();
    }
    // An object of the recorded class is kept and simply read over. A new one is made only when
    // the class differs, for example when undoing an edit that swapped the object for another
    // termination.
    if (mpObject == nullptr || mpObject->isA() != cls) {
        TsFwGenericTrimVol* object = FwFeature::createNamed<TsFwGenericTrimVol>(name);
        setComputation(object);
        if (object == nullptr)
            return filer->filerStatus();
        object->setFeature(DbRef<TsFwVolFeatWithTrim>(objectId()));
    }
    return mpObject->dwgInFields(filer, version);
}
