# cmake -DHELP2MAN=... -DPROGRAM=... -DVERSION=... -DINCLUDE=... -DOUTPUT=page.1.gz -P WriteManualPage.cmake
# The manual page is made from the program's own --help, so it always matches it; the version
# is the project's alone (the commit that --version adds would change the page every build).
# INCLUDE adds the sections --help has no room for. When --help lists commands (lines
# "  NAME  summary" under "commands:"), each command's --help becomes a part of COMMANDS, so a
# new command reaches the manual page without an edit here.
get_filename_component(name ${PROGRAM} NAME)
get_filename_component(work ${OUTPUT} DIRECTORY)
set(include ${work}/${name}.h2m)
file(READ ${INCLUDE} sections)

function(run_help output_var)
  execute_process(COMMAND ${PROGRAM} ${ARGN} --help OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${name} ${ARGN} --help failed: ${failed}")
  endif()
  set(${output_var} "${text}" PARENT_SCOPE)
endfunction()

# Help text as roff, kept line for line: backslashes escaped, and a line that starts with a dot
# or an apostrophe guarded so roff does not read it as a request.
function(as_roff text output_var)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${output_var} "${text}" PARENT_SCOPE)
endfunction()

run_help(help)
string(REGEX MATCH "\ncommands:\n(  [^\n]*\n)+" listing "${help}")
if(listing)
  string(APPEND sections "\n[COMMANDS]\n")
  string(REGEX MATCHALL "\n  [a-z][a-z0-9-]*" commands "${listing}")
  foreach(command ${commands})
    string(STRIP "${command}" command)
    run_help(command_help ${command})
    as_roff("${command_help}" command_help)
    if(NOT command_help MATCHES "\n$")
      string(APPEND command_help "\n")
    endif()
    string(APPEND sections ".SS ${command}\n.nf\n${command_help}.fi\n")
  endforeach()
endif()
file(WRITE ${include} "${sections}")

string(REGEX REPLACE "\\.gz$" "" page ${OUTPUT})
execute_process(COMMAND ${HELP2MAN} --no-info --section=1 --version-string=${VERSION} --include=${include} --output=${page} ${PROGRAM}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "help2man ${name} failed: ${failed}")
endif()
# -n keeps the name and time out of the archive, so equal pages give equal bytes.
execute_process(COMMAND gzip -9nf ${page} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip ${page} failed: ${failed}")
endif()
