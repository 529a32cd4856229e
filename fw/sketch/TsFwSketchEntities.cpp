#include "sketch/TsFwSketchEntities.h"

#include <tsdb/TsRxClass.h>
#include <tsme/TsMeClassInitializer.h>
#include <tsrn/TsRnCommandRunner.h>

#include <string>

// Sketch entities register like every database class of the module, but the
// line, arc and circle answer isA themselves.
#define FW_SKETCH_ENTITY_DEFINE_(CLASS, PARENT, DXFNAME)                                   \
    TsRxClass* CLASS::gpDesc = nullptr;                                                    \
    TsRxClass* CLASS::desc() { return FwRx::lookup(gpDesc, #CLASS); }                      \
    FW_RX_PSEUDO_CONSTRUCTOR_(CLASS)                                                       \
    void CLASS::rxInit(TsRxAppNameChangeFunc appNameChange)                                \
    {                                                                                      \
        if (FwRx::alreadyRegistered(gpDesc, #CLASS))                                       \
            return;                                                                        \
        gpDesc = newTsRxClass(#CLASS, #PARENT, 25, 0, 0, &CLASS##_pseudoConstructor, DXFNAME, \
                              FW_APP_NAME, appNameChange);                                 \
    }                                                                                      \
    void CLASS::rxInit() { CLASS::rxInit(static_cast<TsRxAppNameChangeFunc>(nullptr)); }   \
    std::uint32_t CLASS::setAttributes(TsGiDrawableTraits* traits) const                   \
    {                                                                                      \
        return PARENT::setAttributes(traits) | 0x40;                                       \
    }                                                                                      \
    FW_RX_INITIALIZER_(CLASS, PARENT)

FW_SKETCH_ENTITY_DEFINE_(TsFwLine, TsDbLine, "TSRN_LINE")
FW_SKETCH_ENTITY_DEFINE_(TsFwArc, TsDbArc, "TSRN_ARC")
FW_SKETCH_ENTITY_DEFINE_(TsFwCircle, TsDbCircle, "TSRN_CIRCLE")
FW_SKETCH_ENTITY_DEFINE_(TsFwEllipse, TsDbEllipse, "TSRN_ELLIPSE")
FW_SKETCH_ENTITY_DEFINE_(TsFwSpline, TsDbSpline, "TSRN_SPLINE")

TsRxClass* sketchEntityClass(const TsDbEntity* entity, TsRxClass* own, TsRxClass* host,
                             std::initializer_list<const char*> commands)
{
    std::string command = TsRnCommandRunner::current();
    if (command.empty())
        command = " ";
    if (!entity->isWriteEnabled())
        for (const char* c : commands)
            if (command == c)
                return host;
    return own != nullptr ? own : host;
}

TsRxClass* TsFwLine::isA() const
{
    return sketchEntityClass(this, TsFwLine::desc(), TsDbLine::desc(), {"EXTEND", "FILLET", "STRETCH"});
}

TsRxClass* TsFwArc::isA() const
{
    return sketchEntityClass(this, TsFwArc::desc(), TsDbArc::desc(), {"FILLET", "STRETCH"});
}

TsRxClass* TsFwCircle::isA() const { return sketchEntityClass(this, TsFwCircle::desc(), TsDbCircle::desc(), {"STRETCH"}); }
TsRxClass* TsFwEllipse::isA() const { return TsFwEllipse::desc(); }
TsRxClass* TsFwSpline::isA() const { return TsFwSpline::desc(); }
