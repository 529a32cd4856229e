/*
 * Creates, edits, files and copies a cosmetic thread whose settings arrive and leave as
 * KlvxExternalThreadTraits. A new thread goes from make through applyTraits to createFromTraits,
 * which builds four parameters and up to two edge ids and connects them as dependency nodes; an
 * edit shares applyTraits but ends in editFromTraits, which rewrites the existing parameters.
 * Plain settings sit in fields, while the diameters, offset and length live in parameters that
 * getTraits and getDataFromTraits read back. dwgOutFields and dwgInFields have to agree on one
 * field order, and dwgInFields also accepts two older layouts.
 */
#include "feature/hole/KlvxExternalThreadFeat.h"

#include "app/FwPartUpdatedWork.h"
#include "app/TrxApi.h"
#include "app/TsFwAppl.h"
#include "app/TsFwVersion.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/TsFwEdgeId.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrStateShellEdited.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/FwFeatureFaces.h"
#include "feature/FwObjectRead.h"
#include "feature/FwPartRead.h"
#include "feature/TsFwFeatureTraits.h"
#include "feature/hole/FwHoleFaceQueries.h"
#include "feature/hole/TsFwHoleFeat.h"
#include "feature/hole/TsFwThreadDisplay.h"
#include "feature/localmod/TsFwFillet.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"

#include <vmekcom/FwCustomFilters.h>
#include <gkr/api.h>
#include <gkr/face_split.h>
#include <qit/MPreciseDbl.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

FW_DEFINE_DATABASE(KlvxExternalThreadFeat, TsFwCosmeticFeat, "KLVXEXTERNALTHREAD");

namespace {
// The thread's own parameters replaced the stored diameters from this version on.
const TsFwVersion kDiameterParamsFrom(6, 0, 0, 11);
// Displays replaced the display curves from this version on.
const TsFwVersion kDisplaysFrom(6, 0, 0, 9);
constexpr int kThreadColour = 10;
// Upper bound for a reference count read from a record, so that a damaged count cannot drive a
// huge read loop; 100000 itself still passes, 100001 does not.
constexpr std::int32_t kMaxFiledRefs = 100000;

// Reads a count and checks it before a caller loops on it. A negative or too large count also
// marks the filer itself as failed, so code that looks at filerStatus later stops as well. On
// failure n may still hold the refused number and must not be used.
Tsrn::ErrorStatus readCount(TsDbDwgFiler* filer, std::int32_t& n)
{
    filer->readInt32(&n);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (n < 0 || n > kMaxFiledRefs) {
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return Tsrn::eInvalidInput;
    }
    return Tsrn::eOk;
}

// Registers the display pass with the application's work after a part's update, and
// the thread's answers with the programming interfaces.
struct RegisterDisplayPass {
    // Runs during static initialisation of the module, before a thread can be made. C++ leaves the
    // order of globals in different source files open, so neither call may depend on another
    // file's global being constructed already.
    RegisterDisplayPass()
    {
        FwPartUpdatedWork::add(&KlvxExternalThreadFeat::displayExtThreadFeats);
        KlvxExternalThreadFeat::installApiAnswers();
    }
} gRegisterDisplayPass;
} // namespace

KlvxExternalThreadFeat::KlvxExternalThreadFeat() = default;

KlvxExternalThreadFeat::KlvxExternalThreadFeat(const DbRef__TsFwPart& part) : TsFwCosmeticFeat(part, true) {}

KlvxExternalThreadFeat::~KlvxExternalThreadFeat() = default;

DbRef<TsFwParam> KlvxExternalThreadFeat::majorDiameter() const { return mMajor; }
DbRef<TsFwParam> KlvxExternalThreadFeat::minorDiameter() const { return mMinor; }

// An index outside the list gives a null reference instead of an error, so callers test the result
// with isNull.
DbRef<TsFwThreadDisplay> KlvxExternalThreadFeat::display(int i) const
{
    return i >= 0 && i < mDisplays.length() ? mDisplays[i] : DbRef<TsFwThreadDisplay>();
}

// --- creation and edit ------------------------------------------------------------------

Fw::Status KlvxExternalThreadFeat::make(const KlvxExternalThreadTraits& traits, DbRef<KlvxExternalThreadFeat>& made)
{
    // Until addToDatabase succeeds the object belongs to this method and is deleted on failure;
    // afterwards the database owns it and it is closed, not deleted.
    auto* thread = new (std::nothrow) KlvxExternalThreadFeat(traits.getPart());
    if (thread == nullptr)
        return kNoMemory;
    // The name, given as the feature joins the drawing, tells external from internal.
    thread->mExternal = traits.threadType == 1;
    if (thread->addToDatabase(1) == nullptr) {
        delete thread;
        return kFailed;
    }
    thread->makeName();
    thread->setFeatureColor(kThreadColour);
    const Fw::Status st = thread->applyTraits(traits, true);
    made = DbRef<KlvxExternalThreadFeat>(thread->objectId());
    // The database pointer is fetched while the thread is still open, because the object must not
    // be used through this pointer after close. The close comes before updateModel so that the
    // update can open the feature itself.
    TsDbDatabase* db = thread->database();
    thread->close();
    if (st != Fw::eOk)
        return st;
    DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db).id(), TsDb::kForWrite);
    return mgr.isOpen() ? mgr->updateModel(1, 1, nullptr) : kFailed;
}

// Common step of creation and edit: copies the plain settings into fields, then leaves the
// settings that are expressions to createFromTraits or editFromTraits. The feature must be open
// for write. A part that cannot be read or has no parameter scope gives kFailed before a field has
// changed.
Fw::Status KlvxExternalThreadFeat::applyTraits(const KlvxExternalThreadTraits& traits, bool create)
{
    assertWriteEnabled();
    DbRef<TsFwParamScope> scope;
    {
        // The inner block closes the part as soon as the scope's id is copied, so the part is not
        // held open while parameters and edge ids are made.
        FwPartRead part(partId());
        if (part)
            scope = DbRef<TsFwParamScope>(part->paramScope().id());
    }
    if (scope.isNull())
        return kFailed;
    mStandard = traits.threadStandard;
    mUnits = traits.units;
    mNominalSize = traits.nominalSize;
    mPitchSeries = traits.pitchSeries;
    // A pitch that is NaN or infinite is stored as 0, the same value the field starts with, so
    // that later arithmetic does not spread it.
    mPitch = std::isfinite(traits.pitch) ? traits.pitch : 0.0;
    mFitClass = traits.fitClass;
    // Every threadType other than 1 counts as internal, not just 0.
    mExternal = traits.threadType == 1;
    mThreadAll = traits.threadAll;
    mDisplayThreads = traits.displayThreads;
    return create ? createFromTraits(traits, scope) : editFromTraits(traits, scope);
}

// Makes one parameter from an expression under the scope's next free name and connects it to this
// feature as a dependency node. The out reference is a member of the feature, so it is filled in
// before the connection is made.
Fw::Status KlvxExternalThreadFeat::makeParam(DbRef<TsFwParam>& out, const std::string& expression,
                                             const DbRef<TsFwParamScope>& scope)
{
    std::string name;
    {
        // The scope is open for write just long enough to hand out a name; the block closes it
        // before TsFwParam::make receives the same scope.
        DbRef<TsFwParamScope> s(scope.id(), TsDb::kForWrite);
        if (!s.isOpen())
            return kFailed;
        name = s->getNextName();
    }
    if (const Fw::Status st = TsFwParam::make(out, name, scope, expression); st != Fw::eOk)
        return st;
    return connectDepNode(DbRef__TsFwDepNode(out.id()));
}

// Turns an EDGE pointer, which means nothing outside the running session, into a TsFwEdgeId object
// in the database that can be filed and resolved again with getTarget. The id is built against the
// part's body id and connected as a dependency node, like the parameters.
Fw::Status KlvxExternalThreadFeat::addEdgeId(EDGE* edge, DbRef<TsFwEdgeId>& out)
{
    DbRef__TsFwBodyId bodyId;
    {
        FwPartRead part(partId());
        if (part)
            bodyId = DbRef__TsFwBodyId(part->bodyId().id());
    }
    auto* id = new (std::nothrow) TsFwEdgeId(bodyId, edge);
    if (id == nullptr)
        return kNoMemory;
    if (id->addToDatabase(1, nullptr, 1, nullptr) == nullptr) {
        delete id;
        return kFailed;
    }
    // The object id is taken before close, since the pointer may not be used afterwards.
    const TsDbObjectId made = id->objectId();
    id->close();
    out = DbRef<TsFwEdgeId>(made);
    return connectDepNode(DbRef__TsFwDepNode(made));
}

// The parameters come first and the edges after them, and the first failing step ends the method
// with its status. A missing first edge is no error: the thread then has its four parameters and
// no edge ids.
Fw::Status KlvxExternalThreadFeat::createFromTraits(const KlvxExternalThreadTraits& traits,
                                                    const DbRef<TsFwParamScope>& scope)
{
    if (Fw::Status st = makeParam(mMajor, traits.majorDiameter, scope); st != Fw::eOk)
        return st;
    if (Fw::Status st = makeParam(mMinor, traits.minorDiameter, scope); st != Fw::eOk)
        return st;
    if (Fw::Status st = makeParam(mOffset, traits.offset, scope); st != Fw::eOk)
        return st;
    if (Fw::Status st = makeParam(mLength, traits.threadLength, scope); st != Fw::eOk)
        return st;
    if (traits.edge0 == nullptr)
        return Fw::eOk;
    if (Fw::Status st = addEdgeId(traits.edge0, mStartEdge); st != Fw::eOk)
        return st;
    EDGE* second = traits.edge1;
    if (second == nullptr) {
        // The other end of the threaded face, when the first edge is one of its ends.
        FACE* face = getCylFaceFromEdges(traits.edge0, nullptr);
        // A face with other than two ends, such as one closed to a point, has no opposite edge to
        // offer. The thread then keeps the first edge alone and the method still succeeds.
        const EDGE* low = nullptr;
        const EDGE* high = nullptr;
        if (face == nullptr || FwHole::getCylinderEnds(face, low, high) != 2)
            return Fw::eOk;
        // The given edge may be either end, so the other one is chosen: when edge0 is the low end,
        // the high end becomes mEndEdge, and the reverse. The casts are needed because
        // getCylinderEnds hands out const edges and addEdgeId takes a plain pointer.
        if (low == traits.edge0)
            second = const_cast<EDGE*>(high);
        else if (high == traits.edge0)
            second = const_cast<EDGE*>(low);
        else
            return Fw::eOk;
    }
    return addEdgeId(second, mEndEdge);
}

// Writes new texts into the four existing parameters and leaves the edge ids as they are; edges in
// the traits are not looked at here. The scope is unused because no parameter is made.
Fw::Status KlvxExternalThreadFeat::editFromTraits(const KlvxExternalThreadTraits& traits, const DbRef<TsFwParamScope>&)
{
    const std::pair<DbRef<TsFwParam>*, const std::string*> items[] = {
        {&mMajor, &traits.majorDiameter},
        {&mMinor, &traits.minorDiameter},
        {&mOffset, &traits.offset},
        {&mLength, &traits.threadLength},
    };
    for (const auto& [param, text] : items) {
        if (param->isNull())
            continue;
        DbRef<TsFwParam> p(param->id(), TsDb::kForWrite);
        if (!p.isOpen())
            return kFailed;
        // A parameter whose old and new texts compare equal as MPreciseDbl is left unwritten.
        if (MPreciseDbl(p->valueString()) == MPreciseDbl(*text))
            continue;
        // The loop stops at the first refused value and shows its message; parameters earlier in
        // the table have already taken their new values by then. The order is major, minor,
        // offset, length.
        if (const Fw::Status st = p->setNewValue(*text, 1); st != Fw::eOk) {
            tsutPrintf("\n%s", TsFwErrorMgr::getErrorMessage(st).c_str());
            return st;
        }
    }
    return Fw::eOk;
}

// Fills the traits from the fields and parameters, the reverse of applyTraits, and adds the
// parameter references and the resolved edges. It returns eOk even when the edges cannot be found,
// so callers must test edge0 and edge1 for null.
Fw::Status KlvxExternalThreadFeat::getTraits(KlvxExternalThreadTraits& traits) const
{
    // Gives a parameter's expression text, or the stand-by text when the parameter cannot be
    // opened.
    const auto text = [](const DbRef<TsFwParam>& p, const std::string& none) {
        FwObjectRead<TsFwParam> r(p.id());
        return r ? r->valueString() : none;
    };
    traits.threadStandard = mStandard;
    traits.units = mUnits;
    traits.nominalSize = mNominalSize;
    traits.majorDiameter = text(mMajor, "");
    traits.minorDiameter = text(mMinor, "");
    traits.pitchSeries = mPitchSeries;
    traits.pitch = mPitch;
    traits.fitClass = mFitClass;
    traits.displayThreads = mDisplayThreads;
    traits.threadType = mExternal ? 1 : 0;
    traits.direction = mDirection;
    traits.majorParam = mMajor;
    traits.minorParam = mMinor;
    traits.offsetParam = mOffset;
    traits.lengthParam = mLength;
    traits.threadAll = mThreadAll;
    traits.offset = text(mOffset, "0");
    char buf[64];
    // Stand-by text for a thread without a readable length parameter, taken from the stored
    // length: 12.5 becomes "12.5". %g keeps six significant digits.
    std::snprintf(buf, sizeof buf, "%g", mThreadLengthValue);
    traits.threadLength = text(mLength, buf);
    traits.diameter = mMaxDiameter;
    traits.edge0 = traits.edge1 = nullptr;
    FwObjectRead<TsFwEdgeId> start(mStartEdge.id());
    // Without a start edge there is no face to measure, so the method ends here and cylinderLength
    // keeps whatever the caller had in it.
    if (!start || start->getTarget(traits.edge0, 0) != Fw::eOk)
        return Fw::eOk;
    FwObjectRead<TsFwEdgeId> end(mEndEdge.id());
    if (end && end->getTarget(traits.edge1, 0) != Fw::eOk)
        traits.edge1 = nullptr;
    FACE* face = getCylFaceFromEdges(traits.edge0, traits.edge1);
    // No face, or a negative length from getCylinderLength, is reported as 0.
    traits.cylinderLength = face != nullptr ? std::max(0.0, FwHole::getCylinderLength(face)) : 0.0;
    return Fw::eOk;
}

// Evaluates the offset and length parameters to numbers. A thread without an offset parameter
// starts at offset 0, but a length parameter is required. Values must be finite and not negative:
// offset -1 with length 10 gives kFailed. The outputs may still hold the refused values, so the
// status has to be checked first.
Fw::Status KlvxExternalThreadFeat::getDataFromTraits(double& offset, double& length) const
{
    Fw::Status st = Fw::eOk;
    offset = 0;
    length = 0;
    if (!mOffset.isNull()) {
        FwObjectRead<TsFwParam> p(mOffset.id());
        st = p ? p->getResult(offset) : kFailed;
    }
    FwObjectRead<TsFwParam> p(mLength.id());
    st = p ? p->getResult(length) : kFailed;
    if (st == Fw::eOk && (!std::isfinite(offset) || !std::isfinite(length) || offset < 0 || length < 0))
        st = kFailed;
    return st;
}

// --- names ----------------------------------------------------------------------------------

const char* KlvxExternalThreadFeat::uiName() const { return mExternal ? "External Thread" : "Internal Thread"; }

TsMeDBString KlvxExternalThreadFeat::userName() const { return TsMeDBString(uiName()); }

unsigned long KlvxExternalThreadFeat::customFilter() const { return FW_EXTERNAL_THREAD; }

void KlvxExternalThreadFeat::list() const
{
    TsFwCosmeticFeat::list();
    // Stays 0 in the printed line when the major diameter parameter cannot be opened.
    double major = 0;
    FwObjectRead<TsFwParam> p(mMajor.id());
    if (p)
        p->getResult(major);
    tsutPrintf("\nThread %s %s %s: major diameter %g, length %g%s, %d displayed face(s).", mStandard.c_str(),
               mNominalSize.c_str(), mPitchSeries.c_str(), major, mThreadLengthValue, mThreadFull ? " (full)" : "",
               mDisplays.length());
}

Fw::Status KlvxExternalThreadFeat::edit(TsFwFeatureId& id)
{
    // Asked for first, so that without the editing module nothing has been rolled back or marked
    // as edited.
    Klvx::Fw::TrxApi* api = Klvx::Fw::TrxApi::get();
    if (api == nullptr)
        return kFailed;
    // A thread of a part the active part uses as a tool body is edited where its
    // combine shows that part.
    const TsFwPartInstance editInstance = TsFwFeatureTraits::editInstanceFor(id, partId());
    // The part is shown as it was before the thread while the thread is edited; the
    // caller's update brings it forward again (or its undo, when the edit is left).
    {
        DbRef<TsFwDepMgr> mgr(getDepMgr().id(), TsDb::kForWrite);
        if (!mgr.isOpen())
            return kFailed;
        // changeState takes the new state over when it succeeds; after a failure it still belongs
        // to this method and is deleted here.
        auto* state = new TsFwDepMgrStateShellEdited(DbRef__TsFwDepMgr(mgr.id()));
        if (const Fw::Status st = mgr->changeState(state); st != Fw::eOk) {
            delete state;
            return st;
        }
    }
    {
        // The part is closed again at the end of this block, before the redraw and before the
        // module starts its edit, which needs access to the part.
        DbRef<TsFwPart> part(partId(), TsDb::kForWrite);
        if (!part.isOpen())
            return kFailed;
        if (const Fw::Status st = part->rollback(DbRef__TsFwFeature(objectId()), 1); st != Fw::eOk)
            return st;
        part->resetBody(true);
    }
    setFeatureEdited(true);
    // Redraws the instance after the rollback, so that the screen matches the body without the
    // thread before the user sees the settings.
    editInstance.drawInstance();
    tsedUpdateDisplay();
    // The module applies what the user changed (applyTraits); the update is the caller's.
    return static_cast<Fw::Status>(api->editExternalThread(objectId(), id, 1));
}

// --- record ---------------------------------------------------------------------------------

Tsrn::ErrorStatus KlvxExternalThreadFeat::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (const Tsrn::ErrorStatus es = TsFwCosmeticFeat::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    // Only file and undo filers carry the thread's own fields; for other kinds the record ends
    // with the base class part. dwgInFields makes the same test, and the two must change together.
    const TsDb::FilerType kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    // This sequence is the file layout. A field added, dropped or moved here needs the same change
    // in dwgInFields, with a version test there so that older drawings still read.
    mStartEdge.dwgOutFields(filer);
    mEndEdge.dwgOutFields(filer);
    mLength.dwgOutFields(filer);
    mOffset.dwgOutFields(filer);
    filer->writeString(mNominalSize);
    filer->writeString(mPitchSeries);
    filer->writeString(mFitClass);
    filer->writeDouble(mPitch);
    mMinor.dwgOutFields(filer);
    mMajor.dwgOutFields(filer);
    filer->writeInt32(mUnits);
    filer->writeBool(mDisplayThreads);
    filer->writeBool(mThreadAll);
    filer->writeDouble(mMaxDiameter);
    filer->writePoint3d(mBasePoint);
    filer->writeVector3d(mDirection);
    filer->writeBool(mExternal);
    filer->writeBool(mThreadFull);
    filer->writeDouble(mThreadLengthValue);
    // The count goes ahead of the references because the reader needs it to know where the list
    // ends and mStandard begins.
    filer->writeInt32(mDisplays.length());
    for (int i = 0; i < mDisplays.length(); ++i)
        mDisplays[i].dwgOutFields(filer);
    filer->writeString(mStandard);
    return filer->filerStatus();
}

Tsrn::ErrorStatus KlvxExternalThreadFeat::dwgInFields(TsDbDwgFiler* filer)
{
    const TsDb::FilerType kind = filer->filerType();
    const bool undo = kind == TsDb::kUndoFiler;
    // An undo record was written by the running program, so it is read by the image version; a
    // drawing record is read by the version of its database. The filer may have no database, in
    // which case the object's own is used.
    const TsFwVersion version = undo ? TsFwAppl::getImageVersion()
                                     : TsFwAppl::getDatabaseVersion(filer->database() ? filer->database() : database());
    if (const Tsrn::ErrorStatus es = TsFwCosmeticFeat::dwgInFields(filer, version); es != Tsrn::eOk)
        return es;
    if (kind != TsDb::kFileFiler && !undo)
        return filer->filerStatus();
    const bool oldDiameters = !undo && version < kDiameterParamsFrom;
    mStartEdge.dwgInFields(filer);
    mEndEdge.dwgInFields(filer);
    mLength.dwgInFields(filer);
    mOffset.dwgInFields(filer);
    // The older layout holds one more reference here. It is read and let go, because skipping it
    // would shift every field after it.
    if (oldDiameters) {
        DbRef<TsFwParam> dropped;
        dropped.dwgInFields(filer);
    }
    filer->readString(&mNominalSize);
    filer->readString(&mPitchSeries);
    filer->readString(&mFitClass);
    filer->readDouble(&mPitch);
    // Three numbers stand where the two parameter references are now, the minor diameter before
    // the major. The third is read just to keep the position in the record.
    if (oldDiameters) {
        double unused = 0;
        filer->readDouble(&mOldMinor);
        filer->readDouble(&mOldMajor);
        filer->readDouble(&unused);
    } else {
        mMinor.dwgInFields(filer);
        mMajor.dwgInFields(filer);
    }
    filer->readInt32(&mUnits);
    filer->readBool(&mDisplayThreads);
    filer->readBool(&mThreadAll);
    filer->readDouble(&mMaxDiameter);
    filer->readPoint3d(&mBasePoint);
    filer->readVector3d(&mDirection);
    filer->readBool(&mExternal);
    filer->readBool(&mThreadFull);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // Reading can fill an object that already has displays, as in an undo, and append would
    // otherwise add to the old list.
    mDisplays.removeAll();
    if (!undo && version < kDisplaysFrom) {
        // The old layout's display curves: counted, read and let go.
        std::int32_t valid = 0, n = 0;
        filer->readInt32(&valid);
        if (readCount(filer, n) != Tsrn::eOk)
            return filer->filerStatus();
        for (std::int32_t i = 0; i < n; ++i) {
            DbRef<TsDbEntity> curve;
            curve.dwgInFields(filer);
        }
        // The oldest layout ends here: it has no thread length value and no standard text, so
        // those two fields keep the values they had.
        return filer->filerStatus();
    }
    filer->readDouble(&mThreadLengthValue);
    std::int32_t n = 0;
    if (readCount(filer, n) != Tsrn::eOk)
        return filer->filerStatus();
    // The filer status is tested on each turn, so a record that breaks off ends the loop early
    // instead of running to the full count.
    for (std::int32_t i = 0; i < n && filer->filerStatus() == Tsrn::eOk; ++i) {
        DbRef<TsFwThreadDisplay> d;
        if (d.dwgInFields(filer) == Tsrn::eOk)
            mDisplays.append(d);
    }
    filer->readString(&mStandard);
    // A damaged record: numbers that are not numbers are reset, the compute sets them again.
    if (!std::isfinite(mPitch) || mPitch < 0)
        mPitch = 0;
    if (!std::isfinite(mMaxDiameter))
        mMaxDiameter = 0;
    if (!std::isfinite(mThreadLengthValue))
        mThreadLengthValue = 0;
    // Anything but 0 or 1 becomes -1, the value the field has before units are set.
    if (mUnits != 0 && mUnits != 1)
        mUnits = -1;
    return filer->filerStatus();
}

// Copies the settings of another thread after the base class has done its share. A base class
// failure, a source of another type or the object itself ends the method with the base class
// status and no field touched.
int KlvxExternalThreadFeat::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    const int st = TsFwCosmeticFeat::replicateFrom(source, resolver);
    const auto* from = KlvxExternalThreadFeat::cast(&source);
    if (st != 0 || from == nullptr || from == this)
        return st;
    mStandard = from->mStandard;
    mUnits = from->mUnits;
    mNominalSize = from->mNominalSize;
    mPitchSeries = from->mPitchSeries;
    mPitch = from->mPitch;
    mFitClass = from->mFitClass;
    mDisplayThreads = from->mDisplayThreads;
    mThreadAll = from->mThreadAll;
    mMaxDiameter = from->mMaxDiameter;
    mBasePoint = from->mBasePoint;
    mDirection = from->mDirection;
    mExternal = from->mExternal;
    mThreadFull = from->mThreadFull;
    // Maps a reference of the source to the matching input of the copy. Without a resolver the id
    // is kept, so the copy then refers to the same parameters and edge ids as its source; a null
    // id stays null and is not given to the resolver.
    const auto input = [&](const TsDbObjectId& id) {
        return resolver != nullptr && !id.isNull() ? resolver->refNewInput(DbRef<TsMeDGrNode>(id)).id() : id;
    };
    mStartEdge = DbRef<TsFwEdgeId>(input(from->mStartEdge.id()));
    mEndEdge = DbRef<TsFwEdgeId>(input(from->mEndEdge.id()));
    mLength = DbRef<TsFwParam>(input(from->mLength.id()));
    mOffset = DbRef<TsFwParam>(input(from->mOffset.id()));
    mMajor = DbRef<TsFwParam>(input(from->mMajor.id()));
    mMinor = DbRef<TsFwParam>(input(from->mMinor.id()));
    // The copy's displays are made by its first display pass.
    mDisplays.removeAll();
    {
        // The part that receives the copy may not have had a thread before, so its flag is set
        // here.
        TsMeWriteAccess access(partId());
        if (auto* p = TsFwPart::cast(access.object()))
            p->setHasExternalThreads(true);
    }
    return 0;
}
