// The console texts that open and close every complete run.
#pragma once

#include <string>

namespace quorvel::testing {

inline const std::string kGreeting =
    "Welcome to the NetStumbler Summary to HTML converter app by OSKAVIR\n";
// With --no-wait the farewell asks for no key.
inline const std::string kFarewellNoWait =
    "Log Parcing Complete!\n"
    "Thanks for using Quorvel\n"
    "For the latest version visit https://quorvel.example/\n";
inline const std::string kFarewell =
    kFarewellNoWait + "\n" + "Press any key to continue.\n";

}  // namespace quorvel::testing
