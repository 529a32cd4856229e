/*
 * Keeps the record of a fillet or chamfer (edge ids, size parameters, interior radius points and a
 * kind) and blends it into the part's body. Construction holds raw edges until the feature enters
 * the database, when they become edge ids and dependency connections. Compute turns the ids back
 * into edges, checks the sizes, sets blends by kind and runs the blend graphs. Labels, edits of
 * radius points and position queries roll the part back to find the unblended edges, then forward
 * again. The compute and these queries share one set of working tables, so the edge lookup belongs
 * inside a tables scope.
 */
#include "feature/localmod/TsFwFillet.h"

#include "feature/localmod/FwBlendSize.h"
#include "feature/localmod/FwChamferInput.h"
#include "feature/localmod/FwFilletChain.h"
#include "feature/localmod/FwFilletCompute.h"
#include "feature/localmod/FwFilletTargets.h"
#include "feature/localmod/kvFilletCommand.h"

#include "app/TrxApi.h"
#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "app/TsFwVersion.h"
#include "app/msgfile/MessageFile.h"
#include "depid/TsFwEdgeId.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/FwDisconnectInput.h"
#include "feature/FwObjectRead.h"
#include "feature/FwPartRead.h"
#include "feature/volume/FwParamPrompt.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"
#include "part/TsFwStaticData.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "history/TsFwHistoryStream.h"
#include "select/FwFeedbackGraphics.h"
#include "select/FwTopologyPick.h"
#include "select/TsFwRadiusDisplay.h"
#include "sketch/FwDimDisplayText.h"
#include "sketch/SketchSettings.h"

#include <vmekcom/FwCustomFilters.h>
#include <gkr/api.h>
#include <gkr/blend.h>
#include <gkr/entity_list.h>
#include <gkr/topology.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeService.h>
#include <tsme/TsImPline.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

FW_DEFINE_DATABASE(TsFwFillet, TsFwLocalModFeat, "FWFILLET")

namespace {

// The working tables of the compute running now (one at a time; cleared as each starts and ends).
FwLocalMod::FilletTables sTables;

constexpr int kMsgModule = 29;
constexpr Fw::Status kOk = Fw::eOk;
constexpr Fw::Status kFailed = Fw::eGenericError;
// What a replication answers when an input has no replica.
constexpr int kNotReplicated = 1000;

// The drawing versions from which the sizes were filed as an array, the radius points were filed,
// and the fillet's own version was filed. dwgInFields compares against them to choose what to
// read, so they must not change while older drawings are to be read.
const TsFwVersion kSizesAsArray(2, 0, 0, 8);
const TsFwVersion kEdgeParamsFiled(2, 0, 0, 24);
const TsFwVersion kVersionFiled(3, 0, 0, 8);

// A count read from a file: more entries than the filer holds bytes is a damaged record.
bool readCount(TsDbDwgFiler* filer, std::uint32_t& n)
{
    // The count is compared with the filer's size because an entry takes at least one byte.
    // Setting the filer's status as well as answering false lets a caller that looks at the status
    // alone stop too.
    n = 0;
    if (filer->readUInt32(&n) != Tsrn::eOk)
        return false;
    if (n > filer->size()) {
        filer->setFilerStatus(Tsrn::eEndOfFile);
        return false;
    }
    return true;
}

template <class T>
void writeRefs(TsDbDwgFiler* filer, const DbRefTsMeValArray<T>& refs)
{
    // The count goes first because readRefs needs it to know how many references follow.
    filer->writeUInt32(static_cast<std::uint32_t>(refs.length()));
    for (int i = 0; i < refs.length(); ++i)
        refs[i].dwgOutFields(filer);
}

template <class T>
void readRefs(TsDbDwgFiler* filer, DbRefTsMeValArray<T>& refs)
{
    std::uint32_t n = 0;
    if (!readCount(filer, n))
        return;
    // The old references go once the count has proved readable, so a damaged count leaves the
    // array as it was. The loop also ends as soon as the filer reports an error, and a reference
    // that failed to read is not appended.
    refs.removeAll();
    for (std::uint32_t i = 0; i < n && filer->filerStatus() == Tsrn::eOk; ++i) {
        DbRef<T> ref;
        if (ref.dwgInFields(filer) == Tsrn::eOk)
            refs.append(ref);
    }
}

// The feedback polylines take the colour of their layer.
constexpr short kFeedbackColor = 256;
// The dimension type whose text a radius label takes.
constexpr int kRadiusDimension = 5;

// Reads the parameter's stored result. A parameter that cannot be opened gives kFailed and a
// result that is infinite or no number gives eBadInput, so values that pass here can be used in
// arithmetic without another test.
Fw::Status paramValue(const DbRef<TsFwParam>& param, double& out)
{
    out = 0;
    FwObjectRead<TsFwParam> p(param.id());
    if (!p)
        return kFailed;
    if (const Fw::Status st = p->getResult(out); st != kOk)
        return st;
    return std::isfinite(out) ? kOk : Fw::eBadInput;
}

// An unreadable or null parameter gives an empty text. The chamfer dialog relies on this when it
// asks for the second size of an equal-distance chamfer, which has one size.
std::string expressionOf(const DbRef<TsFwParam>& param)
{
    FwObjectRead<TsFwParam> p(param.id());
    return p ? p->valueString() : std::string();
}

// The ones digit of a position along the chain is the segment, the rest the fraction.
double fraction(double position) { return position - std::trunc(position); }

} // namespace

// --- construction -----------------------------------------------------------------------

TsFwFillet::TsFwFillet() = default;

// The edges are set aside, not yet turned into ids: that needs the fillet in the database and
// happens in connectInputs.
TsFwFillet::TsFwFillet(const DbRef__TsFwPart& part, const ENTITY_LIST& edges, const DbRefTsMeValArray<TsFwParam>& sizes,
                       FilletType kind)
    : TsFwLocalModFeat(part, true), mSizes(sizes), mFilletType(kind)
{
    keepEdges(part, edges);
}

// Sorts the radii into the order the record keeps: vertex radii first, interior radii behind them,
// parallel to mEdgeParams. Positions 0, 0.5, 1, 1.5, 2 with radii a, b, c, d, e become positions
// 0, 1, 2, 1.5, 0.5 with radii a, c, e, d, b, and mEdgeParams holds 1.5, 0.5. The caller's
// positions are rearranged too.
TsFwFillet::TsFwFillet(const DbRef__TsFwPart& part, const ENTITY_LIST& edges, std::vector<double>& positions,
                       const DbRefTsMeValArray<TsFwParam>& radii)
    : TsFwLocalModFeat(part, true), mSizes(radii), mFilletType(kVariable)
{
    keepEdges(part, edges);
    const int n = std::min(static_cast<int>(positions.size()), mSizes.length());
    // The first and last entries are the chain's ends; an interior point found
    // from the back moves behind the vertex radii.
    for (int index = n - 2; index >= 1; --index) {
        const double p = positions[index];
        if (!(std::fabs(fraction(p)) > mEdgeParamTol / 2))
            continue;
        // The position and its radius must move together: the k-th edge parameter is matched with
        // the k-th size behind the vertex radii by index alone. Going from the back keeps the
        // entries still to be visited at their indices.
        mEdgeParams.push_back(p);
        const DbRef<TsFwParam> r = mSizes[index];
        positions.erase(positions.begin() + index);
        positions.insert(positions.begin() + (n - 1), p);
        mSizes.removeAt(index);
        mSizes.insertAt(n - 1, r);
    }
}

void TsFwFillet::keepEdges(const DbRef__TsFwPart& part, const ENTITY_LIST& edges)
{
    // Picked edges may be given on the logical body, so they are mapped to the physical one while
    // the part can be read. The pointers kept here are raw: the edges must stay alive until
    // addToDatabase has run. Entities that are no edges are passed over.
    FwPartRead p(part.id());
    for (int i = 0; i < edges.count(); ++i) {
        ENTITY* e = edges[i];
        if (e == nullptr)
            continue;
        ENTITY* physical = p ? p->toPhysical(e) : e;
        if (auto* edge = dynamic_cast<EDGE*>(physical))
            mPendingEdges.push_back(edge);
    }
    mInputsPending = true;
}

TsFwFillet::TsFwFillet(const TsFwFillet& other) : TsFwLocalModFeat()
{
    copyFields(const_cast<TsFwFillet*>(&other));
    copyFilletFields(other);
}

TsFwFillet& TsFwFillet::operator=(const TsFwFillet& other)
{
    if (this != &other) {
        copyFields(const_cast<TsFwFillet*>(&other));
        copyFilletFields(other);
    }
    return *this;
}

TsFwFillet::~TsFwFillet() = default;

// The edges and sizes are references, so a copy names the same ids and parameters as its source.
// Pending edges and the cached labels are not carried over: a copy taken before the source entered
// the database has no edges.
void TsFwFillet::copyFilletFields(const TsFwFillet& o)
{
    setFeatureColor(o.getFeatureColor());
    mEdges = o.mEdges;
    mSizes = o.mSizes;
    mEdgeParams = o.mEdgeParams;
    mFilletType = o.mFilletType;
    mFilletVersion = o.mFilletVersion;
}

// The four overloads differ in how the base class adds the feature. Each then connects the inputs
// once the feature is in the database, and mInputsPending makes a second call harmless should one
// overload lead to another.
TsMeObject* TsFwFillet::addToDatabase(TsMeDatabaseContext* ctx)
{
    TsMeObject* added = TsFwLocalModFeat::addToDatabase(ctx);
    if (added != nullptr)
        connectInputs();
    return added;
}

TsFwDepNode* TsFwFillet::addToDatabase(int persistence, TsDbDatabase* db, int flag)
{
    TsFwDepNode* added = TsFwLocalModFeat::addToDatabase(persistence, db, flag);
    if (added != nullptr)
        connectInputs();
    return added;
}

TsFwConstructionFeat* TsFwFillet::addToDatabase(int persistent)
{
    TsFwConstructionFeat* added = TsFwLocalModFeat::addToDatabase(persistent);
    if (added != nullptr)
        connectInputs();
    return added;
}

TsFwConstructionFeat* TsFwFillet::addToDatabase(TsMeDatabaseContext& context)
{
    TsFwConstructionFeat* added = TsFwLocalModFeat::addToDatabase(context);
    if (added != nullptr)
        connectInputs();
    return added;
}

void TsFwFillet::connectInputs()
{
    if (!mInputsPending)
        return;
    // Cleared before the work starts, so that a nested or repeated call cannot make a second set
    // of edge ids.
    mInputsPending = false;
    DbRef__TsFwBodyId bodyId;
    {
        FwPartRead part(partId());
        if (part)
            bodyId = DbRef__TsFwBodyId(part->bodyId().id());
    }
    for (EDGE* edge : mPendingEdges) {
        auto* id = new TsFwEdgeId(bodyId, edge);
        // Until it is added, the new id belongs to this function and is deleted on failure.
        // Afterwards the database owns it, and it is closed before the fillet connects to it by
        // object id.
        if (id->addToDatabase(1, nullptr, 1, nullptr) == nullptr) {
            delete id;
            continue;
        }
        const TsDbObjectId made = id->objectId();
        id->close();
        mEdges.append(made);
        connectDepNode(DbRef__TsFwDepNode(made));
    }
    mPendingEdges.clear();
    // The sizes exist before the fillet does, so they need no adding, only the connection that
    // makes the fillet depend on them. Null entries have no node to connect.
    for (int i = 0; i < mSizes.length(); ++i)
        if (!mSizes[i].isNull())
            connectDepNode(DbRef__TsFwDepNode(mSizes[i].id()));
}

// --- accessors ----------------------------------------------------------------------------

void TsFwFillet::resetFilletVersion()
{
    assertWriteEnabled();
    // Zero means the fillet has no version of its own. The next compute hands it on as the naming
    // version, and postRestore leaves the manager's version alone for it in a current drawing.
    mFilletVersion = 0;
}

// An index out of range gives a null reference, so callers may ask for a second size without
// knowing whether the kind has one.
DbRef<TsFwParam> TsFwFillet::rRadiusValue(int i) const
{
    return i >= 0 && i < mSizes.length() ? mSizes[i] : DbRef<TsFwParam>();
}

void TsFwFillet::clearFeedbackEdges()
{
    if (TsFwDocInfo* doc = TsFwDocInfo::getDocInfo(TsMeService::currentDoc()))
        doc->staticData().filletFeedbackEdge().clear();
}

// Finds the edges through the working tables, which it fills on the way. Call it inside a
// FilletTablesScope and with the body as it stands before this fillet, since blending removes the
// edges. kOk is returned even when no edge was found: callers have to look at the list.
Fw::Status TsFwFillet::getTargetEdges(ENTITY_LIST& edges) const
{
    edges.clear();
    FwLocalMod::getTargetEdges(edgeIdList(), sTables, edges);
    return kOk;
}

std::vector<DbRef__TsFwEdgeId> TsFwFillet::edgeIdList() const
{
    std::vector<DbRef__TsFwEdgeId> out;
    for (int i = 0; i < mEdges.length(); ++i)
        out.push_back(mEdges[i]);
    return out;
}

// Guards the compute against a damaged record. The kind comes first because the later tests depend
// on it, and the first size is tested for null because the compute uses values[0]. A variable
// fillet needs a radius at both ends of its chain, hence at least two vertex radii.
Fw::Status TsFwFillet::checkRecord() const
{
    if (!isKindBuilt(mFilletType)) {
        tsutPrintf("\nThe fillet %s has an unknown kind (%d).", name(), static_cast<int>(mFilletType));
        return kKindNotBuilt;
    }
    if (mEdges.isEmpty() || mSizes.isEmpty() || mSizes[0].isNull()) {
        tsutPrintf("\nThe fillet %s has no %s.", name(), mEdges.isEmpty() ? "edges" : "size");
        return kFailed;
    }
    if (mFilletType == kVariable && vertexRadiusCount() < 2) {
        tsutPrintf("\nThe fillet %s has %d radius points for %d radii: its record is damaged.", name(),
                   static_cast<int>(mEdgeParams.size()), mSizes.length());
        return kKindNotBuilt;
    }
    return kOk;
}

// --- radius points ------------------------------------------------------------------------

void TsFwFillet::delEdgeParam(double position)
{
    // Positions come back from displays and rounded texts, so they are matched within 0.0001 and
    // not for equality.
    const auto found = std::find_if(mEdgeParams.begin(), mEdgeParams.end(),
                                    [&](double p) { return std::fabs(p - position) < 0.0001; });
    if (found == mEdgeParams.end())
        return;
    assertWriteEnabled();
    const int i = static_cast<int>(found - mEdgeParams.begin());
    // The interior radii are the last entries of mSizes, in the order of mEdgeParams. With 5 sizes
    // and 2 points the second point (i = 1) has its radius at 5 - 2 + 1 = 4. This must be worked
    // out before the point is erased, as the count enters into it.
    const int at = mSizes.length() - static_cast<int>(mEdgeParams.size()) + i;
    const DbRef<TsFwParam> param = at >= 0 && at < mSizes.length() ? mSizes[at] : DbRef<TsFwParam>();
    mEdgeParams.erase(found);
    if (!param.isNull())
        dropSize(param);
}

// Takes one size out of the fillet, which must be one of mSizes. The parameter is opened for read
// in a block of its own, so that it is closed again before it is disconnected and perhaps erased.
void TsFwFillet::dropSize(const DbRef<TsFwParam>& param)
{
    assertWriteEnabled();
    // Nothing else needs the parameter once the fillet lets it go: it is erased
    // with its connection unless another node still uses it.
    int otherUsers = 0;
    {
        FwObjectRead<TsFwParam> p(param.id());
        if (p)
            for (const auto& c : p->successorConnections())
                otherUsers += c.node != objectId() ? 1 : 0;
    }
    // A fillet that is not in a database has no connections to undo; then the entry alone is
    // removed.
    if (database() != nullptr)
        FwFeature::disconnectAndErase(*this, DbRef<TsMeDGrNode>(param.id()), otherUsers == 0 ? 1 : 0);
    mSizes.removeAt(mSizes.find(param.id()));
}

// Moves an interior point along the chain and answers 1 when it was moved. The point is changed in
// place, so its radius keeps its index; radiusPoints and setVariableRadii sort by position when
// the order matters.
int TsFwFillet::setEdgeParam(double oldPosition, double newPosition)
{
    if (!std::isfinite(newPosition))
        return 0;
    // The bounds themselves are taken (0.05 and 0.95 as typed, whatever their binary form).
    constexpr double kSlack = 1e-9;
    // Truncation goes toward zero, so a negative position has a fraction of 0 or less (-0.5 gives
    // -0.5) and fails the lower bound, as does a position on a vertex (2.0 gives 0).
    const double f = fraction(newPosition);
    if (f < mEdgeParamTol - kSlack || f > 1.0 - mEdgeParamTol + kSlack)
        return 0;
    const auto found = std::find_if(mEdgeParams.begin(), mEdgeParams.end(),
                                    [&](double p) { return std::fabs(p - oldPosition) < 0.0001; });
    if (found == mEdgeParams.end())
        return 0;
    // The moved point is left out of the comparison, so it may be shifted by less than the
    // tolerance, but it may not come that close to another point.
    for (auto it = mEdgeParams.begin(); it != mEdgeParams.end(); ++it)
        if (it != found && std::fabs(*it - newPosition) < mEdgeParamTol)
            return 0;
    assertWriteEnabled();
    *found = newPosition;
    return 1;
}

// Moves the point and answers where it now lies in space. The edges no longer exist in the blended
// body, so the part is rolled back to before this fillet to measure on them.
int TsFwFillet::setEdgeParamAndGetPosition(double oldPosition, double newPosition, TsGePoint3d& point)
{
    if (setEdgeParam(oldPosition, newPosition) == 0)
        return 0;
    TsMeWriteAccess access(partId());
    auto* part = TsFwPart::cast(access.object());
    if (part == nullptr || part->historyStream() == nullptr ||
        part->rollbackWithoutPrune(DbRef__TsFwFeature(objectId())) != kOk)
        return 0;
    bool found = false;
    {
        FwLocalMod::FilletTablesScope scope(sTables);
        ENTITY_LIST edges;
        getTargetEdges(edges);
        FwLocalMod::FilletChain chain;
        position p;
        // Every recorded edge has to be found: with one missing, the chain would count its
        // segments differently and the position would name a place on another edge.
        found = edges.iteration_count() == mEdges.length() && chain.build(edges) && chain.pointAt(newPosition, p);
        if (found)
            point = TsGePoint3d(p.x(), p.y(), p.z());
    }
    // The tables scope has ended by now, so no edge of the rolled-back body is held while the part
    // moves forward. This also runs when the point was not found, as the part must not stay rolled
    // back.
    if (TsFwHistoryStream* stream = part->historyStream())
        stream->rollAllTheWayForward();
    FwHistory::currentHistoryMgr().clearCurrentDelta();
    // The chain gives the point in the part's own coordinates. When this part is the active one,
    // the point is moved to where that instance is shown.
    if (found && FwSelect::activePartInstance().part().id() == partId())
        point.transformBy(FwSelect::activePartInstance().cachedTransform());
    return found ? 1 : 0;
}

int TsFwFillet::getParamAndRadii(std::vector<double>& positions, DbRefTsMeValArray<TsFwParam>& params) const
{
    positions.clear();
    params.removeAll();
    // The record says it all: the fillet's edges are gone from the body it made, and
    // looking for them there would also fill the compute's tables outside a compute.
    if (mEdges.isEmpty() || mSizes.isEmpty())
        return 0;
    // The values themselves are not kept: this pass makes sure each radius evaluates to a finite
    // number. One that does not empties the answer, so a caller gets the complete lists or 0.
    for (int i = 0; i < mSizes.length(); ++i) {
        double v = 0;
        if (paramValue(mSizes[i], v) != kOk)
            return 0;
    }
    radiusPoints(positions, params);
    return static_cast<int>(positions.size());
}

// Gives positions and parameters in order along the chain. Sizes a, b, c, d, e with edge
// parameters 1.5, 0.5 pair up as 0-a, 1-b, 2-c, 1.5-d, 0.5-e and come out as 0-a, 0.5-e, 1-b,
// 1.5-d, 2-c.
void TsFwFillet::radiusPoints(std::vector<double>& positions, DbRefTsMeValArray<TsFwParam>& params) const
{
    positions.clear();
    params.removeAll();
    // The vertex radii stand at the chain's vertices 0, 1, ...; each interior
    // point's radius follows them in the order of the edge parameters.
    const int vertexRadii = mSizes.length() - static_cast<int>(mEdgeParams.size());
    std::vector<std::pair<double, int>> at;
    for (int i = 0; i < vertexRadii; ++i)
        at.emplace_back(static_cast<double>(i), i);
    for (std::size_t k = 0; k < mEdgeParams.size(); ++k)
        at.emplace_back(mEdgeParams[k], vertexRadii + static_cast<int>(k));
    // The stable sort keeps a vertex radius ahead of an interior point filed at the same position.
    std::stable_sort(at.begin(), at.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [position, index] : at) {
        positions.push_back(position);
        // A damaged record can hold more points than sizes: 1 size and 2 points make vertexRadii
        // -1 and the indices -1 and 0. The index without a size yields a null reference, so both
        // lists keep the same length.
        params.append(index >= 0 && index < mSizes.length() ? mSizes[index] : DbRef<TsFwParam>());
    }
}

// --- names, display and edit --------------------------------------------------------------

const char* TsFwFillet::uiName() const
{
    return isChamfer() ? messageOrDefault("Chamfer", kMsgModule, 14) : messageOrDefault("Fillet", kMsgModule, 13);
}

TsMeDBString TsFwFillet::userName() const
{
    switch (mFilletType) {
    case kChamferEqual:
        return TsMeDBString(messageOrDefault("Chamfer Equal distance", kMsgModule, 7));
    case kChamferTwoDistances:
        return TsMeDBString(messageOrDefault("Chamfer Two distances", kMsgModule, 8));
    case kChamferDistanceAngleLeft:
    case kChamferDistanceAngleRight:
        return TsMeDBString(messageOrDefault("Chamfer Distance x angle", kMsgModule, 9));
    default:
        return TsMeDBString(messageOrDefault("Fillet", kMsgModule, 6));
    }
}

unsigned long TsFwFillet::customFilter() const { return FW_FILLET_FEAT; }

// The expressions are evaluated anew in each parameter's scope. A radius that cannot be opened or
// evaluated is left out of the listing without stopping it.
void TsFwFillet::list() const
{
    TsFwLocalModFeat::list();
    if (mFilletType == kVariable) {
        // Each radius with its place along the chain.
        std::vector<double> at;
        DbRefTsMeValArray<TsFwParam> params;
        radiusPoints(at, params);
        for (int i = 0; i < params.length(); ++i) {
            FwObjectRead<TsFwParam> p(params[i].id());
            double value = 0;
            if (p && TsFwParam::evaluate(value, p->valueString(), p->paramScope()) == kOk)
                tsutPrintf("\nRadius at %s: %g", TsFwParam::printNumber(at[i]).c_str(), value);
        }
        return;
    }
    if (mFilletType != kConstant || mSizes.isEmpty())
        return;
    FwObjectRead<TsFwParam> p(mSizes[0].id());
    double value = 0;
    if (p && TsFwParam::evaluate(value, p->valueString(), p->paramScope()) == kOk)
        tsutPrintf(messageOrDefault("\nRadius: %g", kMsgModule, 10), value);
}

Tsrn::ErrorStatus TsFwFillet::setScaleFlag()
{
    // The angle of a distance-and-angle chamfer is no length.
    const int n = mFilletType == kChamferDistanceAngleLeft || mFilletType == kChamferDistanceAngleRight
                      ? mSizes.length() - 1
                      : mSizes.length();
    for (int i = 0; i < n; ++i) {
        if (mSizes[i].isNull())
            continue;
        DbRef<TsFwParam> w(mSizes[i].id(), TsDb::kForWrite);
        if (w.isOpen())
            w->setScaleFlag(1);
    }
    return Tsrn::eOk;
}

// Names the edge ids and sizes this fillet refers to. A new kind of reference in the record has to
// be added here as well as in the filers and replicateFrom.
void TsFwFillet::scanRefs(DbRefTsMeValSet<TsDbObject>& set) const
{
    for (int i = 0; i < mEdges.length(); ++i)
        set.add(mEdges[i].id());
    for (int i = 0; i < mSizes.length(); ++i)
        set.add(mSizes[i].id());
}

// A chamfer is edited through its dialog. Other kinds answer kOk with nothing changed here. The
// feature is marked edited on kOk alone, so kNothingChanged or a refused answer leaves it
// unmarked.
Fw::Status TsFwFillet::edit(TsFwFeatureId&)
{
    if (Klvx::Fw::TrxApi::get() == nullptr)
        return kFailed;
    if (!isChamfer())
        return kOk;
    const Fw::Status st = editDimensions();
    if (st == kOk)
        setFeatureEdited(true);
    return st;
}

Fw::Status TsFwFillet::editDimensions()
{
    Klvx::Fw::TrxApi* api = Klvx::Fw::TrxApi::get();
    if (api == nullptr)
        return kFailed;
    int changed = 0;
    // Writes one expression and notes in changed whether the text differed. A refused expression
    // is reported with the message for that size and its status is handed back for the caller to
    // stop on.
    const auto setSize = [&](int i, const std::string& text, int message) {
        if (i >= mSizes.length() || mSizes[i].isNull())
            return kFailed;
        DbRef<TsFwParam> p(mSizes[i].id(), TsDb::kForWrite);
        if (!p.isOpen())
            return kFailed;
        int was = 0;
        const Fw::Status st = p->setNewValue(text, 1, &was);
        if (st != kOk)
            tsutPrintf(messageOrDefault("\n%s", kMsgModule, message), TsFwErrorMgr::getErrorMessage(st).c_str());
        changed |= was;
        return st;
    };
    if (isChamfer()) {
        FwChamferInput input;
        {
            FwPartRead part(partId());
            input.setScope(part ? part->paramScope().id() : TsDbObjectId());
        }
        const std::string first = expressionOf(rRadiusValue(0));
        const std::string second = expressionOf(rRadiusValue(1));
        switch (mFilletType) {
        case kChamferEqual:
            input.setKind(FwChamferInput::kEqual);
            // An equal chamfer offers its one distance for both fields, so a switch to two
            // distances in the dialog starts from a sensible second value.
            input.setDistances(first, first);
            break;
        case kChamferTwoDistances:
            input.setKind(FwChamferInput::kTwoDistances);
            input.setDistances(first, second);
            break;
        default:
            input.setKind(FwChamferInput::kDistanceAngle);
            // The second stored size is an angle here, so it must not go into the distance field;
            // that field keeps what the input held already.
            input.setDistances(first, input.secondDistance());
            input.setAngle(second);
            break;
        }
        if (const auto st = static_cast<Fw::Status>(api->chamferDialog(input)); st != kOk)
            return st;
        // The answer is checked whole before any size changes.
        if (const Fw::Status st = input.check(); st != kOk)
            return st;
        // The dialog may choose another kind: a distance and angle chamfer keeps
        // the side its angle is measured on.
        const std::uint8_t kind = input.kind() == FwChamferInput::kEqual          ? kChamferEqual
                                  : input.kind() == FwChamferInput::kTwoDistances ? kChamferTwoDistances
                                  : mFilletType == kChamferDistanceAngleRight     ? kChamferDistanceAngleRight
                                                                                  : kChamferDistanceAngleLeft;
        const int sizes = kind == kChamferEqual ? 1 : 2;
        const std::string secondText = kind == kChamferTwoDistances ? input.secondDistance() : input.angle();
        // The sizes are brought to the number the new kind needs before the kind is stored, so a
        // failure while making the second size leaves the old kind in place. Between two distances
        // and distance with angle the count stays 2: the same parameter takes the new text further
        // down.
        if (kind != mFilletType) {
            assertWriteEnabled();
            // From two sizes to one, the second is dropped from the end, so the first keeps its
            // index and its parameter.
            while (mSizes.length() > sizes)
                dropSize(mSizes[mSizes.length() - 1]);
            if (mSizes.length() < sizes) {
                // A second size the chamfer did not have becomes a new part parameter.
                DbRef<TsFwParamScope> scope(input.scope());
                std::string name;
                {
                    // The scope is open for write just long enough to hand out a name, and closed
                    // before the parameter is made in it.
                    DbRef<TsFwParamScope> w(scope.id(), TsDb::kForWrite);
                    if (!w.isOpen())
                        return kFailed;
                    name = w->getNextName();
                }
                DbRef<TsFwParam> made;
                if (const Fw::Status st = TsFwParam::make(made, name, scope, secondText); st != kOk)
                    return st;
                mSizes.append(made);
                connectDepNode(DbRef__TsFwDepNode(made.id()));
            }
            mFilletType = kind;
            changed = 1;
        }
        if (const Fw::Status st = setSize(0, input.firstDistance(), 4); st != kOk)
            return st;
        if (sizes == 2)
            if (const Fw::Status st = setSize(1, secondText, 5); st != kOk)
                return st;
        // changed is set by a new kind or by a text that differed, so confirming the dialog
        // untouched answers kNothingChanged, and edit does not mark the feature.
        return changed != 0 ? kOk : kNothingChanged;
    }
    for (int i = 0; i < mSizes.length(); ++i) {
        std::string text;
        double value = 0;
        if (const Fw::Status st = FwVolume::promptForParamExpression(
                mSizes[i].id(), messageOrDefault("New fillet radius", kMsgModule, 1), text, value);
            st != kOk)
            return st;
        // A radius of 0 is taken (the compute refuses it); a negative one or one
        // that is no number is not.
        if (!(value >= 0)) {
            tsutPrintf("%s", messageOrDefault("\nFillet radius must be greater than 0.", kMsgModule, 2));
            return Fw::eBadInput;
        }
        if (value > 0)
            if (const Fw::Status st = FwLocalMod::checkBlendSize(value, FwLocalMod::SizeKind::kLength); st != kOk)
                return st;
        if (const Fw::Status st = setSize(i, text, 3); st != kOk)
            return st;
    }
    return changed != 0 ? kOk : kNothingChanged;
}

// Runs use on the edges as they were before this fillet, then brings the part forward again. The
// chain is null when the edges do not form one. The edges belong to the rolled-back body, so use
// must copy out what it needs and keep no pointer to an edge or to the chain.
Fw::Status TsFwFillet::withEdgesBefore(
    const std::function<void(const ENTITY_LIST&, const FwLocalMod::FilletChain*)>& use)
{
    TsMeWriteAccess access(partId());
    auto* part = TsFwPart::cast(access.object());
    // The edges are found in the body as it was before the fillet blended them.
    // Without a history the part would be rebuilt to get there, the fillet among
    // the features (which cannot compute while its caller holds it): not done.
    if (part == nullptr || part->historyStream() == nullptr)
        return kFailed;
    if (part->rollbackWithoutPrune(DbRef__TsFwFeature(objectId())) != kOk)
        return kFailed;
    {
        FwLocalMod::FilletTablesScope scope(sTables);
        ENTITY_LIST edges;
        getTargetEdges(edges);
        FwLocalMod::FilletChain chain;
        use(edges, chain.build(edges) ? &chain : nullptr);
    }
    Fw::Status st = kOk;
    // A part that cannot be rolled forward makes the whole call fail, even though use has run.
    // Callers therefore look at the status before they trust what use found.
    if (TsFwHistoryStream* stream = part->historyStream(); stream != nullptr && stream->rollAllTheWayForward() != 0)
        st = kFailed;
    FwHistory::currentHistoryMgr().clearCurrentDelta();
    return st;
}

// Gives one point per size in the order of mSizes, which lets displayDimensions pair them by
// index: vertices first, then the interior points. It must be given the unblended edges. On false
// the list may be partly filled.
bool TsFwFillet::labelPointsOn(const ENTITY_LIST& edges, std::vector<TsGePoint3d>& points) const
{
    points.clear();
    const auto at = [](const position& p) { return TsGePoint3d(p.x(), p.y(), p.z()); };
    if (mFilletType == kPerChain) {
        for (int i = 0; i < edges.count(); ++i)
            if (auto* e = dynamic_cast<EDGE*>(edges[i]))
                points.push_back(at(e->mid_pos()));
        return true;
    }
    FwLocalMod::FilletChain chain;
    if (!chain.build(edges))
        return false;
    // In the variable kind mSizes also holds the interior radii, which have no vertex of their
    // own, so the vertex radii are counted separately. The loop is bounded by the chain as well,
    // since the record may disagree with the edges found.
    const int vertexRadii = mFilletType == kVariable ? vertexRadiusCount() : mSizes.length();
    for (int i = 0; i < std::min(vertexRadii, chain.vertexCount()); ++i)
        points.push_back(at(chain.vertices[i]));
    // A two-end fillet's end radius stands at the chain's last vertex.
    if (mFilletType == kTwoEnds && points.size() == 2)
        points.back() = at(chain.vertices.back());
    for (double p : mEdgeParams) {
        position q;
        if (!chain.pointAt(p, q))
            return false;
        points.push_back(at(q));
    }
    return true;
}

Fw::Status TsFwFillet::sizeLabelPoints(std::vector<TsGePoint3d>& points)
{
    // The points of the last compute are used while their number still matches the sizes. After
    // addRadiusPoint there is one size more than cached points, for example, and the part is
    // rolled back to find them again.
    if (!mLabelPoints.empty() && static_cast<int>(mLabelPoints.size()) == mSizes.length()) {
        points = mLabelPoints;
        return kOk;
    }
    bool found = false;
    const Fw::Status st = withEdgesBefore([&](const ENTITY_LIST& edges, const FwLocalMod::FilletChain*) {
        found = labelPointsOn(edges, points);
        feedbackLinesOn(edges, mFeedbackLines);
    });
    return st != kOk ? st : found ? kOk : kFailed;
}

// Samples the edges of a two-end or variable fillet for display. Other kinds get an empty list,
// which also clears the lines of an earlier kind.
void TsFwFillet::feedbackLinesOn(const ENTITY_LIST& edges, std::vector<std::vector<TsGePoint3d>>& lines) const
{
    lines.clear();
    if (mFilletType != kTwoEnds && mFilletType != kVariable)
        return;
    for (int i = 0; i < edges.count(); ++i)
        if (auto* e = dynamic_cast<EDGE*>(edges[i]))
            lines.push_back(FwSelect::edgeSamples(e));
}

// Turns a point in space into a position along the chain: the edge's index plus the fraction on
// it, so a point a quarter along the third edge gives 2.25. The point has to be in the part's
// coordinates, as it is compared with the part's edges.
Fw::Status TsFwFillet::positionNearest(const TsGePoint3d& point, double& out)
{
    bool found = false;
    const Fw::Status st = withEdgesBefore([&](const ENTITY_LIST&, const FwLocalMod::FilletChain* chain) {
        if (chain == nullptr)
            return;
        const position at(point.x, point.y, point.z);
        double nearest = 0;
        for (int i = 0; i < static_cast<int>(chain->edges.size()); ++i) {
            position foot;
            // The foot is taken on the edge's whole underlying curve and may lie beyond its ends,
            // so fractionOn has to confirm the place on edge i before it counts. Nearest has no
            // meaning until found is set, hence the order of the tests.
            chain->edges[i]->geometry()->equation().point_perp(at, foot);
            double f = 0;
            if ((!found || (foot - at).len() < nearest) && chain->fractionOn(i, at, f)) {
                nearest = (foot - at).len();
                out = i + f;
                found = true;
            }
        }
    });
    if (st == kOk && found)
        return kOk;
    // Without the body before the fillet, the chords between the vertices the last
    // compute found stand for the edges (exact for straight ones).
    const int vertices = mFilletType == kVariable ? vertexRadiusCount() : 0;
    if (vertices < 2 || static_cast<int>(mLabelPoints.size()) < vertices)
        return kFailed;
    double nearest = -1;
    for (int i = 0; i + 1 < vertices; ++i) {
        const TsGeVector3d chord = mLabelPoints[i + 1] - mLabelPoints[i];
        // The squared length serves as the divisor of the projection. A chord without length, or
        // with a coordinate that is no number, is skipped before the division.
        const double length2 = chord.dotProduct(chord);
        if (!(length2 > 0))
            continue;
        // For a chord from (0,0,0) to (10,0,0) and a point at (4,3,0), f is 40 / 100 = 0.4 and the
        // distance is 3. On the second chord (i = 1) this gives the position 1.4. Clamping keeps a
        // point beyond an end at that end's vertex.
        const double f = std::clamp((point - mLabelPoints[i]).dotProduct(chord) / length2, 0.0, 1.0);
        const double d = (mLabelPoints[i] + chord * f - point).length();
        if (nearest < 0 || d < nearest) {
            nearest = d;
            out = i + f;
        }
    }
    return nearest >= 0 ? kOk : kFailed;
}

// Adds an interior radius to a variable fillet. With 3 vertex radii the chain has the segments 0
// and 1, so 1.5 is taken and 2.5 refused. The position must also keep its distance from the
// vertices and from the points already there. Everything is checked before a parameter is made.
Fw::Status TsFwFillet::addRadiusPoint(double position, const std::string& text)
{
    const double f = fraction(position);
    if (mFilletType != kVariable || !std::isfinite(position) || position < 0 ||
        std::trunc(position) >= vertexRadiusCount() - 1 || f < mEdgeParamTol - 1e-9 || f > 1 - mEdgeParamTol + 1e-9)
        return Fw::eBadInput;
    for (double p : mEdgeParams)
        if (std::fabs(p - position) < mEdgeParamTol)
            return Fw::eBadInput;
    DbRef<TsFwParamScope> scope;
    {
        FwPartRead part(partId());
        if (!part)
            return kFailed;
        scope = part->paramScope();
    }
    std::string name;
    {
        DbRef<TsFwParamScope> w(scope.id(), TsDb::kForWrite);
        if (!w.isOpen())
            return kFailed;
        name = w->getNextName();
    }
    DbRef<TsFwParam> made;
    if (const Fw::Status st = TsFwParam::make(made, name, scope, text); st != kOk)
        return st;
    assertWriteEnabled();
    // Size and position are both appended, which keeps the end of mSizes parallel to mEdgeParams.
    // The points need not be in order along the chain.
    mSizes.append(made);
    mEdgeParams.push_back(position);
    connectDepNode(DbRef__TsFwDepNode(made.id()));
    return kOk;
}

// Puts one temporary radius label per size into the drawing. Chamfers have none and answer kOk.
// The ids of the labels are kept in the document's static data, where undisplayDimensions finds
// them.
Fw::Status TsFwFillet::displayDimensions(FACE*, const TsGePoint3d& point, const TsGeMatrix3d& xform)
{
    if (isChamfer())
        return kOk;
    // Earlier labels and feedback lines go first, otherwise a second call would show them twice.
    undisplayDimensions();
    std::vector<TsGePoint3d> points;
    if (mFilletType == kConstant || mFilletType == kFixedWidth)
        points.push_back(point);
    else if (const Fw::Status st = sizeLabelPoints(points); st != kOk)
        return st;
    // Labels and sizes are paired by index below, so a differing count ends the display before
    // anything is drawn.
    if (static_cast<int>(points.size()) != mSizes.length())
        return kFailed;
    TsFwDocInfo* doc = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    if (doc == nullptr)
        return kFailed;
    const int vertexRadii = mFilletType == kVariable ? vertexRadiusCount() : mSizes.length();
    TsDbDatabase* db = database() != nullptr ? database() : tsrnCurrentDatabase();
    // A two-end or variable fillet shows the edges its radii run along.
    kvFilletCommand* feedback = kvFilletCommand::documentInput();
    if (feedback != nullptr && (mFilletType == kTwoEnds || mFilletType == kVariable)) {
        feedback->clearFeedbackLines();
        for (const std::vector<TsGePoint3d>& samples : mFeedbackLines) {
            if (samples.size() < 2)
                continue;
            auto line = std::make_unique<TsImPline>();
            // The transform is applied to a copy: mFeedbackLines stays in the part's coordinates
            // and can be shown again with another transform.
            std::vector<TsGePoint3d> at = samples;
            for (TsGePoint3d& p : at)
                p.transformBy(xform);
            line->setPoints(at);
            line->setColor(kFeedbackColor);
            line->draw();
            feedback->feedbackLines().push_back(std::move(line));
        }
        doc->staticData().setFilletCachedTransformation(xform);
    }
    const int mode = sketchIntSetting(db, "KVDIMDISPMODE", 0);
    for (int i = 0; i < mSizes.length(); ++i) {
        double value = 0;
        {
            FwObjectRead<TsFwParam> p(mSizes[i].id());
            if (!p || TsFwParam::evaluate(value, p->valueString(), p->paramScope()) != kOk || !std::isfinite(value))
                return kFailed;
        }
        std::string label;
        if (mode >= 1 && mode <= 3) {
            // The parameter's name, name=expression or expression.
            if (computeDimDisplayText(kRadiusDimension, mSizes[i], label, false) != kOk)
                return kFailed;
        } else {
            label = std::string(messageOrDefault("R=", kMsgModule, 15)) +
                    (value == 0 ? (mFilletType == kTwoEnds ? "0" : "*") : TsFwParam::printNumber(value));
        }
        // The radii at both ends of the chain cannot be cleared. With 3 vertex radii and one
        // interior point, i = 0 and i = 2 give 0, i = 1 and i = 3 give 1.
        const int clearable = i == 0 || i == vertexRadii - 1 ? 0 : 1;
        // An interior radius carries its position so that the label can name the point it stands
        // for; -1 marks a vertex radius. With 3 vertex radii, i = 3 takes mEdgeParams[0].
        const double edgeParam = i >= vertexRadii ? mEdgeParams[i - vertexRadii] : -1.0;
        TsGePoint3d at = points[i];
        // A constant or fixed-width fillet has its label at the point the caller gave, which is
        // used as it is. The other points were found on the part's edges and need the transform.
        if (mFilletType != kConstant && mFilletType != kFixedWidth)
            at.transformBy(xform);
        auto* display = new TsFwRadiusDisplay(mSizes[i].id(), objectId(), partId(), at, label, kvFilletCommand::kNotGiven,
                                              clearable, edgeParam);
        TsDbObjectId id;
        // Once added, the label belongs to the database and has to be closed, not deleted. Labels
        // already added when a later one fails stay in the list, so the next undisplayDimensions
        // removes them.
        if (DbUtil::addMspaceEntity(db, display, id) != Tsrn::eOk) {
            delete display;
            return kFailed;
        }
        display->close();
        DbUtil::makeEntTempGraphic(id);
        doc->staticData().radiusDisplays().push_back(id);
    }
    FwSelect::FwFlushGraphics();
    return kOk;
}

// Removes what displayDimensions put up. The user or an undo may have erased a label already, so
// null and erased ids are passed over; the list is emptied in either case.
void TsFwFillet::undisplayDimensions()
{
    TsFwDocInfo* doc = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    if (doc == nullptr)
        return;
    for (const TsDbObjectId& id : doc->staticData().radiusDisplays()) {
        if (id.isNull() || id.isErased())
            continue;
        DbUtil::removeEntTempGraphic(id);
        TsDbObject* o = nullptr;
        if (tsdbOpenObject(o, id, TsDb::kForWrite) == Tsrn::eOk) {
            o->erase();
            o->close();
        }
    }
    doc->staticData().radiusDisplays().clear();
    if (kvFilletCommand* feedback = kvFilletCommand::documentInput())
        feedback->clearFeedbackLines();
    if (doc->staticData().filletFeedbackEdge().iteration_count() > 0)
        doc->staticData().filletFeedbackEdge().clear();
    FwSelect::FwFlushGraphics();
}

// --- compute ------------------------------------------------------------------------------

Fw::Status TsFwFillet::compute(const TsFwComputeContext& context)
{
    const bool normal = TsFwComputeAsNormalContext::cast(&context) != nullptr;
    // Other contexts, such as a pattern instance, leave the edge ids as they are.
    if (normal) {
        // The ids wait for the fillet: their edges are found as it starts.
        for (int i = 0; i < mEdges.length(); ++i) {
            DbRef<TsFwEdgeId> id(mEdges[i].id(), TsDb::kForWrite);
            if (id.isOpen())
                id->compute(TsFwComputeAsNormalContext::defaultContext());
        }
    }
    FwLocalMod::FilletTablesScope scope(sTables);
    FwLocalMod::pushBlendOptions();
    // computeBlends runs as the argument, so each of its early returns still reaches
    // popBlendOptions and the options pushed above do not outlast this compute. The tables are
    // cleared after that, when the scope ends.
    return FwLocalMod::popBlendOptions(computeBlends(context, normal));
}

// Runs from the cheap checks to the change of the body: part, record, edges, sizes, then the
// blends and at last the graph. A failure in the checks returns before the body is touched.
Fw::Status TsFwFillet::computeBlends(const TsFwComputeContext& context, bool normal)
{
    using namespace FwLocalMod;
    if (const Fw::Status st = computeAndCheckPart(context); st != kOk)
        return st;
    if (const Fw::Status st = checkRecord(); st != kOk)
        return st;
    const std::vector<DbRef__TsFwEdgeId> ids = edgeIdList();
    ENTITY_LIST targets;
    getTargetEdges(targets);
    // A pattern instance may find none of its edges by the ids alone, as these name the edges of
    // the source. Then they are looked up through the instance's context.
    if (targets.iteration_count() == 0 && TsFwComputeAsInstanceContext::cast(&context) != nullptr)
        getPatternInstanceTargetEdges(ids, context, sTables, targets);
    if (targets.iteration_count() == 0) {
        tsutPrintf("\nThe fillet %s finds none of its edges in the part.", name());
        return kNoEdges;
    }
    // Counted before addSmoothEdgeSequence runs. Both the decision on vertex blends and the first
    // free vertex number in the naming rest on this count, so keep it ahead of the chain growth.
    const int n = targets.iteration_count();
    std::vector<double> values;
    for (int i = 0; i < mSizes.length(); ++i) {
        double v = 0;
        if (const Fw::Status st = paramValue(mSizes[i], v); st != kOk)
            return st;
        values.push_back(v);
    }
    if (const Fw::Status st = checkSizes(values); st != kOk)
        return st;
    // The comparison depends on the order of the kinds: those up to the last chamfer are extended
    // along smooth edges, those after it are blended on the edges as recorded.
    if (mFilletType <= kChamferDistanceAngleRight)
        addSmoothEdgeSequence(targets, ids, sTables, ChainGrowth{mFilletType, values[0], normal});
    // Where the sizes' labels stand, while the edges are there to say.
    std::vector<TsGePoint3d> labels;
    std::vector<std::vector<TsGePoint3d>> lines;
    if (mFilletType == kTwoEnds || mFilletType == kVariable || mFilletType == kPerChain) {
        // The result is not needed here: if the points cannot all be found, the list is too short
        // and sizeLabelPoints rejects it by its count.
        labelPointsOn(targets, labels);
        feedbackLinesOn(targets, lines);
    }

    Fw::Status st = kOk;
    switch (mFilletType) {
    case kConstant:
        // A refused round shows when its graph is blended.
        setConstantRounds(targets, values[0]);
        break;
    case kTwoEnds:
    case kFixedWidth:
        st = setChainRadius(targets, mFilletType, values);
        break;
    case kPerChain:
        st = setChainRounds(targets, ids, values);
        break;
    case kVariable:
        st = setVariableRadii(targets, values);
        break;
    default:
        st = setChamfers(targets, mFilletType, values);
        break;
    }
    if (st != kOk)
        return st;
    // With a single edge there is no vertex between recorded edges to blend.
    if (n > 1)
        if (st = setVertexBlends(targets, mFilletType == kConstant || mFilletType == kPerChain); st != kOk)
            return st;

    TsMeWriteAccess access(partId());
    auto* part = TsFwPart::cast(access.object());
    BODY* body = part != nullptr ? part->bodyToModify() : nullptr;
    if (body == nullptr)
        return kFailed;
    // What the new faces are named by: the fillet, the parent features of the compute now running,
    // the naming version and the running numbers. New vertex numbers start at n, behind those of
    // the recorded edges.
    BlendGraphs run;
    run.edgeIds = ids;
    run.naming.fillet = DbRef__TsFwFeature(objectId());
    run.naming.parents = TsFwDepMgr::currentParentFeatureIdList();
    run.naming.version = mFilletVersion;
    run.naming.upgrade = TsFwDepMgr::isDoingUpgradeCompute();
    run.naming.counter = 1;
    run.naming.nextFreeVertex = n;
    st = blendGraphs(sTables, targets, body, run);
    // Whatever the kernel answered, a body it left invalid is never passed on.
    if (const outcome checked = api_check_entity(body); !checked.ok()) {
        tsutPrintf("\nThe fillet %s left the part's body invalid: the fillet fails.", name());
        TsFwErrorMgr::registerAcisError(checked);
        // The blend's own error is the more telling one and is kept. kBadBlendResult is for a
        // blend that reported success but left an invalid body.
        return st != kOk ? st : kBadBlendResult;
    }
    if (st != kOk) {
        if (st == kBlendBroken)
            tsutPrintf("\nThe fillet %s was broken off.", name());
        else
            tsutPrintf("\nThe fillet %s cannot be made on its edges: %s", name(),
                       TsFwErrorMgr::getErrorMessage(st).c_str());
        return st;
    }
    removeSystemTagAttribs(body);
    // The labels and lines are stored after the blend has succeeded, so a failed compute leaves
    // those of the last good one in place.
    mLabelPoints = labels;
    mFeedbackLines = lines;
    return kOk;
}

// The second size of a distance-and-angle chamfer is checked as an angle, every other size as a
// length. The first one refused ends the check and is printed with its value.
Fw::Status TsFwFillet::checkSizes(const std::vector<double>& values) const
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        const bool angle =
            (mFilletType == kChamferDistanceAngleLeft || mFilletType == kChamferDistanceAngleRight) && i == 1;
        if (const Fw::Status st = FwLocalMod::checkBlendSize(values[i], angle ? FwLocalMod::SizeKind::kAngle
                                                                              : FwLocalMod::SizeKind::kLength);
            st != kOk) {
            tsutPrintf("\nThe fillet %s has a size that cannot be made (%g).", name(), values[i]);
            return st;
        }
    }
    return kOk;
}

Fw::Status TsFwFillet::setVariableRadii(const ENTITY_LIST& targets, const std::vector<double>& values)
{
    FwLocalMod::FilletChain chain;
    if (!chain.build(targets)) {
        tsutPrintf("\nThe edges of the fillet %s do not run end to end as one chain.", name());
        return kCountMismatch;
    }
    // Vertex radii are matched to vertices by index, so the counts have to agree exactly. A body
    // change that splits or merges an edge shows up here, before a radius lands on the wrong
    // vertex.
    const int vertexRadii = vertexRadiusCount();
    if (vertexRadii != chain.vertexCount() || static_cast<int>(values.size()) != mSizes.length()) {
        tsutPrintf("\nThe fillet %s has %d vertex radii for the %d vertices of its edges.", name(), vertexRadii,
                   chain.vertexCount());
        return kCountMismatch;
    }
    std::vector<std::pair<double, double>> radiusAt;
    for (int i = 0; i < vertexRadii; ++i)
        radiusAt.emplace_back(static_cast<double>(i), values[i]);
    for (std::size_t k = 0; k < mEdgeParams.size(); ++k)
        radiusAt.emplace_back(mEdgeParams[k], values[vertexRadii + k]);
    std::stable_sort(radiusAt.begin(), radiusAt.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // With the tolerance of 0.05 the smallest distance is 0.01, looser than what setEdgeParam
    // asks, so closer points from an older record still compute. The comparison is negated so that
    // a position that is no number is refused too.
    for (std::size_t i = 1; i < radiusAt.size(); ++i)
        if (!(radiusAt[i].first - radiusAt[i - 1].first >= mEdgeParamTol / 5)) {
            tsutPrintf("\nThe fillet %s has two radius points at one place (%g).", name(), radiusAt[i].first);
            return kCountMismatch;
        }
    return FwLocalMod::setVariableRadius(chain, radiusAt);
}

// Groups the edges into smooth chains and gives each chain one radius. If a and b of the edges a,
// b, c run smoothly into each other, the chains are {a, b} and {c}, and two radii are needed. The
// chains follow the order of the recorded edges, which decides which radius goes where.
Fw::Status TsFwFillet::setChainRounds(const ENTITY_LIST& targets, const std::vector<DbRef__TsFwEdgeId>& ids,
                                      const std::vector<double>& values)
{
    using namespace FwLocalMod;
    std::vector<ENTITY_LIST> chains;
    ENTITY_LIST covered;
    for (int i = 0; i < targets.count(); ++i) {
        auto* e = static_cast<EDGE*>(targets[i]);
        // An edge already in an earlier chain must not start another, or the chains would
        // outnumber the radii.
        if (e == nullptr || covered.lookup(e) >= 0)
            continue;
        ENTITY_LIST chain;
        // An edge for which no smooth sequence can be found is a chain of its own.
        if (!api_smooth_edge_seq(e, chain).ok() || chain.iteration_count() == 0)
            chain.add(e);
        covered.add(chain);
        chains.push_back(chain);
    }
    if (chains.size() != values.size()) {
        tsutPrintf("\nThe fillet %s has %d radii for %d chains of edges.", name(), static_cast<int>(values.size()),
                   static_cast<int>(chains.size()));
        return kCountMismatch;
    }
    for (std::size_t k = 0; k < chains.size(); ++k) {
        ENTITY_LIST& chain = chains[k];
        EDGE* first = nullptr;
        if (firstTargetInSequence(first, targets, chain) && first != nullptr) {
            // The chain is ordered from its first recorded edge. Neighbours found through
            // smoothness are then entered in the shared edge array, each one once, because
            // position is asked before the entry is made.
            orderEdgeChain(first, ids, sTables, chain);
            for (int i = 0; i < chain.count(); ++i)
                if (auto* e = static_cast<EDGE*>(chain[i]); e != nullptr && sTables.position(e) < 0)
                    sTables.edgeArray.push_back(e);
        }
        setConstantRounds(chain, values[k]);
    }
    return kOk;
}

// --- record -------------------------------------------------------------------------------

Tsrn::ErrorStatus TsFwFillet::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (const Tsrn::ErrorStatus es = TsFwLocalModFeat::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    // Beyond the base class's fields, the fillet's own go to file and undo filers alone.
    // dwgInFields makes the same test, and the two have to agree or the reading gets out of step.
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    // This order is the file format: kind, edges, sizes, radius points, version. dwgInFields reads
    // in the same order, so a new field goes to the end with a version constant of its own.
    filer->writeUInt8(mFilletType);
    writeRefs(filer, mEdges);
    writeRefs(filer, mSizes);
    filer->writeUInt32(static_cast<std::uint32_t>(mEdgeParams.size()));
    for (double p : mEdgeParams)
        filer->writeDouble(p);
    filer->writeUInt8(mFilletVersion);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwFillet::dwgInFields(TsDbDwgFiler* filer)
{
    return dwgInFields(filer, TsFwAppl::getDatabaseVersion(filer->database() ? filer->database() : database()));
}

Tsrn::ErrorStatus TsFwFillet::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    if (const Tsrn::ErrorStatus es = TsFwLocalModFeat::dwgInFields(filer, version); es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    // An undo record was written by the running program in the current layout, so the drawing's
    // version does not count for it.
    const bool undo = kind == TsDb::kUndoFiler;
    filer->readUInt8(&mFilletType);
    readRefs(filer, mEdges);
    if (undo || !(version < kSizesAsArray)) {
        readRefs(filer, mSizes);
    } else {
        // Older drawings kept two single references, the second null for one size.
        DbRef<TsFwParam> first, second;
        // Both references are read even when the second is null, since both take up room in the
        // record.
        first.dwgInFields(filer);
        second.dwgInFields(filer);
        mSizes.removeAll();
        for (const DbRef<TsFwParam>* p : {&first, &second})
            if (!p->isNull())
                mSizes.append(*p);
    }
    if (undo || !(version < kEdgeParamsFiled)) {
        std::uint32_t n = 0;
        if (readCount(filer, n)) {
            mEdgeParams.clear();
            for (std::uint32_t i = 0; i < n && filer->filerStatus() == Tsrn::eOk; ++i) {
                double p = 0;
                filer->readDouble(&p);
                mEdgeParams.push_back(p);
            }
        }
    }
    if (undo || !(version < kVersionFiled))
        filer->readUInt8(&mFilletVersion);
    // The repairs below are for drawings. An undo record restores what was in memory and is taken
    // as it is.
    if (filer->filerStatus() != Tsrn::eOk || undo)
        return filer->filerStatus();
    // A damaged drawing: radius points that are no numbers name no place on the chain.
    const auto bad = std::remove_if(mEdgeParams.begin(), mEdgeParams.end(), [](double p) { return !std::isfinite(p); });
    if (bad != mEdgeParams.end()) {
        tsutPrintf("\nA fillet record held %d radius points that are not numbers: they were dropped.",
                   static_cast<int>(mEdgeParams.end() - bad));
        mEdgeParams.erase(bad, mEdgeParams.end());
    }
    if (mFilletVersion != 0 && mFilletVersion != kVersion3) {
        // Only the old naming has a number of its own; the drawing's age says which applies.
        tsutPrintf("\nA fillet record held an unknown version (%d): read as the drawing's.",
                   static_cast<int>(mFilletVersion));
        mFilletVersion = version < kVersionFiled ? kVersion3 : 0;
    }
    // The unknown kind is kept, not replaced: checkRecord refuses it at compute time, and saving
    // the drawing writes the same value back.
    if (mFilletType > kLastKind)
        tsutPrintf("\nA fillet record held an unknown kind (%d): the fillet will not compute.",
                   static_cast<int>(mFilletType));
    return filer->filerStatus();
}

void TsFwFillet::postRestore() { postRestore(TsFwAppl::getDatabaseVersion(database())); }

// Runs when the fillet's references can be followed, which reading its fields alone does not
// allow. It settles the naming version, then removes edge entries and radius points that cannot be
// used.
void TsFwFillet::postRestore(const TsFwVersion& version)
{
    TsFwLocalModFeat::postRestore(version);
    const auto setManagerVersion = [&](int v) {
        DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(database()).id(), TsDb::kForWrite);
        if (mgr.isOpen())
            mgr->setVersion(v);
    };
    // A fillet with a version of its own hands it to the drawing's manager. One without, from a
    // drawing older than the filed version, gets the old naming and passes that on. In a newer
    // drawing zero stays zero and the manager is left alone.
    if (mFilletVersion != 0) {
        setManagerVersion(mFilletVersion);
    } else if (version < kVersionFiled) {
        mFilletVersion = kVersion3;
        setManagerVersion(kVersion3);
    }
    // Ids of another class (a damaged drawing) name no edge: they are left out.
    for (int i = mEdges.length() - 1; i >= 0; --i) {
        // Null ids are kept, as they say nothing about their class. The loop runs backward so that
        // a removal does not shift entries still to be visited.
        if (mEdges[i].isNull() || TsFwEdgeId::cast(tsmePeekObject(mEdges[i].id())) != nullptr)
            continue;
        tsutPrintf("\nThe fillet %s named an object that is no edge among its edges: it was left out.", name());
        mEdges.removeAt(i);
    }
    if (mFilletType != kVariable)
        return;
    // Taken once for the whole loop: a dropped point takes its own radius with it, so the number
    // of vertex radii stays the same.
    const int vertexRadii = mSizes.length() - static_cast<int>(mEdgeParams.size());
    for (std::size_t i = 0; i < mEdgeParams.size();) {
        const double p = mEdgeParams[i];
        const double segment = std::trunc(p);
        const double f = p - segment;
        if (segment < 0 || segment >= vertexRadii || f < 0.01 || f > 0.99) {
            // The rule keeps the drawing readable; the user is told what it took away.
            tsutPrintf("\nThe fillet %s had a radius point at %g, on no edge of its chain or too close to a "
                       "vertex: it was dropped.",
                       name(), p);
            const std::size_t before = mEdgeParams.size();
            delEdgeParam(p);
            // After a removal the next point has moved to index i, so i stays. If delEdgeParam
            // removed nothing, i has to advance or the loop would never end.
            if (mEdgeParams.size() == before)
                ++i;
            continue;
        }
        ++i;
    }
}

// Takes over another fillet's record, with the inputs replaced by their replicas. The base class's
// error comes first; a source that is no fillet answers 15, a missing edge or first size
// kNotReplicated, and success 0.
int TsFwFillet::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    const int st = TsFwLocalModFeat::replicateFrom(source, resolver);
    const auto* from = TsFwFillet::cast(&source);
    if (st != 0 || from == nullptr)
        return st != 0 ? st : 15;
    mFilletType = from->mFilletType;
    mFilletVersion = from->mFilletVersion;
    // Within one database the manager follows the version taken over. A replica in another
    // database leaves that database's manager alone here.
    if (mFilletVersion != 0 && from->database() == database()) {
        DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(database()).id(), TsDb::kForWrite);
        if (mgr.isOpen())
            mgr->setVersion(mFilletVersion);
    }
    // Without a resolver the replica shares the source's inputs; with one, each id is exchanged
    // for that of its new input.
    const auto input = [&](const TsDbObjectId& id) {
        return resolver != nullptr && !id.isNull() ? resolver->refNewInput(DbRef<TsMeDGrNode>(id)).id() : id;
    };
    // The source can be this very fillet, to have its inputs exchanged in place. The new lists are
    // therefore built in full before the members are assigned, and a missing edge returns with the
    // old lists intact.
    const bool self = from == this;
    DbRefTsMeValArray<TsFwEdgeId> edges;
    for (int i = 0; i < from->mEdges.length(); ++i) {
        const TsDbObjectId id = input(from->mEdges[i].id());
        if (id.isNull())
            return kNotReplicated;
        edges.append(id);
    }
    DbRefTsMeValArray<TsFwParam> sizes;
    // A size without a replica stays in the list as a null entry, so the sizes behind it keep
    // their indices and still match their vertices and radius points.
    for (int i = 0; i < from->mSizes.length(); ++i)
        sizes.append(input(from->mSizes[i].id()));
    const std::vector<double> params = from->mEdgeParams;
    if (!self)
        setFeatureColor(from->getFeatureColor());
    mEdges = edges;
    mSizes = sizes;
    mEdgeParams = params;
    return mSizes.isEmpty() || mSizes[0].isNull() ? kNotReplicated : 0;
}
