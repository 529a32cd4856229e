#pragma once
// Showing a host entity again that was hidden, by its development-system
// name. Hiding goes through the erase of the entity's owner (blanking a
// sketch dimension forgets its entity); this only makes a live entity visible.
#include <tsdb/TdsName.h>

// Opens the named entity for write and makes it visible: TsMe::eOk, or
// TsMe::eFail when the name is null, names nothing or no entity (nothing
// changes then).
int fwUnBlankEntity(const TdsName name);
