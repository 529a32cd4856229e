#!/usr/bin/env bash
# Reruns the host sessions (label fw.sessions) and shows how their transcripts
# changed against a saved run, so that a change that renumbers handles can be
# told from one that changes what the sessions do.
#
#   scripts/regen-session-expected.sh save DIR
#       runs the sessions and keeps every transcript (build/tests/fw/sessions/*.out)
#       in DIR: run it before the change.
#   scripts/regen-session-expected.sh compare DIR [--write] [SESSION...]
#       runs the sessions again (or reads the transcripts as they are with
#       FW_NO_RUN=1) and, for every session whose transcript differs from DIR's,
#       prints the lines that changed in more than handles in full, and the handle
#       renumbering in short (old>new). With --write, each .expected piece that no
#       longer matches but whose lines changed in handles only is rewritten with the
#       new handles; pieces it cannot carry over are named for a reading by hand.
#
#   scripts/regen-session-expected.sh remap DIR [SESSION...]
#       for every session whose objects were given other handles in the new run
#       (DIR.new, left by compare) than in DIR, matches the objects of the two runs
#       in the order they were made, class by class, and rewrites the handles the
#       script types (NAME.scr) to the new ones; prints each line it changes and
#       each handle whose new value differs between drawings of the run. Run
#       compare again afterwards: what is left should be handle renumbering only.
#
# Handles are the upper-case hexadecimal words the host prints; a word next to a
# decimal point (a coordinate, a volume) is never taken for one, so a changed
# number always shows in full.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FW_BUILD_DIR:-$root/build}
out_dir=$build/tests/fw/sessions
src_dir=$root/tests/fw/sessions

mode=${1:-}
dir=${2:-}
if [[ -z $mode || -z $dir ]]; then
    sed -n '2,32p' "$0"
    exit 2
fi
shift 2

# Each session as its test runs it, with the handles it gives out logged beside its
# transcript (NAME.out, NAME.handles in $1).
run_sessions() {
    [[ ${FW_NO_RUN:-0} == 1 ]] && return 0
    local into=$1
    mkdir -p "$into"
    rm -f "$into"/*.handles
    local work=$(mktemp -d)
    ls "$src_dir"/*.scr | xargs -P"${FW_JOBS:-3}" -I{} bash -c '
        s={}; n=$(basename "$s" .scr)
        TSDB_HANDLE_LOG='"$into"'/$n.handles cmake -DTSRN='"$build"'/bin/tsrn \
            "-DMODULE='"$build"'/bin/libasmservice.so|'"$build"'/bin/libfw.so|'"$build"'/bin/libfwui.so" \
            -DSCRIPT=$s -DTEST_DATA='"$root"'/tests/fw/data -DEXPECTED=/dev/null \
            -DREGISTRY='"$work"'/$n.registry -DOUT='"$into"'/$n.out -DHOST_LIMIT=300 \
            -P '"$root"'/tests/fw/app/run_module_frame.cmake >/dev/null 2>&1 || true'
    rm -rf "$work"
}

case $mode in
save)
    run_sessions "$dir"
    echo "saved $(ls "$dir"/*.out | wc -l) transcripts in $dir"
    ;;
compare)
    write=0
    sessions=()
    for a in "$@"; do
        if [[ $a == --write ]]; then write=1; else sessions+=("$a"); fi
    done
    out_dir=$dir.new
    run_sessions "$out_dir"
    python3 - "$dir" "$out_dir" "$src_dir" "$write" "${sessions[@]}" <<'PY'
import difflib, os, re, sys

old_dir, new_dir, src_dir, write = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == "1"
only = set(sys.argv[5:])
TOKEN = re.compile(r"[0-9A-Za-z_]+|[^0-9A-Za-z_]+")
HEX = re.compile(r"^[0-9A-F]+$")


def tokens(line):
    return TOKEN.findall(line)


def handle_pairs(a, b):
    """The (old, new) handle pairs when the lines differ in handles only, else None."""
    ta, tb = tokens(a), tokens(b)
    if len(ta) != len(tb):
        return None
    pairs = []
    for i, (x, y) in enumerate(zip(ta, tb)):
        if x == y:
            continue
        decimal = (i > 0 and ta[i - 1].endswith(".")) or (i + 1 < len(ta) and ta[i + 1].startswith("."))
        if decimal or not (HEX.match(x) and HEX.match(y)):
            return None
        pairs.append((x, y))
    return pairs


def align(old_lines, new_lines):
    """old line index -> (new line index, handle pairs) for lines kept or renumbered;
    and the blocks that changed in more than handles."""
    m = difflib.SequenceMatcher(None, old_lines, new_lines, autojunk=False)
    mapping, other = {}, []
    for op, i1, i2, j1, j2 in m.get_opcodes():
        if op == "equal":
            for k in range(i2 - i1):
                mapping[i1 + k] = (j1 + k, [])
            continue
        if op == "replace" and i2 - i1 == j2 - j1:
            pairs = [handle_pairs(old_lines[i1 + k], new_lines[j1 + k]) for k in range(i2 - i1)]
            if all(p is not None for p in pairs):
                for k in range(i2 - i1):
                    mapping[i1 + k] = (j1 + k, pairs[k])
                continue
            # Line by line: renumbered lines are kept, the rest shown.
            for k in range(i2 - i1):
                if pairs[k] is not None:
                    mapping[i1 + k] = (j1 + k, pairs[k])
                else:
                    other.append(("replace", i1 + k, i1 + k + 1, j1 + k, j1 + k + 1))
            continue
        other.append((op, i1, i2, j1, j2))
    return mapping, other


def line_of(text, pos):
    return text.count("\n", 0, pos)


def carry(piece_text, old, new, old_lines, new_lines, mapping, start_old, start_new):
    """The piece as the new transcript shows it, or None."""
    at = old.find(piece_text, start_old)
    if at < 0:
        return None, start_old, start_new
    a, b = line_of(old, at), line_of(old, at + max(len(piece_text) - 1, 0))
    subst = {}
    for k in range(a, b + 1):
        if k not in mapping:
            return None, at + len(piece_text), start_new
        for x, y in mapping[k][1]:
            if subst.get(x, y) != y:
                return None, at + len(piece_text), start_new
            subst[x] = y
    if not subst:
        return piece_text, at + len(piece_text), start_new
    out = re.sub(r"(?<![0-9A-Za-z_.])([0-9A-F]+)(?![0-9A-Za-z_]|\.[0-9])",
                 lambda m: subst.get(m.group(1), m.group(1)), piece_text)
    return out, at + len(piece_text), start_new


changed = 0
for name in sorted(os.listdir(old_dir)):
    if not name.endswith(".out"):
        continue
    session = name[:-4]
    if only and session not in only:
        continue
    new_path = os.path.join(new_dir, name)
    if not os.path.exists(new_path):
        print(f"== {session}: no new transcript")
        continue
    old = open(os.path.join(old_dir, name), errors="replace").read()
    new = open(new_path, errors="replace").read()
    if old == new:
        continue
    changed += 1
    old_lines, new_lines = old.split("\n"), new.split("\n")
    mapping, other = align(old_lines, new_lines)
    renumbered = {}
    for k, (j, pairs) in mapping.items():
        for x, y in pairs:
            renumbered.setdefault(x, set()).add(y)
    print(f"== {session}: {len(other)} block(s) changed beyond handles; handles "
          + " ".join(f"{x}>{'/'.join(sorted(ys))}" for x, ys in sorted(renumbered.items())))
    for op, i1, i2, j1, j2 in other:
        for k in range(i1, i2):
            print(f"  - {old_lines[k]}")
        for k in range(j1, j2):
            print(f"  + {new_lines[k]}")
    expected_path = os.path.join(src_dir, session + ".expected")
    if not os.path.exists(expected_path):
        continue
    pieces = open(expected_path).read().split("\n")
    trailing = pieces and pieces[-1] == ""
    if trailing:
        pieces = pieces[:-1]
    result, pos_old, pos_new, dirty = [], 0, 0, False
    for piece in pieces:
        text = piece.replace("\\n", "\n")
        at_new = new.find(text, pos_new)
        carried, pos_old2, _ = carry(text, old, new, old_lines, new_lines, mapping, pos_old, pos_new)
        pos_old = pos_old2 if pos_old2 > pos_old else pos_old
        if at_new >= 0 and (carried is None or carried == text):
            result.append(piece)
            pos_new = at_new + len(text)
            continue
        if carried is not None and new.find(carried, pos_new) >= 0:
            result.append(carried.replace("\n", "\\n"))
            pos_new = new.find(carried, pos_new) + len(carried)
            dirty = dirty or carried != text
            continue
        print(f"  ! piece to read by hand: {piece}")
        result.append(piece)
    if write and dirty:
        with open(expected_path, "w") as f:
            f.write("\n".join(result) + ("\n" if trailing else ""))
        print(f"  rewrote {session}.expected")
print(f"{changed} transcript(s) changed")
PY
    ;;
remap)
    python3 - "$dir" "$dir.new" "$src_dir" "$@" <<'PY'
import difflib, os, re, sys

old_dir, new_dir, src_dir = sys.argv[1:4]
only = set(sys.argv[4:])


def read(path):
    rows = []
    for line in open(path):
        db, handle, cls = line.split()
        rows.append((db, handle, cls))
    return rows


for name in sorted(os.listdir(old_dir)):
    if not name.endswith(".handles"):
        continue
    session = name[:-8]
    if only and session not in only:
        continue
    new_path = os.path.join(new_dir, name)
    if not os.path.exists(new_path):
        continue
    old, new = read(os.path.join(old_dir, name)), read(new_path)
    if old == new:
        continue
    m = difflib.SequenceMatcher(None, [(d, c) for d, _, c in old], [(d, c) for d, _, c in new], autojunk=False)
    mapping = {}
    for a, b, size in m.get_matching_blocks():
        for k in range(size):
            h0, h1 = old[a + k][1], new[b + k][1]
            mapping.setdefault(h0, set()).add(h1)
    changed = {h: ys for h, ys in mapping.items() if ys != {h}}
    conflicts = {h: ys for h, ys in changed.items() if len(ys) > 1}
    script = os.path.join(src_dir, session + ".scr")
    lines = open(script).read().split("\n")
    # The answers the old run echoed, in order, with their prompts: a typed word is
    # a handle only where it answered a prompt that picks (a value of the same
    # spelling is left alone).
    transcript = open(os.path.join(old_dir, session + ".out"), errors="replace").read()
    echoes = [(mt.group(1), mt.group(2)) for mt in re.finditer(r"([^\n]*?): ([0-9A-F]+)(?=\n|$)", transcript)]
    state = {"at": 0}
    out, edits = [], []
    for line in lines:
        if line.lstrip().startswith(";"):
            out.append(line)
            continue
        def sub(mt):
            h = mt.group(0)
            ys = changed.get(h)
            if ys is None:
                return h
            k = state["at"]
            while k < len(echoes) and echoes[k][1] != h:
                k += 1
            if k == len(echoes):
                print(f"  ! {h} typed but not echoed: set by hand")
                return h
            state["at"] = k + 1
            if not re.search(r"select|handle|pick", echoes[k][0], re.I):
                return h
            if len(ys) != 1:
                print(f"  ! {h} picked at {echoes[k][0]!r} becomes {'/'.join(sorted(ys))}: set by hand")
                return h
            return next(iter(ys))
        new_line = re.sub(r"(?<![^\s\"])[0-9A-F]+(?![^\s\"])", sub, line)
        if new_line != line:
            edits.append((line, new_line))
        out.append(new_line)
    print(f"== {session}: {len(changed)} handle(s) renumbered, {len(edits)} script line(s) changed")
    for a, b in edits:
        print(f"  - {a}\n  + {b}")
    if edits:
        open(script, "w").write("\n".join(out))
PY
    ;;
*)
    echo "unknown mode: $mode" >&2
    exit 2
    ;;
esac
