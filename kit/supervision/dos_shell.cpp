// The sysop's way out to a DOS prompt and back.
#include "kit/supervision/dos_shell.h"

#include <cstdint>
#include <string>

#include "kit/basics/number_text.h"
#include "kit/basics/time_accounting.h"
#include "kit/state/caller_record.h"
#include "kit/state/door_settings.h"
#include "kit/state/input_settings.h"
#include "kit/state/output_state.h"
#include "kit/terminal/output.h"
#include "kit/terminal/prompts.h"
#include "platform/dos/exec.h"
#include "platform/dos/files.h"
#include "platform/dos/services.h"
#include "platform/machine/cpu.h"
#include "platform/machine/memory.h"
#include "platform/machine/text_colours.h"
#include "support/serial/serial_driver.h"

namespace kit {

namespace {

constexpr char kScreenFile[] = "TQ40.BSV";
constexpr std::uint8_t kScreenFileMark = 0xFD;
constexpr std::uint16_t kScreenBytes = 4000;
constexpr std::size_t kHeaderBytes = 7;
constexpr int kShellColour = machine::kLightCyan;
constexpr int kTroubleColour = machine::kLightRed;

void PutWord(std::string& bytes, std::uint16_t value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>(value >> 8);
}

std::uint16_t WordAt(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                    static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

std::string ScreenBytes(std::uint16_t segment, std::uint16_t offset) {
  const std::uint8_t* cells = machine::MemoryAt(segment, offset);
  return std::string(reinterpret_cast<const char*>(cells), kScreenBytes);
}

void PutBytes(std::uint16_t segment, std::uint16_t offset, const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    machine::Poke(segment, static_cast<std::uint16_t>(offset + i),
                  static_cast<std::uint8_t>(bytes[i]));
}

// INT 21h 4B00h with the name in the program's data segment and an empty parameter block
// after it; 0 or DOS's error code.
int RunCommandInterpreter(const std::string& interpreter) {
  const std::string name = interpreter + '\0';
  std::string block(14, '\0');
  const auto block_offset = static_cast<std::uint16_t>(name.size());
  PutBytes(dos::kProgramDataSegment, 0, name);
  PutBytes(dos::kProgramDataSegment, block_offset, block);
  machine::Regs regs;
  regs.ax = 0x4B00;
  regs.ds = dos::kProgramDataSegment;
  regs.dx = 0;
  regs.es = dos::kProgramDataSegment;
  regs.bx = block_offset;
  machine::Int(0x21, regs);
  return regs.carry ? regs.ax : 0;
}

// A line for the sysop alone: the caller has only been asked to wait.
void TellSysop(const std::string& text) {
  LocalSetColour(kTroubleColour, Output.CurrentBackground);
  LocalWrite(text, 1);
}

}  // namespace

bool SaveScreen() {
  std::string file(1, static_cast<char>(kScreenFileMark));
  PutWord(file, Settings.VideoSegment);
  PutWord(file, 0);
  PutWord(file, kScreenBytes);
  file += ScreenBytes(Settings.VideoSegment, 0);
  return dos::ReplaceFile(kScreenFile, file) == dos::DosError::kNone;
}

bool RestoreScreen() {
  std::string file;
  const dos::DosError error = dos::ReadFile(kScreenFile, file, kHeaderBytes + kScreenBytes + 1);
  // Only the file as SaveScreen wrote it goes back into memory: a file changed or cut short in
  // the shell would put its bytes wherever its header pointed.
  const bool intact = error == dos::DosError::kNone && file.size() == kHeaderBytes + kScreenBytes &&
                      static_cast<std::uint8_t>(file[0]) == kScreenFileMark &&
                      WordAt(file, 1) == Settings.VideoSegment && WordAt(file, 3) == 0 &&
                      WordAt(file, 5) == kScreenBytes;
  if (intact) PutBytes(WordAt(file, 1), WordAt(file, 3), file.substr(kHeaderBytes));
  dos::DeleteFile(kScreenFile);
  return intact;
}

void DosShell(long& deadline) {
  WriteLineEnds(2);
  PrintInColour("Sysop has exited to DOS, please wait...", 0, 1, kShellColour);
  // Kept in memory too, so the screen comes back even if the file does not.
  const std::string screen = ScreenBytes(Settings.VideoSegment, 0);
  const bool saved = SaveScreen();

  int status = 0;
  serial::ComSuspend(Caller.ComPort, status);
  const std::string interpreter = dos::CommandInterpreter();
  const int error = RunCommandInterpreter(interpreter);
  serial::ComResume(Caller.ComPort, status);

  if (!RestoreScreen() || !saved) {
    PutBytes(Settings.VideoSegment, 0, screen);
    // A refused link says why the file could not be had instead.
    const std::string refused = dos::ResolvePath(kScreenFile).message;
    TellSysop(refused.empty() ? std::string("The screen could not be kept in ") + kScreenFile +
                                    "; it was put back from memory."
                              : refused);
  }
  if (error != 0) {
    TellSysop("The command interpreter ( " + interpreter + " ) did not start: DOS error " +
              NumberDigits(error) + ".");
  }
  WriteLineEnds(2);
  PrintInColour("Thank you for waiting!", 0, 1, kShellColour);
  deadline = SecondsSinceStartDay() + Input.KeyboardTimeout;
}

}  // namespace kit
