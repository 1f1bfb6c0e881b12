# Writes the desktop entry of the program installed under the prefix. Its Exec
# line quotes the program as the application quotes itself in the autostart
# entry of "Launch at login", so that both start it with the same line: the path
# in double quotes, with the quote, backtick, dollar and backslash escaped inside
# them and a percent sign doubled, then every backslash doubled once more, as a
# desktop entry's string values are written.
foreach(folder QEL_BINDIR QEL_DATADIR)
  if(NOT IS_ABSOLUTE "${${folder}}")
    set(${folder} "${CMAKE_INSTALL_PREFIX}/${${folder}}")
  endif()
endforeach()

set(exec "${QEL_BINDIR}/qel")
string(REPLACE "\\" "\\\\" exec "${exec}")
foreach(character "\"" "`" "$")
  string(REPLACE "${character}" "\\${character}" exec "${exec}")
endforeach()
string(REPLACE "%" "%%" exec "${exec}")
set(exec "\"${exec}\"")
string(REPLACE "\\" "\\\\" QEL_EXEC "${exec}")

configure_file("${QEL_DESKTOP_ENTRY_TEMPLATE}" "${QEL_DESKTOP_ENTRY_STAGING}" @ONLY)
file(INSTALL "${QEL_DESKTOP_ENTRY_STAGING}" DESTINATION "${QEL_DATADIR}/applications")
