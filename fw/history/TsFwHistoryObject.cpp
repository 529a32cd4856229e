/*
 * Turns pointers into positions in the object list by linear search, and positions back into
 * pointers after a bounds check, so links between objects travel as plain integers.
 */
#include "history/TsFwHistoryObject.h"

int TsFwHistoryObject::numberOf(const TsFwHistoryObject* o, const std::vector<TsFwHistoryObject*>& objects)
{
    if (!o)
        return -1;
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i] == o)
            return static_cast<int>(i);
    return -1;
}

TsFwHistoryObject* TsFwHistoryObject::objectOf(int number, const std::vector<TsFwHistoryObject*>& objects)
{
    if (number < 0 || number >= static_cast<int>(objects.size()))
        return nullptr;
    return objects[static_cast<std::size_t>(number)];
}
