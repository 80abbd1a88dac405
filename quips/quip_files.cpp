// The quip store and its log, shared by every node of the board: both are locked while they
// are read and changed, and every change takes both files or neither.
#include "quips/quip_files.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/terminal/connection.h"
#include "kit/terminal/output.h"
#include "platform/dos/clock.h"
#include "platform/dos/file_group.h"
#include "platform/dos/files.h"
#include "quips/colour_settings.h"

namespace quips {

QuipState Quips;

namespace {

constexpr char kQuote = '"';
constexpr const char* kLineEnd = "\r\n";
// Far beyond any quip (77 characters): a longer line of a store edited by hand is shown cut
// there, so the list never holds more of the store than this at once, however long it is.
constexpr std::size_t kLongestLineShown = 64 * 1024;

// Both files of the door, store first: every change takes both or neither.
const std::vector<std::string> kQuipFiles = {kQuipStore, kQuipLog};

// The first `most` lines of a file; false, with the file named in error, when it cannot be
// read.
bool FirstLines(const char* name, std::size_t most, std::vector<std::string>& lines,
                std::string& error) {
  dos::LineReader reader(name);
  lines.clear();
  for (std::string line; lines.size() < most && reader.Next(line);) lines.push_back(line);
  if (reader.error() == dos::DosError::kNone) return true;
  error = std::string(name) + " cannot be read";
  return false;
}

// The store and the log as they are now, each store line with its pair; the caller holds
// both locks. A log that ends inside a pair gives an empty second line. False, with the file
// named in error, when either file cannot be read: nothing may then be written from them.
// Only the lines the list can hold are read: a long store is never held whole.
bool ReadEntries(std::vector<QuipEntry>& entries, std::string& error) {
  std::vector<std::string> store, log;
  if (!FirstLines(kQuipStore, kListHolds, store, error) ||
      !FirstLines(kQuipLog, 2 * kListHolds, log, error))
    return false;
  entries.clear();
  for (std::size_t i = 0; i < store.size() && entries.size() < kListHolds; ++i) {
    QuipEntry entry{store[i], {}, {}};
    if (2 * i < log.size()) entry.log_header = log[2 * i];
    if (2 * i + 1 < log.size()) entry.log_quip = log[2 * i + 1];
    entries.push_back(entry);
  }
  return true;
}

// A wait for another program's lock watches the caller's line: a hang-up ends the door there.
void WatchTheLine() {
  int waiting = 0;
  kit::RemoteKeysWaiting(waiting);
}

// Both locks, store first everywhere (two nodes never wait on each other crosswise), with the
// files made whole: a change a killed node left halfway is finished or undone. A lock on a file
// that this replaced guards nothing, so both are taken again then.
class QuipFileLocks {
 public:
  QuipFileLocks() {
    constexpr int kTries = 3;
    for (int tries = 0; tries < kTries; ++tries) {
      log_.reset();
      store_.reset();
      store_.emplace(kQuipStore, WatchTheLine);
      problem_ = store_->problem();
      if (!problem_.empty()) return;
      log_.emplace(kQuipLog, WatchTheLine);
      problem_ = log_->problem();
      if (!problem_.empty()) return;
      if (dos::RecoverFileGroup(kQuipFiles, problem_) != dos::DosError::kNone) return;
      if (store_->GuardsItsName() && log_->GuardsItsName()) return;
    }
  }
  // Why the files are not held and whole, naming the file; empty when they are.
  const std::string& problem() const { return problem_; }

 private:
  std::optional<dos::FileLock> store_, log_;
  std::string problem_;
};

bool NotStored(const std::string& problem) {
  kit::LocalNotice("Quip not stored: " + problem);
  return false;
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
  std::optional<dos::LineReader> store;
  {
    const QuipFileLocks locks;
    std::string problem = locks.problem();
    // The store as it is under the locks, whatever comes later, every line of it.
    store.emplace(kQuipStore, dos::kWholeFile, kLongestLineShown);
    std::string unread;
    if (!ReadEntries(Quips.QuipList, unread) && problem.empty()) problem = unread;
    if (!problem.empty()) kit::LocalNotice(problem);
  }
  Quips.QuipCount = static_cast<int>(Quips.QuipList.size());
  // Shown once the locks are gone, so a slow line never holds up the other nodes, and read a
  // piece at a time as it goes out: a long store is never held whole.
  for (std::string quip; store->Next(quip);) ShowQuip(quip);
}

bool StoreNewQuip(const std::string& quip, const std::string& caller_name) {
  const QuipFileLocks locks;
  if (!locks.problem().empty()) return NotStored(locks.problem());
  std::string error;
  // Read again under the locks: a quip another node stored while this caller typed stays.
  std::vector<QuipEntry> entries;
  if (!ReadEntries(entries, error)) return NotStored(error);
  const std::string header = caller_name + " " + dos::DateText() + " " + dos::TimeText();
  const std::string store_line = quip + kLineEnd;
  const std::string log_pair = header + kLineEnd + " " + quip + kLineEnd;

  dos::DosError written;
  if (static_cast<int>(entries.size()) < kStoreKeeps) {
    written = dos::AppendToFileGroup({{kQuipStore, store_line}, {kQuipLog, log_pair}}, error);
  } else {
    // Full: the oldest quip and anything past the 17th go, with their log pairs.
    std::string store, log;
    for (int i = 1; i < kStoreKeeps; ++i) {
      store += entries[i].quip + kLineEnd;
      log += entries[i].log_header + kLineEnd + entries[i].log_quip + kLineEnd;
    }
    written = dos::ReplaceFileGroup({{kQuipStore, store + store_line}, {kQuipLog, log + log_pair}},
                                    error);
  }
  return written == dos::DosError::kNone || NotStored(error);
}

}  // namespace quips
