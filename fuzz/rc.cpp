// Fuzz entry: the resource compiler on a script, as if it stood beside the
// driver user interface's own scripts (so that their #include and picture
// names resolve), compiled and emitted as `t65rc` does; script errors are
// its ordinary answer.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    rc::Emit(
        rc::Compile(std::string(reinterpret_cast<const char*>(data), size), T65_SOURCE_DIR "/ui/resources/fuzz.rc"));
  } catch (const std::exception&) {
  }
  return 0;
}
