/*
 * Shows an array's count parameter on the model as a temporary text and supplies a height to draw
 * it at. showCountText builds the string from the parameter, adds the text to model space, ties it
 * to the parameter and hands back its name.
 */
#include "feature/pattern/FwArrayShownValues.h"

#include "feature/volume/FwModelDimension.h"
#include "params/TsFwParam.h"
#include "sketch/FwSketchDimXdata.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDbText.h>
#include <tsme/DbUtil.h>

#include <cmath>
#include <string>

namespace FwArrayShown {

namespace {

constexpr double kDefaultTextHeight = 0.1;

std::string countText(const DbRef<TsFwParam>& param)
{
    // A parameter d3 with the value string 6 gives "d3=6"; one that cannot be opened gives an
    // empty string, at which showCountText adds nothing.
    const DbRef<TsFwParam> p(param.id(), TsDb::kForRead);
    return p.isOpen() ? std::string(p->name()) + "=" + p->valueString() : std::string();
}

} // namespace

double textHeight(TsDbDatabase* db)
{
    if (db == nullptr)
        return kDefaultTextHeight;
    TsDbDimStyleTableRecord* style = nullptr;
    if (tsdbOpenObject(style, db->dimstyle(), TsDb::kForRead) != Tsrn::eOk || style == nullptr)
        return kDefaultTextHeight;
    // A scale of 0 counts as 1: a text size of 0.18 stays 0.18, and becomes 0.36 at scale 2.
    const double scale = style->dimscale() > 0 ? style->dimscale() : 1.0;
    const double h = style->dimtxt() * scale;
    style->close();
    return std::isfinite(h) && h > 0 ? h : kDefaultTextHeight;
}

bool showCountText(TsDbDatabase* db, const TsDbObjectId& part, const DbRef<TsFwParam>& param, const TsGePoint3d& at,
                   const TsGeVector3d& normal, double rotation, double height, TdsName& name)
{
    tdsNameClear(name);
    const std::string text = countText(param);
    if (db == nullptr || text.empty())
        return false;
    auto* entity = new TsDbText(at, text.c_str(), db->textstyle(), height, rotation);
    entity->setNormal(normal);
    TsDbObjectId id;
    if (DbUtil::addMspaceEntity(db, entity, id) != Tsrn::eOk) {
        // The entity belongs to this function until the database has taken it, so a failed add
        // must delete it.
        delete entity;
        return false;
    }
    entity->setColorIndex(static_cast<short>(FwVolume::gripColor()));
    addParameterData(part, param, entity);
    entity->close();
    DbUtil::makeEntTempGraphic(id);
    tsdbGetTdsName(name, id);
    return !tdsNameNull(name);
}

} // namespace FwArrayShown
