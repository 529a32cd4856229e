# Subsystems of the module fw.
#
# Each folder fw/<name>/ that holds a CMakeLists.txt is one subsystem: a static
# library fw_<name> (a nested folder's slash becomes an underscore:
# fw_feature_extrude) built from every .cpp file under the folder except those of
# nested subsystems, its public headers at the top of the folder, private ones in
# src/. The module fw (bin/libfw.so) is made of the objects of all of them; tests
# link the subsystem libraries they exercise.

if(NOT FW_ROOT)
  set(FW_ROOT ${PROJECT_SOURCE_DIR}/fw)
endif()

# The two floors of fw/. The core ties its classes both ways (the application
# object knows parts, parts know features); feature/work is part of feature. The
# folders above the core each stand on the core and on those before them in this
# order, never on one after them; the core stands on none of them. The build
# check (cmake/CheckIncludes.cmake) holds every folder to its floor.
set(FW_CORE_FOLDERS app acisutil part depmgr history feature depid params select)
set(FW_ABOVE_CORE sketch profile feature/volume feature/extrude feature/path3d feature/sweeploft
    feature/localmod feature/hole feature/toolbody feature/pattern sketch/commands drawing)

# The library target of subsystem NAME (a path below fw/).
function(fw_subsystem_target name out)
  string(REPLACE "/" "_" t "fw_${name}")
  set(${out} ${t} PARENT_SCOPE)
endfunction()

# fw_subsystem(<name> [NEEDS <need>...])
# NAME is the folder's path below fw/ (part, feature/extrude). A need is another
# subsystem (its path below fw/) or a platform library (a folder of platform/).
# Declare every library whose headers the folder includes: the include check test
# holds the folder to exactly these, and to its floor.
function(fw_subsystem name)
  cmake_parse_arguments(A "" "" "NEEDS" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "fw_subsystem(${name}): unexpected arguments ${A_UNPARSED_ARGUMENTS}")
  endif()
  file(RELATIVE_PATH folder ${FW_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT folder STREQUAL name)
    message(FATAL_ERROR "fw_subsystem(${name}) is called in fw/${folder}; the name is the folder's path below fw/")
  endif()
  if(NOT name IN_LIST FW_CORE_FOLDERS AND NOT name IN_LIST FW_ABOVE_CORE)
    message(FATAL_ERROR "fw/${name} is neither a core folder nor one of the folders above the core: "
                        "add it to FW_CORE_FOLDERS or, in its place in the order of building, to "
                        "FW_ABOVE_CORE (cmake/FwSubsystem.cmake)")
  endif()
  fw_own_sources(${CMAKE_CURRENT_SOURCE_DIR} sources)
  if(NOT sources)
    message(FATAL_ERROR "fw/${name} holds no .cpp file of its own")
  endif()
  fw_subsystem_target(${name} target)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${FW_ROOT})
  foreach(need ${A_NEEDS})
    if(need STREQUAL name)
      message(FATAL_ERROR "fw/${name} lists itself in NEEDS")
    elseif(EXISTS ${FW_ROOT}/${need}/CMakeLists.txt)
      # A subsystem may be defined later in the folder walk; checked once all are in.
      fw_subsystem_target(${need} need_target)
      target_link_libraries(${target} PUBLIC ${need_target})
      set_property(GLOBAL APPEND PROPERTY FW_SUBSYSTEM_NEEDS "${name}:${need}")
    elseif(EXISTS ${PROJECT_SOURCE_DIR}/platform/${need}/CMakeLists.txt)
      if(NOT TARGET ${need})
        message(FATAL_ERROR "fw/${name} needs the platform library ${need}, which this "
                            "configuration leaves out (add it to FW_ONLY)")
      endif()
      target_link_libraries(${target} PUBLIC ${need})
      set_property(GLOBAL APPEND PROPERTY FW_PLATFORM_NEEDS ${need})
    else()
      message(FATAL_ERROR "fw/${name} needs '${need}', which is neither a folder of fw/ "
                          "with a CMakeLists.txt nor a platform library")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY FW_NEEDS "${A_NEEDS}")
  set_property(GLOBAL APPEND PROPERTY FW_SUBSYSTEMS ${name})
  fw_declare_library(${name} ${CMAKE_CURRENT_SOURCE_DIR} fw ${A_NEEDS})
endfunction()

# The .cpp files under DIR that belong to it: those of a nested folder holding
# its own CMakeLists.txt belong to that subsystem instead.
function(fw_own_sources dir out)
  set(again CONFIGURE_DEPENDS)
  if(CMAKE_SCRIPT_MODE_FILE)
    set(again) # the build checks run it as a script
  endif()
  file(GLOB_RECURSE sources ${again} ${dir}/*.cpp)
  file(GLOB_RECURSE lists ${again} ${dir}/*/CMakeLists.txt)
  foreach(l ${lists})
    get_filename_component(nested ${l} DIRECTORY)
    string(LENGTH "${nested}/" len)
    set(kept)
    foreach(s ${sources})
      string(SUBSTRING "${s}" 0 ${len} head)
      if(NOT head STREQUAL "${nested}/")
        list(APPEND kept ${s})
      endif()
    endforeach()
    set(sources ${kept})
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# Fails the configuration when a folder of fw/, or a nested folder above the core,
# holds sources but no CMakeLists.txt: its code would silently stay out of the
# module, or be built into the core folder around it.
function(fw_check_subsystem_folders)
  file(GLOB children RELATIVE ${FW_ROOT} ${FW_ROOT}/*)
  foreach(above ${FW_ABOVE_CORE})
    if(above MATCHES "/" AND IS_DIRECTORY ${FW_ROOT}/${above})
      list(APPEND children ${above})
    endif()
  endforeach()
  foreach(child ${children})
    if(IS_DIRECTORY ${FW_ROOT}/${child} AND NOT EXISTS ${FW_ROOT}/${child}/CMakeLists.txt)
      file(GLOB_RECURSE stray ${FW_ROOT}/${child}/*.cpp)
      if(stray)
        message(FATAL_ERROR "fw/${child} holds .cpp files but no CMakeLists.txt. Add "
                            "fw/${child}/CMakeLists.txt with one line: "
                            "fw_subsystem(${child} NEEDS <subsystems and platform libraries it includes>) "
                            "(see fw/README.md)")
      endif()
    endif()
  endforeach()
endfunction()

# Checks that every subsystem named in a NEEDS list was defined.
function(fw_check_subsystem_needs)
  get_property(pairs GLOBAL PROPERTY FW_SUBSYSTEM_NEEDS)
  foreach(pair ${pairs})
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 user)
    list(GET pair 1 need)
    fw_subsystem_target(${need} need_target)
    if(NOT TARGET ${need_target})
      message(FATAL_ERROR "fw/${user} needs fw/${need}, which defines no subsystem")
    endif()
  endforeach()
endfunction()
