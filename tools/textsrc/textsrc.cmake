# textsrc: the text-source reading shared by the tools. Included by each user so that a
# partial configuration (FW_ONLY) that leaves this folder out still has the target.
if(NOT TARGET textsrc)
  add_library(textsrc STATIC ${CMAKE_CURRENT_LIST_DIR}/TextSource.cpp)
  target_include_directories(textsrc PUBLIC ${CMAKE_CURRENT_LIST_DIR})
endif()
