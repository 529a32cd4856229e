#pragma once
// The drawing's hole-note templates: named template texts, the first six the
// standard ones (drilled, counterbore and countersink, each blind and through),
// reset to the current language on every restore. A note refers to its
// template by index, so a removed template keeps its slot (name and text
// empty). The repository is the named-object entry "FW_HOLENOTE_REPOSITORY"
// holding a FwHoleNoteTemplateMgrName that refers to the manager (older
// drawings hold the manager itself there).
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"

#include <tsdb/TsDbObject.h>
#include <tsme/TsMeObject.h>

#include <string>
#include <vector>

class TsDbDatabase;

class FwHoleNoteTemplateMgr : public TsMeObject {
public:
    FW_DECLARE_DATABASE_MEMBERS(FwHoleNoteTemplateMgr);

    static constexpr const char* kEditedPrefix = "KV_EDITED_";
    static constexpr int kStandardCount = 6;
    // More templates than this in a record is damage.
    static constexpr std::uint32_t kMaxTemplates = 10000;

    FwHoleNoteTemplateMgr();
    ~FwHoleNoteTemplateMgr() override;

    Fw::Status getTemplateText(int index, std::string& text) const;
    bool hasTemplate(const std::string& name) const;
    bool isStandardTemplate(const std::string& name) const;
    bool isEditedName(const std::string& name) const { return isEditedTemplateName(name) != 0; }
    bool isEditedTemplate(int index) const;
    // 1 when the name begins with the edited prefix, byte by byte.
    static int isEditedTemplateName(const std::string& name);
    // 5000 when the name is not found, is a standard one, or a note uses it.
    Fw::Status removeTemplate(const std::string& name);
    void setDefaults();
    // The hole notes of every drawing view of the manager's drawing.
    void collectHoleNotes();
    int findTemplate(const std::string& name, bool inOldNames) const;
    Fw::Status getTemplateName(int index, std::string& name) const;
    // Notes whose template index is `index` (0 for -1).
    int countUsers(int index);
    // Adds (or replaces the text of) a template; answers its index, -1 for an empty
    // name or one longer than a template may be.
    int addTemplate(const std::string& name, const std::string& text);
    // Writes the text of an existing template (records undo); 5000 for an index out of range.
    Fw::Status setTemplateText(int index, const std::string& text);

    int numTemplates() const { return static_cast<int>(mNames.size()); }
    const std::vector<std::string>& names() const { return mNames; }
    const std::vector<TsDbObjectId>& notes() const { return mNotes; }

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // Resets the standard templates; older drawings queue the migration of their own
    // templates, newer ones drop a repository no note uses.
    void postRestore() override;

    // Names of the standard templates by hole kind (1 to 3) and termination (0
    // blind, 2 through); empty for the others (to-face holes have no template).
    static std::string standardName(int holeKind, int termination);

private:
    std::vector<std::string> mNames, mTexts;
    std::int32_t mNotesCollected = 0;
    std::vector<std::string> mOldNames;
    std::vector<TsDbObjectId> mNotes, mUsers;
};

class FwHoleNoteTemplateMgrName : public TsDbObject {
public:
    FW_DECLARE_DATABASE_MEMBERS(FwHoleNoteTemplateMgrName);

    FwHoleNoteTemplateMgrName() = default;
    explicit FwHoleNoteTemplateMgrName(const TsDbObjectId& mgr) : mMgr(mgr) {}
    ~FwHoleNoteTemplateMgrName() override;

    const TsDbObjectId& manager() const { return mMgr; }
    void setManager(const TsDbObjectId& mgr);

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    TsDbObjectId mMgr;
};

namespace FwHoleNote {

constexpr const char* kRepositoryKey = "FW_HOLENOTE_REPOSITORY";

// The id of the drawing's manager: through the name object, or the entry itself in
// the older layout. Null, with message 200/32 printed when `quiet` is false, when the
// drawing has none.
TsDbObjectId findTemplateMgr(TsDbDatabase* db, bool quiet = false);
// The manager, made with its name object on first use.
TsDbObjectId findOrCreateTemplateMgr(TsDbDatabase* db);
// The older layout (the manager itself under the key) becomes the current one: a name
// object under the key owning the manager. eOk also when there is nothing to convert;
// on failure the entry is left as it was.
Fw::Status convertOlderRepository(TsDbDatabase* db);
// Drops the repository when no hole note is left (0), else 5000.
Fw::Status removeHoleNoteRepository(TsDbDatabase* db);

} // namespace FwHoleNote
