# Fails when an include runs up a layer. The layers, from the bottom: common (libc and POSIX only), then the
# platform (the only SDL user) and the engine, each over common; the Othello front end over the engine and
# the platform; the game runtime over the platform, the world over the runtime, the Tessarin program over the
# world. A file may include its own layer and the ones below it. Test code (a tests/ folder inside a layer)
# may also use the tools, which make its test files, and the shared test support in tests/. The tools and
# tests/ sit on top of everything and are not checked.
#
# Inside a layer the sub-folders may stand in one order too, lowest first (ORDER_<layer>): a file of one of
# them may include its own sub-folder and the ones before it, and "." stands for the files at the layer's
# top. Folders named in BESIDE_<layer> stand outside the order: they may include any sub-folder and any
# sub-folder may include them (the tables our tools write, each filling what a folder declares). In an
# ordered layer every other sub-folder with code must be in the list, so a new one is given its place. Test
# code may include any sub-folder of its layer (a test sets up what its subject needs). Ordering another
# layer is one ORDER_ line.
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

# The engine: the board, the evaluation, the midgame search, the book as the searches read it, the endgame
# solver and its driver (which consults the book), the opening tree, the game database (which indexes its
# games by the tree), the engine at play (set-up, move computation, analysis), the interface, and book
# building (which calls the interface's hook after each game).
set(ORDER_othello/engine core eval search book endgame openings game_db play . book_build)
set(BESIDE_othello/engine generated)
# The platform: the backend, the clock, windows, messages and threads; files and the registry; painting,
# pictures and resources; dialogs and message boxes (which draw over the screen); menus (which run the
# dialogs' modal loop); sound; the SDL part (which hands the window manager its events and plays the
# mixer); at the top the start-up, the desktop program, the programs' main window and the one includes.
set(ORDER_platform system files graphics dialogs menus sound sdl .)
# The game world: its state (the mission's, the view's, the flow's and the run's, with the grids' accessors,
# the clock, the random numbers, the flow's queue and the tokeniser), the entities, movement, the rules of
# play (the enemy, tasks and combat, events, fog), the view (the frame, its entity pass, drawing, the panel,
# selection), the mission (its file, the loader, which builds the state afresh, the campaign), the save
# (which writes what every folder below holds, and installs the frame's save of a won mission) and the flow
# (which starts missions and plays scripts and menus).
set(ORDER_game/world state sim movement rules view mission save flow)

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

# The sub-folder of a repository path inside its layer: its first folder below the layer, "." for a file
# at the layer's top.
function(subfolder_of path layer out)
  string(LENGTH "${layer}/" n)
  string(SUBSTRING "${path}" ${n} -1 rest)
  if(rest MATCHES "/")
    string(REGEX REPLACE "/.*$" "" rest "${rest}")
  else()
    set(rest ".")
  endif()
  set(${out} "${rest}" PARENT_SCOPE)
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
    # The order inside the layer, for code outside tests/ and outside the folders beside the order.
    set(order ${ORDER_${layer}})
    set(own_rank -1)
    if(order AND NOT source MATCHES "(^|/)tests/")
      subfolder_of(${source} ${layer} own_folder)
      list(FIND BESIDE_${layer} "${own_folder}" beside)
      list(FIND order "${own_folder}" own_rank)
      if(beside EQUAL -1 AND own_rank EQUAL -1)
        list(APPEND faults "${source}: its folder ${layer}/${own_folder} has no place in the order of ${layer}")
      endif()
      if(NOT beside EQUAL -1)
        set(own_rank -1)
      endif()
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
      elseif(own_rank GREATER -1 AND target_layer STREQUAL layer)
        subfolder_of(${target} ${layer} target_folder)
        list(FIND order "${target_folder}" target_rank)
        if(target_rank GREATER own_rank)
          list(APPEND faults "${source} (${layer}/${own_folder}) includes ${target} (${layer}/${target_folder})")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes that run up a layer or a layer's order:\n  ${text}")
endif()
message(STATUS "${checked} files: no include runs up a layer or a layer's order")
