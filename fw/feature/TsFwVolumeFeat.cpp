#include "feature/TsFwVolumeFeat.h"

#include "app/TsFwEditorReactor.h"
#include "part/TsFwPart.h"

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
    const TsDbObjectId layer = p->database()->clayer();
    if (!layer.isNull() && p->layerId() != layer)
        p->setLayer(layer);
}

TsFwVolumeFeat::~TsFwVolumeFeat() = default;
