// A part read from an older drawing brought up to date, the part's density,
// and turning the current solid into a new base that replaces every feature.
#include "part/TsFwPart.h"

#include "app/FwPartCreation.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepEdgeParametricBooleanOrdering.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/FwFeatureListUtil.h"
#include "params/TsFwMetaTable.h"
#include "params/TsFwParamScope.h"
#include "params/TsFwParamTable.h"
#include "part/TsFwBase.h"

#include <gkr/api.h>
#include <klvxattr/KlvxSystemAttributeService.h>
#include <tsdb/ResBufList.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsRxClass.h>
#include <tsme/DbUtil.h>
#include <tsme/TsImAppReactor.h>
#include <tsme/TsMeScope.h>
#include <tsme/TsMeWriteAccess.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

const TsFwVersion kNamesRegenerated(2, 0, 0, 0);
const TsFwVersion kDensityAttribute(2, 0, 0, 19);
const TsFwVersion kPartInBaseScope(2, 0, 0, 31);
const TsFwVersion kTablesAsObjects(3, 0, 0, 0);
const TsFwVersion kMirrorRecolored(4, 0, 0, 17);
const TsFwVersion kSystemAttributes(5, 0, 0, 2);

// The part's density is its system attribute "DENSITY". Drawings of older
// versions kept it in the part's extended data of the assembly modeller's
// application, as the attribute's name followed by its value.
constexpr const char* kAssembliesApp = "FormwellAssemblies";
constexpr const char* kDensityName = "DENSITY";

// Appends the density to the part's extended data in that older layout; the
// migration of the system attributes takes it from there.
void appendOldDensity(TsFwPart& part, double value)
{
    // Extended data needs its application registered in the drawing, so nothing is written when
    // that fails.
    if (DbUtil::validateAppId(part.database(), kAssembliesApp) != Tsrn::eOk)
        return;
    ResBufList data = part.xData(kAssembliesApp);
    // Group 1001 opens an application's section and may stand there only once, so it is added just
    // for an empty list. A density of 7.85 then gives 1001 application, 1000 "DENSITY", 1040 7.85.
    if (data.isEmpty())
        data.append(TsResBufItem(1001, std::string(kAssembliesApp)));
    data.append(TsResBufItem(1000, std::string(kDensityName)));
    data.append(TsResBufItem(1040, value));
    (void)part.setXData(data);
}

// Looks the class up by name at run time. A null id, an unknown class or an object that cannot be
// opened gives false.
bool isOfClassNamed(const TsDbObjectId& id, const char* className)
{
    const TsRxClass* cls = tsrxClassByName(className);
    const TsDbObject* obj = id.isNull() ? nullptr : tsmePeekObject(id);
    // Declared out here so that the object stays open until the class test at the end.
    DbRef<TsDbObject> opened;
    if (obj == nullptr && !id.isNull()) {
        opened = DbRef<TsDbObject>(id, TsDb::kForRead);
        obj = opened.isOpen() ? opened.get() : nullptr;
    }
    return obj != nullptr && cls != nullptr && obj->isA()->isDerivedFrom(cls);
}

void updateCurrentModel()
{
    DbRef<TsFwDepMgr> mgr = TsFwAppl::getDepMgr(nullptr);
    TsMeWriteAccess access(mgr.id());
    if (auto* m = TsFwDepMgr::cast(access.object()))
        m->updateModel(0, 0, nullptr);
}

// An older drawing's part held its parameter section as its table; the section
// brought its table along, which now joins the drawing with the section as master.
void upgradeOldTable(TsFwPart& part)
{
    // The id is taken first, since detaching and clearing the reference would lose the way to the
    // section.
    const TsDbObjectId old = part.table().id();
    part.detachTable();
    part.table() = DbRef<TsFwMetaTable>();
    std::unique_ptr<TsFwMetaTable> table;
    {
        // The block ends the write access to the section before the table is added and linked back
        // to it.
        TsMeWriteAccess access(old);
        if (auto* section = TsFwParamTable::cast(access.object()))
            table = section->releaseOldTable();
    }
    if (!table)
        return;
    // From here the raw pointer is owned by hand: deleted if the database does not take it, closed
    // once it has.
    TsFwMetaTable* t = table.release();
    if (t->addToDatabase(1, part.database()) == nullptr) {
        delete t;
        return;
    }
    const DbRef<TsFwMetaTable> ref(t->objectId());
    t->setMasterSection(DbRef<TsFwTableSection>(old), 0);
    t->close();
    part.attachTable(ref);
}

} // namespace

// --- density -------------------------------------------------------------------

double TsFwPart::density() const
{
    // A missing attribute, or one that is not a double, reads as 1.0.
    assertReadEnabled();
    KlvxSystemAttribute density;
    if (!KlvxSystemAttributeService(const_cast<TsFwPart*>(this)).find(kDensityName, density) || !density.isDouble())
        return 1.0;
    return density.asDouble();
}

Fw::Status TsFwPart::setDensity(double value)
{
    // Refuses NaN, infinities, zero and negative values before anything is opened for write.
    if (!std::isfinite(value) || value <= 0.0)
        return Fw::eGenericError;
    KlvxSystemAttributeService attributes(this);
    KlvxSystemAttribute density;
    // An absent attribute already reads as 1.0, so setting 1.0 then writes nothing. If the
    // attribute exists, 1.0 is stored over it.
    if (!attributes.find(kDensityName, density) && value == 1.0)
        return Fw::eOk;
    assertWriteEnabled();
    return attributes.set(KlvxSystemAttribute(kDensityName, value)) == Tsrn::eOk ? Fw::eOk : Fw::eGenericError;
}

// --- upgrade -------------------------------------------------------------------

void TsFwPart::upGrade()
{
    assertWriteEnabled();
    const TsFwVersion v = TsFwAppl::getDatabaseVersion(database());
    // The index advances only past a kept feature, because removeAt moves the next one into the
    // current slot.
    for (int i = 0; i < mFeatures.length();) {
        if (mFeatures[i].isNull()) {
            mFeatures.removeAt(i);
            continue;
        }
        if (isOfClassNamed(mFeatures[i].id(), "TsFwParametricBoolean"))
            mPartFlags |= kCombined;
        if (v < kNamesRegenerated) {
            DbRef__TsFwFeature f(mFeatures[i].id(), TsDb::kForWrite);
            if (f.isOpen())
                f->makeName();
        }
        ++i;
    }
    // Without a history stream there is nothing for the features' history state to refer to.
    if (!mHistoryStream)
        for (int i = 0; i < mFeatures.length(); ++i) {
            DbRef__TsFwFeature f(mFeatures[i].id(), TsDb::kForWrite);
            if (f.isOpen())
                f->forgetHistoryState();
        }
    if (v < kDensityAttribute && mTransientDensity != 1.0)
        appendOldDensity(*this, mTransientDensity);
    if (v < kPartInBaseScope && !mBase.isNull()) {
        // The part joins its base's scope, once.
        const auto* base = TsMeObject::cast(tsmePeekObject(mBase.id()));
        if (TsMeScope* scope = base ? base->scope() : nullptr) {
            (void)scope->remove(objectId());
            (void)scope->add(objectId(), 0);
        }
    }
    if (v < kTablesAsObjects && !mTable.isNull())
        upgradeOldTable(*this);
    // Applies only where the mirrored part shows a body separate from its physical one; setting
    // the same colour again is meant to reach that shown body.
    if (v < kMirrorRecolored && mPhysicalBody && isMirrored() && TsDbBody::body() != mPhysicalBody)
        setColorIndex(colorIndex(), true);
    if (v < kSystemAttributes)
        (void)KlvxSystemAttributeService(this).migrate(kAssembliesApp);
    mPartFlags &= static_cast<std::uint16_t>(~kObsoleteFlags);
}

// --- new base ------------------------------------------------------------------

Fw::Status TsFwPart::makeBase()
{
    assertWriteEnabled();
    TsDbDatabase* db = database();
    // Parts that combine this one follow its bridge again afterwards.
    TsMeDGrNodeTsMeDbRefArray users;
    // The users are collected and disconnected while the old bridge still exists; they are joined
    // to the new bridge at the end.
    if (const DbRef__TsFwFeature b = bridge(); !b.isNull()) {
        TsMeWriteAccess access(b.id());
        if (auto* node = TsMeDGrNode::cast(access.object())) {
            node->getSuccessors(&TsFwDepMgr::bParametricBooleanOrderingEdges, users, 0);
            for (int i = 0; i < users.length(); ++i) {
                TsMeWriteAccess user(users[i].id());
                if (auto* u = TsMeDGrNode::cast(user.object()))
                    u->disconnectNode(DbRef<TsMeDGrNode>(b.id()));
            }
        }
    }
    // The solid is copied before the features that made it are erased. With no body, or a failed
    // copy, the new base is started from null.
    BODY* copy = nullptr;
    if (mPhysicalBody && !api_copy_body(mPhysicalBody, copy).ok())
        copy = nullptr;
    FwApp::stripAttributes(copy);

    TsMeDGrNodeTsMeDbRefArray roots, doomed;
    getAllRootNodes(roots);
    {
        DbRef<TsFwDepMgr> mgr = depMgr();
        TsMeWriteAccess access(mgr.id());
        if (auto* m = TsFwDepMgr::cast(access.object()))
            m->findDeleteAffectedNodes(roots, doomed, true, false, true, true, false);
    }
    for (int i = 0; i < doomed.length(); ++i) {
        TsMeWriteAccess access(doomed[i].id());
        auto* node = TsFwDepNode::cast(access.object());
        if (node == nullptr)
            continue;
        // A node with dependents outside is orphaned and stays, while the others are queued for
        // erasure.
        if (node->isFlagBitOn(TsFwDepNode::kExternalDependents))
            node->orphaned();
        else
            node->queueForErase();
    }
    // Runs the model update on the queued nodes before the part drops its references to them.
    updateCurrentModel();
    mFeatures.removeAll();
    mBase = DbRef<TsFwBase>();
    mBodyId = DbRef<TsFwBodyId>();

    if (flag(kTableDriven) && !mTable.isNull()) {
        const TsDbObjectId table = mTable.id();
        // The reactors hear of the detachment while the table still exists.
        for (TsImAppReactor* r : FwFeature::appReactors(db))
            r->onPartTableDetached(objectId(), 0);
        TsMeWriteAccess access(table);
        if (access.object() != nullptr)
            access.object()->erase();
        mTable = DbRef<TsFwMetaTable>();
        mPartFlags &= static_cast<std::uint16_t>(~kTableDriven);
    }
    if (!mParamScope.isNull()) {
        TsMeWriteAccess access(mParamScope.id());
        if (access.object() != nullptr)
            access.object()->erase();
        mParamScope = DbRef<TsFwParamScope>();
    }
    // The old scope is gone by now, and the base features created next need a new one in place.
    makeParamScope(db);

    TsFwDepNodeDbContext context(db, nullptr, 1);
    // Builds the new base from the copied solid; the update after it brings the model up to date
    // before the bridge is asked for again.
    initializeBaseFeatures(copy, &context);
    updateCurrentModel();
    if (const DbRef__TsFwFeature b = bridge(); !b.isNull())
        for (int i = 0; i < users.length(); ++i) {
            auto* edge = new TsFwDepEdgeParametricBooleanOrdering;
            // An edge the database does not take is still owned here, so it is deleted and that
            // user stays unconnected. An added edge is closed before connectNode gets it by id.
            if (edge->addToDatabase(&context) == nullptr) {
                delete edge;
                continue;
            }
            const TsDbObjectId edgeId = edge->objectId();
            edge->close();
            TsMeWriteAccess access(users[i].id());
            if (auto* u = TsMeDGrNode::cast(access.object()))
                u->connectNode(DbRef<TsMeDGrEdgeNode>(edgeId), DbRef<TsMeDGrNode>(b.id()));
        }
    // Reported only now, when mBase names the new base and the users are connected again.
    for (TsImAppReactor* r : FwFeature::appReactors(db))
        r->onFeatureAdded(objectId(), mBase.id(), 0);
    TsMeWriteAccess access(mBase.id());
    if (auto* base = TsFwBase::cast(access.object()))
        base->queueForUpdate();
    return Fw::eOk;
}
