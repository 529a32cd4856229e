#pragma once
// A drawing with a part on a real body, and features of the part that count
// what the base class asks of them.
#include "GraphTestSupport.h"

#include "feature/TsFwConstructionFeat.h"
#include "feature/TsFwFeature.h"
#include "part/TsFwPart.h"

#include <tsme/TsImAppReactor.h>

#include <gtest/gtest.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>

#include <string>
#include <vector>

class TsFwParam;

// The parameter of the distance between two lines of a sketch, dimensioned as the
// parametric dimension command does when the user picks them, places the dimension
// at `at` ("x,y") and takes the measured value. False with the command's words in why.
bool dimensionBetween(TsDbDatabase* db, const TsDbObjectId& a, const TsDbObjectId& b, const std::string& at,
                      DbRef<TsFwParam>& out, std::string& why);
// The same command given its answers as they stand (picks by handle, places, values).
bool dimensionByAnswers(TsDbDatabase* db, const std::vector<std::string>& answers, DbRef<TsFwParam>& out,
                        std::string& why);

// A feature named after "Extrusion" whose dimension editing answers `editStatus`.
class FwTestNamedFeature : public TsFwFeature {
    TSRX_DECLARE_MEMBERS(FwTestNamedFeature);

public:
    FwTestNamedFeature() = default;
    FwTestNamedFeature(const DbRef__TsFwPart& part, int userCreated) : TsFwFeature(part, userCreated, true) {}
    const char* uiName() const override { return "Extrusion"; }
    int isUserCreated() const override { return isFlagBitOn(kUserCreated) ? 1 : 0; }
    using TsFwFeature::setXEditability;
    Fw::Status editDimensions() override { return editStatus; }
    void unblank() override { ++unblanks; }
    Fw::Status editStatus = Fw::eNoInput;
    int unblanks = 0;
};

// Every notification a feature sends, as "kind:feature-index" in order.
class FwRecordingReactor : public TsImAppReactor {
public:
    std::vector<std::string> heard;
    std::vector<TsDbObjectId> features;
    void note(const char* kind, const Id& f);
    void onFeatureModified(const Id&, const Id& f, ImReactorContext) override { note("modified", f); }
    void onFeatureSetSuppressed(const Id&, const Id& f, ImReactorContext) override { note("suppressed", f); }
    void onFeatureClearSuppressed(const Id&, const Id& f, ImReactorContext) override { note("unsuppressed", f); }
    void onFeatureSetVersioned(const Id&, const Id& f, ImReactorContext) override { note("versioned", f); }
    void onFeatureClearVersioned(const Id&, const Id& f, ImReactorContext) override { note("unversioned", f); }
    // "renamed:<index>:<old name>".
    void onFeatureNameChanged(const Id&, const Id& f, const char* oldName, ImReactorContext) override
    {
        note("renamed", f);
        heard.back() += std::string(":") + (oldName != nullptr ? oldName : "(null)");
    }
};

struct PartFixture : GraphFixture {
    TsDbObjectId part;
    FwRecordingReactor reactor;

    PartFixture();
    ~PartFixture();

    // The part keeps a persistent history stream that starts on its base body.
    void keepPersistentHistory();
    // The part's feature array, in order.
    std::vector<TsDbObjectId> features() const;
    // A new installed feature of the part, closed.
    TsDbObjectId addFeature(TsFwFeature* f, const char* name = nullptr);
    TsDbObjectId addNamed(const char* name, int userCreated = 1);
    // A sketched work point of the part at `at` of a sketch on `sketchPlane`
    // whose constraint group is placed by `groupPlacement`.
    TsDbObjectId addSketchedWorkPoint(const TsDbObjectId& sketchPlane, const TsGeMatrix3d& groupPlacement,
                                      const TsGePoint3d& at);
    template <class T = TsFwFeature>
    T* peek(const TsDbObjectId& id) const
    {
        return static_cast<T*>(const_cast<TsDbObject*>(tsmePeekObject(id)));
    }
    // Runs fn on the feature opened for write.
    template <class T = TsFwFeature, class Fn>
    auto with(const TsDbObjectId& id, Fn fn)
    {
        TsFwFeature* f = nullptr;
        EXPECT_EQ(tsdbOpenObject(f, id, TsDb::kForWrite), Tsrn::eOk);
        struct Closer {
            TsFwFeature* f;
            ~Closer()
            {
                if (f)
                    f->close();
            }
        } closer{f};
        return fn(static_cast<T*>(f));
    }
};

// Features that change the part's body through the update and tag the faces
// they make with their feature id (surface ids 1, 2, ... in face order).
class FwTestSolidFeature : public TsFwConstructionFeat {
    TSRX_DECLARE_MEMBERS(FwTestSolidFeature);

public:
    FwTestSolidFeature() = default;
    FwTestSolidFeature(const DbRef__TsFwPart& part, bool cut, double x, double y, double size)
        : TsFwConstructionFeat(part, true), mCut(cut), mX(x), mY(y), mSize(size)
    {}
    const char* uiName() const override { return mCut ? "Hole" : "Block"; }
    Fw::Status compute(const TsFwComputeContext& ctx) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    void setSize(double size)
    {
        assertWriteEnabled();
        mSize = size;
    }

    // A block of size x size x 10 on top of the plate, or a cylinder of that
    // diameter cut through plate and block.
    bool mCut = false;
    double mX = 0, mY = 0, mSize = 1;
};
