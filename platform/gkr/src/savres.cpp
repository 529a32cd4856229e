/*
 * Turns a list of entities into one byte stream and builds them again from it. While saving, the
 * entity list grows as write_ptr meets new entities, and save_end appends each finished record to
 * the buffer behind g_out. While restoring, the names in a record choose a function through the
 * restore_def tree, and that function takes its values from g_r through the read calls. Pointers
 * travel as list indexes and become real only in fix_pointers, once every record exists. Writer,
 * reader and pointer state are shared by the whole file, so one save or restore must end before
 * another begins.
 */
#include <gkr/attrib.h>
#include <gkr/bulletin.h>
#include <gkr/hooks.h>
#include <gkr/savres.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Record stream: "GKRSAVE2", version major/minor, top-level count, record count, then
// each record as [u32 length][ids][typed values], the engine shape table, and a 64-bit
// FNV-1a sum of every byte before it. Every value carries a one-byte kind so that damaged
// data is detected instead of misread; the sum catches damage that still reads well (a
// changed number). Streams of the first form ("GKRSAVE1", no sum) are still read.

void gkr_body_post_restore(ENTITY* e);
void gkr_body_restore_cleanup();
void gkr_save_shapes_begin();
bool gkr_save_shapes_end(std::vector<uint8_t>& out, int& count);
bool gkr_restore_shapes(const uint8_t* data, size_t n, int count);
void gkr_topology_post_restore(ENTITY* e);
void gkr_geometry_post_restore(ENTITY* e);  // binds the engine shapes after the pointers are fixed
bool gkr_body_restore_ok(ENTITY* e);

namespace {
// Eight characters with no terminating null, so compare them with memcmp and never as a C string.
const char kMagic[8] = {'G', 'K', 'R', 'S', 'A', 'V', 'E', '2'};
// Must stay as long as kMagic: the reader skips sizeof kMagic bytes for both forms.
const char kMagicUnsummed[8] = {'G', 'K', 'R', 'S', 'A', 'V', 'E', '1'};

uint64_t stream_sum(const uint8_t* p, size_t n) {
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}
// These constants describe the kernel itself. api_save_version changes only g_major and g_minor,
// which go into the stream header.
constexpr int kKernelMajor = 1, kKernelMinor = 0, kKernelPoint = 0;
int g_major = kKernelMajor, g_minor = kKernelMinor;
int g_standard_save = 0, g_save_history = 0, g_restore_history = 0;

// The record being built. Names and values are gathered apart because save_end puts all names,
// with their count, ahead of the values.
struct Writer {
    std::vector<std::string> ids;
    std::vector<uint8_t> data;
    bool active = false;
} g_w;
// Set only while api_save_entity_list runs the entities' save methods; save_end writes nothing
// when it is null.
std::vector<uint8_t>* g_out = nullptr;

// Cursor over the input. `end` is drawn in to the current record while one is read, and `failed`
// stays set until the next restore starts a new Reader.
struct Reader {
    const uint8_t* p = nullptr;
    const uint8_t* end = nullptr;
    bool failed = false;
} g_r;

// Numbers pass through here as they lie in memory, so the stream has the byte order of the machine
// that wrote it.
void put_raw(std::vector<uint8_t>& v, const void* src, size_t n) {
    const auto* b = static_cast<const uint8_t*>(src);
    v.insert(v.end(), b, b + n);
}
template <class T>
void put(std::vector<uint8_t>& v, T x) { put_raw(v, &x, sizeof x); }

// A read that does not fit moves nothing and leaves dst alone; it sets `failed`, so every later
// read is refused too.
bool get_raw(void* dst, size_t n) {
    if (g_r.failed || (size_t)(g_r.end - g_r.p) < n) {
        g_r.failed = true;
        return false;
    }
    std::memcpy(dst, g_r.p, n);
    g_r.p += n;
    return true;
}
template <class T>
bool get(T& x) { return get_raw(&x, sizeof x); }
bool expect(char kind) {
    char k = 0;
    if (!get(k) || k != kind) {
        g_r.failed = true;
        return false;
    }
    return true;
}

// Values travel as a kind letter and their bytes; a reader that has failed answers zero.
template <class T>
void put_tagged(char kind, T x) {
    // The kind goes first, so an int costs five bytes: 'i' and its four. Reading it as a real
    // fails at the letter, before any of the number is taken.
    put<char>(g_w.data, kind);
    put<T>(g_w.data, x);
}
template <class T>
T get_tagged(char kind) {
    T v{};
    if (expect(kind)) get(v);
    return g_r.failed ? T{} : v;
}
// A counted run of bytes: its start in the input, or null (and the reader failed).
const uint8_t* get_counted(char kind, uint32_t& n) {
    n = 0;
    // The count is held against the bytes left before p moves, so a damaged length cannot carry
    // the cursor past `end`.
    if (!expect(kind) || !get(n) || (size_t)(g_r.end - g_r.p) < n) {
        g_r.failed = true;
        n = 0;
        return nullptr;
    }
    const uint8_t* start = g_r.p;
    g_r.p += n;
    return start;
}
void put_counted(char kind, const void* data, size_t n) {
    put<char>(g_w.data, kind);
    put<uint32_t>(g_w.data, (uint32_t)n);
    put_raw(g_w.data, data, n);
}

// The list is built when the first root definition asks for it, hence before that definition is
// complete. It is therefore destroyed after the definitions, whose destructors still call remove
// on it.
restore_list& root_list() {
    static restore_list r;
    return r;
}
}  // namespace

restore_list ATTRIB_subclasses;
restore_list ATTRIB_SYS_subclasses;
restore_list ATTRIB_TAG_subclasses;

// Codes run 1000, 1001 and so on in order of registration, so they may differ between runs.
// Streams identify classes by name instead.
int gkr_new_type_code() {
    static int next = 1000;
    return next++;
}
// Names must match exactly; of two definitions with one name, the one earlier in defs_ wins. Null
// means the name is not registered here.
restore_def* restore_list::find(const std::string& name) const {
    for (restore_def* d : defs_)
        if (d->name() == name) return d;
    return nullptr;
}
// Returns straight after the erase, which invalidates the iterator. A definition that is not in
// the list changes nothing.
void restore_list::remove(restore_def* d) {
    for (auto it = defs_.begin(); it != defs_.end(); ++it)
        if (*it == d) {
            defs_.erase(it);
            return;
        }
}
// `parent` is the list this class is found in, `own` the list its subclasses register in. Both are
// kept by address and must outlive the definition. A null type_code uses up no code.
restore_def::restore_def(restore_list& parent, const char* name, int* type_code, restore_function fn, restore_list& own)
    : parent_(&parent), name_(name ? name : ""), fn_(fn), own_(&own) {
    if (type_code) *type_code = gkr_new_type_code();
    parent.add(this);
}
restore_def::~restore_def() { parent_->remove(this); }

// Kernel classes, registered in the root list.
ENTITY* gkr_restore_attrib();
ENTITY* gkr_restore_sys();
ENTITY* gkr_restore_tag();
ENTITY* gkr_restore_intcoed();
ENTITY* gkr_restore_silhouette();
ENTITY* gkr_restore_no_merge();
ENTITY* gkr_restore_body();
ENTITY* gkr_restore_topology(const char* kind);
ENTITY* gkr_restore_coedge();
ENTITY* gkr_restore_surface();
ENTITY* gkr_restore_curve();
ENTITY* gkr_restore_point();
namespace {
// Shared by the classes below that have no subclasses of their own: a further name in such a
// record finds nothing here, and the class itself is restored.
restore_list g_no_subclasses;
// A restore_function takes no arguments, so these wrappers supply the kind for the topology
// classes that share one restorer.
ENTITY* r_lump() { return gkr_restore_topology("lump"); }
ENTITY* r_shell() { return gkr_restore_topology("shell"); }
ENTITY* r_wire() { return gkr_restore_topology("wire"); }
ENTITY* r_face() { return gkr_restore_topology("face"); }
ENTITY* r_loop() { return gkr_restore_topology("loop"); }
ENTITY* r_edge() { return gkr_restore_topology("edge"); }
ENTITY* r_vertex() { return gkr_restore_topology("vertex"); }
// Each definition needs its lists constructed before it, and initialisation runs from top to
// bottom, so keep a subclass list above the definitions that name it.
restore_def d_attrib(root_list(), "attrib", nullptr, gkr_restore_attrib, ATTRIB_subclasses);
restore_def d_sys(ATTRIB_subclasses, "sys", nullptr, gkr_restore_sys, ATTRIB_SYS_subclasses);
// Found by way of attrib, then sys, then tag, so its record names the levels as "tag", "sys",
// "attrib".
restore_def d_tag(ATTRIB_SYS_subclasses, "tag", nullptr, gkr_restore_tag, ATTRIB_TAG_subclasses);
restore_list ATTRIB_INTCOED_subclasses;
restore_def d_intcoed(ATTRIB_SYS_subclasses, "intcoed", nullptr, gkr_restore_intcoed, ATTRIB_INTCOED_subclasses);
restore_list NO_MERGE_ATTRIB_subclasses;
restore_def d_no_merge(ATTRIB_SYS_subclasses, "no_merge", nullptr, gkr_restore_no_merge, NO_MERGE_ATTRIB_subclasses);
restore_list ATTRIB_SILHOUETTE_subclasses;
restore_def d_silhouette(ATTRIB_SYS_subclasses, "silhouette", nullptr, gkr_restore_silhouette,
                         ATTRIB_SILHOUETTE_subclasses);
restore_def d_body(root_list(), "body", nullptr, gkr_restore_body, g_no_subclasses);
restore_def d_lump(root_list(), "lump", nullptr, r_lump, g_no_subclasses);
restore_def d_shell(root_list(), "shell", nullptr, r_shell, g_no_subclasses);
restore_def d_wire(root_list(), "wire", nullptr, r_wire, g_no_subclasses);
restore_def d_face(root_list(), "face", nullptr, r_face, g_no_subclasses);
restore_def d_loop(root_list(), "loop", nullptr, r_loop, g_no_subclasses);
restore_def d_coedge(root_list(), "coedge", nullptr, gkr_restore_coedge, g_no_subclasses);
restore_def d_edge(root_list(), "edge", nullptr, r_edge, g_no_subclasses);
restore_def d_vertex(root_list(), "vertex", nullptr, r_vertex, g_no_subclasses);
restore_def d_surface(root_list(), "surface", nullptr, gkr_restore_surface, g_no_subclasses);
restore_def d_curve(root_list(), "curve", nullptr, gkr_restore_curve, g_no_subclasses);
restore_def d_point(root_list(), "point", nullptr, gkr_restore_point, g_no_subclasses);
}  // namespace

// ---- writing
void save_begin(int) {
    g_w.ids.clear();
    g_w.data.clear();
    // Lets one save_end through; that call clears it, so a second one without a new save_begin
    // writes nothing.
    g_w.active = true;
}
void save_end(ENTITY_LIST&) {
    if (!g_w.active || !g_out) return;
    std::vector<uint8_t> rec;
    // One byte for the number of names and two for each name's length, the widths
    // api_restore_entity_list reads back.
    put<uint8_t>(rec, (uint8_t)g_w.ids.size());
    for (const std::string& id : g_w.ids) {
        put<uint16_t>(rec, (uint16_t)id.size());
        put_raw(rec, id.data(), id.size());
    }
    put_raw(rec, g_w.data.data(), g_w.data.size());
    // The length leaves out its own four bytes. A record with the single name "body" and no values
    // has length 1 + 2 + 4 = 7 and takes 11 bytes.
    put<uint32_t>(*g_out, (uint32_t)rec.size());
    put_raw(*g_out, rec.data(), rec.size());
    g_w.active = false;
}
// Call from the most derived class up to the root one: restore_record takes the last name as the
// root class.
void write_id_level(const char* name, int) { g_w.ids.push_back(name ? name : ""); }
void write_int(int v) { put_tagged<int32_t>('i', v); }
// Always 64 bits in the stream, since the width of long differs between platforms.
void write_long(long v) { put_tagged<int64_t>('l', v); }
void write_real(double v) { put_tagged<double>('r', v); }
void write_logical(int v) { put_tagged<uint8_t>('g', v ? 1 : 0); }
// A null string is written with length 0 and so comes back as an empty one.
void write_string(const char* s) { put_counted('s', s, s ? std::strlen(s) : 0); }
void write_bytes(const std::vector<uint8_t>& b) { put_counted('b', b.data(), b.size()); }
// Adding the entity to the list is what gets it saved: the loop in api_save_entity_list runs on to
// the new entry. Null and unsavable entities are written as -1 and come back as null.
void write_ptr(const ENTITY* e, ENTITY_LIST& list) {
    int idx = -1;
    if (e && e->savable()) idx = list.add(const_cast<ENTITY*>(e));
    put_tagged<int32_t>('p', idx);
}
void write_position(const position& p) {
    for (int i = 0; i < 3; ++i) write_real(p.coordinate(i));
}
void write_vector(const vector& v) {
    for (int i = 0; i < 3; ++i) write_real(v.component(i));
}
// Both ends are written whatever the type, and read_interval takes both whatever the type;
// otherwise the values after them would shift.
void write_interval(const interval& i) {
    write_int((int)i.type());
    write_real(i.start_pt());
    write_real(i.end_pt());
}
// Thirteen reals: three rows, the translation, then the scaling. read_transf depends on this
// order.
void write_transf(const transf& t) {
    for (int r = 0; r < 3; ++r) write_vector(t.affine_row(r));
    write_vector(t.translation());
    write_real(t.scaling());
}

// ---- reading
int read_int() { return get_tagged<int32_t>('i'); }
long read_long() { return (long)get_tagged<int64_t>('l'); }
double read_real() { return get_tagged<double>('r'); }
int read_logical() { return get_tagged<uint8_t>('g'); }
std::string read_string() {
    uint32_t n = 0;
    const uint8_t* p = get_counted('s', n);
    // The length is passed on because the bytes in the stream have no terminator.
    return p ? std::string(reinterpret_cast<const char*>(p), n) : std::string();
}
std::vector<uint8_t> read_bytes() {
    uint32_t n = 0;
    const uint8_t* p = get_counted('b', n);
    return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
}
// Gives the index plus one dressed as a pointer, so that index 0 differs from null: a stored 0
// gives 1, a stored -1 gives null. It must not be dereferenced; read_array turns it into the
// entity.
ENTITY* read_ptr() {
    int32_t v = get_tagged<int32_t>('p');
    if (g_r.failed || v < 0) return nullptr;
    return reinterpret_cast<ENTITY*>((intptr_t)v + 1);
}
position read_position() {
    double c[3];
    for (double& x : c) x = read_real();
    return {c[0], c[1], c[2]};
}
vector read_vector() {
    position p = read_position();
    return {p.x(), p.y(), p.z()};
}
interval read_interval() {
    int t = read_int();
    // Declarators in one declaration are evaluated left to right, so a is the start and b the end.
    // As arguments of one call their order would not be fixed.
    double a = read_real(), b = read_real();
    if (t == interval_finite) return interval(a, b);
    return interval();
}
transf read_transf() {
    vector r0 = read_vector(), r1 = read_vector(), r2 = read_vector(), t = read_vector();
    transf x(r0, r1, r2, t);
    x.set_scaling(read_real());
    return x;
}

namespace {
int g_array_size = 0;
std::vector<bool> g_referenced;  // records some pointer of the restore resolved to
}
// Takes back the one added by read_ptr and looks the entity up. With 5 records the valid indexes
// are 0 to 4; a stored 5 marks the restore as failed and gives null.
ENTITY* read_array(ENTITY* array[], ENTITY* ptr) {
    if (!ptr) return nullptr;
    intptr_t idx = reinterpret_cast<intptr_t>(ptr) - 1;
    if (idx < 0 || idx >= g_array_size) {
        g_r.failed = true;
        return nullptr;
    }
    if ((size_t)idx < g_referenced.size()) g_referenced[idx] = true;
    return array[idx];
}
bool restore_failed() { return g_r.failed; }
// Lets restore code reject values that read well but make no sense. The restore looks at the flag
// after each record, after the pointers are fixed and after the post-restore steps.
void restore_mark_failed() { g_r.failed = true; }

int get_standard_save_flag() { return g_standard_save; }
void set_standard_save_flag(int f) { g_standard_save = f; }
int get_save_history_flag() { return g_save_history; }
void set_save_history_flag(int f) { g_save_history = f; }
int get_restore_history_flag() { return g_restore_history; }
void set_restore_history_flag(int f) { g_restore_history = f; }
int get_major_version() { return kKernelMajor; }
int get_minor_version() { return kKernelMinor; }
int get_point_version() { return kKernelPoint; }

// A refused major version leaves the earlier setting in place; the minor one is taken as given.
outcome api_save_version(int major, int minor) {
    if (major < 1 || major > 1) return outcome(GKR_NOT_SUPPORTED);
    g_major = major;
    g_minor = minor;
    return outcome();
}
void api_get_save_version(int& major, int& minor) {
    major = g_major;
    minor = g_minor;
}

outcome api_save_entity_list(std::vector<uint8_t>& out, ENTITY_LIST& top) {
    out.assign(kMagic, kMagic + sizeof kMagic);
    put<int32_t>(out, g_major);
    put<int32_t>(out, g_minor);
    ENTITY_LIST list;
    for (ENTITY* e = top.first(); e; e = top.next()) {
        // Hooks run before any record is written, so what they change in an entity is still saved.
        gkr_run_save_hooks(e);
        list.add(e);
    }
    // Taken before references extend the list, so the top-level entities are exactly the first
    // records and the restore can return them by position.
    put<int32_t>(out, list.count());
    // The number of records is known only after the last save, so a zero holds its place and is
    // overwritten below.
    size_t count_at = out.size();
    put<int32_t>(out, 0);
    std::vector<uint8_t> body;
    g_out = &body;
    gkr_save_shapes_begin();
    // The count is asked for again on each pass because save can lengthen the list. One body that
    // refers to one lump starts at count 1 and ends at 2.
    for (int i = 0; i < list.count(); ++i) {
        ENTITY* e = list[i];
        if (!e) continue;
        e->save(list);
    }
    // The buffer is local, so the pointer must not outlive this call.
    g_out = nullptr;
    // The engine shapes the records refer to follow the records, written once.
    std::vector<uint8_t> shapes;
    int nshapes = 0;
    if (!gkr_save_shapes_end(shapes, nshapes)) return outcome(GKR_SAVE_FAILED);
    int32_t n = list.count();
    std::memcpy(out.data() + count_at, &n, sizeof n);
    out.insert(out.end(), body.begin(), body.end());
    put<uint32_t>(out, (uint32_t)nshapes);
    put<uint32_t>(out, (uint32_t)shapes.size());
    put_raw(out, shapes.data(), shapes.size());
    // The sum is worked out before put appends it, so it covers everything up to itself and not
    // its own bytes.
    put<uint64_t>(out, stream_sum(out.data(), out.size()));
    return outcome();
}

// Walks from the root name, which is last, towards the most derived. For "x", "tag", "sys",
// "attrib" with x unregistered it goes attrib, sys, tag and calls tag's function. An unknown root
// name gives null, which fails the whole restore.
static ENTITY* restore_record(const std::vector<std::string>& ids) {
    if (ids.empty()) return nullptr;
    restore_def* d = root_list().find(ids.back());
    if (!d) return nullptr;
    for (int j = (int)ids.size() - 2; j >= 0; --j) {
        restore_def* sub = d->subclasses().find(ids[j]);
        if (!sub) break;  // unknown subclass: restore as its nearest known parent
        d = sub;
    }
    return d->function()();
}

outcome api_restore_entity_list(const uint8_t* data, size_t size, ENTITY_LIST& result) {
    // The 16 bytes are the four 32-bit header numbers: major, minor, top-level count and record
    // count.
    if (!data || size < sizeof kMagic + 16) return outcome(GKR_RESTORE_FAILED);
    if (std::memcmp(data, kMagic, sizeof kMagic) == 0) {
        uint64_t sum = 0;
        if (size < sizeof kMagic + 16 + sizeof sum) return outcome(GKR_RESTORE_FAILED);
        // From here on size leaves out the sum, so both the check and the parse end where the
        // shape table ends.
        size -= sizeof sum;
        std::memcpy(&sum, data + size, sizeof sum);
        if (sum != stream_sum(data, size)) return outcome(GKR_RESTORE_FAILED);
    } else if (std::memcmp(data, kMagicUnsummed, sizeof kMagicUnsummed) != 0) {
        return outcome(GKR_RESTORE_FAILED);
    }
    // Declared outside the block, so the cleanup runs on every way out and only after the block
    // has finished.
    struct Cleanup {
        ~Cleanup() { gkr_body_restore_cleanup(); }
    } cleanup;
    return gkr_api_block([&]() -> outcome {
        g_r = Reader{data + sizeof kMagic, data + size, false};
        int32_t major = 0, minor = 0, top = 0, count = 0;
        get(major);
        get(minor);
        get(top);
        get(count);
        // A record takes at least 5 bytes, four of length and one for the number of names, so 100
        // bytes cannot hold more than 20. This stops a damaged count before it sizes the array.
        if (g_r.failed || major != 1 || top < 0 || count < top || count > (int32_t)(size / 5)) return outcome(GKR_RESTORE_FAILED);
        std::vector<ENTITY*> array(count, nullptr);
        for (int i = 0; i < count; ++i) {
            uint32_t len = 0;
            if (!get(len) || (size_t)(g_r.end - g_r.p) < len) return outcome(GKR_RESTORE_FAILED);
            const uint8_t* rec_end = g_r.p + len;
            const uint8_t* file_end = g_r.end;
            // With `end` at the record's own end, a restore function that reads too much fails
            // instead of taking bytes of the next record.
            g_r.end = rec_end;
            uint8_t nids = 0;
            get(nids);
            std::vector<std::string> ids;
            for (int k = 0; k < nids && !g_r.failed; ++k) {
                uint16_t n = 0;
                if (!get(n) || (size_t)(g_r.end - g_r.p) < n) {
                    g_r.failed = true;
                    break;
                }
                ids.emplace_back(reinterpret_cast<const char*>(g_r.p), n);
                g_r.p += n;
            }
            ENTITY* e = g_r.failed ? nullptr : restore_record(ids);
            // Noted before the failure check, so that an entity whose values were only partly read
            // is also freed by the roll-back.
            if (e) gkr_note_created(e);
            if (!e || g_r.failed) return outcome(GKR_RESTORE_FAILED);
            array[i] = e;
            // Jumps over values nobody read, such as those of an unknown subclass restored as its
            // parent.
            g_r.p = rec_end;
            g_r.end = file_end;
        }
        uint32_t nshapes = 0, shape_bytes = 0;
        if (!get(nshapes) || !get(shape_bytes) || (size_t)(g_r.end - g_r.p) < shape_bytes) return outcome(GKR_RESTORE_FAILED);
        // The shape table ends the stream.
        if (g_r.end - g_r.p != (ptrdiff_t)shape_bytes) return outcome(GKR_RESTORE_FAILED);
        if (!gkr_restore_shapes(g_r.p, shape_bytes, (int)nshapes)) return outcome(GKR_RESTORE_FAILED);
        // read_array checks against these two, so they must be set before the first fix_pointers.
        g_array_size = count;
        g_referenced.assign(count, false);
        // A record may refer to a later one, so pointers are resolved only when the array is full.
        for (ENTITY* e : array) e->fix_pointers(array.data(), SCAN_UNSPECIFIED);
        if (g_r.failed) return outcome(GKR_RESTORE_FAILED);
        // A save writes the top-level entities and what they refer to: a record nothing
        // refers to was damaged into being.
        for (int i = top; i < count; ++i)
            if (!g_referenced[i]) return outcome(GKR_RESTORE_FAILED);
        // Attribute chains must be proper lists of attributes owned by their entity.
        for (ENTITY* e : array) {
            // A backup or a deleted entity keeps the chain of a past state: only no cycles.
            bool past = e->is_backup() || e->is_deleted();
            // A chain without a cycle cannot have more attributes than there are records, so going
            // past count proves a loop and ends the walk.
            int steps = 0;
            ATTRIB* prev = nullptr;
            for (ATTRIB* a = e->attrib(); a; prev = a, a = a->next())
                if (++steps > count ||
                    (!past && (a->entity() != e || a->previous() != prev || a->is_deleted() || a->is_backup())))
                    return outcome(GKR_RESTORE_FAILED);
        }
        for (ENTITY* e : array) {
            gkr_topology_post_restore(e);
            gkr_geometry_post_restore(e);
        }
        // A separate pass, so that a body is finished only after the topology and geometry steps
        // have run on every entity.
        for (ENTITY* e : array)
            if (e->identity(1) == BODY_TYPE) {
                gkr_body_post_restore(e);
                if (!gkr_body_restore_ok(e)) return outcome(GKR_RESTORE_FAILED);
            }
        if (g_r.failed) return outcome(GKR_RESTORE_FAILED);
        // Backups and deleted entities belong to the restored history that refers to them:
        // once the restore stands, this board forgets them so that nothing frees or reads
        // them twice. Until then its roll-back is what frees them on failure.
        for (ENTITY* e : array)
            if (e->is_backup() || e->is_deleted()) {
                // Fetched before it is cleared, since the bulletin is still needed to detach it.
                // Only this entity's own creation record is removed; other bulletins stay on their
                // board.
                BULLETIN* x = e->rollback_ptr();
                e->set_rollback_ptr(nullptr);
                if (x && x->bulletin_board() && x->type() == CREATE_BULLETIN && x->new_entity_ptr() == e) {
                    x->bulletin_board()->detach(x);
                    delete x;  // a creation record: the entity is not freed with it
                }
            }
        // The caller's list is first touched here, so the failures above leave it as it was.
        result.clear();
        for (int i = 0; i < top; ++i) result.add(array[i]);
        // Hooks wait until the result list is complete.
        for (int i = 0; i < top; ++i) gkr_run_restore_hooks(array[i]);
        return outcome();
    });
}

outcome api_save_entity_list_file(FILE* fp, ENTITY_LIST& list) {
    if (!fp) return outcome(GKR_NULL_ARGUMENT);
    std::vector<uint8_t> buf;
    // The stream is built in memory first, so a save that fails writes nothing to the file.
    outcome r = api_save_entity_list(buf, list);
    if (!r.ok()) return r;
    if (std::fwrite(buf.data(), 1, buf.size(), fp) != buf.size()) return outcome(GKR_SAVE_FAILED);
    return outcome();
}
outcome api_restore_entity_list_file(FILE* fp, ENTITY_LIST& list) {
    if (!fp) return outcome(GKR_NULL_ARGUMENT);
    std::vector<uint8_t> buf;
    // Reads to the end of the file, so the stream must be the last thing in it: bytes after it
    // break the sum or the rule that the shape table comes last. A read error ends the loop as
    // well, and the shortened data is then rejected.
    uint8_t tmp[65536];
    size_t n;
    while ((n = std::fread(tmp, 1, sizeof tmp, fp)) > 0) buf.insert(buf.end(), tmp, tmp + n);
    return api_restore_entity_list(buf.data(), buf.size(), list);
}
