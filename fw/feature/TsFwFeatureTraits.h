#pragma once
// The transient parameter object of a feature: a command fills one with the
// settings of a new feature, or rolls the part back to just before an existing
// feature and reads that feature's settings into it, lets the user change them
// and hands it back (apply). The base holds the part, the edited feature and
// its id, whether kernel entities it holds are of the part's logical body, and
// the dirty and rolled-back flags. Each feature kind derives its own traits;
// traits are never filed.
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"
#include "feature/TsFwFeature.h"
#include "feature/TsFwFeatureId.h"

#include <tsge/TsGeMatrix3d.h>
#include <tsme/TsMeStatus.h>

#include <cstdint>

class EDGE;
class ENTITY_LIST;
class FACE;
class TsFwPartInstance;

class TsFwFeatureTraits : public TsRxObject {
    FW_DECLARE_MEMBERS(TsFwFeatureTraits);

    static constexpr std::uint8_t kRollbackMode = 0x02;
    static constexpr std::uint8_t kDirty = 0x04;

    ~TsFwFeatureTraits() override;

    // The base makes no copy of its own: null, 0.
    virtual Fw::Status makeCopy(TsFwFeatureTraits*& copy) const;
    // Copies part, feature, feature id, flags and the logical-body flag; 0.
    virtual Fw::Status makeCopy(TsFwFeatureTraits& copy) const;
    // Prepares the edit of the existing feature: the model enters the shell-edit
    // state, the part goes back to just before the feature, the feature is marked
    // edited and the traits are filled from it. 0 without a feature or when
    // already rolled back; the first failing step's status otherwise (the traits
    // then stay out of roll-back mode).
    virtual Fw::Status rollback(int mode);
    // Where a feature of the part is edited: the active part instance, or, when the
    // part is not the active one, the tool-body instance of the last combine in the
    // id's chain (unblanked, drawn); the active part's display body is dropped then.
    static TsFwPartInstance editInstanceFor(const TsFwFeatureId& id, const TsDbObjectId& part);
    virtual void reset() = 0;
    virtual Fw::Status apply() const = 0;
    // Highlights (flag non-zero) or unhighlights the entities where the part shows.
    virtual void highlightEntityList(ENTITY_LIST& entities, int flag) const;
    // 0 when the part has a body with material, else 5000.
    virtual Fw::Status validatePart();
    // 1 when the face is one of the body's faces (count: how many the body has);
    // 0 and count untouched when the part has no body.
    virtual int isFaceInPart(const FACE& face, int& count);
    // Records whether held kernel entities are of the logical body; 0.
    virtual Fw::Status convertBREPEntities(int onLogicalBody);

    const DbRef__TsFwPart& getPart() const { return mPart; }
    void getFeature(DbRef__TsFwFeature& feature) const { feature = mFeature; }
    void setFeature(const DbRef__TsFwFeature& feature) { mFeature.setId(feature.id()); }
    void getFeatureId(TsFwFeatureId& id) const { id = mFeatureId; }
    void setFeatureId(const TsFwFeatureId& id) { mFeatureId = id; }
    void setTraitsIsDirty(bool dirty);
    bool isTraitsDirty() const { return (mFlags & kDirty) != 0; }
    int isRollbackMode() const { return (mFlags & kRollbackMode) != 0 ? 1 : 0; }
    int isOnLogicalBody() const { return mOnLogicalBody; }
    // 0 without a feature, else the feature's editability.
    int editability() const;
    // The product of the offset transforms of the combines in the feature id's
    // chain, in chain order; always 0.
    Fw::Status getFeatToActivePartTransf(TsGeMatrix3d& m) const;

    // Edge filter of the tangent-face search: an edge and its convexity.
    using EdgeFilter = int (*)(EDGE* edge, int convexity);
    // Faces tangent-connected to the face through edges the filter accepts.
    static TsMe::Status getTangentFaces(const FACE& face, ENTITY_LIST& faces, EdgeFilter filter);

protected:
    TsFwFeatureTraits(const DbRef__TsFwPart& part, int onLogicalBody);
    TsFwFeatureTraits();
    TsFwFeatureTraits(const TsFwFeatureTraits& other);
    TsFwFeatureTraits& operator=(const TsFwFeatureTraits& other);

    void setPartIsRolledBack(int on);
    // The roll-back of an edit without reading the traits: the model enters the
    // shell-edit state, the part of `before` goes back to just before it, the
    // traits' part shows that body and the edited feature is marked edited. For a
    // feature of a part used as a tool body, the last combine of the chain shows
    // the tool in place and the active part's display body is reset. The first
    // failing step's status (the traits then stay out of roll-back mode).
    Fw::Status rollPartBack(const DbRef__TsFwFeature& before);
    // Where the edited feature shows: the active part's instance, or, for a
    // feature of a part used as a tool body, the combine's tool-body instance.
    Fw::Status getPartInstance(TsFwPartInstance& instance) const;
    // The last combine (of exactly the combine class) in the feature id's chain;
    // null when none, 5000 at a link without a feature.
    Fw::Status getParBoolFeature(DbRef__TsFwFeature& combine) const;
    Fw::Status blankToolbodyInst();
    Fw::Status unblankToolbodyInst();
    // Back to a new feature's traits (not while rolled back): no feature, an
    // empty id, flags cleared; part and logical-body flag stay.
    virtual void setToDefault();

private:
    DbRef__TsFwPart mPart;
    DbRef__TsFwFeature mFeature;
    int mOnLogicalBody = 1;
    TsFwFeatureId mFeatureId;
    std::uint8_t mFlags = 0;
};
