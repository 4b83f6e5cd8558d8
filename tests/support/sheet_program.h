// `t65 properties` started as a user starts it: its sheet stays open, driven
// through the automation socket or a desktop, until a click ends the program.
#pragma once
#include <sys/types.h>

#include <string>

namespace t65::test {

class SheetProgram {
 public:
  SheetProgram() = default;
  SheetProgram(const SheetProgram&) = delete;
  SheetProgram& operator=(const SheetProgram&) = delete;
  // Ends the program if it still runs.
  ~SheetProgram();

  // Starts the build's `t65 properties --printer PRINTER` in the state
  // directory `home`, on the desktop of DISPLAY or headless, and waits until
  // it says that its sheet is open; false when it ended or said nothing in
  // time. What it says goes to `home`/sheet.err: it may go on talking.
  bool Open(const std::string& home, const std::string& printer, bool onDesktop);
  // Waits until the program ends by itself; its exit status, -1 when it was
  // killed or still ran after a generous time.
  int Wait();
  // What it has said so far.
  std::string Said() const;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string said_;
};

}  // namespace t65::test
