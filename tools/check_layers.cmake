# Fails when an include runs up a layer. The layers, from the bottom: common (libc and POSIX only), then the
# platform (the only SDL user) and the engine, each over common; the Othello front end over the engine and
# the platform; the game runtime over the platform, the world over the runtime, the Tessarin program over the
# world. A file may include its own layer and the ones below it. Test code (a tests/ folder inside a layer)
# may also use the tools, which make its test files, and the shared test support in tests/. The tools and
# tests/ sit on top of everything and are not checked.
#
# cmake -DROOT=<repository> -P check_layers.cmake

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<repository> -P check_layers.cmake")
endif()

# Each layer and the layers its files may include (its own first). The longest matching folder decides.
set(LAYERS common platform resources othello/engine othello/handheld game/runtime game/world game/program)
set(ALLOWED_common common)
set(ALLOWED_platform platform common)
set(ALLOWED_resources resources platform common)
set(ALLOWED_othello/engine othello/engine common)
set(ALLOWED_othello/handheld othello/handheld othello/engine resources platform common)
set(ALLOWED_game/runtime game/runtime platform common)
set(ALLOWED_game/world game/world game/runtime platform common)
set(ALLOWED_game/program game/program game/world game/runtime platform common)
set(TEST_EXTRAS tools tests)

# The layer of a repository path, or "" when no layer holds it.
function(layer_of path out)
  set(best "")
  foreach(layer ${LAYERS})
    string(LENGTH "${layer}" n)
    string(LENGTH "${best}" best_n)
    string(FIND "${path}/" "${layer}/" at)
    if(at EQUAL 0 AND n GREATER best_n)
      set(best ${layer})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(faults "")
set(checked 0)
foreach(layer ${LAYERS})
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.hpp ${ROOT}/${layer}/*.c
       ${ROOT}/${layer}/*.cpp)
  foreach(source ${sources})
    layer_of(${source} own)
    if(NOT own STREQUAL layer)
      continue() # a deeper layer's file: checked there
    endif()
    set(allowed ${ALLOWED_${layer}})
    if(source MATCHES "(^|/)tests/")
      list(APPEND allowed ${TEST_EXTRAS})
    endif()
    get_filename_component(folder ${source} DIRECTORY)
    file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    math(EXPR checked "${checked} + 1")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" name "${line}")
      # As the compiler finds it: beside the file first, then from the repository root.
      if(EXISTS ${ROOT}/${folder}/${name})
        file(RELATIVE_PATH target ${ROOT} ${ROOT}/${folder}/${name})
      elseif(EXISTS ${ROOT}/${name})
        set(target ${name})
      else()
        continue() # not ours (generated in the build, or a library's)
      endif()
      layer_of(${target} target_layer)
      if(target_layer STREQUAL "")
        string(REGEX REPLACE "/.*$" "" target_layer "${target}")
      endif()
      list(FIND allowed ${target_layer} found)
      if(found EQUAL -1)
        list(APPEND faults "${source} (${layer}) includes ${target} (${target_layer})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes that run up a layer:\n  ${text}")
endif()
message(STATUS "${checked} files: no include runs up a layer")
