#include "fwui_input.h"

#include "app/TsFwAppl.h"
#include "part/TsFwPart.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/TsFwConstraintGroup.h"
#include "feature/TsFwVolumeFeat.h"

#include <tsdb/TdsName.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <cstdlib>
#include <strings.h>

namespace fwui {

DbRef<TsFwPart> activePart()
{
    DbRef<TsFwPart> part;
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
    if (appl.open(TsDb::kForRead) == Tsrn::eOk)
        part = appl->activePart();
    return part;
}

TsDbObjectId pickSketch(const DbRef<TsFwPart>& part, const char* prompt)
{
    tds_name ent = {0, 0};
    double pt[3] = {0, 0, 0};
    const int rc = tsedEntSel(prompt, ent, pt);
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
        return TsDbObjectId();
    TsDbObjectId picked;
    if (rc == TSRT_NORM)
        tsdbGetObjectId(picked, ent);
    DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
    const TsFwFeatureTsMeDbRefArray& features = p->getAllFeatures();
    for (int i = features.length() - 1; i >= 0; --i) {
        DbRef<TsDbObject> f(features[i].id(), TsDb::kForRead);
        const auto* profile = f.isOpen() ? TsFwClosedProfile2d::cast(f.get()) : nullptr;
        if (profile == nullptr)
            continue;
        if (picked.isNull())
            return features[i].id();
        DbRef<TsFwConstraintGroup> g(profile->refConstraintGroup().id(), TsDb::kForRead);
        DbRef<TsDbObject> e(picked, TsDb::kForRead);
        if (g.isOpen() && e.isOpen() && g->isInConstGroup(e.get()))
            return features[i].id();
    }
    return TsDbObjectId();
}

std::string askKeyword(const char* prompt, const char* keywords, const char* dflt)
{
    tsedInitGet(0, keywords);
    char answer[133] = {};
    const int rc = tsedGetKword(prompt, answer);
    if (rc == TSRT_NONE)
        return dflt;
    return rc == TSRT_NORM ? std::string(answer) : std::string();
}

bool askNumber(const char* prompt, double lo, double hi, double factor, const char* unit, double dflt, double& out)
{
    for (;;) {
        char text[133] = {};
        const int rc = tsedGetString(0, prompt, text);
        if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
            return false;
        if (rc == TSRT_NONE || text[0] == '\0') {
            out = dflt;
            return true;
        }
        char* end = nullptr;
        const double v = std::strtod(text, &end);
        if (end != text && *end == '\0' && std::isfinite(v) && v >= lo && v <= hi) {
            out = v;
            return true;
        }
        tsutPrintf("\nThe value must be a number from %g to %g%s.", lo / factor, hi / factor, unit);
    }
}

std::string askOperation(const std::string& dflt)
{
    return askKeyword(("\nOperation [Join/Cut/Intersect] <" + dflt + ">: ").c_str(), "Join Cut Intersect",
                      dflt.c_str());
}

int operationType(const std::string& op)
{
    return strcasecmp(op.c_str(), "Cut") == 0         ? TsFwVolumeFeat::kCut
           : strcasecmp(op.c_str(), "Intersect") == 0 ? TsFwVolumeFeat::kIntersect
                                                      : TsFwVolumeFeat::kJoin;
}

std::string askFlip()
{
    return askKeyword("\nFlip direction [Yes/No] <No>: ", "Yes No", "No");
}

bool partHasBody(const DbRef<TsFwPart>& part)
{
    DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
    return p.isOpen() && p->isMaterialized();
}

} // namespace fwui
