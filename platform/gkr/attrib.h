#pragma once
#include <map>
#include <string>

#include <gkr/entity.h>
#pragma GCC visibility push(default)

class transf;
class law;
class FACE;

// Identifier of a named method: a name and the argument kind it expects.
class METHOD_ID {
public:
    METHOD_ID(const char* name, const char* arg_type) : name_(name ? name : ""), arg_(arg_type ? arg_type : "") {}
    const std::string& name() const { return name_; }
    const char* arg_type() const { return arg_.c_str(); }
    bool operator<(const METHOD_ID& o) const { return name_ != o.name_ ? name_ < o.name_ : arg_ < o.arg_; }

private:
    std::string name_, arg_;
};

// Arguments of a named method; id() names their kind.
class METHOD_ARGS {
public:
    virtual ~METHOD_ARGS() = default;
    virtual const char* id() const = 0;
};

class ATTRIB;
typedef int (*method_function)(ATTRIB*, const METHOD_ARGS&);

// A class's table of named methods.
class METHOD_TABLE {
public:
    method_function find(const METHOD_ID& id) const;
    method_function add(const METHOD_ID& id, method_function f);  // returns the previous entry

private:
    std::map<METHOD_ID, method_function> table_;
};

// An attribute: an entity chained on its owner, told of what happens to the owner.
// The kernel's behaviour for each notification is to do nothing; subclasses override.
class ATTRIB : public ENTITY {
public:
    ATTRIB();  // unowned (restore, copies)
    explicit ATTRIB(ENTITY* owner);  // chained at the end of owner's list; recorded as created
    ATTRIB(const ATTRIB&) = default;
    ATTRIB& operator=(const ATTRIB&) = default;

    int identity(int level = 0) const override;
    const char* type_name() const override { return "attrib"; }
    int size() const override { return sizeof(ATTRIB); }
    ENTITY* make_copy() const override;
    void roll_swap(ENTITY* other) override;
    void save(ENTITY_LIST& list) const override;
    void fix_pointers(ENTITY* array[], SCAN_TYPE scan) override;
    void debug_ent(FILE* fp) const override;
    ENTITY* copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const override;
    void lose() override;

    ENTITY* entity() const { return owner_; }
    ENTITY* owner() const { return owner_; }
    ATTRIB* next() const { return next_; }
    ATTRIB* previous() const { return previous_; }
    void set_entity(ENTITY* owner);   // rechains onto another owner (records backups)
    void unhook();                    // leaves the owner's chain; stays alive
    void move(ENTITY* new_owner) { set_entity(new_owner); }
    virtual logical deletable() const { return 1; }
    virtual logical copyable() const { return 0; }
    virtual logical moveable() const { return 1; }
    virtual logical duplicatable() const { return 0; }
    virtual logical pattern_compatible() const { return 0; }

    // Owner notifications (the kernel's behaviour: nothing).
    virtual void split_owner(ENTITY* new_piece) {}
    virtual void merge_owner(ENTITY* other, logical delete_owner) {}
    virtual void trans_owner(const transf& t) {}
    virtual void trans_owner_list(const transf& t, ENTITY_LIST& list) { trans_owner(t); }
    virtual void warp_owner(law* l) {}
    virtual void lop_change_owner() {}
    virtual void replace_owner_geometry(ENTITY* new_geometry) {}
    virtual void replace_owner(ENTITY* other, logical replace_owner) {}
    virtual void copy_owner(ENTITY* copy) {}

    virtual int call_method(const METHOD_ID& id, const METHOD_ARGS& args);

    // Save/restore/copy/fix of the attribute part (owner and chain links).
    void save_common(ENTITY_LIST& list) const;
    void restore_common();
    void copy_common(ENTITY_LIST& list, const ATTRIB* from, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan);
    void fix_common(ENTITY* array[], SCAN_TYPE scan);
    void fixup_copy(ATTRIB* copy) const {}
    static const gkr_type_info& attrib_type_info();
    static METHOD_TABLE& method_table();

protected:
    const gkr_type_info& type_info() const override { return attrib_type_info(); }
    void set_links(ENTITY* owner, ATTRIB* next, ATTRIB* previous) { owner_ = owner; next_ = next; previous_ = previous; }

private:
    friend class ENTITY;
    ENTITY* owner_ = nullptr;
    ATTRIB* next_ = nullptr;
    ATTRIB* previous_ = nullptr;
};

// The kernel's own system attributes (level 2).
class ATTRIB_SYS : public ATTRIB {
public:
    ATTRIB_SYS() = default;
    explicit ATTRIB_SYS(ENTITY* owner) : ATTRIB(owner) {}
    int identity(int level = 0) const override;
    const char* type_name() const override { return "sys"; }
    ENTITY* make_copy() const override { return new ATTRIB_SYS(*this); }
    void save(ENTITY_LIST& list) const override;
    void save_common(ENTITY_LIST& list) const;
    static const gkr_type_info& sys_type_info();

protected:
    const gkr_type_info& type_info() const override { return sys_type_info(); }
};

// The kernel's tag attribute (level 3, under ATTRIB_SYS): an origin entity and flags.
class ATTRIB_TAG : public ATTRIB_SYS {
public:
    ATTRIB_TAG() = default;
    ATTRIB_TAG(ENTITY* owner, ENTITY* origin = nullptr, int flags = 0) : ATTRIB_SYS(owner), origin_(origin), flags_(flags) {}
    int identity(int level = 0) const override;
    const char* type_name() const override { return "tag"; }
    int size() const override { return sizeof(ATTRIB_TAG); }
    ENTITY* make_copy() const override;
    void roll_swap(ENTITY* other) override;
    void save(ENTITY_LIST& list) const override;
    void save_common(ENTITY_LIST& list) const;
    void restore_common();
    void fix_pointers(ENTITY* array[], SCAN_TYPE scan) override;
    ENTITY* origin() const { return origin_; }
    int flags() const { return flags_; }
    void set_origin(ENTITY* e) { backup(); origin_ = e; }
    void set_flags(int f) { backup(); flags_ = f; }
    static const gkr_type_info& tag_type_info();

protected:
    const gkr_type_info& type_info() const override { return tag_type_info(); }

private:
    ENTITY* origin_ = nullptr;
    int flags_ = 0;
};

// The slice's mark on a coedge of its wire (level 3, under ATTRIB_SYS): the face of
// the sliced body whose crossing with the slicing sheet made the coedge. The face
// belongs to another body, so the mark is not carried by saves (it restores empty)
// and is dropped when the coedge is split or copied.
class ATTRIB_INTCOED : public ATTRIB_SYS {
public:
    ATTRIB_INTCOED() = default;
    ATTRIB_INTCOED(ENTITY* owner, FACE* face) : ATTRIB_SYS(owner), face(face) {}
    int identity(int level = 0) const override;
    const char* type_name() const override { return "intcoed"; }
    int size() const override { return sizeof(ATTRIB_INTCOED); }
    ENTITY* make_copy() const override { return new ATTRIB_INTCOED(*this); }
    void roll_swap(ENTITY* other) override;
    void save(ENTITY_LIST& list) const override;
    static const gkr_type_info& intcoed_type_info();

    FACE* face = nullptr;
    // 2 marks an open end of an intersection chain of the staged boolean (not saved).
    int value = 0;

protected:
    const gkr_type_info& type_info() const override { return intcoed_type_info(); }
};

// Search an entity's attributes by type codes at levels 2..5 (-1 = any).
// The level-1 type is always ATTRIB.
ATTRIB* find_attrib(const ENTITY* owner, int t2 = -1, int t3 = -1, int t4 = -1, int t5 = -1);
ATTRIB* find_next_attrib(const ATTRIB* a, int t2 = -1, int t3 = -1, int t4 = -1, int t5 = -1);
// Loses every attribute of an entity (as when the entity itself is lost).
void lose_attribs(ENTITY* e);

// Notification helpers used by the kernel's operations (each iterates safely
// over a snapshot of the owner's chain, so an attribute may move or lose itself).
void split_attrib(ENTITY* owner, ENTITY* new_piece);
void merge_attrib(ENTITY* survivor, ENTITY* lost);
void trans_attrib(ENTITY* owner, const transf& t, ENTITY_LIST* list = nullptr);
void copy_attrib(ENTITY* owner, ENTITY* copy);
void replace_attrib(ENTITY* owner, ENTITY* other, logical replace_owner);
void replace_geometry_attrib(ENTITY* owner, ENTITY* new_geometry);
void lop_change_attrib(ENTITY* owner);
void warp_attrib(ENTITY* owner, law* l);
#pragma GCC visibility pop
