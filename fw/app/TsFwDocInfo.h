#pragma once
// Per-document information of the modeller: caches the application object
// and managers of the document's drawing, owns the document's static data,
// and runs the document's creation (making the drawing's application object
// when it has none), activation and destruction steps.
#include "part/TsFwPart_Props.h"
#include "part/TsFwStaticData.h"

#include <tsme/DbRef.h>
#include <tsme/TsMeDocInfo.h>

#include <memory>

class TsDbDatabase;
class TsFwAppl;
class TsFwDepMgr;
class TsFwHistoryMgr;
class TsFwParamMgr;
class TsMeObject;
class TsFwDocAppReactor;
class TsFwDocImReactor;
class TsFwRevolutionInput;
class TsFwRibInput;
class TsFwBendInput;
class TsFwSweepInput;
class TsFwExtrusionInput;
class TsFwHoleInput;
class kvFilletCommand;
class FwChamferInput;

class TsFwDocInfo : public TsMeDocInfo {
public:
    explicit TsFwDocInfo(const TsMeDoc& doc);
    ~TsFwDocInfo() override;

    // Factory registered with the engine (the id is TsFwDbInfo's).
    static TsMeDocInfo* constructDocInfo(TsMeDoc* doc, unsigned long id);
    // Null for a null document or before load.
    static TsFwDocInfo* getDocInfo(const TsMeDoc& doc);
    static TsFwDocInfo* getDocInfo(const TsMeDoc* doc) { return doc ? getDocInfo(*doc) : nullptr; }

    DbRef<TsFwAppl>& getHostAppl();
    DbRef<TsFwDepMgr>& getHostDepMgr();
    DbRef<TsFwParamMgr>& getHostParamMgr();
    // Forgets the cached references (the drawing's objects were replaced).
    void clearHostRefs();

    TsFwStaticData& staticData() { return mStaticData; }
    // The current document's static data; null when no document is current or loaded.
    static TsFwStaticData* currentStaticData();
    // The document's kernel history manager; null once the document is destroyed.
    TsFwHistoryMgr* getHistoryMgr() const { return mHistoryMgr.get(); }
    // The part properties record, made on first use.
    TsFwPart_Props& part_Props();
    // The last-used options of the revolve command, made on first use.
    TsFwRevolutionInput& revolutionInput();
    // The last-used options of the rib command, made on first use.
    TsFwRibInput& ribInput();
    // The last-used values of the bend command, made on first use.
    TsFwBendInput& bendInput();
    // The last-used options of the sweep command, made on first use.
    TsFwSweepInput& sweepInput();
    // The extrusion options chosen last in this document, made on first use.
    TsFwExtrusionInput& extrusionInput();
    // The settings of the last hole command, made on first use. The record's class
    // lives with the hole (fw/feature/hole), which defines this member.
    TsFwHoleInput& holeinput();
    // The fillet command's input and the last chamfer input used, made on first
    // use; their classes live with the fillet (fw/feature/localmod), which
    // defines these members.
    kvFilletCommand& filletInput();
    FwChamferInput& lastChamferInput();
    const TsDbObjectId& menuState() const { return mMenuState; }
    const DbRef<TsMeObject>& getCompFeat() const { return mCompFeat; }
    void setCompFeat(const DbRef<TsMeObject>& feat) { mCompFeat = feat; }

    // True when the drawing was last saved by a release older than 4.0.0.20.
    bool hasLegacyData(TsDbDatabase* db) override;

    // Document steps (driven by the module's document-manager reactor).
    void onCreate(bool reinitialise);
    void onActivate();
    void onDestroy();

private:
    // The drawing's menu state (a new one when it has none), registered with
    // the menu-state manager.
    void makeMenuState(TsDbDatabase* db);
    // The document's application reactors, attached through the service.
    void attachReactors();
    void detachReactors();

    DbRef<TsFwAppl> mHostAppl;
    DbRef<TsFwDepMgr> mHostDepMgr;
    DbRef<TsFwParamMgr> mHostParamMgr;
    DbRef<TsMeObject> mCompFeat;
    std::unique_ptr<TsFwHistoryMgr> mHistoryMgr;
    TsFwStaticData mStaticData;
    TsDbObjectId mMenuState;
    std::unique_ptr<TsFwDocAppReactor> mPartCountReactor;
    std::unique_ptr<TsFwDocImReactor> mMenuStateReactor;
    std::unique_ptr<TsFwPart_Props> mPartProps;
    std::unique_ptr<TsFwRevolutionInput> mRevolutionInput;
    std::unique_ptr<TsFwRibInput> mRibInput;
    std::unique_ptr<TsFwBendInput> mBendInput;
    std::unique_ptr<TsFwSweepInput> mSweepInput;
    std::unique_ptr<TsFwExtrusionInput> mExtrusionInput;
    // Deleted through the function its maker gives: the core does not see the class.
    using HoleInputPtr = std::unique_ptr<TsFwHoleInput, void (*)(TsFwHoleInput*)>;
    HoleInputPtr mHoleInput{nullptr, nullptr};
    using FilletInputPtr = std::unique_ptr<kvFilletCommand, void (*)(kvFilletCommand*)>;
    FilletInputPtr mFilletInput{nullptr, nullptr};
    using ChamferInputPtr = std::unique_ptr<FwChamferInput, void (*)(FwChamferInput*)>;
    ChamferInputPtr mChamferInput{nullptr, nullptr};
};
