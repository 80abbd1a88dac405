#pragma once

namespace door_test {

// The door's texts that a visit waits for before the caller types on.
inline constexpr char kAddLinePrompt[] = "Do you want to add a line? [N]:";
inline constexpr char kEnterQuip[] = "Enter your quip now!";
inline constexpr char kQuipAdded[] = "Your Quip has been added!";

}  // namespace door_test
