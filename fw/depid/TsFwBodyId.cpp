#include "TsFwBodyId.h"

#include "part/TsFwPart.h"

#include <tsdb/TsDbDwgFiler.h>

#include <cstdio>

FW_DEFINE_DATABASE(TsFwBodyId, TsFwDepNode, "BODYID");

namespace {
TsFwBodyId::BodySource gBodySource = nullptr;
} // namespace

void TsFwBodyId::setBodySource(BodySource source) { gBodySource = source; }

BODY* TsFwBodyId::body() const
{
    if (!mPart.isNull()) {
        const DbRef__TsFwPart part(mPart.id(), TsDb::kForRead);
        return part.isOpen() ? part->getBody() : nullptr;
    }
    return gBodySource != nullptr ? gBodySource(mPart.id()) : nullptr;
}

Tsrn::ErrorStatus TsFwBodyId::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsFwDepNode::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler)
        mPart.dwgOutFields(filer, 0);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwBodyId::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsFwDepNode::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler)
        mPart.dwgInFields(filer, 0);
    return filer->filerStatus();
}

void TsFwBodyId::printNodeSpecificData(std::string& out) const
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "\nBody id for part\t: %lx\n",
                  static_cast<unsigned long>(mPart.id().handle().value()));
    out += buf;
    TsFwDepNode::printNodeSpecificData(out);
}
