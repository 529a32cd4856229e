// The shell's edit: an input filled from the shell, the user-interface module's shell
// edit on it, and the input's recorded changes applied to the shell.
#include "feature/localmod/TsFwHollowFeat.h"

#include "feature/localmod/TsFwShellInput.h"

#include "app/FwModellerInterface.h"
#include "app/TrxApi.h"
#include "app/msgfile/MessageFile.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/FwTagProtocol.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/FwObjectRead.h"
#include "feature/TsFwParentFeatureId.h"
#include "params/TsFwParam.h"

#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <tsrn/TsUtil.h>

namespace {

// Module number handed to messageOrDefault together with the message numbers 13, 14 and 16 used
// below.
constexpr int kMsgModule = 216;

// The part of the feature that named the face first; null when no name is found.
TsDbObjectId partOfFace(FACE* face)
{
    SURFACE* surface = face != nullptr ? face->geometry() : nullptr;
    const auto* tag = FwDepId::firstTag<ATTRIB_STAG>(surface, get_ATTRIB_STAG_TYPE());
    // A face without a name tag yields a null id, which differs from the id of a real part, so
    // apply() then skips that face with a message.
    if (tag == nullptr)
        return TsDbObjectId();
    FwObjectRead<TsFwFeature> f(tag->featureId().ownerFeature().id());
    return f ? f->partId() : TsDbObjectId();
}

// The result is the parameter's text, not its evaluated value. It is empty when the parameter
// cannot be read, and reset() then passes on that empty text in place of its "1.0".
std::string expressionOf(const DbRef<TsFwParam>& param)
{
    FwObjectRead<TsFwParam> p(param.id());
    return p ? p->valueString() : std::string();
}

} // namespace

// The user works on a separate input: reset() fills it from the shell, editShell changes it, and
// apply() carries the recorded changes back. The shell's own faces and thicknesses stay as they
// are until apply() runs.
Fw::Status TsFwHollowFeat::edit(TsFwFeatureId& id)
{
    Klvx::Fw::TrxApi* api = Klvx::Fw::TrxApi::get();
    if (api == nullptr)
        return kRefused;
    {
        FwObjectRead<TsFwDepMgr> mgr(getDepMgr().id());
        // A dependency manager that cannot be read counts as Stable, so the edit goes on.
        const auto state = mgr ? mgr->modelState() : FwModelState::Stable;
        if (state != FwModelState::Stable && state != FwModelState::Edited) {
            tsutPrintf("%s", messageOrDefault("\nYou cannot edit a shell feature while you have updates pending.",
                                              kMsgModule, 16));
            return Fw::Status(5050);
        }
    }
    backup();
    // An id that names no feature (an edit not started from a pick) leads to the shell itself.
    TsFwFeatureId chain = id;
    if (chain.ownerFeature().isNull())
        chain.append(TsFwParentFeatureId(DbRef__TsFwFeature(objectId())));
    // The texts and empty lists are only placeholders; reset() replaces them with the shell's
    // state before the input is shown.
    TsFwShellInput input(DbRef__TsFwPart(partId()), DbRef__TsFwFeature(objectId()), offsetType(), "1.0", "1.0",
                         ENTITY_LIST(), {}, ENTITY_LIST(), chain, true);
    reset(input);
    // Any non-zero answer ends the edit with the recorded changes unapplied, and becomes the
    // returned status.
    if (const int answer = api->editShell(input, FwModellerInterface::doDialog(), chain); answer != 0)
        return static_cast<Fw::Status>(answer);
    return apply(input);
}

TsFwShellInput& TsFwHollowFeat::reset(TsFwShellInput& input) const
{
    // Only the side in use takes the shell's text, and Mid-Plane keeps its text in the inner one.
    // An Outside shell with "2.5" gives inner "1.0" and outer "2.5"; an undefined type leaves both
    // at "1.0".
    std::string inner = "1.0", outer = "1.0";
    if (mOffsetType == kInside || mOffsetType == kMidPlane)
        inner = expressionOf(mInner);
    else if (mOffsetType == kOutside)
        outer = expressionOf(mOuter);
    std::vector<std::string> texts;
    ENTITY_LIST faces, open;
    // Texts whose faces do not resolve come after all the faces, so text i still belongs to face i
    // although there may be more texts than faces.
    getOverrideThickness(texts, faces);
    getOpenFaces(open);
    return input.set(mOffsetType, inner, outer, open, texts, faces);
}

// The order is offset type, then open faces and overrides, then the default thickness, because the
// later steps read the new mOffsetType. A failure returns at once, and the steps already done are
// not undone here.
Fw::Status TsFwHollowFeat::apply(const TsFwShellInput& input)
{
    backup();
    assertWriteEnabled();
    if (input.offsetType() != mOffsetType) {
        mOffsetType = static_cast<std::uint8_t>(input.offsetType());
        queueForUpdate();
        // The default the new type does not use leaves with its parameter.
        DbRef<TsFwParam>& unused = mOffsetType == kOutside ? mInner : mOuter;
        // The type is already the new one here: going from Inside to Outside drops mInner, while
        // going from Inside to Mid-Plane keeps mInner and looks at mOuter. The reference is to the
        // member itself, so clearing it before the erase leaves the shell holding no reference to
        // an erased parameter.
        if (!unused.isNull()) {
            const TsDbObjectId gone = unused.id();
            unused = DbRef<TsFwParam>();
            if (const Fw::Status st = disconnectAndErase(gone); st != Fw::eOk)
                return st;
        }
        // A Mid-Plane shell has one thickness only, so its override groups go, and the override
        // steps below are skipped for it.
        if (mOffsetType == kMidPlane)
            if (const Fw::Status st = clearAllOverrides(); st != Fw::eOk)
                return st;
    }
    const TsDbObjectId ownPart = partId();
    // In create mode and in a rollback edit the changes are applied face by face. Otherwise open
    // faces are left alone and only the thickness texts of whole groups change.
    if (input.isCreateMode() || input.isRollbackEdit()) {
        ENTITY_LIST faces;
        TsFwShellInput::Texts texts, newTexts;
        // Faces taken back leave before new ones are added, so a face found in both lists ends up
        // open.
        input.getReclaimedExcludedFaces(faces, false);
        for (int i = 0; i < faces.count(); ++i)
            if (auto* f = static_cast<FACE*>(faces[i]))
                if (const Fw::Status st = removeAndDisconnectExcludedFace(f); st != Fw::eOk)
                    return st;
        input.getNewExcludedFaces(faces, false);
        for (int i = 0; i < faces.count(); ++i) {
            auto* f = static_cast<FACE*>(faces[i]);
            if (f == nullptr)
                continue;
            // A face of another part, or one whose maker is not found, is skipped with a message;
            // the remaining faces are still handled and the edit does not fail.
            if (partOfFace(f) != ownPart) {
                tsutPrintf("%s", messageOrDefault(
                                     "\nNew open face ignored. It is not in the part containing the shell.", kMsgModule, 13));
                continue;
            }
            if (const Fw::Status st = addExcludedFace(f); st != Fw::eOk)
                return st;
        }
        if (mOffsetType != kMidPlane) {
            input.getReclaimedOverrideThickness(texts, faces, false);
            // Faces and texts are paired by index, and the loop stops at the end of the shorter
            // list.
            for (int i = 0; i < faces.count() && static_cast<std::size_t>(i) < texts.size(); ++i)
                if (auto* f = static_cast<FACE*>(faces[i]))
                    if (const Fw::Status st = removeAndDisconnectOverrideThickness(texts[i], f); st != Fw::eOk)
                        return st;
            input.getNewOverrideThickness(texts, faces, false);
            for (int i = 0; i < faces.count() && static_cast<std::size_t>(i) < texts.size(); ++i) {
                auto* f = static_cast<FACE*>(faces[i]);
                if (f == nullptr)
                    continue;
                if (partOfFace(f) != ownPart) {
                    tsutPrintf("%s", messageOrDefault(
                                         "\nNew specific face ignored. It is not in the part containing the shell.",
                                         kMsgModule, 14));
                    continue;
                }
                if (const Fw::Status st = addOverrideThickness(texts[i], f); st != Fw::eOk)
                    return st;
            }
            // Here `texts` receives the old texts, which are not used further; each face is simply
            // given its new text.
            input.getChangedOverrideThickness(faces, texts, newTexts, false);
            for (int i = 0; i < faces.count() && static_cast<std::size_t>(i) < newTexts.size(); ++i)
                if (auto* f = static_cast<FACE*>(faces[i]))
                    if (const Fw::Status st = addOverrideThickness(newTexts[i], f); st != Fw::eOk)
                        return st;
        }
        queueForUpdate();
    } else if (mOffsetType != kMidPlane) {
        ENTITY_LIST faces;
        TsFwShellInput::Texts oldTexts, newTexts, gone;
        input.getChangedOverrideThickness(faces, oldTexts, newTexts, false);
        for (std::size_t i = 0; i < oldTexts.size(); ++i) {
            // A change applies to the group's shared parameter, so all its faces follow: if "2"
            // becomes "3" for a group of three faces, one setNewValue does it. An old text that
            // matches no group is skipped, as happens to a repeated entry once the group's text
            // has changed.
            const int g = getOverride(oldTexts[i]);
            if (g < 0)
                continue;
            DbRef<TsFwParam> w(mOverrideParams[g].id(), TsDb::kForWrite);
            if (!w.isOpen())
                return Fw::eGenericError;
            if (const Fw::Status st = w->setNewValue(newTexts[i], 1); st != Fw::eOk)
                return st;
        }
        input.getReclaimedOverrideThickness(gone, faces, false);
        // Each text removes its whole group, so the face list filled by the same call is not
        // needed.
        for (const std::string& t : gone)
            if (const Fw::Status st = removeAndDisconnectOverrideThickness(t); st != Fw::eOk)
                return st;
    }
    std::string inner, outer;
    input.getDefaultThickness(inner, outer);
    // This comes last because a switch of type may have left the new type's parameter null until
    // now. An undefined type has no default to set and returns eOk.
    if (mOffsetType == kInside || mOffsetType == kMidPlane)
        return setDefaultDist(inner, mInner);
    if (mOffsetType == kOutside)
        return setDefaultDist(outer, mOuter);
    return Fw::eOk;
}
