#pragma once
// The system attributes of one database object. They are kept in the object's
// extended data under the registered application "KLVXSYSTEMATTRIBUTES" (so
// they are filed, copied and undone with the object), one name item followed
// by one value item each, in the order they were appended.
//
// Applications of older releases kept the same kind of attributes in their own
// extended data (the application's name, then name and value items);
// `migrate` moves those of one application into the system attributes.
//
// Reading needs the object open for read; append, set and migrate need it
// open for write (else eNotOpenForWrite, nothing changed).
#include <klvxattr/KlvxSystemAttribute.h>

#include <tsdb/TsrnErrorStatus.h>

#include <vector>

class ResBufList;
class TsDbObject;

class KlvxSystemAttributeService {
public:
    static constexpr const char* kAppName = "KLVXSYSTEMATTRIBUTES";

    explicit KlvxSystemAttributeService(TsDbObject* object) : mObject(object) {}

    // Every system attribute of the object, in order; empty without an object
    // or when the object's system attributes are damaged.
    std::vector<KlvxSystemAttribute> all() const;
    // The attribute of that name (names compare exactly); false when there is none.
    bool find(const char* name, KlvxSystemAttribute& out) const;
    // Appends a new attribute; eDuplicateKey when one of that name exists,
    // eInvalidInput for an empty name or a real value that is not finite,
    // eInvalidData when the object's system attributes are damaged (they
    // stay as they are).
    Tsrn::ErrorStatus append(const KlvxSystemAttribute& attribute);
    // Gives an existing attribute its new value, or appends it.
    Tsrn::ErrorStatus set(const KlvxSystemAttribute& attribute);
    // Moves the attributes the application kept in its own extended data into
    // the system attributes (a system attribute of the same name keeps its
    // value) and removes the application's extended data. An application
    // without extended data changes nothing. Extended data that is not a run
    // of name and value items (or damaged system attributes) is refused with
    // eInvalidData, nothing moved.
    Tsrn::ErrorStatus migrate(const char* appName);

private:
    bool load(std::vector<KlvxSystemAttribute>& out) const;
    // Appends the attribute, or (replace) gives an existing one its value.
    Tsrn::ErrorStatus put(const KlvxSystemAttribute& attribute, bool replace);
    Tsrn::ErrorStatus write(const std::vector<KlvxSystemAttribute>& attributes);

    TsDbObject* mObject;
};
