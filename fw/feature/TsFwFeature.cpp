/*
 * Gives a dependency graph node its life as a part feature: naming, installation, compute checks,
 * exclusion, erasure, filing and replication. A feature built with a pending install joins its
 * part's list when addToDatabase has given it an id, and leaves that list in subErase. The base
 * compute tests the predecessors; postCompute then gives the kernel delta to the part's history or
 * drops it. The part is held by id and opened anew for each access. setName, setFeatureEdited and
 * the exclusion methods notify the application reactors.
 */
#include "feature/TsFwFeature.h"

#include "feature/FwPartRead.h"

#include "feature/FwFeatureFaces.h"
#include "feature/FwFeatureListUtil.h"

#include "app/TsFwAppl.h"
#include "app/TsFwEditorReactor.h"
#include "depid/TsFwDepId.h"
#include "depmgr/DepResolverDb.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwDepMgr.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "history/TsFwHistoryStream.h"
#include "part/TsFwPart.h"

#include <gkr/topology.h>
#include <tsdb/ResBufList.h>
#include <tsdb/TsDbDatabase.h>
#include <tsme/DbUtil.h>
#include <tsme/MeUtil.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

FW_DEFINE_RUNTIME(TsFwFeature, TsFwDepNode)

namespace {

// Drawings before this kept the feature bits two places lower.
const TsFwVersion kFeatureBitsMoved(2, 0, 0, 11);

// A null pointer counts as empty text, so null and "" compare equal.
bool sameText(const char* a, const char* b) { return strcasecmp(a ? a : "", b ? b : "") == 0; }

// Looks the class up by its registered name and accepts derived classes too; an unregistered name
// or a null object gives false.
bool isOfClass(const TsRxObject* obj, const char* className)
{
    const TsRxClass* cls = tsrxClassByName(className);
    return obj != nullptr && cls != nullptr && obj->isA()->isDerivedFrom(cls);
}


// The integer of the editability attribute in a feature's extended data; false without one.
bool readEditability(const ResBufList& data, int& value)
{
    const auto& items = data.items();
    // Stops one short of the end because the value is the item after the name. For name 1001,
    // "EDITABILITY", 3 the match comes at i = 1 and the 3 is read from items[2]; an empty list
    // never enters the loop.
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
        if (items[i].isString() && std::get<std::string>(items[i].value) == TsFwFeature::kEditAttribute &&
            items[i + 1].isInt()) {
            value = static_cast<int>(std::get<std::int64_t>(items[i + 1].value));
            return true;
        }
    return false;
}

} // namespace

namespace FwFeature {

// The list is returned by value, so callers loop over the reactors as they stood at the call.
// Without an application object it is empty and their notification loops do nothing.
std::vector<TsImAppReactor*> appReactors(TsDbDatabase* db)
{
    const DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
    const auto* a = TsFwAppl::cast(tsmePeekObject(appl.id()));
    return a != nullptr ? a->appReactors() : std::vector<TsImAppReactor*>();
}

} // namespace FwFeature

TsFwFeature::TsFwFeature() = default;

TsFwFeature::TsFwFeature(const DbRef__TsFwPart& part, int userCreated, bool install) : mPart(part.id())
{
    if (userCreated != 0)
        setFlagBitOn(kUserCreated);
    // The part lists features by object id, which this object lacks until it is in a database, so
    // the install waits for addToDatabase.
    mInstallPending = install;
}

// Needs a valid objectId() and mPart; when the part cannot be opened as a part, nothing is
// installed and no error is reported.
void TsFwFeature::installInPart()
{
    TsMeWriteAccess access(mPart);
    if (auto* part = TsFwPart::cast(access.object()))
        part->installFeature(DbRef__TsFwFeature(objectId()));
}

// A new feature that builds the body, added for good, joins the end of the
// part's ordering chain: an update then computes it after every feature before
// it, whatever else (a parameter, a sketch) it depends on. Callers adding
// through a database context chain the part themselves.
namespace {

void chainInPart(const TsFwFeature* feature)
{
    if (!TsFwPart::isOrderedFeature(feature))
        return;
    TsMeWriteAccess access(feature->partId());
    if (auto* part = TsFwPart::cast(access.object()))
        part->fixupOrderingEdges(nullptr);
}

} // namespace

TsMeObject* TsFwFeature::addToDatabase(TsMeDatabaseContext* ctx)
{
    TsMeObject* added = TsFwDepNode::addToDatabase(ctx);
    if (added != nullptr && mInstallPending) {
        // Cleared before the part is called, so a second add cannot put the feature in the list
        // twice.
        mInstallPending = false;
        installInPart();
    }
    return added;
}

TsFwDepNode* TsFwFeature::addToDatabase(int persistence, TsDbDatabase* db, int flag)
{
    TsFwDepNode* added = TsFwDepNode::addToDatabase(persistence, db, flag);
    if (added != nullptr && mInstallPending) {
        mInstallPending = false;
        installInPart();
        // Chaining follows the install and is left out for persistence 0: such a feature is listed
        // in the part but gets no ordering edges here.
        if (persistence != 0)
            chainInPart(this);
    }
    return added;
}

TsFwFeature::~TsFwFeature() = default;

int TsFwFeature::setName(const char* text)
{
    const char* t = text ? text : "";
    // Only a real change of name is checked for duplicates. Going from "Hole1" to "HOLE1" skips
    // the scan but is still stored, and empty text is accepted however many features have no name.
    if (*t != '\0' && !sameText(t, mName.c_str())) {
        FwPartRead part(mPart);
        const TsFwFeatureTsMeDbRefArray* features = part ? &part->getAllFeatures() : nullptr;
        for (int i = 0; features != nullptr && i < features->length(); ++i) {
            const auto* f = TsFwFeature::cast(tsmePeekObject((*features)[i].id()));
            if (f != nullptr && (*features)[i].id() != objectId() && sameText(f->name(), t))
                return TsMe::eNotFound;
        }
    }
    assertWriteEnabled();
    // Copied before mName is overwritten, since the reactors are handed the old text afterwards.
    const std::string old = mName.c_str();
    mName = TsMeDBString(t);
    for (TsImAppReactor* r : FwFeature::appReactors(database()))
        r->onFeatureNameChanged(mPart, objectId(), old.c_str(), 0);
    return TsMe::eOk;
}

int TsFwFeature::makeName()
{
    // A copy keeps no name of its own; an existing name stays otherwise. What
    // a deep clone copies is always named anew.
    if (!mName.isEmpty() && TsFwEditorReactor::dcInProgress() == 0) {
        // During these three commands an existing name does not end the method here, and a fresh
        // one is made below.
        const std::string cmd = currentCommandName();
        if (cmd != "KVCOPYFEAT" && cmd != "KVCOPYSKETCH" && cmd != "KVEDITFEAT")
            return TsMe::eOk;
    }
    if (isUserCreated() == 0 || mPart.isNull())
        return TsMe::eNotFound;
    const char* base = uiName();
    if (base == nullptr || *base == '\0')
        return TsMe::eNotFound;
    assertWriteEnabled();
    // Emptied first, so the part looks for a free name while this feature holds none; if the part
    // cannot be read, the name stays empty.
    mName = TsMeDBString();
    FwPartRead part(mPart);
    if (!part)
        return TsMe::eNotFound;
    std::string unique;
    part->getUniqueFeatureName(base, unique);
    mName = TsMeDBString(unique);
    return TsMe::eOk;
}

void TsFwFeature::clearName()
{
    assertWriteEnabled();
    mName = TsMeDBString();
}

// The state is kept as an index into the part's history stream, with -1 for none, and looked up on
// each call. An unreadable part or one without a stream also gives null.
TsFwHistoryState* TsFwFeature::historyState() const
{
    if (mHistoryStateIndex == -1)
        return nullptr;
    FwPartRead part(mPart);
    TsFwHistoryStream* stream = part ? part->historyStream() : nullptr;
    return stream != nullptr ? stream->getHistoryState(mHistoryStateIndex) : nullptr;
}

void TsFwFeature::setHistoryStateIndex(std::int32_t index)
{
    assertWriteEnabled();
    mHistoryStateIndex = index;
}

void TsFwFeature::toggleReversed()
{
    assertWriteEnabled();
    if (isFlagBitOn(kReversed))
        setFlagBitOff(kReversed);
    else
        setFlagBitOn(kReversed);
}

void TsFwFeature::setFeatureEdited(bool queue)
{
    // The mark stays until a compute outside a transient update clears it. The reactors are told
    // even when no update is queued.
    setFlagBitOn(kFeatureEdited);
    if (queue)
        queueForUpdate();
    for (TsImAppReactor* r : FwFeature::appReactors(nullptr))
        r->onFeatureModified(mPart, objectId(), 0);
}

int TsFwFeature::editability() const
{
    int value = 0;
    // A stored 0 and no stored attribute look the same to the caller.
    return readEditability(xData(kEditAppName), value) ? value : 0;
}

Fw::Status TsFwFeature::setXEditability(int value)
{
    int current = 0;
    const bool present = readEditability(xData(kEditAppName), current);
    // Clearing what was never set writes nothing, so the object need not be open for write.
    if (value == 0 && !present)
        return Fw::eOk;
    // The application name is validated in the database before the first data goes under it; once
    // data is present this step is skipped.
    if (value != 0 && !present && DbUtil::validateAppId(database(), kEditAppName) != Tsrn::eOk)
        return Fw::eGenericError;
    ResBufList data;
    data.append(TsResBufItem(1001, std::string(kEditAppName)));
    // For value 3 the list is 1001 with the application name, 1000 with "EDITABILITY", 1071 with
    // 3: the adjacent pair that readEditability looks for. For 0 the application name goes alone.
    if (value != 0) {
        data.append(TsResBufItem(1000, std::string(kEditAttribute)));
        data.append(TsResBufItem(1071, std::int64_t(value)));
    }
    assertWriteEnabled();
    return setXData(data) == Tsrn::eOk ? Fw::eOk : Fw::eGenericError;
}

Fw::Status TsFwFeature::setEditability(int) { return Fw::eGenericError; }

bool TsFwFeature::isInComposite() const
{
    DbRef__TsFwFeature composite;
    return isInComposite(composite);
}

bool TsFwFeature::isInComposite(DbRef__TsFwFeature& composite) const
{
    // Only composite edges are followed, and the first predecessor found is taken as the
    // composite. The caller's reference is left untouched when there is none.
    TsMeDGrNodeTsMeDbRefArray preds;
    getPredecessors(&TsFwDepMgr::bCompositeFeatureEdges, preds, 0);
    if (preds.isEmpty())
        return false;
    composite = DbRef__TsFwFeature(preds[0].id());
    return true;
}

void TsFwFeature::setPartIsCombined()
{
    if (mPart.isNull())
        return;
    TsMeWriteAccess access(mPart);
    if (auto* part = TsFwPart::cast(access.object()))
        part->setIsCombined(true);
}

int TsFwFeature::copyFields(TsFwFeature* from)
{
    // Only the node's fields are taken over; name, part and history index are not copied here.
    TsFwDepNode::copyFields(from);
    return 0;
}

Fw::Status TsFwFeature::compute(const TsFwComputeContext&)
{
    const auto* mgr = TsFwDepMgr::cast(tsmePeekObject(depMgrId()));
    // In a transient update the edit mark survives, so the feature still counts as edited
    // afterwards. With no manager to ask, the mark is cleared.
    if (mgr == nullptr || mgr->isInTransientUpdateState() == 0)
        clearFeatureEdited();
    TsMeDGrNodeTsMeDbRefArray preds;
    getPredecessors(&TsMeDGraph::bExcludeEdgeNodes, preds, 1);
    for (int i = 0; i < preds.length(); ++i) {
        const auto* p = TsFwDepNode::cast(tsmePeekObject(preds[i].id()));
        // An excluded predecessor does not block its successors, nor does one that is no
        // dependency node; any other without a successful compute stops the feature here.
        if (p == nullptr || p->computedSuccessfully() || p->isExcluded())
            continue;
        // A sketch behind a failed reference to model geometry names itself.
        if (isOfClass(this, "TsFwConstrainedSketch") && isOfClass(p, "TsFwHVRefId"))
            tsutPrintf("\t%s", name());
        return Fw::ePredecessorsFailed;
    }
    // Reached only when no predecessor failed, so a failed input is reported ahead of the
    // feature's own exclusion.
    return isExcluded() ? Fw::eNodeExcluded : Fw::eOk;
}

Fw::Status TsFwFeature::computeAndCheckPart(const TsFwComputeContext&)
{
    // The qualified call runs the base checks even when a subclass overrides compute, so an
    // override can use this method as its prefix without calling itself. An excluded feature
    // returns here, before the part is looked at.
    const Fw::Status st = TsFwFeature::compute(TsFwComputeAsNormalContext::defaultContext());
    if (st != Fw::eOk)
        return st;
    FwPartRead part(mPart);
    return part && part->isMaterialized() ? Fw::eOk : Fw::ePredecessorsFailed;
}

void TsFwFeature::postCompute()
{
    TsFwHistoryMgr& mgr = FwHistory::currentHistoryMgr();
    bool history = false;
    {
        // The inner block ends the read access before the history manager is given the part to
        // work on.
        FwPartRead part(mPart);
        history = part && part->hasHistory();
    }
    if (history)
        mgr.distributeCurrentDelta(1, mPart);
    else
        mgr.clearCurrentDelta();
}

void TsFwFeature::setExclusionFlags(std::uint32_t flags, int origin, int notify)
{
    // The node sets its bits first, because the tests below read the resulting flag word rather
    // than the argument. Visibility is suppressed even when notify is 0; a feature with both bits
    // set is reported as suppressed only.
    TsFwDepNode::setExclusionFlags(flags, origin, notify);
    suppressVisibility();
    if (notify == 0)
        return;
    for (TsImAppReactor* r : FwFeature::appReactors(database())) {
        if (isFlagBitOn(kSuppressed))
            r->onFeatureSetSuppressed(mPart, objectId(), 0);
        else if (isFlagBitOn(kVersioned))
            r->onFeatureSetVersioned(mPart, objectId(), 0);
    }
}

void TsFwFeature::clearExclusionFlags(std::uint32_t flags, int notify)
{
    // Both states are taken before the node clears its bits; afterwards nothing would tell which
    // notification is due.
    const bool wasSuppressed = isFlagBitOn(kSuppressed);
    const bool wasVersioned = isFlagBitOn(kVersioned);
    TsFwDepNode::clearExclusionFlags(flags, notify);
    // A feature that carried neither bit, or is still excluded after the clearing, ends here: its
    // visibility, its group and the reactors are left alone.
    if ((!wasSuppressed && !wasVersioned) || isExcluded())
        return;
    restoreSuppressedVisibility();
    TsMeDGrNodeTsMeDbRefArray group;
    getUnsuppressGroup(flags & kExcluded, &TsFwDepMgr::bFeatureUnsuppressEdges, group);
    for (int i = 0; i < group.length(); ++i) {
        TsMeWriteAccess access(group[i].id());
        // The virtual call lets a member clear its own group in turn; a feature carrying neither
        // bit stops that chain at the test above.
        if (auto* n = TsFwDepNode::cast(access.object()))
            n->clearExclusionFlags(flags, notify);
    }
    if (notify == 0)
        return;
    for (TsImAppReactor* r : FwFeature::appReactors(database())) {
        if (wasSuppressed)
            r->onFeatureClearSuppressed(mPart, objectId(), 0);
        else
            r->onFeatureClearVersioned(mPart, objectId(), 0);
    }
}

void TsFwFeature::getAssociatedEntities(std::vector<TsDbObjectId>&) const {}

void TsFwFeature::getValidTerminals(TsFwDepNodeTsMeDbRefArray* out)
{
    if (out != nullptr)
        out->append(objectId());
}

void TsFwFeature::getDeleteGroup(TsFwDepNodeTsMeDbRefArray& group) const
{
    TsFwFeatureTsMeDbRefArray sketches;
    // The base reports no sketches, so the group gains entries only through an override. Entries
    // already in the group are kept.
    getConsumedSketch(sketches);
    // A pattern or surface cut (those classes exactly) leaves a sketch the
    // user made in place: it is not the feature's own.
    const char* cls = isA() != nullptr ? isA()->name() : "";
    const bool keepsUserSketches = std::strcmp(cls, "TsFwPatternFeat") == 0 || std::strcmp(cls, "TsFwSurfCut") == 0;
    for (int i = 0; i < sketches.length(); ++i) {
        if (sketches[i].isNull())
            continue;
        if (keepsUserSketches) {
            const auto* sketch = TsFwFeature::cast(tsmePeekNode(sketches[i].id()));
            // Only a sketch known to be user created is spared; one that cannot be read as a
            // feature still joins the group.
            if (sketch != nullptr && sketch->isUserCreated())
                continue;
        }
        group.append(DbRef__TsFwDepNode(sketches[i].id()));
    }
}

Fw::Status TsFwFeature::makeDefaultPick(TsGePoint3d& point, FACE*& face)
{
    const DbRef__TsFwFeature self(objectId());
    ENTITY_LIST edges, faces;
    getFeatureEdges(self, edges);
    FwFeature::getFeatureFaces(self, faces);
    FwPartRead part(mPart);
    // Edges and faces are mapped through the part's toLogical before use; without a readable part
    // the entity itself serves.
    auto logical = [&](ENTITY* e) { return part.get() != nullptr ? part->toLogical(e) : e; };
    Fw::Status result = Fw::eGenericError;
    if (EDGE* first = static_cast<EDGE*>(edges.first())) {
        if (auto* edge = dynamic_cast<EDGE*>(logical(first))) {
            if (edge->start() != nullptr) {
                const position p = edge->start()->coords();
                point = TsGePoint3d(p.x(), p.y(), p.z());
            }
            // Faces of the feature itself take precedence; only when it has none do the two
            // neighbours of its first edge stand in.
            if (faces.iteration_count() == 0) {
                FACE* a = nullptr;
                FACE* b = nullptr;
                edge_manifold_faces(edge, a, b);
                faces.add(a);
                faces.add(b);
            }
            result = Fw::eOk;
        }
    }
    // The result depends on the edge alone: a feature with faces but no edge sets the face and
    // still returns eGenericError. The face argument is not written when no face was found.
    if (ENTITY* first = faces.first())
        face = dynamic_cast<FACE*>(logical(first));
    return result;
}

Fw::Status TsFwFeature::edit(TsFwFeatureId&) { return Fw::eOk; }

Fw::Status TsFwFeature::displayDimensions(FACE*, const TsGePoint3d&, const TsGeMatrix3d&) { return Fw::eOk; }

void TsFwFeature::unblank(const TsGeMatrix3d&) { unblank(); }

Fw::Status TsFwFeature::edit(TsFwPartInstance&, FACE* face, const TsGePoint3d& point, const TsGeMatrix3d& xform)
{
    Fw::Status r = Fw::eOk;
    resbuf rb{};
    // Dimensions are shown on the model only if the variable exists, is a short and is not 0;
    // otherwise control goes straight to editDimensions.
    const bool dimensionEdit =
        tsedGetVar("KVCMDDIM", &rb) == TSRT_NORM && rb.restype == TSRT_SHORT && rb.resval.rint != 0;
    if (dimensionEdit) {
        r = displayDimensions(face, point, xform);
        if (r == Fw::eOk) {
            unblank(xform);
            return Fw::eOk;
        }
        // Takes down what the failed attempt may have shown before editDimensions takes over.
        undisplayDimensions();
    }
    // The base version returns eNoInput, so a feature without its own editDimensions ends in the
    // success branch below, unmarked and not queued.
    r = editDimensions();
    if (r == Fw::eOk) {
        setFeatureEdited(true);
        unblank(xform);
        return Fw::eOk;
    }
    // Nothing to edit, or nothing changed: no failure, and the feature stays unmarked.
    if (r == Fw::eNoInput || r == Fw::Status(5021)) {
        unblank(xform);
        return Fw::eOk;
    }
    return r;
}

void TsFwFeature::list() const { tsutPrintf("\n\n%s: %s", userName().c_str(), name()); }

void TsFwFeature::printNodeSpecificData(std::string& out) const
{
    char line[512];
    if (!mName.isEmpty()) {
        // The prefix takes 8 of the 511 usable characters, so a name beyond 503 bytes is cut
        // rather than written past the buffer.
        std::snprintf(line, sizeof line, "\nName\t: %s", name());
        out += line;
    }
    // Parts carry no name of their own here: the part's address stands for it.
    FwPartRead part(mPart);
    std::snprintf(line, sizeof line, "\nFeature in part\t: %x\n",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(part.get())));
    out += line;
    TsFwDepNode::printNodeSpecificData(out);
}

int TsFwFeature::audit(int& errorsFound, int& errorsFixed)
{
    if (mPart.isNull()) {
        // Erasing needs write access; an object already open for write qualifies even when the
        // upgrade reports an error. With a null part, subErase goes straight to the node's own
        // erase.
        if (upgradeOpen() == Tsrn::eOk || isWriteEnabled())
            erase(true);
        ++errorsFound;
        ++errorsFixed;
    }
    return 1;
}

Tsrn::ErrorStatus TsFwFeature::subErase(bool erasing)
{
    // Unerase, undo and abort change neither the dependency ids nor the part's list, and do not
    // reach the node's subErase.
    if (!erasing || isUndoing() || isTransactionAborting())
        return Tsrn::eOk;
    // Dependency ids that name this feature's geometry forget it, except while
    // the whole part goes (its ids go with it).
    if (!mPart.isNull()) {
        // This read access ends with the block, before the write access below opens the same part.
        const FwPartRead part(mPart);
        if (part.get() != nullptr && part->getCommandState(2) == 0)
            removeFromDependencyIds();
    }
    if (!mPart.isNull()) {
        TsMeWriteAccess access(mPart);
        if (auto* part = TsFwPart::cast(access.object()))
            part->uninstallFeature(DbRef__TsFwFeature(objectId()));
    }
    // Runs last, so the steps above can still find the graph through this node's depMgrId().
    TsFwDepNode::subErase(erasing);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsFwFeature::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDepNode::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    // Filers other than file and undo get the node's fields alone. dwgInFields makes the same
    // test, and the two must stay alike or the reader loses its place in the data.
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    // Index, part and name are read back in exactly this order, so a new field has to be added at
    // the same place on both sides.
    filer->writeInt32(mHistoryStateIndex);
    filer->writeSoftPointerId(mPart);
    MeUtil::writeTsMeString(filer, mName.str());
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwFeature::dwgInFields(TsDbDwgFiler* filer)
{
    // The version comes from the filer's database, or from the feature's own when the filer has
    // none.
    return dwgInFields(filer, TsFwAppl::getDatabaseVersion(filer->database() ? filer->database() : database()));
}

Tsrn::ErrorStatus TsFwFeature::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    const Tsrn::ErrorStatus es = TsFwDepNode::dwgInFields(filer, version);
    if (es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    // Only files can hold the old layout, and the shift must come after the node's fields are
    // read, since it works on the flag word.
    if (kind == TsDb::kFileFiler && version < kFeatureBitsMoved) {
        const std::uint32_t w = flagWord();
        // Bits 16 to 24 move up two places; bits 0 to 15 and 25 to 31 stay. For example 0x00030005
        // becomes 0x000C0000 | 0x5 = 0x000C0005, which sets kUserCreated and kReversed.
        setFlagWord(((w & 0x01FF0000u) << 2) | (w & 0xFE00FFFFu));
    }
    filer->readInt32(&mHistoryStateIndex);
    filer->readObjectId(&mPart);
    std::string text;
    MeUtil::readTsMeString(filer, text);
    mName = TsMeDBString(text);
    return filer->filerStatus();
}

void TsFwFeature::removeFromDependencyIds()
{
    const auto* graph = TsMeDGraph::cast(tsmePeekObject(depMgrId()));
    if (graph == nullptr)
        return;
    // A copy: an id may change the graph's node set while it forgets the feature.
    TsMeDGrNodeTsMeDbRefArray nodes;
    graph->getGraphNodes(nodes);
    const DbRef__TsFwFeature self(objectId());
    for (int i = 0; i < nodes.length(); ++i) {
        // The read-only look picks out the live dependency ids, so other nodes of the graph are
        // not opened for write.
        const auto* peek = TsFwDepId::cast(tsmePeekNode(nodes[i].id()));
        if (peek == nullptr || peek->isErased())
            continue;
        TsMeWriteAccess access(nodes[i].id());
        if (auto* id = TsFwDepId::cast(access.object()))
            id->removeFeature(self);
    }
}

int TsFwFeature::replicateNode(DGrNodeResolveDb* resolver, TsDbDatabase* db, DbRef<TsMeDGrNode>& out) const
{
    const int st = TsFwDepNode::replicateNode(resolver, db, out);
    if (st != TsMe::eOk)
        return st;
    TsMeWriteAccess access(out.id());
    auto* copy = TsFwFeature::cast(access.object());
    // Runs on the copy with this object as source, so a subclass override can complete its own
    // fields.
    return copy != nullptr ? copy->replicateFrom(*this, resolver) : TsMe::eFail;
}

int TsFwFeature::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    mName = source.mName;
    // The index points into the source part's stream and stands for a compute the replica has not
    // had.
    mHistoryStateIndex = -1;
    const auto* dep = dynamic_cast<DepResolverDb*>(resolver);
    // Without a target part the replica stays in the source's part.
    mPart = dep != nullptr && !dep->refPart().isNull() ? dep->refPart().id() : source.mPart;
    // Must follow the assignment of mPart, which installInPart opens. A resolver of another kind,
    // or none, leaves the replica out of the part's list.
    if (dep != nullptr && dep->bCreatingNewModel() == 0)
        installInPart();
    return TsMe::eOk;
}

std::string currentCommandName()
{
    resbuf rb{};
    if (tsedGetVar("CMDNAMES", &rb) != TSRT_NORM || rb.restype != TSRT_STR || rb.resval.rstring == nullptr)
        return std::string();
    // Copied before the free, as the string returned by tsedGetVar belongs to the caller.
    std::string names = rb.resval.rstring;
    std::free(rb.resval.rstring);
    // Nested commands are joined by apostrophes: in "KVCOPYFEAT'ZOOM" the last one is at 10, so
    // substr(11) gives "ZOOM".
    const std::size_t quote = names.rfind('\'');
    return quote == std::string::npos ? names : names.substr(quote + 1);
}
