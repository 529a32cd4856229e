/*
 * Keeps the lists of registered view-filter and section factories, and gives the section factory's
 * default answers, which make nothing. The lists hold plain pointers and own no factory; a
 * factory's destructor takes it off its list, so no dead pointer stays behind.
 */
#include "TsKdSectionFactory.h"

#include <algorithm>

namespace {

// The lists are never destroyed: factories with static storage in the modules
// take themselves off at exit, after this library's own statics would be gone.
std::vector<TsKdViewFilterFactory*>& filters()
{
    static auto* list = new std::vector<TsKdViewFilterFactory*>;
    return *list;
}

std::vector<TsKdSectionFactory*>& sections()
{
    static auto* list = new std::vector<TsKdSectionFactory*>;
    return *list;
}

template <class T>
bool removeFrom(std::vector<T*>& list, T* item)
{
    // An item that is not listed is no error, so the destructors can call this whether or not the
    // factory was registered.
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

} // namespace

TsKdViewFilterFactory::~TsKdViewFilterFactory() { removeFrom(filters(), this); }

bool TsKdViewFilterFactory::registerMe()
{
    if (std::find(filters().begin(), filters().end(), this) != filters().end())
        return false;
    filters().push_back(this);
    return true;
}

bool TsKdViewFilterFactory::unregisterMe() { return removeFrom(filters(), this); }

// This is the live list, so registering or removing a factory while walking it invalidates the
// iterators.
const std::vector<TsKdViewFilterFactory*>& TsKdViewFilterFactory::registered() { return filters(); }

TsKdSectionFactory::~TsKdSectionFactory() { removeFrom(sections(), this); }

TsDbObjectId TsKdSectionFactory::makeSection(const TsDbObjectId&, const std::vector<TsDbObjectId>&, int,
                                             const std::vector<TsDbObjectId>*, bool)
{
    return TsDbObjectId();
}

TsDbObjectId TsKdSectionFactory::makeSectionInteractively(const TsDbObjectId&, int, bool) { return TsDbObjectId(); }

int TsKdSectionFactory::makeBaseViewOrientation(const TsDbObjectId&, TsDbObjectId& orientation)
{
    // Clears the caller's id, so that an old one is not mistaken for a result.
    orientation = TsDbObjectId();
    return -5001;
}

bool TsKdSectionFactory::registerMe()
{
    // Also refuses a second registration of the same object, whose own type is then found.
    if (factory(mSectionType))
        return false;
    sections().push_back(this);
    return true;
}

bool TsKdSectionFactory::unregisterMe() { return removeFrom(sections(), this); }

TsKdSectionFactory* TsKdSectionFactory::factory(int sectionType)
{
    for (TsKdSectionFactory* f : sections())
        if (f->sectionType() == sectionType)
            return f;
    return nullptr;
}
