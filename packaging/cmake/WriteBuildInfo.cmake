# cmake -DSOURCE_DIR=... -DVERSION=... -DOUTPUT=... -P WriteBuildInfo.cmake
# Writes the header behind --version. The commit is read on every build, so a rebuild after a
# commit never reports the previous one; the file is only touched when its text changes.
set(commit "")
find_program(GIT git)
if(GIT)
  # Without optional locks, reading the status never competes with a git command of the user.
  set(ENV{GIT_OPTIONAL_LOCKS} 0)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE top RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  # A source tree unpacked inside some other repository is not a checkout of this project.
  file(REAL_PATH "${SOURCE_DIR}" source_real)
  if(NOT failed AND top)
    file(REAL_PATH "${top}" top_real)
  endif()
  if(NOT failed AND top AND top_real STREQUAL source_real)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                    OUTPUT_VARIABLE commit RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(failed)
      set(commit "")
    else()
      execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
                      OUTPUT_VARIABLE changes ERROR_QUIET)
      if(changes)
        string(APPEND commit "-dirty")
      endif()
    endif()
  endif()
endif()
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT
"#pragma once
#define NORVALIS_VERSION \"${VERSION}\"
#define NORVALIS_COMMIT \"${commit}\"
")
