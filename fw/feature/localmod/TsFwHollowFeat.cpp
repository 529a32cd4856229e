/*
 * Holds the definition of a shell feature in a part: the faces left open, a default thickness laid
 * inside, outside or half to each side, and groups of faces with a thickness of their own. Faces
 * are kept as face ids and thicknesses as parameters, both separate database nodes connected as
 * inputs of the feature. Entry i of the override parameters belongs with entry i of the override
 * face lists, so edits, the record reader and the copy change both arrays together. Editing
 * methods either detach a node or detach and erase it; compute first refreshes the face ids, then
 * runs computeShell.
 */
#include "feature/localmod/TsFwHollowFeat.h"

#include "feature/localmod/FwShellNaming.h"

#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depid/TsFwFaceId.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "feature/FwDisconnectInput.h"
#include "feature/FwObjectRead.h"
#include "feature/FwPartRead.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"

#include <vmekcom/FwCustomFilters.h>
#include <gkr/api.h>
#include <gkr/entity_list.h>
#include <gkr/topology.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>

FW_DEFINE_DATABASE(TsFwHollowFeat, TsFwLocalModFeat, "FWHOLLOWFEAT")

namespace {

// Goes with an entry number into each messageOrDefault call; the English text beside it is the
// fallback.
constexpr int kMsgModule = 216;
constexpr Fw::Status kOk = Fw::eOk;
constexpr Fw::Status kFailed = Fw::eGenericError;

// Gives the text the parameter was written with, not its value. Override groups are told apart by
// this text, so "2" and "2.0" make two groups. A parameter that cannot be opened gives an empty
// string.
std::string expressionOf(const DbRef<TsFwParam>& param)
{
    FwObjectRead<TsFwParam> p(param.id());
    return p ? p->valueString() : std::string();
}

Fw::Status valueOf(const DbRef<TsFwParam>& param, double& out)
{
    // Zeroed first, so a parameter that cannot be opened leaves 0 and not an old number in the
    // caller's variable.
    out = 0;
    FwObjectRead<TsFwParam> p(param.id());
    if (!p)
        return kFailed;
    return p->getResult(out);
}

// The face an id gives in the current body (null when it gives none).
Fw::Status resolve(const DbRef<TsFwFaceId>& id, FACE*& face)
{
    // An id that cannot be opened comes back as kOk with a null face, so callers have to test the
    // pointer as well as the status.
    face = nullptr;
    FwObjectRead<TsFwFaceId> f(id.id());
    if (!f)
        return kOk;
    return f->getTarget(face, 0);
}

// A count read from a file: more entries than the filer holds bytes is a damaged record.
bool readCount(TsDbDwgFiler* filer, std::int32_t& n)
{
    n = 0;
    if (filer->readInt32(&n) != Tsrn::eOk)
        return false;
    // The bound is coarse: with 4000 bytes in the filer a count of 4001 is refused but 4000
    // passes. The loops that use the count therefore also watch the filer status.
    if (n < 0 || static_cast<std::uint64_t>(n) > filer->size()) {
        // Puts the failure on the filer itself, because dwgInFields reports filerStatus() and not
        // the result of this function.
        filer->setFilerStatus(Tsrn::eEndOfFile);
        return false;
    }
    return true;
}

const char* typeName(std::uint8_t type)
{
    switch (type) {
    case TsFwHollowFeat::kInside:
        return messageOrDefault("Inside", kMsgModule, 4);
    case TsFwHollowFeat::kOutside:
        return messageOrDefault("Outside", kMsgModule, 5);
    case TsFwHollowFeat::kMidPlane:
        return messageOrDefault("Mid-Plane", kMsgModule, 6);
    default:
        return messageOrDefault("Undefined", kMsgModule, 3);
    }
}

} // namespace

// --- construction -----------------------------------------------------------------------

TsFwHollowFeat::TsFwHollowFeat() = default;

// Sets the part and the type; the open faces, the default parameter and the overrides stay empty
// until make or the add methods fill them.
TsFwHollowFeat::TsFwHollowFeat(const DbRef__TsFwPart& part, TypeOffset type)
    : TsFwLocalModFeat(part, true), mOffsetType(type)
{
}

// The face lists are owned through unique_ptr, so each group gets a list of its own. The entries
// inside still name the same face ids and parameters as the source; replicateNode is what gives a
// copy its own nodes.
TsFwHollowFeat::TsFwHollowFeat(const TsFwHollowFeat& other) : TsFwLocalModFeat()
{
    copyFields(const_cast<TsFwHollowFeat*>(&other));
    mExcluded = other.mExcluded;
    mInner = other.mInner;
    mOuter = other.mOuter;
    mOffsetType = other.mOffsetType;
    mOverrideParams = other.mOverrideParams;
    for (const auto& group : other.mOverrideFaces)
        mOverrideFaces.push_back(std::make_unique<FaceIds>(*group));
}

TsFwHollowFeat::~TsFwHollowFeat() = default;

// Prints the reason and refuses when the part cannot be opened, has no volume yet, or already
// holds a shell. make does not run these checks, so they have to come before it.
Fw::Status TsFwHollowFeat::validatePart(const DbRef__TsFwPart& part)
{
    FwPartRead p(part.id());
    if (!p || !p->isMaterialized()) {
        tsutPrintf("%s", messageOrDefault("\nThe active part has no volume.", kMsgModule, 10));
        return kRefused;
    }
    TsFwFeatureTsMeDbRefArray shells;
    p->getFeature(TsFwHollowFeat::desc(), shells);
    if (!shells.isEmpty()) {
        tsutPrintf("%s", messageOrDefault("\nCannot shell a part consisting of a shell feature.", kMsgModule, 9));
        return kRefused;
    }
    return kOk;
}

// overrideTexts[i] is the thickness of overrideFaces[i]. Of the two default texts the type picks
// one and the other is ignored. On success the new shell is closed and out refers to it by id.
Fw::Status TsFwHollowFeat::make(DbRef<TsFwHollowFeat>& out, const DbRef__TsFwPart& part, const ENTITY_LIST& excluded,
                                const std::string& innerText, const std::string& outerText,
                                const std::vector<std::string>& overrideTexts, const ENTITY_LIST& overrideFaces,
                                TypeOffset type)
{
    auto* shell = new (std::nothrow) TsFwHollowFeat(part, type);
    if (shell == nullptr)
        return kNoAlloc;
    // The shell is in the drawing first, so that its inputs can be connected to it;
    // a failing step erases it with everything it made.
    if (shell->addToDatabase(1) == nullptr) {
        // The object has not entered the database, so a plain delete is right here; after
        // addToDatabase it has to be erased and closed instead.
        delete shell;
        return kFailed;
    }
    Fw::Status st = kOk;
    // Entities that are not faces are passed over, and the first failing face ends the loop.
    for (int i = 0; i < excluded.count() && st == kOk; ++i)
        if (auto* f = dynamic_cast<FACE*>(excluded[i]))
            st = shell->addExcludedFace(f);
    if (st == kOk) {
        // A mid-plane shell takes its whole thickness from the inner text; kernelOffsets splits it
        // later. An undefined type gets no default parameter at all.
        if (type == kInside || type == kMidPlane)
            st = shell->setDefaultDist(innerText, shell->mInner);
        else if (type == kOutside)
            st = shell->setDefaultDist(outerText, shell->mOuter);
    }
    // Override thicknesses are not taken for a mid-plane shell; the lists given for one are
    // ignored.
    if (type != kMidPlane)
        for (int i = 0; i < overrideFaces.count() && st == kOk; ++i) {
            auto* f = dynamic_cast<FACE*>(overrideFaces[i]);
            // A skipped entity still uses up its index, so the faces after it keep their own
            // texts. Faces beyond the last text get no override.
            if (f == nullptr || static_cast<std::size_t>(i) >= overrideTexts.size())
                continue;
            st = shell->addOverrideThickness(overrideTexts[i], f);
        }
    if (st != kOk) {
        // Everything the shell made goes with it.
        FaceIds all;
        // The node ids are gathered before anything is erased, so the erasing loop does not walk
        // the shell's own arrays.
        shell->getAllFaceIds(all);
        std::vector<TsDbObjectId> nodes;
        for (int i = 0; i < all.length(); ++i)
            nodes.push_back(all[i].id());
        for (const DbRef<TsFwParam>* p : {&shell->mInner, &shell->mOuter})
            if (!p->isNull())
                nodes.push_back(p->id());
        for (int i = 0; i < shell->mOverrideParams.length(); ++i)
            nodes.push_back(shell->mOverrideParams[i].id());
        // The results of these erases are dropped on purpose of the return value: the caller gets
        // the status of the step that failed first.
        for (const TsDbObjectId& n : nodes)
            shell->disconnectAndErase(n);
        // The shell goes after its inputs, because disconnecting them works on the shell as the
        // connected feature.
        shell->erase(true);
        shell->close();
        return st;
    }
    shell->makeName();
    out = DbRef<TsFwHollowFeat>(shell->objectId());
    shell->close();
    return kOk;
}

// Makes a parameter under the next free name of the part's scope and connects it as an input of
// the shell. The caller's reference is set at the very end, so a failure leaves it as it was.
Fw::Status TsFwHollowFeat::newParam(const std::string& text, DbRef<TsFwParam>& param)
{
    DbRef<TsFwParamScope> scope;
    {
        // The inner block closes the part again as soon as the scope is known, before the scope is
        // opened for writing.
        FwPartRead p(partId());
        if (!p)
            return kFailed;
        scope = p->paramScope();
    }
    std::string name;
    {
        // The scope is open just long enough to give the name, and is closed again before
        // TsFwParam::make receives it.
        DbRef<TsFwParamScope> s(scope.id(), TsDb::kForWrite);
        if (!s.isOpen())
            return kFailed;
        name = s->getNextName();
    }
    DbRef<TsFwParam> made;
    if (const Fw::Status st = TsFwParam::make(made, name, scope, text); st != kOk)
        return st;
    if (const Fw::Status st = connectDepNode(DbRef__TsFwDepNode(made.id())); st != kOk) {
        // A parameter that could not be connected would stay in the scope with nothing using it,
        // so it is erased again.
        disconnectAndErase(made.id());
        return st;
    }
    param = made;
    return kOk;
}

// Creates the parameter on first use and afterwards rewrites the same one, so that whatever refers
// to it keeps its reference. An empty text is refused before anything is touched.
Fw::Status TsFwHollowFeat::setDefaultDist(const std::string& text, DbRef<TsFwParam>& param)
{
    if (text.empty())
        return kRefused;
    assertWriteEnabled();
    if (param.isNull())
        return newParam(text, param);
    // The comparison is on the text: going from "2" to "2.0" still writes, though the value is the
    // same.
    if (expressionOf(param) == text)
        return kOk;
    DbRef<TsFwParam> w(param.id(), TsDb::kForWrite);
    if (!w.isOpen())
        return kFailed;
    return w->setNewValue(text, 1);
}

// Turns a face into a persistent face id and connects it as an input. The id argument is set on
// success and otherwise left alone.
Fw::Status TsFwHollowFeat::enterFaceId(FACE* face, DbRef<TsFwFaceId>& id)
{
    DbRef__TsFwBodyId bodyId;
    ENTITY* physical = face;
    {
        FwPartRead p(partId());
        if (!p)
            return kFailed;
        bodyId = DbRef__TsFwBodyId(p->bodyId().id());
        // The id is built on what the part gives as the physical counterpart of the face, not on
        // the pointer handed in.
        physical = p->toPhysical(face);
    }
    auto* made = new (std::nothrow) TsFwFaceId(bodyId, dynamic_cast<FACE*>(physical));
    if (made == nullptr)
        return kNoAlloc;
    if (made->addToDatabase(1, nullptr, 1, nullptr) == nullptr) {
        delete made;
        return kNoFaceId;
    }
    // The object id is taken while the object is still open; after close the pointer must not be
    // used, so the rest works by id.
    const TsDbObjectId node = made->objectId();
    made->close();
    // A face of the shell's own result cannot be an input of it (a cycle): the id goes.
    if (const Fw::Status st = connectDepNode(DbRef__TsFwDepNode(node)); st != kOk) {
        if (DbRef<TsFwFaceId> gone(node, TsDb::kForWrite); gone.isOpen())
            gone->erase(true);
        return st;
    }
    id = DbRef<TsFwFaceId>(node);
    return kOk;
}

// The id joins the list after it has been made and connected, so a failure leaves the list
// unchanged.
Fw::Status TsFwHollowFeat::addExcludedFace(FACE* face)
{
    DbRef<TsFwFaceId> id;
    if (const Fw::Status st = enterFaceId(face, id); st != kOk)
        return st;
    assertWriteEnabled();
    mExcluded.append(id);
    return kOk;
}

// Gives a face a thickness, or moves it to another one. A face in group "2" that is given "3"
// leaves "2", taking that group and its parameter away if it was the last face, and then joins
// group "3" or starts it. The face keeps its id node in the move.
Fw::Status TsFwHollowFeat::addOverrideThickness(const std::string& text, FACE* face)
{
    int group = -1;
    DbRef<TsFwFaceId> id;
    if (const Fw::Status st = getOverrideForFace(face, group, id); st != kOk)
        return st;
    assertWriteEnabled();
    if (group < 0) {
        if (const Fw::Status st = enterFaceId(face, id); st != kOk)
            return st;
    } else {
        // The face already has this thickness, so neither the groups nor the update queue are
        // touched.
        if (expressionOf(mOverrideParams[group]) == text)
            return kOk;
        DbRef<TsFwFaceId> taken;
        DbRef<TsFwParam> emptied;
        // This detaches the face without erasing its id; taken is the same id that
        // getOverrideForFace found, and it is appended again below.
        if (const Fw::Status st = removeOverrideThickness(group, face, taken, emptied); st != kOk)
            return st;
        // A group the face leaves empty goes with its parameter.
        if (!emptied.isNull())
            if (const Fw::Status st = disconnectAndErase(emptied.id()); st != kOk)
                return st;
    }
    // A face that changes its thickness changes the wall.
    if (group >= 0)
        queueForUpdate();
    // Looked up after the removal, because dropping an emptied group shifts the indices of the
    // groups behind it. From here on group tells just whether the face had an override before, and
    // is no longer a valid index.
    const int to = getOverride(text);
    if (to >= 0) {
        mOverrideFaces[to]->append(id);
        return kOk;
    }
    DbRef<TsFwParam> param;
    if (const Fw::Status st = newParam(text, param); st != kOk)
        return st;
    // The list is allocated before either array grows, so running out of memory here leaves them
    // the same length.
    auto list = std::unique_ptr<FaceIds>(new (std::nothrow) FaceIds);
    if (!list)
        return kNoAlloc;
    list->append(id);
    mOverrideParams.append(param);
    mOverrideFaces.push_back(std::move(list));
    return kOk;
}

// Works on nodes that exist already and connects neither of them. If a group with the same
// expression is there, the face id joins it and the given parameter is not stored.
Fw::Status TsFwHollowFeat::addOverrideThickness(const DbRef<TsFwParam>& param, const DbRef<TsFwFaceId>& id)
{
    assertWriteEnabled();
    int to = getOverride(expressionOf(param));
    if (to < 0) {
        auto list = std::unique_ptr<FaceIds>(new (std::nothrow) FaceIds);
        if (!list)
            return kNoAlloc;
        mOverrideParams.append(param);
        mOverrideFaces.push_back(std::move(list));
        to = mOverrideParams.length() - 1;
    }
    mOverrideFaces[to]->append(id);
    return kOk;
}

// A linear search that returns the first group with exactly this text, or -1. The index holds
// until a group is removed.
int TsFwHollowFeat::getOverride(const std::string& text) const
{
    for (int i = 0; i < mOverrideParams.length(); ++i)
        if (expressionOf(mOverrideParams[i]) == text)
            return i;
    return -1;
}

// kOk with group -1 means that the face has no override. The match is by pointer, so the face must
// come from the body the ids currently resolve in. An id that fails to resolve ends the search
// with its status, even if a later one would match.
Fw::Status TsFwHollowFeat::getOverrideForFace(FACE* face, int& group, DbRef<TsFwFaceId>& id) const
{
    group = -1;
    id = DbRef<TsFwFaceId>();
    for (std::size_t g = 0; g < mOverrideFaces.size(); ++g) {
        const FaceIds& ids = *mOverrideFaces[g];
        for (int k = 0; k < ids.length(); ++k) {
            FACE* f = nullptr;
            if (const Fw::Status st = resolve(ids[k], f); st != kOk)
                return st;
            if (f != nullptr && f == face) {
                group = static_cast<int>(g);
                id = ids[k];
                return kOk;
            }
        }
    }
    return kOk;
}

// --- queries ------------------------------------------------------------------------------

Fw::Status TsFwHollowFeat::getOpenFaces(ENTITY_LIST& faces) const
{
    // Ids without a face at present are left out silently, so the list can be shorter than
    // mExcluded and the status is kOk all the same.
    faces.clear();
    for (int i = 0; i < mExcluded.length(); ++i) {
        FACE* f = nullptr;
        if (resolve(mExcluded[i], f) == kOk && f != nullptr)
            faces.add(f);
    }
    return kOk;
}

// texts[i] belongs to faces[i] as far as the faces go; the texts of ids without a face follow at
// the end. With texts "2", "3", "4" and the second id unresolved, two faces come back with "2",
// "4", "3".
Fw::Status TsFwHollowFeat::getOverrideThickness(std::vector<std::string>& texts, ENTITY_LIST& faces) const
{
    texts.clear();
    faces.clear();
    std::vector<std::string> unresolved;
    for (std::size_t g = 0; g < mOverrideFaces.size(); ++g) {
        const std::string text = expressionOf(mOverrideParams[static_cast<int>(g)]);
        const FaceIds& ids = *mOverrideFaces[g];
        for (int k = 0; k < ids.length(); ++k) {
            FACE* f = nullptr;
            // A face named a second time keeps its first thickness, and the later text goes to the
            // unresolved ones. Adding it again would break the pairing of the two lists.
            if (resolve(ids[k], f) == kOk && f != nullptr && faces.lookup(f) < 0) {
                faces.add(f);
                texts.push_back(text);
            } else {
                unresolved.push_back(text);
            }
        }
    }
    texts.insert(texts.end(), unresolved.begin(), unresolved.end());
    return kOk;
}

// Gives the same order as the text version, so values can also be longer than faces. Each text is
// evaluated in the part's parameter scope, and one that fails ends the call with values partly
// filled. With negate, a thickness of 2 comes out as -2.
Fw::Status TsFwHollowFeat::getOverrideThickness(std::vector<double>& values, ENTITY_LIST& faces, bool negate) const
{
    values.clear();
    std::vector<std::string> texts;
    getOverrideThickness(texts, faces);
    DbRef<TsFwParamScope> scope;
    {
        FwPartRead p(partId());
        if (p)
            scope = p->paramScope();
    }
    for (const std::string& t : texts) {
        double v = 0;
        if (const Fw::Status st = TsFwParam::evaluate(v, t, scope); st != kOk)
            return st;
        values.push_back(negate ? -v : v);
    }
    return kOk;
}

// Flattens the groups without resolving any face: params[i] goes with ids[i], and a group of three
// faces repeats its parameter three times.
void TsFwHollowFeat::getOverrideThickness(DbRefTsMeValArray<TsFwParam>& params, FaceIds& ids) const
{
    params.removeAll();
    ids.removeAll();
    for (std::size_t g = 0; g < mOverrideFaces.size(); ++g)
        for (int k = 0; k < mOverrideFaces[g]->length(); ++k) {
            params.append(mOverrideParams[static_cast<int>(g)]);
            ids.append((*mOverrideFaces[g])[k]);
        }
}

// Sets just the reference that the type uses and leaves the other as it came in, so callers should
// pass null references.
void TsFwHollowFeat::getDefaultOffsets(DbRef<TsFwParam>& inner, DbRef<TsFwParam>& outer) const
{
    if (mOffsetType == kInside || mOffsetType == kMidPlane)
        inner = mInner;
    else if (mOffsetType == kOutside)
        outer = mOuter;
}

// Lists the open faces first, then the overridden ones group by group. The failure path of make
// and compute both rely on it to reach the shell's face ids.
Fw::Status TsFwHollowFeat::getAllFaceIds(FaceIds& ids) const
{
    ids = mExcluded;
    for (const auto& group : mOverrideFaces)
        for (int k = 0; k < group->length(); ++k)
            ids.append((*group)[k]);
    return kOk;
}

// Inner offsets are negative and outer ones positive. A thickness of 4 gives -4 and 0 for inside,
// 0 and 4 for outside, and -2 and 2 for mid-plane. An undefined type gives 0 and 0 with kOk.
Fw::Status TsFwHollowFeat::kernelOffsets(double& inner, double& outer) const
{
    inner = outer = 0;
    double v = 0;
    if (mOffsetType == kInside || mOffsetType == kMidPlane) {
        if (const Fw::Status st = valueOf(mInner, v); st != kOk)
            return st;
        if (mOffsetType == kMidPlane)
            v *= 0.5;
        inner = -v;
        outer = mOffsetType == kMidPlane ? v : 0;
    } else if (mOffsetType == kOutside) {
        if (const Fw::Status st = valueOf(mOuter, v); st != kOk)
            return st;
        outer = v;
    }
    return kOk;
}

Fw::Status TsFwHollowFeat::isExcludedFace(FACE* face, bool& excluded) const
{
    excluded = false;
    ENTITY_LIST open;
    getOpenFaces(open);
    // The list is passed through includeTangentFaces before the test, so the answer may cover
    // faces that have no id of their own in mExcluded.
    if (const Fw::Status st = FwLocalMod::includeTangentFaces(*this, open); st != kOk)
        return st;
    excluded = face != nullptr && open.lookup(face) >= 0;
    return kOk;
}

Fw::Status TsFwHollowFeat::hasOverrideThickness(FACE* face, double& value, bool& found) const
{
    value = 0;
    int group = -1;
    DbRef<TsFwFaceId> id;
    if (const Fw::Status st = getOverrideForFace(face, group, id); st != kOk)
        return st;
    // found is set from here on, not when the search above fails, so callers must check the status
    // before reading it.
    found = group >= 0;
    if (!found)
        return kOk;
    // The group's parameter value: a thickness typed as a parameter name counts too.
    return valueOf(mOverrideParams[group], value);
}

// --- removals -----------------------------------------------------------------------------

Fw::Status TsFwHollowFeat::disconnectAndErase(const TsDbObjectId& node)
{
    // A null id counts as done. Callers depend on this when they pass the parameter of a group
    // that still has faces.
    if (node.isNull())
        return kOk;
    return FwFeature::disconnectAndErase(*this, DbRef<TsMeDGrNode>(node), 1);
}

// Takes the group out of both arrays in one step. The groups behind it move down by one, and
// references to its face list are dead afterwards. Nothing is erased from the database, so callers
// that need the parameter must copy its id first.
void TsFwHollowFeat::removeGroup(int i)
{
    mOverrideParams.removeAt(i);
    mOverrideFaces.erase(mOverrideFaces.begin() + i);
}

// Detaches the face and hands its id back for the caller to erase or reuse. param is set when the
// group became empty and was removed, and is null otherwise. A bad index or a face outside the
// group gives kOk with both null.
Fw::Status TsFwHollowFeat::removeOverrideThickness(int i, FACE* face, DbRef<TsFwFaceId>& id, DbRef<TsFwParam>& param)
{
    id = DbRef<TsFwFaceId>();
    param = DbRef<TsFwParam>();
    if (i < 0 || i >= static_cast<int>(mOverrideFaces.size()))
        return kOk;
    FaceIds& ids = *mOverrideFaces[i];
    for (int k = 0; k < ids.length(); ++k) {
        FACE* f = nullptr;
        if (const Fw::Status st = resolve(ids[k], f); st != kOk)
            return st;
        if (f == nullptr || f != face)
            continue;
        assertWriteEnabled();
        id = ids[k];
        ids.removeAt(k);
        if (ids.isEmpty()) {
            // Read before removeGroup, which destroys the entry and the list that ids refers to.
            param = mOverrideParams[i];
            removeGroup(i);
        }
        return kOk;
    }
    return kOk;
}

// Finds the id in whichever group holds it and erases it. Groups met on the way that are already
// empty are removed as well, together with their parameters.
Fw::Status TsFwHollowFeat::removeAndDisconnectOverrideThickness(const DbRef<TsFwFaceId>& id)
{
    assertWriteEnabled();
    // The index moves on at the end of the body, not here: after a removal the next group already
    // sits at g.
    for (int g = 0; g < static_cast<int>(mOverrideFaces.size());) {
        FaceIds& ids = *mOverrideFaces[g];
        const int at = ids.find(id.id());
        if (at >= 0) {
            // The id leaves the list after its erase has succeeded, so a failure keeps it listed.
            if (const Fw::Status st = disconnectAndErase(id.id()); st != kOk)
                return st;
            ids.removeAt(at);
        }
        if (ids.isEmpty()) {
            // The group and its parameter leave together, whatever the erase answers.
            const TsDbObjectId param = mOverrideParams[g].id();
            removeGroup(g);
            if (const Fw::Status st = disconnectAndErase(param); st != kOk)
                return st;
            if (at >= 0)
                return kOk;
            continue;
        }
        if (at >= 0)
            return kOk;
        ++g;
    }
    return kOk;
}

Fw::Status TsFwHollowFeat::removeAndDisconnectOverrideThickness(int i, FACE* face)
{
    if (i < 0 || face == nullptr)
        return kOk;
    DbRef<TsFwFaceId> id;
    DbRef<TsFwParam> param;
    if (const Fw::Status st = removeOverrideThickness(i, face, id, param); st != kOk)
        return st;
    // If the face was not in group i, both ids are null and the two erases do nothing.
    if (const Fw::Status st = disconnectAndErase(id.id()); st != kOk)
        return st;
    return disconnectAndErase(param.id());
}

Fw::Status TsFwHollowFeat::removeAndDisconnectOverrideThickness(const std::string& text, FACE* face)
{
    const int i = getOverride(text);
    // An unknown text is refused here, whereas the version that removes a whole group by text
    // takes it as already done.
    if (i < 0)
        return kRefused;
    return removeAndDisconnectOverrideThickness(i, face);
}

Fw::Status TsFwHollowFeat::removeAndDisconnectOverrideThickness(const std::string& text)
{
    const int i = getOverride(text);
    if (i < 0)
        return kOk;
    assertWriteEnabled();
    // The group leaves both arrays before anything is erased: a failing erase
    // cannot leave the parameters and the face lists out of step.
    const TsDbObjectId param = mOverrideParams[i].id();
    // A copy, because removeGroup destroys the list whose ids are still to be erased.
    const FaceIds ids = *mOverrideFaces[i];
    removeGroup(i);
    Fw::Status st = disconnectAndErase(param);
    for (int k = 0; k < ids.length() && st == kOk; ++k)
        st = disconnectAndErase(ids[k].id());
    // Queued even when an erase failed, since the group has already left the definition.
    queueForUpdate();
    return st;
}

Fw::Status TsFwHollowFeat::clearAllOverrides()
{
    const int n = mOverrideParams.length();
    // Each pass removes group 0, because the rest move down. The search by text returns the first
    // match, which for the text of group 0 is group 0 itself.
    for (int i = 0; i < n; ++i)
        if (const Fw::Status st = removeAndDisconnectOverrideThickness(expressionOf(mOverrideParams[0])); st != kOk)
            return st;
    return kOk;
}

// Detaches the id and leaves erasing it to the caller. Unlike the override version, it refuses a
// face that is not in the list.
Fw::Status TsFwHollowFeat::removeExcludedFace(FACE* face, DbRef<TsFwFaceId>& id)
{
    id = DbRef<TsFwFaceId>();
    for (int i = 0; i < mExcluded.length(); ++i) {
        FACE* f = nullptr;
        if (const Fw::Status st = resolve(mExcluded[i], f); st != kOk)
            return st;
        if (f != nullptr && f == face) {
            assertWriteEnabled();
            id = mExcluded[i];
            mExcluded.removeAt(i);
            return kOk;
        }
    }
    return kRefused;
}

Fw::Status TsFwHollowFeat::removeAndDisconnectExcludedFace(const DbRef<TsFwFaceId>& id)
{
    const int at = mExcluded.find(id.id());
    if (at < 0)
        return kOk;
    assertWriteEnabled();
    // The erase comes first, so if it fails the id stays among the open faces. The version that
    // takes a face detaches first and erases afterwards.
    if (const Fw::Status st = disconnectAndErase(id.id()); st != kOk)
        return st;
    mExcluded.removeAt(at);
    return kOk;
}

Fw::Status TsFwHollowFeat::removeAndDisconnectExcludedFace(FACE* face)
{
    DbRef<TsFwFaceId> id;
    if (const Fw::Status st = removeExcludedFace(face, id); st != kOk)
        return st;
    return disconnectAndErase(id.id());
}

// --- names, listing, references -----------------------------------------------------------

TsMeDBString TsFwHollowFeat::userName() const
{
    return TsMeDBString(messageOrDefault("Thin Wall Solid", kMsgModule, 1));
}

const char* TsFwHollowFeat::uiName() const { return messageOrDefault("Shell", kMsgModule, 15); }

unsigned long TsFwHollowFeat::customFilter() const { return FW_SHELL_FEAT; }

Fw::Status TsFwHollowFeat::displayDimensions(FACE*, const TsGePoint3d&, const TsGeMatrix3d&)
{
    return kNotImplemented;
}

// Prints thicknesses without the sign that kernelOffsets adds: a mid-plane shell of 4 shows 2
// inside and 2 outside. A default that cannot be read is shown as 0.
void TsFwHollowFeat::list() const
{
    TsFwLocalModFeat::list();
    double inner = 0, outer = 0, v = 0;
    if ((mOffsetType == kInside || mOffsetType == kMidPlane) && valueOf(mInner, v) == kOk)
        inner = mOffsetType == kMidPlane ? v * 0.5 : v;
    if (mOffsetType == kOutside && valueOf(mOuter, v) == kOk)
        outer = v;
    if (mOffsetType == kMidPlane)
        outer = inner;
    tsutPrintf(messageOrDefault("\nOffset Type:\t%s", kMsgModule, 2), typeName(mOffsetType));
    tsutPrintf(messageOrDefault("\nDefault Inner Offset Distance:\t%f", kMsgModule, 7), inner);
    tsutPrintf(messageOrDefault("\nDefault Outer Offset Distance:\t%f", kMsgModule, 8), outer);
    tsutPrintf(messageOrDefault("\n\nNumber of Open Faces:\t%d", kMsgModule, 11), mExcluded.length());
    for (int i = 0; i < mExcluded.length(); ++i)
        tsutPrintf("\n\t%ld", static_cast<long>(mExcluded[i].id().asOldId()));
    tsutPrintf(messageOrDefault("\nNumber of Faces with Specific Offset Distance:\t%d", kMsgModule, 12),
               mOverrideParams.length());
    for (int i = 0; i < mOverrideParams.length(); ++i) {
        double t = 0;
        valueOf(mOverrideParams[i], t);
        // One line for each group: how many faces it has, then their common thickness.
        tsutPrintf("\n\t%ld\t%f", static_cast<long>(mOverrideFaces[i]->length()), t);
    }
}

// Marks the default and override parameters. Null ones and those that cannot be opened for writing
// are skipped, and the result is eOk either way.
Tsrn::ErrorStatus TsFwHollowFeat::setScaleFlag()
{
    auto flag = [](const DbRef<TsFwParam>& p) {
        if (p.isNull())
            return;
        DbRef<TsFwParam> w(p.id(), TsDb::kForWrite);
        if (w.isOpen())
            w->setScaleFlag(1);
    };
    flag(mInner);
    flag(mOuter);
    for (int i = 0; i < mOverrideParams.length(); ++i)
        flag(mOverrideParams[i]);
    return Tsrn::eOk;
}

// Reports the nodes the shell stands on: face ids, override parameters, and the default parameter
// that the type uses. A parameter is added once per face of its group, which a set absorbs.
void TsFwHollowFeat::scanRefs(DbRefTsMeValSet<TsDbObject>& set) const
{
    for (int i = 0; i < mExcluded.length(); ++i)
        set.add(mExcluded[i].id());
    DbRefTsMeValArray<TsFwParam> params;
    FaceIds ids;
    getOverrideThickness(params, ids);
    for (int i = 0; i < params.length(); ++i) {
        set.add(params[i].id());
        set.add(ids[i].id());
    }
    if ((mOffsetType == kInside || mOffsetType == kMidPlane) && !mInner.isNull())
        set.add(mInner.id());
    if (mOffsetType == kOutside && !mOuter.isNull())
        set.add(mOuter.id());
}

// --- record -------------------------------------------------------------------------------

Tsrn::ErrorStatus TsFwHollowFeat::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (const Tsrn::ErrorStatus es = TsFwLocalModFeat::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    // The shell's own fields go to file and undo records; other filers get the base class part
    // alone.
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    // The type comes first because the reader needs it to know which default parameter follows.
    // Any change of order here has to be made in dwgInFields too.
    filer->writeUInt8(mOffsetType);
    filer->writeInt32(mExcluded.length());
    for (int i = 0; i < mExcluded.length(); ++i)
        mExcluded[i].dwgOutFields(filer);
    // At most one default parameter is written, and none for an undefined type.
    if (mOffsetType == kInside || mOffsetType == kMidPlane)
        mInner.dwgOutFields(filer);
    else if (mOffsetType == kOutside)
        mOuter.dwgOutFields(filer);
    filer->writeInt32(mOverrideParams.length());
    for (int i = 0; i < mOverrideParams.length(); ++i) {
        mOverrideParams[i].dwgOutFields(filer);
        const FaceIds& ids = *mOverrideFaces[i];
        filer->writeInt32(ids.length());
        for (int k = 0; k < ids.length(); ++k)
            ids[k].dwgOutFields(filer);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwHollowFeat::dwgInFields(TsDbDwgFiler* filer)
{
    if (const Tsrn::ErrorStatus es = TsFwLocalModFeat::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    filer->readUInt8(&mOffsetType);
    std::int32_t n = 0;
    if (!readCount(filer, n))
        return filer->filerStatus();
    mExcluded.removeAll();
    for (std::int32_t i = 0; i < n && filer->filerStatus() == Tsrn::eOk; ++i) {
        DbRef<TsFwFaceId> id;
        id.dwgInFields(filer);
        mExcluded.append(id);
    }
    // Both are reset because the record holds at most one of them; otherwise an undo that changes
    // the type would leave the old one behind.
    mInner = DbRef<TsFwParam>();
    mOuter = DbRef<TsFwParam>();
    if (mOffsetType == kInside || mOffsetType == kMidPlane)
        mInner.dwgInFields(filer);
    else if (mOffsetType == kOutside)
        mOuter.dwgInFields(filer);
    mOverrideParams.removeAll();
    mOverrideFaces.clear();
    if (!readCount(filer, n))
        return filer->filerStatus();
    for (std::int32_t g = 0; g < n && filer->filerStatus() == Tsrn::eOk; ++g) {
        DbRef<TsFwParam> param;
        param.dwgInFields(filer);
        std::int32_t m = 0;
        // A refused count has set the filer status, so leaving the loop leads to the clean-up
        // below.
        if (!readCount(filer, m))
            break;
        auto ids = std::make_unique<FaceIds>();
        for (std::int32_t k = 0; k < m && filer->filerStatus() == Tsrn::eOk; ++k) {
            DbRef<TsFwFaceId> id;
            id.dwgInFields(filer);
            ids->append(id);
        }
        // The group is added once its faces have been read, to both arrays together.
        mOverrideParams.append(param);
        mOverrideFaces.push_back(std::move(ids));
    }
    // A damaged record leaves the arrays in step, whatever was read of it.
    if (filer->filerStatus() != Tsrn::eOk) {
        mOverrideParams.removeAll();
        mOverrideFaces.clear();
    }
    return filer->filerStatus();
}

void TsFwHollowFeat::postRestore()
{
    TsFwLocalModFeat::postRestore();
    // Types past kUndefined match no case in this class. The record is kept as read, and the ids
    // are not checked.
    if (mOffsetType > kUndefined) {
        tsutPrintf("\nA shell record held an unknown offset type (%d): the shell will not compute.",
                   static_cast<int>(mOffsetType));
        return;
    }
    // Ids of another class (a damaged drawing) name no face: they are left out.
    auto audit = [&](FaceIds& ids) {
        // Runs backwards, since removing an entry shifts those behind it.
        for (int i = ids.length() - 1; i >= 0; --i)
            if (ids[i].isNull() || TsFwFaceId::cast(tsmePeekObject(ids[i].id())) == nullptr) {
                tsutPrintf("\nThe shell %s named an object that is no face among its faces: it was left out.",
                           name());
                ids.removeAt(i);
            }
    };
    audit(mExcluded);
    // Backwards for the same reason. A group with no faces left is dropped, so that later code
    // meets no empty groups.
    for (int g = static_cast<int>(mOverrideFaces.size()) - 1; g >= 0; --g) {
        audit(*mOverrideFaces[g]);
        if (mOverrideFaces[g]->isEmpty())
            removeGroup(g);
    }
}

// The base class replicates first and its nonzero result is passed on. A source that is not a
// shell gives 15.
int TsFwHollowFeat::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    const int st = TsFwLocalModFeat::replicateFrom(source, resolver);
    const auto* from = TsFwHollowFeat::cast(&source);
    if (st != 0 || from == nullptr)
        return st != 0 ? st : 15;
    return replicateNode(resolver, *from, 0);
}

// With a nonzero flag it takes over the type alone and empties the face and override lists. With 0
// it maps each node of the source to its replica through the resolver, and returns 1000, changing
// nothing here, if one is missing.
int TsFwHollowFeat::replicateNode(DGrNodeResolveDb* resolver, const TsFwHollowFeat& source, int flag)
{
    const TsFwHollowFeat* from = &source;
    if (flag != 0) {
        // When the source is this same object, clearing the lists would destroy what is being
        // copied.
        if (from != this) {
            mExcluded.removeAll();
            mOverrideParams.removeAll();
            mOverrideFaces.clear();
        }
        mOffsetType = from->mOffsetType;
        return 0;
    }
    // Every face id and parameter of the source has its replica in the copy: a copy
    // that would point back at the source's faces or thicknesses is refused.
    bool missing = false;
    const auto counterpart = [&](const TsDbObjectId& id) {
        // Without a resolver, or when the source is this object, ids stay as they are; a null id
        // stays null and does not count as missing.
        if (id.isNull() || resolver == nullptr || from == this)
            return id;
        const TsDbObjectId made = resolver->refNewNode(DbRef<TsMeDGrNode>(id), 1).id();
        missing = missing || made.isNull();
        return made;
    };
    // Everything is built in local lists first, so a refusal below leaves this shell as it was,
    // and a shell replicated from itself is not overwritten while it is read.
    FaceIds excluded;
    for (int i = 0; i < from->mExcluded.length(); ++i)
        excluded.append(counterpart(from->mExcluded[i].id()));
    DbRefTsMeValArray<TsFwParam> params;
    std::vector<std::unique_ptr<FaceIds>> groups;
    for (int g = 0; g < from->mOverrideParams.length(); ++g) {
        params.append(counterpart(from->mOverrideParams[g].id()));
        auto ids = std::make_unique<FaceIds>();
        for (int k = 0; k < from->mOverrideFaces[g]->length(); ++k)
            ids->append(counterpart((*from->mOverrideFaces[g])[k].id()));
        groups.push_back(std::move(ids));
    }
    const TsDbObjectId inner = counterpart(from->mInner.id());
    const TsDbObjectId outer = counterpart(from->mOuter.id());
    if (missing)
        return 1000;
    mOffsetType = from->mOffsetType;
    mInner = DbRef<TsFwParam>(inner);
    mOuter = DbRef<TsFwParam>(outer);
    mExcluded = excluded;
    mOverrideParams = params;
    mOverrideFaces = std::move(groups);
    return 0;
}

// In a normal compute the face ids are computed first, each opened for writing and closed again
// before the next. In other contexts computeShell runs with the ids as they stand.
Fw::Status TsFwHollowFeat::compute(const TsFwComputeContext& context)
{
    // The face ids wait for the shell: their faces are found as it starts.
    if (TsFwComputeAsNormalContext::cast(&context) != nullptr) {
        FaceIds ids;
        getAllFaceIds(ids);
        for (int i = 0; i < ids.length(); ++i) {
            DbRef<TsFwFaceId> id(ids[i].id(), TsDb::kForWrite);
            // An id that cannot be opened is skipped and does not stop the shell from computing.
            if (id.isOpen())
                id->compute(TsFwComputeAsNormalContext::defaultContext());
        }
    }
    return computeShell(context);
}
