cmake_minimum_required(VERSION 3.25)
# Compresses IN into OUT as Debian wants installed documentation: best
# compression, and no name or time stamp in the header, so that the same
# file always gives the same bytes.
execute_process(COMMAND gzip -9 -n -c ${IN} OUTPUT_FILE ${OUT} RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "gzip could not compress ${IN}")
endif()
