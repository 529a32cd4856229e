/*
 * Turns statuses into message texts and keeps the last kernel outcome that some of those texts
 * quote. getErrorMessage treats three statuses specially, looks the others up in a fixed table and
 * ends with a general text. The outcome lives in the current document's static data, or in one
 * shared static object when there is none. An outcome has to be registered before the text of 5001
 * or 5145 is asked for, because the kernel's words are fetched at the moment of the call and not
 * kept with the status.
 */
#include "TsFwErrorMgr.h"


#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "app/msgfile/MessageFile.h"

#include <gkr/outcome.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>

#include <string>

namespace {

// Goes with each index that message() looks up; an index means nothing without it.
constexpr int kMessageModule = 78;

// Links a status to its place in the message module. The index can't be computed from the status:
// 5002 has index 5, 5055 has 54 and 5106 has 72, and the four statuses 5017 to 5020 share index
// 20. A new status therefore needs its own row.
struct MessageRow {
    // The search key; each value stands in one row only, since the search stops at the first
    // match.
    std::int32_t status;
    int index;
    // Default text, handed to the lookup together with the index.
    const char* text;
};

// clang-format off
const MessageRow kMessages[] = {
    {0, 1, "No error."},
    {5000, 2, "Generic error."},
    {5002, 5, "Failed to update model."},
    {5003, 6, "Parameter already exists."},
    {5004, 7, "Failed to evaluate expression."},
    {5005, 8, "Illegal expression."},
    {5006, 9, "Parameter not found."},
    {5007, 10, "Cyclic dependency."},
    {5008, 11, "Invalid workplane."},
    {5009, 12, "Invalid workaxis."},
    {5010, 13, "Invalid workpoint."},
    {5011, 14, "Invalid face."},
    {5012, 15, "Invalid surface."},
    {5013, 16, "Invalid vertex."},
    {5014, 17, "Cancelled."},
    {5015, 18, "Indirect resolution required."},
    {5016, 19, "Non-deterministic dependency."},
    {5017, 20, "Dependency resolution failure."},
    {5018, 20, "Dependency resolution failure."},
    {5019, 20, "Dependency resolution failure."},
    {5020, 20, "Dependency resolution failure."},
    {5021, 21, "No input."},
    {5022, 22, "Non-planar axes."},
    {5023, 23, "Point on line."},
    {5024, 24, "Not implemented yet."},
    {5025, 25, "Coincident."},
    {5026, 26, "No intersection."},
    {5027, 27, "Axis and plane non-parallel."},
    {5028, 28, "Invalid angle."},
    {5029, 29, "Non distinct vertices."},
    {5030, 30, "Collinear vertices."},
    {5031, 31, "Invalid offset."},
    {5032, 32, "Bad input value."},
    {5033, 33, "No active part."},
    {5034, 34, "Sketch not found."},
    {5035, 35, "Invalid sketch item."},
    {5036, 36, "Over constrained sketch."},
    {5037, 37, "Under constrained sketch."},
    {5038, 38, "Inconsistent sketch."},
    {5039, 39, "Bad order for explicit constraint."},
    {5040, 40, "Tarnovel module is not resident."},
    {5041, 41, "Multiple faces found."},
    {5042, 42, "Wrong item type."},
    {5043, 43, "Item is not in sketch."},
    {5044, 44, "Part is not active."},
    {5045, 45, "Edge not picked."},
    {5046, 46, "Work feature not picked."},
    {5047, 47, "Part partially converted."},
    {5048, 48, "Failed to convert R1 data."},
    {5049, 49, "Bad feature for edit sketch."},
    {5050, 50, "Invalid state of the model."},
    {5051, 51, "Parts are not independent."},
    {5052, 52, "Sketch is being edited."},
    {5053, 53, "No surfcut intersection."},
    {5055, 54, "Invalid parameter name."},
    {5056, 55, "Work points found on frozen layers."},
    {5057, 56, "Work axes found on frozen layers."},
    {5058, 57, "Work planes found on frozen layers."},
    {5059, 58, "The plane of the reference hole must be parallel to the sketch plane for the hole."},
    {5060, 59, "Cannot find linetype."},
    {5061, 60, "Cannot load linetype."},
    {5062, 61, "Cannot find or create layer."},
    {5065, 63, "The path must start in the plane of the profile"},
    {5066, 64, "The plane of the profile and the plane of the path cannot coincide"},
    {5067, 65, "The path or profile is self-intersecting"},
    {5071, 66, "Distance - angle chamfer does not work for the selected edge"},
    {5072, 67, "Invalid tool body."},
    {5073, 68, "No tool body intersection."},
    {5074, 69, "Intersection with tool body is not closed"},
    {5079, 70, "Predecessors failed to compute."},
    {5104, 74, "Lofted body has inconsistent edges"},
    {5105, 75, "No common loop found"},
    {5106, 72, "Geometry of a path segment invalid for the profile parallel sweep"},
    {5107, 73, "A path segment realive to its previous segment is invalid for parallel sweep"},
    {5108, 71, "Closed path not allowed for parallel sweep"},
    {5109, 76, "Invalid Loft Body"},
    {5120, 77, "This feature would caused the part to vanish (no volume).\nThe operation failed for this reason."},
    {5122, 89, "Path is not tangent continuous."},
    {5124, 90, "Insufficient data to define path."},
    {5125, 78, "Profile loops may be nested more than 1 level."},
    {5126, 79, "Profile loops may be touching or intersecting."},
    {5127, 80, "There is a generic problem with the profile loop configuration."},
    {5128, 81, "Toolbody self-itesects."},
    {5129, 82, "Toolbody failed to close properly"},
    {5130, 83, "Unable to tag tool body"},
    {5131, 84, "Multiple closed loops detected - certain termination types cannot be used with multiple loops (To-Face/Plane, From-To)."},
    {5132, 85, "Multiple closed loops detected - a profile used by a loft feature cannot have multiple loops."},
    {5133, 86, "Multiple paths generated."},
    {5134, 88, "Splitting object must intersect all disjoint (floating) part features."},
    {5135, 92, "Settings result in no volume being added to the part."},
    {5136, 93, "Invalid termination face or termination face not found."},
    {5137, 94, "Invalid termination face or termination face not found when extending profile."},
    {5141, 95, "Multiple chains detected - a single chain is required for current thin extrude option."},
    {5142, 96, "No open chains detected."},
    {5146, 98, "All instances of the pattern's features failed to compute."},
    {5147, 100, "Collection of instanced features cannot be patterned."},
    {5148, 99, "Hole diameter smaller than accepted minimum value."},
    {5149, 101, "No support for closed loops in Open Profiles."},
    {5150, 102, "Split must intersect all disjoint lumps."},
    {5151, 103, "Termination failed for the specified open profile."},
};
// clang-format on

std::string message(int index, const char* defaultText)
{
    // The built-in text goes along as the default, so a caller gives both an index and an English
    // wording.
    return messageOrDefault(defaultText, kMessageModule, index);
}

// The kernel's text for the stored last error, after a prefix message.
std::string withKernelText(int index, const char* prefix)
{
    // Only the prefix goes through the message module; the kernel's text is appended as
    // find_err_mess gives it. Nothing is put between the two, which is why "Error: " brings its
    // own trailing space.
    return message(index, prefix) + find_err_mess(TsFwErrorMgr::retrieveAcisError());
}

// The current document's static data; null outside documents (before the
// module is loaded, or in a batch without one).
TsFwStaticData* documentData()
{
    // Looked up again on each call, because the current document can change between two calls. The
    // pointer leads into the document's own data and is not the caller's to delete.
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    return info != nullptr ? &info->staticData() : nullptr;
}

// Outside documents one outcome stands for all of them.
outcome& outsideDocuments()
{
    // Created on first use and kept until the program ends, so it doesn't depend on the order in
    // which static objects of different files are set up. All callers without a document overwrite
    // the same object.
    static outcome gOutcome;
    return gOutcome;
}

} // namespace

// Replaces the earlier outcome, success or failure alike; only the latest one is kept, there is no
// list.
void TsFwErrorMgr::registerAcisError(const outcome& result)
{
    // The same test decides in retrieveAcisError where to read. Both must choose alike, or an
    // outcome stored in one place would be looked for in the other.
    if (TsFwStaticData* data = documentData())
        data->setOAcisError(result);
    else
        outsideDocuments() = result;
}

// Goes through registerAcisError so that it clears exactly the place a later retrieveAcisError
// would read, and leaves the outcomes of other documents alone.
void TsFwErrorMgr::clearAcisError() { registerAcisError(outcome()); }

// Reads without clearing, so repeated calls give the same number until another outcome is
// registered or the current document changes.
int TsFwErrorMgr::retrieveAcisError()
{
    // The document is the one current now, not the one current when the error arose. After a
    // switch of documents the number belongs to the new document.
    const TsFwStaticData* data = documentData();
    return (data != nullptr ? data->oAcisError() : outsideDocuments()).error_number();
}

// Special cases come first, then the table, then the fallback. Status 5018 passes the switch,
// matches its row and gives index 20, "Dependency resolution failure."; 5054 has no row and ends
// as "Unknown error.".
TsMeDBString TsFwErrorMgr::getErrorMessage(Fw::Status status)
{
    // These three statuses have no row in kMessages, because their texts are not a plain index
    // with a default. If one were dropped here, it would fall through to the unknown text.
    switch (static_cast<std::int32_t>(status)) {
    case 5001:
        // Takes the kernel's part from the stored outcome, so the same status can give different
        // texts at different times.
        return withKernelText(3, "Error: ");
    case 5145:
        return withKernelText(97, "Unable to apply Pattern composite toolbody.");
    case 5144:
        // Taken from the application's own message lookup by number alone, with no default text
        // given here.
        return TsFwAppl::getMessage(4776);
    default:
        break;
    }
    // A linear search over the whole table; the order of the rows doesn't affect the result as
    // long as no status occurs twice.
    for (const MessageRow& row : kMessages)
        if (row.status == status)
            return message(row.index, row.text);
    // Index 62 is used by no row of the table, so this text can't be mistaken for that of a known
    // status.
    return message(62, "Unknown error.");
}
