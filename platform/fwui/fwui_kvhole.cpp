/*
 * Cuts a drilled, counterbored or countersunk hole into the active part from answers given at the
 * command line. The command picks a work point, copies the document's last hole settings into a
 * working record, has the record filled by prompts, picks a termination face or plane when the
 * hole needs one, turns the size texts into part parameters and builds the feature from those.
 * Sizes travel as text, a number or an expression, and are evaluated to check them against limits.
 * The working record replaces the document's settings as the very last step, so a cancelled or
 * refused run leaves them as they were.
 */
#include "fwui_kvhole.h"
#include "fwui_input.h"

#include "app/FwCommandBracket.h"
#include "app/FwCommandHandlers.h"
#include "app/TrxApi.h"
#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "feature/TsFwPickNestedFeature.h"
#include "feature/hole/CIStdThreadCmd.h"
#include "feature/hole/TsFwHoleFeat.h"
#include "feature/hole/TsFwHoleInput.h"
#include "feature/work/TsFwDatumPlane.h"
#include "feature/work/TsFwDatumPoint.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <strings.h>

namespace {
constexpr const char* kCommand = "KVHOLE";
// Returned on cancel by the two functions that other commands call as well. The header promises
// this number to callers, so it must not change here alone.
constexpr int kCancelled = 5014;
// Lower limit for the lengths asked below, so zero and negative sizes are refused while still at
// the prompt.
constexpr double kMinLength = 0.0001;

using StdThreads = Klvx::StandardThreads::Standards;
using Klvx::StandardThreads::NomSize;

bool isYes(const std::string& a) { return strcasecmp(a.c_str(), "Yes") == 0; }

// The value of a record's text (a number or an expression of the part's
// parameters); NaN when it has none.
double valueOf(const CI_Str& text, const DbRef<TsFwParamScope>& scope)
{
    double v = 0;
    // A text that evaluates to infinity is treated like one that does not evaluate at all. Callers
    // have a single case to test for, NaN.
    if (TsFwParam::evaluate(v, text.str(), scope) == Fw::eOk && std::isfinite(v))
        return v;
    return std::numeric_limits<double>::quiet_NaN();
}

// A size asked with the record's text offered: Enter keeps the text when its value
// lies within the limits, a number typed replaces it. False on cancel.
bool askSize(const std::string& what, CI_Str& text, const DbRef<TsFwParamScope>& scope, double lo, double hi,
             const char* unit, double& value)
{
    const double now = valueOf(text, scope);
    // A text that has no value or lies outside the limits is left out of the prompt and cannot be
    // accepted by Enter. With limits 1 to 179, a stored angle of 200 is not shown, and Enter then
    // leads to the range message and the prompt again.
    const bool offered = std::isfinite(now) && now >= lo && now <= hi;
    const std::string prompt = "\n" + what + (offered ? " <" + text.str() + ">" : std::string()) + ": ";
    for (;;) {
        double typed = std::numeric_limits<double>::quiet_NaN();
        // NaN goes in as the default and the answer comes back in the same variable. A result that
        // is still NaN therefore means nothing was typed, which no real number could signal
        // without clashing with a valid answer.
        if (!fwui::askNumber(prompt.c_str(), lo, hi, 1.0, unit, typed, typed))
            return false;
        if (!std::isnan(typed)) {
            value = typed;
            text = TsFwParam::printNumber(typed);
            return true;
        }
        if (offered) {
            value = now;
            return true;
        }
        tsutPrintf("\nType a number from %g to %g%s.", lo, hi, unit);
    }
}

// Gives the keyword offered as the default, so the words must match those in the keyword list of
// askHoleSettings. A kind that is neither counterbore nor countersink reads as Drilled.
const char* kindName(int kind)
{
    return kind == TsFwHoleInput::kCounterbore   ? "Counterbore"
           : kind == TsFwHoleInput::kCountersink ? "Countersink"
                                                 : "Drilled";
}

// Plane and face terminations share the word Toface, because the prompt has one keyword for both.
// Which of the two it becomes is settled later by what the user picks.
const char* terminationName(int term)
{
    return term == TsFwHoleInput::kBlind ? "Blind" : term == TsFwHoleInput::kThrough ? "Through" : "Toface";
}

// The size of the standard whose id is the text (case ignored); null for none.
const NomSize* findSize(const Klvx::StandardThreads::Standard& standard, const std::string& id)
{
    for (auto it = standard.internal_begin(); it != standard.internal_end(); ++it)
        if (strcasecmp(it->id().c_str(), id.c_str()) == 0)
            return &*it;
    return nullptr;
}

// A thread from the tables: the standard and nominal size asked, the diameters,
// pitch, description and fit class filled (in the record's units). False on cancel.
bool askThread(TsFwHoleInput& record)
{
    CIStdThreadCmd::loadStandards(false);
    // The thread type left in the record decides the standard offered. When it names neither the
    // metric nor the English standard, as may be the case after an untapped hole, the record's
    // units decide: millimetres offer Metric, inches offer Inch.
    const bool wasMetric = std::string(record.tapThreadType().str()) == StdThreads::kMetric ||
                           (std::string(record.tapThreadType().str()) != StdThreads::kEnglish && record.mminput());
    const char* dflt = wasMetric ? "Metric" : "Inch";
    const std::string which = fwui::askKeyword(
        ("\nThread standard [Inch/Metric] <" + std::string(dflt) + ">: ").c_str(), "Inch Metric", dflt);
    if (which.empty())
        return false;
    const bool metric = strcasecmp(which.c_str(), "Metric") == 0;
    const Klvx::StandardThreads::Standard* standard =
        CIStdThreadCmd::findStandard(metric ? StdThreads::kMetric : StdThreads::kEnglish);
    if (standard == nullptr) {
        tsutPrintf("\nThe thread tables hold no %s standard.", metric ? "metric" : "inch");
        return false;
    }
    std::string offered = record.nominalsize().str();
    // The last size is offered again when the chosen standard has it. After a switch from metric
    // to inch a stored M10 is not found there, so 1/2 is offered instead.
    if (findSize(*standard, offered) == nullptr)
        offered = metric ? "M10" : "1/2";
    for (;;) {
        char text[133] = {};
        const std::string prompt = "\nNominal size <" + offered + ">: ";
        const int rc = tsedGetString(0, prompt.c_str(), text);
        if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
            return false;
        // Enter and an empty answer both stand for the offered size, which then goes through the
        // same table search as a typed one.
        const std::string id = rc == TSRT_NONE || text[0] == '\0' ? offered : std::string(text);
        const NomSize* size = findSize(*standard, id);
        if (size == nullptr) {
            tsutPrintf("\nNo size \"%s\" in the table \"%s\".", id.c_str(), standard->name().c_str());
            continue;
        }
        // The tables' lengths in the record's units.
        const double k = size->units() == NomSize::kMillimetre && !record.mminput() ? 1 / 25.4
                         : size->units() == NomSize::kInch && record.mminput()      ? 25.4
                                                                                    : 1.0;
        record.setTapped(1);
        record.setTapThreadType(standard->name());
        record.setNominalSize(size->id());
        record.setTapMajorDiameter(TsFwParam::printNumber(size->majorDia() * k));
        record.setTapDrillDiameter(TsFwParam::printNumber(size->tapDrillDia() * k));
        // The tap drill diameter also becomes the hole's own diameter. This is why askHoleSettings
        // does not ask a diameter for a tapped hole.
        record.setDiameter(TsFwParam::printNumber(size->tapDrillDia() * k));
        // A size without a series holds its pitch as a length and needs the unit factor alone. A
        // size with a series holds threads per inch, so the pitch is the reciprocal: 13 gives 1 /
        // 13 = 0.0769 in an inch record and 25.4 / 13 = 1.954 in a millimetre record.
        record.setTapPitch(size->series().empty() ? size->pitch() * k
                                                  : 1.0 / size->pitch() * (record.mminput() ? 25.4 : 1));
        record.setTapDescription(size->callout());
        record.setTapFitClass(size->fitclass());
        tsutPrintf("\nThread %s %s %s: major diameter %s, tap drill %s.", size->id().c_str(), size->callout().c_str(),
                   size->fitclass().c_str(), record.tapMajorDiameter(false).str().c_str(),
                   record.tapDrillDiameter(false).str().c_str());
        return true;
    }
}

// The work point the hole stands on: a sketched work point, or a work point of a
// work plane and that plane. False with why (empty on cancel).
bool pickPlacement(const DbRef<TsFwPart>& part, DbRef<TsFwWorkPointSketch>& sketched, DbRef<TsFwDatumPoint>& point,
                   DbRef<TsFwDatumPlane>& plane, std::string& why)
{
    TsFwPickNestedFeature picker(1, 1, 1);
    const Fw::Status st = picker.pickFeature("\nSelect a work point: ");
    // Cancel and no input leave why empty, and the caller takes that as a cancel rather than a
    // refusal. Other failures must therefore fill why before returning false.
    if (st == Fw::eCancelled || st == Fw::eNoInput)
        return false;
    DbRef<TsFwFeature> f(picker.pickedFeature().id(), TsDb::kForRead);
    // The pick may land on a feature of another part in the drawing, so the owner is compared with
    // the active part as well as the status.
    if (st != Fw::eOk || !f.isOpen() || f->partId() != part.id()) {
        why = "no work point of the active part selected";
        return false;
    }
    if (TsFwWorkPointSketch::cast(f.get()) != nullptr) {
        sketched = DbRef<TsFwWorkPointSketch>(f.id());
        return true;
    }
    if (TsFwDatumPoint::cast(f.get()) == nullptr) {
        why = "the selection is no work point";
        return false;
    }
    point = DbRef<TsFwDatumPoint>(f.id());
    // Closes the picked point before the next prompt, so it is not held open while the user
    // selects the plane.
    f.release();
    TsFwPickNestedFeature planes(1, 1, 1);
    const Fw::Status pst = planes.pickFeature("\nSelect the work plane the hole stands on: ");
    if (pst == Fw::eCancelled || pst == Fw::eNoInput)
        return false;
    DbRef<TsFwFeature> p(planes.pickedFeature().id(), TsDb::kForRead);
    // The plane must belong to the same part as the point; both are handed to one feature owned by
    // that part.
    if (pst != Fw::eOk || !p.isOpen() || TsFwDatumPlane::cast(p.get()) == nullptr || p->partId() != part.id()) {
        why = "the selection is no work plane of the active part";
        return false;
    }
    plane = DbRef<TsFwDatumPlane>(p.id());
    return true;
}

// A part parameter holding the text (in the drawing's units) under the scope's next name.
DbRef<TsFwParam> makeParam(const DbRef<TsFwParamScope>& scope, const CI_Str& text, std::string& names, const char* what)
{
    std::string name;
    {
        // The scope is open for writing in this inner block and closed when the block ends, before
        // TsFwParam::make is given the same scope.
        DbRef<TsFwParamScope> s(scope.id(), TsDb::kForWrite);
        if (!s.isOpen())
            return DbRef<TsFwParam>();
        name = s->getNextName();
    }
    DbRef<TsFwParam> made;
    if (TsFwParam::make(made, name, scope, text.str()) != Fw::eOk)
        return DbRef<TsFwParam>();
    names += std::string(names.empty() ? "" : ", ") + what + " " + name + " = " + text.str();
    return made;
}

// KVHOLE: a hole of the active part on a work point, its sizes asked, each made a
// part parameter, the model updated; one that cannot be computed is undone.
void cmdKvHole()
{
    const DbRef<TsFwPart> part = fwui::beginOnActivePart(kCommand);
    if (part.isNull())
        return;
    auto fail = [](const std::string& why) { fwui::endRefused(kCommand, why); };
    auto cancel = [] { fwui::endCancelled(kCommand); };
    if (!fwui::partHasBody(part))
        return fail("the part has no solid to cut a hole in");
    DbRef<TsFwParamScope> scope;
    {
        DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        scope = p->paramScope();
    }
    DbRef<TsFwWorkPointSketch> sketched;
    DbRef<TsFwDatumPoint> point;
    DbRef<TsFwDatumPlane> onPlane;
    std::string why;
    if (!pickPlacement(part, sketched, point, onPlane, why))
        return why.empty() ? cancel() : fail(why);

    // The settings of the last hole of this document are offered again.
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    TsFwHoleInput fallback;
    // A reference to the document's stored settings, or to the local fallback when the document
    // has no info object. In the second case the assignment at the end writes to a local, and
    // nothing is remembered.
    TsFwHoleInput& last = info != nullptr ? info->holeinput() : fallback;
    // The prompts write each answer as it is given, so they work on a copy. A cancel halfway
    // through must not leave the stored settings half changed.
    TsFwHoleInput record(last);
    if (askHoleSettings(record, scope) != 0)
        return cancel();
    FACE* termFace = nullptr;
    DbRef<TsFwDatumPlane> termPlane;
    if (record.termType() == TsFwHoleInput::kToPlane || record.termType() == TsFwHoleInput::kToFace) {
        Klvx::Fw::HoleTerminationPick* picked = nullptr;
        const int st = pickHoleTerminationAtCommandLine(record, picked);
        // The picker hands over ownership of its result. Wrapping it before the status is looked
        // at frees it on each of the returns below.
        std::unique_ptr<Klvx::Fw::HoleTerminationPick> owner(picked);
        if (st == kCancelled)
            return cancel();
        if (st != 0 || picked == nullptr)
            return fail("no termination face or work plane of the active part selected");
        termFace = picked->face;
        termPlane = DbRef<TsFwDatumPlane>(picked->plane);
        // The record can say plane while the user picked a face, because the Toface keyword keeps
        // the earlier choice. The termination is set again from the pick, so type and picked
        // entity agree when the feature is built.
        record.setTermination(termFace != nullptr ? TsFwHoleInput::kToFace : TsFwHoleInput::kToPlane);
    }

    // Every size becomes a part parameter, in the drawing's units.
    std::string names;
    TsFwHoleFeat::Sizes sizes;
    // The six basic sizes are made for every hole, whatever its kind. A plain drilled hole gets
    // counter sizes from the record's texts too, and the check below refuses the command when one
    // of the six is missing.
    sizes.holeDia = makeParam(scope, record.diameter(true), names, "diameter");
    sizes.holeDepth = makeParam(scope, record.depth(true), names, "depth");
    sizes.drillPointAngle = makeParam(scope, record.ptangle(), names, "point angle");
    sizes.ctDia = makeParam(scope, record.cntrdiameter(true), names, "counter diameter");
    sizes.ctDepth = makeParam(scope, record.cntrdepth(true), names, "counter depth");
    sizes.ctAngle = makeParam(scope, record.cntrangle(), names, "counter angle");
    if (record.tapped() != 0) {
        sizes.majorDia = makeParam(scope, record.tapMajorDiameter(true), names, "thread major diameter");
        sizes.tapDrillDia = makeParam(scope, record.tapDrillDiameter(true), names, "tap drill diameter");
        sizes.tapDepth = makeParam(scope, record.tapDepth(true), names, "tap depth");
    }
    if (sizes.holeDia.isNull() || sizes.holeDepth.isNull() || sizes.drillPointAngle.isNull() || sizes.ctDia.isNull() ||
        sizes.ctDepth.isNull() || sizes.ctAngle.isNull())
        return fail("the hole's parameters could not be made");
    const auto type = static_cast<TsFwHoleFeat::HoleType>(record.operType());
    const int term = record.termType();
    const int tapFull = record.tapFullDepth() ? 1 : 0;
    const DbRef__TsFwPart owner(part.id());
    TsFwHoleFeat* hole = nullptr;
    // The sketched point is given without a plane, the other kind with the plane picked for it.
    // Exactly one of the two forms was filled by pickPlacement.
    if (!sketched.isNull())
        hole = new TsFwHoleFeat(owner, type, term, sketched, 0, sizes, termFace, termPlane, record.tapped(), tapFull);
    else
        hole = new TsFwHoleFeat(owner, type, term, onPlane, point, 0, sizes, termFace, termPlane, record.tapped(),
                                tapFull);
    const TsDbObjectId id = fwui::addToDrawing(hole);
    if (id.isNull())
        return fail("the hole could not be made");
    {
        // The hole is open for writing inside this block only. It closes at the end of the block,
        // ahead of the model update that computes it.
        DbRef<TsFwHoleFeat> made(id, TsDb::kForWrite);
        if (!made.isOpen())
            return fail("the hole could not be made");
        // The hole goes into the material: away from the side of the placement plane
        // the part's body lies on.
        plane placement;
        position at;
        if (!made->getPlacementPlane(placement) || !made->getPosition(at))
            return fail("the work point gives no placement");
        DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        // Without a body the box stays empty and the direction test is skipped, so the hole keeps
        // the direction it was made with.
        const box b = p.isOpen() && p->getBody() != nullptr ? get_body_box(p->getBody()) : box();
        p.release();
        if (!b.empty()) {
            const position mid = b.low() + (b.high() - b.low()) / 2;
            // The sign tells on which side of the placement plane the middle of the body's box
            // lies. For a box from (0,0,0) to (10,10,4) the middle is (5,5,2); with the point at
            // (5,5,4) and normal (0,0,1) the product is -2 and the bit is set. A middle exactly in
            // the plane gives 0 and leaves it clear.
            made->setReverseBit((mid - at) % placement.normal < 0);
        }
        made->setUnits(record.mminput() ? TsFwHoleFeat::kMillimetre : TsFwHoleFeat::kInch);
        if (record.tapped() != 0) {
            made->setNominalSize(record.nominalsize().str());
            made->setDescription(record.tapDescription().str());
            made->setFitClass(record.tapFitClass().str());
            made->setThreadType(record.tapThreadType().str());
            made->setPitch(record.tapPitch());
            made->setDisplayThreads(record.tapShowThreads() != 0);
        }
    }
    // A failed update undoes the command itself, so this path reports the refusal and returns
    // without going through fail or FwCommandBracket::end.
    if (!updateAllOrUndoCommand()) {
        fwui::tellRefused(kCommand, "the hole could not be computed; nothing is made");
        return;
    }
    FwCommandBracket::end();
    tsutPrintf("\nHole made: %s.", names.c_str());
    if (record.tapped() != 0) {
        // Opened again by id after the update, since the earlier reference was closed before the
        // hole was computed.
        DbRef<TsFwHoleFeat> made(id, TsDb::kForRead);
        if (made.isOpen())
            tsutPrintf("\nThread lines: %d.", made->threadLineEntities());
    }
    // Reached only when the hole was made, so the next run offers the settings of a hole that
    // worked.
    last = record;
}
} // namespace

// Answers are written into the record one by one, so after a cancel it holds a mix of old and new;
// pass a copy if the old settings matter. The order counts: the thread comes before the diameter
// because it supplies one, and the diameter before the counter sizes because those are compared
// with it.
int askHoleSettings(TsFwHoleInput& record, const DbRef<TsFwParamScope>& scope)
{
    const std::string kind = fwui::askKeyword(
        ("\nHole kind [Drilled/Counterbore/Countersink] <" + std::string(kindName(record.operType())) + ">: ").c_str(),
        "Drilled Counterbore Countersink", kindName(record.operType()));
    if (kind.empty())
        return kCancelled;
    const int type = strcasecmp(kind.c_str(), "Counterbore") == 0   ? TsFwHoleInput::kCounterbore
                     : strcasecmp(kind.c_str(), "Countersink") == 0 ? TsFwHoleInput::kCountersink
                                                                    : TsFwHoleInput::kDrilled;
    record.setOperation(type);
    const char* lastTerm = terminationName(record.termType());
    const std::string term =
        fwui::askKeyword(("\nTermination [Blind/Through/Toface] <" + std::string(lastTerm) + ">: ").c_str(),
                         "Blind Through Toface", lastTerm);
    if (term.empty())
        return kCancelled;
    // Toface keeps a plane termination when the record already had one and otherwise means a face.
    // A record that ended at a plane and is answered with Enter thus still ends at a plane.
    const int termination = strcasecmp(term.c_str(), "Blind") == 0         ? TsFwHoleInput::kBlind
                            : strcasecmp(term.c_str(), "Through") == 0     ? TsFwHoleInput::kThrough
                            : record.termType() == TsFwHoleInput::kToPlane ? TsFwHoleInput::kToPlane
                                                                           : TsFwHoleInput::kToFace;
    record.setTermination(termination);
    const char* wasTapped = record.tapped() != 0 ? "Yes" : "No";
    const std::string tapped =
        fwui::askKeyword(("\nTapped [Yes/No] <" + std::string(wasTapped) + ">: ").c_str(), "Yes No", wasTapped);
    if (tapped.empty())
        return kCancelled;
    record.setTapped(isYes(tapped) ? 1 : 0);
    // A thread that cannot be settled, including a standard the tables lack, ends the prompts in
    // the same way as a cancel.
    if (record.tapped() != 0 && !askThread(record))
        return kCancelled;
    // Replaces a standard's name left over from an earlier tapped hole, which would otherwise stay
    // in the record of a hole without thread.
    if (record.tapped() == 0)
        record.setTapThreadType(TsFwAppl::getMessage(3861));

    CI_Str text;
    double dia = 0;
    if (record.tapped() == 0) {
        text = record.diameter(false);
        if (!askSize("Hole diameter", text, scope, TsFwHoleFeat::kMinDiameter, TsFwHoleFeat::kMaxDiameter, "", dia))
            return kCancelled;
        record.setDiameter(text);
    } else {
        // The tap drill diameter set by askThread, needed here for the comparison with the counter
        // diameter. It is NaN when the text has no value.
        dia = valueOf(record.diameter(false), scope);
    }
    if (type == TsFwHoleInput::kCounterbore || type == TsFwHoleInput::kCountersink) {
        const bool bore = type == TsFwHoleInput::kCounterbore;
        // A refused answer is not offered again: the text offered stays the record's.
        for (;;) {
            text = record.cntrdiameter(false);
            double ct = 0;
            if (!askSize(bore ? "Counterbore diameter" : "Countersink diameter", text, scope, kMinLength,
                         TsFwHoleFeat::kMaxLength, "", ct))
                return kCancelled;
            // Equal diameters count as too small: with a hole of 10, a counter diameter of 10
            // fails and 18 passes. Written as a negated comparison, it also accepts the size when
            // the hole's diameter is NaN and there is nothing to compare with.
            if (!(ct <= dia)) {
                record.setCntrdiameter(text);
                break;
            }
            // A countersink that is too small is accepted with a notice, where a counterbore is
            // asked again. The angle is still asked afterwards.
            if (!bore) {
                record.setCntrdiameter(text);
                tsutPrintf("\nThe countersink diameter is not larger than the hole's: the hole has no countersink.");
                break;
            }
            tsutPrintf("\nThe counterbore diameter must be larger than the hole diameter (%s).",
                       TsFwParam::printNumber(dia).c_str());
        }
        if (bore) {
            text = record.cntrdepth(false);
            double d = 0;
            if (!askSize("Counterbore depth", text, scope, kMinLength, TsFwHoleFeat::kMaxLength, "", d))
                return kCancelled;
            record.setCntrdepth(text);
        } else {
            text = record.cntrangle();
            double a = 0;
            if (!askSize("Countersink included angle in degrees", text, scope, 1, 179, " degrees", a))
                return kCancelled;
            record.setCntrangle(text);
        }
    }
    // For other terminations the depth is not asked and the record keeps its earlier text, which
    // KVHOLE still turns into a parameter.
    if (termination == TsFwHoleInput::kBlind) {
        text = record.depth(false);
        double d = 0;
        if (!askSize("Depth", text, scope, kMinLength, TsFwHoleFeat::kMaxLength, "", d))
            return kCancelled;
        record.setDepth(text);
    }
    // A through hole has no bottom, so the point angle is asked for the blind and the face or
    // plane terminations.
    if (termination != TsFwHoleInput::kThrough) {
        text = record.ptangle();
        double a = 0;
        if (!askSize("Drill point angle in degrees (180: flat bottom)", text, scope, 1, 180, " degrees", a))
            return kCancelled;
        record.setPtangle(text);
    }
    if (record.tapped() != 0) {
        // A thread in a through hole is set to run its full length without asking, which also
        // clears a partial depth chosen for an earlier hole.
        if (termination == TsFwHoleInput::kThrough) {
            record.setFullDepth(true);
        } else {
            const std::string full = record.tapFullDepth() ? "Full" : "Depth";
            const std::string how =
                fwui::askKeyword(("\nThread [Full/Depth] <" + full + ">: ").c_str(), "Full Depth", full.c_str());
            if (how.empty())
                return kCancelled;
            record.setFullDepth(strcasecmp(how.c_str(), "Full") == 0);
            if (!record.tapFullDepth()) {
                text = record.tapDepth(false);
                double d = 0;
                if (!askSize("Tap depth", text, scope, kMinLength, TsFwHoleFeat::kMaxLength, "", d))
                    return kCancelled;
                record.setTapDepth(text);
            }
        }
    }
    return 0;
}

// On success the caller owns the result and must delete it; on the other returns it is null. One
// of face and plane is filled, according to the keyword answered. The record is not consulted, so
// the caller has to bring its termination type in line with the pick.
int pickHoleTerminationAtCommandLine(TsFwHoleInput&, Klvx::Fw::HoleTerminationPick*& result)
{
    result = nullptr;
    const DbRef<TsFwPart> part = fwui::activePart();
    if (part.isNull())
        return 5031;
    const std::string at = fwui::askKeyword("\nTerminate at [Face/Plane] <Face>: ", "Face Plane", "Face");
    if (at.empty())
        return kCancelled;
    // Held by a unique pointer until the end, so the returns in between free it and hand nothing
    // to the caller.
    auto pick = std::make_unique<Klvx::Fw::HoleTerminationPick>();
    if (strcasecmp(at.c_str(), "Face") == 0) {
        FACE* face = nullptr;
        // The face picker reports cancel through the text "cancelled", and an empty text means
        // success. Other texts are reasons, which are dropped here in favour of 5031.
        if (const std::string why = fwui::pickPartFace(part, "termination", face); !why.empty())
            return why == "cancelled" ? kCancelled : 5031;
        pick->face = face;
    } else {
        TsFwPickNestedFeature planes(1, 1, 1);
        const Fw::Status st = planes.pickFeature("\nSelect the work plane the hole ends at: ");
        if (st == Fw::eCancelled || st == Fw::eNoInput)
            return kCancelled;
        DbRef<TsFwFeature> p(planes.pickedFeature().id(), TsDb::kForRead);
        if (st != Fw::eOk || !p.isOpen() || TsFwDatumPlane::cast(p.get()) == nullptr || p->partId() != part.id())
            return 5031;
        pick->plane = p.id();
    }
    result = pick.release();
    return 0;
}

void registerKvHole(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVHOLE", "KVHOLE", TsRx::kModal, &cmdKvHole);
}
