#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace door_test {

// A shell in a detached 80x25 tmux pane (or as many rows as asked) on a tmux server of its
// own, in a fresh temporary directory: the sysop's terminal for a whole-door test. The server
// and the directory go away with the session.
class TmuxSession {
 public:
  explicit TmuxSession(int rows = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  const std::string& directory() const { return directory_; }
  // A file of the session's directory, written whole or read whole.
  void WriteFile(const std::string& name, std::string_view bytes) const;
  std::string FileText(const std::string& name) const;

  // Types a command line at the shell; the command's exit status lands in a file that
  // ExitStatus reads. environment is put before the command, e.g. "TQ_SHARE=1".
  void Run(const std::string& command, const std::string& environment = "");
  // Sends keys as tmux send-keys takes them: literal text, or a key name such as "Enter".
  void Type(const std::string& text) const;
  void Key(const std::string& name) const;

  // The pane's text, one line per row with trailing blanks dropped; with_colours keeps tmux's
  // SGR sequences.
  std::string Screen(bool with_colours = false) const;
  // Every row of the pane as tmux has it, with its SGR sequences and its blanks.
  std::string Cells() const;
  // The pane's cursor as "column,row", 0-based.
  std::string Cursor() const;
  // What the last command started by Run showed: the rows between its command line and the
  // next prompt (all rows below it while it still runs).
  std::string OutputOfRun() const;
  // Waits until the pane shows text; false after the timeout.
  bool WaitFor(std::string_view text,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Waits for the command started by Run to end and gives its exit status.
  std::optional<int> ExitStatus(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  // The shell's prompt (a blank follows it), unique enough to be found on the screen.
  static constexpr std::string_view kPrompt = "tq-shell$";
  // What Run puts after the command to keep its exit status.
  static constexpr std::string_view kRunMark = "; echo EXIT=$? > exit-status";

 private:
  std::string Tmux(const std::string& arguments) const;

  std::string socket_;
  std::string socket_path_;
  std::string directory_;
};

// Quotes text for sh inside single quotes.
std::string ShellQuote(std::string_view text);

}  // namespace door_test
