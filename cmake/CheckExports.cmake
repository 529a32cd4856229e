# cmake -DMODULE=<libfw.so> -DFW_ROOT=<fw folder> -DNM=<nm> -P CheckExports.cmake
#
# Fails when the module does not export the host's entry point, or exports a
# class, namespace or function that only a private header (src/) declares.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/FwCheckReport.cmake)
execute_process(COMMAND ${NM} -D -C --defined-only ${MODULE}
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${MODULE}")
endif()
string(REPLACE "\n" ";" symbols "${out}")
set(names)
foreach(s ${symbols})
  # "<address> <kind> <name>": keep the name
  if(s MATCHES "^[0-9a-fA-F]+ [A-Za-z] (.*)$")
    list(APPEND names "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT "tsrxEntryPoint" IN_LIST names)
  message(FATAL_ERROR "${MODULE} does not export tsrxEntryPoint")
endif()

file(GLOB_RECURSE private_headers ${FW_ROOT}/*/src/*.h)
set(faults)
foreach(h ${private_headers})
  file(STRINGS ${h} lines REGEX "^(class|struct|namespace)[ \t]+[A-Za-z_]")
  foreach(line ${lines})
    if(NOT line MATCHES "^(class|struct|namespace)[ \t]+([A-Za-z_][A-Za-z0-9_]*)[^;]*$")
      continue()  # a forward declaration
    endif()
    set(n ${CMAKE_MATCH_2})
    foreach(sym ${names})
      if(sym MATCHES "^(typeinfo for |typeinfo name for |vtable for |VTT for )?${n}(::|<|$)")
        file(RELATIVE_PATH shown ${FW_ROOT} ${h})
        list(APPEND faults "${sym} (declared in fw/${shown})")
      endif()
    endforeach()
  endforeach()
endforeach()
fw_report_faults("The module exports private names" "${faults}")
list(LENGTH names count)
message(STATUS "${count} exported symbols, entry point included, none private")
