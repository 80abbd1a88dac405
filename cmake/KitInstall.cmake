# The kit as another door's author finds it, installed by `cmake --install` as the component
# `kit` (the -dev package): one archive of every library the kit is made of, the headers a door
# includes at their paths in this tree under include/thornquiver, a CMake package
# (find_package(Thornquiver) gives the target Thornquiver::kit) and a pkg-config file
# (thornquiver.pc). The reference of what those headers offer is kit/REFERENCE.md.

# The kit's libraries with everything under them, from the entry down: one archive to link.
set(kit_libraries kit_entry kit_startup kit_supervision kit_drop_files kit_terminal kit_basics
    kit_state support_serial support_video support_dos platform_dos platform_host_waits
    platform_host_monitor platform_host_console platform_host_lines platform_host_base
    platform_machine)
set(kit_objects)
foreach(library IN LISTS kit_libraries)
  list(APPEND kit_objects $<TARGET_OBJECTS:${library}>)
endforeach()
add_library(thornquiver STATIC ${kit_objects})
set_target_properties(thornquiver PROPERTIES LINKER_LANGUAGE CXX EXPORT_NAME kit)
target_compile_features(thornquiver INTERFACE cxx_std_20)
# What a door's link needs beside the archive, as the installed package finds it
# (cmake/ThornquiverConfig.cmake); the tree's own programs link the layered libraries instead.
target_include_directories(thornquiver
                           INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/thornquiver>)
target_link_libraries(thornquiver INTERFACE $<INSTALL_INTERFACE:Threads::Threads>
                      $<INSTALL_INTERFACE:$<LINK_ONLY:PkgConfig::THORNQUIVER_HOST>>)

# What a door includes: the procedures and shared variables it uses, and what those include.
# The machine's insides, DOS and the host stay out.
set(kit_public_headers
    kit/entry/door_entry.h
    kit/state/caller_record.h kit/state/fixed_text.h kit/state/door_settings.h
    kit/state/exit_state.h kit/state/input_settings.h kit/state/output_state.h
    kit/state/status_settings.h kit/state/task_state.h kit/state/text_utility_state.h
    kit/basics/file_exists.h kit/basics/number_text.h kit/basics/text_edits.h
    kit/basics/time_accounting.h
    kit/terminal/connection.h kit/terminal/keys.h kit/terminal/macros.h
    kit/terminal/one_key_prompts.h kit/terminal/output.h kit/terminal/prompts.h
    kit/terminal/text_utility.h
    kit/supervision/door_exit.h kit/supervision/line_input.h kit/supervision/status_line.h
    kit/supervision/task_report.h
    kit/startup/door_startup.h
    platform/machine/cpu.h platform/machine/text_colours.h support/serial/serial_driver.h
    support/video/door_windows.h)
foreach(header IN LISTS kit_public_headers)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/thornquiver/${folder}
          COMPONENT kit)
endforeach()

set(kit_cmake_folder ${CMAKE_INSTALL_LIBDIR}/cmake/Thornquiver)
install(TARGETS thornquiver EXPORT ThornquiverTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        COMPONENT kit)
install(EXPORT ThornquiverTargets NAMESPACE Thornquiver:: DESTINATION ${kit_cmake_folder}
        COMPONENT kit)
install(FILES cmake/ThornquiverConfig.cmake DESTINATION ${kit_cmake_folder} COMPONENT kit)

# The version is the kit's own, as the status rows and --version name it.
file(STRINGS kit/state/status_settings.h kit_name REGEX "kKitName\\[\\] = ")
string(REGEX REPLACE ".*\"Thornquiver ([^\"]+)\".*" "\\1" THORNQUIVER_VERSION "${kit_name}")
# Found from where it lies, so the kit may be installed under any prefix. Every link of the
# archive needs the host's libraries; a static door's also needs zlib, which libtelnet's archive
# uses and its pkg-config file does not name.
file(RELATIVE_PATH THORNQUIVER_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" THORNQUIVER_PC_TO_PREFIX "${THORNQUIVER_PC_TO_PREFIX}")
set(THORNQUIVER_PC_LIBS)
foreach(library IN LISTS LIBTELNET_LIBRARIES NCURSESW_LIBRARIES)
  string(APPEND THORNQUIVER_PC_LIBS " -l${library}")
endforeach()
configure_file(cmake/thornquiver.pc.in thornquiver.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/thornquiver.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT kit)

# For the door's author: the reference and the example door, beside the -dev package's files.
set(kit_doc_folder ${CMAKE_INSTALL_DATAROOTDIR}/doc/libthornquiver-dev)
install(FILES kit/REFERENCE.md DESTINATION ${kit_doc_folder} COMPONENT kit)
install(DIRECTORY examples/hello-door DESTINATION ${kit_doc_folder}/examples COMPONENT kit)
