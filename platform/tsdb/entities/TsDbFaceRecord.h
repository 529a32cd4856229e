#pragma once
#include <tsdb/entities/TsDbVertex.h>

// Face of a polyface mesh: up to four 1-based vertex indices (0 for none); a negative
// index hides the edge that starts at that corner.
class TsDbFaceRecord : public TsDbVertex {
    TSRX_DECLARE_MEMBERS(TsDbFaceRecord);

    TsDbFaceRecord();
    TsDbFaceRecord(short vtx0, short vtx1, short vtx2, short vtx3);

    Tsrn::ErrorStatus getVertexAt(int faceIndex, short& vtxIndex) const;
    Tsrn::ErrorStatus setVertexAt(int faceIndex, short vtxIndex);
    Tsrn::ErrorStatus isEdgeVisibleAt(int faceIndex, bool& visible) const;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

protected:
    bool dxfInItem(const TsResBufItem& item) override;

private:
    short mIndex[4] = {0, 0, 0, 0};
};
