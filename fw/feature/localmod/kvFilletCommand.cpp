/*
 * Keeps what a user has given for a fillet or chamfer, sizes as texts, picked edges and radius
 * points, and turns it into a TsFwFillet in the active part. The edges and the kind come from the
 * object that is asked to make the fillet, while makeFillet reads the texts from the record kept
 * with the current document, if there is one. makeFillet and makeChamfer both end in make, which
 * checks the edges and every text, creates one parameter per text, adds the fillet to the database
 * and updates the model.
 */
#include "feature/localmod/kvFilletCommand.h"

#include "feature/localmod/FwBlendSize.h"
#include "feature/localmod/FwChamferInput.h"
#include "feature/localmod/TsFwFillet.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/FwPartRead.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/blend.h>
#include <gkr/topology.h>
#include <tsme/TsImPline.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr Fw::Status kOk = Fw::eOk;
constexpr Fw::Status kFailed = Fw::eGenericError;

// The shared text of a size not given yet.
std::string& notGivenText()
{
    static std::string text = kvFilletCommand::kNotGiven;
    return text;
}

// The default radius text (resource 750) where a text is still empty.
void defaultIfEmpty(std::string& text)
{
    // Writes into the caller's string, so the default stays in the member and later reads find it
    // there.
    if (text.empty())
        text = TsFwAppl::getMessage(750);
}

} // namespace

// --- the document's record -------------------------------------------------------------

kvFilletCommand& TsFwDocInfo::filletInput()
{
    // The record is made at the first request and then lives with the document info, so the sizes
    // last from one command to the next. The deleter is handed over here, where the type is
    // complete.
    if (!mFilletInput)
        mFilletInput = FilletInputPtr(new kvFilletCommand, [](kvFilletCommand* p) { delete p; });
    return *mFilletInput;
}

FwChamferInput& TsFwDocInfo::lastChamferInput()
{
    if (!mChamferInput)
        mChamferInput = ChamferInputPtr(new FwChamferInput, [](FwChamferInput* p) { delete p; });
    return *mChamferInput;
}

void kvFilletCommand::clearFeedbackLines() { mFeedbackLines.clear(); }

// Null when the current document has no info object; callers must be ready for that, as makeFillet
// is by falling back to its own texts.
kvFilletCommand* kvFilletCommand::documentInput()
{
    TsFwDocInfo* doc = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    return doc != nullptr ? &doc->filletInput() : nullptr;
}

// --- construction -----------------------------------------------------------------------

kvFilletCommand::kvFilletCommand() = default;

kvFilletCommand::kvFilletCommand(const kvFilletCommand& o)
    : mFirst(o.mFirst), mSecond(o.mSecond), mKind(o.mKind), mRadiiOverride(o.mRadiiOverride), mRadius1(o.mRadius1),
      mWidth1(o.mWidth1)
{}

kvFilletCommand& kvFilletCommand::operator=(const kvFilletCommand& o)
{
    // Without this test, assigning an object to itself would clear mEdges before copying from it
    // and lose the edges.
    if (this == &o)
        return *this;
    mFirst = o.mFirst;
    mSecond = o.mSecond;
    mEdges.clear();
    mEdges.add(o.mEdges);
    mKind = o.mKind;
    mRadiiOverride = o.mRadiiOverride;
    mRadius1 = o.mRadius1;
    mRadius2 = o.mRadius2;
    mWidth1 = o.mWidth1;
    mWidth2 = o.mWidth2;
    mFurther = o.mFurther;
    mDisplays = o.mDisplays;
    mCurrentDisplay = o.mCurrentDisplay;
    mTransform = o.mTransform;
    return *this;
}

kvFilletCommand::~kvFilletCommand()
{
    mEdges.clear();
    mDisplays.clear();
    mCurrentDisplay = -1;
}

void kvFilletCommand::setLeadingValues(std::int32_t first, std::int32_t second)
{
    mFirst = first;
    mSecond = second;
}

// The argument must not be this object's own list, which would be empty by the time it is added.
void kvFilletCommand::setEdgeList(const ENTITY_LIST& edges)
{
    mEdges.clear();
    // A list keeps each entity once: an edge picked twice is filleted once.
    mEdges.add(edges);
}

// The displays are destroyed while mDisplays still lists them. Radius and width texts are left as
// they are, so the next use starts from the same sizes; the radius points go, since they belong to
// the edges just dropped.
void kvFilletCommand::cleanup(int erase)
{
    destroyRadiusDisplays(erase);
    mEdges.clear();
    mDisplays.clear();
    mCurrentDisplay = -1;
    mPointPositions.clear();
    mPointTexts.clear();
}

// --- texts ---------------------------------------------------------------------------------

std::string kvFilletCommand::radius(int index, int kind, int which) const
{
    // index counts sizes from 1, and which = 1 asks for the second radius or width. kOwnKind
    // stands for the kind set in this object.
    if (kind == kOwnKind)
        kind = mKind;
    switch (kind) {
    case TsFwFillet::kConstant:
    case TsFwFillet::kVariable:
        defaultIfEmpty(which == 1 ? mRadius2 : mRadius1);
        return which == 1 ? mRadius2 : mRadius1;
    case TsFwFillet::kFixedWidth:
        defaultIfEmpty(which == 1 ? mWidth2 : mWidth1);
        return which == 1 ? mWidth2 : mWidth1;
    case TsFwFillet::kPerChain:
        // The first chain uses the plain radius. From the second on the texts come from mFurther,
        // so index 2 reads entry 0 and index 3 entry 1; an index past the end gives the not-given
        // text, which make refuses.
        if (index <= 1)
            return radius(index, TsFwFillet::kConstant, which);
        [[fallthrough]];
    case TsFwFillet::kTwoEnds:
        // Radius displays are not offered: the further sizes are the texts given for them.
        if (index == 1)
            return radius(index, TsFwFillet::kConstant, which);
        if (index >= 2 && index - 2 < static_cast<int>(mFurther.size()))
            return mFurther[static_cast<std::size_t>(index - 2)];
        return notGivenText();
    default:
        return notGivenText();
    }
}

// Radii and widths are kept apart, so changing the kind does not overwrite the sizes of the other.
// Kinds not listed here store nothing, and the result is 0 in every case.
int kvFilletCommand::setRadius(const std::string& first, const std::string& second)
{
    switch (mKind) {
    case TsFwFillet::kConstant:
    case TsFwFillet::kTwoEnds:
    case TsFwFillet::kPerChain:
    case TsFwFillet::kVariable:
        // Without radius displays the first size of a two-end or per-chain fillet is the radius.
        mRadius1 = first;
        mRadius2 = second;
        break;
    case TsFwFillet::kFixedWidth:
        mWidth1 = first;
        mWidth2 = second;
        break;
    default:
        break;
    }
    return 0;
}

std::string kvFilletCommand::filletTypeLabel(int) const
{
    switch (mKind) {
    case TsFwFillet::kConstant:
    case TsFwFillet::kPerChain:
        return TsFwAppl::getMessage(702);
    case TsFwFillet::kTwoEnds:
        return TsFwAppl::getMessage(704);
    case TsFwFillet::kVariable:
        return TsFwAppl::getMessage(703);
    case TsFwFillet::kFixedWidth:
        return TsFwAppl::getMessage(705);
    default:
        return std::string();
    }
}

// --- edges ----------------------------------------------------------------------------------

Fw::Status kvFilletCommand::checkEdges(ENTITY_LIST& edges)
{
    enum class Reason {
        kNone,
        kSameFace,
        kTangent
    } reason = Reason::kNone;
    ENTITY_LIST kept;
    int refused = 0;
    for (int i = 0; i < edges.count(); ++i) {
        auto* edge = dynamic_cast<EDGE*>(edges[i]);
        if (edges[i] == nullptr)
            continue;
        COEDGE* c = edge != nullptr ? edge->coedge() : nullptr;
        COEDGE* p = c != nullptr ? c->partner() : nullptr;
        FACE* f1 = c != nullptr && c->loop() != nullptr ? c->loop()->face() : nullptr;
        FACE* f2 = p != nullptr && p->loop() != nullptr ? p->loop()->face() : nullptr;
        // Two faces exactly (a manifold edge), each with its surface.
        if (edge == nullptr || edge->geometry() == nullptr || f1 == nullptr || f2 == nullptr || p->partner() != c ||
            f1->geometry() == nullptr || f2->geometry() == nullptr) {
            ++refused;
            continue;
        }
        if (f1 == f2) {
            reason = Reason::kSameFace;
            ++refused;
            continue;
        }
        const curve& line = edge->geometry()->equation();
        const surface& s1 = f1->geometry()->equation();
        const surface& s2 = f2->geometry()->equation();
        const interval range = edge->param_range();
        bool angled = false;
        for (int k = 1; k <= 3 && !angled; ++k) {
            // Samples at a quarter, half and three quarters of the range: 2, 4 and 6 for a range
            // of 0 to 8. One angled sample is enough to keep the edge.
            const position at = line.eval_position(range.start_pt() + k * range.length() / 4);
            const unit_vector n1 = s1.eval_normal(s1.param(at));
            const unit_vector n2 = s2.eval_normal(s2.param(at));
            // The length of the cross product is the sine of the angle between the normals.
            // Turning a normal round does not change it, so the senses of the faces need not be
            // looked at.
            angled = (n1 * n2).len() > resnor;
        }
        if (!angled) {
            reason = Reason::kTangent;
            ++refused;
            continue;
        }
        kept.add(edge);
    }
    if (kept.iteration_count() > 0 || refused == 0) {
        if (refused > 0) {
            edges.clear();
            edges.add(kept);
        }
        return kOk;
    }
    // The message follows the last reason met. Edges refused for lacking two proper faces set
    // none, so a list of only those ends without a message here.
    if (reason == Reason::kSameFace)
        tsutPrintf("%s", TsFwAppl::getMessage(745).c_str());
    else if (reason == Reason::kTangent)
        tsutPrintf("%s", TsFwAppl::getMessage(746).c_str());
    return kNoEdges;
}

// --- making ----------------------------------------------------------------------------------

int kvFilletCommand::chainCount() const
{
    const std::vector<int> chains = edgeChains();
    return chains.empty() ? 0 : *std::max_element(chains.begin(), chains.end());
}

// The result runs parallel to mEdges, with 0 left for an empty entry. If the first and third picks
// lie on one chain and the second on another, it is 1, 2, 1.
std::vector<int> kvFilletCommand::edgeChains() const
{
    // Each tangent-continuous chain among the picked edges counts once, numbered
    // in the order its first edge was picked.
    std::vector<int> chainOf(mEdges.count(), 0);
    int chains = 0;
    for (int i = 0; i < mEdges.count(); ++i) {
        auto* edge = static_cast<EDGE*>(mEdges[i]);
        if (edge == nullptr || chainOf[i] != 0)
            continue;
        ++chains;
        ENTITY_LIST chain;
        // When the search fails, the edge forms a chain of its own. Adding it afterwards also
        // makes sure that it takes a number even if the sequence does not list it.
        if (!api_smooth_edge_seq(edge, chain).ok())
            chain.clear();
        chain.add(edge);
        for (int k = i; k < mEdges.count(); ++k)
            if (chainOf[k] == 0 && chain.lookup(mEdges[k]) >= 0)
                chainOf[k] = chains;
    }
    return chainOf;
}

// Gathers the texts the kind calls for and leaves their checking to make. A size that was not
// given arrives there as kNotGiven and stops the fillet before anything is created.
Fw::Status kvFilletCommand::makeFillet()
{
    const kvFilletCommand* texts = documentInput();
    if (texts == nullptr)
        texts = this;
    std::vector<std::string> sizes{texts->radius(1, mKind, 0)};
    switch (mKind) {
    case TsFwFillet::kTwoEnds:
        sizes.push_back(texts->radius(2, mKind, 0));
        break;
    case TsFwFillet::kPerChain:
        // One size per chain of this object's edges: with three chains, sizes 1, 2 and 3 are read,
        // the first being the plain radius and the others the further sizes.
        for (int size = 2, n = chainCount(); size <= n; ++size)
            sizes.push_back(texts->radius(size, mKind, 0));
        break;
    case TsFwFillet::kConstant:
    case TsFwFillet::kFixedWidth:
        break;
    case TsFwFillet::kVariable: {
        // Texts and positions are parallel lists, one entry of each per radius point, and two
        // points are the least that a variable fillet accepts.
        if (texts->mPointTexts.size() != texts->mPointPositions.size() || texts->mPointTexts.size() < 2) {
            tsutPrintf("\nA variable fillet needs a radius at each end of its edges.");
            return kFailed;
        }
        // make takes a pointer it could write through, so it gets a copy and the document's record
        // stays unchanged.
        std::vector<double> positions = texts->mPointPositions;
        for (double p : positions)
            if (!std::isfinite(p) || p < 0) {
                tsutPrintf("\nA radius point is not on the edges.");
                return kFailed;
            }
        return make(mKind, texts->mPointTexts, &positions);
    }
    default:
        tsutPrintf("\nThis kind of fillet (%d) is not available.", static_cast<int>(mKind));
        return kFailed;
    }
    return make(mKind, sizes);
}

bool kvFilletCommand::canAddRadiusPoint(double position) const
{
    if (!std::isfinite(position) || position < 0)
        return false;
    // Only the fraction is held to the tolerance band: 2.25 is tested as 0.25. Points too near
    // either end of an edge are refused, and the 1e-9 lets a point exactly on the limit pass in
    // spite of rounding.
    const double f = position - std::trunc(position);
    if (f < TsFwFillet::mEdgeParamTol - 1e-9 || f > 1 - TsFwFillet::mEdgeParamTol + 1e-9)
        return false;
    // The whole position is compared here, so equal fractions on different edges, such as 0.25 and
    // 1.25, do not count as the same point.
    for (double p : mPointPositions)
        if (std::fabs(p - position) < TsFwFillet::mEdgeParamTol)
            return false;
    return true;
}

// The order of the texts matters: make takes the second one as an angle for the two distance-angle
// kinds and as a length otherwise. angleOnRight has an effect only for those kinds.
Fw::Status kvFilletCommand::makeChamfer(const FwChamferInput& input, bool angleOnRight)
{
    switch (input.kind()) {
    case FwChamferInput::kEqual:
        return make(TsFwFillet::kChamferEqual, {input.firstDistance()});
    case FwChamferInput::kTwoDistances:
        return make(TsFwFillet::kChamferTwoDistances, {input.firstDistance(), input.secondDistance()});
    case FwChamferInput::kDistanceAngle:
        return make(angleOnRight ? TsFwFillet::kChamferDistanceAngleRight : TsFwFillet::kChamferDistanceAngleLeft,
                    {input.firstDistance(), input.angle()});
    default:
        tsutPrintf("\nUnknown chamfer kind %d.", static_cast<int>(input.kind()));
        return Fw::eBadInput;
    }
}

Fw::Status kvFilletCommand::make(int kind, const std::vector<std::string>& texts, std::vector<double>* positions)
{
    // iteration_count, not count, decides here, as the list can hold entries that are no longer
    // live.
    if (mEdges.iteration_count() == 0) {
        tsutPrintf("\nNo edge to fillet.");
        return kNoEdges;
    }
    TsDbDatabase* db = TsMeService::currentDoc().workingDatabase();
    TsDbObjectId partId;
    {
        // If the application object cannot be opened, partId stays null and the part check below
        // ends the call with its message.
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        if (appl.isOpen() || appl.open(TsDb::kForRead) == Tsrn::eOk)
            partId = appl->activePart().id();
    }
    DbRef<TsFwParamScope> scope;
    {
        FwPartRead part(partId);
        if (!part || part->getBody() == nullptr) {
            tsutPrintf("\nNo active part with a body.");
            return kFailed;
        }
        scope = part->paramScope();
        ENTITY_LIST bodyEdges;
        api_get_edges(part->getBody(), bodyEdges);
        for (int i = 0; i < mEdges.count(); ++i) {
            ENTITY* e = mEdges[i];
            // The picked entity is mapped into the part's own body before the lookup, because
            // bodyEdges holds that body's edges. Empty entries are passed over.
            if (e != nullptr && (dynamic_cast<EDGE*>(e) == nullptr || bodyEdges.lookup(part->toPhysical(e)) < 0)) {
                tsutPrintf("\nAn edge picked is no edge of the active part.");
                return kFailed;
            }
        }
    }
    // Every size is checked before anything is made.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const bool angle =
            i == 1 && (kind == TsFwFillet::kChamferDistanceAngleLeft || kind == TsFwFillet::kChamferDistanceAngleRight);
        const auto sizeKind = angle ? FwLocalMod::SizeKind::kAngle : FwLocalMod::SizeKind::kLength;
        if (texts[i] == kNotGiven) {
            tsutPrintf("\nSize %d is not given.", static_cast<int>(i + 1));
            return Fw::eBadInput;
        }
        if (const Fw::Status st = FwLocalMod::checkBlendSizeText(texts[i], scope.id(), sizeKind); st != kOk)
            return st;
    }
    DbRefTsMeValArray<TsFwParam> params;
    for (const std::string& text : texts) {
        std::string name;
        {
            DbRef<TsFwParamScope> s(scope.id(), TsDb::kForWrite);
            if (!s.isOpen())
                return kFailed;
            // The name is drawn inside the loop, after the parameter of the previous size has been
            // made, and the scope is closed again before it is handed on.
            name = s->getNextName();
        }
        DbRef<TsFwParam> param;
        if (const Fw::Status st = TsFwParam::make(param, name, scope, text); st != kOk)
            return st;
        params.append(param);
    }
    // Given positions choose the variable fillet, whose constructor takes no kind; otherwise kind
    // selects the type and params holds the sizes in the order of texts.
    auto* fillet = positions != nullptr
                       ? new TsFwFillet(DbRef__TsFwPart(partId), mEdges, *positions, params)
                       : new TsFwFillet(DbRef__TsFwPart(partId), mEdges, params, static_cast<TsFwFillet::FilletType>(kind));
    // Until the database accepts the fillet it belongs to this function, so a refusal means
    // deleting it. Afterwards it must be closed instead.
    if (fillet->addToDatabase(1) == nullptr) {
        delete fillet;
        return kFailed;
    }
    fillet->makeName();
    mLastMade = fillet->objectId();
    // Closed before the update, which has to open the fillet itself to compute it. Its id is noted
    // first, so mLastMade names the fillet even when the update then fails.
    fillet->close();
    Fw::Status st = kFailed;
    {
        DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db).id(), TsDb::kForWrite);
        if (mgr.isOpen())
            st = mgr->updateModel(1, 1, nullptr);
    }
    if (st != kOk)
        tsutPrintf("%s", TsFwAppl::getMessage(747).c_str());
    return st;
}
