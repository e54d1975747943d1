# The program's version (project(... VERSION)) and, in a git checkout, the commit it was built from.
# The commit is looked up at every build, so a new commit shows without configuring again; the
# generated source is rewritten only when its text changes.
set(VELOTRIX_VERSION_SOURCE ${CMAKE_BINARY_DIR}/generated/VersionInfo.cpp)
add_custom_target(velotrix_version_info
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUTPUT=${VELOTRIX_VERSION_SOURCE}
    -DVERSION=${PROJECT_VERSION} -P ${CMAKE_SOURCE_DIR}/cmake/WriteVersionInfo.cmake
  BYPRODUCTS ${VELOTRIX_VERSION_SOURCE}
  COMMENT "Looking up the commit")
