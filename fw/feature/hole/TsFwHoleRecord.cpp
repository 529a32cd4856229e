// The hole's record: the file and undo layouts with the gates of older
// versions, the repairs made once a drawing is read and by the audit, and the
// replica made when a part is copied.
#include "feature/hole/TsFwHoleFeat.h"

#include "feature/hole/TsFwHoleInput.h"

#include "app/TsFwAppl.h"
#include "app/TsFwVersion.h"
#include "depid/TsFwFaceId.h"
#include "feature/FwObjectRead.h"
#include "feature/work/TsFwDatumPlane.h"
#include "feature/work/TsFwDatumPoint.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbCurve.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/MeUtil.h>
#include <tsme/TsMeAuditContext.h>
#include <tsme/TsMeWriteAccess.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The fields the hole's record gained, by the modeller version that first wrote them.
const TsFwVersion kTermTargets(2, 0, 0, 11);      // termination face and plane
const TsFwVersion kCurrentNumbering(4, 0, 0, 11); // before: faces numbered in kernel order
const TsFwVersion kDisplayCurvesFrom(6, 0, 0, 4); // 6.0.0.4 to 6.0.0.8 stored the thread lines
const TsFwVersion kDisplayCurvesUntil(6, 0, 0, 8);
const TsFwVersion kThreadStrings(6, 0, 0, 5); // later: description, size, pitch, units, display
const TsFwVersion kTapDrill(6, 0, 0, 6);      // later: tap drill diameter, fit class, thread type
const TsFwVersion kStandardHole(6, 0, 0, 13); // hole description and standard
const TsFwVersion kMeasured(6, 0, 0, 14);     // the measured depth cache
// Drawings before this kept thread parameters wherever the hole's inputs happened to be.
const TsFwVersion kThreadParamsChecked(3, 0, 0, 0);

constexpr int kEngineFailure = 1000;
// These two bits share one byte of the filed record, so their values are part of the file layout
// and must not change.
constexpr std::uint8_t kTappedBit = 0x1;
constexpr std::uint8_t kTapFullBit = 0x2;

TsFwVersion drawingVersion(const TsDbDwgFiler* filer, const TsDbDatabase* own)
{
    // The filer's own database comes first, since it tells which version laid out the bytes being
    // read; the object's database is only the fallback when the filer has none.
    TsDbDatabase* db =
        filer != nullptr && filer->database() != nullptr ? filer->database() : const_cast<TsDbDatabase*>(own);
    return TsFwAppl::getDatabaseVersion(db);
}

bool inDisplayCurveRange(const TsFwVersion& v) { return !(v < kDisplayCurvesFrom) && !(v > kDisplayCurvesUntil); }

// A reference that names an object which is not a parameter (a damaged record).
bool namesSomethingElse(const DbRef<TsFwParam>& ref)
{
    // An empty or erased reference is not damage of this kind; audit() deals with missing thread
    // parameters separately.
    if (ref.isNull() || ref.isErased())
        return false;
    // A second reference is opened so that the caller's one keeps its state. Only the wrong class
    // counts: an object that fails to open for another reason is not reported, and so not cleared.
    DbRef<TsFwParam> probe(ref.id());
    return probe.open(TsDb::kForRead) == Tsrn::eNotThatKindOfClass;
}

} // namespace

// --- writing and reading ------------------------------------------------------------------

Tsrn::ErrorStatus TsFwHoleFeat::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (const Tsrn::ErrorStatus es = TsFwVolumeFeat::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    // Filers other than file and undo get the base class's data only. The reader stops at the same
    // point, so the two tests must stay alike.
    if (filer->filerType() != TsDb::kFileFiler && filer->filerType() != TsDb::kUndoFiler)
        return filer->filerStatus();
    // From here the order of the writes is the record's layout, and dwgInFields() must read in the
    // same order. Every field is written without a gate; a new one needs a version constant and a
    // gated read.
    mDatumPlane.dwgOutFields(filer, 0);
    mDatumPoint.dwgOutFields(filer, 0);
    mWorkPoint.dwgOutFields(filer, 0);
    for (const DbRef<TsFwParam>* p : {&mHoleDia, &mHoleDepth, &mDrillPointAngle, &mCtDia, &mCtDepth, &mCtAngle,
                                      &mMajorDia, &mTapDrillDia, &mTapDepth})
        p->dwgOutFields(filer, 0);
    filer->writeUInt8(mTermination);
    filer->writeUInt8(mHoleType);
    // Any nonzero value is stored as one bit: tapped to the full depth gives 3, tapped to a set
    // depth gives 1. Reading turns the bits back into 0 or 1.
    filer->writeUInt8(static_cast<std::uint8_t>((mTapped != 0 ? kTappedBit : 0) | (mTapFull != 0 ? kTapFullBit : 0)));
    mTermFace.dwgOutFields(filer, 0);
    mTermPlane.dwgOutFields(filer, 0);
    MeUtil::writeTsMeString(filer, mDescription);
    MeUtil::writeTsMeString(filer, mNominalSize);
    filer->writeDouble(mPitch);
    filer->writeInt32(mUnits);
    filer->writeBool(mDisplayThreads);
    MeUtil::writeTsMeString(filer, mFitClass);
    MeUtil::writeTsMeString(filer, mThreadType);
    MeUtil::writeTsMeString(filer, mHoleDescription);
    MeUtil::writeTsMeString(filer, mStandard);
    filer->writeDouble(mMeasuredDepth);
    filer->writeDouble(mMeasuredStartOffset);
    filer->writeBool(mMeasuredClosed);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwHoleFeat::dwgInFields(TsDbDwgFiler* filer)
{
    if (const Tsrn::ErrorStatus es = TsFwVolumeFeat::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    // An undo record is read as the running module's version, so that version must pass the gates
    // of all the fields dwgOutFields() writes and lie outside the display curve range, or the
    // reads would slip out of step.
    const bool undo = filer->filerType() == TsDb::kUndoFiler;
    if (!undo && filer->filerType() != TsDb::kFileFiler)
        return filer->filerStatus();
    // The undo filer holds what this session wrote; a file what its version wrote.
    const TsFwVersion v = undo ? TsFwAppl::getImageVersion() : drawingVersion(filer, database());
    mDatumPlane.dwgInFields(filer, 0);
    mDatumPoint.dwgInFields(filer, 0);
    mWorkPoint.dwgInFields(filer, 0);
    for (DbRef<TsFwParam>* p : {&mHoleDia, &mHoleDepth, &mDrillPointAngle, &mCtDia, &mCtDepth, &mCtAngle, &mMajorDia})
        p->dwgInFields(filer, 0);
    // The tap drill diameter lies between the major diameter and the tap depth. Reading it from an
    // older record would take the tap depth's reference for it and shift every later field.
    if (v > kTapDrill)
        mTapDrillDia.dwgInFields(filer, 0);
    mTapDepth.dwgInFields(filer, 0);
    filer->readUInt8(&mTermination);
    filer->readUInt8(&mHoleType);
    std::uint8_t thread = 0;
    filer->readUInt8(&thread);
    mTapped = (thread & kTappedBit) != 0 ? 1 : 0;
    mTapFull = (thread & kTapFullBit) != 0 ? 1 : 0;
    if (!(v < kTermTargets)) {
        mTermFace.dwgInFields(filer, 0);
        mTermPlane.dwgInFields(filer, 0);
    }
    // The flag is only set here, not cleared; replicateFrom() hands it on, so a copy keeps the
    // face numbering of its source.
    if (v < kCurrentNumbering)
        setFlagBitOn(kLegacyFaceNumbering);
    if (inDisplayCurveRange(v)) {
        std::int32_t valid = 0, count = 0;
        filer->readInt32(&valid);
        filer->readInt32(&count);
        mValidDisplayCurves = valid;
        mDisplayCurves.clear();
        // A count the record cannot hold is damage: read no further than the filer has.
        for (std::int32_t i = 0; i < count && filer->filerStatus() == Tsrn::eOk && !filer->atEnd(); ++i) {
            DbRef<TsDbObject> curve;
            curve.dwgInFields(filer, 0);
            mDisplayCurves.push_back(curve.id());
        }
    }
    // A default for records that hold no units, taken from the current drawing. It must come
    // before the gated read, which replaces it for drawings later than 6.0.0.5.
    mUnits = TsFwHoleInput::curdwgmetric() ? kMillimetre : kInch;
    if (v > kThreadStrings) {
        MeUtil::readTsMeString(filer, mDescription);
        MeUtil::readTsMeString(filer, mNominalSize);
        filer->readDouble(&mPitch);
        filer->readInt32(&mUnits);
        filer->readBool(&mDisplayThreads);
    }
    if (v > kTapDrill) {
        MeUtil::readTsMeString(filer, mFitClass);
        MeUtil::readTsMeString(filer, mThreadType);
    }
    if (!(v < kStandardHole)) {
        MeUtil::readTsMeString(filer, mHoleDescription);
        MeUtil::readTsMeString(filer, mStandard);
    }
    if (!(v < kMeasured)) {
        filer->readDouble(&mMeasuredDepth);
        filer->readDouble(&mMeasuredStartOffset);
        filer->readBool(&mMeasuredClosed);
    }
    // A damaged record's cached depth is not trusted: the next use measures again.
    if (!std::isfinite(mMeasuredDepth) || !std::isfinite(mMeasuredStartOffset))
        resetMeasuredDepth();
    return filer->filerStatus();
}

// --- after reading --------------------------------------------------------------------------

void TsFwHoleFeat::removeDisplayCurves()
{
    assertWriteEnabled();
    for (const TsDbObjectId& id : mDisplayCurves) {
        // Erased and empty ids are passed over, then dropped with the rest when the list is
        // cleared, so a second call finds nothing to do.
        if (id.isNull() || id.isErased())
            continue;
        // Only curves: a damaged list must not take other objects with it.
        TsMeWriteAccess access(id);
        if (TsDbCurve::cast(access.object()) != nullptr)
            access.object()->erase(true);
    }
    mDisplayCurves.clear();
    mValidDisplayCurves = 0;
}

void TsFwHoleFeat::postRestore()
{
    // Two separate repairs follow: stored thread lines are removed first, whether or not the hole
    // is tapped, then a tapped hole without a tap drill diameter is given one. The second gives up
    // without a message when something it needs cannot be read.
    const TsFwVersion v = TsFwAppl::getDatabaseVersion(database());
    if (inDisplayCurveRange(v))
        removeDisplayCurves();
    // Drawings before the tap drill diameter existed drilled a tapped hole at its diameter.
    if (mTapped != 1 || !mTapDrillDia.isNull() || partId().isNull())
        return;
    double dia = 0;
    {
        // The braces here and below end each access before the next object is opened, so no
        // parameter, part or scope is still held when the new parameter is made.
        FwObjectRead<TsFwParam> p(mHoleDia.id());
        if (!p || p->getResult(dia) != Fw::eOk || !std::isfinite(dia))
            return;
    }
    DbRef<TsFwParamScope> scope;
    {
        FwObjectRead<TsFwPart> part(partId());
        if (!part)
            return;
        scope = part->paramScope();
    }
    std::string name;
    {
        // Asking for the next name needs the scope open for write; it is closed again before
        // make() is given the same scope.
        DbRef<TsFwParamScope> s(scope.id(), TsDb::kForWrite);
        if (!s.isOpen())
            return;
        name = s->getNextName();
    }
    char text[64];
    // Six significant digits, without trailing zeros: a diameter of 12.7 becomes "12.7", and
    // 0.123456789 becomes "0.123457".
    std::snprintf(text, sizeof text, "%g", dia);
    DbRef<TsFwParam> made;
    // The member is set only on success. Otherwise it stays null, and the repair is tried again
    // the next time the hole is restored.
    if (TsFwParam::make(made, name, scope, text) == Fw::eOk)
        mTapDrillDia = DbRef<TsFwParam>(made.id());
}

// --- audit --------------------------------------------------------------------------------

void TsFwHoleFeat::preAudit() { TsMeObject::doAudit(); }

int TsFwHoleFeat::audit(TsMeAuditContext& context)
{
    // The upgrade to write is tried only when the audit is asked to fix. If it fails, the audit
    // goes on and only reports, so each change below must depend on this flag.
    const bool fix = context.fixErrors() && (isWriteEnabled() || upgradeOpen() == Tsrn::eOk);
    if (fix)
        assertWriteEnabled();
    const std::string who = std::string("Hole ") + objectId().handle().toString() + ": ";
    // Each finding counts as one error, and as a fixed one only when the caller says it was
    // mended.
    const auto found = [&](const std::string& what, bool fixed) {
        context.errorsFound(1);
        context.report().report(who + what);
        if (fixed)
            context.errorsFixed(1);
    };
    // References that name something other than a parameter: a thread parameter
    // can go (the flags below follow), a size the hole cannot do without cannot.
    const struct {
        DbRef<TsFwParam>* ref;
        const char* name;
        bool optional;
    } params[] = {{&mHoleDia, "diameter", false},
                  {&mHoleDepth, "depth", false},
                  {&mDrillPointAngle, "drill point angle", false},
                  {&mCtDia, "counter diameter", false},
                  {&mCtDepth, "counterbore depth", false},
                  {&mCtAngle, "countersink angle", false},
                  {&mMajorDia, "thread major diameter", true},
                  {&mTapDrillDia, "tap drill diameter", true},
                  {&mTapDepth, "tap depth", true}};
    for (const auto& p : params) {
        if (!namesSomethingElse(*p.ref))
            continue;
        // A size that is not optional keeps its bad reference and is reported as unfixed at every
        // audit.
        const bool clear = fix && p.optional;
        if (clear)
            *p.ref = DbRef<TsFwParam>();
        found(std::string("the ") + p.name + " is not a parameter" + (clear ? "; removed" : ""), clear);
    }
    if (mHoleType < kDrilled || mHoleType > kCountersink)
        found("unknown hole kind " + std::to_string(mHoleType), false);
    // The termination is filed as an unsigned byte, so only the upper bound needs a test. Neither
    // unknown value is replaced.
    if (mTermination > kToFace)
        found("unknown termination " + std::to_string(mTermination), false);

    // This must follow the loop above, which may just have emptied these references. A major
    // diameter that named a line, say, is cleared there and then the hole stops being tapped here;
    // that makes two errors, both fixed.
    if (mTapped == 1) {
        if (mMajorDia.isNull()) {
            if (fix)
                mTapped = 0;
            found("tapped without a thread major diameter; no longer tapped", fix);
            // After either thread finding the audit ends here, so the older drawings' parameters
            // and the base class's checks are left to the next audit.
            return 1;
        }
        // A thread to the full depth needs no tap depth: mended once, not at every audit.
        if (mTapDepth.isNull() && mTapFull != 1) {
            if (fix)
                mTapFull = 1;
            found("tapped without a tap depth; tapped to the full depth", fix);
            return 1;
        }
    }
    // Needs write access, as it changes references and dependencies. Holes in an array are left
    // out, and a failure ends the audit with 0 before the base class is asked.
    if (fix && TsFwAppl::getDatabaseVersion(database()) < kThreadParamsChecked && !isInArray())
        if (!adoptThreadParams(context))
            return 0;
    int errorsFound = 0, errorsFixed = 0;
    // The base class counts into plain integers, which are then added to the context's totals.
    const int r = TsFwFeature::audit(errorsFound, errorsFixed);
    context.errorsFound(errorsFound);
    context.errorsFixed(errorsFixed);
    return r;
}

// --- replication ------------------------------------------------------------------------------

int TsFwHoleFeat::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    const int st = TsFwVolumeFeat::replicateFrom(source, resolver);
    const auto* from = TsFwHoleFeat::cast(&source);
    // A failure of the base class is passed on as it is; a source that is not a hole gives 15.
    if (st != 0 || from == nullptr)
        return st != 0 ? st : 15;
    // When the hole is its own source there is nothing to copy, and only the references below are
    // mapped.
    if (from != this) {
        // The flags are saved before the fields are copied and written back after, so the copy
        // keeps its own flags except two, which come from the source: reversed and legacy face
        // numbering. Both bear on how the copied data is to be read.
        const std::uint32_t flags = flagWord() & ~(kReversed | kLegacyFaceNumbering);
        copyHoleFields(*from);
        setFlagWord(flags | (from->flagWord() & (kReversed | kLegacyFaceNumbering)));
        // A copy is no standard hole of its own, and measures itself.
        mHoleDescription.clear();
        mStandard.clear();
        mDisplayCurves.clear();
        mValidDisplayCurves = 0;
        resetMeasuredDepth();
    }
    // Maps an input of the source to the one the copy should use. Without a resolver, or for an
    // empty reference, the id stays as it is.
    const auto input = [&](const TsDbObjectId& id) {
        return resolver != nullptr && !id.isNull() ? resolver->refNewInput(DbRef<TsMeDGrNode>(id)).id() : id;
    };
    mDatumPlane = DbRef<TsFwDatumPlane>(input(mDatumPlane.id()));
    mDatumPoint = DbRef<TsFwDatumPoint>(input(mDatumPoint.id()));
    mWorkPoint = DbRef<TsFwWorkPointSketch>(input(mWorkPoint.id()));
    for (DbRef<TsFwParam>* p : {&mHoleDia, &mHoleDepth, &mDrillPointAngle, &mCtDia, &mCtDepth, &mCtAngle, &mMajorDia,
                                &mTapDrillDia, &mTapDepth})
        *p = DbRef<TsFwParam>(input(p->id()));
    mTermFace = DbRef<TsFwFaceId>(input(mTermFace.id()));
    mTermPlane = DbRef<TsFwDatumPlane>(input(mTermPlane.id()));
    // The six sizes that audit() treats as indispensable must have survived the mapping. The three
    // thread parameters may be empty, as in a plain hole.
    for (const DbRef<TsFwParam>* p : {&mHoleDia, &mHoleDepth, &mCtDepth, &mCtAngle, &mCtDia, &mDrillPointAngle})
        if (p->isNull())
            return kEngineFailure;
    return 0;
}

// --- thread parameters of older drawings ------------------------------------------------------

namespace {

bool successorIsHole(const TsDbObjectId& param)
{
    // A parameter that cannot be read counts as not used by a hole.
    FwObjectRead<TsFwParam> p(param);
    if (!p)
        return false;
    TsMeDGrNodeTsMeDbRefArray out;
    p->getSuccessors(nullptr, out);
    for (int i = 0; i < out.length(); ++i)
        if (FwObjectRead<TsFwHoleFeat> h(out[i].id()); h)
            return true;
    return false;
}

// The parameter the hole keeps in place of `param` (in the scope `own` of its part).
Fw::Status replacementOf(const DbRef<TsFwParam>& param, const DbRef<TsFwParamScope>& own, DbRef<TsFwParam>& out)
{
    // The default answer is the parameter itself, returned unchanged for one of the drawing's own
    // and for one of this part that no hole depends on yet.
    out = param;
    std::string expression;
    TsDbObjectId scope;
    double value = 0;
    TsMeDGrNodeTsMeDbRefArray inputs;
    {
        FwObjectRead<TsFwParam> p(param.id());
        if (!p)
            return Fw::eGenericError;
        expression = p->valueString();
        scope = p->paramScope().id();
        p->getResult(value);
        if (p->getPredecessors(nullptr, inputs) != TsMe::eOk)
            return Fw::eGenericError;
    }
    bool partScope = false;
    {
        // A scope that names no part, or cannot be read, is taken as the drawing's own.
        FwObjectRead<TsFwParamScope> s(scope);
        partScope = s && !s->part().isNull();
    }
    if (!partScope)
        return Fw::eOk; // the drawing's own parameters serve every part
    // Two cases lead to a new parameter. One of the same part that already drives a hole is copied
    // with its expression and inputs; one of another part gives only its present value, since its
    // inputs belong to that part.
    const bool same = scope == own.id();
    if (same && !successorIsHole(param.id()))
        return Fw::eOk;
    std::string name;
    {
        DbRef<TsFwParamScope> s(own.id(), TsDb::kForWrite);
        if (!s.isOpen())
            return Fw::eGenericError;
        name = s->getNextName();
    }
    char text[64];
    if (!same)
        std::snprintf(text, sizeof text, "%f", value);
    DbRef<TsFwParam> made;
    if (TsFwParam::make(made, name, own, same ? expression : std::string(text)) != Fw::eOk)
        return Fw::eGenericError;
    if (same) {
        DbRef<TsFwParam> w(made.id(), TsDb::kForWrite);
        if (!w.isOpen())
            return Fw::eGenericError;
        // The new parameter needs the same inputs as the old one, so that its expression is worked
        // out again when they change. Links it already has are skipped, not made twice.
        for (int i = 0; i < inputs.length(); ++i)
            if (!w->hasPredecessor(inputs[i].id()) && w->connectDepNode(DbRef__TsFwDepNode(inputs[i].id())) != Fw::eOk)
                return Fw::eGenericError;
    }
    out = DbRef<TsFwParam>(made.id());
    return Fw::eOk;
}

} // namespace

bool TsFwHoleFeat::adoptThreadParams(TsMeAuditContext& context)
{
    TsMeDGrNodeTsMeDbRefArray inputs;
    // The hole's inputs are listed once, before any change; the loop compares each thread
    // parameter with this list.
    if (getPredecessors(nullptr, inputs) != TsMe::eOk)
        return false;
    DbRef<TsFwParamScope> own;
    {
        FwObjectRead<TsFwPart> part(partId());
        // A part that cannot be read is no failure: nothing is adopted, and the audit goes on to
        // the base class.
        if (!part)
            return true;
        own = part->paramScope();
    }
    for (DbRef<TsFwParam>* ref : {&mMajorDia, &mTapDepth}) {
        if (ref->isNull())
            continue;
        {
            FwObjectRead<TsFwParam> p(ref->id());
            // A parameter under another dependency manager, or one that cannot be read, is left as
            // it is and not reported.
            if (!p || p->depMgrId() != depMgrId())
                continue;
        }
        bool connected = false;
        for (int i = 0; i < inputs.length() && !connected; ++i)
            connected = inputs[i].id() == ref->id();
        if (connected)
            continue;
        // The error is counted before the repair and the fix only after it, so a repair that fails
        // shows as an error left open.
        context.errorsFound(1);
        context.report().report(std::string("Hole ") + objectId().handle().toString() +
                                ": a thread parameter it does not depend on; given one of its part");
        DbRef<TsFwParam> replacement;
        // The dependency is connected before the member changes. If either step fails, the hole
        // still names its old parameter, and audit() stops.
        if (replacementOf(*ref, own, replacement) != Fw::eOk ||
            connectDepNode(DbRef__TsFwDepNode(replacement.id())) != Fw::eOk)
            return false;
        *ref = replacement;
        context.errorsFixed(1);
    }
    return true;
}
