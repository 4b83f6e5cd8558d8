// For entries whose parser answers on threads of its own (the spooler
// service): those threads still hold their buffers when an input returns, so
// leaks are looked for when the process ends, once the service has stopped,
// rather than after each input. Called from LLVMFuzzerInitialize.
#pragma once
#include <vector>

namespace t65fuzz {

inline void LeaksAtExitOnly(int* argc, char*** argv) {
  static std::vector<char*> args(*argv, *argv + *argc);
  static char flag[] = "-detect_leaks=0";
  args.insert(args.begin() + 1, flag);
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size()) - 1;
  *argv = args.data();
}

}  // namespace t65fuzz
