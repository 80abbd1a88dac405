// The quip store and its log, shared by every node of the board: both are locked while they
// are read and changed, and a rewrite replaces them whole.
#include "quips/quip_files.h"

#include <string>
#include <vector>

#include "kit/terminal/output.h"
#include "platform/dos/clock.h"
#include "platform/dos/files.h"
#include "quips/colour_settings.h"

namespace quips {

QuipState Quips;

namespace {

constexpr char kQuote = '"';
constexpr const char* kLineEnd = "\r\n";

std::vector<std::string> FileLines(const char* name) {
  std::string bytes;
  if (dos::ReadFile(name, bytes) != dos::DosError::kNone) return {};
  return dos::SplitLines(bytes);
}

// The store and the log as they are now, each store line with its pair; the caller holds
// both locks. A log that ends inside a pair gives an empty second line.
std::vector<QuipEntry> ReadEntries() {
  const std::vector<std::string> store = FileLines(kQuipStore);
  const std::vector<std::string> log = FileLines(kQuipLog);
  std::vector<QuipEntry> entries;
  for (std::size_t i = 0; i < store.size() && entries.size() < kListHolds; ++i) {
    QuipEntry entry{store[i], {}, {}};
    if (2 * i < log.size()) entry.log_header = log[2 * i];
    if (2 * i + 1 < log.size()) entry.log_quip = log[2 * i + 1];
    entries.push_back(entry);
  }
  return entries;
}

void ShowQuip(const std::string& quip) {
  kit::PrintText(
      Colours.AccentColour + kQuote + Colours.TextColour + quip + Colours.AccentColour + kQuote, 1);
}

}  // namespace

void EnsureQuipFiles() {
  dos::AppendFile(kQuipStore, "");
  dos::AppendFile(kQuipLog, "");
}

void ReadQuips() {
  std::vector<std::string> store;
  {
    // Store first, then log, everywhere: two nodes never wait on each other crosswise.
    const dos::FileLock store_lock(kQuipStore);
    const dos::FileLock log_lock(kQuipLog);
    store = FileLines(kQuipStore);
    Quips.QuipList = ReadEntries();
  }
  Quips.QuipCount = static_cast<int>(Quips.QuipList.size());
  // Shown once the locks are gone, so a slow line never holds up the other nodes.
  for (const std::string& quip : store) ShowQuip(quip);
}

bool StoreNewQuip(const std::string& quip, const std::string& caller_name) {
  const dos::FileLock store_lock(kQuipStore);
  const dos::FileLock log_lock(kQuipLog);
  // Read again under the locks: a quip another node stored while this caller typed stays.
  const std::vector<QuipEntry> entries = ReadEntries();
  const std::string header = caller_name + " " + dos::DateText() + " " + dos::TimeText();
  const std::string store_line = quip + kLineEnd;
  const std::string log_pair = header + kLineEnd + " " + quip + kLineEnd;

  if (static_cast<int>(entries.size()) < kStoreKeeps) {
    return dos::AppendFile(kQuipStore, store_line) == dos::DosError::kNone &&
           dos::AppendFile(kQuipLog, log_pair) == dos::DosError::kNone;
  }
  // Full: the oldest quip and anything past the 17th go, with their log pairs.
  std::string store, log;
  for (int i = 1; i < kStoreKeeps; ++i) {
    store += entries[i].quip + kLineEnd;
    log += entries[i].log_header + kLineEnd + entries[i].log_quip + kLineEnd;
  }
  return dos::ReplaceFile(kQuipStore, store + store_line) == dos::DosError::kNone &&
         dos::ReplaceFile(kQuipLog, log + log_pair) == dos::DosError::kNone;
}

}  // namespace quips
