#pragma once
// The drawn part of a feature's wire image: a list of 3D polylines drawn segment
// by segment in the symbol's colour and linetype. The polylines are not filed: a
// display written and read back is empty.
#include "app/FwRxClass.h"

#include <tsme/TsImSymbolDisplay.h>

#include <memory>
#include <vector>

class TsImFeature;

class TsImFeatureDisplay : public TsImSymbolDisplay {
    FW_DECLARE_DATABASE_MEMBERS(TsImFeatureDisplay);

    using Polyline = std::vector<TsGePoint3d>;
    using PolylineList = std::vector<std::unique_ptr<Polyline>>;

    TsImFeatureDisplay() = default;
    TsImFeatureDisplay(const TsImFeatureDisplay& other);
    TsImFeatureDisplay& operator=(const TsImFeatureDisplay& other);
    ~TsImFeatureDisplay() override;

    // When the other display has polylines: this one's are replaced by copies of them.
    void copy(const TsImFeatureDisplay& other);
    // Deletes every polyline and the list.
    void clear();
    // Null when the display has no list.
    const PolylineList* polylines() const { return mpPolylines.get(); }
    // Appends a polyline, making the list when there is none.
    void appendPolyline(std::unique_ptr<Polyline> polyline);

    void setParentSymbol(TsImFeature* symbol) { mpParentSymbol = symbol; }
    TsImFeature* parentSymbol() const { return mpParentSymbol; }

    // A new display of this class in the database's space.
    static TsDbObjectId obtainSymbolId(TsDbDatabase* db, const TsDbObjectId& space,
                                       const TsImSymbolDisplay* other = nullptr);

    bool worldDraw(TsGiWorldDraw* wd) const override;
    void viewportDraw(TsGiViewportDraw* vd) const override;
    Tsrn::ErrorStatus transformBy(const TsGeMatrix3d& xform) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    void copyPolylines(const TsImFeatureDisplay& other);

    std::unique_ptr<PolylineList> mpPolylines;
    TsImFeature* mpParentSymbol = nullptr;
};
