#include "sketch/commands/FwModifyDimension.h"

#include "app/FwCommandBracket.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/TsFwFeature.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "profile/TsFwClosedProfile2d.h"
#include "select/TsFwRadiusDisplay.h"
#include "sketch/SketchSolveSketch.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwExplicitConstr.h"
#include "sketch/commands/FwDeleteConstraints.h"
#include "sketch/commands/FwDimLookup.h"
#include "sketch/commands/FwDimValueText.h"
#include "sketch/commands/FwSketchLookups.h"
#include "sketch/commands/FwViewDimensionText.h"
#include "sketch/FwDimDisplayText.h"
#include "depmgr/FwUpdateCommands.h"
#include "depmgr/TsFwDepMgr.h"
#include "app/TsFwAppl.h"

#include <asm/TsAsmInternalApi.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsKdSpace.h>
#include <kd/TsKdViews.h>
#include <qit/CI_EQAssistant.h>
#include <tsdb/ResBufList.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbDiametricDimension.h>
#include <tsdb/entities/TsDbRadialDimension.h>
#include <tsme/DbUtil.h>
#include <qit/EquaAssToCmdMenuObj.h>
#include <tsdb/TdsName.h>
#include <tsdb/entities/TsDb2LineAngularDimension.h>
#include <tsdb/entities/TsDb3PointAngularDimension.h>
#include <tsdb/entities/TsDbDimension.h>
#include <tsdb/entities/TsDbOrdinateDimension.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {
constexpr int kMsgModule = 153;

void say(const char* text, int number) { tsutPrintf("%s", messageOrDefault(text, kMsgModule, number)); }

bool blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

// Solves each sketch the parameter drives; the first status that is neither solved
// nor under-constrained. A profile whose loop the change moved out of the loop
// around it (a hole grown past its outline) cannot take the value either.
Fw::Status solveDriven(const DbRef<TsFwParam>& param, bool checkNesting)
{
    for (const TsDbObjectId& s : findDependentSketches(param)) {
        const Fw::Status r = solveConstraintGroups(DbRef<TsFwConstrainedSketch>(s), 1);
        if (r != Fw::eOk && r != Fw::eUnderConstrained)
            return r;
        DbRef<TsFwClosedProfile2d> profile(s, TsDb::kForRead);
        if (checkNesting && profile.isOpen())
            if (const Fw::Status nested = profile->checkLoopNesting(); nested != Fw::eOk)
                return nested;
    }
    return Fw::eOk;
}

Fw::Status setAndCompute(const DbRef<TsFwParam>& param, const std::string& text, int queue)
{
    DbRef<TsFwParam> p(param.id(), TsDb::kForWrite);
    if (!p.isOpen())
        return Fw::eGenericError;
    const Fw::Status r = p->setNewValue(text, queue);
    if (r == Fw::eOk && !queue)
        p->recursiveCompute();
    return r;
}

enum class Pass { Next, End };

// A fillet's radius display has no host entity to move to the suppressed layer;
// it is suppressed (or versioned away) with its fillet.
bool displayFeatureExcluded(const TsDbObjectId& feature)
{
    DbRef<TsFwFeature> f(feature, TsDb::kForRead);
    const auto* node = f.isOpen() ? TsFwFeature::cast(f.get()) : nullptr;
    return node != nullptr && node->isExcluded();
}

constexpr const char* kDrawingTextApp = "TSKD_DIMTEXT";

// The display type a dimension's text is written for: 7 angular, 5 radius, 6
// diameter, 4 any linear one.
int displayTypeOf(const TsDbObjectId& id)
{
    DbRef<TsDbObject> o(id, TsDb::kForRead);
    if (!o.isOpen())
        return 4;
    if (TsDb2LineAngularDimension::cast(o.get()) != nullptr || TsDb3PointAngularDimension::cast(o.get()) != nullptr)
        return 7;
    if (TsDbRadialDimension::cast(o.get()) != nullptr)
        return 5;
    if (TsDbDiametricDimension::cast(o.get()) != nullptr)
        return 6;
    return 4;
}

// A dimension of a drawing view shows the parameter's new value as its text;
// the text it had before the first change is kept once ("TSKD_DIMTEXT", "<>"
// when it had none). 0, or 5000 when the text cannot be written.
Fw::Status writeDrawingText(const TsDbObjectId& id, const DbRef<TsFwParam>& param)
{
    std::string text;
    if (computeDimDisplayText(displayTypeOf(id), param, text, false) != Fw::eOk)
        return Fw::eGenericError;
    {
        DbRef<TsDbDimension> dim(id, TsDb::kForWrite);
        if (!dim.isOpen() || DbUtil::validateAppId(dim->database(), kDrawingTextApp) != Tsrn::eOk)
            return Fw::eGenericError;
        if (dim->xData(kDrawingTextApp).isEmpty()) {
            const std::string own = dim->dimensionText();
            ResBufList kept;
            kept.append(TsResBufItem(1001, std::string(kDrawingTextApp)));
            kept.append(TsResBufItem(1000, own.empty() ? std::string("<>") : own));
            if (dim->setXData(kept) != Tsrn::eOk)
                return Fw::eGenericError;
        }
    }
    TdsName name = {0, 0};
    if (tsdbGetTdsName(name, id) != Tsrn::eOk)
        return Fw::eGenericError;
    ResBufList data(name);
    return !data.isEmpty() && changeDimDisplayText(text, data) == Tsrn::eOk ? Fw::eOk : Fw::eGenericError;
}

// The drawing view that shows the dimension (on its layout or as a model
// dimension it places) is marked for its next update.
void markViewOfDimension(const TsDbObjectId& id)
{
    for (const TsDbObjectId& viewId : tskdViews(id.database())) {
        DbRef<TsKdDwgView> view(viewId, TsDb::kForRead);
        if (!view.isOpen())
            continue;
        const auto& paper = view->paperDimensions();
        const auto& model = view->clientDimensions();
        if (std::find(paper.begin(), paper.end(), id) == paper.end() &&
            std::find(model.begin(), model.end(), id) == model.end())
            continue;
        view.release();
        DbRef<TsKdDwgView> marked(viewId, TsDb::kForWrite);
        if (marked.isOpen())
            marked->setNeedsUpdate(true);
        return;
    }
}

// One dimension picked and changed; `result` becomes 0 after a change.
Pass modifyOne(Fw::Status& result, bool startedInDrawingMode)
{
    const bool drawingMode = !tskdInModelSpace();
    tds_name picked = {0, 0};
    double point[3] = {0, 0, 0};
    const int rc = tsedEntSel(messageOrDefault("\nSelect dimension to change: ", kMsgModule, 22), picked, point);
    if (rc == TSRT_CANCEL) {
        result = Fw::eCancelled;
        return Pass::End;
    }
    if (rc != TSRT_NORM)
        return Pass::End;
    TsDbObjectId id;
    bool ordinateAtZero = false;
    // A fillet's radius display stands for its radius parameter as a dimension does.
    TsDbObjectId displayParam, displayFeature;
    bool radiusDisplay = false;
    bool angular = false;
    {
        tsdbGetObjectId(id, picked);
        DbRef<TsDbObject> o(id, TsDb::kForRead);
        const TsDbDimension* dim = o.isOpen() ? TsDbDimension::cast(o.get()) : nullptr;
        if (const auto* display = o.isOpen() ? TsFwRadiusDisplay::cast(o.get()) : nullptr) {
            TsDbObjectId ownerPart;
            display->getOwnerData(displayParam, displayFeature, ownerPart);
            radiusDisplay = true;
        } else if (dim == nullptr) {
            say("\nNo dimension selected. Please try again.", 23);
            return Pass::Next;
        } else {
            ordinateAtZero = TsDbOrdinateDimension::cast(o.get()) != nullptr && std::fabs(dim->measurement()) < 1e-10;
            angular = TsDb2LineAngularDimension::cast(o.get()) != nullptr ||
                      TsDb3PointAngularDimension::cast(o.get()) != nullptr;
        }
    }
    if (radiusDisplay ? displayFeatureExcluded(displayFeature) : isDimensionSuppressed(picked)) {
        say("\nSelected dimension has suppressed geometry and cannot be edited.", 55);
        return Pass::Next;
    }
    DbRef<TsFwPart> part;
    DbRef<TsFwParam> param;
    DbRef<TsFwFeature> feature;
    if (radiusDisplay) {
        // A display the fillet command shows while it runs has no parameter yet.
        param = DbRef<TsFwParam>(displayParam);
        DbRef<TsFwParam> p(displayParam, TsDb::kForRead);
        if (displayParam.isNull() || !p.isOpen() || TsFwParam::cast(p.get()) == nullptr) {
            say("\nThe selected dimension is not a sketch or feature dimension.", 24);
            return Pass::Next;
        }
    } else if (getParameterFromDimension(id, part, param, feature) != Fw::eOk) {
        say("\nThe selected dimension is not a sketch or feature dimension.", 24);
        return Pass::Next;
    }
    // In drawing mode a dimension on a sheet (a view's copy); one of the model
    // is changed as in the model.
    bool onSheet = false;
    if (drawingMode && !radiusDisplay) {
        DbRef<TsDbObject> o(id, TsDb::kForRead);
        onSheet = o.isOpen() && o->ownerId() != o->database()->modelSpaceId();
    }
    bool sketch = false;
    {
        DbRef<TsFwFeature> f(feature.id(), TsDb::kForRead);
        if (const auto* s = f.isOpen() ? TsFwConstrainedSketch::cast(f.get()) : nullptr) {
            sketch = true;
            DbRef<TsFwConstraintGroup> g(s->refConstraintGroup().id(), TsDb::kForRead);
            DbRef<TsDbObject> o(id, TsDb::kForRead);
            // A dimension of a drawing view is a copy the view placed, in no sketch.
            if (!onSheet && (!g.isOpen() || !g->isInConstGroup(o.get()))) {
                say("\nThe selected dimension is not a sketch or feature dimension.", 24);
                return Pass::Next;
            }
        }
    }
    std::string old;
    DbRef<TsFwParamScope> scope;
    {
        DbRef<TsFwParam> p(param.id(), TsDb::kForRead);
        old = p->valueString();
        scope = p->paramScope();
    }
    double value = 0;
    if (TsFwParam::evaluate(value, old, scope) != Fw::eOk)
        return Pass::Next;
    if (ordinateAtZero) {
        say("\nBase ordinate dimension values cannot be modified.", 34);
        return Pass::Next;
    }
    char prompt[1100];
    std::snprintf(prompt, sizeof prompt, messageWithPlaceholders("\nNew value for dimension <%s>: ", kMsgModule, 26).c_str(),
                  old.c_str());
    char text[512] = {};
    // The command menu offers the equation assistant, opening on the parameter's expression.
    CI_UiContext::setInitEquation(old);
    const EquaAssToCmdMenuObj menu(3, angular ? ASSOC_TYPE_ANGULAR : ASSOC_TYPE_LINEAR);
    const int got = tsedGetStringB(1, prompt, text, sizeof text);
    CI_UiContext::takeInitEquation();
    // A cancel ends the command; this dimension keeps its value.
    if (got == TSRT_CANCEL) {
        result = Fw::eCancelled;
        return Pass::End;
    }
    if (got != TSRT_NORM || blank(text))
        return Pass::Next;
    // A length or angle typed in the drawing's unit format is kept as its decimal value.
    const std::string typed = angular ? angleTextToDegrees(text) : distanceTextToDecimal(text);
    if (checkParamString(typed, scope, 0, kLargestDimension) != Fw::eOk)
        return Pass::Next;
    // A sketch follows at once; a feature's value waits for the update.
    const Fw::Status set = setAndCompute(param, typed, sketch ? 0 : 1);
    if (set != Fw::eOk) {
        tsutPrintf("\n%s", TsFwErrorMgr::getErrorMessage(set).c_str());
        result = set;
        return Pass::End;
    }
    if (sketch && solveDriven(param, true) != Fw::eOk) {
        say("\nReverting to previous dimension value.", 27);
        setAndCompute(param, old, 0);
        // The sketches go back to the shape of the old value.
        solveDriven(param, false);
        return Pass::Next;
    }
    if (onSheet && writeDrawingText(id, param) != Fw::eOk) {
        say("\nReverting to previous dimension value.", 28);
        setAndCompute(param, old, sketch ? 0 : 1);
        if (sketch)
            solveDriven(param, false);
        return Pass::Next;
    }
    if (onSheet) {
        markViewOfDimension(id);
        // The sheets follow the model at the next update.
        if (startedInDrawingMode)
            queueParamDependants(param);
    }
    result = Fw::eOk;
    return Pass::Next;
}
} // namespace

Fw::Status modifyDimensions(bool startedInDrawingMode)
{
    TsDbDatabase* db = tsrnCurrentDatabase();
    if (db == nullptr)
        return Fw::eNoInput;
    TsMeTransactionMgr* tm = TsMeTransactionMgr::of(db);
    Fw::Status result = Fw::eNoInput;
    for (;;) {
        // Each dimension is one transaction: a later cancel keeps the earlier changes.
        if (tm->depth() > 0)
            tm->closeTransaction(true);
        tm->openTransaction();
        if (modifyOne(result, startedInDrawingMode) == Pass::End)
            break;
    }
    if (tm->depth() > 0)
        tm->closeTransaction(true);
    return result;
}

int onModDimTDS()
{
    if (!FwCommandBracket::begin())
        return 0;
    const bool inModelSpace = tskdInModelSpace();
    // Drawing mode asks the assembly modeller; the model alone does not need it.
    auto* assemblies = dynamic_cast<TsAsmInternalApi*>(TsFwAppl::assembliesApi());
    if (!inModelSpace && assemblies == nullptr) {
        // The command is ended on this way out too: nothing stays open.
        FwCommandBracket::end();
        return 1000;
    }
    if (!inModelSpace) {
        // A view creation the assembly modeller prepared is ended, and the model
        // leaves the assembly's not-in-model state.
        if (assemblies->viewCreationNeedsPreparation(nullptr))
            assemblies->endViewCreation(nullptr, false);
        if (TsFwDepMgr* mgr = FwUpdateCommands::openCurrentDepMgr()) {
            if (mgr->hasAssemblyModelerNotInModelModeDecorator())
                mgr->removeAssmNotInModelMode();
            FwUpdateCommands::release(mgr);
        }
    }
    modifyDimensions(!inModelSpace);
    FwCommandBracket::end();
    return 0;
}
