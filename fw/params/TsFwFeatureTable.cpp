/*
 * Suppresses or restores a part's features from one section of a design table. The list mFeatures
 * holds the ids of the driven features, and position j in it matches value j of a version; the
 * populateVariables methods fill it and the dwg methods store it. On activation the version's
 * cells are compared with the nodes the part already has versioned, and the difference, with what
 * depends on it, is changed through the dependency manager. Names and values are read from the
 * same list, so it has to be filled first.
 */
#include "params/TsFwFeatureTable.h"
#include "params/ParamStatus.h"
#include "params/TsFwMetaTable.h"
#include "params/TsFwParamVersion.h"
#include "params/TsFwSpreadsheet.h"

#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNode.h"
#include "feature/TsFwFeature.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/TsFwPart.h"

#include <qit/CI_Str.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeWriteAccess.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

FW_DEFINE_DATABASE(TsFwFeatureTable, TsFwTableSection, "FWFEATURETABLE")

namespace {

// Upper bound for the count dwgInFields accepts: 65536 passes, 65537 is refused before a single id
// is read.
constexpr std::int32_t kMaxFeatures = 1 << 16;
constexpr Fw::Status kNotAcceptable = static_cast<Fw::Status>(5032);

// The ids kept here can outlive their features, so callers test the result of both peek helpers
// for null before using it.
const TsFwFeature* peekFeature(const TsDbObjectId& id) { return TsFwFeature::cast(tsmePeekObject(id)); }
const TsFwDepNode* peekNode(const TsDbObjectId& id) { return dynamic_cast<const TsFwDepNode*>(tsmePeekObject(id)); }

// Linear search by object id, not by reference, so two references to the same node count as equal.
bool holds(const TsMeDGrNodeTsMeDbRefArray& nodes, const TsDbObjectId& id)
{
    for (int i = 0; i < nodes.length(); ++i)
        if (nodes[i].id() == id)
            return true;
    return false;
}

// Opens the object for write only while f runs. If the id does not lead to a dependency node, f is
// not called, so a result that f would set keeps the value the caller gave it.
template <class F> void withNode(const TsDbObjectId& id, F&& f)
{
    TsMeWriteAccess access(id);
    if (auto* n = dynamic_cast<TsFwDepNode*>(access.object()))
        f(*n);
}

} // namespace

TsFwFeatureTable::TsFwFeatureTable(const DbRef<TsFwMetaTable>& table, const DbRef<TsFwPart>& part,
                                   std::string sheetName, std::string startingCell)
    : TsFwTableSection(table, std::move(sheetName), std::move(startingCell)), mPart(part)
{
}

TsFwFeatureTable::~TsFwFeatureTable() = default;

Fw::Status TsFwFeatureTable::create(const TblDrvSetupData& setup, const DbRef<TsFwPart>& part,
                                    const DbRef<TsFwMetaTable>& table, DbRef<TsFwFeatureTable>& section)
{
    // Only content 3 together with arrangement 2 gives the features their own sheet and starting
    // cell. Content 3 with arrangement 1, for example, starts from the parameter sheet and cell.
    const bool ownSheet = setup.content == 3 && setup.arrangement == 2;
    auto* s = new TsFwFeatureTable(DbRef<TsFwMetaTable>(), part,
                                   ownSheet ? setup.featureSheetName : setup.paramSheetName,
                                   ownSheet ? setup.featureStartingCell : setup.paramStartingCell);
    // Until the database accepts the section it belongs to this method, which must delete it;
    // afterwards it is closed and reached by id.
    if (s->addToDatabase(1, nullptr) == nullptr) {
        delete s;
        return FwParamStatus::eNoMemory;
    }
    section = DbRef<TsFwFeatureTable>(s->objectId());
    // Closed before the table is handed the section, because addSection and setMasterSection open
    // it for write themselves to call setTable. That call also fills in the table reference, which
    // the constructor got empty.
    s->close();
    if (!table.isNull()) {
        TsMeWriteAccess access(table.id());
        if (auto* t = TsFwMetaTable::cast(access.object())) {
            const DbRef<TsFwTableSection> ref(section.id());
            if (setup.content == 2)
                t->setMasterSection(ref, 0);
            else
                t->addSection(ref, 0);
        }
    }
    return Fw::eOk;
}

std::string TsFwFeatureTable::name() const { return messageOrDefault("feature table", 229, 1); }

int TsFwFeatureTable::isTableDriven(const std::string& name) const
{
    for (const TsDbObjectId& id : mFeatures)
        if (const TsFwFeature* f = peekFeature(id); f != nullptr && name == f->name())
            return 1;
    return 0;
}

// The feature list goes only when keepVariables is 0, which is what TsFwMetaTable passes when it
// creates or updates the table.
void TsFwFeatureTable::resetData(int keepVariables)
{
    TsFwTableSection::resetData(keepVariables);
    if (keepVariables == 0)
        mFeatures.clear();
}

// Looks the name up in the part, so an unknown name returns the part's own status rather than
// 5032.
Fw::Status TsFwFeatureTable::validateName(const std::string& name)
{
    const DbRef<TsFwPart> part(mPart.id(), TsDb::kForRead);
    if (!part.isOpen())
        return Fw::eGenericError;
    DbRef__TsFwFeature feature;
    if (const Fw::Status st = part->getFeature(name.c_str(), feature); st != Fw::eOk)
        return st;
    if (TsFwDatumOrientedPlane::cast(tsmePeekObject(feature.id())) != nullptr)
        return kNotAcceptable;
    // A part without a volume feature (-1) has nothing that can be driven. With the first volume
    // feature at index 2, indexes 0 to 2 are refused and 3 is the first accepted.
    const int first = part->firstVolumeFeatureIndex();
    return first == -1 || part->featureIndex(feature) <= first ? kNotAcceptable : Fw::eOk;
}

// Rebuilds the list from the present state of the part, in the order the part gives its
// user-created features.
Fw::Status TsFwFeatureTable::populateVariables()
{
    const DbRef<TsFwPart> part(mPart.id(), TsDb::kForRead);
    if (!part.isOpen())
        return Fw::eGenericError;
    assertWriteEnabled();
    backup();
    mFeatures.clear();
    DbRef__TsFwFeature f;
    for (part->getFirstUserCreatedFeature(f); !f.isNull();) {
        const TsFwDepNode* n = peekNode(f.id());
        // A marked node is taken whatever its state. An unmarked one is taken only if it is
        // suppressed and neither compute nor combine excludes it.
        if (n != nullptr && (n->nodeMarked() || (n->isSuppressed() && !n->computeExcluded() && !n->combineExcluded())))
            mFeatures.push_back(f.id());
        // The following feature goes into a separate reference, because f is the starting point of
        // the lookup. A null result ends the loop.
        DbRef__TsFwFeature next;
        part->getNextUserCreatedFeature(f, next);
        f = next;
    }
    return Fw::eOk;
}

// Builds the list from names, in the order given, so that names[j] becomes variable j. The first
// bad name posts an error on the table and ends the call, with the features before it already in
// the list.
Fw::Status TsFwFeatureTable::populateVariables(const std::vector<std::string>& names)
{
    const DbRef<TsFwPart> part(mPart.id(), TsDb::kForRead);
    if (!part.isOpen())
        return Fw::eGenericError;
    assertWriteEnabled();
    backup();
    mFeatures.clear();
    const int first = part->firstVolumeFeatureIndex();
    char buf[512];
    for (const std::string& n : names) {
        DbRef__TsFwFeature feature;
        if (const Fw::Status st = part->getFeature(n.c_str(), feature); st != Fw::eOk) {
            // The message text serves as a printf format, so whatever text stands behind 229, 2
            // must take a string and then an int, in that order. A long name is cut to fit the
            // buffer.
            std::snprintf(buf, sizeof buf, messageOrDefault("The part has no feature %s (%d).", 229, 2), n.c_str(),
                          static_cast<int>(st));
            postError(buf, st);
            return st;
        }
        // With first at 2, a feature at index 2 or lower is refused and one at 3 is taken.
        if (first >= part->featureIndex(feature)) {
            std::snprintf(buf, sizeof buf, messageOrDefault("Feature %s cannot be driven by the table (%d).", 229, 3),
                          n.c_str(), static_cast<int>(kNotAcceptable));
            postError(buf, kNotAcceptable);
            return kNotAcceptable;
        }
        mFeatures.push_back(feature.id());
    }
    return Fw::eOk;
}

// Appends one entry for each id, and an empty one for an id that gives no node, so entry j still
// belongs to mFeatures[j].
Fw::Status TsFwFeatureTable::getVariables(std::vector<std::string>& values) const
{
    for (const TsDbObjectId& id : mFeatures) {
        const TsFwDepNode* n = peekNode(id);
        values.push_back(n != nullptr && n->isExcluded() ? "S" : "");
    }
    return Fw::eOk;
}

Fw::Status TsFwFeatureTable::getVariableNames(std::vector<std::string>& names) const
{
    for (const TsDbObjectId& id : mFeatures)
        if (const TsFwFeature* f = peekFeature(id))
            names.push_back(f->name());
    return Fw::eOk;
}

// Returns 5095 when the section has no spreadsheet to write to.
Fw::Status TsFwFeatureTable::setSpreadsheetFormula(int row, int column, const std::string& text)
{
    TsFwSpreadsheet* link = spreadsheet();
    return link != nullptr ? link->setFormula(row, column, text) : static_cast<Fw::Status>(5095);
}

// Sorts the nodes into three lists and acts on two. With features A, B, C, cells "S", "", "S" and
// B and C versioned so far, chosen is A and C, restore is B and suppress is A; C is already
// versioned and stays as it is.
Fw::Status TsFwFeatureTable::activate(const TsDbObjectId& version, int apply)
{
    const Fw::Status base = TsFwTableSection::activate(version, apply);
    // With apply at 0 the version is only made active in the base class and no node of the part is
    // touched.
    if (apply == 0 || base != Fw::eOk)
        return base;
    const DbRef<TsFwPart> part(mPart.id(), TsDb::kForRead);
    if (!part.isOpen())
        return Fw::eGenericError;
    // Without a version object chosen stays empty, so the versioned nodes that combine does not
    // exclude all go to restore.
    const auto* v = TsFwParamVersion::cast(tsmePeekObject(activeVersion()));
    TsMeDGrNodeTsMeDbRefArray chosen, versioned, restore, suppress;
    for (std::size_t j = 0; v != nullptr && j < mFeatures.size(); ++j)
        if (!CI_Str(v->value(j)).isBlank())
            chosen.append(DbRef<TsMeDGrNode>(mFeatures[j]));
    part->getAllVersionedNodes(versioned, false, true);
    for (int i = 0; i < versioned.length(); ++i)
        if (const TsFwDepNode* n = peekNode(versioned[i].id());
            n != nullptr && !n->combineExcluded() && !holds(chosen, versioned[i].id()))
            restore.append(versioned[i]);
    for (int i = 0; i < chosen.length(); ++i)
        if (!holds(versioned, chosen[i].id()))
            suppress.append(chosen[i]);
    auto* mgr = TsFwDepMgr::cast(tsmePeekObject(TsFwAppl::getDepMgr(part->database()).id()));
    if (mgr == nullptr)
        return Fw::eGenericError;
    const TsDbObjectId self = mPart.id();
    if (restore.length() > 0) {
        TsMeDGrNodeTsMeDbRefArray affected, failed;
        mgr->findUnsuppressAffectedNodes(restore, affected, failed, 1, 1);
        for (int i = 0; i < affected.length(); ++i) {
            const TsFwDepNode* c = peekNode(affected[i].id());
            if (c == nullptr)
                continue;
            if (c->isVersioned()) {
                const bool here = c->part().id() == self;
                // Left to the table of another part, or to this part's combine.
                if ((here && c->combineExcluded()) || (!here && !c->computeExcluded() && !c->combineExcluded()))
                    continue;
            }
            bool ok = true;
            // A node that cannot be unsuppressed does not stop the others. It joins those the
            // manager reported as failed, and the loop below marks them all.
            withNode(affected[i].id(), [&](TsFwDepNode& n) { ok = n.unsuppress(1, 1) == Fw::eOk; });
            if (!ok)
                failed.append(affected[i]);
        }
        for (int i = 0; i < failed.length(); ++i)
            withNode(failed[i].id(), [](TsFwDepNode& n) { n.setUnsuppressFailedMode(1); });
    }
    if (suppress.length() > 0) {
        TsMeDGrNodeTsMeDbRefArray affected;
        mgr->findSuppressAffectedNodes(suppress, affected, 0, 1);
        // The chosen features get mode 0. Nodes that depend on them get 1 in this part and 2 in
        // another, which is why the next loop skips the chosen ones: their 0 would be overwritten.
        for (int i = 0; i < suppress.length(); ++i)
            withNode(suppress[i].id(), [](TsFwDepNode& n) {
                n.setVersioned(0, 1);
                n.queueForUpdate();
            });
        for (int i = 0; i < affected.length(); ++i) {
            if (holds(suppress, affected[i].id()))
                continue;
            const TsFwDepNode* c = peekNode(affected[i].id());
            if (c == nullptr)
                continue;
            const bool here = c->part().id() == self;
            // A node of another part that is versioned already keeps its mode.
            if (c->isVersioned() && !here)
                continue;
            withNode(affected[i].id(), [&](TsFwDepNode& n) {
                n.setVersioned(here ? 1 : 2, 1);
                n.queueForUpdate();
            });
        }
    }
    return Fw::eOk;
}

Tsrn::ErrorStatus TsFwFeatureTable::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwTableSection::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The count goes before the ids and the part reference after them; dwgInFields reads in
    // exactly this order, so both must change together.
    filer->writeInt32(static_cast<std::int32_t>(mFeatures.size()));
    for (const TsDbObjectId& id : mFeatures)
        filer->writeSoftPointerId(id);
    mPart.dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwFeatureTable::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwTableSection::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    std::int32_t n = 0;
    // The count is checked before it drives the loop, so a damaged record cannot ask for an
    // endless list.
    if (filer->readInt32(&n) != Tsrn::eOk || n < 0 || n > kMaxFeatures) {
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return Tsrn::eInvalidInput;
    }
    // Ids are gathered in a local list and moved into place at the end, so a refused count leaves
    // mFeatures as it was.
    std::vector<TsDbObjectId> features;
    for (std::int32_t i = 0; i < n; ++i) {
        TsDbSoftPointerId id;
        filer->readSoftPointerId(&id);
        features.push_back(id);
    }
    mPart.dwgInFields(filer);
    mFeatures = std::move(features);
    return filer->filerStatus();
}
