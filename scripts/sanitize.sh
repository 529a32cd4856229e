# Sourced by the build scripts: sets the build folder, build type and compiler
# flags for the normal build or, with FW_SANITIZE=1, the sanitizer build.
FW_DEFAULT_BUILD=build
FW_DEFAULT_TYPE=Release
FW_SANITIZE_CMAKE=()
if [ "${FW_SANITIZE:-0}" = 1 ]; then
  FW_DEFAULT_BUILD=build-asan
  FW_DEFAULT_TYPE=RelWithDebInfo
  # Undefined behaviour stops the program, so a test cannot pass over it.
  san="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  FW_SANITIZE_CMAKE=(
    "-DCMAKE_C_FLAGS=$san" "-DCMAKE_CXX_FLAGS=$san"
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined"
    "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined"
    "-DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=address,undefined")
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
elif [ "${FW_SANITIZE:-0}" != 0 ]; then
  echo "FW_SANITIZE must be 0 or 1" >&2
  exit 2
fi
