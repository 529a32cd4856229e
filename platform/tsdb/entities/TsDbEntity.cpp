/*
 * Holds the properties entities share, such as colour, layer, linetype and visibility, and
 * supplies default answers for the geometry calls that derived classes override. Property setters
 * check their argument before asking for write access, so a refused value changes nothing. Layers
 * and linetypes are stored as ids and turned into names, or found by name, through the database.
 * The DWG methods form a pair with a fixed field order, while DXF input is a loop that offers each
 * item to the virtual dxfInItem. Drawing and highlighting report to one recorder and one observer,
 * shared by all entities through file-level pointers.
 */
#include <tsdb/entities/TsDbEntity.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDbHighlightObserver.h>
#include <tsdb/entities/TsDbListOutput.h>
#include <tsdb/entities/TsGiRecordingDraw.h>

#include <algorithm>
#include <cstdio>
#include <utility>

TSRX_NO_CONS_DEFINE_MEMBERS(TsDbEntity, TsDbObject);

namespace {

// Not owned here: setDisplayRecorder swaps the pointer and nothing in these methods deletes it.
// While it is null, draw does nothing.
TsGiRecordingDraw* gDisplayRecorder = nullptr;
TsDbHighlightObserver gHighlightObserver = nullptr;

// Gives an empty string for a null id or a record that can't be opened, which callers take as
// having no name. The name is copied out before the record is closed.
std::string recordName(const TsDbObjectId& id)
{
    if (id.isNull())
        return std::string();
    TsDbSymbolTableRecord* rec = nullptr;
    if (tsdbOpenObject(rec, id, TsDb::kForRead, true) != Tsrn::eOk)
        return std::string();
    std::string name = rec->getName();
    rec->close();
    return name;
}

// Id of a named symbol-table record in the entity's drawing (the working one for an entity
// outside any): eNoDatabase without a drawing or a name, eKeyNotFound for an unknown name.
Tsrn::ErrorStatus recordIdByName(const TsDbEntity& entity, const char* name,
                                 TsDbObjectId (TsDbDatabase::*lookup)(const char*) const, TsDbObjectId& id)
{
    // The lookup is passed as a member pointer so that layers and linetypes share this fallback
    // from the entity's own database to the working one.
    TsDbDatabase* db = entity.database() ? entity.database() : tsdbWorkingDatabase();
    if (db == nullptr || name == nullptr)
        return Tsrn::eNoDatabase;
    id = (db->*lookup)(name);
    return id.isNull() ? Tsrn::eKeyNotFound : Tsrn::eOk;
}

} // namespace

TsDbEntity::TsDbEntity() = default;
TsDbEntity::~TsDbEntity() = default;

TsCmColor TsDbEntity::color() const
{
    assertReadEnabled();
    return TsCmColor(mColor);
}

Tsrn::ErrorStatus TsDbEntity::setColor(const TsCmColor& color, bool)
{
    // Not through setColorIndex: an override of one setter may call the other.
    const short colorIndex = color.colorIndex();
    // Valid indexes run from 0 to 256 inclusive; listCommon prints 0 as BYBLOCK. dwgInFields and
    // dxfInItem hold to the same range.
    if (colorIndex < 0 || colorIndex > 256)
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mColor = colorIndex;
    return Tsrn::eOk;
}

short TsDbEntity::colorIndex() const
{
    assertReadEnabled();
    return mColor;
}

Tsrn::ErrorStatus TsDbEntity::setColorIndex(short colorIndex, bool doSubents)
{
    // The qualified call skips virtual dispatch, so an overridden setColor that itself calls
    // setColorIndex can't loop back here.
    return TsDbEntity::setColor(TsCmColor(colorIndex), doSubents);
}

std::string TsDbEntity::layer() const
{
    return recordName(layerId());
}

TsDbObjectId TsDbEntity::layerId() const
{
    assertReadEnabled();
    return mLayer;
}

// Only finds the id; the id overload does the write check and the assignment. An unknown name
// returns the lookup's error and leaves the layer alone.
Tsrn::ErrorStatus TsDbEntity::setLayer(const char* layerName, bool doSubents)
{
    TsDbObjectId id;
    const Tsrn::ErrorStatus es = recordIdByName(*this, layerName, &TsDbDatabase::layerId, id);
    return es == Tsrn::eOk ? setLayer(id, doSubents) : es;
}

Tsrn::ErrorStatus TsDbEntity::setLayer(const TsDbObjectId& layerId, bool)
{
    // A null layer is what subClose takes as the sign that properties were never set, so it can't
    // be assigned through here.
    if (layerId.isNull())
        return Tsrn::eNullObjectId;
    assertWriteEnabled();
    mLayer = layerId;
    return Tsrn::eOk;
}

std::string TsDbEntity::linetype() const
{
    return recordName(linetypeId());
}

TsDbObjectId TsDbEntity::linetypeId() const
{
    assertReadEnabled();
    return mLinetype;
}

Tsrn::ErrorStatus TsDbEntity::setLinetype(const char* linetypeName, bool doSubents)
{
    TsDbObjectId id;
    const Tsrn::ErrorStatus es = recordIdByName(*this, linetypeName, &TsDbDatabase::linetypeId, id);
    return es == Tsrn::eOk ? setLinetype(id, doSubents) : es;
}

Tsrn::ErrorStatus TsDbEntity::setLinetype(const TsDbObjectId& linetypeId, bool)
{
    // As with the layer, null is kept for a linetype not yet set, which subClose replaces by a
    // default.
    if (linetypeId.isNull())
        return Tsrn::eNullObjectId;
    assertWriteEnabled();
    mLinetype = linetypeId;
    return Tsrn::eOk;
}

double TsDbEntity::linetypeScale() const
{
    assertReadEnabled();
    return mLinetypeScale;
}

Tsrn::ErrorStatus TsDbEntity::setLinetypeScale(double scale, bool)
{
    // This form also refuses NaN, which a test for scale <= 0.0 would let through.
    if (!(scale > 0.0))
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mLinetypeScale = scale;
    return Tsrn::eOk;
}

TsDb::LineWeight TsDbEntity::lineWeight() const
{
    assertReadEnabled();
    return static_cast<TsDb::LineWeight>(mLineWeight);
}

Tsrn::ErrorStatus TsDbEntity::setLineWeight(TsDb::LineWeight weight, bool)
{
    // Only the two ends of the range are checked, so a number between the named weights is
    // accepted and stored as it is.
    if (weight < TsDb::kLnWtByLwDefault || weight > 211)
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mLineWeight = weight;
    return Tsrn::eOk;
}

TsDb::Visibility TsDbEntity::visibility() const
{
    assertReadEnabled();
    return mVisibility;
}

Tsrn::ErrorStatus TsDbEntity::setVisibility(TsDb::Visibility visibility, bool)
{
    if (visibility != TsDb::kVisible && visibility != TsDb::kInvisible)
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mVisibility = visibility;
    return Tsrn::eOk;
}

// The source must be open for read and this entity for write. Colour, linetype scale, line weight
// and visibility are plain values and copied as they are; layer and linetype depend on the
// databases involved.
Tsrn::ErrorStatus TsDbEntity::setPropertiesFrom(const TsDbEntity* entity, bool)
{
    if (entity == nullptr)
        return Tsrn::eNullObjectPointer;
    entity->assertReadEnabled();
    assertWriteEnabled();
    mColor = entity->mColor;
    // Layer and linetype ids only make sense within one database.
    if (entity->database() == database() || database() == nullptr) {
        mLayer = entity->mLayer;
        mLinetype = entity->mLinetype;
    } else {
        // With different databases the ids are carried over by name. A name this database doesn't
        // know leaves the present layer or linetype in place.
        const std::string layerName = entity->layer(), ltName = entity->linetype();
        const TsDbObjectId l = database()->layerId(layerName.c_str());
        const TsDbObjectId t = database()->linetypeId(ltName.c_str());
        if (!l.isNull())
            mLayer = l;
        if (!t.isNull())
            mLinetype = t;
    }
    mLinetypeScale = entity->mLinetypeScale;
    mLineWeight = entity->mLineWeight;
    mVisibility = entity->mVisibility;
    return Tsrn::eOk;
}

void TsDbEntity::setDatabaseDefaults(TsDbDatabase* db)
{
    // An explicit database wins, then the entity's own, then the working one. With none of them
    // the entity stays unchanged.
    if (db == nullptr)
        db = database() ? database() : tsdbWorkingDatabase();
    if (db == nullptr)
        return;
    assertWriteEnabled();
    mLayer = db->clayer();
    // The current layer and linetype of the database may be null; layer zero and the by-layer
    // linetype stand in, so that the entity gets usable ids.
    if (mLayer.isNull())
        mLayer = db->layerZero();
    mLinetype = db->celtype();
    if (mLinetype.isNull())
        mLinetype = db->byLayerLinetype();
    mColor = db->cecolor();
    // Keeps the rule of setLinetypeScale that the scale is positive. Visibility is not among the
    // defaults and keeps its value.
    mLinetypeScale = db->celtscale() > 0.0 ? db->celtscale() : 1.0;
    mLineWeight = db->celweight();
}

Tsrn::ErrorStatus TsDbEntity::subClose()
{
    // A new entity that was appended without properties takes the database defaults.
    if (mLayer.isNull() && database() != nullptr && isWriteEnabled() && !isUndoing()) {
        // Only layer and linetype are filled in here, unlike in setDatabaseDefaults; a linetype
        // already chosen is kept. The isUndoing test stops a close during undo from adding values
        // of its own.
        TsDbDatabase* db = database();
        mLayer = db->clayer().isNull() ? db->layerZero() : db->clayer();
        if (mLinetype.isNull())
            mLinetype = db->celtype().isNull() ? db->byLayerLinetype() : db->celtype();
    }
    // The base close comes last because the fields above have to be written while the entity is
    // still open for write.
    return TsDbObject::subClose();
}

// The base entity has no geometry, so it draws nothing and still reports true.
bool TsDbEntity::worldDraw(TsGiWorldDraw*) const
{
    return true;
}

void TsDbEntity::viewportDraw(TsGiViewportDraw*) const {}

std::uint32_t TsDbEntity::setAttributes(TsGiDrawableTraits* traits) const
{
    assertReadEnabled();
    if (traits == nullptr)
        return 0;
    // The stored values are passed on as they are; by-layer settings are not resolved here.
    // Visibility is not handed to the traits.
    traits->setColor(mColor);
    traits->setLayer(mLayer);
    traits->setLineType(mLinetype);
    traits->setLineTypeScale(mLinetypeScale);
    traits->setLineWeight(mLineWeight);
    return 0;
}

Tsrn::ErrorStatus TsDbEntity::draw() const
{
    assertReadEnabled();
    if (gDisplayRecorder)
        gDisplayRecorder->drawEntity(this);
    return Tsrn::eOk;
}

// Returns the previous recorder so that a caller can put it back afterwards. Passing null turns
// recording off.
TsGiRecordingDraw* TsDbEntity::setDisplayRecorder(TsGiRecordingDraw* recorder)
{
    TsGiRecordingDraw* old = gDisplayRecorder;
    gDisplayRecorder = recorder;
    return old;
}

TsGiRecordingDraw* TsDbEntity::displayRecorder()
{
    return gDisplayRecorder;
}

TsDbHighlightObserver tsdbSetHighlightObserver(TsDbHighlightObserver observer)
{
    return std::exchange(gHighlightObserver, observer);
}

Tsrn::ErrorStatus TsDbEntity::highlight(const TsDbFullSubentPath& path, bool) const
{
    // A null subentity type in the path stands for the entity as a whole, kept as a flag; other
    // paths go into a list. The test before adding keeps that list free of duplicates.
    if (path.subentId().type() == TsDb::kNullSubentType)
        mHighlighted = true;
    else if (!isHighlighted(path))
        mHighlightedSubents.push_back(path);
    // The observer is told on each call, even when the path was highlighted already.
    if (gHighlightObserver != nullptr)
        gHighlightObserver(*this, path, true);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbEntity::unhighlight(const TsDbFullSubentPath& path, bool) const
{
    if (path.subentId().type() == TsDb::kNullSubentType)
        mHighlighted = false;
    else
        std::erase(mHighlightedSubents, path);
    if (gHighlightObserver != nullptr)
        gHighlightObserver(*this, path, false);
    return Tsrn::eOk;
}

// The two kinds of highlight are answered separately: with the whole entity highlighted, a
// subentity path still gives false unless it was added itself.
bool TsDbEntity::isHighlighted(const TsDbFullSubentPath& path) const
{
    if (path.subentId().type() == TsDb::kNullSubentType)
        return mHighlighted;
    return std::find(mHighlightedSubents.begin(), mHighlightedSubents.end(), path) != mHighlightedSubents.end();
}

Tsrn::ErrorStatus TsDbEntity::getGripPoints(std::vector<TsGePoint3d>&, std::vector<int>&, std::vector<int>&) const
{
    return Tsrn::eNotApplicable;
}

// Forwards to the virtual overload with the mode and id lists thrown away, so a derived class
// needs to override only that one. Its override hides this overload unless it adds a using
// declaration, as TsDbEllipse does.
Tsrn::ErrorStatus TsDbEntity::getGripPoints(std::vector<TsGePoint3d>& gripPoints) const
{
    std::vector<int> modes, ids;
    return getGripPoints(gripPoints, modes, ids);
}

Tsrn::ErrorStatus TsDbEntity::getGripPoints(std::vector<void*>&, double, int, const TsGeVector3d&, int) const
{
    return Tsrn::eNotImplemented;
}

// The default can only move the entity as a whole: it translates when each grip is named and
// otherwise refuses. An ellipse has five grips, so indices 0 to 4 move it, while index 0 alone
// gives eNotApplicable.
Tsrn::ErrorStatus TsDbEntity::moveGripPointsAt(const std::vector<int>& indices, const TsGeVector3d& offset)
{
    std::vector<TsGePoint3d> grips;
    if (getGripPoints(grips) != Tsrn::eOk)
        return Tsrn::eNotApplicable;
    // Flags instead of a count make repeated indices harmless; those out of range are ignored.
    std::vector<bool> moved(grips.size(), false);
    for (int i : indices)
        if (i >= 0 && static_cast<std::size_t>(i) < grips.size())
            moved[static_cast<std::size_t>(i)] = true;
    for (bool m : moved)
        if (!m)
            return Tsrn::eNotApplicable;
    return transformBy(TsGeMatrix3d::translation(offset));
}

Tsrn::ErrorStatus TsDbEntity::getOsnapPoints(TsDb::OsnapMode, std::intptr_t, const TsGePoint3d&, const TsGePoint3d&,
                                             const TsGeMatrix3d&, std::vector<TsGePoint3d>&, std::vector<int>&) const
{
    return Tsrn::eNotApplicable;
}

Tsrn::ErrorStatus TsDbEntity::transformBy(const TsGeMatrix3d&)
{
    return Tsrn::eNotApplicable;
}

// On success the caller owns the copy. On failure the output stays null and the copy is deleted,
// while this entity is never altered.
Tsrn::ErrorStatus TsDbEntity::getTransformedCopy(const TsGeMatrix3d& xform, TsDbEntity*& entity) const
{
    entity = nullptr;
    TsDbEntity* copy = TsDbEntity::cast(clone());
    if (copy == nullptr)
        return Tsrn::eNotApplicable;
    const Tsrn::ErrorStatus es = copy->transformBy(xform);
    if (es != Tsrn::eOk) {
        delete copy;
        return es;
    }
    entity = copy;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbEntity::explode(std::vector<TsDbEntity*>&) const
{
    return Tsrn::eNotApplicable;
}

Tsrn::ErrorStatus TsDbEntity::getGeomExtents(TsDbExtents&) const
{
    return Tsrn::eInvalidExtents;
}

Tsrn::ErrorStatus TsDbEntity::getPlane(TsGePlane&, TsDb::Planarity& planarity) const
{
    // Set even though the call fails, so that the caller's variable doesn't stay uninitialized.
    planarity = TsDb::kNonPlanar;
    return Tsrn::eNotApplicable;
}

bool TsDbEntity::isPlanar() const
{
    TsGePlane plane;
    TsDb::Planarity planarity;
    // The status is tested first, so planarity is read only after getPlane has succeeded. Both
    // conditions must hold.
    return getPlane(plane, planarity) == Tsrn::eOk && planarity != TsDb::kNonPlanar;
}

TsDbEntity* TsDbEntity::cloneMeForDragging()
{
    return TsDbEntity::cast(clone());
}

Tsrn::ErrorStatus TsDbEntity::getSubentPathsAtGsMarker(TsDb::SubentType, std::intptr_t, const TsGePoint3d&,
                                                       const TsGeMatrix3d&, int& numPaths,
                                                       TsDbFullSubentPath*& subentPaths, int,
                                                       const TsDbObjectId*) const
{
    // The outputs are cleared so that a caller who loops over the paths or frees them finds an
    // empty result.
    numPaths = 0;
    subentPaths = nullptr;
    return Tsrn::eNotApplicable;
}

TsDbEntity* TsDbEntity::subentPtr(const TsDbFullSubentPath&) const
{
    return nullptr;
}

TsDbEntity* TsDbEntity::internalSubentPtr(const TsDbFullSubentPath&) const
{
    return nullptr;
}

Tsrn::ErrorStatus TsDbEntity::internalSubentId(const TsDbFullSubentPath&, TsDbSubentId& id) const
{
    id = TsDbSubentId();
    return Tsrn::eNotApplicable;
}

std::string TsDbEntity::formatDouble(double v)
{
    char buf[64];
    // Fixed notation with four decimals, so 2.5 gives 2.5000. snprintf cuts a text longer than 63
    // characters to fit the buffer.
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

std::string TsDbEntity::formatPoint(const TsGePoint3d& p)
{
    return "X=" + formatDouble(p.x) + "  Y=" + formatDouble(p.y) + "  Z=" + formatDouble(p.z);
}

// Appends to the text so that a derived list can add its own lines after these, as the ellipse
// does. Colour and linetype appear only when they differ from by-layer, and the handle only when
// the entity has an id.
void TsDbEntity::listCommon(std::string& out, const char* title) const
{
    out += std::string("                  ") + title + "    Layer: \"" + layer() + "\"\n";
    out += "                            Space: " + std::string(database() ? "Model space" : "(not in a drawing)") + "\n";
    if (!objectId().isNull())
        out += "                   Handle = " + getDbHandle().toString() + "\n";
    if (mColor != TsCmColor::kByLayer)
        out += "                   Color: " + std::string(mColor == 0 ? "BYBLOCK" : std::to_string(mColor)) + "\n";
    const std::string lt = linetype();
    if (!lt.empty() && lt != "ByLayer")
        out += "                Linetype: \"" + lt + "\"\n";
}

void TsDbEntity::list() const
{
    assertReadEnabled();
    std::string out;
    // A class registered with an empty DXF name is listed under its class name instead.
    listCommon(out, isA()->dxfName()[0] ? isA()->dxfName() : isA()->name());
    tsdbListPrint(out);
}

Tsrn::ErrorStatus TsDbEntity::dwgOutFields(TsDbDwgFiler* filer) const
{
    assertReadEnabled();
    Tsrn::ErrorStatus es = TsDbObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The order and widths here must match the reads in dwgInFields, since the values carry no
    // tags.
    filer->writeInt16(mColor);
    filer->writeHardPointerId(mLayer);
    filer->writeHardPointerId(mLinetype);
    filer->writeDouble(mLinetypeScale);
    filer->writeInt32(mLineWeight);
    filer->writeInt16(static_cast<std::int16_t>(mVisibility));
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbEntity::dwgInFields(TsDbDwgFiler* filer)
{
    assertWriteEnabled();
    Tsrn::ErrorStatus es = TsDbObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Values are read into locals and reach the members only once the filer reports success, so a
    // failed read leaves these properties as they were.
    std::int16_t color = 256, vis = 0;
    TsDbHardPointerId layer, ltype;
    double lts = 1.0;
    std::int32_t lw = -1;
    filer->readInt16(&color);
    filer->readHardPointerId(&layer);
    filer->readHardPointerId(&ltype);
    filer->readDouble(&lts);
    filer->readInt32(&lw);
    filer->readInt16(&vis);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // Values out of range are replaced instead of failing the read: colour 300 becomes by-layer, a
    // scale of -2 becomes 1, and a visibility other than 1 means visible.
    mColor = (color >= 0 && color <= 256) ? color : TsCmColor::kByLayer;
    mLayer = layer;
    mLinetype = ltype;
    mLinetypeScale = lts > 0.0 ? lts : 1.0;
    mLineWeight = lw;
    mVisibility = vis == 1 ? TsDb::kInvisible : TsDb::kVisible;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbEntity::dxfOutFields(TsDbDxfFiler* filer) const
{
    assertReadEnabled();
    Tsrn::ErrorStatus es = TsDbObject::dxfOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSubclassMarker("TsDbEntity");
    // Layer and linetype go out as names, and dxfInItem looks them up again on reading. An entity
    // whose linetype has no name leaves out group 6.
    filer->writeString(8, layer());
    const std::string lt = linetype();
    if (!lt.empty())
        filer->writeString(6, lt);
    filer->writeInt16(62, mColor);
    filer->writeInt16(370, static_cast<std::int16_t>(mLineWeight));
    filer->writeDouble(48, mLinetypeScale);
    filer->writeInt16(60, static_cast<std::int16_t>(mVisibility));
    return filer->filerStatus();
}

// The result tells whether the code was recognized, not whether its value was used. Derived
// classes handle their own codes first and pass the rest up, so false from here means nobody knew
// it.
bool TsDbEntity::dxfInItem(const TsResBufItem& item)
{
    switch (item.code) {
    case 8: {
        // Finding the id needs a database, so the entity should belong to one before its fields
        // are read. Without one, or with an unknown name, the present layer stays.
        TsDbDatabase* db = database();
        const TsDbObjectId id = db ? db->layerId(item.asString().c_str()) : TsDbObjectId();
        if (!id.isNull())
            mLayer = id;
        return true;
    }
    case 6: {
        TsDbDatabase* db = database();
        const TsDbObjectId id = db ? db->linetypeId(item.asString().c_str()) : TsDbObjectId();
        if (!id.isNull())
            mLinetype = id;
        return true;
    }
    case 62:
        // An index out of range is dropped and the earlier colour kept, whereas dwgInFields falls
        // back to by-layer.
        if (item.asInt() >= 0 && item.asInt() <= 256)
            mColor = static_cast<short>(item.asInt());
        return true;
    case 370:
        mLineWeight = static_cast<int>(item.asInt());
        return true;
    case 48:
        if (item.asReal() > 0.0)
            mLinetypeScale = item.asReal();
        return true;
    case 60:
        mVisibility = item.asInt() == 1 ? TsDb::kInvisible : TsDb::kVisible;
        return true;
    default:
        return false;
    }
}

Tsrn::ErrorStatus TsDbEntity::dxfInFields(TsDbDxfFiler* filer)
{
    assertWriteEnabled();
    Tsrn::ErrorStatus es = TsDbObject::dxfInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Every remaining item goes to the most derived class that knows its code; subclass
    // markers and codes nobody knows are passed over.
    TsResBufItem item;
    // The call below is virtual: on an ellipse, code 40 is taken as the radius ratio by
    // TsDbEllipse, while a code it doesn't handle is passed up to its base class.
    while (!filer->atEOF()) {
        // A failed read ends the loop without an error of its own; the filer status returned at
        // the end tells the caller whether the input was sound.
        if (filer->readItem(item) != Tsrn::eOk)
            break;
        if (item.code == 100)
            continue;
        dxfInItem(item);
    }
    return filer->filerStatus();
}
