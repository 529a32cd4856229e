/*
 * Classifies and names an extrusion that stops at a face, and detaches its bound on uninstall. The
 * kind is not stored: getTrimType derives it from the bound infos on each call, and the names and
 * unInstall branch on the result, so they follow when a bound is added or removed.
 */
#include "feature/extrude/TsFwToFaceExtrusion.h"

#include "app/msgfile/MessageFile.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"

FW_DEFINE_DATABASE(TsFwToFaceExtrusion, TsFwBasicExtrusion, "FWTOFACEEXTRUSION")

namespace {
bool hasBound(const TsFwGenericTrimVol& object)
{
    // Null entries do not count, so a list holding nothing but nulls gives kind 7, just as an
    // empty one does.
    for (const TsFwBoundInfo* b : object.boundInfos())
        if (b != nullptr)
            return true;
    return false;
}
} // namespace

int TsFwToFaceExtrusion::getTrimType() const
{
    if (!hasBound(*this))
        return 7;
    return doesBoundsInfoHaveExtFaceTrim() ? 8 : 3;
}

const char* TsFwToFaceExtrusion::uiName() const
{
    const bool thin = isThinInfoPresent();
    switch (getTrimType()) {
    case 7: return thin ? messageOrDefault("ThinExtrusionToNext", 14, 53) : messageOrDefault("ExtrusionToNext", 14, 54);
    case 8:
        return thin ? messageOrDefault("ThinExtrusionToExtFace", 14, 65)
                    : messageOrDefault("ExtrusionToExtFace", 14, 66);
    default:
        return thin ? messageOrDefault("ThinExtrusionToFace", 14, 51) : messageOrDefault("ExtrusionToFace", 14, 38);
    }
}

TsMeDBString TsFwToFaceExtrusion::userName() const
{
    const bool thin = isThinInfoPresent();
    switch (getTrimType()) {
    case 7:
        return TsMeDBString(thin ? messageOrDefault("ThinExtrusion To Next", 14, 56)
                                 : messageOrDefault("Extrusion To Next", 14, 64));
    case 8:
        return TsMeDBString(thin ? messageOrDefault("ThinExtrusion To ExtFace", 14, 67)
                                 : messageOrDefault("Extrusion To ExtFace", 14, 68));
    default:
        return TsMeDBString(thin ? messageOrDefault("Thin ExtrusionToFace", 14, 62)
                                 : messageOrDefault("Extrusion To face", 14, 24));
    }
}

Fw::Status TsFwToFaceExtrusion::unInstall()
{
    if (Fw::Status st = TsFwBasicExtrusion::unInstall(); st != Fw::eOk)
        return st;
    // Kind 7 means that no bound exists, so there is nothing to detach. The kind is read after the
    // base has uninstalled and reflects the bounds present at that moment.
    if (getTrimType() == 7)
        return Fw::eOk;
    TsFwBoundInfo* bound = nullptr;
    if (Fw::Status st = getBoundInfo(bound, 0); st != Fw::eOk)
        return st;
    DbRef<TsFwVolFeatWithTrim> owner(feature().id());
    // Only the bound at index 0 is detached.
    return bound != nullptr ? bound->unInstallInFeat(owner) : Fw::eOk;
}
