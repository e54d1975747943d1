# The include rules of the source tree, run as a build step (cmake -DSOURCE_DIR=... -P CheckIncludes.cmake):
#   - the engine (src/platform/) includes only its own headers: the game is above it;
#   - only src/platform/sdl/ includes SDL, GL or AL;
#   - the game (src/data, vehicle, race, garage, ui, shell and the registration) includes no backend
#     header (platform/sdl/, platform/headless/): it talks to the engine's interfaces only;
#   - src/data/ (headers and sources) includes nothing of the subsystems above it (vehicle, race, garage,
#     ui, shell): a forward declaration serves where a signature names a car, and an operation that
#     needs a higher layer is declared and defined in that layer.
#     One include is allowed, listed below with its reason;
#   - src/vehicle/ includes nothing of the race, the UI or the garage (race, ui, garage): the car is a
#     simulation and its view, and knows its race only through vehicle/CarRace.h; the dashboard draws
#     the car's gauges, never the reverse;
#   - src/race/ includes nothing of the garage: what the garage hands a race comes through the
#     catalogue (data/), or is read as data from the garage's scene file.
# Each broken rule is printed as file:line and the build stops.
cmake_policy(SET CMP0057 NEW) # if(... IN_LIST ...)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckIncludes: pass -DSOURCE_DIR=<the source tree>")
endif()
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
set(problems "")
# Allowed exceptions to the data/ rule: "file|included header", each with its reason.
#   GameAssets' field list builds the catalogue's car records, and a car record's template handle
#   (Platform::Ref<VehicleController>) needs the whole class to be constructed (its kind check).
set(data_allowed "src/data/GameRecords.cpp|vehicle/VehicleController.h")
set(backend_libs "^(SDL|SDL2/|GL/|epoxy/|AL/|al\\.h|alc\\.h|alext\\.h)")
foreach(file ${files})
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include")
  file(STRINGS ${SOURCE_DIR}/${file} all)
  set(engine OFF)
  set(backend OFF)
  set(data OFF)
  set(vehicle OFF)
  set(race OFF)
  if(file MATCHES "^src/platform/")
    set(engine ON)
  endif()
  if(file MATCHES "^src/platform/sdl/")
    set(backend ON)
  endif()
  if(file MATCHES "^src/data/")
    set(data ON)
  endif()
  if(file MATCHES "^src/vehicle/")
    set(vehicle ON)
  endif()
  if(file MATCHES "^src/race/")
    set(race ON)
  endif()
  set(number 0)
  foreach(line IN LISTS all)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(kind ${CMAKE_MATCH_1})
    set(target ${CMAKE_MATCH_2})
    set(why "")
    if(kind STREQUAL "\"")
      if(engine AND NOT target MATCHES "^platform/")
        set(why "the engine includes only headers under src/platform/")
      elseif(NOT engine AND target MATCHES "^platform/(sdl|headless)/")
        set(why "game code includes no backend header; use the engine's interfaces")
      elseif(data AND target MATCHES "^(vehicle|race|garage|ui|shell)/" AND NOT "${file}|${target}" IN_LIST data_allowed)
        set(why "data/ includes nothing above data/; declare the class, or declare the operation in its layer")
      elseif(vehicle AND target MATCHES "^(race|ui|garage)/")
        set(why "vehicle/ includes nothing of the race, the UI or the garage; the car sees its race as a CarRace")
      elseif(race AND target MATCHES "^garage/")
        set(why "race/ includes nothing of the garage; take the garage's hand-over from the catalogue")
      endif()
    elseif(NOT backend AND target MATCHES "${backend_libs}")
      set(why "only src/platform/sdl/ includes SDL, GL or AL")
    endif()
    if(why)
      string(APPEND problems "${file}:${number}: includes ${target}: ${why}\n")
    endif()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "Include rules broken:\n${problems}")
endif()
