# Runs the host with the module and a script, and checks what the command line shows.
# -DTSRN=<host program> -DMODULE=<module file> -DSCRIPT=<script> -DOUT=<output file>
execute_process(COMMAND ${TSRN} --module ${MODULE} --script ${SCRIPT}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 120)
file(WRITE ${OUT} "${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tsrn exited with ${rc}:\n${out}\n${err}")
endif()

set(expected
  "New value for KVCONDSPSZ <5>"
  "New value for KVRULEMODE <1>"
  "New value for KVSKMODE <1>"
  "New value for KVDIMDISPMODE <0>"
  "New value for KVSKANGTOL <4"
  "New value for KVSKSTYLE <\"CONT*\">"
  "New value for KVCMDDIM <1>"
  "New value for KVCOMPSV <1>"
  "New value for KVPARTSPFX <\""
  "New value for KVTOOLBODYPFX <\""
  "New value for KVDISPCON <1>"
  "New value for KVCONDSP <1>"
  "New value for KVRADDSPSZ <25>"
  "2.5"
  "KVTOPSORT is not available"
  "FW_UPDATEALL is not available")
foreach(cmd KVDBGDEPMGR KVDEBUGBODY KVDEBUGFACE KVDEBUGEDGE KVDEBUGFEATURE KVDEBUGPROFILE KVDBGHIS
            KVSANITYCHECK KVDBCHECK KVDEBUGPARTVER KVENABLEHISTORY KVDISABLEHISTORY KVPURGE KVTOPSORT
            KVCOMPPART)
  list(APPEND expected "${cmd} is not available")
endforeach()
foreach(text IN LISTS expected)
  string(FIND "${out}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from the command line: ${text}\n${out}\n${err}")
  endif()
endforeach()
