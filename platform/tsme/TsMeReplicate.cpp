/*
 * Makes the copy in two steps, an empty object from the source's runtime class and then its
 * fields, and deletes the new object if a step fails.
 */
#include <tsme/TsMeReplicate.h>

#include <tsme/TsMeObject.h>

TsMeObject* replicateObject(const TsMeObject* source)
{
    if (source == nullptr)
        return nullptr;
    TsRxObject* made = source->isA() != nullptr ? source->isA()->create() : nullptr;
    auto* copy = TsMeObject::cast(made);
    if (copy == nullptr) {
        delete made;
        return nullptr;
    }
    if (copy->copyFrom(source) != Tsrn::eOk) {
        delete copy;
        return nullptr;
    }
    return copy;
}
