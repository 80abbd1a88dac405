/*
 * Drives a private tmux server through the tmux command line, so that a test can type at a real
 * shell and read what its pane shows. Each call starts one tmux client through popen and takes its
 * output as text. The constructor makes the directory, starts the server and waits for the prompt;
 * after that, Run types a command whose exit status the shell writes to a file in that directory.
 * WaitFor polls the pane and ExitStatus polls that file, and tests use them to keep in step with
 * the program. OutputOfRun relies on the prompt and the mark that Run types to find a command's
 * rows.
 */
#include "tmux_session.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/fixtures/files.h"

namespace door_test {

namespace {

// Reads until the command closes its output. The command's exit status is dropped, so one that
// fails simply gives what it had printed, often an empty string; only a failing popen throws.
std::string Capture(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run: " + command);
  std::string out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

}  // namespace

std::string ShellQuote(std::string_view text) {
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes in sh, so the quoting is closed, an escaped
  // quote added and the quoting opened again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

TmuxSession::TmuxSession(int rows) {
  static std::atomic<int> counter{0};
  char pattern[] = "/tmp/quips-door-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  directory_ = pattern;
  // The process id keeps test programs running side by side apart, the counter the sessions within
  // one program.
  socket_ = "quips-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  // A plain sh with a known prompt and no rc files; TERM as tmux gives it.
  const std::string shell = "cd " + ShellQuote(directory_) +
                            " && env -u TQ_CONSOLE PS1=" + ShellQuote(std::string(kPrompt) + " ") +
                            " sh -i";
  // The shell's command is quoted a second time here, because popen's sh takes one layer off
  // before tmux sees it. The empty configuration file keeps the user's own tmux settings out.
  Tmux("-f /dev/null new-session -d -x 80 -y " + std::to_string(rows) + " " + ShellQuote(shell));
  socket_path_ = Tmux("display-message -p '#{socket_path}'");
  while (!socket_path_.empty() && socket_path_.back() == '\n') socket_path_.pop_back();
  if (!WaitFor(kPrompt)) {
    // A constructor that throws gets no destructor call, so the server has to be stopped here.
    Tmux("kill-server");
    throw std::runtime_error("tmux shell did not start");
  }
}

TmuxSession::~TmuxSession() {
  // The server goes first, so that its shell no longer works in the directory when that is
  // removed.
  Tmux("kill-server");
  std::error_code ignored;
  // The server leaves its socket behind.
  if (!socket_path_.empty()) std::filesystem::remove(socket_path_, ignored);
  std::filesystem::remove_all(directory_, ignored);
}

std::string TmuxSession::Tmux(const std::string& arguments) const {
  return Capture("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
}

void TmuxSession::WriteFile(const std::string& name, std::string_view bytes) const {
  testing_support::WriteFile(directory_ + "/" + name, bytes);
}

std::string TmuxSession::FileText(const std::string& name) const {
  return testing_support::FileText(directory_ + "/" + name);
}

void TmuxSession::Run(const std::string& command, const std::string& environment) {
  // Without this, ExitStatus could return at once with the status of the command before.
  std::filesystem::remove(directory_ + "/exit-status");
  Type(environment + (environment.empty() ? "" : " ") + command + std::string(kRunMark));
  Key("Enter");
}

void TmuxSession::Type(const std::string& text) const {
  // With -l tmux takes the text letter by letter: "Enter" is typed as five letters here, but is a
  // key press in Key.
  Tmux("send-keys -t 0 -l " + ShellQuote(text));
}

void TmuxSession::Key(const std::string& name) const { Tmux("send-keys -t 0 " + name); }

std::string TmuxSession::Screen(bool with_colours) const {
  // Joined, so that a command line longer than the pane is one line again.
  const std::string joined =
      Tmux(std::string("capture-pane -p -J -t 0") + (with_colours ? " -e" : ""));
  std::string screen;
  std::istringstream rows(joined);
  for (std::string row; std::getline(rows, row);) {
    // For a row of blanks only, find_last_not_of gives npos, and adding 1 wraps it to 0, so the
    // whole row is erased.
    row.erase(row.find_last_not_of(' ') + 1);
    screen += row + "\n";
  }
  return screen;
}

std::string TmuxSession::Cells() const { return Tmux("capture-pane -p -e -N -t 0"); }

std::string TmuxSession::Cursor() const {
  std::string at = Tmux("display-message -p -t 0 '#{cursor_x},#{cursor_y}'");
  while (!at.empty() && at.back() == '\n') at.pop_back();
  return at;
}

std::string TmuxSession::OutputOfRun() const {
  const std::string screen = Screen();
  // Searches from the end, since earlier commands on the screen carry the same mark. An empty
  // result also means that no such command line is visible.
  const std::size_t start = screen.rfind(std::string(kRunMark) + "\n");
  if (start == std::string::npos) return "";
  const std::size_t from = start + kRunMark.size() + 1;
  const std::size_t end = screen.find(kPrompt, from);
  return screen.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

bool TmuxSession::WaitFor(std::string_view text, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Looks at least once, even with a timeout of zero.
  do {
    if (Screen().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

std::optional<int> TmuxSession::ExitStatus(std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    const std::string status = testing_support::FileText(directory_ + "/exit-status");
    // The shell creates the file before echo fills it, so a text without its prefix and final
    // newline is not taken yet. From "EXIT=0\n" stoi reads the 0 and stops at the newline.
    if (status.starts_with("EXIT=") && status.ends_with("\n")) return std::stoi(status.substr(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

}  // namespace door_test
