#pragma once
// The key a view's automatic centre lines give each candidate face: by the
// feature that made the face (CtrlineFeatureKey) or by the face alone
// (CtrlineFaceKey). The centre-line code owns the keys it makes.
#include "feature/TsFwFeatureId.h"

#include <tsdb/TsDbObjectId.h>

#include <gkr/interval.h>

#include <cstdint>

class FACE;

class CtrlineKey {
public:
    // Bits of the view's automatic centre-line feature types.
    enum AutoClTypes : int { kHoles = 1, kFillets = 2, kExtrusionsRevolutions = 4 };
    // Faces spanning less than this angle (pi/8) get no centre line.
    static constexpr double kMinimumSpan = 0.39269908169872;

    virtual ~CtrlineKey() = default;
    virtual bool isFeatureKey() const = 0;
    // The feature's id, or the face itself standing in an id's place (the
    // id's old-id form): unique among the faces of one body.
    virtual std::intptr_t keyValue() const = 0;
    virtual FACE* face() const = 0;
    virtual TsFwFeatureId featureId() const = 0;
    virtual void setFace(FACE* face) = 0;
    // True when the face gets no automatic centre line.
    virtual bool skipFace(int flags, FACE* face) const = 0;
    virtual int hasTarget() const = 0;
    virtual bool isFillet() const = 0;

    // The range of the angular parameter over the face's boundary points;
    // a face whose points share one angle (or without loops) spans a full
    // turn from its low end.
    static interval faceAngularRange(FACE* face);
    // Whether the face lies on a circular cylinder.
    static bool isCylinder(FACE* face);
};

class CtrlineFaceKey : public CtrlineKey {
public:
    explicit CtrlineFaceKey(FACE* face = nullptr) : mFace(face) {}
    bool isFeatureKey() const override { return false; }
    std::intptr_t keyValue() const override { return reinterpret_cast<std::intptr_t>(mFace); }
    FACE* face() const override { return mFace; }
    TsFwFeatureId featureId() const override { return TsFwFeatureId(); }
    void setFace(FACE* face) override { mFace = face; }
    // Narrow faces only; the flags do not count.
    bool skipFace(int flags, FACE* face) const override;
    int hasTarget() const override { return mFace != nullptr ? 1 : 0; }
    bool isFillet() const override { return false; }

private:
    FACE* mFace;
};

class CtrlineFeatureKey : public CtrlineKey {
public:
    explicit CtrlineFeatureKey(const TsFwFeatureId& id) : mId(id) {}
    bool isFeatureKey() const override { return true; }
    std::intptr_t keyValue() const override { return keyId().asOldId(); }
    TsDbObjectId keyId() const;
    FACE* face() const override { return nullptr; }
    TsFwFeatureId featureId() const override { return mId; }
    void setFace(FACE*) override {}
    // By the feature's kind and the view's flags; a feature that does not
    // open skips the face.
    bool skipFace(int flags, FACE* face) const override;
    int hasTarget() const override { return mId.leafFeature().isNull() ? 0 : 1; }
    bool isFillet() const override;

    // Kinds with rules of their own register them here at load: answers
    // 0 skip, 1 keep, -1 no rule for this feature.
    using SkipRule = int (*)(const class TsFwFeature* feature, int flags, FACE* face);
    static void addSkipRule(SkipRule rule);
    // Kinds that are fillets say so (the fillet subsystem registers it).
    using FilletTest = bool (*)(const class TsFwFeature* feature);
    static void setFilletTest(FilletTest test);

private:
    TsFwFeatureId mId;
};
