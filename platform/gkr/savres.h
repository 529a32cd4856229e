#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gkr/entity.h>
#include <gkr/interval.h>
#include <gkr/transf.h>
#pragma GCC visibility push(default)

// Restore registration. Each class registers its save identifier in its parent's
// list; the kernel then assigns the class's type code and finds the class's
// restore function when a record names it.
typedef ENTITY* (*restore_function)();

class restore_def;
class restore_list {
public:
    restore_def* find(const std::string& name) const;
    void add(restore_def* d) { defs_.push_back(d); }
    void remove(restore_def* d);

private:
    std::vector<restore_def*> defs_;
};

class restore_def {
public:
    restore_def(restore_list& parent, const char* name, int* type_code, restore_function fn, restore_list& own);
    ~restore_def();
    const std::string& name() const { return name_; }
    restore_function function() const { return fn_; }
    restore_list& subclasses() const { return *own_; }

private:
    restore_list* parent_;
    std::string name_;
    restore_function fn_;
    restore_list* own_;
};

extern restore_list ATTRIB_subclasses;
extern restore_list ATTRIB_SYS_subclasses;
extern restore_list ATTRIB_TAG_subclasses;
// Assigns the next free type code (the kernel's own codes stay below 1000).
int gkr_new_type_code();

// Writing one entity record (called from ENTITY::save and its overrides).
void save_begin(int flags = 0);
void save_end(ENTITY_LIST& list);
void write_id_level(const char* name, int level);
void write_int(int v);
void write_long(long v);
void write_real(double v);
void write_logical(int v);
void write_string(const char* s);
void write_bytes(const std::vector<uint8_t>& b);
// Writes the index of e in the save list, adding it so that it is saved too (-1 for null).
void write_ptr(const ENTITY* e, ENTITY_LIST& list);
void write_position(const position& p);
void write_vector(const vector& v);
void write_interval(const interval& i);
void write_transf(const transf& t);

// Reading the current record; a read past the record or of the wrong kind sets the
// restore's failure flag and gives a default value.
int read_int();
long read_long();
double read_real();
int read_logical();
std::string read_string();
std::vector<uint8_t> read_bytes();
ENTITY* read_ptr();  // index of the entity in the restore, to be fixed by read_array
position read_position();
vector read_vector();
interval read_interval();
transf read_transf();
// Resolves a pointer read with read_ptr against the restored entity array.
ENTITY* read_array(ENTITY* array[], ENTITY* ptr);
bool restore_failed();
// Marks the running restore as failed (a record refers to an entity of the wrong kind).
void restore_mark_failed();

// Save options.
int get_standard_save_flag();
void set_standard_save_flag(int f);
int get_save_history_flag();
void set_save_history_flag(int f);
int get_restore_history_flag();
void set_restore_history_flag(int f);
outcome api_save_version(int major, int minor);
void api_get_save_version(int& major, int& minor);
// Release of the running kernel (the newest record format it writes, point
// release 0), whatever save version is set.
int get_major_version();
int get_minor_version();
int get_point_version();

// Save of a list of entities (bodies with their attributes) into a byte stream, and
// the reverse. The restored list holds the top-level entities in their saved order.
outcome api_save_entity_list(std::vector<uint8_t>& out, ENTITY_LIST& list);
outcome api_restore_entity_list(const uint8_t* data, size_t size, ENTITY_LIST& list);
outcome api_save_entity_list_file(FILE* fp, ENTITY_LIST& list);
outcome api_restore_entity_list_file(FILE* fp, ENTITY_LIST& list);
#pragma GCC visibility pop
