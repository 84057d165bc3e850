# Puts into this build what a build of the same sources made with its tools (DATA_FROM, see the top
# CMakeLists.txt): the entries of the folder FROM that match PATTERNS (globs relative to FROM, separated by
# "|"; by default every entry) replace the entries of the same names in TO, and STAMP is touched. With
# CLEAN, TO is emptied first, so that nothing of an older copy is left.
#
# cmake -DFROM=DIR -DTO=DIR [-DPATTERNS=GLOB|GLOB] [-DCLEAN=ON] -DSTAMP=FILE -P copy_built_data.cmake
if(NOT IS_DIRECTORY "${FROM}")
  message(FATAL_ERROR "${FROM} is missing: build the data in the DATA_FROM build first")
endif()
if(CLEAN)
  file(REMOVE_RECURSE ${TO})
endif()
file(MAKE_DIRECTORY ${TO})
if(NOT PATTERNS)
  set(PATTERNS "*")
endif()
string(REPLACE "|" ";" patterns "${PATTERNS}")
foreach(pattern ${patterns})
  file(GLOB entries LIST_DIRECTORIES true RELATIVE ${FROM} ${FROM}/${pattern})
  foreach(entry ${entries})
    file(REMOVE_RECURSE ${TO}/${entry})
    file(COPY ${FROM}/${entry} DESTINATION ${TO})
  endforeach()
endforeach()
file(TOUCH ${STAMP})
