/*
 * Asks at the command line for what a rectangular or polar feature array needs and makes the array
 * on the active part. cmdKvArray gathers the features, then the plane or the centre, then has
 * askRectangular or askPolar fill an input record, and hands all of it to the matching make. Both
 * askers collect checked texts first and pass them to the record through a short-lived CI_Command.
 * The two edit functions at the end use the same askers, so a changed prompt or check shows in
 * both uses. The records in the document's static data supply the defaults offered.
 */
#include "fwui_kvarray.h"
#include "fwui_input.h"
#include "fwui_kvpattern.h"

#include "app/FwCommandBracket.h"
#include "app/FwCommandHandlers.h"
#include "app/TsFwDocInfo.h"
#include "feature/TsFwPickNestedFeature.h"
#include "feature/pattern/TsFwFeatureArray.h"
#include "feature/pattern/TsFwPolarFeatArray.h"
#include "feature/pattern/TsFwRectangularFeatArray.h"
#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/pattern/TsFwInstanceSchedule.h"
#include "part/FwArrayInput.h"
#include "part/TsFwStaticData.h"
#include "part/TsFwPart.h"
#include "feature/TsFwSketchFeat.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <qit/CI_Command.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <string>
#include <strings.h>

namespace {
constexpr const char* kCommand = "KVARRAY";
// Spacings of an array are lengths along the plane's axes.
constexpr double kMaxSpacing = 1.0e6;

// Case is ignored, so an answer of "polar" matches "Polar".
bool is(const std::string& answer, const char* word) { return strcasecmp(answer.c_str(), word) == 0; }

// Answers an empty string for a good value and the reason for a bad one, the form askExpression
// takes its checks in.
std::string arraySpacingCheck(double v)
{
    // 1000000 itself passes and 0 does not; infinity and NaN are turned away as well.
    if (!std::isfinite(v) || !(v > 0.0) || v > kMaxSpacing)
        return "The spacing must be a number greater than 0 and at most 1000000.";
    return "";
}

// A count from 1 to 65535 that keeps `keep` (the highest row, column or
// instance something stands on).
fwui::Check countKeeping(int keep)
{
    // keep is captured by value, so the check stays usable after this function has returned.
    return [keep](double v) {
        std::string why = fwui::countCheck(v);
        // The count is cut to a whole number before the comparison: with keep at 3, a typed 3.9
        // counts as 3 and is refused, while 4 passes. The range check comes first, so its reason
        // is the one told when both would apply.
        if (why.empty() && std::trunc(v) <= keep)
            why = "The count must stay above " + std::to_string(keep) + ": later features stand on that instance.";
        return why;
    };
}

// The document's input records; null without a document.
TsFwStaticData* documentData()
{
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    return info != nullptr ? &info->staticData() : nullptr;
}

// A value field holding the answer, for the record to read.
struct Field {
    // The command is given the address of this member, so a Field must stay where it is, uncopied,
    // until UpdateValues has run.
    CI_Real real;
    Field(CI_Command& command, const char* name, const std::string& text) : real("", name, text.c_str())
    {
        command.add(&real);
    }
};

// The counts and spacings, each checked; the record takes them through the
// command's value fields. False on a cancel.
bool askRectangular(FwRectArrayInput& input)
{
    std::string rows, columns, rowSpacing, columnSpacing;
    // The present texts are offered as defaults in the form the record holds them, so an
    // expression is shown as such and not as its number.
    const std::string r = input.numRows.str(), c = input.numColumns.str();
    const std::string rs = input.rowSpacing.str(), cs = input.columnSpacing.str();
    // The || chain stops at the first cancelled question, and nothing has been written to the
    // input by then: the answers are still in local strings.
    if (!fwui::askExpression("\nNumber of rows <" + r + ">: ", r, countKeeping(input.minRows), rows) ||
        !fwui::askExpression("\nNumber of columns <" + c + ">: ", c, countKeeping(input.minColumns), columns) ||
        !fwui::askExpression("\nRow spacing <" + rs + ">: ", rs, arraySpacingCheck, rowSpacing) ||
        !fwui::askExpression("\nColumn spacing <" + cs + ">: ", cs, arraySpacingCheck, columnSpacing))
        return false;
    CI_Command command(kCommand, CI_Bitfield());
    // Each text is tied to its record value by the field name alone, not by position, so the order
    // here may differ from the order of the questions.
    Field f1(command, FwRectArrayInput::kRowsField, rows), f2(command, FwRectArrayInput::kRowSpacingField, rowSpacing),
        f3(command, FwRectArrayInput::kColumnsField, columns),
        f4(command, FwRectArrayInput::kColumnSpacingField, columnSpacing);
    input.command = &command;
    input.UpdateValues();
    // The command is a local object, so the pointer is cleared before it goes out of scope;
    // otherwise the input would carry a dangling pointer into later copies.
    input.command = nullptr;
    return true;
}

// The count, and the angle unless the instances fill a full circle. False on a cancel.
bool askPolar(FwPolarArrayInput& input, bool askKind)
{
    std::string count;
    const std::string n = input.numInstances.str();
    if (!fwui::askExpression("\nNumber of instances <" + n + ">: ", n, countKeeping(input.minInstances), count))
        return false;
    // The kind is a number here: 1 is the total angle, 2 the full circle and 3 the step between
    // instances.
    int kind = input.angleKind;
    if (askKind) {
        const char* now = kind == 1 ? "Total" : kind == 3 ? "Step" : "Full";
        const std::string prompt = std::string("\nAngle [Step/Total/Full] <") + now + ">: ";
        const std::string answer = fwui::askKeyword(prompt.c_str(), "Step Total Full", now);
        if (answer.empty())
            return false;
        kind = is(answer, "Step") ? 3 : is(answer, "Total") ? 1 : 2;
    }
    // For a full circle the angle is not asked, and the text the input already holds goes back
    // through the angle field unchanged.
    std::string angle = input.instanceSpacing.str();
    if (kind != 2) {
        const std::string a = angle;
        // Adds one rule to the common angle check: 0 is refused, since it would lay all instances
        // on top of each other.
        const fwui::Check check = [](double v) {
            std::string why = fwui::angleCheck(v);
            return why.empty() && v == 0.0 ? std::string("The angle must not be 0.") : why;
        };
        if (!fwui::askExpression("\nAngle in degrees <" + a + ">: ", a, check, angle))
            return false;
    }
    if (TsFwStaticData* data = documentData())
        data->xPolarArrayInput().angleKind = kind;
    CI_Command command(kCommand, CI_Bitfield());
    Field f1(command, FwPolarArrayInput::kCountField, count), f2(command, FwPolarArrayInput::kAngleField, angle);
    input.command = &command;
    input.UpdateValues();
    input.command = nullptr;
    return true;
}

// Turns the numbers 1, 2 and 3 used by askPolar into the feature's own enumeration; a number other
// than 1 or 2 counts as a step angle. editPolarArrayAtCommandLine maps the other way, so the two
// must change together.
TsFwPolarFeatArray::PolarAngleType angleTypeOf(int kind)
{
    return kind == 1 ? TsFwPolarFeatArray::kWholeAngle
           : kind == 2 ? TsFwPolarFeatArray::kFullCircle
                       : TsFwPolarFeatArray::kStepAngle;
}

// A feature of the part picked over the model or by a curve of the sketch it
// was made from; Enter answers null with entered set. False on a cancel.
bool pickFeature(const DbRef<TsFwPart>& part, const char* prompt, TsDbObjectId& out, bool& entered)
{
    entered = false;
    out = TsDbObjectId();
    // An answer given as an object goes through the sketch picker and is then traced to the
    // feature made from that sketch; other answers go to the nested feature picker below.
    if (fwui::nextAnswerIsObject()) {
        bool cancelled = false;
        const TsDbObjectId sketch = fwui::pickSketchOrEnter(part, prompt, entered, &cancelled);
        if (cancelled)
            return false;
        out = sketch.isNull() ? sketch : fwui::featureMadeFrom(part.id(), sketch);
        // When the lookup gives back the sketch itself there is no feature to use, so the result
        // is made null and the sketch does not slip into the array.
        if (out == sketch)
            out = TsDbObjectId();
        return true;
    }
    TsFwPickNestedFeature picker(1, 1, 1);
    const Fw::Status st = picker.pickFeature(prompt);
    // Enter is told apart from a miss here, because pickGroup ends the selection on the first and
    // repeats the question on the second.
    if (st == Fw::eNoInput) {
        entered = true;
        return true;
    }
    if (st == Fw::eCancelled)
        return false;
    if (st == Fw::eOk)
        out = picker.pickedFeature().id();
    return true;
}

// The base feature, then the features taken with it until Enter; what cannot
// be arrayed is told with the reason and asked again. False on a cancel.
bool pickGroup(const DbRef<TsFwPart>& part, TsFwFeatureTsMeDbRefArray& group)
{
    for (;;) {
        const char* prompt = group.length() == 0 ? "\nSelect the feature to array: "
                                                 : "\nSelect a feature to take into the array <done>: ";
        TsDbObjectId picked;
        bool entered = false;
        if (!pickFeature(part, prompt, picked, entered))
            return false;
        // Enter ends the selection only once something is in the group. On an empty group it falls
        // through to the null test below and the question comes again.
        if (entered && group.length() > 0)
            return true;
        if (picked.isNull()) {
            tsutPrintf("\nThat gives no feature of the active part.");
            continue;
        }
        // Tested before whyNotArrayable, so a repeated pick gets its own message and no feature
        // enters the group twice.
        if (group.contains(picked)) {
            tsutPrintf("\nThat feature is already in the array.");
            continue;
        }
        if (const std::string why = TsFwFeatureArray::whyNotArrayable(picked, part.id()); !why.empty()) {
            tsutPrintf("\nThat feature cannot be arrayed: %s.", why.c_str());
            continue;
        }
        group.append(DbRef__TsFwFeature(picked));
    }
}

// The plane of the rows and columns: that of a sketch picked by one of its
// curves, or with Enter that of the base feature's sketch. Null with why.
TsDbObjectId askPlane(const DbRef<TsFwPart>& part, const TsDbObjectId& base, std::string& why)
{
    bool cancelled = false, entered = false;
    const TsDbObjectId sketchId = fwui::pickSketchOrEnter(
        part, "\nSelect a curve of the sketch whose plane holds the rows and columns <base feature's sketch>: ",
        entered, &cancelled);
    if (cancelled) {
        why = "cancelled";
        return TsDbObjectId();
    }
    // Enter takes the plane of the base feature's sketch. Otherwise the picked object is opened
    // for reading inside the lambda, which closes it again on return, and a pick that is no sketch
    // gives a null plane.
    const TsDbObjectId plane = entered ? fwui::featureSketchPlane(base) : [&] {
        DbRef<TsFwFeature> s(sketchId, TsDb::kForRead);
        const auto* sketch = s.isOpen() ? TsFwSketchFeat::cast(s.get()) : nullptr;
        return sketch != nullptr ? sketch->sketchPlane() : TsDbObjectId();
    }();
    if (plane.isNull())
        why = entered ? "the base feature has no sketch plane" : "the pick is no sketch of the active part";
    return plane;
}

// A sketched work point (and, when axes are taken, a work axis) of the part
// picked; asked again until one is. False on a cancel.
bool askWorkFeature(const char* prompt, bool axes, TsDbObjectId& out, bool& isAxis)
{
    for (;;) {
        TsFwPickNestedFeature picker(1, 1, 1);
        const Fw::Status st = picker.pickFeature(prompt);
        if (st == Fw::eCancelled || st == Fw::eNoInput)
            return false;
        // A miss leaves a null id; the reference then does not open, both casts are skipped and
        // the hint is printed before the next round.
        const TsDbObjectId id = st == Fw::eOk ? picker.pickedFeature().id() : TsDbObjectId();
        DbRef<TsFwFeature> f(id, TsDb::kForRead);
        if (f.isOpen() && TsFwWorkPointSketch::cast(f.get()) != nullptr) {
            out = id;
            isAxis = false;
            return true;
        }
        // A work axis is taken only when the caller allows it; the reference point of a translated
        // polar array, for one, has to be a work point.
        if (axes && f.isOpen() && TsFwDatumAxis::cast(f.get()) != nullptr) {
            out = id;
            isAxis = true;
            return true;
        }
        tsutPrintf(axes ? "\nPick a sketched work point or a work axis of the active part."
                        : "\nPick a sketched work point of the active part.");
    }
}

// Whether so many instances are wanted: above the limit the user is asked
// (No by default). Empty answer: cancelled.
std::string confirmCount(long long n)
{
    if (n <= fwui::kConfirmAbove)
        return "Yes";
    // The 10000 is written out in this text and in the two refusals of cmdKvArray, so a change of
    // fwui::kConfirmAbove has to be carried over to them.
    const std::string prompt = "\nThe array has " + std::to_string(n) +
                               " instances, more than the 10000 above which it is asked. Make it? [Yes/No] <No>: ";
    return fwui::askKeyword(prompt.c_str(), "Yes No", "No");
}

// The whole part of a count text as the record holds it (0 when it gives none).
long long countOf(const CI_Str& text)
{
    double v = 0.0;
    // A text worth 12.7 counts as 12. A text that cannot be evaluated, or is worth less than 1,
    // gives 0, and then no confirmation is asked.
    return TsFwInstanceSchedule::evaluateText(text.str(), v) == Fw::eOk && v >= 1.0 ? static_cast<long long>(v) : 0;
}

// KVARRAY: features of the active part repeated as a rectangular or a polar
// feature array; each instance computes its copies of them again.
void cmdKvArray()
{
    const DbRef<TsFwPart> part = fwui::beginOnActivePart(kCommand);
    if (part.isNull())
        return;
    auto fail = [](const std::string& why) { fwui::endRefused(kCommand, why); };
    auto cancel = [] { fwui::endCancelled(kCommand); };
    TsFwStaticData* data = documentData();
    if (data == nullptr)
        return fail("no document");
    TsFwFeatureTsMeDbRefArray group;
    if (!pickGroup(part, group))
        return cancel();
    // The first feature picked is the base: its sketch plane is the default plane of a rectangular
    // array and the fixed plane of a polar one.
    const TsDbObjectId base = group[0].id();
    const std::string kind =
        fwui::askKeyword("\nArray kind [Rectangular/Polar] <Rectangular>: ", "Rectangular Polar", "Rectangular");
    if (kind.empty())
        return cancel();
    TsDbObjectId made;
    Fw::Status st = Fw::eOk;
    if (is(kind, "Rectangular")) {
        std::string why;
        const TsDbObjectId plane = askPlane(part, base, why);
        if (why == "cancelled")
            return cancel();
        if (plane.isNull())
            return fail(why);
        // The answers go into a copy, so a cancelled dialogue does not leave half of the new
        // counts and spacings as defaults.
        FwRectArrayInput input = data->xRectArrayInput();
        // Nothing can stand on the instances of an array not yet made, so the minimums are cleared
        // and only the common count check remains.
        input.minRows = input.minColumns = 0;
        if (!askRectangular(input))
            return cancel();
        // The product is taken in long long: 65535 rows by 65535 columns is 4294836225, which does
        // not fit a 32-bit int.
        const std::string sure = confirmCount(countOf(input.numRows) * countOf(input.numColumns));
        if (sure.empty())
            return cancel();
        if (!is(sure, "Yes"))
            return fail("not made: more than 10000 instances");
        st = TsFwRectangularFeatArray::make(DbRef__TsFwPart(part.id()), group, DbRef<TsFwDatumOrientedPlane>(plane),
                                            input, made);
        if (st == Fw::eOk) {
            // Once make has succeeded the values become the defaults of the next array, and the
            // Valid members are set to the same texts.
            FwRectArrayInput& kept = data->xRectArrayInput();
            kept = input;
            kept.numRowsValid = input.numRows;
            kept.rowSpacingValid = input.rowSpacing;
            kept.numColumnsValid = input.numColumns;
            kept.columnSpacingValid = input.columnSpacing;
        }
    } else {
        TsFwPolarFeatArray::Placement at;
        // No plane is asked for a polar array; without a sketch plane on the base feature the
        // command stops before the centre is asked.
        at.plane = DbRef<TsFwDatumOrientedPlane>(fwui::featureSketchPlane(base));
        if (at.plane.isNull())
            return fail("the base feature has no sketch plane");
        TsDbObjectId centre;
        bool isAxis = false;
        if (!askWorkFeature("\nSelect the centre (a sketched work point or a work axis): ", true, centre, isAxis))
            return cancel();
        // Either the axis or the centre point is filled in, following what was picked; the other
        // stays as Placement was constructed.
        if (isAxis)
            at.axis = DbRef<TsFwDatumAxis>(centre);
        else
            at.centre = DbRef<TsFwWorkPointSketch>(centre);
        FwPolarArrayInput input = data->xPolarArrayInput();
        input.minInstances = 0;
        if (!askPolar(input, true))
            return cancel();
        at.angleType = angleTypeOf(input.angleKind);
        const std::string how =
            fwui::askKeyword("\nInstances [Rotate/Translate] <Rotate>: ", "Rotate Translate", "Rotate");
        if (how.empty())
            return cancel();
        at.rotate = !is(how, "Translate");
        // Only translated instances need a point to follow around the centre, so the question is
        // left out for rotated ones.
        if (!at.rotate) {
            TsDbObjectId reference;
            bool unused = false;
            if (!askWorkFeature("\nSelect the sketched work point the instances follow: ", false, reference, unused))
                return cancel();
            at.reference = DbRef<TsFwWorkPointSketch>(reference);
        }
        const std::string sure = confirmCount(countOf(input.numInstances));
        if (sure.empty())
            return cancel();
        if (!is(sure, "Yes"))
            return fail("not made: more than 10000 instances");
        st = TsFwPolarFeatArray::make(DbRef__TsFwPart(part.id()), group, at, input, made);
        if (st == Fw::eOk) {
            FwPolarArrayInput& kept = data->xPolarArrayInput();
            kept = input;
            kept.numInstancesValid = input.numInstances;
            kept.instanceSpacingValid = input.instanceSpacing;
        }
    }
    if (st != Fw::eOk)
        return fail("the array could not be made (status " + std::to_string(st) + ")");
    // make only sets the array up; the instances are computed by this update. When it fails, the
    // reason is told and the command returns without reaching the closing bracket call.
    if (!updateAllOrUndoCommand()) {
        fwui::tellRefused(kCommand, "the array could not be computed; nothing is made");
        return;
    }
    FwCommandBracket::end();
}
} // namespace

// The minimum counts come from the caller's record here and are not cleared, so a row or column
// that later features stand on cannot be edited away.
int editRectArrayAtCommandLine(FwRectArrayInput& input) { return askRectangular(input) ? 0 : 5014; }

int editPolarArrayAtCommandLine(FwPolarArrayInput& input)
{
    // The kind of angle stays as the array has it.
    const int kind = input.angleKind == TsFwPolarFeatArray::kWholeAngle ? 1
                     : input.angleKind == TsFwPolarFeatArray::kFullCircle ? 2
                                                                           : 3;
    input.angleKind = kind;
    return askPolar(input, false) ? 0 : 5014;
}

void registerKvArray(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, kCommand, kCommand, TsRx::kModal, &cmdKvArray);
}
