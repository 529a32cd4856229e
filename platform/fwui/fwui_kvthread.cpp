/*
 * Puts a standard thread on a picked cylindrical or conical face, and lets an existing thread's
 * offset and length be changed at the command line. The command turns away unsuitable faces with a
 * reason, takes a size from the thread tables, then asks for the offset and length. The answers
 * gather in one KlvxExternalThreadTraits, from which the feature is made. The order matters:
 * whether the thread is external is read from the face before the size is asked, because the table
 * lookup depends on it.
 */
#include "fwui_kvthread.h"
#include "fwui_input.h"

#include "app/FwCommandBracket.h"
#include "app/FwCommandHandlers.h"
#include "feature/hole/CIStdThreadCmd.h"
#include "feature/hole/FwHoleFaceQueries.h"
#include "feature/hole/KlvxExternalThreadFeat.h"
#include "feature/hole/KlvxExternalThreadTraits.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <tsdb/TsDbDatabase.h>
#include <qit/MPreciseDbl.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <strings.h>

namespace {
constexpr const char* kCommand = "KVTHREAD";
constexpr double kMaxLength = 1e6;

using StdThreads = Klvx::StandardThreads::Standards;
using Klvx::StandardThreads::NomSize;
using Klvx::StandardThreads::Standard;

// Gives 0 when the part cannot be opened or has no body. The part is opened by its id for this
// call alone, so the count can be taken both before and after the thread is made.
int faceCount(const DbRef<TsFwPart>& part)
{
    DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
    ENTITY_LIST faces;
    if (p.isOpen() && p->getBody() != nullptr)
        api_get_faces(p->getBody(), faces);
    return faces.count();
}

// Why a face takes no thread; empty when it does.
std::string refusal(const FACE* face)
{
    // Must come first: the tests below read the surface's equation through this pointer.
    if (face->geometry() == nullptr)
        return "the face has no surface";
    const int type = face->geometry()->equation().type();
    if (type == plane_type)
        return "the face is planar: pick a cylindrical or conical face";
    // Cylinders pass here as well, since the kernel treats a cylinder as a cone whose sides do not
    // converge.
    if (type != cone_type)
        return "the face is neither cylindrical nor conical";
    if (!KlvxExternalThreadFeat::canBeThreaded(face, true))
        return "the face belongs to a hole, a fillet or a thread already";
    const EDGE* low = nullptr;
    const EDGE* high = nullptr;
    if (FwHole::getCylinderEnds(face, low, high) < 1)
        return "the face has no circular end to start the thread at";
    return "";
}

// Compares without regard to case, so "m10" finds "M10". If an id occurs twice, the first entry
// wins. The pointer refers to an entry of the standard itself, and null means no match.
const NomSize* findSize(const Standard& standard, bool external, const std::string& id)
{
    const auto type = external ? Standard::kExternal : Standard::kInternal;
    for (auto it = standard.begin(type); it != standard.end(type); ++it)
        if (strcasecmp(it->id().c_str(), id.c_str()) == 0)
            return &*it;
    return nullptr;
}

// The standard and nominal size asked; the sizes filled in the drawing's units. False on cancel.
bool askSize(KlvxExternalThreadTraits& traits, bool metricDrawing)
{
    CIStdThreadCmd::loadStandards(false);
    const char* dflt = metricDrawing ? "Metric" : "Inch";
    const std::string which = fwui::askKeyword(
        ("\nThread standard [Inch/Metric] <" + std::string(dflt) + ">: ").c_str(), "Inch Metric", dflt);
    if (which.empty())
        return false;
    const bool metric = strcasecmp(which.c_str(), "Metric") == 0;
    const Standard* standard = CIStdThreadCmd::findStandard(metric ? StdThreads::kMetric : StdThreads::kEnglish);
    if (standard == nullptr) {
        tsutPrintf("\nThe thread tables hold no %s standard.", metric ? "metric" : "inch");
        return false;
    }
    // The caller must have set threadType by now: 1 searches the external sizes, another value the
    // internal ones.
    const bool external = traits.threadType == 1;
    const std::string offered = metric ? "M10" : "1/2";
    // An unknown size asks again with the same offer; the loop is left on cancel, on an input
    // error or with a size found.
    for (;;) {
        char text[133] = {};
        const std::string prompt = "\nNominal size <" + offered + ">: ";
        const int rc = tsedGetString(0, prompt.c_str(), text);
        if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
            return false;
        const std::string id = rc == TSRT_NONE || text[0] == '\0' ? offered : std::string(text);
        const NomSize* size = findSize(*standard, external, id);
        if (size == nullptr) {
            tsutPrintf("\nNo size \"%s\" in the table \"%s\".", id.c_str(), standard->name().c_str());
            continue;
        }
        // Converts diameters from the table's unit to the drawing's: 10 mm becomes about 0.3937 in
        // an inch drawing, 0.5 inch becomes 12.7 in a metric one. The pitch is not scaled; it
        // stays in the table's unit, which traits.units records.
        const double k = size->units() == NomSize::kMillimetre && !metricDrawing ? 1 / 25.4
                         : size->units() == NomSize::kInch && metricDrawing      ? 25.4
                                                                                 : 1.0;
        traits.threadStandard = standard->name();
        traits.nominalSize = size->id();
        traits.majorDiameter = TsFwParam::printNumber(size->majorDia() * k);
        traits.minorDiameter = TsFwParam::printNumber(size->minorDia() * k);
        traits.fitClass = size->fitclass();
        char buf[64];
        if (size->units() == NomSize::kInch) {
            // The tables give inch pitches as threads per inch, as the thread keeps them.
            traits.units = 0;
            // Rounds to the nearest whole count, so a stored 12.9999 becomes 13 and the integer
            // cast below does not cut it to 12.
            traits.pitch = size->pitch() > 0 ? std::floor(size->pitch() + 0.5) : 0.0;
            std::snprintf(buf, sizeof buf, "%d %s", static_cast<int>(traits.pitch), size->series().c_str());
        } else {
            traits.units = 1;
            traits.pitch = size->pitch();
            std::snprintf(buf, sizeof buf, "%g", size->pitch());
        }
        traits.pitchSeries = buf;
        tsutPrintf("\nThread %s %s: major diameter %s, minor diameter %s, pitch %s.", size->id().c_str(),
                   size->callout().c_str(), traits.majorDiameter.c_str(), traits.minorDiameter.c_str(), buf);
        return true;
    }
}

void cmdKvThread()
{
    const DbRef<TsFwPart> part = fwui::beginOnActivePart(kCommand);
    if (part.isNull())
        return;
    auto fail = [](const std::string& why) { fwui::endRefused(kCommand, why); };
    auto cancel = [] { fwui::endCancelled(kCommand); };
    if (!fwui::partHasBody(part))
        return fail("the part has no solid to thread");
    FACE* face = nullptr;
    // An empty string means a face was picked; the text "cancelled" is told apart from real
    // reasons so that giving up is not reported as a refusal.
    if (const std::string why = fwui::pickPartFace(part, "cylindrical or conical", face); !why.empty())
        return why == "cancelled" ? cancel() : fail(why);
    if (const std::string why = refusal(face); !why.empty())
        return fail(why);
    const EDGE* low = nullptr;
    const EDGE* high = nullptr;
    // The result needs no check here, because refusal() has already turned away a face with no
    // circular end.
    FwHole::getCylinderEnds(face, low, high);
    const double faceLength = FwHole::getCylinderLength(face);

    KlvxExternalThreadTraits traits{DbRef__TsFwPart(part.id())};
    // A face whose normal points away from the axis is a shaft's.
    traits.threadType = FwHole::isOutwardConicalFace(face) ? 1 : 0;
    traits.edge0 = const_cast<EDGE*>(low);
    traits.edge1 = const_cast<EDGE*>(high);
    // The units come from the drawing that holds the part, so the diameters in the traits match
    // its geometry.
    if (!askSize(traits, KlvxExternalThreadFeat::metricDrawing(part.id().database())))
        return cancel();
    double offset = 0;
    if (!fwui::askNumber("\nOffset from the start of the face <0>: ", 0, kMaxLength, 1.0, "", 0.0, offset))
        return cancel();
    // On a face 20 long, an offset of 20 is refused and 19.5 is accepted. A face length of 0 or
    // less gives nothing to compare with, so the test is skipped.
    if (faceLength > 0 && offset >= faceLength)
        return fail("the offset reaches the end of the face (" + TsFwParam::printNumber(faceLength) + " long)");
    double length = 0;
    if (!fwui::askNumber("\nThread length (0: to the end of the face) <0>: ", 0, kMaxLength, 1.0, "", 0.0, length))
        return cancel();
    traits.offset = TsFwParam::printNumber(offset);
    traits.threadLength = TsFwParam::printNumber(length);
    // Zero stands for the whole rest of the face, so the flag has to be set along with the length
    // text.
    traits.threadAll = length == 0;

    const int facesBefore = faceCount(part);
    DbRef<KlvxExternalThreadFeat> made;
    const Fw::Status st = KlvxExternalThreadFeat::make(traits, made);
    if (st != Fw::eOk || made.isNull()) {
        if (!updateAllOrUndoCommand()) {
            fwui::tellRefused(kCommand, "the thread could not be computed; nothing is made");
            return;
        }
    }
    FwCommandBracket::end();
    // The length is read back from the feature, not from the answer typed, because a typed 0 says
    // nothing about how long the thread came out.
    DbRef<KlvxExternalThreadFeat> t(made.id(), TsDb::kForRead);
    if (t.isOpen())
        tsutPrintf("\nThread made: %s %s, length %s%s; faces %d -> %d.", traits.nominalSize.c_str(),
                   t->isExternal() ? "external" : "internal", TsFwParam::printNumber(t->getThreadLength()).c_str(),
                   t->threadFull() ? " (the whole face)" : "", facesBefore, faceCount(part));
}
} // namespace

// Works on a local copy of the traits and writes it back only after both answers are in, so a
// cancel at the second prompt leaves the thread as it was. An object that is not such a thread
// gives 5000.
int editExternalThreadAtCommandLine(const TsDbObjectId& thread, TsFwFeatureId&)
{
    TsMeWriteAccess access(thread);  // the caller may hold the thread open
    auto* t = KlvxExternalThreadFeat::cast(access.object());
    if (t == nullptr)
        return 5000;
    KlvxExternalThreadTraits traits;
    if (const Fw::Status st = t->getTraits(traits); st != Fw::eOk)
        return st;
    const auto ask = [](const std::string& what, std::string& text) {
        double now = 0;
        // The traits keep lengths as text, so the number to offer is parsed from it: "12.5" is
        // offered as 12.5.
        MPreciseDbl offered(text);
        now = offered.isNumber() ? offered.value() : 0.0;
        const std::string prompt = "\n" + what + " <" + text + ">: ";
        double value = now;
        if (!fwui::askNumber(prompt.c_str(), 0, kMaxLength, 1.0, "", now, value))
            return false;
        text = TsFwParam::printNumber(value);
        return true;
    };
    if (!ask("Offset from the start of the face", traits.offset) ||
        !ask("Thread length (0: to the end of the face)", traits.threadLength))
        return 5014;
    return t->applyTraits(traits, false);
}

void registerKvThread(TsEdCommandStack* stack, const char* group)
{
    // The group passed in matters: unloading the module removes its commands by that group name.
    stack->addCommand(group, "KVTHREAD", "KVTHREAD", TsRx::kModal, &cmdKvThread);
}
