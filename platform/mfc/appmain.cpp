// The entry point of programs built on the framework.
#include "t65/automation.h"
#include "t65/spooler.h"
#include "win/afxwin.h"

int main() {
  // The companion programs run beside a spooler that is there: one that is
  // gone (a stopped service, a state directory removed) is not started again
  // by a program that only follows it.
  t65::spooler::SetClientStateDirectory("", false);
  // Driven from another process only when the environment asks for it.
  t65::automation::ListenIfAsked();
  return AfxWinMain();
}
