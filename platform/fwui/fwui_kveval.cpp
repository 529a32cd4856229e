#include "fwui_kveval.h"

#include "fwui_input.h"

#include "app/TsFwAppl.h"
#include "feature/TsFwFeature.h"
#include "feature/hole/TsFwHoleFeat.h"
#include "part/TsFwPart.h"
#include "select/FwFeatureSelect.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <tsdb/TsDbDatabase.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeFormulaEvaluator.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsUtil.h>

#include <strings.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* kCommand = "KVEVAL";
// Keys longer than any a provider serves are still read whole (and answer no value).
constexpr std::size_t kKeyBuffer = 1u << 18;

void refuse(const std::string& text)
{
    tsutPrintf("\n%s: %s.\n", kCommand, text.c_str());
    TsRnCommandRunner::fail(std::string(kCommand) + ": " + text);
}

// A part by its handle; Enter: the active part. Null after a refusal or cancel.
TsDbObjectId askPart(TsDbDatabase* db)
{
    char text[133] = {};
    const int rc = tsedGetString(0, "\nPart handle <active part>: ", text);
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
        return TsDbObjectId();
    TsDbObjectId id;
    if (rc == TSRT_NONE || text[0] == '\0') {
        id = fwui::activePart().id();
        if (id.isNull())
            refuse("no active part");
        return id;
    }
    char* end = nullptr;
    const unsigned long long h = std::strtoull(text, &end, 16);
    if (end == text || *end != '\0' || db->getTsDbObjectId(id, false, TsDbHandle(h)) != Tsrn::eOk ||
        !DbRef<TsFwPart>(id, TsDb::kForRead).isOpen()) {
        refuse("there is no part with handle " + std::string(text));
        return TsDbObjectId();
    }
    return id;
}

// The feature whose face is picked. A hole names its faces under the sketched
// work point it stands on: such a pick gives the hole.
TsDbObjectId askFeature()
{
    FwPickedFeature picked;
    const Fw::Status st = pickFeatureFromSet("\nSelect a face of the feature: ", picked, false);
    if (st == Fw::Status(5014))
        return TsDbObjectId();
    if (st != Fw::eOk || picked.feature.isNull()) {
        refuse("no feature selected");
        return TsDbObjectId();
    }
    TsDbObjectId target = picked.feature.id();
    const DbRef__TsFwFeature leaf = picked.id.leafFeature();
    if (!leaf.isNull()) {
        DbRef<TsFwFeature> feature(target, TsDb::kForRead), hole(leaf.id(), TsDb::kForRead);
        if (feature.isOpen() && hole.isOpen() && TsFwWorkPointSketch::cast(feature.get()) != nullptr &&
            TsFwHoleFeat::cast(hole.get()) != nullptr)
            target = leaf.id();
    }
    return target;
}

// The value of the key on the object, an equation followed by what it comes to;
// empty when no provider serves the key or its value is empty.
std::string evaluate(const TsDbObjectId& id, const std::string& key, std::vector<std::string>* keys)
{
    TsMeFormulaEvaluator evaluator;
    TsDbObject* object = nullptr;
    if (id.isNull() || tsdbOpenObject(object, id, TsDb::kForRead) != Tsrn::eOk)
        return std::string();
    evaluator.appendProvidersOf(object, {});
    const TsFwFeature* feature = TsFwFeature::cast(object);
    const TsDbObjectId part = feature != nullptr ? feature->part().id() : TsDbObjectId();
    object->close();
    if (keys != nullptr) {
        evaluator.listAttributes(*keys);
        return std::string();
    }
    std::string value;
    if (key.empty() || !evaluator.value(key, value) || value.empty())
        return std::string();
    if (value[0] == '=') {
        std::string resolved;
        // A feature's sizes are equations of its part's parameters: the part's
        // providers follow them.
        if (!evaluator.resolve(key, resolved) && !part.isNull() &&
            tsdbOpenObject(object, part, TsDb::kForRead) == Tsrn::eOk) {
            evaluator.appendProvidersOf(object, {});
            object->close();
        }
        if (evaluator.resolve(key, resolved) && !resolved.empty())
            value += " (" + resolved + ")";
    }
    return value;
}

// KVEVAL: a part (by handle, Enter the active one) or a feature (by a face of
// it), then a key ("?" lists the keys offered). Prints the value or "no value";
// nothing in the drawing changes.
void cmdKvEval()
{
    TsDbDatabase* db = tsrnCurrentDatabase();
    if (db == nullptr)
        return;
    const std::string on = fwui::askKeyword("\nEvaluate on [Part/Feature] <Part>: ", "Part Feature", "Part");
    if (on.empty())
        return;
    const bool feature = strcasecmp(on.c_str(), "Feature") == 0;
    const TsDbObjectId id = feature ? askFeature() : askPart(db);
    if (id.isNull())
        return;
    std::string key(kKeyBuffer, '\0');
    const int rc = tsedGetStringB(0, "\nFormula key (? lists them): ", key.data(), key.size());
    if (rc == TSRT_CANCEL)
        return;
    key.resize(rc == TSRT_NORM ? std::char_traits<char>::length(key.c_str()) : 0);
    if (key == "?") {
        std::vector<std::string> keys;
        evaluate(id, key, &keys);
        std::string text;
        for (const std::string& k : keys)
            text += (text.empty() ? "" : " ") + k;
        tsutPrintf("\nKeys: %s\n", keys.empty() ? "none" : text.c_str());
        return;
    }
    const std::string value = evaluate(id, key, nullptr);
    tsutPrintf("\nFormula value: %s\n", value.empty() ? "no value" : value.c_str());
}

} // namespace

void registerKvEval(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, kCommand, kCommand, TsRx::kModal | TsRx::kNoUndoMarker, &cmdKvEval);
}
