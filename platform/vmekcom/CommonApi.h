#pragma once
// The common programming interface of the product family: modules that do not
// link against a modeller ask it questions about entities of a drawing. This
// base knows the entity kinds and tells an entity's kind from its run-time
// class; a modeller's implementation (FormwellComApi) answers the rest.
class TsRxObject;

class CommonApi {
public:
    enum ComEntityType {
        kCutLine = 1,
        kPart = 2,
        kWorkAxisDisplay = 3,
        kWorkPlaneDisplay = 4,
        kWorkPointDisplay = 5,
        kBreakLine = 6,
        kCosmeticThread = 7,
    };

    CommonApi() = default;
    CommonApi(const CommonApi&) = delete;
    CommonApi& operator=(const CommonApi&) = delete;
    virtual ~CommonApi();

    // 1 when the object's run-time class, or a class it derives from, has the
    // kind's name (entityTypeName) as its class or database class name; 0 for
    // a null object and for a kind without a name.
    virtual int isEntityType(const TsRxObject* object, ComEntityType kind);
    // The class name that names the kind; empty here.
    virtual const char* entityTypeName(ComEntityType kind);
};
