#pragma once
// The modeller's internal programming interface: the entry points through which
// the product's other modules (browser, assembly modeller, drawing manager,
// user-interface module, the command front end) work on the modeller. Each
// operation takes plain ids, arrays of ids, flags and strings, opens what it
// needs, checks the classes, calls into the modeller and answers an engine
// status (TsMe::Status): 1000 failure, 1001 no new part, 1008 the object does
// not open or is of another class, 1033 it lies in an unloaded external
// reference. An operation whose work belongs to a part of the modeller not
// built yet answers TsMe::eNotSupported (fw/app/README.md lists them).
// The service object owns the one instance (TsFwService::internalApi); the
// operations below are in the interface's slot order.
#include <tsdb/TsDbObjectId.h>
#include <tsme/TsImInternalApi.h>
#include <tsme/TsMeStatus.h>

#include <cstdint>
#include <string>

class BODY;
class CEQAssistant;
class CWnd;
class InputField;
class TsDbDatabase;
class TsDbExtents;
class TsDbIdMapping;
class TsGeMatrix3d;
class TsImService;

class CWnd;

class TsFwInternalApi : public TsImInternalApi {
public:
    TsFwInternalApi() = default;
    TsFwInternalApi(const TsFwInternalApi&) = delete;
    TsFwInternalApi& operator=(const TsFwInternalApi&) = delete;

    // The modeller's service object ("FormwellServices" of the host's service
    // dictionary), looked up once.
    virtual TsImService* service();
    ~TsFwInternalApi() override = default;

    // The active part. A null database is the host's working database.
    virtual bool hasMutableActivePart(TsDbDatabase* db);
    virtual int activePartPath(TsDbDatabase* db, TsDbObjectIdArray& path);
    virtual int activePartInstancePath(TsDbObjectIdArray& path);
    virtual int clearActivePart(TsDbDatabase* db);
    // Path: the part first, then block references innermost first.
    virtual int setActivePartPath(const TsDbObjectIdArray& path, int flag, int direct);
    virtual int startXrefEdit(TsDbDatabase* db, int flag);
    virtual int endXrefEdit(int flag);

    // Model state and update.
    virtual bool isModelStable(TsDbDatabase* db);
    virtual bool isInTransientUpdateState(TsDbDatabase* db);
    virtual bool isSketchAllowed(const TsDbObjectId& sketch);
    virtual int modelState(TsDbDatabase* db);
    virtual int modelStateForCommands(TsDbDatabase* db);
    virtual int externalizePart(const TsDbObjectId& part);
    virtual int updateParts(const TsDbObjectIdArray& parts, int resetParts);
    virtual int updateModel(int enterUpdateAll, int resetParts, int report, int eraseFailures);
    virtual int updateExternalConstraints(int flag);
    virtual void echoNotAllowedInCurrentState(const char* command);

    // Parts and their occurrences.
    // A feature's part, a feature display's, a part itself, or the part of the
    // sketch a host entity belongs to; a null id and 1000 for anything else.
    virtual int partOfObject(const TsDbObjectId& object, TsDbObjectId& part);
    // How the sketch kinds find the unconsumed sketch holding a host entity
    // (installed when they load; null id for none).
    using SketchOfEntity = TsDbObjectId (*)(const TsDbObjectId& entity);
    static void setSketchOfEntity(SketchOfEntity find);
    virtual int getAllParts(TsDbObjectIdArray& parts, TsDbDatabase* db, int unconsumedOnly, int modelSpaceOnly);
    // Path: the outermost block reference first, the part last.
    virtual void instanceTransform(const TsDbObjectIdArray& path, TsGeMatrix3d& transform);
    virtual int partsInIdMapping(const TsDbIdMapping& mapping, TsDbObjectIdArray& parts);
    virtual int outermostInstanceReference(const TsDbObjectId& part, TsDbObjectId& reference);
    virtual int countModelSpaceParts(TsDbDatabase* db, int firstOnly);
    // The drawing manager's hatch-pattern dialog over the host's hatch settings: 1
    // when the user confirmed it and the settings were written, 0 (nothing changed)
    // otherwise.
    virtual std::uint8_t editHatchSettings(CWnd* parent);
    virtual void unsuppressPartNodes(const TsDbObjectId& part, int includeToolBodies, int withAffected);
    virtual int setSuppressColor(int colour, int flag);
    virtual int getSuppressColor(TsDbDatabase* db);
    virtual bool isEmptyDefaultPart(const TsDbObjectId& part);
    virtual bool isPartMaterialized(const TsDbObjectId& part);

    // Features.
    // The loop objects (`TsFwLoopUiObj`) among the loft's cross-sections: 0, or the
    // status of loftCrossSections.
    virtual int loftLoopCrossSections(const TsDbObjectId& loft, TsDbObjectIdArray& sections);
    // The objects of every cross-section of the loft, in order: 0; 1008 for an
    // object that is no loft.
    virtual int loftCrossSections(const TsDbObjectId& loft, TsDbObjectIdArray& sections);
    // How the lofts give their cross-sections (installed when they load; without,
    // loftCrossSections answers TsMe::eNotSupported).
    using LoftSections = int (*)(const TsDbObjectId& loft, TsDbObjectIdArray& sections);
    static void setLoftSections(LoftSections read);
    virtual int activePartSketchCount();
    virtual int featureExtents(const TsDbObjectId& feature, TsDbExtents& extents);
    virtual int deleteFeature(const TsDbObjectId& feature, int flag);
    virtual int eraseNodes(TsDbDatabase* db, const TsDbObjectIdArray& nodes);
    // A combine's stored tool (blank) instance path, replacing what `path` held;
    // the setters hand the combine the instance the path names (its first entry a
    // part). 1008 for anything but a combine or a path that names no part.
    virtual int toolBodyInstPath(const TsDbObjectId& combine, TsDbObjectIdArray& path);
    virtual int setToolPartInstance(const TsDbObjectId& combine, const TsDbObjectIdArray& path, int flag1, int flag2);
    virtual int blankBodyInstPath(const TsDbObjectId& combine, TsDbObjectIdArray& path);
    virtual int setBasePartInstance(const TsDbObjectId& combine, const TsDbObjectIdArray& path);
    virtual int partTableVersions(const TsDbObjectId& part, TsDbObjectId& table, TsDbObjectIdArray& versions,
                                  TsDbObjectId& active);
    virtual int versionName(const TsDbObjectId& version, std::string& name);
    virtual int globalTableVersions(TsDbObjectId& table, TsDbObjectIdArray& versions, TsDbObjectId& active,
                                    TsDbDatabase* db);

    // Making parts from a host 3D solid (a null id: an empty part).
    virtual int makeNewPartAndComponent(const TsDbObjectId& object, int noCentring, TsDbObjectId& part);
    virtual int makeNewPart(const TsDbObjectId& object, TsDbObjectId& part);
    virtual int makeNewPartOnly(const TsDbObjectId& object, int noCentring, TsDbObjectId& part);
    virtual TsDbObjectIdArray setWorkFeatureVisibility(int visibility, int planes, int points, int axes, int threads);

    // Updates.
    virtual int updateCommand();
    virtual int updateAll();
    virtual int updateTables();
    virtual bool isToolBodyEdited(TsDbDatabase* db);
    virtual std::int16_t editedToolBodyCount(TsDbDatabase* db);
    virtual int updateToolBodies();
    virtual int updateActivePart();

    // Dialogs and prompts.
    // A new equation assistant (the caller runs it modally and deletes it) for the
    // field (its variables and association kinds; the field must not be null), or for
    // the allowed variables (ALLOW_VARS_* bits), opening on the text.
    virtual CEQAssistant* makeEquationAssistant(InputField* field, const char* text, CWnd* window);
    virtual CEQAssistant* makeEquationAssistantFor(unsigned long allowedVariables, const char* text, CWnd* window);
    // The dimension-association prompt: true with the text of the dimension picked
    // (ALLOW_VARS_* and ASSOC_TYPE_* bits; the field validates the value, may be null).
    virtual bool associateToPrompt(unsigned long allowedVariables, unsigned long assocTypes, std::string& text,
                                   InputField* field);
    virtual bool hatchPatternDialog(CWnd* window);

    // Parts, bodies and threads.
    virtual void displayToPart(TsDbObjectId& object);
    virtual void copyPartProperties(const TsDbObjectId& source, const TsDbObjectId& target);
    virtual bool isEditingExternalToolBody();
    virtual int reactivateActivePart(const TsDbObjectId& part);
    virtual int reactivateActivePartInModelSpace(const TsDbObjectId& part);
    virtual void processThreadInterference(BODY* body);
    // How cosmetic threads take their interference out of a body (installed when
    // they load; nothing is done without).
    using ThreadInterference = void (*)(BODY* body);
    static void setThreadInterference(ThreadInterference work);
    virtual bool partHasExternalThreads(const TsDbObjectId& part);
    virtual bool partHasTappedHoles(const TsDbObjectId& part);
    virtual bool activePartBaseName(std::string& name);
    virtual bool isNodeFlagged(const TsDbObjectId& node);
    virtual int setObjectBody(const TsDbObjectId& object, BODY* body);
    virtual int partFeatureCount(const TsDbObjectId& part);

private:
    TsImService* mService = nullptr;
};
