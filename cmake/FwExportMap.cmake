# cmake -DHEADERS=<file listing public headers> -DOUT=<map> -P FwExportMap.cmake
#
# Writes the linker version script of the module fw: the host's entry points and
# every class, namespace and free function declared at the top level of a public
# header (a header of a subsystem folder outside its src/) are global; all else
# stays inside the module. Patterns are globs over demangled names, written with
# the few characters the linker takes unquoted (a quoted one is no glob): "?"
# stands for the blank of "typeinfo for X", and X${tail} is X followed by
# anything but a name character: its members X::..., templates X<...> and
# overloads X(...). The thunks of classes with a second base are listed too, so
# calls through that base reach the class from outside.

cmake_minimum_required(VERSION 3.25)
file(STRINGS ${HEADERS} headers)
set(patterns)
set(tail "[!A-Za-z0-9_]*")
foreach(h ${headers})
  # Read as text, not as a list: an unbalanced square bracket in a comment would
  # join the lines after it into one list element and hide their declarations.
  file(READ ${h} text)
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(depth 0)
  foreach(line ${lines})
    # Top-level declarations only: class bodies are indented or nested, and
    # namespaces add their whole content at once.
    if(line MATCHES "^(class|struct|union)[ \t]+([A-Za-z_][A-Za-z0-9_]*)([ \t]+final)?[ \t]*(:|{|$)")
      set(c ${CMAKE_MATCH_2})
      foreach(prefix "" "typeinfo?for?" "typeinfo?name?for?" "vtable?for?" "VTT?for?" "non?virtual?thunk?to?" "virtual?thunk?to?")
        list(APPEND patterns "${prefix}${c}" "${prefix}${c}${tail}")
      endforeach()
    elseif(line MATCHES "^FW_[A-Z_]*KIND\\(([A-Za-z_][A-Za-z0-9_]*)[ \t]*[,)]")
      # A class declared by a kind macro: its first (or only) argument names the class.
      set(c ${CMAKE_MATCH_1})
      foreach(prefix "" "typeinfo?for?" "typeinfo?name?for?" "vtable?for?" "VTT?for?" "non?virtual?thunk?to?" "virtual?thunk?to?")
        list(APPEND patterns "${prefix}${c}" "${prefix}${c}${tail}")
      endforeach()
    elseif(line MATCHES "^namespace[ \t]+([A-Za-z_][A-Za-z0-9_:]*)[ \t]*{?")
      set(n ${CMAKE_MATCH_1})
      foreach(prefix "" "typeinfo?for?" "typeinfo?name?for?" "vtable?for?" "VTT?for?")
        list(APPEND patterns "${prefix}${n}::*")
      endforeach()
    elseif(line MATCHES "^[A-Za-z_]" AND NOT line MATCHES "^(using|typedef|return|enum|template|constexpr|static_assert|class|struct|namespace|friend)[ \t<]"
           AND line MATCHES "([A-Za-z_][A-Za-z0-9_]*)[ \t]*\\(")
      # A free function: its name is the last word before the first parenthesis.
      string(REGEX MATCH "^[^(]*" head "${line}")
      string(REGEX MATCH "([A-Za-z_][A-Za-z0-9_]*)[ \t]*$" name "${head}")
      string(STRIP "${name}" name)
      if(name AND NOT name MATCHES "^(operator|extern|const|inline)$")
        list(APPEND patterns "${name}${tail}")
      endif()
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES patterns)
list(SORT patterns)
set(text "{\n  global:\n    tsrxEntryPoint;\n    tsrxGetApiVersion;\n    extern \"C++\" {\n")
foreach(p ${patterns})
  string(APPEND text "      ${p};\n")
endforeach()
string(APPEND text "    };\n  local:\n    *;\n};\n")
file(WRITE ${OUT}.new "${text}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
