// "KVDEBUGPROFILE": a kernel dump of a picked profile's wire and a print of its
// constraint graph on the command line, and the solver's transmit file of the
// sketch. The dumps go through private temporary files, never a fixed name in
// the current folder.
#include "app/FwCommandBracket.h"
#include "app/FwCommandHandlers.h"
#include "app/FwDebugFile.h"
#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "part/TsFwPart.h"
#include "profile/FwProfileChooser.h"
#include "profile/TsFwProfile2d.h"
#include "sketch/TsFwConstraintGroup.h"

#include <dcm/dimension_system.h>
#include <gkr/api.h>
#include <tsrn/TsUtil.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// A sketch of interest of the active part: the only one, or the one picked.
Fw::Status pickProfile(DbRef<TsFwProfile2d>& profile)
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
    const TsDbObjectId part =
        appl.open(TsDb::kForRead) == Tsrn::eOk ? appl->activePart().id() : TsDbObjectId();
    appl.release();
    if (part.isNull())
        return Fw::eGenericError;
    TsDbObjectId chosen;
    const std::string prompt = messageOrDefault("\nSelect profile to debug: ", 115, 31);
    const Fw::Status st = FwProfile::chooseProfile(DbRef<TsFwPart>(part), chosen, prompt.c_str());
    // A sketched work point is a sketch of interest but has no wire to dump.
    if (st != Fw::eOk || TsFwProfile2d::cast(tsmePeekObject(chosen)) == nullptr)
        return st != Fw::eOk ? st : Fw::eGenericError;
    profile = DbRef<TsFwProfile2d>(chosen);
    return Fw::eOk;
}

// A new empty file of ours in the temporary folder; its name, empty on failure.
std::string privateTempFile(const char* stem, const char* suffix)
{
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec)
        return std::string();
    std::string name = (dir / (std::string(stem) + "-XXXXXX" + suffix)).string();
    const int fd = mkstemps(name.data(), static_cast<int>(std::string(suffix).size()));
    if (fd < 0)
        return std::string();
    close(fd);
    return name;
}

void onDebugProfile()
{
    if (!FwCommandBracket::begin())
        return;
    DbRef<TsFwProfile2d> profile;
    if (pickProfile(profile) != Fw::eOk || profile.open(TsDb::kForWrite) != Tsrn::eOk) {
        FwCommandBracket::abort();
        return;
    }
    BODY* wire = nullptr;
    if (profile->getWire(wire, 1, nullptr, -1) != Fw::eOk || wire == nullptr) {
        profile.release();
        FwCommandBracket::abort();
        return;
    }
    if (FILE* fp = std::tmpfile()) {
        debug_entity(wire, fp);
        std::rewind(fp);
        printTextStream(fp);
        std::fclose(fp);
    }
    api_del_entity(wire);
    const TsDbObjectId groupId = profile->refConstraintGroup().id();
    profile.release();
    DbRef<TsFwConstraintGroup> group(groupId, TsDb::kForWrite);
    if (group.isOpen()) {
        group->printDTFile(nullptr, nullptr);
        dimension_system* solver = group->getDimensionSystem();
        const std::string xmit = solver != nullptr ? privateTempFile("dcmdebug", ".xmt") : std::string();
        if (!xmit.empty() && solver->DCM_debug_xmit(xmit.c_str(), 10) != 0)
            tsutPrintf("\nSolver transmit file: %s", xmit.c_str());
        else if (!xmit.empty())
            std::remove(xmit.c_str());
    }
    FwCommandBracket::end();
}

const bool gInstalled = (setDebugProfileHandler(&onDebugProfile), true);

} // namespace
