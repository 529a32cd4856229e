# Ends a build check run as a script (cmake -P): fails with TITLE and one fault
# a line when FAULTS is not empty.
function(fw_report_faults title faults)
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "${title}:\n  ${text}")
  endif()
endfunction()
