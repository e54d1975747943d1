# The include-rules check (cmake/CheckIncludes.cmake) on a small made-up tree: every broken rule is named
# with file and line, the allowed data/ include and the includes that keep the rules pass (the layers:
# data below vehicle, vehicle below race and ui, the garage apart from the race).
# Run: cmake -DCHECK=<CheckIncludes.cmake> -DWORK_DIR=<empty scratch folder> -P IncludeRulesTest.cmake
if(NOT CHECK OR NOT WORK_DIR)
  message(FATAL_ERROR "IncludeRulesTest: pass -DCHECK=<CheckIncludes.cmake> -DWORK_DIR=<scratch folder>")
endif()
file(REMOVE_RECURSE ${WORK_DIR})

# file | included header | expected: "broken" or "kept"
set(cases
  "src/data/Parts.cpp|vehicle/VehicleController.h|broken"
  "src/data/Parts.h|ui/UIManager.h|broken"
  "src/data/Prices.cpp|race/GameManager.h|broken"
  "src/data/Avatars.cpp|garage/MenuManager.h|broken"
  "src/data/Ads.cpp|shell/AdSettings.h|broken"
  "src/data/GameRecords.cpp|vehicle/VehicleController.h|kept"
  "src/data/Levels.cpp|vehicle/VehicleController.h|broken"
  "src/data/Keys.cpp|data/GameHelper.h|kept"
  "src/data/Keys.h|platform/Log.h|kept"
  "src/platform/Loop.cpp|data/GameAssets.h|broken"
  "src/race/Start.cpp|platform/sdl/SdlBackend.h|broken"
  "src/race/Start.h|platform/Engine.h|kept"
  "src/vehicle/Drive.cpp|race/GameManager.h|broken"
  "src/vehicle/Gauges.cpp|ui/Dashboard.h|broken"
  "src/vehicle/Showroom.h|garage/MenuManager.h|broken"
  "src/vehicle/Model.cpp|vehicle/CarRace.h|kept"
  "src/vehicle/Model.h|data/CarHelper.h|kept"
  "src/race/Direct.cpp|garage/MenuManager.h|broken"
  "src/race/Loop.cpp|vehicle/VehicleController.h|kept"
  "src/ui/Dashboard.cpp|vehicle/DriveModel.h|kept")

foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 target)
  # Line 1 is a comment, so a broken include is reported at line 2.
  file(APPEND ${WORK_DIR}/${file} "// fixture\n#include \"${target}\"\n")
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR} -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(APPEND out "${err}")
string(REGEX REPLACE "[ \t\r\n]+" " " flat "${out}")

set(failures "")
if(result EQUAL 0)
  string(APPEND failures "the check passed a tree with broken rules\n")
endif()
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 target)
  list(GET parts 2 expected)
  string(FIND "${flat}" "${file}:2: includes ${target}:" at)
  if(expected STREQUAL "broken" AND at EQUAL -1)
    string(APPEND failures "not reported: ${file} including ${target}\n")
  elseif(expected STREQUAL "kept" AND NOT at EQUAL -1)
    string(APPEND failures "reported but allowed: ${file} including ${target}\n")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
if(failures)
  message(FATAL_ERROR "Include rules check:\n${failures}Its output:\n${out}")
endif()
message(STATUS "Include rules check: every case as expected")
