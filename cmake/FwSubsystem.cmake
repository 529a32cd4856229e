# Subsystems of the module fw.
#
# Each folder fw/<name>/ is one subsystem: a static library fw_<name> built from
# every .cpp file under the folder, its public headers at the top of the folder,
# private ones in src/. The module fw (bin/libfw.so) is made of the objects of
# all of them, so subsystems may call each other both ways (application object
# and dependency manager, part and feature); tests link the subsystem libraries
# they exercise.

if(NOT FW_ROOT)
  set(FW_ROOT ${PROJECT_SOURCE_DIR}/fw)
endif()

# fw_subsystem(<name> [NEEDS <need>...])
# A need is another subsystem (a folder of fw/) or a platform library (a folder
# of platform/). Declare every library whose headers the folder includes: the
# include check test holds the folder to exactly these.
function(fw_subsystem name)
  cmake_parse_arguments(A "" "" "NEEDS" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "fw_subsystem(${name}): unexpected arguments ${A_UNPARSED_ARGUMENTS}")
  endif()
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(NOT folder STREQUAL name)
    message(FATAL_ERROR "fw_subsystem(${name}) is called in fw/${folder}; the name is the folder's")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "fw/${name} holds no .cpp file")
  endif()
  set(target fw_${name})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${FW_ROOT})
  foreach(need ${A_NEEDS})
    if(need STREQUAL name)
      message(FATAL_ERROR "fw/${name} lists itself in NEEDS")
    elseif(EXISTS ${FW_ROOT}/${need}/CMakeLists.txt)
      # A subsystem may be defined later in the folder walk; checked once all are in.
      target_link_libraries(${target} PUBLIC fw_${need})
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

# Fails the configuration when a folder of fw/ holds sources but no CMakeLists.txt:
# its code would silently stay out of the module.
function(fw_check_subsystem_folders)
  file(GLOB children RELATIVE ${FW_ROOT} ${FW_ROOT}/*)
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
    if(NOT TARGET fw_${need})
      message(FATAL_ERROR "fw/${user} needs fw/${need}, which defines no subsystem")
    endif()
  endforeach()
endfunction()
