/*
 * Keeps a named set of parameters as two parallel arrays, keys in mParamNames and ids in
 * mParamRefs, where position i in one belongs to position i in the other. mIndex maps a key to its
 * position, is built on demand and has to follow each change of the arrays. The two counters
 * supply generated names. Merging copies another scope's parameters in dependency order and
 * answers source and resulting ids side by side. Erasing the scope first erases the nodes the
 * graph reports as affected by its parameters.
 */
#include "params/TsFwParamScope.h"
#include "params/ParamStatus.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamDbContext.h"
#include "params/TsFwParamMgr.h"
#include "src/ExprParser.h"

#include "app/FwObjectUtil.h"
#include "app/TsFwAppl.h"
#include "app/TsFwEditorReactor.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwDepMgr.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/MeUtil.h>
#include <tsme/TsMeDatabaseMgr.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cstdio>
#include <set>

FW_DEFINE_DATABASE(TsFwParamScope, TsMeObject, "PARAMSCOPE")

namespace {
// More names than a drawing can hold means a damaged record.
constexpr std::int32_t kMaxNames = 1 << 20;
const TsFwVersion kPartStored(2, 0, 0, 0);
const TsFwVersion kNamesAndRefsApart(4, 0, 0, 14);
// A name and its key fit 135 bytes.
constexpr std::size_t kMaxNameBytes = 135;

const TsFwParam* peekParam(const TsDbObjectId& id) { return TsFwParam::cast(tsmePeekObject(id)); }

std::string formatCounter(int msg, const char* def, int n)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, messageOrDefault(def, 109, msg), n);
    return buf;
}

// True when `a` is an ancestor (an input, or an input's ancestor) of `b`.
bool isAncestor(const TsDbObjectId& a, const TsDbObjectId& b)
{
    // Walks the inputs backwards from b with its own stack instead of recursion. seen stops an
    // input reached a second time from being pushed again, so shared inputs are not walked twice
    // and a cycle cannot keep the loop going.
    std::vector<TsDbObjectId> stack{b};
    std::set<TsDbObjectId> seen;
    while (!stack.empty()) {
        const TsDbObjectId id = stack.back();
        stack.pop_back();
        const TsMeDGrNode* n = tsmePeekNode(id);
        if (n == nullptr)
            continue;
        for (const TsMeDGrConnection& c : n->predecessorConnections()) {
            if (c.node == a)
                return true;
            if (seen.insert(c.node).second)
                stack.push_back(c.node);
        }
    }
    return false;
}
} // namespace

std::string TsFwParamScope::key(const std::string& name)
{
    // Stored names and searched names both go through this, so they are compared in one form; a
    // lookup that skipped it could miss an entry that differs only in case.
    std::string k = name;
    return FwExpr::lowerCaseExpression(k);
}

const std::unordered_map<std::string, std::size_t>& TsFwParamScope::index() const
{
    // Built on first use after it was marked invalid, in one pass over the names; while it stays
    // valid a lookup costs one hash search.
    if (!mIndexValid) {
        mIndex.clear();
        // The first entry of a key wins, as a walk from the front would find it.
        for (std::size_t i = 0; i < mParamNames.size(); ++i)
            mIndex.emplace(mParamNames[i], i);
        mIndexValid = true;
    }
    return mIndex;
}

DbRef<TsFwParam> TsFwParamScope::lookup(const std::string& name) const
{
    const auto& idx = index();
    const auto it = idx.find(key(name));
    // The position is tested against mParamRefs as well, so a name without a matching id gives a
    // null reference, not a read past the end.
    return it != idx.end() && it->second < mParamRefs.size() ? DbRef<TsFwParam>(mParamRefs[it->second])
                                                             : DbRef<TsFwParam>();
}

Fw::Status TsFwParamScope::add(const DbRef<TsFwParam>& param, const std::string& name)
{
    if (name.empty() || name.size() > kMaxNameBytes)
        return FwParamStatus::eInvalidName;
    if (!lookup(name).isNull())
        return FwParamStatus::eAlreadyExists;
    assertWriteEnabled();
    backup();
    mParamNames.push_back(key(name));
    mParamRefs.push_back(param.id());
    // The name is new (looked up above): the index takes it as it stands, so that a
    // path making thousands of parameters does not rebuild it for each one.
    if (mIndexValid)
        mIndex.emplace(mParamNames.back(), mParamNames.size() - 1);
    return Fw::eOk;
}

Fw::Status TsFwParamScope::remove(const DbRef<TsFwParam>& param, const std::string& name)
{
    const std::string k = key(name);
    for (std::size_t i = 0; i < mParamNames.size(); ++i) {
        // Name and id both have to match: a stale name, or the right name held by another
        // parameter, gives eNotFound and leaves the scope as it is.
        if (mParamNames[i] != k || mParamRefs[i] != param.id())
            continue;
        assertWriteEnabled();
        backup();
        mParamNames.erase(mParamNames.begin() + static_cast<std::ptrdiff_t>(i));
        mParamRefs.erase(mParamRefs.begin() + static_cast<std::ptrdiff_t>(i));
        // The entries behind i have moved down by one, so positions held in mIndex no longer fit
        // the arrays.
        changed();
        return Fw::eOk;
    }
    return FwParamStatus::eNotFound;
}

Fw::Status TsFwParamScope::rename(const DbRef<TsFwParam>& param, const std::string& from, const std::string& to)
{
    if (to.empty() || to.size() > kMaxNameBytes)
        return FwParamStatus::eInvalidName;
    const DbRef<TsFwParam> holder = lookup(to);
    // The new name may be held by the parameter itself, which lets a rename change only the case,
    // such as Width to WIDTH.
    if (!holder.isNull() && holder.id() != param.id())
        return FwParamStatus::eAlreadyExists;
    const std::string k = key(from);
    for (std::size_t i = 0; i < mParamNames.size(); ++i) {
        if (mParamNames[i] != k || mParamRefs[i] != param.id())
            continue;
        assertWriteEnabled();
        backup();
        mParamNames[i] = key(to);
        changed();
        return Fw::eOk;
    }
    return FwParamStatus::eNotFound;
}

void TsFwParamScope::setDCounter(int n)
{
    assertWriteEnabled();
    backup();
    mDCounter = n;
}

void TsFwParamScope::setCCounter(int n)
{
    assertWriteEnabled();
    backup();
    mCCounter = n;
}

// Hands out the current number and moves on: with mDCounter at 7 the default format gives d7 and
// the counter becomes 8. The name is not looked up here.
std::string TsFwParamScope::getNextName()
{
    assertWriteEnabled();
    backup();
    return formatCounter(1, "d%d", mDCounter++);
}

std::string TsFwParamScope::getNextArrayName()
{
    assertWriteEnabled();
    backup();
    return formatCounter(2, "c%d", mCCounter++);
}

// Draws on the same counter as getNextName and replaces the first letter. With the counter at 7
// and g7 in use, d7 becomes g7 and is refused, then d8 becomes g8 and is returned; the counter
// then stands at 9.
std::string TsFwParamScope::getNextGlobalName()
{
    for (;;) {
        std::string n = getNextName();
        n[0] = 'g';
        if (lookup(n).isNull())
            return n;
    }
}

int TsFwParamScope::listParams(std::vector<TsDbObjectId>& out, int ordered, int userOnly) const
{
    // Entries the caller already had in out are neither moved nor compared; the ordering starts at
    // first.
    const std::size_t first = out.size();
    for (const TsDbObjectId& id : mParamRefs) {
        const TsFwParam* p = peekParam(id);
        if (p != nullptr && (userOnly == 0 || p->isUserDefined()))
            out.push_back(id);
    }
    if (ordered == 0)
        return 0;
    for (std::size_t i = first; i < out.size(); ++i) {
        const TsMeDGrNode* n = tsmePeekNode(out[i]);
        if (n == nullptr || n->predecessorConnections().empty())
            continue;
        // Brings an entry with no later ancestor into place i. After a swap the entries already
        // passed need no second test, since an ancestor of the new one would also have been an
        // ancestor of the old. With b using a and c using b, the list c, a, b becomes a, c, b and
        // then a, b, c.
        for (std::size_t j = i + 1; j < out.size(); ++j)
            if (isAncestor(out[j], out[i]))
                std::swap(out[i], out[j]);
    }
    return 0;
}

Fw::Status TsFwParamScope::mergeScope(const DbRef<TsFwParamScope>& source, std::vector<TsDbObjectId>& sourceList,
                                      std::vector<TsDbObjectId>& merged, TsFwParamDbContext* context,
                                      const std::string& prefix)
{
    assertWriteEnabled();
    backup();
    sourceList.clear();
    merged.clear();
    const auto* src = TsFwParamScope::cast(tsmePeekObject(source.id()));
    if (src == nullptr)
        return Fw::eOk;
    // Dependency order matters because each text is made into a parameter below: its inputs should
    // already be in this scope by then.
    src->listParams(sourceList, 1, 0);
    const bool done = source.id() == objectId() ||
                      std::find(mMergedScopes.begin(), mMergedScopes.end(), source.id()) != mMergedScopes.end();
    // A scope merged before, or this scope itself, makes nothing new. The results are found by
    // name again, with a null id where there is none, so merged keeps one entry for each one in
    // sourceList.
    if (done) {
        for (const TsDbObjectId& id : sourceList) {
            const TsFwParam* p = peekParam(id);
            merged.push_back(p != nullptr ? lookup(prefix + p->name()).id() : TsDbObjectId());
        }
        return Fw::eOk;
    }
    mMergedScopes.push_back(source.id());
    const DbRef<TsFwParamScope> self(objectId());
    for (const TsDbObjectId& id : sourceList) {
        const TsFwParam* p = peekParam(id);
        if (p == nullptr) {
            // A null id holds the place, as getMergedParams matches sourceList and merged by
            // position.
            merged.emplace_back();
            continue;
        }
        const std::string name = prefix + p->name();
        const DbRef<TsFwParam> existing = lookup(name);
        const auto* e = peekParam(existing.id());
        if (e != nullptr && p->isUserDefined()) {
            // A user parameter meets a parameter of its name here: the drawings
            // share this one, which keeps its text. (When this one is generated,
            // giving either a new name would change what the texts using it mean.)
            merged.push_back(existing.id());
            continue;
        }
        // A name clash at this point means the source parameter is a generated one, since
        // user-defined ones have left the loop above. With d3 taken in this scope, the counter at
        // 5 and g5 free, a source d3 is made as g5.
        const std::string newName = e == nullptr ? name : getNextGlobalName();
        const std::string text = p->valueString();
        const std::string comment = p->getComment();
        const int user = p->isUserDefined();
        DbRef<TsFwParam> made;
        if (TsFwParam::make(made, newName, self, text, context) != Fw::eOk)
            return static_cast<Fw::Status>(1023);
        TsMeDatabaseMgr::fixupTransientDbrefs(0);
        merged.push_back(made.id());
        // Comment and user flag are carried over only to a parameter that kept its name; a renamed
        // one was not user-defined in the source.
        if (e == nullptr) {
            TsMeWriteAccess access(made.id());
            if (auto* n = TsFwParam::cast(access.object())) {
                n->setComment(comment);
                n->setUserDefined(user);
            }
        }
    }
    return Fw::eOk;
}

Fw::Status TsFwParamScope::getMergedParams(const TsDbObjectId& source, const std::vector<TsDbObjectId>& ids,
                                           std::vector<TsDbObjectId>& out, const std::string& prefix, bool force)
{
    // force runs the merge for its effect on this scope even when no id is asked for.
    if (ids.empty() && !force)
        return Fw::eOk;
    TsMeWriteAccess access(source);
    if (TsFwParamScope::cast(access.object()) == nullptr)
        return static_cast<Fw::Status>(1008);
    TsFwParamDbContext context(TsFwEditorReactor::dcToDb(), TsFwEditorReactor::dcScope(), 1,
                               TsFwAppl::getDepMgr(database()), TsFwAppl::getParamMgr(database()), 1);
    std::vector<TsDbObjectId> sourceList, merged;
    if (const Fw::Status st = mergeScope(DbRef<TsFwParamScope>(source), sourceList, merged, &context, prefix);
        st != Fw::eOk)
        return st;
    for (const TsDbObjectId& id : ids) {
        const auto it = std::find(sourceList.begin(), sourceList.end(), id);
        // An id that is not in the source scope adds nothing, so out can grow by fewer entries
        // than ids has and need not match it by position.
        if (it != sourceList.end())
            out.push_back(merged[static_cast<std::size_t>(it - sourceList.begin())]);
    }
    return Fw::eOk;
}

void TsFwParamScope::setScaleFlag(int on)
{
    for (const TsDbObjectId& id : mParamRefs) {
        TsMeWriteAccess access(id);
        if (auto* p = TsFwParam::cast(access.object()))
            p->setScaleFlag(on);
    }
}

Tsrn::ErrorStatus TsFwParamScope::scale(double factor)
{
    DbRef<TsFwParamMgr> mgr = TsFwAppl::getParamMgr(database());
    DbRef<TsFwParamScope> previous;
    {
        // Makes this scope the first one searched while its parameters are evaluated and scaled.
        // The block gives up the write access to the manager before the loop; the previous scope
        // is put back at the end.
        TsMeWriteAccess access(mgr.id());
        if (auto* m = TsFwParamMgr::cast(access.object()))
            previous = m->setLookupScope(DbRef<TsFwParamScope>(objectId()));
    }
    std::vector<TsDbObjectId> params;
    listParams(params, 1, 0);
    for (const TsDbObjectId& id : params) {
        TsMeWriteAccess access(id);
        if (auto* p = TsFwParam::cast(access.object())) {
            double scratch = 0.0;
            p->evaluateHead(scratch);
            p->scale(factor);
        }
    }
    TsMeWriteAccess access(mgr.id());
    if (auto* m = TsFwParamMgr::cast(access.object()))
        m->setLookupScope(previous);
    return Tsrn::eOk;
}

void TsFwParamScope::postRestore()
{
    TsMeObject::postRestore();
    // Goes on only for a drawing from before the part reference was stored, and only while mPart
    // is still null.
    if (!mPart.isNull() || database() == nullptr || !(TsFwAppl::getDatabaseVersion(database()) < kPartStored))
        return;
    const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(database()).id()));
    if (mgr == nullptr || mgr->isGlobalScope(DbRef<TsFwParamScope>(objectId())))
        return;
    TsMeWriteAccess access(TsFwAppl::getDepMgr(database()).id());
    auto* depMgr = TsFwDepMgr::cast(access.object());
    if (depMgr == nullptr)
        return;
    TsFwDepMgr::PartArray parts;
    depMgr->getLocalParts(parts);
    for (int i = 0; i < parts.length(); ++i) {
        DbRef<TsFwPart> part(parts[i].id(), TsDb::kForRead);
        if (part.isOpen() && part->paramScope().id() == objectId()) {
            mPart.setId(parts[i].id());
            return;
        }
    }
}

Tsrn::ErrorStatus TsFwParamScope::subErase(bool erasing)
{
    if (erasing && !isUndoing() && !isTransactionAborting() && !mParamRefs.empty()) {
        backup();
        const TsFwParam* first = nullptr;
        // The graph is reached through a parameter: the first one that can be read names its
        // dependency manager, and if none can, no node is erased here.
        for (const TsDbObjectId& id : mParamRefs)
            if ((first = peekParam(id)) != nullptr)
                break;
        const auto* graph = first != nullptr ? TsFwDepMgr::cast(tsmePeekObject(first->depMgrId())) : nullptr;
        if (graph != nullptr) {
            TsMeDGrNodeTsMeDbRefArray seeds, affected;
            for (const TsDbObjectId& id : mParamRefs)
                seeds.append(DbRef<TsMeDGrNode>(id));
            graph->findAffectedNodes(seeds, &affected, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bExcludeEdgeNodes);
            for (int i = affected.length(); i-- > 0;)
                FwObjectUtil::eraseObject(affected[i].id());
        }
    }
    return TsMeObject::subErase(erasing);
}

int TsFwParamScope::doAudit(TsMeAuditReport& report, bool fix)
{
    int found = TsMeObject::doAudit(report, fix);
    if (isErased())
        return found;
    // A part's scope that no part of the drawing holds is left over from a part
    // that went: it goes too.
    if (database() != nullptr) {
        DbRef<TsFwParamMgr> mgrRef = TsFwAppl::getParamMgr(database());
        const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(mgrRef.id()));
        TsMeWriteAccess depAccess(TsFwAppl::getDepMgr(database()).id());
        auto* depMgr = TsFwDepMgr::cast(depAccess.object());
        if (mgr != nullptr && depMgr != nullptr && !mgr->isGlobalScope(DbRef<TsFwParamScope>(objectId())) &&
            !heldByAPart(*depMgr)) {
            report.report("Parameter scope: no part holds it");
            if (fix) {
                tsutPrintf("%s", messageOrDefault(
                                     "\nIncomplete part data was detected.  Attempting database recovery. (2)", 109, 3));
                erase(true);
                // The manager may still name this scope as its lookup scope; it is set back to the
                // global one so that later lookups do not start at an erased object.
                TsMeWriteAccess access(mgrRef.id());
                if (auto* m = TsFwParamMgr::cast(access.object()))
                    m->setLookupScope(m->globalScope());
                ++report.fixed;
            }
            return found + 1;
        }
    }
    // Entries whose parameter is gone, and names that do not match their parameter.
    for (std::size_t i = mParamRefs.size(); i-- > 0;) {
        const TsFwParam* p = peekParam(mParamRefs[i]);
        const bool gone = mParamRefs[i].isNull() || mParamRefs[i].isErased() || p == nullptr;
        // The name is compared only when gone is false, which guarantees that p is not null.
        const bool misnamed = !gone && key(p->name()) != mParamNames[i];
        if (!gone && !misnamed)
            continue;
        report.report(gone ? "Parameter scope: entry " + mParamNames[i] + " has no parameter"
                           : "Parameter scope: entry " + mParamNames[i] + " does not match its parameter");
        ++found;
        if (!fix)
            continue;
        if (gone) {
            // The loop runs from the back, so erasing entry i moves only entries already checked.
            mParamNames.erase(mParamNames.begin() + static_cast<std::ptrdiff_t>(i));
            mParamRefs.erase(mParamRefs.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            mParamNames[i] = key(p->name());
        }
        changed();
        ++report.fixed;
    }
    return found;
}

bool TsFwParamScope::heldByAPart(TsFwDepMgr& depMgr) const
{
    TsFwDepMgr::PartArray parts;
    depMgr.getAllParts(parts, 0, 0);
    for (int i = 0; i < parts.length(); ++i) {
        DbRef<TsFwPart> part(parts[i].id(), TsDb::kForRead);
        if (part.isOpen() && part->paramScope().id() == objectId())
            return true;
    }
    return false;
}

TsFwParamScope::~TsFwParamScope() = default;

Tsrn::ErrorStatus TsFwParamScope::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (!FwObjectUtil::filesOwnFields(filer))
        return filer->filerStatus();
    mPart.dwgOutFields(filer);
    filer->writeInt32(mDCounter);
    filer->writeInt32(mCCounter);
    // Each array is written with its own count, although both have the same length; the reader
    // compares the two.
    filer->writeInt32(static_cast<std::int32_t>(mParamNames.size()));
    for (const std::string& name : mParamNames)
        MeUtil::writeTsMeString(filer, name);
    filer->writeInt32(static_cast<std::int32_t>(mParamRefs.size()));
    for (const TsDbObjectId& id : mParamRefs)
        filer->writeSoftPointerId(id);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwParamScope::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (!FwObjectUtil::filesOwnFields(filer))
        return filer->filerStatus();
    const bool file = filer->filerType() == TsDb::kFileFiler;
    const TsFwVersion v =
        file ? TsFwAppl::getDatabaseVersion(database() ? database() : filer->database()) : TsFwAppl::getImageVersion();
    // Drawings before 2.0.0.0 kept no part reference: postRestore finds the part.
    if (!file || !(v < kPartStored))
        mPart.dwgInFields(filer);
    std::int32_t d = 0, c = 0, n = 0;
    filer->readInt32(&d);
    filer->readInt32(&c);
    // Tested before the count is used to size an array, so a damaged record is refused instead of
    // causing a huge allocation.
    if (filer->readInt32(&n) != Tsrn::eOk || n < 0 || n > kMaxNames) {
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return Tsrn::eInvalidInput;
    }
    // Names and ids are gathered in locals and moved to the members only once the filer status is
    // good, so a failed read leaves the scope's lists and counters as they were.
    std::vector<std::string> names;
    std::vector<TsDbObjectId> refs;
    if (file && v < kNamesAndRefsApart) {
        // Pairs of name and reference; a pair without its parameter is dropped.
        for (std::int32_t i = 0; i < n; ++i) {
            std::string name;
            TsDbSoftPointerId id;
            MeUtil::readTsMeString(filer, name);
            filer->readSoftPointerId(&id);
            if (!id.isNull()) {
                names.push_back(name);
                refs.push_back(id);
            }
        }
    } else {
        names.resize(static_cast<std::size_t>(n));
        for (std::string& name : names)
            MeUtil::readTsMeString(filer, name);
        std::int32_t m = 0;
        // Unequal counts would break the pairing by position, so such a record is refused.
        if (filer->readInt32(&m) != Tsrn::eOk || m != n) {
            filer->setFilerStatus(Tsrn::eInvalidInput);
            return Tsrn::eInvalidInput;
        }
        for (std::int32_t i = 0; i < m; ++i) {
            TsDbSoftPointerId id;
            filer->readSoftPointerId(&id);
            refs.push_back(id);
        }
    }
    // A damaged counter starts again from 0; names in use are still tested by lookup.
    d = std::max<std::int32_t>(d, 0);
    c = std::max<std::int32_t>(c, 0);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mDCounter = d;
    mCCounter = c;
    mParamNames = std::move(names);
    mParamRefs = std::move(refs);
    // mIndex may have been built from the previous lists, whose positions no longer apply.
    changed();
    return Tsrn::eOk;
}
