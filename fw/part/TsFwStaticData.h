#pragma once
// The modeller's per-document scratch store: state that outlives one call but
// belongs to no database object and is never saved (the last kernel error,
// drag state, what the current command deep-cloned, the feature being
// reordered, ...). Each document's information object owns one; code reaches
// it through the current document.
#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGeVector3d.h>

#include <memory>
#include <string>
#include <vector>

class outcome;
class ENTITY_LIST;
class BODY;
class TsFwParentFeatureIdList;
class TsFwActivePartInstMonitor;
class SDBrowserData;

class FwRectArrayInput;
class FwPolarArrayInput;

class TsFwStaticData {
public:
    TsFwStaticData();
    ~TsFwStaticData();
    // A copy gets a record of its own.
    TsFwStaticData(const TsFwStaticData& other);
    TsFwStaticData& operator=(const TsFwStaticData& other);

    using Ids = std::vector<TsDbObjectId>;

    unsigned char progressPollRate() const;
    void setProgressPollRate(unsigned char rate);
    int bIsRectFeatArray() const;
    void setBIsRectFeatArray(int v);
    TsDbObjectId rPartTree() const;
    void setRPartTree(const TsDbObjectId& id);
    int bCheckingAdd() const;
    void setBCheckingAdd(int v);
    std::vector<void*>& highlightedEnts();
    std::vector<void*>& newEnts();
    const TsGeMatrix3d& filletCachedTransformation() const;
    void setFilletCachedTransformation(const TsGeMatrix3d& m);
    ENTITY_LIST& filletFeedbackEdge();
    int nLastHiFlag() const;
    void setNLastHiFlag(int v);
    char cPutback_char_save() const;
    void setCPutback_char_save(char c);
    int bHiliteExcludedStatus() const;
    void setBHiliteExcludedStatus(int v);
    int bHiliteOverrideStatus() const;
    void setBHiliteOverrideStatus(int v);
    int bEnableSetPoint() const;
    void setBEnableSetPoint(int v);
    const TsGeVector3d& vTheDrag() const;
    void setVTheDrag(const TsGeVector3d& v);
    int bNeedsRefresh() const;
    void setBNeedsRefresh(int v);
    int bIsDragging() const;
    void setBIsDragging(int v);
    int bAutoSketchErase() const;
    void setBAutoSketchErase(int v);
    // The last kernel error (a success outcome at first).
    const outcome& oAcisError() const;
    void setOAcisError(const outcome& o);
    int nOperationType() const;
    void setNOperationType(int v);
    long deepCloneContextWithinThisCommand() const;
    void setDeepCloneContextWithinThisCommand(long kind);
    bool deepUpdateRequired() const;
    void setDeepUpdateRequired(bool v);
    Ids& listOfPartsDeepClonedWithinThisCommand();
    Ids& listOfObjectsDeepClonedWithinThisCommand();
    Ids& listOfPartsToMakeActive();
    TsDbObjectId featToReorder() const;
    void setFeatToReorder(const TsDbObjectId& id);
    TsDbObjectId featDestination() const;
    void setFeatDestination(const TsDbObjectId& id);
    Ids& descendantNodes();
    Ids& ancestralNodesFIFO();
    Ids& radiusDisplays();
    bool insertIntoPartFile() const;
    void setInsertIntoPartFile(bool v);
    void clearInsertIntoPartFile();
    Ids& getOsnapCacheList();
    ENTITY_LIST& stagsToXlate();
    ENTITY_LIST& otagsToXlate();
    ENTITY_LIST& mtagsToXlate();
    // Each appends every entity of the list.
    void addStagsToXlate(ENTITY_LIST& list);
    void addOtagsToXlate(ENTITY_LIST& list);
    void addMtagsToXlate(ENTITY_LIST& list);
    std::string embossFont() const;
    void setEmbossFont(const std::string& font);
    std::string embossStyle() const;
    void setEmbossStyle(const std::string& style);

    // Tool bodies stacked while a pattern computes (not owned); null outside.
    std::vector<BODY*>* patternToolBodyStack() const;
    void setPatternToolBodyStack(std::vector<BODY*>* stack);
    // Parent-feature ids of the composite features being computed.
    TsFwParentFeatureIdList& CurrentParentFeatureIdList();

    // The model browser's settings of the document: a record the data makes
    // with itself; setBrowserData puts another in its place (not owned).
    SDBrowserData* browserData() const;
    void setBrowserData(SDBrowserData* data);

    // The document's watch on the path of its active part instance (a copy of
    // the data gets a watch of its own).
    TsFwActivePartInstMonitor& activePartInstMonitor();

    // The document's rectangular and polar feature-array input records.
    FwRectArrayInput& xRectArrayInput();
    FwPolarArrayInput& xPolarArrayInput();

private:
    struct Record;
    std::unique_ptr<Record> mRecord;
    std::unique_ptr<TsFwActivePartInstMonitor> mMonitor;
    std::unique_ptr<FwRectArrayInput> mRectArrayInput;
    std::unique_ptr<FwPolarArrayInput> mPolarArrayInput;
    std::unique_ptr<SDBrowserData> mOwnBrowserData;
    SDBrowserData* mBrowserData = nullptr;
};
