// Thread lines of tapped holes: host circles and arcs in the block of the hole's part,
// listed by the hole in drawing order and reused pass after pass.
//
// The hole's record keeps no list of them (drawings after 6.0.0.8 file none), so lines
// saved with the drawing would be orphaned when it is opened again. They are therefore
// drawn for the session only (left out of saves and of undo) and made again from the
// part's body: after each update of the part, when a drawing has been opened, and after
// undo and redo.
#include "feature/hole/TsFwHoleFeat.h"

#include "feature/hole/FwThreadTags.h"
#include "feature/hole/KlvxExternalThreadFeat.h"
#include "feature/hole/TsFwThreadDisplay.h"

#include "app/FwPartUpdatedWork.h"
#include "app/TsFwAppl.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/FwObjectRead.h"
#include "feature/hole/FwHoleFaceQueries.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbUnfiled.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsEditorReactor.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
constexpr int kMaxTapLines = 100;
constexpr double kOutward = 1.02;
constexpr double kInward = 0.98;

bool isCylinderFace(const FACE* face)
{
    if (face == nullptr || face->geometry() == nullptr || face->geometry()->equation().type() != cone_type)
        return false;
    return static_cast<const cone&>(face->geometry()->equation()).cylinder() && FwHole::isValidConicalFace(face);
}

// One line into its slot: the entity there is reused when it is of the kind needed and
// lies in the part's block, else it is replaced.
bool placeLine(TsDbBlockTableRecord* block, TsDbObjectId& slot, const TsFwThreadDisplay::Isoline& l, double radius,
               int colour)
{
    TsDbEntity* entity = nullptr;
    if (!slot.isNull() && tsdbOpenObject(entity, slot, TsDb::kForWrite, true) == Tsrn::eOk) {
        if (entity->isErased())
            entity->erase(false);
        const bool kind = l.full ? TsDbCircle::cast(entity) != nullptr : TsDbArc::cast(entity) != nullptr;
        if (!kind || entity->ownerId() != block->objectId()) {
            entity->erase(true);
            entity->close();
            entity = nullptr;
        }
    }
    if (entity == nullptr) {
        TsDbEntity* made = l.full ? static_cast<TsDbEntity*>(new TsDbCircle(l.centre, l.normal, radius))
                                  : new TsDbArc(l.centre, l.normal, radius, l.start, l.end);
        TsDbObjectId id;
        if (block->appendTsDbEntity(id, made) != Tsrn::eOk) {
            delete made;
            return false;
        }
        tsdbSetUnfiled(id, true);
        slot = id;
        entity = made;
    }
    auto* c = static_cast<TsDbCircularCurve*>(entity);
    c->setCenter(l.centre);
    c->setNormal(l.normal);
    c->setRadius(radius);
    if (auto* arc = TsDbArc::cast(entity)) {
        arc->setStartAngle(l.start);
        arc->setEndAngle(l.end);
    }
    entity->setVisibility(TsDb::kVisible);
    entity->setColorIndex(static_cast<short>(colour));
    entity->close();
    return true;
}

// The lines of the list from `used` on are erased; their slots stay for a later pass.
void eraseSurplus(const std::vector<TsDbObjectId>& curves, int used)
{
    for (std::size_t i = static_cast<std::size_t>(std::max(used, 0)); i < curves.size(); ++i) {
        TsDbEntity* e = nullptr;
        if (tsdbOpenObject(e, curves[i], TsDb::kForWrite) != Tsrn::eOk)
            continue;
        e->erase(true);
        e->close();
    }
}

bool isUndoOrRedo(const char* cmd)
{
    if (cmd == nullptr)
        return false;
    for (const char* name : {"U", "UNDO", "REDO", "MREDO"})
        if (std::strcmp(cmd, name) == 0)
            return true;
    return false;
}

// Makes the lines again where filing and undo cannot bring them.
// An opened drawing is drawn at the end of the command that opened it, once it is the
// drawing being edited (its units are the host's then).
class TapHoleThreadsReactor : public TsEditorReactor {
public:
    void dwgFileOpened(TsDbDatabase*, const char*) override { mOpened = true; }
    void commandEnded(const char* cmd) override
    {
        if (!mOpened && !isUndoOrRedo(cmd))
            return;
        mOpened = false;
        TsFwHoleFeat::displayTapHoleThreads(TsMeService::currentDoc().hostDatabase());
    }

private:
    bool mOpened = false;
};

// The host's editor outlives the module: the reactor leaves it when the module unloads.
struct RegisterTapHolePass {
    TapHoleThreadsReactor reactor;
    RegisterTapHolePass()
    {
        FwPartUpdatedWork::add(
            [](const TsDbObjectId& part) { TsFwHoleFeat::displayTapHoleThreads(DbRef<TsFwPart>(part)); });
        TsEditor::instance().addReactor(&reactor);
    }
    ~RegisterTapHolePass() { TsEditor::instance().removeReactor(&reactor); }
} gRegisterTapHolePass;
} // namespace

int TsFwHoleFeat::tapLineCount(double length, double pitch, int units, bool metricDrawing)
{
    if (!(length > 0) || !std::isfinite(length))
        length = 1.0;
    if (units == kUnitsNotSet)
        units = metricDrawing ? kMillimetre : kInch;
    const double turns = KlvxExternalThreadFeat::threadTurns(length, pitch, units, metricDrawing);
    if (!std::isfinite(turns) || turns <= 0)
        return 0;
    // Whole turns, not lost to the rounding of a unit conversion (12.7 mm at 20 per inch is 10).
    return static_cast<int>(std::min(std::floor(turns + 1e-9), static_cast<double>(kMaxTapLines)));
}

Fw::Status TsFwHoleFeat::drawTappedHoleThreads(const DbRef<TsFwPart>& part, FACE* face, int count, bool outward,
                                               int colour, int& used, std::vector<TsDbObjectId>& curves,
                                               double& maxDiameter)
{
    TsDbObjectId blockId;
    std::vector<TsFwThreadDisplay::Isoline> lines;
    {
        FwObjectRead<TsFwPart> p(part.id());
        if (!p)
            return Fw::Status(5000);
        blockId = p->ownerId();
        if (count <= 0)
            return Fw::eOk;
        if (!TsFwThreadDisplay::faceIsolines(face, std::min(count, kMaxTapLines), p.get(), lines))
            return Fw::Status(5000);
    }
    TsDbBlockTableRecord* block = nullptr;
    if (blockId.isNull() || tsdbOpenObject(block, blockId, TsDb::kForWrite) != Tsrn::eOk)
        return Fw::Status(5000);
    const double factor = outward ? kOutward : kInward;
    int placed = 0;
    for (const TsFwThreadDisplay::Isoline& l : lines) {
        const std::size_t slot = static_cast<std::size_t>(used + placed);
        if (slot >= curves.size())
            curves.resize(slot + 1);
        if (!placeLine(block, curves[slot], l, l.radius * factor, colour))
            continue;
        maxDiameter = std::max(maxDiameter, 2 * l.radius);
        ++placed;
    }
    block->close();
    used += placed;
    return Fw::eOk;
}

void TsFwHoleFeat::displayTapHoleThreads(const DbRef<TsFwPart>& partRef)
{
    TsFwFeatureTsMeDbRefArray holes;
    BODY* body = nullptr;
    TsDbDatabase* db = nullptr;
    {
        FwObjectRead<TsFwPart> part(partRef.id());
        if (!part || !part->hasTappedHoles())
            return;
        part->getFeature(TsFwHoleFeat::desc(), holes);
        body = part->getBody();
        db = part->database();
    }
    const bool metric = KlvxExternalThreadFeat::metricDrawing(db);
    std::vector<TsDbObjectId> drawn;
    ENTITY_LIST faces;
    if (body != nullptr)
        api_get_faces(body, faces);
    for (int i = 0; i < faces.count(); ++i) {
        auto* face = static_cast<FACE*>(faces[i]);
        if (!isCylinderFace(face))
            continue;
        for (ATTRIB_STAG* s = FwThread::firstStag(face->geometry()); s != nullptr; s = FwThread::nextStag(s)) {
            DbRef<TsFwHoleFeat> hole(s->featureId().leafFeature().id(), TsDb::kForWrite);
            if (!hole.isOpen() || hole->isTapped() != 1)
                continue;
            // The first tapped hole named on the surface decides; at most one per face.
            if (hole->getDisplayThreads()) {
                if (std::find(drawn.begin(), drawn.end(), hole->objectId()) == drawn.end()) {
                    drawn.push_back(hole->objectId());
                    hole->mValidDisplayCurves = 0;
                }
                int colour = hole->getFeatureColor();
                if (colour == kNoColor) {
                    FwObjectRead<TsFwPart> part(partRef.id());
                    colour = part ? part->colorIndex() : 0;
                }
                const int count =
                    tapLineCount(FwHole::getCylinderLength(face), hole->getPitch(), hole->getUnits(), metric);
                int used = hole->mValidDisplayCurves;
                double maxDiameter = 0;
                if (hole->drawTappedHoleThreads(partRef, face, count, false, colour, used, hole->mDisplayCurves,
                                                maxDiameter) == Fw::eOk)
                    hole->mValidDisplayCurves = used;
            }
            break;
        }
    }
    // Every hole of the part, drawn this pass or not (no longer tapped, threads hidden,
    // its wall gone), keeps only the lines it used.
    for (int i = 0; i < holes.length(); ++i) {
        DbRef<TsFwHoleFeat> hole(holes[i].id(), TsDb::kForWrite);
        if (!hole.isOpen())
            continue;
        const bool wasDrawn = std::find(drawn.begin(), drawn.end(), hole->objectId()) != drawn.end();
        eraseSurplus(hole->mDisplayCurves, wasDrawn ? hole->mValidDisplayCurves : 0);
        hole->mValidDisplayCurves = 0;
    }
}

void TsFwHoleFeat::displayTapHoleThreads(TsDbDatabase* db)
{
    if (db == nullptr)
        return;
    DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db).id(), TsDb::kForWrite);
    if (!mgr.isOpen())
        return;
    TsFwDepMgr::PartArray parts;
    mgr->getAllParts(parts, 0, 0);
    mgr.release();
    for (int i = 0; i < parts.length(); ++i)
        displayTapHoleThreads(DbRef<TsFwPart>(parts[i].id()));
}

int TsFwHoleFeat::threadLineEntities() const
{
    int n = 0;
    for (const TsDbObjectId& id : mDisplayCurves)
        n += !id.isNull() && !id.isErased() ? 1 : 0;
    return n;
}
