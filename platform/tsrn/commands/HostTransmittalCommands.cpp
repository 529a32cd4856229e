// PACK: the current drawing, the drawings it references and the files the
// reactors name as its dependents, copied into one folder with a report.
#include "src/HostCommon.h"

#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEditorReactor.h>
#include <tsrn/TsRnHost.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnTransmittal.h>
#include <tsrn/TsRnXrefs.h>

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace HostCmd {
namespace {

void cmdPack()
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    // A null file name is turned into an empty one, so both are refused below.
    const std::string drawingPath = db->filename() != nullptr ? db->filename() : "";
    if (drawingPath.empty()) {
        fail("the drawing has no file yet: save it first");
        return;
    }
    char buf[4096] = {};
    // Cancelling and an empty answer end the same way.
    if (tsedGetStringB(1, "Folder to pack into: ", buf, sizeof buf) != TSRT_NORM || buf[0] == '\0') {
        fail("no folder given");
        return;
    }
    // Lives only for this command; the reactors receive its address between the begin and end
    // notices.
    TsRnTransmittal operation(buf);
    TsEditor& editor = TsEditor::instance();
    editor.notify([&](TsEditorReactor* r) { r->beginTransmittal(&operation); });
    ITransmittalFile* drawing = nullptr;
    // A failure is only remembered here, so that reactors told of the beginning are still told of
    // the end.
    bool ok = operation.add(drawingPath, TsRnTransmittal::kDrawing, nullptr, &drawing) == 0;
    // Referenced drawings, their paths taken from the drawing's folder when relative.
    const fs::path folder = fs::path(drawingPath).parent_path();
    TsRnXrefs::forEachReferenceBlock(db, TsDb::kForRead, [&](TsDbBlockTableRecord* btr) {
        fs::path p = btr->pathName();
        // In /jobs/a/plan.dwg, a reference to parts/bolt.dwg is looked up as
        // /jobs/a/parts/bolt.dwg.
        if (p.is_relative())
            p = folder / p;
        // A result above 1 is reported and packing goes on; only the main drawing's failure stops
        // it.
        if (operation.add(p.string(), TsRnTransmittal::kReferencedDrawing, drawing) > 1)
            TsRnOutput::instance().write("Reference " + p.string() + " left out.\n");
    });
    // Must come before write, so that what the reactors do to the operation on this notice is
    // already in place.
    editor.notify([&](TsEditorReactor* r) { r->endTransmittal(&operation); });
    std::string why;
    // When the drawing failed, write is not run and why is still empty, hence the separate
    // message.
    if (!ok || !operation.write(why)) {
        fail(ok ? why : "cannot read " + drawingPath);
        return;
    }
    TsRnOutput::instance().write(operation.report());
    TsRnOutput::instance().write(std::to_string(operation.fileCount()) + " files packed into " + buf + ".\n");
}

} // namespace

void registerTransmittalCommands()
{
    tsedRegCmds()->addCommand(TSRN_HOST_COMMAND_GROUP, "PACK", "PACK", TsRx::kNoUndoMarker, cmdPack);
}

} // namespace HostCmd
