// t65win: lists the windows of the processes that show some, acts on them as
// a user would, and draws them.
//   t65win                                   every process and its windows
//   t65win <pid> <request> [args]            one automation request (see automation.h)
//   t65win draw <pid> [<hwnd>] -o FILE.png   a window as a picture (default: the one in front)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "t65/automation.h"

namespace ui = t65::automation;

// Writes each row as one line with its fields separated by tabs; an empty row list prints nothing.
static void Print(const std::vector<std::vector<std::string>>& rows) {
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) std::printf("%s%s", i ? "\t" : "", row[i].c_str());
    std::printf("\n");
  }
}

// Splits the arguments after "draw" into the output file and at most two positional values. "-o"
// takes the next argument, so "t65win draw 1234 -o a.png" gives out "a.png" and positional
// {"1234"}; a trailing "-o" with nothing after it is kept as a positional value.
static int Draw(int argc, char** argv) {
  std::vector<std::string> args(argv + 2, argv + argc);
  std::string out;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size())
      out = args[++i];
    else
      positional.push_back(args[i]);
  }
  if (out.empty() || positional.empty() || positional.size() > 2) {
    std::fprintf(stderr, "usage: t65win draw <pid> [<hwnd>] -o FILE.png\n");
    return 2;
  }
  // strtoul reads the pid in decimal; text that is no number gives 0.
  auto pid = static_cast<DWORD>(std::strtoul(positional[0].c_str(), nullptr, 10));
  std::string hwnd = positional.size() == 2 ? positional[1] : "";
  std::string error;
  // Without a handle, the first field of the first row that the "windows" request answers is taken
  // as the window.
  if (hwnd.empty()) {
    std::vector<std::vector<std::string>> rows;
    if (!ui::Request(pid, {"windows"}, &rows, &error) || rows.empty() || rows[0].empty()) {
      std::fprintf(stderr, "t65win: %s\n", error.empty() ? "the process shows no window" : error.c_str());
      return 1;
    }
    hwnd = rows[0][0];
  }
  // The handle text is read as hexadecimal.
  auto h = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::strtoull(hwnd.c_str(), nullptr, 16)));
  std::vector<unsigned char> png;
  if (!ui::RequestPicture(pid, h, &png, &error)) {
    std::fprintf(stderr, "t65win: %s\n", error.c_str());
    return 1;
  }
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Checking the stream after the write also catches a file that could not be opened, because
  // writing to a failed stream leaves it failed.
  if (!file) {
    std::fprintf(stderr, "t65win: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 1) {
    // A process that does not answer adds no rows, since its error is ignored. Each row gets the
    // pid in front, so the lines of all processes can be told apart.
    for (DWORD pid : ui::Processes()) {
      std::vector<std::vector<std::string>> rows;
      ui::Request(pid, {"windows"}, &rows);
      for (auto& row : rows) row.insert(row.begin(), std::to_string(pid));
      Print(rows);
    }
    return 0;
  }
  if (std::strcmp(argv[1], "draw") == 0) return Draw(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: t65win [<pid> <request> [arguments...]]\n       t65win draw <pid> [<hwnd>] -o FILE.png\n");
    return 2;
  }
  // Everything after the pid is passed unchanged as the request's fields.
  std::vector<std::string> fields(argv + 2, argv + argc);
  std::vector<std::vector<std::string>> rows;
  std::string error;
  if (!ui::Request(static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10)), fields, &rows, &error)) {
    std::fprintf(stderr, "t65win: %s\n", error.c_str());
    return 1;
  }
  Print(rows);
  return 0;
}
