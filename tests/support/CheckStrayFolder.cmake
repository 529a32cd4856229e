# cmake -DSOURCE_DIR=<tree> -DFW_ROOT=<fixture> -P CheckStrayFolder.cmake
# Runs the configure-time check of fw/ folders over a fixture tree.
cmake_minimum_required(VERSION 3.25)
set(PROJECT_SOURCE_DIR ${SOURCE_DIR})
include(${SOURCE_DIR}/cmake/FwSubsystem.cmake)
fw_check_subsystem_folders()
