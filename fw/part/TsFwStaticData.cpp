/*
 * Keeps one document's transient modelling state in a heap-allocated record and hands it out
 * through thin accessors. Single values go through getter and setter pairs, while lists are given
 * by reference, so what a caller does to a list is done to the store itself. Beside the record
 * stand the two array inputs, the browser data and a monitor built on first use. Copying
 * duplicates the record, both inputs and the browser data in use, but not the monitor. Nothing
 * here clears state between commands, so a value stays until some caller changes it.
 */
#include "part/TsFwStaticData.h"

#include "params/SDBrowserData.h"
#include "part/FwArrayInput.h"

#include "app/TsFwActivePartInstMonitor.h"
#include "feature/TsFwParentFeatureIdList.h"

#include <gkr/entity_list.h>
#include <gkr/outcome.h>

// Defined here so that the header gets by with forward declarations of the kernel and input types.
// Both copy operations copy it member by member, so a new field with ordinary copy semantics is
// carried along without further code. Raw pointers are copied as pointers: after a copy, both
// stores refer to the same tool body stack and the same highlighted entities.
struct TsFwStaticData::Record {
    unsigned char progressPollRate = 0;
    std::vector<BODY*>* patternToolBodyStack = nullptr;
    TsFwParentFeatureIdList currentParentFeatureIdList{};
    int bIsRectFeatArray = 1;
    TsDbObjectId rPartTree{};
    int bCheckingAdd = 0;
    // Untyped pointers that the vectors do not own: clearing or destroying the lists frees nothing
    // they point to, and a reader must already know the type to cast to.
    std::vector<void*> highlightedEnts{};
    std::vector<void*> newEnts{};
    TsGeMatrix3d filletCachedTransformation{};
    ENTITY_LIST filletFeedbackEdge{};
    int nLastHiFlag = 0;
    char cPutback_char_save = 0;
    int bHiliteExcludedStatus = 0;
    int bHiliteOverrideStatus = 0;
    int bEnableSetPoint = 0;
    TsGeVector3d vTheDrag{};
    int bNeedsRefresh = 0;
    int bIsDragging = 0;
    int bAutoSketchErase = 1;
    outcome oAcisError{};
    int nOperationType = 1;
    long deepCloneContextWithinThisCommand = -1;
    // Starts out true, unlike the other bool of the record, so a fresh store asks for a deep
    // update until someone sets it to false.
    bool deepUpdateRequired = true;
    Ids listOfPartsDeepClonedWithinThisCommand{};
    Ids listOfObjectsDeepClonedWithinThisCommand{};
    Ids listOfPartsToMakeActive{};
    TsDbObjectId featToReorder{};
    TsDbObjectId featDestination{};
    Ids descendantNodes{};
    Ids ancestralNodesFIFO{};
    Ids radiusDisplays{};
    bool insertIntoPartFile = false;
    Ids getOsnapCacheList{};
    // The three lists are filled through the matching add methods at the end or directly through
    // their reference accessors. Emptying them is left to the caller.
    ENTITY_LIST stagsToXlate{};
    ENTITY_LIST otagsToXlate{};
    ENTITY_LIST mtagsToXlate{};
    std::string embossFont{};
    std::string embossStyle{};
};

// The browser pointer is taken from the record made just before it. This relies on the header
// declaring mOwnBrowserData ahead of mBrowserData, because members are initialised in order of
// declaration; swapped, the pointer would be read from a unique_ptr not yet constructed.
TsFwStaticData::TsFwStaticData()
    : mRecord(std::make_unique<Record>()), mRectArrayInput(std::make_unique<FwRectArrayInput>()),
      mPolarArrayInput(std::make_unique<FwPolarArrayInput>()), mOwnBrowserData(std::make_unique<SDBrowserData>()),
      mBrowserData(mOwnBrowserData.get())
{
}
// Defaulted here and not in the header, because the unique_ptr members need the complete types to
// delete what they hold.
TsFwStaticData::~TsFwStaticData() = default;
FwRectArrayInput& TsFwStaticData::xRectArrayInput() { return *mRectArrayInput; }
FwPolarArrayInput& TsFwStaticData::xPolarArrayInput() { return *mPolarArrayInput; }
// The copy's own browser data is made from whatever the source currently uses, which may be a
// record put in by setBrowserData, and the copy then points at its own. The source's pointer must
// therefore not be null. The monitor is left empty and is built when the copy is first asked for
// it.
TsFwStaticData::TsFwStaticData(const TsFwStaticData& other)
    : mRecord(std::make_unique<Record>(*other.mRecord)),
      mRectArrayInput(std::make_unique<FwRectArrayInput>(*other.mRectArrayInput)),
      mPolarArrayInput(std::make_unique<FwPolarArrayInput>(*other.mPolarArrayInput)),
      mOwnBrowserData(std::make_unique<SDBrowserData>(*other.mBrowserData)), mBrowserData(mOwnBrowserData.get())
{
}
TsFwStaticData& TsFwStaticData::operator=(const TsFwStaticData& other)
{
    // Without this test, assigning a store to itself would drop browser data put in by
    // setBrowserData and replace both array inputs for nothing.
    if (this != &other) {
        *mRecord = *other.mRecord;
        // The inputs are replaced by new objects, so a reference obtained earlier from
        // xRectArrayInput or xPolarArrayInput is dead after an assignment. The record is assigned
        // in place instead, and references to its lists stay valid.
        mRectArrayInput = std::make_unique<FwRectArrayInput>(*other.mRectArrayInput);
        mPolarArrayInput = std::make_unique<FwPolarArrayInput>(*other.mPolarArrayInput);
        *mOwnBrowserData = *other.mBrowserData;
        // Ends the use of browser data put in from outside: from here on the target reads its own
        // record, which has just received the source's contents. The monitor of the target is left
        // as it was.
        mBrowserData = mOwnBrowserData.get();
    }
    return *this;
}

SDBrowserData* TsFwStaticData::browserData() const { return mBrowserData; }

// Stores only the pointer. The caller keeps ownership and must keep the data alive until another
// is set; the store's own record remains allocated meanwhile. Null must not be in place when the
// store is copied or assigned from, since both dereference it.
void TsFwStaticData::setBrowserData(SDBrowserData* data) { mBrowserData = data; }

TsFwActivePartInstMonitor& TsFwStaticData::activePartInstMonitor()
{
    // Built on first request, so a document that does not ask for the watch has none. Later calls
    // return the same object.
    if (!mMonitor)
        mMonitor = std::make_unique<TsFwActivePartInstMonitor>();
    return *mMonitor;
}

std::vector<BODY*>* TsFwStaticData::patternToolBodyStack() const { return mRecord->patternToolBodyStack; }
// The vector is neither copied nor freed here. Whoever sets it has to set null again before the
// vector goes out of scope, or the getter hands out a dangling pointer.
void TsFwStaticData::setPatternToolBodyStack(std::vector<BODY*>* stack) { mRecord->patternToolBodyStack = stack; }
TsFwParentFeatureIdList& TsFwStaticData::CurrentParentFeatureIdList() { return mRecord->currentParentFeatureIdList; }

unsigned char TsFwStaticData::progressPollRate() const { return mRecord->progressPollRate; }
void TsFwStaticData::setProgressPollRate(unsigned char v) { mRecord->progressPollRate = v; }
int TsFwStaticData::bIsRectFeatArray() const { return mRecord->bIsRectFeatArray; }
void TsFwStaticData::setBIsRectFeatArray(int v) { mRecord->bIsRectFeatArray = v; }
TsDbObjectId TsFwStaticData::rPartTree() const { return mRecord->rPartTree; }
void TsFwStaticData::setRPartTree(const TsDbObjectId& v) { mRecord->rPartTree = v; }
int TsFwStaticData::bCheckingAdd() const { return mRecord->bCheckingAdd; }
void TsFwStaticData::setBCheckingAdd(int v) { mRecord->bCheckingAdd = v; }
std::vector<void*>& TsFwStaticData::highlightedEnts() { return mRecord->highlightedEnts; }
std::vector<void*>& TsFwStaticData::newEnts() { return mRecord->newEnts; }
// Refers to the stored matrix, so a caller that needs the old value across a later set must take a
// copy.
const TsGeMatrix3d& TsFwStaticData::filletCachedTransformation() const { return mRecord->filletCachedTransformation; }
void TsFwStaticData::setFilletCachedTransformation(const TsGeMatrix3d& v) { mRecord->filletCachedTransformation = v; }
ENTITY_LIST& TsFwStaticData::filletFeedbackEdge() { return mRecord->filletFeedbackEdge; }
int TsFwStaticData::nLastHiFlag() const { return mRecord->nLastHiFlag; }
void TsFwStaticData::setNLastHiFlag(int v) { mRecord->nLastHiFlag = v; }
char TsFwStaticData::cPutback_char_save() const { return mRecord->cPutback_char_save; }
void TsFwStaticData::setCPutback_char_save(char v) { mRecord->cPutback_char_save = v; }
int TsFwStaticData::bHiliteExcludedStatus() const { return mRecord->bHiliteExcludedStatus; }
void TsFwStaticData::setBHiliteExcludedStatus(int v) { mRecord->bHiliteExcludedStatus = v; }
int TsFwStaticData::bHiliteOverrideStatus() const { return mRecord->bHiliteOverrideStatus; }
void TsFwStaticData::setBHiliteOverrideStatus(int v) { mRecord->bHiliteOverrideStatus = v; }
int TsFwStaticData::bEnableSetPoint() const { return mRecord->bEnableSetPoint; }
void TsFwStaticData::setBEnableSetPoint(int v) { mRecord->bEnableSetPoint = v; }
const TsGeVector3d& TsFwStaticData::vTheDrag() const { return mRecord->vTheDrag; }
void TsFwStaticData::setVTheDrag(const TsGeVector3d& v) { mRecord->vTheDrag = v; }
int TsFwStaticData::bNeedsRefresh() const { return mRecord->bNeedsRefresh; }
void TsFwStaticData::setBNeedsRefresh(int v) { mRecord->bNeedsRefresh = v; }
int TsFwStaticData::bIsDragging() const { return mRecord->bIsDragging; }
void TsFwStaticData::setBIsDragging(int v) { mRecord->bIsDragging = v; }
int TsFwStaticData::bAutoSketchErase() const { return mRecord->bAutoSketchErase; }
void TsFwStaticData::setBAutoSketchErase(int v) { mRecord->bAutoSketchErase = v; }
const outcome& TsFwStaticData::oAcisError() const { return mRecord->oAcisError; }
void TsFwStaticData::setOAcisError(const outcome& v) { mRecord->oAcisError = v; }
int TsFwStaticData::nOperationType() const { return mRecord->nOperationType; }
void TsFwStaticData::setNOperationType(int v) { mRecord->nOperationType = v; }
long TsFwStaticData::deepCloneContextWithinThisCommand() const { return mRecord->deepCloneContextWithinThisCommand; }
void TsFwStaticData::setDeepCloneContextWithinThisCommand(long v) { mRecord->deepCloneContextWithinThisCommand = v; }
bool TsFwStaticData::deepUpdateRequired() const { return mRecord->deepUpdateRequired; }
void TsFwStaticData::setDeepUpdateRequired(bool v) { mRecord->deepUpdateRequired = v; }
TsFwStaticData::Ids& TsFwStaticData::listOfPartsDeepClonedWithinThisCommand() { return mRecord->listOfPartsDeepClonedWithinThisCommand; }
TsFwStaticData::Ids& TsFwStaticData::listOfObjectsDeepClonedWithinThisCommand() { return mRecord->listOfObjectsDeepClonedWithinThisCommand; }
TsFwStaticData::Ids& TsFwStaticData::listOfPartsToMakeActive() { return mRecord->listOfPartsToMakeActive; }
TsDbObjectId TsFwStaticData::featToReorder() const { return mRecord->featToReorder; }
void TsFwStaticData::setFeatToReorder(const TsDbObjectId& v) { mRecord->featToReorder = v; }
TsDbObjectId TsFwStaticData::featDestination() const { return mRecord->featDestination; }
void TsFwStaticData::setFeatDestination(const TsDbObjectId& v) { mRecord->featDestination = v; }
TsFwStaticData::Ids& TsFwStaticData::descendantNodes() { return mRecord->descendantNodes; }
TsFwStaticData::Ids& TsFwStaticData::ancestralNodesFIFO() { return mRecord->ancestralNodesFIFO; }
TsFwStaticData::Ids& TsFwStaticData::radiusDisplays() { return mRecord->radiusDisplays; }
bool TsFwStaticData::insertIntoPartFile() const { return mRecord->insertIntoPartFile; }
void TsFwStaticData::setInsertIntoPartFile(bool v) { mRecord->insertIntoPartFile = v; }
TsFwStaticData::Ids& TsFwStaticData::getOsnapCacheList() { return mRecord->getOsnapCacheList; }
ENTITY_LIST& TsFwStaticData::stagsToXlate() { return mRecord->stagsToXlate; }
ENTITY_LIST& TsFwStaticData::otagsToXlate() { return mRecord->otagsToXlate; }
ENTITY_LIST& TsFwStaticData::mtagsToXlate() { return mRecord->mtagsToXlate; }
std::string TsFwStaticData::embossFont() const { return mRecord->embossFont; }
void TsFwStaticData::setEmbossFont(const std::string& v) { mRecord->embossFont = v; }
std::string TsFwStaticData::embossStyle() const { return mRecord->embossStyle; }
void TsFwStaticData::setEmbossStyle(const std::string& v) { mRecord->embossStyle = v; }

void TsFwStaticData::clearInsertIntoPartFile() { mRecord->insertIntoPartFile = false; }

namespace {
// The source is not const because first and next keep the position of the walk inside the list
// itself. Code called during the loop must not start another walk over the same source list. An
// empty list gives null at once and adds nothing.
void appendAll(ENTITY_LIST& to, ENTITY_LIST& from)
{
    for (ENTITY* e = from.first(); e; e = from.next())
        to.add(e);
}
} // namespace

void TsFwStaticData::addStagsToXlate(ENTITY_LIST& list) { appendAll(mRecord->stagsToXlate, list); }
void TsFwStaticData::addOtagsToXlate(ENTITY_LIST& list) { appendAll(mRecord->otagsToXlate, list); }
void TsFwStaticData::addMtagsToXlate(ENTITY_LIST& list) { appendAll(mRecord->mtagsToXlate, list); }
