# The distribution folder: what goes on the medium the installer runs from.
#   dist/setup, dist/Install.ini, dist/logo.jpg (when the resources have one)
#   dist/Program/   the programs and the files laid beside them
#   dist/Markfile/  the sample stampels
# The programs that exist in this build are taken, so the folder fills itself
# as they are added; the script lists links and registry entries only for them.
if(NOT TARGET setup)
  return()
endif()

set(STAMPELIER_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(dist_programs)
foreach(program Stampelier UnInstall stampel)
  if(TARGET ${program})
    list(APPEND dist_programs ${program})
  endif()
endforeach()
string(REPLACE ";" "," dist_program_list "${dist_programs}")

add_custom_target(dist ALL
  COMMAND ${CMAKE_COMMAND}
          -DBIN_DIR=${STAMPELIER_BIN_DIR}
          -DRESOURCES_DIR=${CMAKE_SOURCE_DIR}/resources
          -DDIST_DIR=${STAMPELIER_DIST_DIR}
          -DPROGRAMS=${dist_program_list}
          -DVERSION=${PROJECT_VERSION}
          -P ${CMAKE_SOURCE_DIR}/cmake/LayOutDist.cmake
  COMMENT "Laying out the distribution folder in ${STAMPELIER_DIST_DIR}")
add_dependencies(dist setup stampelier_resources ${dist_programs})

# The end-to-end test installs this folder (it finds it beside bin/).
if(TARGET installer_tst_distribution)
  add_dependencies(installer_tst_distribution dist)
endif()
