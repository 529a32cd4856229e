#pragma once
#include <cstdio>

#include <gkr/entity_list.h>
#include <gkr/outcome.h>
#include <gkr/tolerances.h>
#pragma GCC visibility push(default)

class ATTRIB;
class BULLETIN;
class BODY;
class pointer_map;

enum SCAN_TYPE { SCAN_COPY, SCAN_DISTRIBUTE, SCAN_DELETE, SCAN_UNSPECIFIED };
enum BULLETIN_TYPE { NO_BULLETIN = 0, CREATE_BULLETIN = 1, CHANGE_BULLETIN = 2, DELETE_BULLETIN = 3 };

// Type codes of the kernel's own classes (the codes of registered classes start at 1000).
enum : int {
    ENTITY_TYPE = 1,
    ATTRIB_TYPE = 2,
    ATTRIB_TAG_TYPE = 3,
    ATTRIB_SYS_TYPE = 4,
    ATTRIB_INTCOED_TYPE = 5,
    BODY_TYPE = 10,
    LUMP_TYPE = 11,
    SHELL_TYPE = 12,
    WIRE_TYPE = 13,
    FACE_TYPE = 14,
    LOOP_TYPE = 15,
    COEDGE_TYPE = 16,
    EDGE_TYPE = 17,
    VERTEX_TYPE = 18,
    SURFACE_TYPE = 20,
    PLANE_TYPE = 21,
    CONE_TYPE = 22,
    SPHERE_TYPE = 23,
    TORUS_TYPE = 24,
    SPLINE_TYPE = 25,
    CURVE_TYPE = 30,
    STRAIGHT_TYPE = 31,
    ELLIPSE_TYPE = 32,
    INTCURVE_TYPE = 33,
    PCURVE_TYPE = 40,
    APOINT_TYPE = 41,
};

// Level-walk rule shared by every class: own code at level 0 and at its own level,
// the parent's answer in between and for negative levels, -1 above.
struct gkr_type_info {
    int code;
    int level;
    const gkr_type_info* parent;
    const char* name;
};
int gkr_identity(const gkr_type_info& t, int level);

// Base of every kernel object: topology, geometry and attributes. Entities are
// never deleted directly while a bulletin board may refer to them: api_del_entity
// or lose() record the deletion and the bulletin frees the object when it is discarded.
class ENTITY {
public:
    ENTITY();
    ENTITY(const ENTITY&) = default;
    ENTITY& operator=(const ENTITY&) = default;
    virtual ~ENTITY();

    virtual int identity(int level = 0) const;
    virtual const char* type_name() const;
    virtual int size() const { return sizeof(ENTITY); }
    virtual void debug_ent(FILE* fp) const;

    // Backup copy for a change bulletin: same class, same data.
    virtual ENTITY* make_copy() const;
    // Exchange the recorded data with a backup made by make_copy (rolling a change).
    // Subclasses holding data call their parent's roll_swap and swap their own members.
    virtual void roll_swap(ENTITY* other);
    // Told when a bulletin about this entity is rolled (kind of the bulletin before rolling).
    virtual void roll_notify(BULLETIN_TYPE kind, ENTITY* other) {}

    // Save protocol: save() writes one record through the save stream functions.
    virtual void save(ENTITY_LIST& list) const;
    virtual void fix_pointers(ENTITY* array[], SCAN_TYPE scan);
    virtual void copy_scan(ENTITY_LIST& list, SCAN_TYPE scan = SCAN_COPY, int dpcpy_skip = 0) const;
    virtual ENTITY* copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const;
    virtual logical is_deepcopyable() const { return 1; }
    virtual logical savable() const { return 1; }

    // Deletes the entity (recorded in the current bulletin board).
    virtual void lose();

    // Records a change bulletin for this entity in the current board (once per board).
    void backup();

    ATTRIB* attrib() const { return attrib_; }
    void set_attrib(ATTRIB* a);  // records a backup
    BULLETIN* rollback_ptr() const { return rollback_; }
    void set_rollback_ptr(BULLETIN* b) { rollback_ = b; }
    bool is_deleted() const { return deleted_; }
    void set_deleted(bool d) { deleted_ = d; }
    // True for the backup copy a change bulletin keeps.
    bool is_backup() const { return backup_; }
    void set_backup(bool b) { backup_ = b; }
    // Common data of every entity for the save stream.
    void save_entity_common(ENTITY_LIST& list) const;
    void restore_entity_common();
    void fix_entity_common(ENTITY* array[]);
    // Set when constructing entities that should not be logged (restore and backups).
    static const gkr_type_info& entity_type_info();

protected:
    virtual const gkr_type_info& type_info() const;
    void swap_entity_part(ENTITY* other);

private:
    ATTRIB* attrib_ = nullptr;
    BULLETIN* rollback_ = nullptr;
    bool deleted_ = false;
    bool backup_ = false;
};

// Common data of every entity: type test by code at a level.
bool is_entity_type(const ENTITY* e, int code, int level);
// The entities that make up e with their attributes: for a body every entity of it,
// for any other entity the entity itself.
void get_entity_scan(ENTITY* e, ENTITY_LIST& out);

// Debug output of an entity and its attributes.
void debug_entity(const ENTITY* e, FILE* fp);
// One line of debug output: the title, then the text, then a line break.
void debug_string(const char* title, const char* str, FILE* fp);
#pragma GCC visibility pop
