# cmake -DSOURCE_DIR=<tree> -DFW_ROOT=<fixture> [-DPARENT=<folder>] -P CheckStrayFolder.cmake
# Runs the configure-time check of fw/ folders over a fixture tree; with PARENT,
# first prints the sources that folder's own library keeps.
cmake_minimum_required(VERSION 3.25)
set(PROJECT_SOURCE_DIR ${SOURCE_DIR})
include(${SOURCE_DIR}/cmake/FwSubsystem.cmake)
if(PARENT)
  fw_own_sources(${FW_ROOT}/${PARENT} own)
  list(TRANSFORM own REPLACE "^${FW_ROOT}/" "")
  message("fw/${PARENT} keeps: ${own}")
endif()
fw_check_subsystem_folders()
