# Copies SRC into DST, leaving out build scripts. file(COPY) only copies what
# changed, so a build does not touch files that are already current.
file(GLOB entries RELATIVE ${SRC} ${SRC}/*)
foreach(entry IN LISTS entries)
  if(entry STREQUAL "CMakeLists.txt")
    continue()
  endif()
  file(COPY ${SRC}/${entry} DESTINATION ${DST})
endforeach()
