/*
 * Moves the hole-note templates a drawing carries itself into the note standard of its drafting
 * standard. A request is queued with the drawing and counted; when the command ends, the queued
 * step finds the template manager, either directly under the repository key or through its name
 * object, and walks its templates past the standard ones. Each text it takes is rewritten as a
 * formula and added once per hole kind that its value codes allow. The drawing's own templates are
 * not altered by this, so they stay where they are.
 */
#include "FwHoleNoteMigration.h"

#include "FwHoleNoteFragment.h"
#include "FwHoleNoteTemplateMgr.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsme/DbRef.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeQueues.h>
#include <tsme/TsMeRegistry.h>
#include <tsmsymbb/KlvxNoteStd.h>
#include <tsrn/TsUtil.h>

#include <algorithm>

namespace FwHoleNote {

namespace {

int gQueued = 0;

bool contains(const std::string& text, const char* code) { return text.find(code) != std::string::npos; }

} // namespace

bool migrationWanted()
{
    // A value that reads as anything but 1, such as 0 or 2, turns the migration off.
    int value = 1;
    // An absent value (or one that does not read) asks for the migration, as 1 does.
    if (!TsMeRegistry::config("Annotations").get("MigrateHolenoteTemplates", value))
        return true;
    return value == 1;
}

// The count goes up here and down again just before the step runs. The step holds the bare
// pointer, so the drawing has to exist until the queue has run. Queuing a drawing twice runs its
// step twice.
void queueTemplateMigration(TsDbDatabase* db)
{
    if (db == nullptr)
        return;
    ++gQueued;
    processAtEndOfCommand([db] {
        --gQueued;
        onMigrateHoleNoteTemplates(db);
    });
}

int queuedMigrations() { return gQueued; }

int runQueuedMigrations() { return tsmeRunEndOfCommandQueue(); }

// Only the counterbore depth and countersink angle codes decide. "{%%c %%KVDIA THRU}" has neither
// and goes to kinds 1, 2 and 3; a text with %%KVCBDEP goes to kind 2 alone, one with %%KVCSANG to
// kind 3 alone, and one with both to none.
bool migratesForKind(const std::string& text, int holeKind)
{
    switch (holeKind) {
    case 1:
        return !contains(text, "%%KVCBDEP") && !contains(text, "%%KVCSANG");
    case 2:
        return !contains(text, "%%KVCSANG");
    case 3:
        return !contains(text, "%%KVCBDEP");
    default:
        return false;
    }
}

std::string buildHoleNoteDimstyleText(const std::string& templateText, const std::string& styleName)
{
    ParseDefaults d;
    d.dimFormat = !styleName.empty();
    std::vector<FwHoleNoteFragment> frags;
    // A text over the length limit gives an empty result, which the migration takes as nothing to
    // add; after another parse failure the text is passed on as it stands.
    if (parseTemplate(templateText, d, frags) != Fw::eOk)
        return templateText.size() > kMaxTemplateLength ? std::string() : templateText;
    std::string out;
    bool variables = false;
    for (const FwHoleNoteFragment& f : frags) {
        switch (f.kind) {
        case FwHoleNoteFragment::kLiteral:
            out += f.text;
            break;
        case FwHoleNoteFragment::kDegree:
            out += f.name;
            break;
        case FwHoleNoteFragment::kExpression:
            out += "<" + f.name + ">";
            variables = true;
            break;
        default:
            if (f.kind < FwHoleNoteFragment::kDepth || f.kind > FwHoleNoteFragment::kTapDepth)
                break;
            variables = true;
            // With a style name S, a value that asks for dimension format becomes
            // <DIMSTYLELIN(name,"S")>, or DIMSTYLEANG for the countersink angle. The migration
            // passes no style, so there each value is the plain <name>.
            if (f.dimFormat != 0 && !styleName.empty())
                out +=
                    std::string(f.kind == FwHoleNoteFragment::kCountersinkAngle ? "<DIMSTYLEANG(" : "<DIMSTYLELIN(") +
                    f.name + ",\"" + styleName + "\")>";
            else
                out += "<" + f.name + ">";
            break;
        }
    }
    // The leading "=" marks a formula, so a text of literals and degree signs alone goes out
    // without it.
    return variables ? "=" + out : out;
}

Fw::Status migrateHoleNoteTemplates(FwHoleNoteTemplateMgr* mgr)
{
    if (mgr == nullptr)
        return Fw::eGenericError;
    TsmStdMgr* stdMgr = getTsmStdMgr();
    if (stdMgr == nullptr)
        return Fw::eGenericError;
    TsmStandard* standard = stdMgr->getStandard(mgr->database());
    if (standard == nullptr)
        return Fw::eGenericError;
    KlvxNoteStd* notes = standard->getCurrentSymbolStd("KlvxNoteStd");
    if (notes == nullptr)
        return Fw::eGenericError;
    // Freed slots have an empty name and are passed over, as are templates with an edited name.
    for (int i = FwHoleNoteTemplateMgr::kStandardCount; i < mgr->numTemplates(); ++i) {
        std::string name, text;
        mgr->getTemplateName(i, name);
        if (name.empty() || mgr->isEditedName(name) || mgr->getTemplateText(i, text) != Fw::eOk)
            continue;
        std::string converted;
        bool convertedMade = false;
        for (int kind = 1; kind <= 3; ++kind) {
            if (!migratesForKind(text, kind))
                continue;
            // The formula does not depend on the kind, so it is built once, at the first kind that
            // fits.
            if (!convertedMade) {
                converted = buildHoleNoteDimstyleText(text, std::string());
                convertedMade = true;
            }
            if (converted.empty())
                break;
            notes->addTemplate({kind}, name, converted, true);
        }
    }
    return Fw::eOk;
}

} // namespace FwHoleNote

FwHoleNoteTemplateMgrName* castToTemplateMgrName(TsDbObject* object)
{
    return object == nullptr ? nullptr : FwHoleNoteTemplateMgrName::cast(object);
}

int onMigrateHoleNoteTemplates(TsDbDatabase* db)
{
    TsDbObjectId entry;
    if (db == nullptr || DbUtil::findNamedObject(db, FwHoleNote::kRepositoryKey, entry) != Tsrn::eOk || entry.isNull())
        return 0;
    DbRef<TsDbObject> object(entry, TsDb::kForWrite);
    if (!object.isOpen())
        return 0;
    TsDbObjectId mgrId;
    if (FwHoleNoteTemplateMgr::cast(object.get()) != nullptr)
        mgrId = entry;
    else if (FwHoleNoteTemplateMgrName* name = castToTemplateMgrName(object.get()))
        mgrId = name->manager();
    else
        return 0;
    Fw::Status st = Fw::eGenericError;
    // The manager is already open for write through `object` here, so it is used as it is and not
    // opened again.
    if (mgrId == entry) {
        st = FwHoleNote::migrateHoleNoteTemplates(FwHoleNoteTemplateMgr::cast(object.get()));
    } else {
        // The name object is let go before its manager is opened. If that open fails, `st` still
        // holds the error set above and the message is printed.
        object.release();
        DbRef<FwHoleNoteTemplateMgr> mgr(mgrId, TsDb::kForWrite);
        if (mgr.isOpen())
            st = FwHoleNote::migrateHoleNoteTemplates(mgr.get());
    }
    // The callback answers 0 whatever happened; the person is told when it failed.
    if (st != Fw::eOk)
        tsutPrintf("\nThe drawing's own hole-note templates could not be moved to its note standard "
                   "(no drafting standard); they stay in the drawing.");
    return 0;
}
