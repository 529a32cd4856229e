#pragma once
// Factories of drawing views that a modelling module registers: one view-filter
// factory and one section factory per section type. The stand-in keeps the
// registrations (so they can be listed); it makes no views.
#include <vector>

class TsKdViewFilterFactory {
public:
    virtual ~TsKdViewFilterFactory();
    // False when this factory is registered already.
    bool registerMe();
    // False when it was not registered.
    bool unregisterMe();
    static const std::vector<TsKdViewFilterFactory*>& registered();
};

class TsKdSectionFactory {
public:
    explicit TsKdSectionFactory(int sectionType) : mSectionType(sectionType) {}
    virtual ~TsKdSectionFactory();
    int sectionType() const { return mSectionType; }
    // False when a factory of this section type is registered already.
    bool registerMe();
    bool unregisterMe();
    // The factory registered for a section type, or null.
    static TsKdSectionFactory* factory(int sectionType);

private:
    int mSectionType;
};
