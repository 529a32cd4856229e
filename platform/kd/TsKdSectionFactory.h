#pragma once
// Factories of drawing views that a modelling module registers: one view-filter
// factory and one section factory per section type. The stand-in keeps the
// registrations (so they can be listed); it makes no views.
#include <tsdb/TsDbObjectId.h>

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
    virtual int sectionType() const { return mSectionType; }
    // A section of the view from cutting entities the library has (no question asked):
    // the new section, added to the view's drawing, or null. `path` (may be null) leads
    // from the drawing to the part through block references; `refuse` is read by the
    // aligned kind only. The library's own factory makes nothing.
    virtual TsDbObjectId makeSection(const TsDbObjectId& view, const std::vector<TsDbObjectId>& cuttingEnts,
                                     int flag, const std::vector<TsDbObjectId>* path, bool refuse);
    // A section of the view from what the user is asked (a paper-space cut line when
    // `paperSpace`); null on a refusal or cancel.
    virtual TsDbObjectId makeSectionInteractively(const TsDbObjectId& view, int flag, bool paperSpace);
    // The orientation (TsKdBaseViewOr.h, added to the drawing) of a base view made
    // for a section of this type, the view's filter given (may be null): 5100 made,
    // -5002 cancelled, -5001 failed (the library's own).
    virtual int makeBaseViewOrientation(const TsDbObjectId& filter, TsDbObjectId& orientation);
    // False when a factory of this section type is registered already.
    bool registerMe();
    bool unregisterMe();
    // The factory registered for a section type, or null.
    static TsKdSectionFactory* factory(int sectionType);

private:
    int mSectionType;
};
