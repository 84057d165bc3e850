# Makes the Tessarin data the program folder ships, from data/tessarin and our tools, in one run so that no
# stale file survives a change: a staging folder laid out as the program folder would be (the checked-in
# texts, make-tessarin-art's pictures and sounds, which must hold every name the type file uses, and
# tessarin-map's maps for every mission folder's map description, unless the folder holds that map itself),
# then the libraries
# the game opens. An episode library holds its sequence file, the files below the episode's own folder and
# every mission folder its sequence names; "\main.blb" holds the rest of main/. The custom missions stay
# loose (the command line names their folder); save games are the game's own.
#
# cmake -DSOURCE=data/tessarin -DSTAGE=DIR -DBIN=build/tessarin -DART=... -DPLACEHOLDERS=... -DMAP=...
#       -DBLBTOOL=... -DSTAMP=FILE -P ship_tessarin.cmake

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}\n${out}${err}")
  endif()
endfunction()

# The host path of a device name below FOLDER ("\a\b" -> FOLDER/a/b).
function(host_path folder device out)
  string(REPLACE "\\" "/" relative "${device}")
  set(${out} "${folder}${relative}" PARENT_SCOPE)
endfunction()

# Appends NAME=FILE lines for every file below the device folder to the list variable.
function(list_members folder device out)
  host_path(${folder} "${device}" host)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${host} ${host}/*)
  list(SORT files)
  set(lines ${${out}})
  foreach(f ${files})
    string(REPLACE "/" "\\" name "${f}")
    list(APPEND lines "${device}\\${name}=${host}/${f}")
  endforeach()
  set(${out} ${lines} PARENT_SCOPE)
endfunction()

# 1. The staging folder: the checked-in texts (a mission folder's map.txt, its map description, is the map
# tool's input, not a game file).
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
file(GLOB tops LIST_DIRECTORIES true RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(top ${tops})
  if(IS_DIRECTORY ${SOURCE}/${top})
    file(COPY ${SOURCE}/${top} DESTINATION ${STAGE} PATTERN map.txt EXCLUDE)
  endif()
endforeach()

# 2. Pictures and sounds: the art makes every one the type file names. A name it lacks stops the build here
# (the game would stop at its start on the missing file); no stand-in ships.
run(${ART} ${STAGE})
execute_process(COMMAND ${PLACEHOLDERS} --missing ${STAGE} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The type file names art that make-tessarin-art does not make:\n${out}${err}"
                      "Sprites are drawn in tools/tessarin/tessarin_art/sprites.cpp (MakeModels), icons in "
                      "interface_art.cpp (IconPictures), sounds in sounds.cpp (docs/adding_a_unit_type.md).")
endif()

# 3. Maps: each mission folder's map.txt made into the maps in the same folder of the stage. A map checked
# in beside the description (a hand-made texture.tga, say) wins over the one the tool makes.
file(GLOB_RECURSE descriptions RELATIVE ${SOURCE} ${SOURCE}/*/map.txt)
foreach(description ${descriptions})
  get_filename_component(folder ${description} DIRECTORY)
  file(MAKE_DIRECTORY ${STAGE}/${folder})
  run(${MAP} ${SOURCE}/${description} ${STAGE}/${folder})
  foreach(map heightmap texture occupancy)
    if(EXISTS ${SOURCE}/${folder}/${map}.tga)
      file(COPY ${SOURCE}/${folder}/${map}.tga DESTINATION ${STAGE}/${folder})
    endif()
  endforeach()
endforeach()

# 4. The episode libraries, from the campaign list and each sequence file (tokens split at ",()" as the game
# splits them).
file(READ ${STAGE}/main/episodes.txt episodes_text)
string(REGEX MATCHALL "episode\\([^,()\r\n]*,[^,()\r\n]*,[^,()\r\n]*\\)" episodes "${episodes_text}")
set(episode_devices "")
set(libraries "")
foreach(entry ${episodes})
  string(REGEX REPLACE "episode\\(([^,()]*),([^,()]*),([^,()]*)\\)" "\\2;\\3" fields "${entry}")
  list(GET fields 0 library)
  list(GET fields 1 sequence)
  host_path(${STAGE} "${sequence}" sequence_host)
  if(NOT EXISTS ${sequence_host})
    message(FATAL_ERROR "the sequence file ${sequence} of ${library} is missing")
  endif()
  set(members "")
  # The episode's own folder (the one holding its sequence file).
  string(REGEX REPLACE "^(\\\\[^\\\\]+)\\\\.*$" "\\1" own "${sequence}")
  list_members(${STAGE} "${own}" members)
  list(APPEND episode_devices "${own}")
  file(READ ${sequence_host} sequence_text)
  string(REGEX MATCHALL "map\\([^,()\r\n]*\\)" maps "${sequence_text}")
  foreach(map ${maps})
    string(REGEX REPLACE "map\\(([^,()]*)\\)" "\\1" mission "${map}")
    host_path(${STAGE} "${mission}" mission_host)
    if(NOT EXISTS ${mission_host}/data.txt)
      message(FATAL_ERROR "the mission folder ${mission} of ${sequence} has no data.txt")
    endif()
    list_members(${STAGE} "${mission}" members)
    list(APPEND episode_devices "${mission}")
  endforeach()
  string(REGEX REPLACE "^\\\\" "" library_file "${library}")
  list(APPEND libraries "${library_file}")
  string(REPLACE ";" "\n" lines "${members}")
  file(WRITE ${STAGE}.${library_file}.list "${lines}\n")
endforeach()

# 5. "\main.blb": every file below main/ that no episode library took.
set(main_members "")
list_members(${STAGE} "\\main" main_members)
set(kept "")
foreach(line ${main_members})
  set(take TRUE)
  foreach(device ${episode_devices})
    string(FIND "${line}" "${device}\\" at)
    if(at EQUAL 0)
      set(take FALSE)
    endif()
  endforeach()
  if(take)
    list(APPEND kept "${line}")
  endif()
endforeach()
string(REPLACE ";" "\n" lines "${kept}")
file(WRITE ${STAGE}.main.blb.list "${lines}\n")

# 6. The program folder: no loose copy of a library's files is left to win over it, the custom missions are
# copied loose, and the libraries are packed (compressed where it pays).
file(REMOVE_RECURSE ${BIN}/main ${BIN}/custom ${BIN}/maps)
foreach(device ${episode_devices})
  string(REGEX REPLACE "^\\\\([^\\\\]+).*$" "\\1" top "${device}")
  file(REMOVE_RECURSE ${BIN}/${top})
endforeach()
if(EXISTS ${STAGE}/custom)
  file(COPY ${STAGE}/custom DESTINATION ${BIN})
endif()
run(${BLBTOOL} pack --dir auto --members auto ${BIN}/main.blb @${STAGE}.main.blb.list)
foreach(library_file ${libraries})
  run(${BLBTOOL} pack --dir auto --members auto ${BIN}/${library_file} @${STAGE}.${library_file}.list)
endforeach()
file(WRITE ${STAMP} "main.blb ${libraries}\n")
