# SPDX-License-Identifier: GPL-3.0-or-later

# Converts flat ODF workbooks to .xlsx with the spreadsheet engine.
#   cmake -DSOFFICE=<soffice> -DPROFILE=<dir> -DOUTDIR=<dir> -DSOURCES=<a.fods;b.fods> -P ConvertSamples.cmake
file(MAKE_DIRECTORY ${OUTDIR} ${PROFILE})
string(REPLACE " " "%20" profile_url "file://${PROFILE}")

set(outputs)
foreach(source IN LISTS SOURCES)
  get_filename_component(name ${source} NAME_WE)
  list(APPEND outputs ${OUTDIR}/${name}.xlsx)
  file(REMOVE ${OUTDIR}/${name}.xlsx)
endforeach()

# A fresh profile may end its first run early (exit code 81) while it sets itself up.
foreach(attempt 1 2 3)
  execute_process(
    COMMAND ${SOFFICE} --headless --norestore --nologo --nolockcheck -env:UserInstallation=${profile_url}
            --convert-to xlsx --outdir ${OUTDIR} ${SOURCES}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(missing)
  foreach(out IN LISTS outputs)
    if(NOT EXISTS ${out})
      list(APPEND missing ${out})
    endif()
  endforeach()
  if(NOT missing)
    return()
  endif()
endforeach()
message(FATAL_ERROR "Could not convert the sample workbooks (exit ${result}): ${missing}\n${output}")
