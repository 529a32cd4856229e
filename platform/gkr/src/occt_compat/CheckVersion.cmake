# The stand-in headers in this folder copy the engine's classes as its 7.6.3 release
# lays them out. Another release may lay them out differently, so configuring against
# one stops the build until the stand-ins are checked against it again.
set(GKR_OCCT_COMPAT_VERSION "7.6.3")

# Stops with an error unless the engine headers in include_dir are of the release the
# stand-ins follow. An installation that has the headers itself needs no stand-in.
function(gkr_check_occt_version include_dir)
  if(EXISTS "${include_dir}/NCollection_AliasedArray.hxx")
    return()
  endif()
  set(header "${include_dir}/Standard_Version.hxx")
  set(found "")
  if(EXISTS "${header}")
    file(STRINGS "${header}" line REGEX "^#define[ \t]+OCC_VERSION_COMPLETE[ \t]+\"[0-9.]+\"")
    string(REGEX REPLACE ".*\"([0-9.]+)\".*" "\\1" found "${line}")
  endif()
  if(NOT found STREQUAL GKR_OCCT_COMPAT_VERSION)
    message(FATAL_ERROR
      "Open CASCADE version mismatch: platform/gkr/src/occt_compat stands in for headers of "
      "version ${GKR_OCCT_COMPAT_VERSION}, but ${include_dir} holds version '${found}'. "
      "Check the stand-ins against the installed release and update GKR_OCCT_COMPAT_VERSION.")
  endif()
endfunction()

# Script mode (cmake -DOCCT_INCLUDE_DIR=... -P CheckVersion.cmake), as the tests run it.
if(CMAKE_SCRIPT_MODE_FILE)
  gkr_check_occt_version("${OCCT_INCLUDE_DIR}")
  message(STATUS "Open CASCADE ${GKR_OCCT_COMPAT_VERSION} matches the stand-ins")
endif()
