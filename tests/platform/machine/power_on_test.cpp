#include <gtest/gtest.h>

#include <string>

#include "platform/machine/machine.h"
#include "platform/machine/memory.h"

namespace machine {
namespace {

// Two modules' resets; they stay registered for the rest of the program, so they act only
// while this test watches.
bool watching = false;
std::string ran;
void FirstModule() {
  if (!watching) return;
  ran += 'A';
  Poke(0x0070, 0x0010, 0x5A);  // its data, in memory the power-on has just cleared
}
void SecondModule() {
  if (watching) ran += 'B';
}

TEST(PowerOnTest, RunsEachRegisteredResetOnceInOrderAfterTheMachine) {
  RegisterReset(FirstModule);
  RegisterReset(SecondModule);
  RegisterReset(FirstModule);  // installed again: still one reset
  Poke(0x0070, 0x0010, 0);
  watching = true;
  PowerOn();
  watching = false;
  EXPECT_EQ(ran, "AB");
  EXPECT_EQ(Peek(0x0070, 0x0010), 0x5A);
}

}  // namespace
}  // namespace machine
