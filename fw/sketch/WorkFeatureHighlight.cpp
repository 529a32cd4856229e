/*
 * Fetches the active part instance first, then opens the feature and switches its highlight; a
 * feature that does not open is ignored.
 */
#include "sketch/WorkFeatureHighlight.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "feature/TsFwFeature.h"

#include <tsme/TsMeService.h>

void highlightWorkFeature(const TsDbObjectId& feature, bool on)
{
    // Stays default-constructed when no document or application answers.
    TsFwPartInstance active;
    if (TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc())) {
        DbRef<TsFwAppl> appl(info->getHostAppl().id(), TsDb::kForRead);
        if (appl.isOpen())
            active = appl->activePartInst();
    }
    DbRef<TsFwFeature> f(feature, TsDb::kForRead);
    if (!f.isOpen())
        return;
    if (on)
        f->highlight(active);
    else
        f->unhighlight(active);
}
