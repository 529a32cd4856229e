#pragma once
// A work feature (work plane, axis, point or coordinate system): a feature
// placed on the model that draws itself through a display entity of its own.
// Showing or hiding the work feature shows or hides that entity.
#include "feature/TsFwFeature.h"
#include "feature/TsFwFeatureDisplay.h"

class TsFwDatumFeat : public TsFwFeature {
    FW_DECLARE_MEMBERS(TsFwDatumFeat);

    // Node flag bit of a work feature the user placed (not made by another feature).
    static constexpr std::uint32_t kDatumUserCreated = 0x00100000;

    TsFwDatumFeat() = default;
    TsFwDatumFeat(const DbRef__TsFwPart& part, int userCreated, bool install);
    ~TsFwDatumFeat() override = default;

    int isUserCreated() const override { return isFlagBitOn(kDatumUserCreated) ? 1 : 0; }
    void setUserCreated(bool on);

    // The display entity; null when the work feature has none.
    const DbRef<TsFwFeatureDisplay>& datumDisplay() const { return mDisplay; }
    void setDatumDisplay(const DbRef<TsFwFeatureDisplay>& display);
    // Whether the display entity is shown (0 without one).
    int isVisible() const;
    virtual void makeVisible();
    virtual void makeInvisible();
    // Makes the display entity (of the kind's class) in the block that owns
    // the part entity, model space without one; 0, 5000 for a kind that has
    // no display, or the host's status. Twice keeps the first.
    Fw::Status makeDisplay();
    // A new display entity is made when the work feature is added to a database.
    void setDisplayWanted(bool on) { mDisplayWanted = on; }

    using TsFwFeature::addToDatabase;
    TsMeObject* addToDatabase(TsMeDatabaseContext* ctx) override;
    TsFwDepNode* addToDatabase(int persistence, TsDbDatabase* db, int flag) override;
    void collectDisplayEntities(DbRefTsMeValSet<TsDbEntity>& out) override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    // A new display entity of the kind's class; null for a kind without one.
    virtual TsFwFeatureDisplay* newDisplay(int visible) const;
    // Erasing the work feature erases its display.
    Tsrn::ErrorStatus subErase(bool erasing) override;

private:
    void setDisplayShown(bool shown);

    DbRef<TsFwFeatureDisplay> mDisplay;
    bool mDisplayWanted = false;
};
