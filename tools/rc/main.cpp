// t65rc input.rc output.cpp: compiles a resource script into a C++ table.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "script.h"

// Exits with 2 on a usage error and 1 on any read, compile or write failure.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: t65rc input.rc output.cpp\n");
    return 2;
  }
  // Binary mode passes the script's bytes through unchanged.
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: error: cannot read the script\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string source;
  try {
    source = rc::Emit(rc::Compile(text.str(), argv[1]));
  } catch (const rc::ScriptError& e) {
    // ScriptError carries the line number of the failing statement.
    std::fprintf(stderr, "%s:%d: error: %s\n", argv[1], e.line, e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: error: %s\n", argv[1], e.what());
    return 1;
  }
  // The output is written to a side file and renamed only after a full flush, so argv[2] is not
  // touched when writing fails.
  std::string temp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << source;
    if (!out.flush()) {
      std::fprintf(stderr, "%s: error: cannot write\n", temp.c_str());
      return 1;
    }
  }
  if (std::rename(temp.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "%s: error: cannot write\n", argv[2]);
    return 1;
  }
  return 0;
}
