#pragma once

namespace quips {

// The commit and its date the program was built from, as git told at build time ("1b28b07c5f3a
// (2026-01-02)", "-dirty" after the commit when the tree had changes), or "unknown". The
// build writes its definition (cmake/build_info.cmake).
extern const char kBuild[];

}  // namespace quips
