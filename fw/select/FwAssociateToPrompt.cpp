/*
 * Answers a typed-value prompt from a dimension the user picks. doPrompt runs a selection set
 * whose picks pass through verifyCB and then selectedCB: a dimension pick yields the answer text
 * and caps the set at one pick, while a feature pick displays that feature's dimensions so that
 * one of them can be picked next. The text comes from getAssociationText when the dimension leads
 * to a reachable parameter, otherwise from the measured value. The set carries the state the picks
 * share: the input field, the refusal flags, the result text and the list of displayed features,
 * which must be taken down before the set goes away.
 */
#include "select/FwAssociateToPrompt.h"

#include "app/TsFwAppl.h"
#include "feature/TsFwFeature.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"
#include "select/FwFeedbackGraphics.h"
#include "select/TsFwRadiusDisplay.h"

#include <qit/CI_Util.h>
#include <tsdb/entities/TsDb2LineAngularDimension.h>
#include <tsdb/entities/TsDb3PointAngularDimension.h>
#include <tsdb/entities/TsDbAlignedDimension.h>
#include <tsdb/entities/TsDbDiametricDimension.h>
#include <tsdb/entities/TsDbOrdinateDimension.h>
#include <tsdb/entities/TsDbRadialDimension.h>
#include <tsdb/entities/TsDbRotatedDimension.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>
#include <vmekcom/FwCustomFilters.h>
#include <vmekcom/FwEntityTypes.h>

#include <cmath>

namespace {
// Process-wide hook, null until setSketchDimensionOwner is called. While it is null, a picked
// dimension other than a radius display names no parameter, so only its measurement can answer.
SketchDimensionOwner gSketchDimensionOwner = nullptr;

// The picked object: the entity hit (a dimension inside a block is its own pick).
TsDbObjectId pickedId(const CI_Selection& s) { return s.subEntity.isNull() ? s.entity : s.subEntity; }

// Null gives false here and in isLinear. The two are not complements: a dimension of a class in
// neither list is refused when one kind is asked for, but passes when both are.
bool isAngular(const TsDbObject* o)
{
    return o != nullptr && (o->isKindOf(TsDb3PointAngularDimension::desc()) ||
                            o->isKindOf(TsDb2LineAngularDimension::desc()));
}

bool isLinear(const TsDbObject* o)
{
    // The fillet radius display is not among the host dimension classes, so it is tested by its
    // own cast and counts as a length.
    return o != nullptr &&
           (o->isKindOf(TsDbRadialDimension::desc()) || o->isKindOf(TsDbDiametricDimension::desc()) ||
            o->isKindOf(TsDbOrdinateDimension::desc()) || o->isKindOf(TsDbAlignedDimension::desc()) ||
            o->isKindOf(TsDbRotatedDimension::desc()) || TsFwRadiusDisplay::cast(o) != nullptr);
}

// A parameter's expression read as a plain number in decimal units.
bool plainNumber(const std::string& text, double& value)
{
    // Writes value only on success. getAssociationText relies on the result to choose between a
    // name and an expression: "12.5" is a plain number, while an expression such as "d0*2" is not
    // and has to be evaluated through getResult.
    double v = 0;
    if (text.empty() || tsutDistof(text.c_str(), 2, &v) != TSRT_NORM || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool isActivePart(const TsDbObjectId& part)
{
    // A null part id is never active, even when the active instance has no part, because of the
    // explicit isNull test.
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(TsMeService::currentDoc().workingDatabase());
    DbRef<TsFwAppl> open(appl.id(), TsDb::kForRead);
    return open.isOpen() && !part.isNull() && open->activePartInst().part().id() == part;
}
} // namespace

// ---- value sources ---------------------------------------------------------------------

void setSketchDimensionOwner(SketchDimensionOwner owner) { gSketchDimensionOwner = owner; }

// Finds the parameter name and owning part behind the pick, then looks the name up in the part's
// scope or the global scope as allowedVars permits. A true result may come with text left as the
// caller passed it, meaning that only the value is usable; angular values come back in radians. On
// false, both outputs may already have been written and must be ignored.
bool getAssociationText(const CI_Selection& selection, std::string& text, double& value, CI_Bitfield allowedVars)
{
    const bool local = allowedVars.has(ALLOW_VARS_LOCAL), global = allowedVars.has(ALLOW_VARS_GLOBAL);
    if (!local && !global)
        return false;
    std::string name;
    TsDbObjectId partId;
    // Stays false for a radius display, whose value is a length and must not go through the degree
    // conversion at the end.
    bool angular = false;
    {
        DbRef<TsDbObject> picked(pickedId(selection), TsDb::kForRead);
        if (!picked.isOpen())
            return false;
        // A radius display knows its parameter and part itself; other dimensions have to be asked
        // about through the installed hook.
        if (const auto* display = TsFwRadiusDisplay::cast(picked.get())) {
            TsDbObjectId param, feature;
            display->getOwnerData(param, feature, partId);
            DbRef<TsFwParam> p(param, TsDb::kForRead);
            if (!p.isOpen())
                return false;
            name = p->name();
        } else {
            if (gSketchDimensionOwner == nullptr || !gSketchDimensionOwner(picked.get(), name, partId) ||
                name.empty())
                return false;
            angular = isAngular(picked.get());
        }
    }
    // Stays null when local variables are not allowed, which sends the name to the global scope
    // further down.
    DbRef<TsFwParam> param;
    if (local) {
        DbRef<TsFwPart> part(partId, TsDb::kForRead);
        if (part.isOpen()) {
            DbRef<TsFwParamScope> scope(part->paramScope().id(), TsDb::kForRead);
            if (scope.isOpen())
                param = scope->lookup(name);
        }
    }
    bool found = false;
    // Only a parameter of the active part can be answered by its name, since the text is to be
    // used where that name resolves. With the part inactive and global variables not allowed,
    // nothing is found and the measurement is used instead.
    if (!param.isNull() && isActivePart(partId)) {
        DbRef<TsFwParam> p(param.id(), TsDb::kForRead);
        if (!p.isOpen())
            return false;
        // A parameter d5 holding "12.5" gives the text "d5", so the new value follows it. One
        // holding "d3*2" gives the expression "d3*2" itself, with the value taken from its
        // evaluated result.
        if (plainNumber(p->valueString(), value)) {
            text = name;
        } else {
            text = p->valueString();
            if (p->getResult(value) != Fw::eOk)
                return false;
        }
        found = true;
    } else if (global) {
        DbRef<TsFwPart> part(partId, TsDb::kForRead);
        if (!part.isOpen())
            return false;
        DbRef<TsFwParamMgr> mgr(TsFwAppl::getParamMgr(part->database()).id(), TsDb::kForRead);
        // The part was needed only to reach the parameter manager of its database, so it is closed
        // before the global scope is opened.
        part.release();
        if (!mgr.isOpen())
            return false;
        DbRef<TsFwParamScope> globalScope(mgr->globalScope().id(), TsDb::kForRead);
        // No local parameter was looked up or found, so the name itself must be a global
        // parameter; its expression becomes the text.
        if (param.isNull()) {
            DbRef<TsFwParam> g = globalScope.isOpen() ? globalScope->lookup(name) : DbRef<TsFwParam>();
            DbRef<TsFwParam> p(g.id(), TsDb::kForRead);
            if (!p.isOpen() || p->getResult(value) != Fw::eOk)
                return false;
            text = p->valueString();
        } else {
            // A parameter of a part that is not active: its expression only when it
            // names a global parameter, else its value.
            DbRef<TsFwParam> p(param.id(), TsDb::kForRead);
            if (!p.isOpen())
                return false;
            // An expression of "25" sets value to 25 and leaves text alone. Otherwise the value is
            // evaluated, and text is set only when the whole expression is exactly a global name:
            // "width" can qualify, while "width*2" gives just its value.
            if (!plainNumber(p->valueString(), value)) {
                if (p->getResult(value) != Fw::eOk)
                    return false;
                if (globalScope.isOpen() && !globalScope->lookup(p->valueString()).isNull())
                    text = p->valueString();
            }
        }
        found = true;
    }
    // Nothing the allowed variables reach: the measured value answers instead.
    if (!found)
        return false;
    // Parameters hold angles in degrees while a dimension measures in radians; converting here
    // lets verifyCB treat both sources alike. A parameter of 90 becomes about 1.5708.
    if (angular)
        value = value / 180.0 * M_PI;
    return true;
}

bool getDimensionMeasurement(const CI_Selection& selection, double& value)
{
    DbRef<TsDbObject> picked(pickedId(selection), TsDb::kForRead);
    const auto* dim = picked.isOpen() ? TsDbDimension::cast(picked.get()) : nullptr;
    if (dim == nullptr)
        return false;
    // A non-finite or negative measurement is refused and value is left untouched, so the pick
    // fails instead of feeding the field a number it cannot use.
    const double m = dim->measurement();
    if (!std::isfinite(m) || m < 0)
        return false;
    value = m;
    return true;
}

// ---- the selection ---------------------------------------------------------------------

bool FwAssociateToSelection::isDimensionPick() const
{
    return entityType == CI_DIMENSION || entityType == FW_RADIUS_DISPLAY;
}

// Decides whether a pick is kept, and for a dimension also prepares mText, which selectedCB later
// hands to the set. The checks run from cheap to specific: the base class filter, the kind of
// dimension, the text or value, then the caller's field. Refusals of kind or value are recorded on
// the set so that getFilterMessages can explain them.
int FwAssociateToSelection::verifyCB(CI_SelectionSet* set, int& keep)
{
    keep = 0;
    auto* s = dynamic_cast<FwAssociateToSelectionSet*>(set);
    if (s == nullptr)
        return 0;
    // No value is computed for these picks; keeping one leads selectedCB to show the feature's
    // dimensions.
    if (!isDimensionPick()) {
        // A part, feature or work plane: a feature that can be edited shows its dimensions.
        if (FwSelection::verifyCB(set, keep) == 0 || keep == 0)
            return keep = 0;
        DbRef<TsFwFeature> f;
        if (feature(f) == 0) {
            s->countFeatureNotFound();
            return keep = 0;
        }
        DbRef<TsFwFeature> open(f.id(), TsDb::kForRead);
        return keep = open.isOpen() && open->isEditable() != 0 ? 1 : 0;
    }
    if (ComSelection::verifyCB(set, keep) == 0 || keep == 0)
        return keep = 0;
    bool angular = false;
    {
        DbRef<TsDbObject> picked(pickedId(*this), TsDb::kForRead);
        if (!picked.isOpen())
            return keep = 0;
        angular = isAngular(picked.get());
        const bool wantLinear = s->assocTypes().has(ASSOC_TYPE_LINEAR);
        const bool wantAngular = s->assocTypes().has(ASSOC_TYPE_ANGULAR);
        // The kind is checked only when exactly one of the two is wanted, so asking for both lets
        // through every dimension the base class accepted.
        if (wantAngular && !wantLinear && !angular) {
            s->setWrongAngularType();
            return keep = 0;
        }
        if (wantLinear && !wantAngular && !isLinear(picked.get())) {
            s->setWrongLinearType();
            return keep = 0;
        }
    }
    std::string text;
    double value = 0;
    if (!getAssociationText(*this, text, value, s->allowedVars())) {
        // A failed lookup may have set text before its evaluation failed. Without clearing it,
        // that stale expression would win over the measured value below.
        text.clear();
        if (!getDimensionMeasurement(*this, value))
            return keep = 0;
        // An angular dimension measures in radians already.
    }
    // Without a field there is nothing to validate against and the pick stands. With one, the text
    // is validated when there is any, otherwise the number.
    if (InputField* field = s->field()) {
        std::string why;
        bool ok = false;
        if (!text.empty()) {
            ok = field->validate(text, why);
        } else {
            // A field of angles takes degrees.
            ok = field->validate(angular ? value * 180.0 / M_PI : value, why);
        }
        if (!ok) {
            s->refuseValue(why);
            return keep = 0;
        }
    }
    std::string valueText;
    if (angular)
        CI_Util::ConvertRadiansToString(value, valueText, -1, 0);
    else
        CI_Util::convertDoubleToString(value, valueText, 0, 0, -1, 0);
    // mText is what the prompt returns and the tooltip is what the user sees. A parameter d5
    // returns "d5" and shows "d5=" followed by the formatted value; without text both are the
    // formatted value.
    if (!text.empty()) {
        mText = text;
        tooltip = text + "=" + valueText;
    } else {
        mText = valueText;
        tooltip = valueText;
    }
    return keep = 1;
}

void FwAssociateToSelection::selectedCB(CI_SelectionSet* set)
{
    auto* s = dynamic_cast<FwAssociateToSelectionSet*>(set);
    if (s == nullptr)
        return;
    // Lowering the limit from 32766 to 1 makes this pick the last one the set takes, and the text
    // prepared by verifyCB becomes the result.
    if (isDimensionPick()) {
        s->setMaxAmount(1);
        s->setResultText(mText);
        return;
    }
    showDimensions(s, *this);
}

// Leaves without effect unless the selection yields an editable feature, a part instance and a
// default pick point. The feature is opened for write because showing its dimensions and
// unblanking change it.
void FwAssociateToSelection::showDimensions(FwAssociateToSelectionSet* set, const FwSelection& selection)
{
    DbRef<TsFwFeature> f;
    TsFwPartInstance instance;
    if (set == nullptr || selection.feature(f) == 0 || selection.partInstance(instance) == 0)
        return;
    DbRef<TsFwFeature> open(f.id(), TsDb::kForWrite);
    if (!open.isOpen() || open->isEditable() == 0)
        return;
    TsGePoint3d point;
    FACE* face = nullptr;
    // The face and point found here place the dimensions, so a feature without a default pick is
    // not shown or recorded.
    if (open->makeDefaultPick(point, face) != Fw::eOk)
        return;
    TsGeMatrix3d xform;
    instance.transform(xform);
    // The headless host has no cursor to snap: the feature's default pick point stands.
    set->featureShown(f);
    if (open->displayDimensions(face, point, xform) == Fw::eOk) {
        open->unblank(xform);
        FwSelect::FwFlushGraphics();
    }
}

// The selections a face pick adds are the modeller's own: each one's feature is shown here.
int FwAssociateToSelection::pickFaces(CI_SelectionSet* set, const double point[3],
                                      std::vector<TsDbFullSubentPath>& paths)
{
    // The count before the base call marks where the newly added selections start. Looping from
    // zero would show earlier features again and record them twice, and each record needs its own
    // undo.
    const std::size_t before = set != nullptr ? set->selections().size() : 0;
    const int handled = FwSelection::pickFaces(set, point, paths);
    if (auto* s = dynamic_cast<FwAssociateToSelectionSet*>(set))
        for (std::size_t i = before; i < set->selections().size(); ++i)
            if (const auto* picked = dynamic_cast<const FwSelection*>(set->selections()[i].get()))
                showDimensions(s, *picked);
    return handled;
}

int FwAssociateToSelection::pickFacesFromEdge(CI_SelectionSet* set, std::vector<TsDbFullSubentPath>& paths)
{
    // Same bookkeeping as in pickFaces: only selections added by this call have their features
    // shown.
    const std::size_t before = set != nullptr ? set->selections().size() : 0;
    const int handled = FwSelection::pickFacesFromEdge(set, paths);
    if (auto* s = dynamic_cast<FwAssociateToSelectionSet*>(set))
        for (std::size_t i = before; i < set->selections().size(); ++i)
            if (const auto* picked = dynamic_cast<const FwSelection*>(set->selections()[i].get()))
                showDimensions(s, *picked);
    return handled;
}

// ---- the set ---------------------------------------------------------------------------

FwAssociateToSelectionSet::FwAssociateToSelectionSet(const std::string& firstPrompt, const std::string& secondPrompt,
                                                     InputField* field, CI_Bitfield allowedVars,
                                                     CI_Bitfield assocTypes)
    : FwSelectionSet(firstPrompt.c_str(), "selectDim", 1, 32766,
                     CI_Bitfield(static_cast<unsigned>(CI_DIMENSION | FW_FORMWELL_PART | FW_RADIUS_DISPLAY |
                                                       FW_WORK_PLANE)),
                     0, 0),
      mField(field), mFirst(firstPrompt), mSecond(secondPrompt), mAllowed(allowedVars), mAssoc(assocTypes)
{
    // Any number of feature picks up to this limit may come before the dimension that ends the
    // prompt.
    setMaxAmount(32766);
}

FwAssociateToSelectionSet::~FwAssociateToSelectionSet() { takeDownAll(); }

// Reverses showDimensions for one feature: its dimensions are removed and it is blanked again. A
// feature that no longer opens, such as an erased one, is skipped.
void FwAssociateToSelectionSet::takeDown(const DbRef<TsFwFeature>& feature)
{
    DbRef<TsFwFeature> open(feature.id(), TsDb::kForWrite);
    if (!open.isOpen())
        return;
    open->undisplayDimensions();
    open->blank();
}

// Works from the last shown to the first and empties the list, so a second call does nothing.
// doPrompt calls it explicitly and the destructor calls it again.
void FwAssociateToSelectionSet::takeDownAll()
{
    while (!mDisplayed.empty()) {
        takeDown(mDisplayed.back());
        mDisplayed.pop_back();
    }
}

void FwAssociateToSelectionSet::featureShown(const DbRef<TsFwFeature>& feature)
{
    // Both prompts are switched to the second text, which asks for one of the dimensions now
    // visible; undoSelectionCB switches them back when the list is empty.
    setPrompt(mSecond.c_str());
    setSecondPrompt(mSecond.c_str());
    mDisplayed.push_back(feature);
}

// Clears the refusal reasons along with the base class counts, so a message from an earlier pick
// is not reported for a later one.
void FwAssociateToSelectionSet::resetFilterStats()
{
    FwSelectionSet::resetFilterStats();
    mMessage.clear();
    mInvalidValue = mWrongLinear = mWrongAngular = false;
}

void FwAssociateToSelectionSet::getFilterMessages(std::vector<std::string>& messages, int single)
{
    FwSelectionSet::getFilterMessages(messages, single);
    // Removes leading line breaks from the message-file texts, since these entries go into a list
    // instead of straight to the command line.
    auto strip = [](std::string m) {
        while (!m.empty() && (m.front() == '\n' || m.front() == '\r'))
            m.erase(m.begin());
        return m;
    };
    if (mInvalidValue && !mMessage.empty())
        messages.push_back(mMessage);
    if (mWrongLinear)
        messages.push_back(strip(TsFwAppl::getMessage(1121)));
    if (mWrongAngular)
        messages.push_back(strip(TsFwAppl::getMessage(1122)));
}

CI_Selection* FwAssociateToSelectionSet::newSelection(const EntityType*) { return new FwAssociateToSelection; }

// Each undo takes back one shown feature together with its selection. With two features shown, the
// first undo leaves the second prompt in place and the next one restores the first prompt.
int FwAssociateToSelectionSet::undoSelectionCB()
{
    if (mDisplayed.empty()) {
        FwSelectionSet::undoSelectionCB();
        return 9;
    }
    takeDown(mDisplayed.back());
    mDisplayed.pop_back();
    FwSelectionSet::undoSelectionCB();
    if (mDisplayed.empty()) {
        setPrompt(mFirst.c_str());
        setSecondPrompt(mFirst.c_str());
    }
    return 9;
}

// ---- the prompt ------------------------------------------------------------------------

bool FwAssociateToPromptObj::doPrompt(CI_Bitfield allowedVars, CI_Bitfield assocTypes, std::string& out,
                                      InputField* field)
{
    // Returns true only when a dimension pick left a non-empty text; out is otherwise unchanged.
    CI_Command command("KVASSOCTOCMD", CI_Bitfield());
    const bool linear = assocTypes.has(ASSOC_TYPE_LINEAR), angular = assocTypes.has(ASSOC_TYPE_ANGULAR);
    // Id of the first prompt's message; the second prompt is the next id. Both kinds use 1115 and
    // 1116, angular alone 1117 and 1118, linear alone 1119 and 1120.
    unsigned first = 0;
    if (linear && angular)
        first = 1115;
    else if (angular)
        first = 1117;
    else if (linear)
        first = 1119;
    else
        return false;
    // The set takes down what it showed however the prompt ends.
    FwAssociateToSelectionSet set(TsFwAppl::getMessage(first), TsFwAppl::getMessage(first + 1), field, allowedVars,
                                  assocTypes);
    set.activateDynFeatSelection(1);
    const CI_Bitfield none;
    set.setEntityFilter(CI_DIMENSION, {none, none, CI_BLOCKED_ENT});
    set.setEntityFilter(FW_RADIUS_DISPLAY, {none, none, CI_BLOCKED_ENT});
    set.setEntityFilter(FW_FORMWELL_PART, {CI_Bitfield(FW_FEATURES | FW_ALL_PARTS) | CI_FACE_SUBENT,
                                           CI_Bitfield(static_cast<unsigned>(FW_SOLID_FEAT)), CI_BLOCKED_ENT});
    set.setEntityFilter(FW_WORK_PLANE, {CI_Bitfield(FW_ALL_PARTS), none, CI_BLOCKED_ENT});
    command.add(&set);
    bool answered = false;
    // Input can end normally after feature picks alone, so the result text is tested too; only a
    // dimension pick sets it.
    if (command.getUserInput() == 1 && !set.resultText().empty()) {
        out = set.resultText();
        answered = true;
    }
    // Taken down while the command still exists, instead of waiting for the set's destructor.
    set.takeDownAll();
    return answered;
}
