#pragma once
// Thread annotations of drawing views: the thin lines a view's hidden-line projection
// does not draw for the threads of tapped holes and cosmetic threads. The end-view
// kind (TsFwTapHoleCircDisp) draws a circle or arcs at the thread diameter, the
// side-view kind (TsFwTapHoleLineDisp) the two thread lines and end lines. Each owns
// the host entities it drew on the view's layout (sheet coordinates) and reuses them
// update after update; a reactor tells it when the person erases one.
#include "app/FwRxClass.h"
#include "app/TsFwVersion.h"
#include "feature/TsFwFeatureId.h"

#include <kd/TsKdViewAnnotation.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsme/KlvxReactor.h>

#include <cstdint>
#include <memory>
#include <vector>

class FeaturePointSource;
class TsDbEntity;
class TsKdDwgView;

class TsFwTapHoleDisp : public TsKdViewAnnotation {
public:
    FW_DECLARE_MEMBERS(TsFwTapHoleDisp);

    // What callers outside the module are told the annotation is.
    static constexpr int kAnnotationCode = 1000;

    TsFwTapHoleDisp() = default;
    TsFwTapHoleDisp(const TsDbObjectId& view, const TsFwFeatureId& id, std::vector<TsDbObjectId> instancePath,
                    bool hidden);
    ~TsFwTapHoleDisp() override;

    virtual int annotationCode() const { return kAnnotationCode; }

    const std::vector<TsDbObjectId>& entities() const { return mEntities; }
    const TsFwFeatureId& featureId() const { return mFeatureId; }
    // The part occurrence: its block references and the part last (the stand-in's
    // body instance); the part is the body-instance reference.
    const std::vector<TsDbObjectId>& getInstanceIds() const { return mInstance; }
    TsDbObjectId bodyInstance() const { return mInstance.empty() ? TsDbObjectId() : mInstance.back(); }
    void setBodyInstance(std::vector<TsDbObjectId> path);
    bool hidden() const { return mHidden; }
    bool isVisible() const { return mVisible; }
    // The threaded feature: the feature id's leaf, or the feature an older record
    // named when it kept no array instance (its feature id is then empty).
    TsDbObjectId feature() const;

    // Set-up of an update: feature id, occurrence and hidden flag stored, the
    // annotation visible and not suppressed.
    void setUp(const TsFwFeatureId& id, std::vector<TsDbObjectId> instancePath, bool hidden);

    // Takes the new entity (not yet in a database: added to the view's layout),
    // gives it the thread properties (the hidden linetype when `hidden`), hides it
    // when the view suppresses hidden curves, appends it and attaches the reactor.
    // False (the entity deleted) when it cannot be added.
    bool addThreadEntity(TsDbEntity* entity, bool hidden);
    // Reuse of the entity at `counter` for a circle or arc (sheet coordinates), or a
    // new one; see the .cpp for which slots are reused.
    void placeCircle(std::size_t& counter, const TsGePoint3d& centre, double radius);
    void placeArc(std::size_t& counter, const TsGePoint3d& centre, double radius, double start, double end);
    // Entities from `from` on (up to `to`, excluded) made invisible.
    void hideFrom(std::size_t from, std::size_t to = static_cast<std::size_t>(-1));

    bool contains(const TsDbObjectId& entity) const;
    // Blanks the entities that draw hidden thread lines (blank false shows them).
    virtual void blankHiddenLines(bool blank);
    void setVisibility(bool visible);
    // Told by the reactor: the entity was erased (its slot becomes null).
    void entityErased(const TsDbObjectId& entity);
    // Whether the view suppresses hidden curves (hidden thread lines are then not shown).
    static bool viewSuppressesHidden(const TsKdDwgView* view);

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // Once the drawing is open: the visible flag of a drawing whose drawing manager kept
    // none taken from the entities, null entity slots dropped, the reactor on every
    // entity; an annotation left without entities is erased.
    void postRestore() override;
    // Reads the record as the drawing of `version` filed it (file filers; other
    // filers always read the current layout).
    virtual Tsrn::ErrorStatus dwgInFieldsAt(TsDbDwgFiler* filer, const TsFwVersion& version);
    // The version a reader compares: the drawing's for a file filer, else the module's.
    TsFwVersion readVersion(TsDbDwgFiler* filer) const;

    // A copy goes with copies of its entities (none when the drawing manager
    // declares deep cloning invalid for the drawing); the copy's reactor is made
    // again as entities are added.
    Tsrn::ErrorStatus deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                int isPrimary = 1) const override;
    Tsrn::ErrorStatus wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                  int isPrimary = 1) const override;

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;
    // The layout of drawings older than 5.0.0.7: feature, array feature and
    // instance, the part and the hidden flag, each from the version that added it.
    Tsrn::ErrorStatus readOldLayout(TsDbDwgFiler* filer, const TsFwVersion& version,
                                    std::vector<TsDbObjectId> entities);
    // The geometric references older records kept (dropped): `count` of them, each
    // behind a 32-bit flag from 1.0.0.4 on; none from 4.0.0.5 on.
    static Tsrn::ErrorStatus skipOldReferences(TsDbDwgFiler* filer, const TsFwVersion& version, int count);
    void attachReactor(const TsDbObjectId& entity);

    std::vector<TsDbObjectId> mEntities;
    TsFwFeatureId mFeatureId;
    std::vector<TsDbObjectId> mInstance;
    bool mHidden = false;
    bool mVisible = true;
    TsDbObjectId mReactor; // not filed: attached again as entities are added
    TsDbObjectId mOldFeature; // an older record's feature when its feature id stays empty
};

// The end-view thread annotation: a circle (ANSI), an open arc (other standards) or
// the visible arcs of a clipped circle.
class TsFwTapHoleCircDisp : public TsFwTapHoleDisp {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwTapHoleCircDisp);
    using TsFwTapHoleDisp::TsFwTapHoleDisp;
    TsFwTapHoleCircDisp() = default;

    // Draws the thread circle for the occurrence matrix (part to world) and the
    // visible angular range of the thread face (start, end).
    void compute(const FeaturePointSource& source, const TsGeMatrix3d& occurrence, const double range[2]);

    Tsrn::ErrorStatus dwgInFieldsAt(TsDbDwgFiler* filer, const TsFwVersion& version) override;
};

// The side-view thread annotation: two thread lines traced through the part's body,
// their run-outs and an end line.
class TsFwTapHoleLineDisp : public TsFwTapHoleDisp {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwTapHoleLineDisp);
    using TsFwTapHoleDisp::TsFwTapHoleDisp;
    TsFwTapHoleLineDisp() = default;

    std::int32_t firstLineCount() const { return mFirstLineCount; }
    std::int32_t hiddenBits() const { return mHiddenBits; }
    void setLineState(std::int32_t firstLineCount, std::int32_t hiddenBits);
    double threadFaceLength() const { return mThreadFaceLength; }
    bool displayVanish() const { return mDisplayVanish; }

    // Draws the lines: `front` is the axis point where the thread face starts (part
    // coordinates), `faceLength` the face's length along the axis.
    void compute(const FeaturePointSource& source, const TsGeMatrix3d& occurrence, const TsGePoint3d& front,
                 double faceLength, bool swapped);
    // Entities before firstLineCount follow bit 0 of hiddenBits, the others bit 1.
    void blankHiddenLines(bool blank) override;
    // The line at `counter` moved to start-end (part coordinates, clipped on the
    // sheet) or a new one; null when the slot holds no line.
    TsDbObjectId placeThreadLine(const TsGePoint3d& start, const TsGePoint3d& end, bool hidden,
                                 const TsGeMatrix3d& occurrence, std::size_t& counter);

    Tsrn::ErrorStatus dwgInFieldsAt(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    friend struct ThreadTrace;
    std::int32_t mFirstLineCount = 0;
    std::int32_t mHiddenBits = 0;
    bool mDisplayVanish = false;
    double mThreadFaceLength = 0;
};

class TsFwTapHoleReactor : public KlvxReactor {
public:
    FW_DECLARE_MEMBERS(TsFwTapHoleReactor);
    TsFwTapHoleReactor() = default;
    explicit TsFwTapHoleReactor(const TsDbObjectId& annotation) : mAnnotation(annotation) {}
    ~TsFwTapHoleReactor() override;

    const TsDbObjectId& annotation() const { return mAnnotation; }
    void erased(const TsDbObject* obj, bool erasing = true) override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    TsDbObjectId mAnnotation;
};
