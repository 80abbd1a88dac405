# Run at every build (quips/CMakeLists.txt): writes OUTPUT with the commit the tree is at and
# that commit's date, as git tells them, or "unknown" outside a git checkout. The file changes
# only when they do, so an unchanged commit rebuilds nothing.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND git -C "${SOURCE_DIR}" describe --always --dirty --abbrev=12
                OUTPUT_VARIABLE commit RESULT_VARIABLE commit_failed
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
execute_process(COMMAND git -C "${SOURCE_DIR}" log -1 --format=%cd --date=short
                OUTPUT_VARIABLE date RESULT_VARIABLE date_failed
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(commit_failed OR date_failed OR commit STREQUAL "" OR date STREQUAL "")
  set(build "unknown")
else()
  set(build "${commit} (${date})")
endif()
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "#include \"quips/build_info.h\"

namespace quips {

const char kBuild[] = \"@build@\";

}  // namespace quips
" @ONLY)
