# Runs the host with the module and a script, and checks what the command line shows.
# -DTSRN=<host program> -DMODULE=<module file> -DSCRIPT=<script> -DOUT=<output file>
# -DMODULE may name several modules, separated by "|", loaded in that order.
# -DEXPECTED=<file>: one transcript piece a line ("\n" stands for a line break); each
#   must appear, in the file's order, after the one before it.
# -DREGISTRY=<folder>: the user settings the host starts with, made afresh;
#   -DNODEFUN=1 turns "nodefun" on in them.
file(REMOVE_RECURSE ${REGISTRY})
file(MAKE_DIRECTORY ${REGISTRY})
if(NODEFUN)
  string(HEX "HKEY_CURRENT_USER\\Software\\Kelvora\\Engine" key)
  string(HEX "nodefun" name)
  file(WRITE ${REGISTRY}/registry "K\t${key}\nV\t${name}\t4\t01000000\n")
endif()
set(ENV{FW_REGISTRY_DIR} ${REGISTRY})
# -DMODULE or -DMODULES=<a|b|...>: the modules to load, in order.
if(NOT MODULES)
  set(MODULES "${MODULE}")
endif()
string(REPLACE "|" ";" MODULES "${MODULES}")
set(module_args)
foreach(m IN LISTS MODULES)
  list(APPEND module_args --module ${m})
endforeach()
# A script that names @WORK@ gets a folder of its own, made afresh, in its place;
# @DATA@ names the folder of the test drawings (TEST_DATA).
file(READ ${SCRIPT} script_text)
if(script_text MATCHES "@WORK@" OR script_text MATCHES "@DATA@")
  set(work ${REGISTRY}.work)
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
  string(REPLACE "@WORK@" "${work}" script_text "${script_text}")
  string(REPLACE "@DATA@" "${TEST_DATA}" script_text "${script_text}")
  set(SCRIPT ${work}/script.scr)
  file(WRITE ${SCRIPT} "${script_text}")
endif()
# The host's temporary files (debug dumps the user is told of) go to a folder of the
# run's own, removed when the host ends.
set(tmp ${REGISTRY}.tmp)
file(REMOVE_RECURSE ${tmp})
file(MAKE_DIRECTORY ${tmp})
set(ENV{TMPDIR} ${tmp})
if(NOT HOST_LIMIT)
  set(HOST_LIMIT 120)
endif()
execute_process(COMMAND ${TSRN} ${module_args} --script ${SCRIPT}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT ${HOST_LIMIT})
file(REMOVE_RECURSE ${tmp})
file(WRITE ${OUT} "${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tsrn exited with ${rc}:\n${out}\n${err}")
endif()

file(STRINGS ${EXPECTED} expected)
set(rest "${out}")
foreach(line IN LISTS expected)
  string(REPLACE "\\n" "\n" text "${line}")
  string(FIND "${rest}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from the command line, or out of order: ${text}\n---\n${out}\n${err}")
  endif()
  string(LENGTH "${text}" len)
  math(EXPR at "${at} + ${len}")
  string(SUBSTRING "${rest}" ${at} -1 rest)
endforeach()
