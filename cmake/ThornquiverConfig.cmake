# find_package(Thornquiver): the Thornquiver door kit as one target to link, Thornquiver::kit
# (the archive, the headers under include/thornquiver, C++20). The kit's host part links
# ncursesw and libtelnet, found here through pkg-config.
if(TARGET Thornquiver::kit)
  return()
endif()
include(CMakeFindDependencyMacro)
find_dependency(Threads)
find_dependency(PkgConfig)
pkg_check_modules(THORNQUIVER_HOST QUIET IMPORTED_TARGET ncursesw libtelnet)
if(NOT THORNQUIVER_HOST_FOUND)
  set(Thornquiver_FOUND FALSE)
  set(Thornquiver_NOT_FOUND_MESSAGE
      "the kit links ncursesw and libtelnet, which pkg-config does not find")
  return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/ThornquiverTargets.cmake)
