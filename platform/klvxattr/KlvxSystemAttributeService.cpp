/*
 * Keeps an object's attributes as one extended-data section that is read and written whole. Each
 * change goes through put or migrate: load parses the section into a vector, the vector is edited
 * by name, and write rebuilds the section from it. Parsing is all or nothing, so a damaged section
 * stops a change before anything is written. The service holds no cache; each call reads the
 * object again.
 */
#include "KlvxSystemAttributeService.h"

#include <tsdb/ResBufList.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbObject.h>

#include <cmath>
#include <limits>

namespace {

// Names and texts share one code, so only the position within a pair tells them apart.
constexpr short kName = 1000;
constexpr short kText = 1000;
constexpr short kReal = 1040;
// Accepted when reading; write stores whole numbers under kLong alone.
constexpr short kShort = 1070;
constexpr short kLong = 1071;

// Applies the same name and finiteness rules as readPairs, so that what put stores can be loaded
// again.
bool validValue(const KlvxSystemAttribute& a)
{
    return !a.name().empty() && (!a.isDouble() || std::isfinite(a.asDouble()));
}

// Reads a run of name and value items (what follows an application's 1001
// item); false when the items are of another shape or a value is unusable.
bool readPairs(const std::vector<TsResBufItem>& items, std::size_t from, std::vector<KlvxSystemAttribute>& out)
{
    // Five items read from index 1 leave four, which is two pairs; six would leave a name without
    // its value. A section with nothing after its first item passes and gives no attributes.
    if ((items.size() - from) % 2 != 0)
        return false;
    for (std::size_t i = from; i < items.size(); i += 2) {
        const TsResBufItem& name = items[i];
        const TsResBufItem& value = items[i + 1];
        if (name.code != kName || !name.isString() || name.asString().empty())
            return false;
        KlvxSystemAttribute::Value v;
        if (value.code == kReal && value.isReal() && std::isfinite(value.asReal()))
            v = value.asReal();
        else if ((value.code == kShort || value.code == kLong) && value.isInt() &&
                 value.asInt() >= std::numeric_limits<std::int32_t>::min() &&
                 value.asInt() <= std::numeric_limits<std::int32_t>::max())
            v = static_cast<std::int32_t>(value.asInt());
        else if (value.code == kText && value.isString())
            v = value.asString();
        else
            return false;
        // Pairs before a bad one have already been added when false is returned, so the caller
        // must discard the output on failure.
        out.emplace_back(name.asString(), std::move(v));
    }
    return true;
}

// The attributes of one application's section of the object's extended data;
// false when the section is malformed. No section: true, nothing read.
bool readSection(const TsDbObject* object, const char* app, std::vector<KlvxSystemAttribute>& out)
{
    // Item 0 is the application's own 1001 item, hence the start at 1.
    const ResBufList data = object->xData(app);
    const auto& items = data.items();
    return items.empty() || readPairs(items, 1, out);
}

std::vector<KlvxSystemAttribute>::iterator byName(std::vector<KlvxSystemAttribute>& all, const std::string& name)
{
    for (auto it = all.begin(); it != all.end(); ++it)
        if (it->name() == name)
            return it;
    return all.end();
}

} // namespace

// A null object counts as an empty section here; write is what reports it to put as
// eNullObjectPointer.
bool KlvxSystemAttributeService::load(std::vector<KlvxSystemAttribute>& out) const
{
    out.clear();
    if (mObject && !readSection(mObject, kAppName, out)) {
        out.clear();
        return false;
    }
    return true;
}

std::vector<KlvxSystemAttribute> KlvxSystemAttributeService::all() const
{
    std::vector<KlvxSystemAttribute> out;
    load(out); // damaged data holds no attribute
    return out;
}

// The output keeps its former value when nothing is found, damaged data included.
bool KlvxSystemAttributeService::find(const char* name, KlvxSystemAttribute& out) const
{
    if (!name)
        return false;
    std::vector<KlvxSystemAttribute> attributes = all();
    const auto it = byName(attributes, name);
    if (it == attributes.end())
        return false;
    out = *it;
    return true;
}

Tsrn::ErrorStatus KlvxSystemAttributeService::append(const KlvxSystemAttribute& attribute)
{
    return put(attribute, false);
}

Tsrn::ErrorStatus KlvxSystemAttributeService::set(const KlvxSystemAttribute& attribute) { return put(attribute, true); }

// Validates first, then loads, so bad input is reported ahead of damaged data. A replaced
// attribute keeps its place in the order and a new one goes last.
Tsrn::ErrorStatus KlvxSystemAttributeService::put(const KlvxSystemAttribute& attribute, bool replace)
{
    if (!validValue(attribute))
        return Tsrn::eInvalidInput;
    std::vector<KlvxSystemAttribute> attributes;
    if (!load(attributes))
        return Tsrn::eInvalidData;
    if (auto it = byName(attributes, attribute.name()); it == attributes.end())
        attributes.push_back(attribute);
    else if (replace)
        *it = attribute;
    else
        return Tsrn::eDuplicateKey;
    return write(attributes);
}

Tsrn::ErrorStatus KlvxSystemAttributeService::migrate(const char* appName)
{
    if (!mObject)
        return Tsrn::eNullObjectPointer;
    if (!appName || !*appName)
        return Tsrn::eInvalidInput;
    // Tested before the write check, so an object open only for read still gives eOk when there is
    // nothing to move.
    if (mObject->xData(appName).isEmpty())
        return Tsrn::eOk;
    if (!mObject->isWriteEnabled())
        return Tsrn::eNotOpenForWrite;
    std::vector<KlvxSystemAttribute> old, attributes;
    // Both sections must parse before either is changed.
    if (!readSection(mObject, appName, old) || !load(attributes))
        return Tsrn::eInvalidData;
    // With old A=1, B=2 and a system attribute A=5, the result is A=5, B=2. If the old section
    // repeats a name, its first value wins, because the search covers those just added.
    for (const KlvxSystemAttribute& a : old)
        if (byName(attributes, a.name()) == attributes.end())
            attributes.push_back(a);
    // The new section is stored before the old one is dropped, so a failed write leaves the old
    // data in place.
    if (const Tsrn::ErrorStatus es = write(attributes); es != Tsrn::eOk)
        return es;
    // A list holding just the application's name removes that application's section.
    ResBufList drop;
    drop.append(1001, std::string(appName));
    return mObject->setXData(drop);
}

Tsrn::ErrorStatus KlvxSystemAttributeService::write(const std::vector<KlvxSystemAttribute>& attributes)
{
    if (!mObject)
        return Tsrn::eNullObjectPointer;
    if (!mObject->isWriteEnabled())
        return Tsrn::eNotOpenForWrite;
    // Extended data needs its application registered in the database, so this precedes setXData.
    // An object outside a database skips the step.
    if (TsDbDatabase* db = mObject->database(); db && db->regAppId(kAppName).isNull() && !db->registerApp(kAppName))
        return Tsrn::eInvalidInput;
    ResBufList data;
    data.append(1001, std::string(kAppName));
    for (const KlvxSystemAttribute& a : attributes) {
        data.append(kName, a.name());
        if (const auto* d = std::get_if<double>(&a.value()))
            data.append(kReal, *d);
        else if (const auto* i = std::get_if<std::int32_t>(&a.value()))
            data.append(kLong, static_cast<std::int64_t>(*i));
        else
            data.append(kText, std::get<std::string>(a.value()));
    }
    return mObject->setXData(data);
}
