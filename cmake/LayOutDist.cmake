cmake_minimum_required(VERSION 3.25)
# Lays out DIST_DIR afresh from the programs and files in BIN_DIR and the
# sample stampels in RESOURCES_DIR. PROGRAMS: the programs of this build
# (comma-separated) besides setup.
string(REPLACE "," ";" programs "${PROGRAMS}")
set(all_programs Stampelier UnInstall stampel setup)

# file(COPY) skips what is current, so a build copies only what changed; what
# no longer belongs in the folder is removed at the end.
file(MAKE_DIRECTORY ${DIST_DIR}/Program ${DIST_DIR}/Markfile)
file(COPY ${BIN_DIR}/setup DESTINATION ${DIST_DIR})
set(expected_top setup Install.ini Program Markfile)
set(expected_program)
set(expected_samples)

# The files beside the programs. Left out: setup (it stays on the medium), a
# program of an earlier configuration, the stampel folder (the samples come
# from the resources, not the stampels saved while running from the build
# folder) and the settings the program writes beside itself.
file(GLOB entries RELATIVE ${BIN_DIR} LIST_DIRECTORIES true ${BIN_DIR}/*)
foreach(entry IN LISTS entries)
  string(TOLOWER "${entry}" lower)
  if(entry STREQUAL "setup" OR lower STREQUAL "markfile" OR entry MATCHES "^\\.")
    continue()
  endif()
  if(entry IN_LIST all_programs AND NOT entry IN_LIST programs)
    continue()
  endif()
  if(entry STREQUAL "stampel.ini" AND NOT EXISTS ${RESOURCES_DIR}/stampel.ini)
    continue()
  endif()
  file(COPY ${BIN_DIR}/${entry} DESTINATION ${DIST_DIR}/Program)
  list(APPEND expected_program ${entry})
endforeach()

file(GLOB resource_entries RELATIVE ${RESOURCES_DIR} LIST_DIRECTORIES true ${RESOURCES_DIR}/*)
foreach(entry IN LISTS resource_entries)
  string(TOLOWER "${entry}" lower)
  if(lower STREQUAL "markfile" AND IS_DIRECTORY ${RESOURCES_DIR}/${entry})
    file(GLOB samples RELATIVE ${RESOURCES_DIR}/${entry} LIST_DIRECTORIES true ${RESOURCES_DIR}/${entry}/*)
    foreach(sample IN LISTS samples)
      file(COPY ${RESOURCES_DIR}/${entry}/${sample} DESTINATION ${DIST_DIR}/Markfile)
      list(APPEND expected_samples ${sample})
    endforeach()
    break()
  endif()
endforeach()
if(EXISTS ${RESOURCES_DIR}/logo.jpg)
  file(COPY ${RESOURCES_DIR}/logo.jpg DESTINATION ${DIST_DIR})
  list(APPEND expected_top logo.jpg)
endif()

function(remove_unexpected folder)
  file(GLOB found RELATIVE ${folder} LIST_DIRECTORIES true ${folder}/*)
  foreach(entry IN LISTS found)
    if(NOT entry IN_LIST ARGN)
      file(REMOVE_RECURSE ${folder}/${entry})
    endif()
  endforeach()
endfunction()
remove_unexpected(${DIST_DIR} ${expected_top})
remove_unexpected(${DIST_DIR}/Program ${expected_program})
remove_unexpected(${DIST_DIR}/Markfile ${expected_samples})

# The install script. Numbered entries must count up without a gap: the
# installer stops reading at the first missing number.
set(shortcuts)
set(registry "Register1=A;Stampelier;Path=INSTALLDIR\n")
set(shortcut_count 0)
set(register_count 1)
macro(add_shortcut value)
  math(EXPR shortcut_count "${shortcut_count} + 1")
  string(APPEND shortcuts "ShortCut${shortcut_count}=${value}\n")
endmacro()
macro(add_register value)
  math(EXPR register_count "${register_count} + 1")
  string(APPEND registry "Register${register_count}=${value}\n")
endmacro()
if("Stampelier" IN_LIST programs)
  add_shortcut("INSTALLDIR/Stampelier;DESKTOP")
  add_shortcut("INSTALLDIR/Stampelier;STARTMENU")
  add_register("B;bmk;INSTALLDIR/Stampelier")
endif()
if("UnInstall" IN_LIST programs)
  add_shortcut("INSTALLDIR/UnInstall;STARTMENU")
  add_register("C;INSTALLDIR/UnInstall;Stampelier")
endif()

# The installer copies the files of one folder per group and does not descend,
# so every folder below Program (the manual with its pictures, the icons) gets
# a group of its own.
set(sources "Program")
set(destinations "INSTALLDIR")
file(GLOB_RECURSE program_dirs LIST_DIRECTORIES true RELATIVE ${DIST_DIR}/Program ${DIST_DIR}/Program/*)
list(SORT program_dirs)
foreach(dir IN LISTS program_dirs)
  if(IS_DIRECTORY ${DIST_DIR}/Program/${dir})
    string(APPEND sources ";Program/${dir}")
    string(APPEND destinations ";INSTALLDIR/${dir}")
  endif()
endforeach()
string(APPEND sources ";Markfile")
string(APPEND destinations ";INSTALLDIR/markfile")

set(script
"; Install script of Stampelier ${VERSION}. setup reads it from its own folder.
[Install]
Source=${sources}
Destination=${destinations}

[Program]
MainProgram=Program/Stampelier
Title=Stampelier
DefaultPath=~/Applications/Korvel/
AutoStart=1
Logo=logo.jpg

[ShortCut]
${shortcuts}
[Register]
${registry}")
# Written only when it changes, like everything else in the folder.
file(CONFIGURE OUTPUT ${DIST_DIR}/Install.ini CONTENT "${script}" @ONLY)
