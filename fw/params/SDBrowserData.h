#pragma once
// What the model browser (another module of the host) keeps with the modeller
// for a document: which kinds of item its assembly page shows, a name, and the
// items it highlighted last. A plain value: the modeller only creates, copies
// and stores it; the browser reads and writes it.
#include <tsdb/TsDbObjectId.h>

#include <string>

class SDBrowserData {
public:
    SDBrowserData() = default;
    SDBrowserData(const SDBrowserData&) = default;
    SDBrowserData& operator=(const SDBrowserData&) = default;
    ~SDBrowserData() = default;

    int bAssmPgSuppressed() const { return mAssmPgSuppressed; }
    void setBAssmPgSuppressed(int v) { mAssmPgSuppressed = v; }
    int bAssmPgVersioned() const { return mAssmPgVersioned; }
    void setBAssmPgVersioned(int v) { mAssmPgVersioned = v; }
    int bAssmPgFeature() const { return mAssmPgFeature; }
    void setBAssmPgFeature(int v) { mAssmPgFeature = v; }
    int bAssmPgVisDatumAxis() const { return mAssmPgVisDatumAxis; }
    void setBAssmPgVisDatumAxis(int v) { mAssmPgVisDatumAxis = v; }
    int bAssmPgVisDatumPlane() const { return mAssmPgVisDatumPlane; }
    void setBAssmPgVisDatumPlane(int v) { mAssmPgVisDatumPlane = v; }
    int bAssmPgVisDatumPoint() const { return mAssmPgVisDatumPoint; }
    void setBAssmPgVisDatumPoint(int v) { mAssmPgVisDatumPoint = v; }
    int bAssmPgVisTable() const { return mAssmPgVisTable; }
    void setBAssmPgVisTable(int v) { mAssmPgVisTable = v; }
    int bAssmPgVisWkPtStch() const { return mAssmPgVisWkPtStch; }
    void setBAssmPgVisWkPtStch(int v) { mAssmPgVisWkPtStch = v; }

    std::string sNameStr() const { return mNameStr; }
    void setSNameStr(const std::string& name) { mNameStr = name; }

    // The stored ids by reference: the browser may change them in place.
    TsDbObjectId& oldHighlightIdSkPt() { return mOldHighlightIdSkPt; }
    TsDbObjectId& oldHighlightIdDtmPt() { return mOldHighlightIdDtmPt; }
    TsDbObjectId& oldHighlightIdWkPtSk() { return mOldHighlightIdWkPtSk; }
    void setOldHighlightIdSkPt(const TsDbObjectId& id) { mOldHighlightIdSkPt = id; }
    void setOldHighlightIdDtmPt(const TsDbObjectId& id) { mOldHighlightIdDtmPt = id; }
    void setOldHighlightIdWkPtSk(const TsDbObjectId& id) { mOldHighlightIdWkPtSk = id; }

private:
    int mAssmPgSuppressed = 1;
    int mAssmPgVersioned = 1;
    int mAssmPgFeature = 1;
    int mAssmPgVisDatumAxis = 1;
    int mAssmPgVisDatumPlane = 1;
    int mAssmPgVisDatumPoint = 1;
    int mAssmPgVisTable = 1;
    int mAssmPgVisWkPtStch = 1;
    std::string mNameStr;
    TsDbObjectId mOldHighlightIdSkPt;
    TsDbObjectId mOldHighlightIdDtmPt;
    TsDbObjectId mOldHighlightIdWkPtSk;
};
