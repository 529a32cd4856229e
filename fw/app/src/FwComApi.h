#pragma once
// The module's common programming interface object: what modules that do not
// link against the modeller (drawing views, annotation, browser, automation)
// ask about the entities of a drawing. Cut lines, break lines and cosmetic
// threads answer through the hooks their kind installs (FwSectionLines.h).
#include <vmekcom/FormwellComApi.h>

class FwComApi : public FormwellComApi {
public:
    FwComApi() = default;
    ~FwComApi() override = default;

    int isEntityType(const TsRxObject* object, ComEntityType kind) override;
    const char* entityTypeName(ComEntityType kind) override;
    int hasValidActivePart() override;
    int isInActivePart(const TsDbObjectId& object) override;
    int isActivePartPath(const TsDbObjectIdArray& path) override;
    int notifySpaceChanged() override;
    int setFeatureShown(TsDbObject* object, int show) override;
    void highlightFeature(const TsDbObjectId& object, int highlight) override;
    int isPartMirrored(TsDbObject* object) override;
    int cutLineOfEntity(TsDbEntity* entity, TsDbObjectId& cutLine, int activePartOnly) override;
    int cutLineOf(const TsDbObjectId& object, TsDbObjectId& cutLine, int activePartOnly) override;
    int cutLineVisibility(const TsDbObjectId& object, int& visibility) override;
    int showCutLine(const TsDbObjectId& cutLine, int show) override;
    int breakLineOfEntity(TsDbEntity* entity, TsDbObjectId& breakLine, int activePartOnly) override;
    int breakLineOf(const TsDbObjectId& object, TsDbObjectId& breakLine, int activePartOnly) override;
    int breakLineVisibility(const TsDbObjectId& object, int& visibility) override;
    int showBreakLine(const TsDbObjectId& breakLine, int show) override;
    int highlightCutLine(const TsDbObjectId& cutLine, int highlight) override;
    int highlightBreakLine(const TsDbObjectId& breakLine, int highlight) override;
    int transformMirroredPart(TsDbObject* object, const TsGeMatrix3d& transform) override;
    // The active part's features not suppressed from view: each cut line, break line
    // and cosmetic thread with its hidden state (1 hidden), then, unless flags holds
    // kAnnotationsOnly, each display entity of the other features with its host
    // visibility (1 invisible). 0, or eNotApplicable without an active part.
    static constexpr int kAnnotationsOnly = 1;
    int listActivePartAnnotations(TsDbObjectIdArray& objects, std::vector<int>& visibility, int flags) override;
    // A thread answers itself; a thread display its thread.
    int threadOf(const TsDbObjectId& object, TsDbObjectId& thread, int activePartOnly) override;
    // 1 when the thread's lines are hidden; 34 for an object that is no thread.
    int threadDisplayed(const TsDbObjectId& thread, int& hidden) override;
    // Hides (1) or shows (0) the thread's lines and draws its part again.
    int setThreadDisplayed(const TsDbObjectId& thread, int hide) override;
};
