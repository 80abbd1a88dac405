#pragma once

#include <string>
#include <vector>

namespace quips {

// One quip of the store with the log pair that belongs to it (empty when the log lacks it).
struct QuipEntry {
  std::string quip;
  std::string log_header;
  std::string log_quip;
};

inline constexpr const char* kQuipStore = "qv-quips.qps";
inline constexpr const char* kQuipLog = "qv-quips.log";
inline constexpr int kStoreKeeps = 17;  // quips the store keeps
inline constexpr int kListHolds = 20;   // entries read from a store edited by hand

// The quips read at the start of the visit, in file order.
struct QuipState {
  std::vector<QuipEntry> QuipList;
  int QuipCount = 0;
};

extern QuipState Quips;

// Creates the store and the log empty when they are missing.
void EnsureQuipFiles();

// Reads the store and the log into QuipList and shows each quip as its own line.
void ReadQuips();

// The quip and its log pair added to the files, which keep the 17 newest; false, with the
// sysop told why in one line naming the file, when they could not be (both files are then as
// they were).
bool StoreNewQuip(const std::string& quip, const std::string& caller_name);

}  // namespace quips
