#pragma once
// Common programming interface the modeller hands to the product's other
// modules. The modeller stores its implementation in mpFwComApi at load and
// releases it with destroyApiPtr at unload. The operations come in the
// interface's slot order; this base answers each as not offered (a status of
// Tsrn::eNotImplemented, a false answer, an empty text) until a modeller
// overrides it. Results are ints: booleans 0 and 1, statuses host values.
#include "CommonApi.h"

#include <tsdb/TsDbObjectId.h>

#include <vector>

class TsDbEntity;
class TsDbObject;
class TsGeMatrix3d;

class FormwellComApi : public CommonApi {
public:
    FormwellComApi() = default;
    ~FormwellComApi() override;

    static FormwellComApi* mpFwComApi;
    // Deletes the stored object and forgets it.
    static void destroyApiPtr();

    virtual int hasValidActivePart();
    virtual const char* activePartText();
    // For the drawing views: the cut lines, break lines and threads of the
    // active part with their visibility, then its other entities.
    virtual int listActivePartAnnotations(TsDbObjectIdArray& objects, std::vector<int>& visibility, int flags);
    virtual int isInActivePart(const TsDbObjectId& object);
    // Path: the outermost block reference first, the part last.
    virtual int isActivePartPath(const TsDbObjectIdArray& path);
    virtual int notifySpaceChanged();
    virtual int cutLineOfEntity(TsDbEntity* entity, TsDbObjectId& cutLine, int activePartOnly);
    virtual int cutLineOf(const TsDbObjectId& object, TsDbObjectId& cutLine, int activePartOnly);
    virtual int threadOf(const TsDbObjectId& object, TsDbObjectId& thread, int activePartOnly);
    virtual int cutLineVisibility(const TsDbObjectId& object, int& visibility);
    virtual int showCutLine(const TsDbObjectId& cutLine, int show);
    virtual int highlightCutLine(const TsDbObjectId& cutLine, int highlight);
    virtual int breakLineOfEntity(TsDbEntity* entity, TsDbObjectId& breakLine, int activePartOnly);
    virtual int breakLineOf(const TsDbObjectId& object, TsDbObjectId& breakLine, int activePartOnly);
    virtual int breakLineVisibility(const TsDbObjectId& object, int& visibility);
    virtual int threadDisplayed(const TsDbObjectId& thread, int& displayed);
    virtual int showBreakLine(const TsDbObjectId& breakLine, int show);
    virtual int highlightBreakLine(const TsDbObjectId& breakLine, int highlight);
    virtual int setFeatureShown(TsDbObject* object, int show);
    virtual void highlightFeature(const TsDbObjectId& object, int highlight);
    virtual int setThreadDisplayed(const TsDbObjectId& thread, int displayed);
    virtual int isPartMirrored(TsDbObject* object);
    virtual int transformMirroredPart(TsDbObject* object, const TsGeMatrix3d& transform);
};
