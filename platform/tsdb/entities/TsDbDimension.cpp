/*
 * Turns a dimension's definition points, style values and text settings into plain lines, arcs and
 * text. A derived class fills a Graphics in buildGraphics, and makeEntities makes new entities of
 * it; drawing, exploding, extents and the rebuild of the anonymous block start from those
 * entities. Style values come from the dimension's own overrides first, then from its style or the
 * drawing's current one. The block is a stored copy of the graphics which the setters here do not
 * refresh, so recomputeDimBlock has to follow a change that should show in it.
 */
#include <tsdb/entities/TsDbDimension.h>
#include <tsdb/TsDbHandleSeed.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbListOutput.h>
#include <tsdb/entities/TsDbMText.h>
#include "src/TsDbEntityGeometry.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <numbers>

TSRX_NO_CONS_DEFINE_MEMBERS(TsDbDimension, TsDbEntity);

namespace {
// Group codes that getDimstyleData and setDimstyleData carry over, split by value type. A code
// missing here can still be overridden one at a time through setDimReal, setDimInt or setDimId,
// but is not copied with a whole style.
const int kRealCodes[] = {40, 41, 42, 44, 140, 141, 144, 147};
const int kIntCodes[] = {73, 74, 77, 78, 176, 177, 178, 179, 271, 275, 277};
const int kIdCodes[] = {340, 341, 342, 343, 344};

// Leading and trailing zero suppression of a printed number.
std::string suppressZeros(std::string s, int dimzin)
{
    // Only a number with a decimal point loses trailing zeros; otherwise 100 would become 1. With
    // bit 8, "2.500" becomes "2.5", and "25.00" becomes "25" as the bare point goes too.
    if ((dimzin & 8) && s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    // The scan starts after a minus sign, so with bit 4 "-0.5" becomes "-.5". The erase closes the
    // gap, which is why start does not advance.
    if (dimzin & 4) {
        std::size_t start = (!s.empty() && s[0] == '-') ? 1 : 0;
        while (start < s.size() && s[start] == '0')
            s.erase(start, 1);
    }
    return s;
}

// A dimension variable from the style in effect (the dimension's own, else the drawing's
// current one), or from a default style when that cannot be opened.
template <class Get>
auto styleValue(TsDbObjectId style, TsDbDatabase* db, Get get)
{
    // Without a style and without a database the id stays null, and the default record at the end
    // answers.
    if (style.isNull() && db)
        style = db->dimstyle();
    TsDbDimStyleTableRecord* rec = nullptr;
    if (!style.isNull() && tsdbOpenObject(rec, style, TsDb::kForRead) == Tsrn::eOk) {
        // The value is taken before the record is closed, since rec must not be used afterwards.
        auto v = get(*rec);
        rec->close();
        return v;
    }
    return get(TsDbDimStyleTableRecord());
}
} // namespace

TsDbDimension::TsDbDimension() = default;
TsDbDimension::~TsDbDimension() = default;

// An override wins even when it equals the style's value; the style is opened only when no
// override exists for the code. dimInt and dimId resolve in the same way.
double TsDbDimension::dimReal(int code) const
{
    double v;
    if (mOverrides.getReal(code, v))
        return v;
    return styleValue(mDimStyle, database(), [code](const TsDbDimStyleTableRecord& r) { return r.dimReal(code); });
}

int TsDbDimension::dimInt(int code) const
{
    int v;
    if (mOverrides.getInt(code, v))
        return v;
    return styleValue(mDimStyle, database(), [code](const TsDbDimStyleTableRecord& r) { return r.dimInt(code); });
}

TsDbObjectId TsDbDimension::dimId(int code) const
{
    TsDbObjectId v;
    if (mOverrides.getId(code, v))
        return v;
    return styleValue(mDimStyle, database(), [code](const TsDbDimStyleTableRecord& r) { return r.dimId(code); });
}

Tsrn::ErrorStatus TsDbDimension::setDimReal(int code, double v)
{
    assertWriteEnabled();
    mOverrides.setReal(code, v);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbDimension::setDimInt(int code, int v)
{
    assertWriteEnabled();
    mOverrides.setInt(code, v);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbDimension::setDimId(int code, const TsDbObjectId& id)
{
    assertWriteEnabled();
    mOverrides.setId(code, id);
    return Tsrn::eOk;
}

// Each value goes through dimReal, dimInt or dimId, so the record receives the overrides already
// merged with the style. Values outside the three code lists are left as the record had them.
Tsrn::ErrorStatus TsDbDimension::getDimstyleData(TsDbDimStyleTableRecord* record) const
{
    if (record == nullptr)
        return Tsrn::eNullObjectPointer;
    for (int c : kRealCodes)
        record->setDimReal(c, dimReal(c));
    for (int c : kIntCodes)
        record->setDimInt(c, dimInt(c));
    for (int c : kIdCodes)
        record->setDimId(c, dimId(c));
    return Tsrn::eOk;
}

// Every listed code becomes an override, including those equal to the current style. Later edits
// of the style therefore no longer reach this dimension for these codes. The style id itself stays
// unchanged.
Tsrn::ErrorStatus TsDbDimension::setDimstyleData(TsDbDimStyleTableRecord* record)
{
    if (record == nullptr)
        return Tsrn::eNullObjectPointer;
    assertWriteEnabled();
    for (int c : kRealCodes)
        mOverrides.setReal(c, record->dimReal(c));
    for (int c : kIntCodes)
        mOverrides.setInt(c, record->dimInt(c));
    for (int c : kIdCodes)
        mOverrides.setId(c, record->dimId(c));
    return Tsrn::eOk;
}

// Takes the values of that style as overrides without making it the dimension's style;
// setDimensionStyle does that. The style record is closed whether or not the copy succeeds.
Tsrn::ErrorStatus TsDbDimension::setDimstyleData(const TsDbObjectId& styleId)
{
    TsDbDimStyleTableRecord* rec = nullptr;
    Tsrn::ErrorStatus es = tsdbOpenObject(rec, styleId, TsDb::kForRead);
    if (es != Tsrn::eOk)
        return es;
    es = setDimstyleData(rec);
    rec->close();
    return es;
}

Tsrn::ErrorStatus TsDbDimension::formatMeasurement(std::string& out, double value, const char* dimensionText) const
{
    assertReadEnabled();
    char buf[64];
    std::string number;
    if (angular()) {
        // Angles arrive in radians and are printed in degrees with their own decimal setting: pi/2
        // with 0 decimals gives "90%%d", where %%d is the control code for the degree sign. The
        // linear scale is not applied to them.
        const int dec = std::clamp(dimInt(179), 0, 8);
        std::snprintf(buf, sizeof buf, "%.*f", dec, value * 180.0 / std::numbers::pi);
        number = suppressZeros(buf, dimInt(78)) + "%%d";
    } else {
        const int dec = std::clamp(dimInt(271), 0, 8);
        // A stored factor of 0 counts as 1, so it cannot turn each length into 0. A length of 12.5
        // with factor 2 and 2 decimals prints as "25.00", or as "25" with trailing zeros
        // suppressed.
        const double lfac = dimReal(144) != 0.0 ? dimReal(144) : 1.0;
        std::snprintf(buf, sizeof buf, "%.*f", dec, value * lfac);
        number = suppressZeros(buf, dimInt(78));
    }
    // A null text is treated like an empty one and yields the number alone.
    const std::string text = dimensionText ? dimensionText : "";
    if (text.empty()) {
        out = number;
    } else if (text == ".") {
        out.clear();
    } else {
        out = text;
        // Only the first "<>" is replaced: "<> TYP" with the number 25 gives "25 TYP". Text
        // without the marker hides the measured value.
        const std::size_t at = out.find("<>");
        if (at != std::string::npos)
            out.replace(at, 2, number);
    }
    return Tsrn::eOk;
}

std::string TsDbDimension::measurementText() const
{
    std::string s;
    formatMeasurement(s, measurement(), mDimensionText.c_str());
    return s;
}

TsGePoint3d TsDbDimension::textPosition() const
{
    assertReadEnabled();
    return effectiveTextPosition();
}

// The default position is worked out anew on each call, so it follows the definition points;
// mTextPosition counts only after a position has been set explicitly.
TsGePoint3d TsDbDimension::effectiveTextPosition() const
{
    return mDefaultTextPosition ? defaultTextPosition() : mTextPosition;
}

Tsrn::ErrorStatus TsDbDimension::setTextPosition(const TsGePoint3d& p)
{
    assertWriteEnabled();
    mTextPosition = p;
    mDefaultTextPosition = false;
    return Tsrn::eOk;
}

bool TsDbDimension::isUsingDefaultTextPosition() const { assertReadEnabled(); return mDefaultTextPosition; }

// Only the flag changes. The stored position remains but is ignored until setTextPosition or file
// input puts a new one in its place.
Tsrn::ErrorStatus TsDbDimension::useDefaultTextPosition()
{
    assertWriteEnabled();
    mDefaultTextPosition = true;
    return Tsrn::eOk;
}

double TsDbDimension::textRotation() const { assertReadEnabled(); return mTextRotation; }
Tsrn::ErrorStatus TsDbDimension::setTextRotation(double a) { assertWriteEnabled(); mTextRotation = a; return Tsrn::eOk; }
std::string TsDbDimension::dimensionText() const { assertReadEnabled(); return mDimensionText; }

Tsrn::ErrorStatus TsDbDimension::setDimensionText(const char* text)
{
    assertWriteEnabled();
    mDimensionText = text ? text : "";
    return Tsrn::eOk;
}

TsDbObjectId TsDbDimension::dimensionStyle() const { assertReadEnabled(); return mDimStyle; }
Tsrn::ErrorStatus TsDbDimension::setDimensionStyle(const TsDbObjectId& id) { assertWriteEnabled(); mDimStyle = id; return Tsrn::eOk; }
TsGeVector3d TsDbDimension::normal() const { assertReadEnabled(); return mNormal; }

// The normal is stored at unit length because planeX and the arrow and arc construction use it as
// an axis. A zero vector has no direction to normalise and is refused before anything changes.
Tsrn::ErrorStatus TsDbDimension::setNormal(const TsGeVector3d& n)
{
    if (n.isZeroLength())
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mNormal = n.normal();
    return Tsrn::eOk;
}

double TsDbDimension::elevation() const { assertReadEnabled(); return mElevation; }
Tsrn::ErrorStatus TsDbDimension::setElevation(double e) { assertWriteEnabled(); mElevation = e; return Tsrn::eOk; }
double TsDbDimension::horizontalRotation() const { assertReadEnabled(); return mHorizontalRotation; }
Tsrn::ErrorStatus TsDbDimension::setHorizontalRotation(double a) { assertWriteEnabled(); mHorizontalRotation = a; return Tsrn::eOk; }
TsDbObjectId TsDbDimension::dimBlockId() const { assertReadEnabled(); return mDimBlock; }
Tsrn::ErrorStatus TsDbDimension::setDimBlockId(const TsDbObjectId& id) { assertWriteEnabled(); mDimBlock = id; return Tsrn::eOk; }
// The graphics are built in world coordinates and go into the block unshifted, so the block
// belongs at the origin.
TsGePoint3d TsDbDimension::dimBlockPosition() const { assertReadEnabled(); return TsGePoint3d::kOrigin; }

// The overall scale in code 40 multiplies the size in code 41; a scale of 0 or less counts as 1.
// Size 0.18 at scale 2 gives 0.36. Text height and extension line distances apply the same rule.
double TsDbDimension::arrowSize() const
{
    const double scale = dimReal(40) > 0.0 ? dimReal(40) : 1.0;
    return dimReal(41) * scale;
}

// The perpendicular of the normal is angle 0, and the horizontal rotation turns it
// counter-clockwise about the normal. angularGraphics measures its arc angles from that same
// reference.
TsGeVector3d TsDbDimension::planeX() const
{
    const TsGeVector3d x = mNormal.perpVector();
    const TsGeVector3d y = mNormal.crossProduct(x);
    return x * std::cos(mHorizontalRotation) + y * std::sin(mHorizontalRotation);
}

// The entities are new and belong to the caller, which has to delete them, pass them on or append
// them to a block. Nothing is cached, so each call runs buildGraphics again.
std::vector<TsDbEntity*> TsDbDimension::makeEntities() const
{
    Graphics g;
    buildGraphics(g);
    std::vector<TsDbEntity*> out;
    for (const auto& [a, b] : g.lines)
        out.push_back(new TsDbLine(a, b));
    for (const TsGeCircArc3d& arc : g.arcs)
        out.push_back(TsDbEntityGeometry::arcEntity(arc));
    const double size = arrowSize();
    for (const auto& [tip, dir] : g.arrows) {
        // An open arrow: two short strokes back from the tip.
        const TsGeVector3d d = dir.normal();
        // The direction points into the tip, so the strokes run against it. With size 3 they end 3
        // behind the tip and 0.5 to either side.
        const TsGeVector3d side = mNormal.crossProduct(d).normal() * (size / 6.0);
        out.push_back(new TsDbLine(tip, tip - d * size + side));
        out.push_back(new TsDbLine(tip, tip - d * size - side));
    }
    // Text suppressed with "." arrives here empty, and no text entity is made.
    if (!g.text.empty()) {
        auto* t = new TsDbMText;
        t->setLocation(g.textPoint);
        t->setNormal(mNormal);
        t->setTextHeight(dimReal(140) * (dimReal(40) > 0.0 ? dimReal(40) : 1.0));
        t->setAttachment(TsDbMText::kMiddleCenter);
        t->setContents(g.text.c_str());
        t->setRotation(mTextRotation);
        out.push_back(t);
    }
    for (TsDbEntity* e : out) {
        e->setColorIndex(0); // by block: the dimension's colour
    }
    return out;
}

bool TsDbDimension::worldDraw(TsGiWorldDraw* wd) const
{
    assertReadEnabled();
    const std::vector<TsDbEntity*> ents = makeEntities();
    for (TsDbEntity* e : ents) {
        // An aborted regeneration skips the drawing but not the delete, so the remaining entities
        // are still released.
        if (!wd->regenAbort())
            wd->geometry().draw(e);
        delete e;
    }
    return true;
}

// Refills the block in place when it can be opened, so its id and name stay the same for whatever
// refers to it; otherwise a new block is made. The flag argument has no effect.
Tsrn::ErrorStatus TsDbDimension::recomputeDimBlock(bool)
{
    assertWriteEnabled();
    TsDbDatabase* db = database();
    if (db == nullptr)
        return Tsrn::eNoDatabase;
    TsDbBlockTableRecord* block = nullptr;
    if (!mDimBlock.isNull() && !mDimBlock.isErased() &&
        tsdbOpenObject(block, mDimBlock, TsDb::kForWrite) == Tsrn::eOk) {
        // The old graphics are erased first, or the new ones would be added on top of them.
        for (const TsDbObjectId& id : block->entityIds()) {
            TsDbEntity* e = nullptr;
            if (tsdbOpenObject(e, id, TsDb::kForWrite) == Tsrn::eOk) {
                e->erase();
                e->close();
            }
        }
    } else {
        TsDbBlockTable* table = nullptr;
        Tsrn::ErrorStatus es = db->getBlockTable(table, TsDb::kForWrite);
        if (es != Tsrn::eOk)
            return es;
        block = new TsDbBlockTableRecord;
        // The name is built from the dimension's own handle, which keeps the blocks of different
        // dimensions apart.
        block->setName(("*D" + getDbHandle().toString()).c_str());
        TsDbObjectId blockId;
        es = table->add(blockId, block);
        table->close();
        // Until the table accepts the block it is still owned here, so a failed add deletes it.
        // mDimBlock is set only after success and never points to a rejected block.
        if (es != Tsrn::eOk) {
            delete block;
            return es;
        }
        mDimBlock = blockId;
    }
    for (TsDbEntity* e : makeEntities()) {
        e->setLayer(layerId());
        // An entity the block refuses is still owned here and is deleted; the rebuild goes on with
        // the rest and still reports eOk. An accepted one only has to be closed.
        if (block->appendTsDbEntity(e) != Tsrn::eOk) {
            delete e;
            continue;
        }
        e->close();
    }
    block->close();
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbDimension::keepDimBlock()
{
    assertReadEnabled();
    TsDbDatabase* db = database();
    if (db == nullptr)
        return Tsrn::eNoDatabase;
    TsDbBlockTableRecord* block = nullptr;
    // A block that cannot be opened is rebuilt as well. That path needs the dimension open for
    // write, while the path that keeps the block needs only read access.
    if (mDimBlock.isNull() || mDimBlock.isErased() || tsdbOpenObject(block, mDimBlock, TsDb::kForRead) != Tsrn::eOk)
        return recomputeDimBlock();
    // The block holds what the last rebuild made of the dimension as it still
    // stands, as many entities as the next rebuild would make; counted there
    // rather than drawn again (formatting the value is most of a rebuild).
    const std::size_t count = block->entityIds().size();
    block->close();
    return tsdbSkipHandles(db, count);
}

Tsrn::ErrorStatus TsDbDimension::transformBy(const TsGeMatrix3d& xform)
{
    if (xform.isSingular())
        return Tsrn::eNotApplicable;
    assertWriteEnabled();
    // The horizontal direction has to be taken before mNormal changes, because planeX is computed
    // from the old normal and rotation.
    const TsGeVector3d hx = xform * planeX();
    transformDefinitionPoints(xform);
    // A default text position follows from the definition points, which have just been
    // transformed; only an explicit one has to be moved itself.
    if (!mDefaultTextPosition)
        mTextPosition.transformBy(xform);
    mNormal = (xform * mNormal).normal();
    // The rotation is measured again about the new normal. Turning a dimension in the XY plane by
    // 90 degrees about Z leaves the normal alone and adds pi/2 to the rotation.
    mHorizontalRotation = TsDbEntityGeometry::angleAbout(mNormal, hx);
    return Tsrn::eOk;
}

// The new entities are added behind whatever entitySet already holds, and the caller takes them
// over.
Tsrn::ErrorStatus TsDbDimension::explode(std::vector<TsDbEntity*>& entitySet) const
{
    assertReadEnabled();
    for (TsDbEntity* e : makeEntities()) {
        e->setPropertiesFrom(this);
        entitySet.push_back(e);
    }
    return Tsrn::eOk;
}

// Joins the extents of the freshly built graphics, so a stale or absent block does not matter.
// Parts without extents are skipped; if none has any, the result is eInvalidExtents and the
// argument stays untouched.
Tsrn::ErrorStatus TsDbDimension::getGeomExtents(TsDbExtents& extents) const
{
    assertReadEnabled();
    TsDbExtents all;
    for (TsDbEntity* e : makeEntities()) {
        TsDbExtents x;
        if (e->getGeomExtents(x) == Tsrn::eOk)
            all.addExt(x);
        delete e;
    }
    if (all.isEmpty())
        return Tsrn::eInvalidExtents;
    extents = all;
    return Tsrn::eOk;
}

void TsDbDimension::list() const
{
    assertReadEnabled();
    std::string out;
    listCommon(out, "DIMENSION");
    out += "                    type: " + std::string(isA()->name()) + "\n";
    std::string measured; // the value itself, whatever text the dimension shows
    formatMeasurement(measured, measurement(), "");
    out += "             measurement: " + measured + "\n";
    out += "           text position: " + formatPoint(effectiveTextPosition()) + "\n";
    if (!mDimensionText.empty())
        out += "           text override: " + mDimensionText + "\n";
    // Extended data, an item a line: the application, then its values.
    const ResBufList data = xData();
    // An item of none of these types is still listed, with its code and an empty value.
    for (const TsResBufItem& item : data.items()) {
        std::string value;
        if (item.isString())
            value = item.asString();
        else if (item.isReal())
            value = std::to_string(item.asReal());
        else if (item.isInt())
            value = std::to_string(item.asInt());
        else if (item.isPoint())
            value = formatPoint(item.asPoint());
        else if (item.isId())
            value = item.asId().handle().toString();
        out += "           extended data: " + std::to_string(item.code) + " " + value + "\n";
    }
    tsdbListPrint(out);
}

// The fields have no tags, so their order is the format. dwgInFields must read the same types in
// the same order, with the base class first and the overrides last.
Tsrn::ErrorStatus TsDbDimension::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbEntity::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writePoint3d(mTextPosition);
    filer->writeBool(mDefaultTextPosition);
    filer->writeDouble(mTextRotation);
    filer->writeString(mDimensionText);
    filer->writeHardPointerId(mDimStyle);
    filer->writeVector3d(mNormal);
    filer->writeDouble(mElevation);
    filer->writeDouble(mHorizontalRotation);
    filer->writeHardOwnershipId(mDimBlock);
    mOverrides.dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbDimension::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbEntity::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    TsDbHardPointerId style;
    TsDbHardOwnershipId block;
    filer->readPoint3d(&mTextPosition);
    filer->readBool(&mDefaultTextPosition);
    filer->readDouble(&mTextRotation);
    filer->readString(&mDimensionText);
    filer->readHardPointerId(&style);
    filer->readVector3d(&mNormal);
    filer->readDouble(&mElevation);
    filer->readDouble(&mHorizontalRotation);
    filer->readHardOwnershipId(&block);
    // Style, block and overrides are held in locals until the overrides have been read, so a
    // failure there leaves those three members as they were. The simpler fields above have already
    // been replaced by then.
    TsDbDimVars overrides;
    if (overrides.dwgInFields(filer) != Tsrn::eOk)
        return filer->filerStatus();
    mDimStyle = style;
    mDimBlock = block;
    mOverrides = std::move(overrides);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbDimension::dxfOutFields(TsDbDxfFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbEntity::dxfOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // DXF refers to block and style by name. A null id or a record that cannot be opened leaves
    // the name empty, and the group is written all the same.
    std::string blockName, styleName;
    TsDbSymbolTableRecord* rec = nullptr;
    if (!mDimBlock.isNull() && tsdbOpenObject(rec, mDimBlock, TsDb::kForRead, true) == Tsrn::eOk) {
        blockName = rec->getName();
        rec->close();
    }
    if (!mDimStyle.isNull() && tsdbOpenObject(rec, mDimStyle, TsDb::kForRead, true) == Tsrn::eOk) {
        styleName = rec->getName();
        rec->close();
    }
    filer->writeSubclassMarker("TsDbDimension");
    filer->writeString(2, blockName);
    filer->writePoint3d(11, effectiveTextPosition());
    // The derived class gives the low type number and 32 is added as a flag: a diameter dimension,
    // type 3, writes 35.
    filer->writeInt16(70, static_cast<std::int16_t>(dxfType() | 32));
    filer->writeString(1, mDimensionText);
    filer->writeAngle(53, mTextRotation);
    filer->writeAngle(51, mHorizontalRotation);
    filer->writeVector3d(210, mNormal);
    filer->writeString(3, styleName);
    filer->writeDouble(42, measurement());
    // The derived class adds its own subclass marker and points, which must follow the common
    // groups above.
    dxfOutDefinitionPoints(filer);
    return filer->filerStatus();
}

bool TsDbDimension::dxfInItem(const TsResBufItem& item)
{
    switch (item.code) {
    // Block name, measured value and type are accepted but not stored; measurement() and dxfType()
    // supply the last two themselves.
    case 2: case 42: case 70: return true;
    // A position read from the file counts as explicit, just as after setTextPosition.
    case 11: mTextPosition = item.asPoint(); mDefaultTextPosition = false; return true;
    case 1: mDimensionText = item.asString(); return true;
    case 53: mTextRotation = item.asReal(); return true;
    case 51: mHorizontalRotation = item.asReal(); return true;
    // An unknown style name, or a dimension without a database, leaves the present style in place;
    // the item still counts as handled.
    case 3: if (database()) { const TsDbObjectId id = database()->dimStyleId(item.asString().c_str()); if (!id.isNull()) mDimStyle = id; } return true;
    case 210: return TsDbEntityGeometry::readDirection(item, mNormal);
    default: return TsDbEntity::dxfInItem(item);
    }
}

// Drops both points perpendicularly onto the dimension line and takes the middle of the feet. For
// (0,0) and (10,4) with a line along X through (3,8), the feet are (0,8) and (10,8) and the text
// point is (5,8).
TsGePoint3d TsDbDimension::linearTextPoint(const TsGePoint3d& x1, const TsGePoint3d& x2, const TsGePoint3d& dimLinePoint,
                                           const TsGeVector3d& dir)
{
    const TsGeVector3d d = dir.normal();
    const TsGePoint3d f1 = dimLinePoint + d * (x1 - dimLinePoint).dotProduct(d);
    const TsGePoint3d f2 = dimLinePoint + d * (x2 - dimLinePoint).dotProduct(d);
    return f1 + (f2 - f1) * 0.5;
}

void TsDbDimension::linearGraphics(Graphics& g, const TsGePoint3d& x1, const TsGePoint3d& x2,
                                   const TsGePoint3d& dimLinePoint, const TsGeVector3d& dir) const
{
    const TsGeVector3d d = dir.normal();
    // Feet of the extension lines on the dimension line.
    const TsGePoint3d f1 = dimLinePoint + d * (x1 - dimLinePoint).dotProduct(d);
    const TsGePoint3d f2 = dimLinePoint + d * (x2 - dimLinePoint).dotProduct(d);
    const double scale = dimReal(40) > 0.0 ? dimReal(40) : 1.0;
    const double exo = dimReal(42) * scale, exe = dimReal(44) * scale;
    for (const auto& [x, f] : {std::pair{x1, f1}, std::pair{x2, f2}}) {
        const TsGeVector3d up = f - x;
        // The line starts exo away from the measured point and runs exe past the dimension line:
        // from (0,0) to a foot at (0,8), with 0.5 and 1, it goes from (0,0.5) to (0,9). A foot no
        // farther off than exo gets no line.
        if (up.length() > exo) {
            const TsGeVector3d u = up.normal();
            g.lines.emplace_back(x + u * exo, f + u * exe);
        }
    }
    g.lines.emplace_back(f1, f2);
    // Coinciding feet give no direction for the arrows. Otherwise each arrow points outwards, away
    // from the other foot, so its strokes lie along the dimension line.
    if (!f1.isEqualTo(f2)) {
        g.arrows.emplace_back(f1, (f1 - f2).normal());
        g.arrows.emplace_back(f2, (f2 - f1).normal());
    }
    g.textPoint = effectiveTextPosition();
    g.text = measurementText();
}

// All angles are taken relative to d1, so a sweep across angle 0 works. With d1 at 350 and d2 at
// 20 degrees the sweep is 30; an arc point at 180 lies 190 from d1, outside it, and the result is
// 330.
double TsDbDimension::angleBetween(const TsGeVector3d& d1, const TsGeVector3d& d2, const TsGePoint3d& center,
                                   const TsGePoint3d& arcPoint, const TsGeVector3d& normal)
{
    // Counter-clockwise sweep from d1 to d2, or its complement when the arc point lies outside it.
    const double a1 = TsDbEntityGeometry::angleAbout(normal, d1);
    const double a2 = TsDbEntityGeometry::angleAbout(normal, d2);
    const double sweep = TsDbEntityGeometry::normalizeAngle(a2 - a1);
    // An arc point on the centre has no direction to choose a side by, so the plain sweep stands.
    if ((arcPoint - center).isZeroLength())
        return sweep;
    const double ap = TsDbEntityGeometry::normalizeAngle(TsDbEntityGeometry::angleAbout(normal, arcPoint - center) - a1);
    return ap <= sweep ? sweep : 2.0 * std::numbers::pi - sweep;
}

// Chooses the side as angleBetween does, so text and value describe the same angle. For directions
// at 0 and 90 degrees, an arc point at 45 puts the text at 45; one at 180 puts it at 90 + 270/2 =
// 225.
TsGePoint3d TsDbDimension::angularTextPoint(const TsGePoint3d& center, const TsGeVector3d& d1, const TsGeVector3d& d2,
                                            const TsGePoint3d& arcPoint, const TsGeVector3d& normal)
{
    const double r = (arcPoint - center).length();
    const double a1 = TsDbEntityGeometry::angleAbout(normal, d1);
    const double a2 = TsDbEntityGeometry::angleAbout(normal, d2);
    const double sweep = TsDbEntityGeometry::normalizeAngle(a2 - a1);
    const double ap = TsDbEntityGeometry::normalizeAngle(TsDbEntityGeometry::angleAbout(normal, arcPoint - center) - a1);
    const double mid = ap <= sweep ? a1 + sweep * 0.5 : a2 + (2.0 * std::numbers::pi - sweep) * 0.5;
    return TsDbEntityGeometry::pointAt(center, normal, r, mid);
}

void TsDbDimension::angularGraphics(Graphics& g, const TsGePoint3d& center, const TsGeVector3d& d1,
                                    const TsGeVector3d& d2, const TsGePoint3d& arcPoint, const TsGePoint3d& x1,
                                    const TsGePoint3d& x2) const
{
    const double r = (arcPoint - center).length();
    // Without a radius there is no arc to carry the arrows, so nothing is drawn, not even the
    // text.
    if (r <= 0.0)
        return;
    const double a1 = TsDbEntityGeometry::angleAbout(mNormal, d1);
    const double a2 = TsDbEntityGeometry::angleAbout(mNormal, d2);
    const double sweep = TsDbEntityGeometry::normalizeAngle(a2 - a1);
    const double ap = TsDbEntityGeometry::normalizeAngle(TsDbEntityGeometry::angleAbout(mNormal, arcPoint - center) - a1);
    // The arc runs counter-clockwise, so the complementary side starts at d2 and ends at d1. The
    // ends s and e then change places, while x1 is still paired with the start and x2 with the
    // end.
    const double start = ap <= sweep ? a1 : a2;
    const double span = ap <= sweep ? sweep : 2.0 * std::numbers::pi - sweep;
    const TsGeVector3d ref = mNormal.perpVector();
    const TsGeCircArc3d arc(center, mNormal, ref, r, start, start + span);
    g.arcs.push_back(arc);
    const TsGePoint3d s = arc.startPoint(), e = arc.endPoint();
    // Extension lines from the defining points out to the arc when they fall short of it.
    for (const auto& [x, p] : {std::pair{x1, s}, std::pair{x2, e}}) {
        if ((x - center).length() < r && !x.isEqualTo(p))
            g.lines.emplace_back(x, p);
    }
    std::vector<TsGeVector3d> der;
    arc.evalPoint(arc.startAng(), 1, der);
    // The first derivative points along increasing angle. It is negated at the start and kept at
    // the end, so both arrows point out of the arc and their strokes lie back towards it.
    g.arrows.emplace_back(s, -der[0].normal());
    arc.evalPoint(arc.endAng(), 1, der);
    g.arrows.emplace_back(e, der[0].normal());
    g.textPoint = effectiveTextPosition();
    g.text = measurementText();
}
