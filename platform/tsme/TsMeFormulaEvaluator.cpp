/*
 * Answers formula keys from a list of data providers and reaches the class extensions that supply
 * them. appendProvidersOf finds the extension through the object's class and passes it this
 * evaluator to fill; value then searches the held providers, and resolve repeats that search to
 * follow equations. dispatchUpdate uses the same extension lookup but needs no evaluator, only an
 * object id.
 */
#include "TsMeFormulaEvaluator.h"
#include "KlvxDataProviderExt.h"
#include "TsMeDataProvider.h"

#include <tsdb/TsDbObject.h>
#include <tsdb/TsRxClass.h>

#include <atomic>

TSRX_NO_CONS_DEFINE_MEMBERS(KlvxDataProviderExt, TsRxObject);

namespace {
// Process-wide count of updates that reached an extension; atomic, so that increments from several
// threads are not lost.
std::atomic<long> gDispatches{0};

// The extension is found on the object's class, not on the object itself, which is why its methods
// take the object as an argument.
const KlvxDataProviderExt* extensionOf(const TsDbObject* object)
{
    return object == nullptr ? nullptr
                             : KlvxDataProviderExt::cast(object->isA()->queryX(KlvxDataProviderExt::desc()));
}
} // namespace

KlvxDataProviderExt::KlvxDataProviderExt() = default;
KlvxDataProviderExt::~KlvxDataProviderExt() = default;
void KlvxDataProviderExt::appendProviders(TsDbObject*, const TsDbObjectId&, const std::vector<TsDbObjectId>&,
                                          TsMeFormulaEvaluator&) const
{
}
void KlvxDataProviderExt::defaultData(TsDbObject*, const TsDbObjectId&, std::vector<std::string>&) const {}
void KlvxDataProviderExt::update(TsDbObject*) const {}
void KlvxDataProviderExt::variableNameChanged(TsDbObject*, const std::string&, const std::string&) const {}
bool KlvxDataProviderExt::initReactor(TsDbObject*) const { return false; }
bool KlvxDataProviderExt::releaseReactor(TsDbObject*) const { return false; }

void KlvxDataProviderExt::dispatchUpdate(const TsDbObjectId& id)
{
    if (id.isNull())
        return;
    TsDbObject* object = nullptr;
    if (tsdbOpenObject(object, id, TsDb::kForRead) != Tsrn::eOk)
        return;
    if (const KlvxDataProviderExt* ext = extensionOf(object)) {
        // The extension runs while the object is open for read here.
        ext->update(object);
        ++gDispatches;
    }
    object->close();
}

long KlvxDataProviderExt::dispatchCount() { return gDispatches.load(); }

TsMeFormulaEvaluator::TsMeFormulaEvaluator() = default;
TsMeFormulaEvaluator::~TsMeFormulaEvaluator() = default;

bool TsMeFormulaEvaluator::appendProvider(TsMeDataProvider* provider)
{
    // The test compares dataId alone, so a second provider for the same object is refused even if
    // it offers other keys.
    if (provider == nullptr || existProvider(provider->dataId()))
        return false;
    mProviders.emplace_back(provider);
    return true;
}

bool TsMeFormulaEvaluator::existProvider(const TsDbObjectId& dataId) const
{
    for (const auto& p : mProviders)
        if (p->dataId() == dataId)
            return true;
    return false;
}

bool TsMeFormulaEvaluator::appendProvidersOf(TsDbObject* object, const std::vector<TsDbObjectId>& path)
{
    const KlvxDataProviderExt* ext = extensionOf(object);
    if (ext == nullptr)
        return false;
    ext->appendProviders(object, object->objectId(), path, *this);
    // True means that an extension was found, not that it added a provider.
    return true;
}

bool TsMeFormulaEvaluator::defaultDataOf(TsDbObject* object, std::vector<std::string>& texts) const
{
    const KlvxDataProviderExt* ext = extensionOf(object);
    if (ext == nullptr)
        return false;
    ext->defaultData(object, object->objectId(), texts);
    return true;
}

bool TsMeFormulaEvaluator::value(const std::string& key, std::string& out) const
{
    // Providers are asked in the order they were added, so an earlier one hides the same key in a
    // later one. On a miss, out is left untouched.
    for (const auto& p : mProviders)
        if (p->hasAttribute(key)) {
            out = p->getData(key);
            return true;
        }
    return false;
}

// With A giving "=B" and B giving "5", the first step reads "=B" and moves on to B, and the second
// reads "5" and succeeds. If B is unknown the answer is false and out still holds "=B".
bool TsMeFormulaEvaluator::resolve(const std::string& key, std::string& out) const
{
    // An equation naming itself (or a ring of them) stops after a few steps.
    constexpr int kMaxSteps = 8;
    std::string current = key;
    // Eight lookups allow at most seven equations ahead of the plain value.
    for (int step = 0; step < kMaxSteps; ++step) {
        if (!value(current, out))
            return false;
        if (out.empty() || out[0] != '=')
            return true;
        current = out.substr(1);
    }
    // Cleared so that the last equation is not taken for a value.
    out.clear();
    return false;
}

void TsMeFormulaEvaluator::listAttributes(std::vector<std::string>& out) const
{
    for (const auto& p : mProviders)
        p->listAttributes(out);
}
