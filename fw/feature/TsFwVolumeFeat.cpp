/*
 * Places a new volume's part on the current layer and carries out the split of the active part
 * into a new one. doSplit goes from the active instance to a name, to the modeller's new part, and
 * then to the one feature there that has to be turned round. A failure before the new part exists
 * returns an error, and from there on the result is eOk.
 */
#include "feature/TsFwVolumeFeat.h"

#include "app/TsFwAppl.h"
#include "app/TsFwEditorReactor.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"

#include <asm/TsAsmInternalApi.h>
#include <tsme/TsMeDBString.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>

#include <string>

#include <tsdb/TsDbDatabase.h>

FW_DEFINE_RUNTIME(TsFwVolumeFeat, TsFwConstructionFeat)

TsFwVolumeFeat::TsFwVolumeFeat() = default;

TsFwVolumeFeat::TsFwVolumeFeat(const DbRef__TsFwPart& part, bool install) : TsFwConstructionFeat(part, install)
{
    if (part.isNull() || TsFwEditorReactor::dcInProgress() != 0)
        return;
    DbRef<TsFwPart> p(part.id(), TsDb::kForWrite);
    // A part already open elsewhere is left where it is.
    if (!p.isOpen() || p->isMaterialized() || p->database() == nullptr)
        return;
    // The layers are compared first so that a part already on the current layer is not changed.
    const TsDbObjectId layer = p->database()->clayer();
    if (!layer.isNull() && p->layerId() != layer)
        p->setLayer(layer);
}

TsFwVolumeFeat::~TsFwVolumeFeat() = default;

Fw::Status TsFwVolumeFeat::doSplit(const TsRxClass* featureClass, const TsMeDBString* name)
{
    auto* api = dynamic_cast<TsAsmInternalApi*>(TsFwAppl::assembliesApi());
    if (api == nullptr)
        return Fw::eOk;  // no assembly modeller: nothing to make the part
    TsFwPartInstance active;
    {
        // The current document's working drawing.
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
        if (appl.isNull() || appl.open(TsDb::kForRead) != Tsrn::eOk)
            return Fw::eGenericError;
        // Copied out so that the application object is no longer in use during the prompt and the
        // modeller's work.
        active = appl->activePartInst();
    }
    if (active.part().isNull())
        return Fw::eGenericError;
    std::string partName = name != nullptr ? name->c_str() : "";
    // Only a null name leads to the prompt; an empty name passed in fails below without asking.
    if (name == nullptr) {
        char answer[512] = {};
        if (tsedGetString(1, "\nName of the new part: ", answer) != TSRT_NORM)
            return Fw::eGenericError;
        partName = answer;
    }
    if (partName.empty())
        return Fw::eGenericError;
    TsDbObjectIdArray path(active.idArray().begin(), active.idArray().end()), made;
    if (api->makePartFromInstance(path, made, partName.c_str()) != 0 || made.empty())
        return Fw::eGenericError;
    DbRef<TsFwPart> part(made.front(), TsDb::kForRead);
    if (!part.isOpen() || TsFwPart::cast(part.get()) == nullptr)
        return Fw::eOk;  // not a part of this model: nothing changes
    const TsFwFeatureTsMeDbRefArray features = part->getAllFeatures();
    // The part is let go before its features are opened for writing; the list taken above is
    // enough for the loop.
    part.release();
    // Runs from the end and stops at the first match. For classes X, Y, X, Z and a split by X,
    // only the feature at index 2 changes. Without a match nothing changes and the result is still
    // eOk.
    for (int i = features.length() - 1; i >= 0; --i) {
        DbRef<TsFwFeature> f(features[i].id(), TsDb::kForWrite);
        // isA compares the exact class, so a feature of a derived class is passed over.
        if (!f.isOpen() || f->isA() != featureClass)
            continue;
        // setOperationType does nothing in TsFwVolumeFeat itself, so the change takes effect only
        // in classes that override it.
        if (auto* volume = TsFwVolumeFeat::cast(f.get()))
            volume->setOperationType(kIntersect);
        else if (f->isFlagBitOn(kReversed))
            f->setFlagBitOff(kReversed);
        else
            f->setFlagBitOn(kReversed);
        f->queueForUpdate();
        break;
    }
    return Fw::eOk;
}
