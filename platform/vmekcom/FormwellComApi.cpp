/*
 * Keeps the shared pointer to the modeller's interface and supplies the answers given when a
 * modeller overrides nothing. Those defaults leave their output arguments untouched, so a caller
 * has to check the result before reading them. The destructor and destroyApiPtr both clear the
 * pointer, so it does not outlast the object it names.
 */
#include "FormwellComApi.h"

#include <tsdb/TsrnErrorStatus.h>

FormwellComApi* FormwellComApi::mpFwComApi = nullptr;

FormwellComApi::~FormwellComApi()
{
    // Only the stored object clears the pointer; destroying another instance leaves it in place.
    if (mpFwComApi == this)
        mpFwComApi = nullptr;
}

void FormwellComApi::destroyApiPtr()
{
    // The pointer is cleared before the delete, so code run by the destructor already sees null. A
    // second call deletes null, which does nothing.
    FormwellComApi* api = mpFwComApi;
    mpFwComApi = nullptr;
    delete api;
}

namespace {
// Kept as an int because the interface returns statuses and booleans alike as int.
constexpr int kNotOffered = Tsrn::eNotImplemented;
}

int FormwellComApi::hasValidActivePart() { return 0; }
const char* FormwellComApi::activePartText() { return ""; }
int FormwellComApi::listActivePartAnnotations(TsDbObjectIdArray&, std::vector<int>&, int) { return kNotOffered; }
int FormwellComApi::isInActivePart(const TsDbObjectId&) { return 0; }
int FormwellComApi::isActivePartPath(const TsDbObjectIdArray&) { return 0; }
int FormwellComApi::notifySpaceChanged() { return 0; }
int FormwellComApi::cutLineOfEntity(TsDbEntity*, TsDbObjectId&, int) { return 0; }
int FormwellComApi::cutLineOf(const TsDbObjectId&, TsDbObjectId&, int) { return 0; }
int FormwellComApi::threadOf(const TsDbObjectId&, TsDbObjectId&, int) { return 0; }
int FormwellComApi::cutLineVisibility(const TsDbObjectId&, int&) { return kNotOffered; }
int FormwellComApi::showCutLine(const TsDbObjectId&, int) { return kNotOffered; }
int FormwellComApi::highlightCutLine(const TsDbObjectId&, int) { return kNotOffered; }
int FormwellComApi::breakLineOfEntity(TsDbEntity*, TsDbObjectId&, int) { return 0; }
int FormwellComApi::breakLineOf(const TsDbObjectId&, TsDbObjectId&, int) { return 0; }
int FormwellComApi::breakLineVisibility(const TsDbObjectId&, int&) { return kNotOffered; }
int FormwellComApi::threadDisplayed(const TsDbObjectId&, int&) { return kNotOffered; }
int FormwellComApi::showBreakLine(const TsDbObjectId&, int) { return kNotOffered; }
int FormwellComApi::highlightBreakLine(const TsDbObjectId&, int) { return kNotOffered; }
int FormwellComApi::setFeatureShown(TsDbObject*, int) { return kNotOffered; }
void FormwellComApi::highlightFeature(const TsDbObjectId&, int) {}
int FormwellComApi::setThreadDisplayed(const TsDbObjectId&, int) { return kNotOffered; }
int FormwellComApi::isPartMirrored(TsDbObject*) { return 0; }
int FormwellComApi::transformMirroredPart(TsDbObject*, const TsGeMatrix3d&) { return Tsrn::eNotApplicable; }
