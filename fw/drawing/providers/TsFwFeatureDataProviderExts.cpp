/*
 * Feeds a formula evaluator with the providers of a feature and of the features tied to it, and
 * writes the default annotation texts that quote their keys. Each extension casts the object it is
 * given, settles its provider's type flag, lets related features add theirs, and offers its own
 * provider last. Arrays and patterns reach their carried features through those features' own
 * extensions, so the calls can nest. The evaluator is the shared state: what it already holds
 * decides who answers the type, so the order of these steps matters.
 */
#include "drawing/providers/TsFwFeatureDataProviderExts.h"
#include "drawing/providers/TsFwFeatureArrayDataProvider.h"
#include "drawing/providers/TsFwFilletDataProvider.h"
#include "drawing/providers/TsFwHoleDataProvider.h"
#include "drawing/providers/TsFwPartDataProviderExt.h"
#include "drawing/providers/TsFwPatternDataProvider.h"

#include "depid/TsFwEdgeId.h"
#include "feature/TsFwConstructionFeat.h"
#include "feature/hole/TsFwHoleFeat.h"
#include "feature/localmod/TsFwFillet.h"
#include "feature/pattern/TsFwFeatureArray.h"
#include "feature/pattern/TsFwPatternFeat.h"

#include <tsdb/TsRxClass.h>
#include <tsme/TsMeFormulaEvaluator.h>

#include <algorithm>

using FwDataProviders::extensionOf;
using FwDataProviders::offer;
using FwDataProviders::withObject;

namespace {

// The first provider of a part's features answers the type.
void decideType(TsFwFeatDataProvider& provider, const TsFwFeature& feature, const TsMeFormulaEvaluator& evaluator)
{
    // The answer depends on what the evaluator holds at this moment, so this has to run before
    // related features add their providers; afterwards the part would already count as served.
    provider.setAnswersType(!evaluator.existProvider(feature.part().id()));
}

void appendThrough(const TsDbObjectId& id, const TsDbObjectId& attached, const std::vector<TsDbObjectId>& path,
                   TsMeFormulaEvaluator& evaluator)
{
    // The carried feature's own extension does the work, so an array need not know whether its
    // base is a hole, a fillet or another pattern. An object without an extension adds nothing.
    withObject(id, [&](TsDbObject* o) {
        if (const KlvxDataProviderExt* ext = extensionOf(o))
            ext->appendProviders(o, attached, path, evaluator);
    });
}

void defaultsThrough(const TsDbObjectId& id, const TsDbObjectId& attached, std::vector<std::string>& texts)
{
    withObject(id, [&](TsDbObject* o) {
        if (const KlvxDataProviderExt* ext = extensionOf(o))
            ext->defaultData(o, attached, texts);
    });
}

// Each default of the carried features, then "<count key> x" before it.
void countedDefaults(const std::vector<TsDbObjectId>& features, const std::string& countKey,
                     const TsDbObjectId& attached, std::vector<std::string>& texts)
{
    // Collected apart from the caller's texts, so that only the carried features' defaults get the
    // count put before them, not what the list held already.
    std::vector<std::string> carried;
    for (const TsDbObjectId& f : features)
        defaultsThrough(f, attached, carried);
    // One carried text "R<Fillet1:R1>" under the key "Array1:COUNT" gives two: itself and
    // "<Array1:COUNT> x R<Fillet1:R1>". When such an array is carried by another, its two texts
    // become four.
    for (const std::string& text : carried) {
        texts.push_back(text);
        texts.push_back("<" + countKey + "> x " + text);
    }
}

std::string underscored(const TsFwFeature& feature)
{
    // Must change the name just as the TsFwFeatDataProvider constructor does, or the quoted keys
    // would not match the provider's.
    std::string name = feature.name() != nullptr ? feature.name() : "";
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

// The features a pattern carries for an annotation on `attached`: an edge's
// features when it is attached to an edge id, else the pattern's own list.
std::vector<TsDbObjectId> carriedFeatures(const TsFwPatternFeat& pattern, const TsDbObjectId& attached)
{
    std::vector<TsDbObjectId> out;
    bool onEdge = false;
    withObject(attached, [&](TsDbObject* o) {
        // Compares the exact class, as collectFeaturesOfEdgeId does; an object of a derived class
        // is treated like any other attachment.
        if (o->isA() == TsFwEdgeId::desc()) {
            onEdge = true;
            FwDataProviders::collectFeaturesOfEdgeId(o, out);
        }
    });
    // Tests the flag and not whether the list is empty: an edge id that refers to no features
    // yields none, and does not fall back to the pattern's whole list.
    if (!onEdge) {
        const TsFwConstructionFeatTsMeDbRefArray& list = pattern.instancedFeatures();
        for (int i = 0; i < list.length(); ++i)
            out.push_back(list[i].id());
    }
    return out;
}

} // namespace

namespace FwDataProviders {

void appendPatternProviders(const TsFwFeature& feature, const std::vector<TsDbObjectId>& path,
                            TsMeFormulaEvaluator& evaluator)
{
    // A feature that is not a construction feature has no patterns to ask for, so the cast ends
    // the work quietly.
    const auto* construction = TsFwConstructionFeat::cast(&feature);
    TsFwConstructionFeatTsMeDbRefArray patterns;
    if (construction == nullptr || construction->isPatterned(patterns) != Fw::eOk)
        return;
    for (int i = 0; i < patterns.length(); ++i) {
        auto* provider = new TsFwPatternDataProvider(patterns[i].id(), path);
        // The part asked about is that of the copied feature, not of the pattern. The test is
        // repeated for each pattern, so once one has been accepted for that part the later ones do
        // not answer the type.
        decideType(*provider, feature, evaluator);
        // A refused provider is already deleted here, so it must not be touched again.
        if (!offer(provider, evaluator))
            return;
    }
}

void collectFeaturesOfEdgeId(const TsDbObject* edgeId, std::vector<TsDbObjectId>& features)
{
    // This check of the exact class is what makes the static_cast below valid.
    if (edgeId == nullptr || edgeId->isA() != TsFwEdgeId::desc())
        return;
    TsFwFeatureTsMeDbRefSet set;
    static_cast<const TsFwEdgeId*>(edgeId)->getReferencedFeatures(set, nullptr);
    // Looks through the caller's list too, so features it held before the call are not added
    // twice, and the order of first finding is kept.
    for (int i = 0; i < set.length(); ++i)
        if (std::find(features.begin(), features.end(), set[i].id()) == features.end())
            features.push_back(set[i].id());
}

} // namespace FwDataProviders

// --- holes ---------------------------------------------------------------------------

void TsFwHoleDataProviderExt::appendProviders(TsDbObject* object, const TsDbObjectId&,
                                              const std::vector<TsDbObjectId>& path,
                                              TsMeFormulaEvaluator& evaluator) const
{
    const auto* hole = object != nullptr ? TsFwHoleFeat::cast(object) : nullptr;
    if (hole == nullptr)
        return;
    auto* provider = new TsFwHoleDataProvider(hole->objectId(), path);
    // Settled before the patterns are offered, since an accepted pattern provider would make the
    // part count as served and take the type away from the hole.
    decideType(*provider, *hole, evaluator);
    FwDataProviders::appendPatternProviders(*hole, path, evaluator);
    // The hole's provider goes in after those of its patterns. From here on it may have been
    // refused and deleted, so nothing may use the pointer afterwards.
    offer(provider, evaluator);
}

void TsFwHoleDataProviderExt::defaultData(TsDbObject* object, const TsDbObjectId&,
                                          std::vector<std::string>& texts) const
{
    const auto* hole = object != nullptr ? TsFwHoleFeat::cast(object) : nullptr;
    if (hole == nullptr)
        return;
    // The name as it stands: "%%c" is the host's diameter sign.
    const std::string name = hole->name() != nullptr ? hole->name() : "";
    texts.push_back("%%c<" + name + ":DIA>x<" + name + ":DEPTH>");
}

// --- fillets and chamfers -----------------------------------------------------------

void TsFwFilletDataProviderExt::appendProviders(TsDbObject* object, const TsDbObjectId&,
                                                const std::vector<TsDbObjectId>& path,
                                                TsMeFormulaEvaluator& evaluator) const
{
    const auto* fillet = object != nullptr ? TsFwFillet::cast(object) : nullptr;
    if (fillet == nullptr)
        return;
    // Unlike a hole, a fillet brings in no providers of the patterns that copy it.
    auto* provider = new TsFwFilletDataProvider(fillet->objectId(), path);
    decideType(*provider, *fillet, evaluator);
    offer(provider, evaluator);
}

void TsFwFilletDataProviderExt::defaultData(TsDbObject* object, const TsDbObjectId&,
                                            std::vector<std::string>& texts) const
{
    const auto* fillet = object != nullptr ? TsFwFillet::cast(object) : nullptr;
    if (fillet == nullptr)
        return;
    // The fillet provider matches its prefix exactly, so blanks must already be "_" here: "Fillet
    // 1" is quoted as "<Fillet_1:R1>".
    const std::string name = underscored(*fillet);
    const std::string r1 = "<" + name + ":R1>", d1 = "<" + name + ":DIST1>", d2 = "<" + name + ":DIST2>";
    // The keys quoted for each kind are those that TsFwFilletDataProvider::suffixes gives it. An
    // equal chamfer has just one distance, so DIST1 stands on both sides of the "x"; with distance
    // and angle, R1 holds the angle. Other kinds have no keys and so get no text.
    switch (fillet->filletType()) {
    case TsFwFillet::kConstant:
        texts.push_back("R" + r1);
        break;
    case TsFwFillet::kChamferEqual:
        texts.push_back(d1 + "x" + d1);
        break;
    case TsFwFillet::kChamferTwoDistances:
        texts.push_back(d1 + "x" + d2);
        break;
    case TsFwFillet::kChamferDistanceAngleLeft:
    case TsFwFillet::kChamferDistanceAngleRight:
        texts.push_back(d1 + "x" + r1 + "\xC2\xB0"); // the degree sign
        break;
    default:
        break;
    }
}

// --- feature arrays -------------------------------------------------------------------

void TsFwFeatArrayDataProviderExt::appendProviders(TsDbObject* object, const TsDbObjectId& attached,
                                                   const std::vector<TsDbObjectId>& path,
                                                   TsMeFormulaEvaluator& evaluator) const
{
    const auto* array = object != nullptr ? TsFwFeatureArray::cast(object) : nullptr;
    if (array == nullptr)
        return;
    auto* provider = new TsFwFeatureArrayDataProvider(array->objectId(), path);
    // Comes before the base feature's turn, so the array and not its base answers the type when
    // the part has no provider yet.
    decideType(*provider, *array, evaluator);
    const TsDbObjectId base = array->rNewBaseFeature().id();
    // An array that is its own base would otherwise call this method on itself without end.
    if (base != array->objectId())
        appendThrough(base, attached, path, evaluator);
    offer(provider, evaluator);
}

void TsFwFeatArrayDataProviderExt::defaultData(TsDbObject* object, const TsDbObjectId& attached,
                                               std::vector<std::string>& texts) const
{
    const auto* array = object != nullptr ? TsFwFeatureArray::cast(object) : nullptr;
    if (array == nullptr)
        return;
    const TsDbObjectId base = array->rNewBaseFeature().id();
    // The same guard as in appendProviders. An array without a base other than itself gives no
    // default text, not even its bare count.
    if (base != array->objectId())
        countedDefaults({base}, underscored(*array) + ":COUNT", attached, texts);
}

// --- patterns ---------------------------------------------------------------------------

void TsFwPatternDataProviderExt::appendProviders(TsDbObject* object, const TsDbObjectId& attached,
                                                 const std::vector<TsDbObjectId>& path,
                                                 TsMeFormulaEvaluator& evaluator) const
{
    const auto* pattern = object != nullptr ? TsFwPatternFeat::cast(object) : nullptr;
    if (pattern == nullptr)
        return;
    auto* provider = new TsFwPatternDataProvider(pattern->objectId(), path);
    decideType(*provider, *pattern, evaluator);
    // The features of an edge id may include the pattern itself; passing it on would start this
    // method again with the same object and attachment.
    for (const TsDbObjectId& f : carriedFeatures(*pattern, attached))
        if (f != pattern->objectId())
            appendThrough(f, attached, path, evaluator);
    // The pattern may itself be copied by further patterns; they are offered before its own
    // provider, as with a hole.
    FwDataProviders::appendPatternProviders(*pattern, path, evaluator);
    offer(provider, evaluator);
}

void TsFwPatternDataProviderExt::defaultData(TsDbObject* object, const TsDbObjectId& attached,
                                             std::vector<std::string>& texts) const
{
    const auto* pattern = object != nullptr ? TsFwPatternFeat::cast(object) : nullptr;
    if (pattern == nullptr)
        return;
    std::vector<TsDbObjectId> features = carriedFeatures(*pattern, attached);
    // Drops the pattern itself for the same reason as in appendProviders. If nothing is left, no
    // text is added.
    features.erase(std::remove(features.begin(), features.end(), pattern->objectId()), features.end());
    countedDefaults(features, underscored(*pattern) + ":COUNT", attached, texts);
}
