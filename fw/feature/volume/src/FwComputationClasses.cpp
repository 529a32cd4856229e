/*
 * Picks the name of the class that computes a volume from two integers, its type and its kind of
 * termination. A lookup tries a map of overrides shared by the whole process and falls back to
 * fixed switches. An override can therefore replace a built-in name or serve a pair the switches
 * answer with null.
 */
#include "FwComputationClasses.h"

#include <map>
#include <utility>

namespace FwVolume {
namespace {

std::map<std::pair<int, int>, const char*>& overrides()
{
    // Built on first use, so a call during static initialisation still finds a constructed map. It
    // holds bare pointers: an override's text must outlive its entry.
    static std::map<std::pair<int, int>, const char*> table;
    return table;
}

const char* tableName(int type, int kind)
{
    switch (type) {
    case 1:
        if (kind == 0 || kind == 2 || kind == 4 || kind == 6)
            return "TsFwBasicSweep";
        // Type 1 with kind 5 gives TsFwSweepFromTo; kind 9 falls through to null.
        if (kind == 5)
            return "TsFwSweepFromTo";
        if (kind == 1 || kind == 3 || kind == 7 || kind == 8)
            return "TsFwSweepTo";
        return nullptr;
    case 2:
        switch (kind) {
        case 0: return "TsFwBlindExtrusion";
        case 1: return "TsFwToPlaneExtrusion";
        case 2: return "TsFwThruExtrusion";
        case 3:
        case 7:
        case 8: return "TsFwToFaceExtrusion";
        case 4: return "TsFwMidplaneExtrusion";
        case 5: return "TsFwExtrusionFromTo";
        case 6: return "TsFwMidplaneThruExtrusion";
        default: return nullptr;
        }
    case 3:
        switch (kind) {
        case 0:
        case 2: return "TsFwAngleRevolution";
        case 1: return "TsFwToPlaneRevolution";
        case 3:
        case 7:
        case 8: return "TsFwToFaceRevolution";
        case 4: return "TsFwMidplaneRevolution";
        case 5: return "TsFwRevolutionFromTo";
        default: return nullptr;
        }
    case 4:
        return kind >= 0 && kind <= 8 ? "TsFwRib" : nullptr;
    case 5:
        // Lofts along their whole length, to a plane, to a face or between two.
        return kind == 0 || kind == 1 || kind == 3 || kind == 5 ? "TsFwBasicLoft" : nullptr;
    default:
        return nullptr;
    }
}

} // namespace

const char* computationClassName(int type, int kind)
{
    const auto it = overrides().find({type, kind});
    if (it != overrides().end())
        return it->second;
    return tableName(type, kind);
}

void overrideComputationClass(int type, int kind, const char* className)
{
    // Null is never stored, so an entry found by computationClassName has a name. Erasing an
    // absent pair does nothing.
    if (className == nullptr)
        overrides().erase({type, kind});
    else
        overrides()[{type, kind}] = className;
}

} // namespace FwVolume
