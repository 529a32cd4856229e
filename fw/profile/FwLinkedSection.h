#pragma once
// The part every section of the module shares: the drawing section with the
// link to the cut it is made along (FwSectionLink.h). It is no class of its
// own to the drawing; the sections derived from it are.
#include "profile/FwSectionLink.h"

#include <kd/TsKdSection.h>

class FwLinkedSection : public TsKdSection {
public:
    const FwProfile::SectionLink& link() const { return mLink; }
    // The profile the section is cut along (the caller registers a cut line's use).
    void setProfile(const TsDbObjectId& profile);

    // Erasing for good lets the cut go (FwProfile::SectionLink::release).
    Tsrn::ErrorStatus subErase(bool erasing) override;
    // Nothing is cloned where the drawing views forbid it; a clone gets its
    // own copy of the cut (FwProfile::SectionLink::cloneInto).
    Tsrn::ErrorStatus deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                int isPrimary = 1) const override;
    // Into another drawing: nothing where the drawing views forbid cloning or the
    // map has the section already; else the section with its paper-space cut line
    // taken along (a cut along a part's sketch goes with the part's replication).
    Tsrn::ErrorStatus wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                  int isPrimary = 1) const override;
    // The drawing listing, then the kind's line.
    void list() const override;
    // The block references of the part instance's path, outermost first,
    // without the part itself (empty for a part in model space or none).
    void getPartBlockRefPath(std::vector<TsDbObjectId>& path) const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // A drawing that counted no uses gives the cut its use now
    // (FwProfile::SectionLink::restoreOlderUse); a cut line that does not open is
    // dropped.
    void postRestore() override;

    bool usesPSpaceCutline() const override { return mLink.profile.isNull() && !mLink.psCutline.isNull(); }
    // The wire the section cuts with, in model space: the cut's own wire moved by
    // the part occurrence's transform (the caller deletes it); null without one.
    BODY* getCutLineWireBody() const override;
    // A base view cut along its own cut line (no parent view): the cut line's
    // sketch frame in model space; else the library's.
    TsGeMatrix3d getParentViewTrans() const override;

protected:
    FwLinkedSection() = default;
    // What older drawings filed of the link for this kind (the whole link by default).
    virtual FwProfile::LinkLayout filedLayout() const { return {}; }
    // The clone of the section itself, before its cut is cloned.
    virtual Tsrn::ErrorStatus cloneSelf(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                        int isPrimary) const;
    // The line the listing ends with (null: none).
    virtual const char* listLine() const { return nullptr; }
    FwLinkedSection(const TsDbObjectId& view, const TsDbObjectId& psCutline, std::int32_t flag,
                    const TsFwPartInstance& instance);

private:
    FwProfile::SectionLink mLink;
};
