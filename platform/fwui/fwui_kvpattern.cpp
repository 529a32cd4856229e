/*
 * Runs the command that repeats features of the active part, leaves out one instance of a pattern
 * or lists a pattern, and offers its expression prompt, value checks and sketch look-ups to other
 * code through fwui. A new pattern is gathered in a TsFwPatternTraits in a set order: the
 * features, the kind, the plane or axis, then the values. The kind has to be set before the
 * schedule traits are cast to that kind's class. The feature is made only once the traits have
 * given instances, and is followed by a model update. The value prompts show what the traits
 * already hold, which lets editPatternAtCommandLine reuse them on traits filled elsewhere.
 */
#include "fwui_kvpattern.h"
#include "fwui_input.h"

#include "app/FwCommandBracket.h"
#include "app/FwCommandHandlers.h"
#include "feature/TsFwPickNestedFeature.h"
#include "feature/TsFwSketchFeat.h"
#include "feature/pattern/TsFwInstanceSchedule.h"
#include "feature/pattern/TsFwPatternFeat.h"
#include "feature/pattern/TsFwPatternTraits.h"
#include "feature/pattern/TsFwPolarInstSchedTraits.h"
#include "feature/pattern/TsFwRectangularInstSchedTraits.h"
#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "select/FwTopologyPick.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <strings.h>

namespace fwui {
// An expression of the part's parameters (or a number) typed at the prompt;
// Enter takes dflt. A value the check refuses, or an expression that gives none,
// is told and asked again. False on a cancel.
bool askExpression(const std::string& prompt, const std::string& dflt, const Check& check, std::string& out)
{
    for (;;) {
        char text[133] = {};
        const int rc = tsedGetString(0, prompt.c_str(), text);
        if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
            return false;
        // The default takes the same road as typed text, so a default that no longer evaluates or
        // passes the check is refused as well.
        const std::string answer = rc == TSRT_NONE || text[0] == '\0' ? dflt : std::string(text);
        double value = 0.0;
        if (TsFwInstanceSchedule::evaluateText(answer, value) != Fw::eOk) {
            tsutPrintf("\n\"%s\" gives no value: type a number or an expression of the part's parameters.",
                       answer.c_str());
            continue;
        }
        // A check answers with the reason for a refusal, or an empty string when the value is
        // accepted.
        if (const std::string why = check(value); !why.empty()) {
            tsutPrintf("\n%s", why.c_str());
            continue;
        }
        // The text is handed back, not its value, so that an expression such as d*2 is stored as
        // an expression and not as the number it gives now.
        out = answer;
        return true;
    }
}

std::string countCheck(double v)
{
    int n = 0;
    // Written as !(v >= 1.0) so that a NaN is refused too; v < 1.0 would be false for it. Whether
    // v is whole and within the upper limit is left to countOf.
    if (!(v >= 1.0) || TsFwInstanceSchedule::countOf(v, n) != Fw::eOk)
        return "The count must be a whole number from 1 to " + std::to_string(TsFwInstanceSchedule::kMaxCount) + ".";
    return "";
}

std::string spacingCheck(double v)
{
    // Spacings (and translations) beyond this are no pattern of one part.
    constexpr double kMaxSpacing = 1.0e6;
    // A spacing of 0 would lay the instances on top of each other. A negative one is accepted and
    // runs the other way.
    if (!std::isfinite(v) || v == 0.0 || std::fabs(v) > kMaxSpacing)
        return "The spacing must be a number from -1000000 to 1000000 other than 0.";
    return "";
}

std::string angleCheck(double v)
{
    // Ten full turns either way. Zero passes here; the prompts that cannot take it test for it
    // themselves.
    if (!std::isfinite(v) || std::fabs(v) > 3600.0)
        return "The angle must be a number of degrees from -3600 to 3600.";
    return "";
}

// Whether the script's next answer names an object (a handle, or L) rather than a
// point or nothing.
bool nextAnswerIsObject()
{
    TsRnInputItem item;
    // The item is only peeked at, so the prompt that follows still receives it. An answer with a
    // comma is taken as a point and never looked up as an object.
    if (!TsRnInput::instance().peek(item) || item.kind != TsRnInputItem::kAnswer || item.text.empty() ||
        item.text.find(',') != std::string::npos)
        return false;
    TsDbObjectId id;
    std::string error;
    // The error text is dropped: an answer that names no object is an ordinary false here.
    return tsrnEntityFromAnswer(item.text, id, error);
}

// A picked sketch stands for the feature of the part made from it (a curve of a
// through cut's sketch is easier to pick than the cut's faces); anything else
// stands for itself.
TsDbObjectId featureMadeFrom(const TsDbObjectId& partId, const TsDbObjectId& picked)
{
    {
        // Anything but a sketch goes back unchanged, and the block closes the sketch before the
        // part's features are searched.
        DbRef<TsFwFeature> f(picked, TsDb::kForRead);
        if (!f.isOpen() || TsFwSketchFeat::cast(f.get()) == nullptr)
            return picked;
    }
    DbRef<TsFwPart> part(partId, TsDb::kForRead);
    if (!part.isOpen())
        return picked;
    const TsFwFeatureTsMeDbRefArray& features = part->getAllFeatures();
    // The first feature in the part's order that consumed the sketch wins when several did.
    for (int i = 0; i < features.length(); ++i) {
        // A fresh array for each feature, so sketches collected from an earlier one cannot match
        // for a later one.
        TsFwFeatureTsMeDbRefArray sketches;
        DbRef<TsFwFeature> f(features[i].id(), TsDb::kForRead);
        if (f.isOpen() && f->getConsumedSketch(sketches) == Fw::eOk && sketches.contains(picked))
            return features[i].id();
    }
    // No feature uses the sketch, so it comes back as itself; pickFeatures compares the two ids to
    // notice this.
    return picked;
}

// The sketch plane of the sketch the feature was made from; null without one.
TsDbObjectId featureSketchPlane(const TsDbObjectId& feature)
{
    TsFwFeatureTsMeDbRefArray sketches;
    {
        // The feature is open only while its sketches are collected, and is closed before they are
        // opened in turn.
        DbRef<TsFwFeature> f(feature, TsDb::kForRead);
        if (!f.isOpen() || f->getConsumedSketch(sketches) != Fw::eOk)
            return TsDbObjectId();
    }
    for (int i = 0; i < sketches.length(); ++i) {
        DbRef<TsFwFeature> s(sketches[i].id(), TsDb::kForRead);
        // A sketch that does not open or has no plane is passed over, so the result is the first
        // plane found, not necessarily that of the first sketch.
        if (const auto* sketch = s.isOpen() ? TsFwSketchFeat::cast(s.get()) : nullptr;
            sketch != nullptr && !sketch->sketchPlane().isNull())
            return sketch->sketchPlane();
    }
    return TsDbObjectId();
}

} // namespace fwui

namespace {
using fwui::featureMadeFrom;
using fwui::nextAnswerIsObject;
using fwui::angleCheck;
using fwui::askExpression;
using fwui::countCheck;
using fwui::spacingCheck;
using fwui::kConfirmAbove;
constexpr const char* kCommand = "KVPATTERN";

bool isYes(const std::string& answer) { return strcasecmp(answer.c_str(), "Yes") == 0; }

// The column direction: an angle from the rows, a work axis or a straight edge
// of the part (either projected into the grid's plane); one along the rows, or
// across the plane, is told and asked again. Enter keeps what the traits hold.
// False on a cancel.
bool askColumnDirection(TsFwRectangularInstSchedTraits& t)
{
    using Traits = TsFwRectangularInstSchedTraits;
    // Read once before the loop, as the refused answers below do not change the traits; it also
    // decides what Enter means.
    const bool fromAngle = t.isFlagBitOn(Traits::kColumnFromAngle);
    const std::string now = fromAngle                                ? t.columnAngle()
                            : t.isFlagBitOn(Traits::kColumnFromAxis) ? std::string("Axis")
                                                                     : std::string("Edge");
    // Accepts the whole word in either case or its first letter alone, so axis, AXIS and a all
    // mean Axis. The letter typed is raised to upper case, so word has to begin with a capital.
    const auto isKeyword = [](const std::string& answer, const char* word) {
        return strcasecmp(answer.c_str(), word) == 0 || (answer.size() == 1 && std::toupper(answer[0]) == word[0]);
    };
    for (;;) {
        char text[133] = {};
        tsedInitGet(0, "Axis Edge");
        const std::string prompt = "\nColumn angle in degrees or [Axis/Edge] <" + now + ">: ";
        const int rc = tsedGetString(0, prompt.c_str(), text);
        if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
            return false;
        // With an axis or edge in force, Enter returns here. Further on, the shown "Axis" or
        // "Edge" would be read as a typed keyword and start a new pick.
        if ((rc == TSRT_NONE || text[0] == '\0') && !fromAngle)
            return true;
        const std::string answer = rc == TSRT_NONE || text[0] == '\0' ? now : std::string(text);
        if (isKeyword(answer, "Axis")) {
            const TsRxClassTsMePtrArray axes{TsFwDatumAxis::desc()};
            TsFwPickNestedFeature picker(1, 0, 1, &axes, nullptr);
            const Fw::Status st = picker.pickFeature("\nSelect the work axis the columns run along: ");
            if (st == Fw::eCancelled)
                return false;
            const DbRef<TsFwDatumAxis> axis(picker.pickedFeature().id());
            // An axis the traits do not accept is told and the whole question asked again, so the
            // user can still change to an angle or an edge.
            if (st == Fw::eOk && !axis.isNull() && t.isValidDatumAxis(axis) == Fw::eOk) {
                t.setDatumAxis(axis);
                return true;
            }
            tsutPrintf("\nThat gives no column direction: pick a work axis that crosses the rows in the grid's plane.");
            continue;
        }
        if (isKeyword(answer, "Edge")) {
            EDGE* edge = nullptr;
            TsFwPartInstance instance;
            const Fw::Status st = pickEdge(
                edge, instance, "\nSelect a straight edge of the part the columns run along: ", 1, 1, nullptr, 0);
            if (st == Fw::eCancelled)
                return false;
            // The edge must belong to the same part as the traits; one picked on another part is
            // refused before the traits see it. It is tested before it is set, so a refused edge
            // leaves the old direction in place.
            if (st == Fw::eOk && edge != nullptr && instance.part().id() == t.part().id() &&
                t.isValidColumnEdge(edge) == Fw::eOk && t.setColumnEdge(edge) == Fw::eOk)
                return true;
            tsutPrintf("\nThat gives no column direction: pick a straight edge of the active part that crosses "
                       "the rows in the grid's plane.");
            continue;
        }
        double v = 0.0;
        if (TsFwInstanceSchedule::evaluateText(answer, v) != Fw::eOk) {
            tsutPrintf("\n\"%s\" gives no value: type Axis, Edge, a number or an expression of the part's parameters.",
                       answer.c_str());
            continue;
        }
        // Columns along the rows would put every row on one line.
        std::string why = angleCheck(v);
        // std::remainder gives the signed distance to the nearest multiple of 180, so 0, 180, -180
        // and 360 all give 0 and are refused, as is 179.9999999 (-0.0000001). 90 stays 90 and
        // passes.
        if (why.empty() && std::fabs(std::remainder(v, 180.0)) < 1e-6)
            why = "The column angle must not run along the rows (0 or 180 degrees).";
        if (!why.empty()) {
            tsutPrintf("\n%s", why.c_str());
            continue;
        }
        // When the direction came from an axis or edge the angle is set even if its text is the
        // same, since that call is what switches the source. Otherwise an unchanged text is not
        // written again.
        if (!fromAngle || answer != t.columnAngle())
            t.setColumnAngle(answer);
        return true;
    }
}

// The rectangular values: counts, spacings, the column direction and flips.
bool askRectangular(TsFwRectangularInstSchedTraits& t)
{
    std::string rows, columns, rowSpacing, columnSpacing;
    // All four values are asked before any is stored, so a cancel among them leaves the traits as
    // they were.
    if (!askExpression("\nNumber of rows <" + t.numRows() + ">: ", t.numRows(), countCheck, rows) ||
        !askExpression("\nNumber of columns <" + t.numColumns() + ">: ", t.numColumns(), countCheck, columns) ||
        !askExpression("\nRow spacing <" + t.rowSpacing() + ">: ", t.rowSpacing(), spacingCheck, rowSpacing) ||
        !askExpression("\nColumn spacing <" + t.columnSpacing() + ">: ", t.columnSpacing(), spacingCheck,
                       columnSpacing))
        return false;
    // The texts are compared, not their values, so 2 replaced by 2.0 counts as a change.
    if (rows != t.numRows())
        t.setNumRows(rows);
    if (columns != t.numColumns())
        t.setNumColumns(columns);
    if (rowSpacing != t.rowSpacing())
        t.setRowSpacing(rowSpacing);
    if (columnSpacing != t.columnSpacing())
        t.setColumnSpacing(columnSpacing);
    // From here on a cancel leaves the counts and spacings above already stored, so on false the
    // traits are to be dropped, as cmdKvPattern does.
    if (!askColumnDirection(t))
        return false;
    const bool rowFlipped = t.isFlagBitOn(TsFwRectangularInstSchedTraits::kRowReversed);
    const bool columnFlipped = t.isFlagBitOn(TsFwRectangularInstSchedTraits::kColumnReversed);
    // The present flips become the default, so Enter keeps them; an empty answer from askKeyword
    // is a cancel.
    const std::string nowFlip = rowFlipped && columnFlipped ? "Both"
                                : rowFlipped                ? "Row"
                                : columnFlipped             ? "Column"
                                                            : "None";
    const std::string flip = fwui::askKeyword(("\nFlip [Row/Column/Both/None] <" + nowFlip + ">: ").c_str(),
                                              "Row Column Both None", nowFlip.c_str());
    if (flip.empty())
        return false;
    // Both bits are written whatever the answer, so going from Both to Row also clears the
    // column's bit. None matches neither test and clears the two.
    const bool row = strcasecmp(flip.c_str(), "Row") == 0 || strcasecmp(flip.c_str(), "Both") == 0;
    const bool column = strcasecmp(flip.c_str(), "Column") == 0 || strcasecmp(flip.c_str(), "Both") == 0;
    row ? t.setFlagBitOn(TsFwRectangularInstSchedTraits::kRowReversed)
        : t.setFlagBitOff(TsFwRectangularInstSchedTraits::kRowReversed);
    column ? t.setFlagBitOn(TsFwRectangularInstSchedTraits::kColumnReversed)
           : t.setFlagBitOff(TsFwRectangularInstSchedTraits::kColumnReversed);
    return true;
}

// The polar and axial values: count, angle (or a full circle) and, for the
// axial kind, the spacing along the axis.
bool askPolar(TsFwPolarInstSchedTraits& t)
{
    std::string count;
    if (!askExpression("\nNumber of instances <" + t.numInstances() + ">: ", t.numInstances(), countCheck, count))
        return false;
    if (count != t.numInstances())
        t.setNumInstances(count);
    // The axial traits derive from the polar ones, so one method serves both kinds and this cast
    // tells them apart.
    auto* axial = dynamic_cast<TsFwAxialInstSchedTraits*>(&t);
    const bool full = t.isFlagBitOn(TsFwPolarInstSchedTraits::kFullCircle);
    if (axial == nullptr) {
        const std::string now = full ? "Full" : t.angleText();
        for (;;) {
            char text[133] = {};
            tsedInitGet(0, "Full");
            const std::string prompt =
                "\nAngle from the first to the last instance in degrees or [Full] <" + now + ">: ";
            const int rc = tsedGetString(0, prompt.c_str(), text);
            if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
                return false;
            const std::string answer = rc == TSRT_NONE || text[0] == '\0' ? now : std::string(text);
            if (strcasecmp(answer.c_str(), "Full") == 0 || strcasecmp(answer.c_str(), "F") == 0) {
                // Each accepted answer writes both bits, here and at the end of the loop, so the
                // full circle and the total angle are never left on together.
                t.setFlagBitOn(TsFwPolarInstSchedTraits::kFullCircle);
                t.setFlagBitOff(TsFwPolarInstSchedTraits::kAngleTotal);
                break;
            }
            double v = 0.0;
            if (TsFwInstanceSchedule::evaluateText(answer, v) != Fw::eOk) {
                tsutPrintf("\n\"%s\" gives no value: type Full, a number or an expression of the part's parameters.",
                           answer.c_str());
                continue;
            }
            // Refuses two cases at once: an angle out of range, with the check's own reason, and
            // 0, which angleCheck lets through and which would put the last instance on the first.
            if (const std::string why = angleCheck(v); !why.empty() || v == 0.0) {
                tsutPrintf("\n%s", why.empty() ? "The angle must not be 0." : why.c_str());
                continue;
            }
            if (answer != t.angleText())
                t.setAngle(answer);
            t.setFlagBitOff(TsFwPolarInstSchedTraits::kFullCircle);
            t.setFlagBitOn(TsFwPolarInstSchedTraits::kAngleTotal);
            break;
        }
        return true;
    }
    std::string turns, spacing;
    // The axial kind keeps its turns in the same text the polar kind uses for its angle. The full
    // circle and total angle bits are not touched on this path.
    if (!askExpression("\nFull turns from the first to the last instance <" + t.angleText() + ">: ", t.angleText(),
                       angleCheck, turns) ||
        !askExpression("\nSpacing along the axis <" + axial->axialSpacing() + ">: ", axial->axialSpacing(),
                       spacingCheck, spacing))
        return false;
    if (turns != t.angleText())
        t.setAngle(turns);
    if (spacing != axial->axialSpacing())
        axial->setAxialSpacing(spacing);
    return true;
}

// How many instances the traits give (0 when they cannot say).
long long instanceCount(const TsFwInstanceScheduleTraits& traits)
{
    if (const auto* r = dynamic_cast<const TsFwRectangularInstSchedTraits*>(&traits)) {
        int rows = 0, columns = 0;
        // Widened before the multiplication: 60000 rows by 60000 columns give 3600000000, which
        // does not fit a 32-bit int.
        return r->counts(rows, columns) == Fw::eOk ? static_cast<long long>(rows) * columns : 0;
    }
    // Catches the axial traits too, since they derive from these. The result 0 for an unknown
    // count stays below the limit at which the command asks for confirmation.
    if (const auto* p = dynamic_cast<const TsFwPolarInstSchedTraits*>(&traits)) {
        int n = 0;
        return p->count(n) == Fw::eOk ? n : 0;
    }
    return 0;
}

// The sketch plane of the sketch the first patterned feature was made from.
TsDbObjectId firstFeaturePlane(const TsFwPatternTraits& traits)
{
    return traits.features().length() == 0 ? TsDbObjectId() : fwui::featureSketchPlane(traits.features()[0].id());
}

// The sketch plane of a sketch picked by one of its curves (Enter: that of the
// first patterned feature); null with the reason in why.
TsDbObjectId askPlane(const DbRef<TsFwPart>& part, const TsFwPatternTraits& traits, std::string& why)
{
    bool cancelled = false, entered = false;
    // Enter and cancel come back in separate flags, because Enter here means the plane of the
    // first patterned feature.
    const TsDbObjectId sketchId = fwui::pickSketchOrEnter(
        part, "\nSelect a curve of the sketch whose plane holds the grid <first feature's sketch>: ", entered,
        &cancelled);
    if (cancelled) {
        // A signal and not a message: cmdKvPattern compares why with this word to tell a cancel
        // from a refusal, so the two must stay the same.
        why = "cancelled";
        return TsDbObjectId();
    }
    if (entered) {
        const TsDbObjectId plane = firstFeaturePlane(traits);
        if (plane.isNull())
            why = "the first feature to pattern has no sketch plane";
        return plane;
    }
    DbRef<TsFwFeature> s(sketchId, TsDb::kForRead);
    const auto* sketch = s.isOpen() ? TsFwSketchFeat::cast(s.get()) : nullptr;
    // Tested for a plane as well, so that a null result always comes with a reason in why.
    if (sketch == nullptr || sketch->sketchPlane().isNull()) {
        why = "the pick is no sketch of the active part";
        return TsDbObjectId();
    }
    return sketch->sketchPlane();
}

// The axis of a polar or axial pattern: a sketched work point, a work axis, or a
// cylinder, cone or torus face of the part. A pick that gives none is told and
// asked again; false on a cancel.
bool askAxis(const DbRef<TsFwPart>& part, TsFwPolarInstSchedTraits& t)
{
    for (;;) {
        TsFwPickList picks;
        tsedInitGet(0, "Edge");
        const int rc =
            readPickList("\nSelect the axis (a work point, a work axis or a cylindrical face) or [Edge]: ", picks);
        // There is no default axis to keep, so Enter counts as a cancel.
        if (rc == TSRT_CANCEL || rc == TSRT_NONE)
            return false;
        // Edge is the only keyword offered above, so no test of which word was typed is needed.
        if (rc == TSRT_KWORD) {
            // A circular or elliptical edge: the axis through its centre.
            EDGE* edge = nullptr;
            TsFwPartInstance instance;
            const Fw::Status st =
                pickEdge(edge, instance, "\nSelect a circular edge of the part: ", 2 | 4, 1, nullptr, 0);
            if (st == Fw::eCancelled)
                return false;
            // The part is compared first, so an edge of another part never reaches setAxisEdge.
            if (st == Fw::eOk && edge != nullptr && instance.part().id() == part.id() && t.setAxisEdge(edge) == Fw::eOk)
                return true;
            tsutPrintf("\nThat gives no axis: pick a circular edge of the active part.");
            continue;
        }
        FACE* face = nullptr;
        TsGePoint3d point;
        // The picker also writes the face that was hit into face. That is how a pick on a solid
        // can still give an axis after its feature turns out to be neither a work point nor a work
        // axis.
        TsFwPickNestedFeature picker(1, 1, 1, nullptr, nullptr, &face, &point);
        const Fw::Status st = picker.getFeatureFromPick(picks);
        if (st == Fw::eCancelled)
            return false;
        if (st != Fw::eOk)
            continue;
        const TsDbObjectId id = picker.pickedFeature().id();
        {
            DbRef<TsFwFeature> f(id, TsDb::kForRead);
            if (f.isOpen() && TsFwWorkPointSketch::cast(f.get()) != nullptr) {
                // Let go before the traits get their own reference to the same object.
                f.release();
                t.setAxisWorkPoint(DbRef<TsFwWorkPointSketch>(id));
                return true;
            }
            if (f.isOpen() && TsFwDatumAxis::cast(f.get()) != nullptr) {
                f.release();
                t.setAxisDatumAxis(DbRef<TsFwDatumAxis>(id));
                return true;
            }
        }
        // Reached only when the feature is no work point or work axis, so those two win over a
        // face. A face that gives no axis, such as a flat one, falls through to the message and a
        // new pick.
        if (face != nullptr && t.setAxisFace(face) == Fw::eOk)
            return true;
        tsutPrintf("\nThat gives no axis: pick a sketched work point, a work axis, or a cylinder, cone or torus face, "
                   "or type Edge for a circular edge.");
    }
}

// Picks the features to pattern, one at a time, until Enter; a feature that
// cannot be patterned is told and the pick asked again. False on a cancel.
bool pickFeatures(TsFwPatternTraits& traits)
{
    for (;;) {
        const std::string prompt = traits.features().length() == 0 ? "\nSelect a feature to pattern: "
                                                                   : "\nSelect a feature to pattern <done>: ";
        // A scripted answer that names an object goes through the sketch pick, everything else
        // through the nested feature pick below. Both roads end in featureMadeFrom and addFeature.
        if (nextAnswerIsObject()) {
            // A curve of the sketch a feature was made from names that feature.
            bool entered = false, cancelled = false;
            const DbRef<TsFwPart> part(traits.getPart().id());
            const TsDbObjectId sketch = fwui::pickSketchOrEnter(part, prompt.c_str(), entered, &cancelled);
            if (cancelled)
                return false;
            if (entered)
                return true;
            const TsDbObjectId made = sketch.isNull() ? sketch : featureMadeFrom(traits.getPart().id(), sketch);
            // made == sketch means that no feature was made from the sketch. A bare sketch is
            // refused here and is not offered to addFeature.
            if (made.isNull() || made == sketch || traits.addFeature(DbRef<TsFwConstructionFeat>(made)) != Fw::eOk)
                tsutPrintf("\nThat gives no feature that can be patterned here.");
            continue;
        }
        TsFwPickNestedFeature picker(1, 1, 1);
        const Fw::Status st = picker.pickFeature(prompt.c_str());
        // Enter ends the list even when nothing has been chosen; cmdKvPattern refuses the empty
        // list.
        if (st == Fw::eNoInput)
            return true;
        if (st == Fw::eCancelled)
            return false;
        if (st != Fw::eOk || picker.pickedFeature().isNull())
            continue;
        // The pick may have hit a sketch curve, in which case the feature that consumed the sketch
        // is added. Any other feature passes through unchanged.
        const DbRef<TsFwConstructionFeat> feature(featureMadeFrom(traits.getPart().id(), picker.pickedFeature().id()));
        if (traits.addFeature(feature) != Fw::eOk)
            tsutPrintf("\nThat feature cannot be patterned here (already chosen, or not a solid feature).");
    }
}

// The pattern a face of one of its instances names, printed as its listing; the
// command changes nothing.
void listPattern(const DbRef<TsFwPart>& part)
{
    FACE* face = nullptr;
    // pickPartFace answers with an empty string on success and with the word "cancelled" on a
    // cancel; any other text is the reason to show.
    if (const std::string why = fwui::pickPartFace(part, "pattern instance's", face); !why.empty())
        return why == "cancelled" ? fwui::endCancelled(kCommand) : fwui::endRefused(kCommand, why);
    TsDbObjectId patternId;
    std::uint32_t instance = 0;
    if (!TsFwPatternFeat::instanceOfFace(face, patternId, instance))
        return fwui::endRefused(kCommand, "the face belongs to no instance of a pattern");
    {
        // The block closes the pattern before the command is ended.
        DbRef<TsFwPatternFeat> pattern(patternId, TsDb::kForRead);
        if (!pattern.isOpen())
            return fwui::endRefused(kCommand, "the pattern cannot be opened");
        pattern->list();
        tsutPrintf("\nThe face is of instance %u.", instance);
    }
    FwCommandBracket::end();
}

// Leaves out the instance whose face is picked. The pattern's traits are read, the instance is
// marked in their schedule, the traits are applied back, and the features that depend on the
// instance are suppressed as well. The model is updated last.
void suppressInstance(const DbRef<TsFwPart>& part)
{
    auto fail = [](const std::string& why) { fwui::endRefused(kCommand, why); };
    FACE* face = nullptr;
    if (const std::string why = fwui::pickPartFace(part, "pattern instance's", face); !why.empty())
        return why == "cancelled" ? fwui::endCancelled(kCommand) : fail(why);
    TsDbObjectId patternId;
    std::uint32_t instance = 0;
    if (!TsFwPatternFeat::instanceOfFace(face, patternId, instance))
        return fail("the face belongs to no instance of a pattern (the first instance cannot be suppressed)");
    Fw::Status st = Fw::eGenericError;
    {
        // Write access lasts only for this block, so the pattern is no longer held when the model
        // update below recomputes it.
        TsMeWriteAccess access(patternId);
        auto* pattern = TsFwPatternFeat::cast(access.object());
        if (pattern == nullptr)
            return fail("the pattern cannot be opened");
        TsFwPatternTraits traits(pattern->part(), 0, true);
        // Each step runs only if the one before it succeeded, and st keeps the status of the first
        // that failed. The dependent features are touched only after the pattern has taken the new
        // traits.
        if ((st = pattern->getTraits(traits, 0)) == Fw::eOk &&
            (st = traits.scheduleTraits()->suppressInst(instance)) == Fw::eOk &&
            (st = pattern->applyTraits(traits, false)) == Fw::eOk)
            st = pattern->suppressInstanceDependentFeatures();
    }
    if (st != Fw::eOk)
        return fail("the instance could not be suppressed (status " + std::to_string(st) + ")");
    // A failed update has itself undone the command, so the reason is only told and the command is
    // not ended a second time.
    if (!updateAllOrUndoCommand()) {
        fwui::tellRefused(kCommand, "the pattern could not be computed without the instance; it is as it was");
        return;
    }
    FwCommandBracket::end();
}

// KVPATTERN: features of the active part repeated on a rectangular grid, about
// an axis (Polar) or along and about an axis (Axial); or, with "Suppress", one
// instance of a pattern left out by a pick of its face.
void cmdKvPattern()
{
    const DbRef<TsFwPart> part = fwui::beginOnActivePart(kCommand);
    if (part.isNull())
        return;
    auto fail = [](const std::string& why) { fwui::endRefused(kCommand, why); };
    auto cancel = [] { fwui::endCancelled(kCommand); };
    const std::string what =
        fwui::askKeyword("\nPattern [New/Suppress/List] <New>: ", "New Suppress List", "New");
    if (what.empty())
        return cancel();
    if (strcasecmp(what.c_str(), "Suppress") == 0)
        return suppressInstance(part);
    if (strcasecmp(what.c_str(), "List") == 0)
        return listPattern(part);
    TsFwPatternTraits traits(DbRef__TsFwPart(part.id()), 0, false);
    if (!pickFeatures(traits))
        return cancel();
    if (traits.features().length() == 0)
        return fail("no feature to pattern was selected");
    const std::string kind = fwui::askKeyword(
        "\nPattern kind [Rectangular/Polar/Axial] <Rectangular>: ", "Rectangular Polar Axial", "Rectangular");
    if (kind.empty())
        return cancel();
    const int type = strcasecmp(kind.c_str(), "Polar") == 0   ? TsFwPatternTraits::kPolar
                     : strcasecmp(kind.c_str(), "Axial") == 0 ? TsFwPatternTraits::kAxial
                                                              : TsFwPatternTraits::kRectangular;
    // Must come before the casts below: they are static casts of scheduleTraits() and rely on the
    // kind set here. The polar cast also serves the axial kind, whose traits derive from the polar
    // ones.
    if (traits.setInstanceScheduleType(type) != Fw::eOk)
        return fail("the pattern kind could not be set");
    if (type == TsFwPatternTraits::kRectangular) {
        auto* rect = static_cast<TsFwRectangularInstSchedTraits*>(traits.scheduleTraits());
        std::string why;
        const TsDbObjectId plane = askPlane(part, traits, why);
        // Tested before the null plane, because askPlane returns a null plane for a cancel as well
        // as for a refusal.
        if (why == "cancelled")
            return cancel();
        if (plane.isNull())
            return fail(why);
        rect->setSketchPlane(DbRef<TsFwDatumOrientedPlane>(plane));
        if (!askRectangular(*rect))
            return cancel();
    } else {
        auto* polar = static_cast<TsFwPolarInstSchedTraits*>(traits.scheduleTraits());
        // The axis is set before the work point for Translate is asked, since that point is
        // checked against it.
        if (!askAxis(part, *polar))
            return cancel();
        if (!askPolar(*polar))
            return cancel();
        const std::string how =
            fwui::askKeyword("\nInstances [Rotate/Translate] <Rotate>: ", "Rotate Translate", "Rotate");
        if (how.empty())
            return cancel();
        // Only Translate needs a further pick; for Rotate the traits are left as they are.
        if (strcasecmp(how.c_str(), "Translate") == 0) {
            for (;;) {
                TsFwPickNestedFeature picker(1, 1, 1);
                const Fw::Status st = picker.pickFeature("\nSelect the sketched work point the instances follow: ");
                // Enter is a cancel here, as there is no work point to fall back on.
                if (st == Fw::eCancelled || st == Fw::eNoInput)
                    return cancel();
                const DbRef<TsFwWorkPointSketch> point(picker.pickedFeature().id());
                // Opened as a plain feature to learn its class, then released before the traits
                // examine the same point.
                DbRef<TsFwFeature> f(point.id(), TsDb::kForRead);
                const bool isPoint = f.isOpen() && TsFwWorkPointSketch::cast(f.get()) != nullptr;
                f.release();
                if (st == Fw::eOk && isPoint && polar->isValidTranslationWorkPoint(point) == Fw::eOk) {
                    polar->setTranslationWorkPoint(point);
                    break;
                }
                tsutPrintf("\nPick a sketched work point other than the axis.");
            }
        }
    }
    std::vector<std::uint32_t> ids;
    std::vector<TsGeMatrix3d> transforms;
    // A trial run before anything is made. It catches values that pass one at a time but give no
    // instances together; the ids and transforms themselves are not used afterwards.
    if (const Fw::Status st = traits.scheduleTraits()->getInstIdsAndTransf(ids, transforms, true); st != Fw::eOk)
        return fail("the values give no instances (a column direction along the rows, or an axis that gives none)");
    // The messages below spell out 10000, so a change to kConfirmAbove has to be carried into them
    // by hand.
    if (const long long n = instanceCount(*traits.scheduleTraits()); n > kConfirmAbove) {
        const std::string prompt = "\nThe pattern has " + std::to_string(n) +
                                   " instances, more than the 10000 above which it is asked. Make it? [Yes/No] <No>: ";
        const std::string answer = fwui::askKeyword(prompt.c_str(), "Yes No", "No");
        // An empty answer is a cancel, while No, also what Enter gives, is a refusal with its own
        // message.
        if (answer.empty())
            return cancel();
        if (!isYes(answer))
            return fail("not made: more than 10000 instances");
    }
    DbRef<TsFwPatternFeat> made;
    if (const Fw::Status st = TsFwPatternFeat::make(traits, made); st != Fw::eOk)
        return fail(st == TsFwPatternFeat::kNotPatternable
                        ? std::string("the features cannot be patterned together")
                        : "the pattern could not be made (status " + std::to_string(st) + ")");
    // As with Suppress, a failed update has already undone the command, the new pattern with it,
    // so only the reason is told.
    if (!updateAllOrUndoCommand()) {
        fwui::tellRefused(kCommand, "the pattern could not be computed; nothing is made");
        return;
    }
    FwCommandBracket::end();
}
} // namespace

// Asks for the values of a schedule whose kind is already chosen; the features, the plane and the
// axis are not asked for. Returns 0 when the values were taken, 5014 on a cancel and 5000 when the
// schedule is neither rectangular nor polar. The traits are changed in place and are not applied
// to a pattern here.
int editPatternAtCommandLine(TsFwPatternTraits& traits)
{
    TsFwInstanceScheduleTraits* schedule = traits.scheduleTraits();
    if (auto* rect = dynamic_cast<TsFwRectangularInstSchedTraits*>(schedule))
        return askRectangular(*rect) ? 0 : 5014;
    // Matches the axial schedule as well, and askPolar then asks for turns and spacing in place of
    // the angle.
    if (auto* polar = dynamic_cast<TsFwPolarInstSchedTraits*>(schedule))
        return askPolar(*polar) ? 0 : 5014;
    return 5000;
}

void registerKvPattern(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, kCommand, kCommand, TsRx::kModal, &cmdKvPattern);
}
