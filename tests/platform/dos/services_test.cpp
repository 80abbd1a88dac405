/*
 * Calls the emulated DOS the way a program does, by loading registers and raising INT 21h, 20h,
 * 28h or 2Fh, then checks the registers, memory or exception that comes back. Program end arrives
 * as a dos::ProgramEnded exception. Hooks and waits are plain function pointers, so they report
 * through file-level counters, which a test sets to zero before it uses them.
 */
#include "platform/dos/services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/dos/program.h"
#include "platform/machine/cpu.h"
#include "platform/machine/machine.h"
#include "platform/machine/memory.h"
#include "tests/fixtures/dos_fixture.h"

namespace {

using dos_testing::DosTest;

// AX holds the function number in its high byte and often an argument in its low byte: 0x4C07 is
// function 4Ch with exit code 7. The answer is the same register set after the interrupt.
machine::Regs Call(std::uint16_t ax, std::uint16_t cx = 0, std::uint16_t dx = 0) {
  machine::Regs regs;
  regs.ax = ax;
  regs.cx = cx;
  regs.dx = dx;
  machine::Int(0x21, regs);
  return regs;
}

int end_hook_runs = 0;
void CountEnd() { ++end_hook_runs; }

TEST_F(DosTest, TerminateRunsEndHooksOnceAndUnwindsWithTheCode) {
  end_hook_runs = 0;
  dos::AddEndHook(CountEnd);
  try {
    Call(0x4C07);
    FAIL() << "terminate returned";
  } catch (const dos::ProgramEnded& end) {
    EXPECT_EQ(end.exit_code, 7);
  }
  EXPECT_EQ(end_hook_runs, 1);
  EXPECT_THROW(dos::EndProgram(0), dos::ProgramEnded);
  EXPECT_EQ(end_hook_runs, 1);  // hooks run once, even when the end comes again
}

TEST_F(DosTest, Int20TerminatesWithCodeZero) {
  machine::Regs regs;
  try {
    machine::Int(0x20, regs);
    FAIL() << "INT 20h returned";
  } catch (const dos::ProgramEnded& end) {
    EXPECT_EQ(end.exit_code, 0);
  }
}

// Must hold the old vector before WatchTerminate is installed, because the hook passes each call
// on through it.
machine::FarPtr saved_dos;
int terminates_seen = 0;
void WatchTerminate(machine::Regs& regs) {
  if (regs.ah() == 0x4C) ++terminates_seen;
  // Without this call INT 21h would stop at the hook: nothing would end the program or answer the
  // version request.
  machine::CallFar(saved_dos, regs);
}

TEST_F(DosTest, HookChainedOnTheFunctionVectorSeesEndProgram) {
  terminates_seen = 0;
  // Hooked through DOS itself, the way a driver does it.
  machine::Regs get = Call(0x3521);
  // Function 35h returns the vector named in AL as ES:BX; 25h below takes the new one in DS:DX.
  saved_dos = {get.es, get.bx};
  const machine::FarPtr hook = machine::RegisterHandler(WatchTerminate);
  machine::Regs set;
  set.ax = 0x2521;
  set.ds = hook.segment;
  set.dx = hook.offset;
  machine::Int(0x21, set);
  EXPECT_EQ(machine::GetVector(0x21), hook);

  EXPECT_THROW(dos::EndProgram(0), dos::ProgramEnded);
  EXPECT_EQ(terminates_seen, 1);
  // Other functions still reach DOS through the hook.
  EXPECT_EQ(Call(0x3000).al(), 6);
}

TEST_F(DosTest, DateTimeAndVersion) {
  machine::Regs date = Call(0x2A00);
  EXPECT_EQ(date.cx, 2026);
  EXPECT_EQ(date.dh(), 6);
  EXPECT_EQ(date.dl(), 15);
  EXPECT_EQ(date.al(), 1);  // Monday

  machine::Regs time = Call(0x2C00);
  EXPECT_EQ(time.ch(), 10);
  EXPECT_EQ(time.cl(), 0);
  EXPECT_EQ(time.dh(), 0);
  // DL counts hundredths of a second, so 25 is a quarter second past 10:00:00.
  EXPECT_EQ(time.dl(), 25);

  machine::Regs version = Call(0x3000);
  // The major number is in AL and the minor in AH, so version 6.22 reads as 6 and 22.
  EXPECT_EQ(version.al(), 6);
  EXPECT_EQ(version.ah(), 22);
  options_.major_version = 2;
  options_.minor_version = 11;
  dos::InstallDos(options_);
  version = Call(0x3000);
  EXPECT_EQ(version.al(), 2);
  EXPECT_EQ(version.ah(), 11);
}

TEST_F(DosTest, SetDateNeverChangesTheClockAndDeniesTheMultitasker) {
  EXPECT_EQ(Call(0x2B01, 0x4445, 0x5351).al(), 0xFF);
  EXPECT_EQ(Call(0x2B04, 0x4445, 0x5351).al(), 0xFF);
  // This one is a valid date, 1 January 1999 (DH 1, DL 1), and is still refused with FFh; the year
  // read back below stays 2026.
  EXPECT_EQ(Call(0x2B00, 1999, 0x0101).al(), 0xFF);
  EXPECT_EQ(Call(0x2A00).cx, 2026);
}

// Reads the busy flag from where DOS said it is, at the moment DOS asks the clock.
class BusyWatchingClock : public dos::Clock {
 public:
  machine::FarPtr flag;
  int seen = -1;
  // Runs inside the date function, which gives the test a look at the flag while DOS is busy.
  dos::ClockReading Now() override {
    seen = machine::Peek(flag.segment, flag.offset);
    return {};
  }
};

TEST_F(DosTest, BusyFlagIsRaisedOnlyWhileAFunctionRuns) {
  // Function 34h answers with the address of the flag in ES:BX, not with its value.
  const machine::Regs answer = Call(0x3400);
  BusyWatchingClock clock;
  clock.flag = {answer.es, answer.bx};
  EXPECT_EQ(machine::Peek(clock.flag.segment, clock.flag.offset), 0);
  dos::SetClock(&clock);
  Call(0x2A00);
  EXPECT_NE(clock.seen, 0);
  EXPECT_EQ(machine::Peek(clock.flag.segment, clock.flag.offset), 0);
  // Terminate leaves by an exception instead of returning, so the flag has to come down on that
  // path too.
  EXPECT_THROW(Call(0x4C00), dos::ProgramEnded);
  EXPECT_EQ(machine::Peek(clock.flag.segment, clock.flag.offset), 0);
}

TEST_F(DosTest, ShareRetryIsRecordedAndSharingAnswersAsConfigured) {
  EXPECT_EQ(dos::CurrentShareRetry().retries, 3);
  // CX carries the delay and DX the retry count, so this asks for 5 retries with a delay of 2.
  const machine::Regs retry = Call(0x440B, 2, 5);
  EXPECT_FALSE(retry.carry);
  EXPECT_EQ(dos::CurrentShareRetry().retries, 5);
  EXPECT_EQ(dos::CurrentShareRetry().delay, 2);

  machine::Regs check;
  check.ax = 0x1000;
  machine::Int(0x2F, check);
  EXPECT_EQ(check.al(), 0);
  options_.share_installed = true;
  dos::InstallDos(options_);
  // AX has to be loaded again, since the previous answer came back in its low half.
  check.ax = 0x1000;
  machine::Int(0x2F, check);
  EXPECT_EQ(check.al(), 0xFF);
}

TEST_F(DosTest, PowerOnInstallsDosAgainWithTheDefaults) {
  options_.share_installed = true;
  options_.major_version = 2;
  dos::InstallDos(options_);
  Call(0x440B, 2, 5);
  machine::PowerOn();
  // The drive mapping goes as well, so paths on C: need a new InstallDos after a power-on.
  EXPECT_TRUE(dos::InstalledOptions().drive_roots['C' - 'A'].empty());
  EXPECT_EQ(dos::CurrentShareRetry().retries, 3);
  EXPECT_EQ(Call(0x3000).al(), 6);
  machine::Regs check;
  check.ax = 0x1000;
  machine::Int(0x2F, check);
  EXPECT_EQ(check.al(), 0);
}

TEST_F(DosTest, ExecAnswersFileNotFoundAndUnknownFunctionsFail) {
  machine::Regs exec = Call(0x4B00);
  // Failure is the carry flag plus an error code in AX: 2 is file not found, 1 is invalid
  // function.
  EXPECT_TRUE(exec.carry);
  EXPECT_EQ(exec.ax, 2);
  machine::Regs unknown = Call(0x7300);
  EXPECT_TRUE(unknown.carry);
  EXPECT_EQ(unknown.ax, 1);
}

int idle_waits = 0;
void CountIdle(double) { ++idle_waits; }

TEST_F(DosTest, IdleGoesThroughInt28ToTheHostWait) {
  idle_waits = 0;
  dos::Idle();  // no wait set: returns at once
  dos::SetIdleWait(CountIdle);
  dos::Idle();
  machine::Regs regs;
  machine::Int(0x28, regs);
  dos::SetIdleWait(nullptr);
  // One wait from the second Idle and one from the direct INT 28h; the first Idle ran before the
  // wait was set.
  EXPECT_EQ(idle_waits, 2);
}

// Find-first through the registers: the name at DS:DX, the record in the transfer area.
class FindFirstTest : public DosTest {
 protected:
  static constexpr std::uint16_t kDta = 0x0100;
  static constexpr std::uint16_t kName = 0x0200;

  // Stores the name with its closing zero, hence the loop to i <= size. The transfer area is set
  // before the search because function 4Eh has no register for it and writes its record wherever
  // 1Ah last pointed.
  machine::Regs Find(const std::string& name, std::uint16_t attributes = 0x3F) {
    for (std::size_t i = 0; i <= name.size(); ++i)
      machine::Poke(dos::kProgramDataSegment, static_cast<std::uint16_t>(kName + i),
                    i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
    machine::Regs dta;
    dta.ax = 0x1A00;
    dta.ds = dos::kProgramDataSegment;
    dta.dx = kDta;
    machine::Int(0x21, dta);
    machine::Regs regs;
    regs.ax = 0x4E00;
    regs.cx = attributes;
    regs.ds = dos::kProgramDataSegment;
    regs.dx = kName;
    machine::Int(0x21, regs);
    return regs;
  }
  std::uint8_t Record(int at) const {
    return machine::Peek(dos::kProgramDataSegment, static_cast<std::uint16_t>(kDta + at));
  }
  std::string RecordName() const {
    std::string name;
    // The name field is 13 bytes from offset 30: eight characters, a dot, three more and a zero.
    // The bound at 43 ends the loop even if no zero is there.
    for (int i = 30; i < 43 && Record(i) != 0; ++i) name += static_cast<char>(Record(i));
    return name;
  }
};

TEST_F(FindFirstTest, WritesTheFindRecordOfAFoundFile) {
  MakeFile("bbs/door.sys", std::string(300, 'x'));
  const machine::Regs regs = Find("C:\\BBS\\DOOR.SYS");
  ASSERT_FALSE(regs.carry);
  EXPECT_EQ(regs.ax, 0);
  EXPECT_EQ(RecordName(), "DOOR.SYS");
  EXPECT_EQ(Record(21), 0x20);  // archive
  // The size is 32 bits, low byte first: 300 is 012Ch, so byte 26 holds 2Ch, byte 27 holds 01h and
  // the upper word is 0.
  EXPECT_EQ(Record(26) | Record(27) << 8, 300);
  EXPECT_EQ(Record(28) | Record(29) << 8, 0);
  const int date = Record(24) | Record(25) << 8;
  // The packed date has years since 1980 from bit 9 up, the month in bits 5 to 8 and the day
  // below, so 2020 is stored as 40.
  EXPECT_GE(date >> 9, 2020 - 1980);  // written just now
  EXPECT_GE((date >> 5) & 15, 1);
}

TEST_F(FindFirstTest, AnswersAsDosDoes) {
  MakeFile("bbs/door.sys", "x");
  MakeFile("bbs/notes.txt", "x");
  MakeFile("bbs/readme", "x");
  MakeFile("bbs/sub/inner.dat", "x");
  ASSERT_EQ(mkfifo((root_ + "/bbs/pipe").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::uint16_t attributes;
    std::uint16_t ax;
    const char* found;
  };
  // The error tells what was missing: 2 for a plain name not found, 18 for a pattern that matches
  // nothing, 3 for a folder or drive that cannot be reached.
  const Case cases[] = {
      {"C:\\BBS\\door.sys", 0x3F, 0, "DOOR.SYS"},
      {"c:/bbs/DOOR.SYS", 0x00, 0, "DOOR.SYS"},
      {"C:\\BBS\\*.TXT", 0x3F, 0, "NOTES.TXT"},
      {"C:\\BBS\\D??R.*", 0x3F, 0, "DOOR.SYS"},
      {"C:\\BBS\\README.*", 0x3F, 0, "README"},
      {"C:\\BBS\\SUB", 0x10, 0, "SUB"},
      {"C:\\BBS\\SUB", 0x00, 2, ""},       // a directory needs its attribute bit
      {"C:\\BBS\\PIPE", 0x00, 0, "PIPE"},  // found, so that reading it can say why it fails
      {"C:\\BBS\\PCBOARD.SYS", 0x3F, 2, ""},
      {"C:\\BBS\\*.BBS", 0x3F, 18, ""},
      {"C:\\NOWHERE\\DOOR.SYS", 0x3F, 3, ""},
      {"C:\\BBS\\DOOR.SYS\\X", 0x3F, 3, ""},  // a file used as a folder
      {"Q:\\DOOR.SYS", 0x3F, 3, ""},          // a drive with no mapping
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const machine::Regs regs = Find(c.name, c.attributes);
    EXPECT_EQ(regs.ax, c.ax);
    EXPECT_EQ(regs.carry, c.ax != 0);
    if (c.ax == 0) {
      // The record is compared only after a successful search, as a failed one has no name to
      // give.
      EXPECT_EQ(RecordName(), c.found);
    }
  }
}

TEST_F(FindFirstTest, NameWithoutEndIsPathNotFound) {
  // Find puts a zero after the 200 letters; a name this long gets error 3, not the 2 of a file
  // that is merely absent.
  const machine::Regs regs = Find(std::string(200, 'A'));
  EXPECT_TRUE(regs.carry);
  EXPECT_EQ(regs.ax, 3);
}

}  // namespace
