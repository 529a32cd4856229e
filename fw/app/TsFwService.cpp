/*
 * Ties the modeller to its host: constructing the service creates the internal interface,
 * publishes it to the equation assistant and registers reactors, factories, commands and
 * application information. onUnload takes the registrations back, and the destructor later deletes
 * the interface. Separate static functions attach one shared reactor per database by count and
 * check the current drawing's dependency graph and parts. They reach the drawing's data through
 * its application object, opened by id for the length of the call.
 */
#include "TsFwService.h"
#include <tsme/KlvxDataProviderExt.h>
#include "AllowFormwellCmd.h"
#include "TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "part/TsFwPart.h"
#include "src/FwLoadSteps.h"
#include "TsFwInternalApi.h"
#include "params/CEQAssistant.h"

#include <tsme/TsImAppReactor.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeDbAccess.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeServiceRegistry.h>
#include <tsme/TsMeStatus.h>

#include <qit/CI_EQAssistant.h>
#include <qit/EquaAssToCmdMenuObj.h>

#include <algorithm>
#include <memory>
#include <cstdint>
#include <vector>
#include "TsFwVersion.h"

FW_DEFINE_CONSTRUCTIBLE_NO_INITIALIZER(TsFwService, TsImService)

namespace {
// Set by the default constructor only, so copying a service does not change what service()
// answers.
TsFwService* gService = nullptr;

// The command menu's equation assistant: the field's variables, the initial equation the
// prompt left in the context; the equation of an OK.
bool runEquationAssistant(InputField& field, std::string& equation)
{
    // The cast gives null both when no interface is published and when it is of another class; the
    // menu then gets false and no dialog opens.
    auto* api = dynamic_cast<TsFwInternalApi*>(CI_EQAssistant::m_pFormwellAPI);
    if (api == nullptr)
        return false;
    const std::string initial = CI_UiContext::takeInitEquation();
    // The interface hands over ownership of the dialog, so the smart pointer deletes it on Cancel
    // as well as on OK.
    std::unique_ptr<CEQAssistant> dialog(api->makeEquationAssistant(&field, initial.c_str(), nullptr));
    if (dialog == nullptr || dialog->DoModal() != IDOK)
        return false;
    // Written only after OK; on a false return the caller's text is unchanged.
    equation = dialog->equation();
    return true;
}
} // namespace

TsFwService::TsFwService()
{
    // Set before the steps below, so service() already answers this object while they run.
    gService = this;
    mInternalApi = FwLoadSteps::createInternalApi();
    // The toolkit's equation assistant reaches the modeller through it.
    CI_EQAssistant::m_pFormwellAPI = mInternalApi;
    EquaAssToCmdMenuObj::setRunner(&runEquationAssistant);
    FwLoadSteps::registerServiceReactorsAndFactories(this);
    AllowFormwellCmd::registerAllowableCommands();
    TsFwVersion::initCorrespondenceArrays();
    FwLoadSteps::registerAppInfo(this);
}

// A copy shares the members without owning them.
TsFwService::TsFwService(const TsFwService& other)
    : TsImService(other), mInternalApi(other.mInternalApi), mTransactionReactor(other.mTransactionReactor),
      mOwnsMembers(false)
{
}

TsFwService& TsFwService::operator=(const TsFwService& other)
{
    if (this != &other) {
        TsImService::operator=(other);
        mInternalApi = other.mInternalApi;
        mTransactionReactor = other.mTransactionReactor;
        mOwnsMembers = false;
    }
    return *this;
}

// Only the owner deletes the interface; a copy just drops its pointers. The shared pointer and the
// runner are cleared only while they still belong to this service's interface, so a service that
// has since published its own keeps them. They are cleared before the deletion, so the assistant
// is not left with a dangling pointer.
TsFwService::~TsFwService()
{
    if (mOwnsMembers) {
        if (CI_EQAssistant::m_pFormwellAPI == mInternalApi) {
            CI_EQAssistant::m_pFormwellAPI = nullptr;
            EquaAssToCmdMenuObj::setRunner(nullptr);
        }
        FwLoadSteps::deleteInternalApi(mInternalApi);
    }
    mInternalApi = nullptr;
    if (gService == this)
        gService = nullptr;
}

TsFwService* TsFwService::service() { return gService; }

namespace {

// The data providers' application reactor: one for the process.
class FwDataProviderReactor : public TsImAppReactor {
public:
    // Looked up by name at each call, so the process-wide reactor holds no pointer to a service
    // that may be gone.
    TsImService* service() const override { return TsMeServiceRegistry::service(FW_APP_NAME); }
    // Annotations quoting the part follow its update.
    void onUpdatePart(TsDbDatabase*, const Id& part, ImReactorContext) override
    {
        KlvxDataProviderExt::dispatchUpdate(part);
    }
};

// Two parallel lists: counts[i] belongs to databases[i], so entries must be added and erased in
// both together. A listed database has a count of at least 1.
struct CountedAttachments {
    std::vector<TsDbDatabase*> databases;
    std::vector<std::int32_t> counts;
};

CountedAttachments& counted()
{
    static CountedAttachments c;
    return c;
}

} // namespace

TsImAppReactor* TsFwService::countedAppReactor()
{
    static FwDataProviderReactor reactor;
    return &reactor;
}

// Only the first call for a database touches its application object. After three attaches the
// count is 3; two detaches bring it to 1 with the reactor still in place, and the third removes
// it.
void TsFwService::attachAppReactorCounted(TsDbDatabase* db)
{
    CountedAttachments& c = counted();
    auto it = std::find(c.databases.begin(), c.databases.end(), db);
    if (it != c.databases.end()) {
        ++c.counts[static_cast<std::size_t>(it - c.databases.begin())];
        return;
    }
    c.databases.push_back(db);
    c.counts.push_back(1);
    DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db).id(), TsDb::kForWrite);
    if (appl.isOpen())
        appl->attachAppReactor(countedAppReactor());
}

void TsFwService::detachAppReactorCounted(TsDbDatabase* db)
{
    CountedAttachments& c = counted();
    auto it = std::find(c.databases.begin(), c.databases.end(), db);
    // A detach without a matching attach does nothing.
    if (it == c.databases.end())
        return;
    // The index is taken before the erase below invalidates the iterator; it is still needed for
    // the second list.
    const std::size_t i = static_cast<std::size_t>(it - c.databases.begin());
    if (c.counts[i] > 1) {
        --c.counts[i];
        return;
    }
    c.databases.erase(it);
    c.counts.erase(c.counts.begin() + static_cast<std::ptrdiff_t>(i));
    DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db).id(), TsDb::kForWrite);
    if (appl.isOpen())
        appl->removeAppReactor(countedAppReactor());
}

// The reactor goes to the current document's host database; a null reactor, or an application
// object that does not open, also fails.
int TsFwService::attachAppReactor(TsImAppReactor* reactor)
{
    if (!reactor || reactor->service() != this)
        return TsMe::eFail;
    TsMeDbAccess access(2, 2);
    DbRef<TsFwAppl> appl(TsFwAppl::getAppl(TsMeService::currentDoc().hostDatabase()).id(), TsDb::kForWrite);
    return appl.isOpen() ? appl->attachAppReactor(reactor) : TsMe::eFail;
}

int TsFwService::removeAppReactor(TsImAppReactor* reactor)
{
    DbRef<TsFwAppl> appl(TsFwAppl::getAppl(TsMeService::currentDoc().hostDatabase()).id(), TsDb::kForWrite);
    return appl.isOpen() ? appl->removeAppReactor(reactor) : TsMe::eFail;
}

namespace {

// The database comparison turns away ids that live in another drawing, such as an external
// reference.
bool usableIn(const TsDbObjectId& id, const TsDbDatabase* working)
{
    return !id.isNull() && !id.isErased() && id.database() == working;
}

// A part of the working drawing that opens as a part and whose own data holds.
bool partIsSound(const TsDbObjectId& part, const TsDbDatabase* working)
{
    if (!usableIn(part, working))
        return false;
    DbRef<TsFwPart> open(part, TsDb::kForRead);
    return open.isOpen() && open->isDBValid() == 1;
}

// The part of a node that is a feature; null for other nodes.
TsDbObjectId featurePart(const TsDbObjectId& node)
{
    // The class is looked up by its run-time name; if it is not registered, no node counts as a
    // feature and the answer is null.
    const TsRxClass* feature = tsrxClassByName("TsFwFeature");
    const auto* n = TsFwDepNode::cast(tsmePeekObject(node));
    if (!n || !feature || !n->isA() || !n->isA()->isDerivedFrom(feature))
        return TsDbObjectId();
    return n->part().id();
}

// The part's features that no other node feeds (edge nodes aside).
TsMeDGrNodeTsMeDbRefArray rootFeatures(const TsDbObjectId& partId)
{
    // Stays empty when the part does not open; the caller cannot tell this from a part without
    // features.
    TsMeDGrNodeTsMeDbRefArray roots;
    DbRef<TsFwPart> part(partId, TsDb::kForRead);
    if (!part.isOpen())
        return roots;
    const TsFwFeatureTsMeDbRefArray& features = part->getAllFeatures();
    for (int i = 0; i < features.length(); ++i) {
        const auto* node = TsMeDGrNode::cast(tsmePeekObject(features[i].id()));
        if (!node)
            continue;
        TsMeDGrNodeTsMeDbRefArray inputs;
        // Example: with feature B fed by A and A fed by nothing, only A is returned. A feature
        // whose sole inputs are edge nodes is a root too.
        node->getPredecessors(&TsMeDGraph::bExcludeEdgeNodes, inputs);
        if (inputs.length() == 0)
            roots.append(features[i].id());
    }
    return roots;
}

} // namespace

// The levels add up. Level 3 also checks the part of each feature in the graph, and level 4 that
// nothing depending on a part's features is a feature of another part. A missing application
// object or dependency manager gives 0 at any level.
int TsFwService::isDBValid(short level)
{
    TsMeDbAccess access(1, 2);
    TsDbDatabase* working = TsMeService::currentDoc().workingDatabase();
    DbRef<TsFwAppl> current(TsFwAppl::getAppl(working).id(), TsDb::kForRead);
    if (!current.isOpen())
        return 0;
    DbRef<TsFwDepMgr> dm(current->depMgr().id(), TsDb::kForRead);
    if (!dm.isOpen())
        return 0;
    TsMeDGrNodeTsMeDbRefArray nodes;
    dm->getGraphNodes(nodes);
    for (int i = 0; i < nodes.length(); ++i) {
        // The id is checked before the open, so an erased node or one from another drawing ends
        // the check here.
        if (!usableIn(nodes[i].id(), working))
            return 0;
        DbRef<TsMeDGrNode> node(nodes[i].id(), TsDb::kForRead);
        if (!node.isOpen())
            return 0;
        TsMeDGrNodeTsMeDbRefArray next;
        node->getPredecessors(nullptr, next);
        node->getSuccessors(nullptr, next, 1);
        for (int j = 0; j < next.length(); ++j)
            if (!usableIn(next[j].id(), working))
                return 0;
    }
    const TsDbObjectId active = current->activePart().id();
    // A drawing without an active part has none to check: that is no defect.
    if (level >= 2 && !active.isNull() && !partIsSound(active, working))
        return 0;
    if (level < 3)
        return 1;
    // Each part is listed once, in graph order: five features spread over two parts give two
    // entries.
    std::vector<TsDbObjectId> parts;
    for (int i = 0; i < nodes.length(); ++i) {
        const TsDbObjectId part = featurePart(nodes[i].id());
        if (!part.isNull() && std::find(parts.begin(), parts.end(), part) == parts.end())
            parts.push_back(part);
    }
    // The active part was already checked under level 2, which this level includes.
    for (const TsDbObjectId& part : parts)
        if (part != active && !partIsSound(part, working))
            return 0;
    if (level < 4)
        return 1;
    // Follows the dependents from the part's root features outward. Affected nodes that are not
    // features have no owner and are passed over; a feature owned by a different part is the fault
    // looked for.
    for (const TsDbObjectId& part : parts) {
        TsMeDGrNodeTsMeDbRefArray affected;
        if (dm->findAffectedNodes(rootFeatures(part), &affected, &TsMeDGraph::rFIFOSelectNode,
                                  &TsMeDGraph::bExcludeEdgeNodes) != 0)
            return 0;
        for (int i = 0; i < affected.length(); ++i) {
            const TsDbObjectId owner = featurePart(affected[i].id());
            if (!owner.isNull() && owner != part)
                return 0;
        }
    }
    return 1;
}

// An application object or dependency manager that cannot be reached counts as not stable, so
// callers get false rather than an error.
bool TsFwService::modelIsStable()
{
    DbRef<TsFwAppl> current = TsFwService::appl(nullptr);
    if (current.isNull())
        return false;
    TsMeDbAccess access(2, 2);
    if (current.open(TsDb::kForRead) != Tsrn::eOk)
        return false;
    DbRef<TsFwDepMgr> dm(current->depMgr().id(), TsDb::kForRead);
    return dm.isOpen() && dm->modelState() == 0 && !dm->hasToolBodyEditedDecorator();
}

DbRef<TsFwAppl> TsFwService::appl(TsDbDatabase* db) { return TsFwAppl::getAppl(db); }

// The caller borrows the pointer; the service that created the interface still deletes it.
int TsFwService::internalApi(TsImInternalApi*& api)
{
    api = mInternalApi;
    return 0;
}

void TsFwService::onUnload()
{
    // A second call or a call on a copy does nothing, so the registrations are taken back once, by
    // the owner. The interface itself lives on until the destructor.
    if (mUnloaded || !mOwnsMembers)
        return;
    mUnloaded = true;
    FwLoadSteps::unregisterServiceReactorsAndFactories(this);
    FwLoadSteps::unregisterAppInfo(this);
    AllowFormwellCmd::removeAllowableCommands();
}

void TsFwService::TsFwServiceInitFunction(TsImService*) {}
void TsFwService::TsFwServiceClearFunction(TsImService*) {}
void TsFwService::TsFwServiceAuditFunction(TsImService*, TsMeAuditInfo*) {}
