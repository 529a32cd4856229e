// The application object's reactor list and the notifications it sends.
#include "app/TsFwAppl.h"

#include "app/FwPartUpdatedWork.h"
#include "app/TsFwDbInfo.h"
#include "app/TsFwDocInfo.h"

#include <tsdb/TsDbDatabase.h>
#include <tsme/TsImAppReactor.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>

#include <algorithm>
#include <vector>
#include <tsrn/TsRnCommandRunner.h>

#include <cstring>

namespace {
// Every reactor of the list, in attachment order; the list is copied first so a
// reactor that detaches another while notified does not upset the walk.
template <class F>
void tell(const std::vector<TsImAppReactor*>& reactors, F f)
{
    // A reactor attached during the walk is not in the copy and is first told at the next
    // notification.
    const std::vector<TsImAppReactor*> copy = reactors;
    for (TsImAppReactor* r : copy)
        if (r)
            f(r);
}
constexpr TsImAppReactor::ImReactorContext kContext = 0;

using PartFeatureNotice = void (TsImAppReactor::*)(const TsDbObjectId&, const TsDbObjectId&,
                                                   TsImAppReactor::ImReactorContext);
// The pointer to the reactor method selects the notice, so the feature notifications share one
// walk. Part and feature have the same type, so the compiler will not catch them in the wrong
// order: part comes first.
void tellPartFeature(const std::vector<TsImAppReactor*>& reactors, PartFeatureNotice notice, const TsDbObjectId& part,
                     const TsDbObjectId& feature)
{
    tell(reactors, [&](TsImAppReactor* r) { (r->*notice)(part, feature, kContext); });
}
} // namespace

// Finds the application object that answers for the drawing and returns its reactors by value, so
// the caller can use the list after the read access has ended. The list is empty when no
// application object can be opened.
std::vector<TsImAppReactor*> TsFwAppl::notify_begin(TsDbDatabase* db)
{
    DbRef<TsFwAppl> appl;
    const TsMeDoc doc = TsMeService::getTsMeDoc(db);
    // The document's host application object takes precedence. The drawing's own info is asked
    // only when there is no document or no document info; a host object that turns out null does
    // not lead back to it.
    if (TsFwDocInfo* info = TsFwDocInfo::getDocInfo(doc); info && !doc.isNull())
        appl = info->getHostAppl();
    else if (TsFwDbInfo* dbInfo = TsFwDbInfo::getDbInfo(db))
        appl = dbInfo->getAppl();
    DbRef<TsFwAppl> read(appl.id(), TsDb::kForRead);
    return read.isOpen() ? read->appReactors() : std::vector<TsImAppReactor*>();
}

void TsFwAppl::onFeatureAdded(const TsDbObjectId& part, const TsDbObjectId& feature) const
{
    tellPartFeature(mAppReactors, &TsImAppReactor::onFeatureAdded, part, feature);
}

void TsFwAppl::onFeatureRemoved(const TsDbObjectId& part, const TsDbObjectId& feature) const
{
    tellPartFeature(mAppReactors, &TsImAppReactor::onFeatureRemoved, part, feature);
}

void TsFwAppl::onFeatureModified(const TsDbObjectId& part, const TsDbObjectId& feature) const
{
    tellPartFeature(mAppReactors, &TsImAppReactor::onFeatureModified, part, feature);
}

void TsFwAppl::onFeatureSetVersioned(const TsDbObjectId& part, const TsDbObjectId& feature) const
{
    tellPartFeature(mAppReactors, &TsImAppReactor::onFeatureSetVersioned, part, feature);
}

void TsFwAppl::onFeatureSetSuppressed(const TsDbObjectId& part, const TsDbObjectId& feature) const
{
    tellPartFeature(mAppReactors, &TsImAppReactor::onFeatureSetSuppressed, part, feature);
}

void TsFwAppl::onFeatureClearVersioned(const TsDbObjectId& part, const TsDbObjectId& feature) const
{
    tellPartFeature(mAppReactors, &TsImAppReactor::onFeatureClearVersioned, part, feature);
}

void TsFwAppl::onFeatureClearSuppressed(const TsDbObjectId& part, const TsDbObjectId& feature) const
{
    tellPartFeature(mAppReactors, &TsImAppReactor::onFeatureClearSuppressed, part, feature);
}


void TsFwAppl::onErasePart(const TsDbObjectId& part) const
{
    tell(mAppReactors, [&](TsImAppReactor* r) { r->onErasePart(part, kContext); });
}

void TsFwAppl::onNewPart(const TsDbObjectId& part) const
{
    tell(mAppReactors, [&](TsImAppReactor* r) { r->onNewPart(part, kContext); });
}

void TsFwAppl::onPartSelected(const TsDbObjectId& part) const
{
    tell(mAppReactors, [&](TsImAppReactor* r) { r->onPartSelected(part, kContext); });
}

// Takes the whole instance and not just the part id, because the redraw needs the path. Reactors
// receive only the part.
void TsFwAppl::onPartHistoryModified(const TsFwPartInstance& instance) const
{
    const std::vector<TsDbObjectId>& path = instance.idArray();
    // A path with a single id has no block reference around it to touch. For a path a, b, c it is
    // c that is opened; if that fails, the reactors are still told.
    if (path.size() > 1) {
        // Touching the outermost block reference makes the host draw it again.
        TsDbObject* outer = nullptr;
        if (tsdbOpenObject(outer, path.back(), TsDb::kForWrite) == Tsrn::eOk)
            outer->close();
    }
    const TsDbObjectId part = instance.part().id();
    tell(mAppReactors, [&](TsImAppReactor* r) { r->onPartHistoryModified(part, kContext); });
}

namespace {
// The list is built at the first call, so add can be used from static initialisers in other files,
// whatever order those run in.
std::vector<FwPartUpdatedWork::Fn>& partUpdatedWork()
{
    static std::vector<FwPartUpdatedWork::Fn> work;
    return work;
}
} // namespace

// Null and functions already listed are ignored, so each function runs once per update, in the
// order of its first registration.
void FwPartUpdatedWork::add(Fn fn)
{
    auto& work = partUpdatedWork();
    if (fn != nullptr && std::find(work.begin(), work.end(), fn) == work.end())
        work.push_back(fn);
}

// Walks the list itself and not a copy, so a function run from here must not register a new one.
void FwPartUpdatedWork::run(const TsDbObjectId& part)
{
    for (Fn fn : partUpdatedWork())
        fn(part);
}

// The registered work runs to its end before the first reactor is told of the update.
void TsFwAppl::onUpdatePart(TsDbDatabase* db, const TsDbObjectId& part) const
{
    FwPartUpdatedWork::run(part);
    tell(mAppReactors, [&](TsImAppReactor* r) { r->onUpdatePart(db, part, kContext); });
}

// A null id means that no part is active any longer; clearActivePart sends it that way.
void TsFwAppl::onActivatePart(const TsDbObjectId& part) const
{
    tell(mAppReactors, [&](TsImAppReactor* r) { r->onActivatePart(part, kContext); });
}

void TsFwAppl::onStackedToolBodyAdded(const std::vector<TsDbObjectId>& ids) const
{
    tell(mAppReactors, [&](TsImAppReactor* r) { r->onStackedToolBodyAdded(ids, kContext); });
}

void TsFwAppl::onStackedToolBodyRemoved(const std::vector<TsDbObjectId>& ids) const
{
    tell(mAppReactors, [&](TsImAppReactor* r) { r->onStackedToolBodyRemoved(ids, kContext); });
}

void TsFwAppl::onStateChangeStableToEdited() const
{
    tell(mAppReactors, [&](TsImAppReactor* r) { r->onStateChangeStableToEdited(kContext); });
}

void TsFwAppl::onStateChangeEditedToStable() const
{
    tell(mAppReactors, [&](TsImAppReactor* r) { r->onStateChangeEditedToStable(kContext); });
}

// Remembers parts only while one of these two commands runs, and the names must match exactly. In
// any other command it returns before the write check, so the object need not be open for write
// then.
void TsFwAppl::addTransformedPart(const DbRef<TsFwPart>& part)
{
    const std::string cmd = TsRnCommandRunner::current();
    if (cmd != "KVMIRROR" && cmd != "SCALE")
        return;
    assertWriteEnabled();
    mTransformedParts.add(part.id());
}

// Stays 1 for a remembered part until clearTransformedParts empties the set; the end of the
// command alone does not reset it.
int TsFwAppl::wasPartTransformed(const DbRef<TsFwPart>& part) const
{
    return mTransformedParts.contains(part.id()) ? 1 : 0;
}

void TsFwAppl::clearTransformedParts()
{
    // Returning early on an empty set spares the caller from opening the object for write when
    // there is nothing to clear.
    if (mTransformedParts.isEmpty())
        return;
    assertWriteEnabled();
    mTransformedParts.removeAll();
}
