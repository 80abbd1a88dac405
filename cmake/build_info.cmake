# Run at every build (quips/CMakeLists.txt): writes OUTPUT with the commit the tree is at and
# that commit's date, as git tells them, or "unknown" outside a git checkout. The file changes
# only when they do, so an unchanged commit rebuilds nothing.
cmake_minimum_required(VERSION 3.25)
set(build "unknown")
# A tree unpacked inside some other checkout is not that checkout's commit.
execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse --show-toplevel
                OUTPUT_VARIABLE top RESULT_VARIABLE failed
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
file(REAL_PATH "${SOURCE_DIR}" source)
if(NOT failed AND top STREQUAL source)
  execute_process(COMMAND git -C "${SOURCE_DIR}" describe --always --dirty --abbrev=12
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND git -C "${SOURCE_DIR}" log -1 --format=%cd --date=short
                  OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT commit STREQUAL "" AND NOT date STREQUAL "")
    set(build "${commit} (${date})")
  endif()
endif()
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "#include \"quips/build_info.h\"

namespace quips {

const char kBuild[] = \"@build@\";

}  // namespace quips
" @ONLY)
