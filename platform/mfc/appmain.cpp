// The entry point of programs built on the framework.
#include "t65/automation.h"
#include "win/afxwin.h"

int main() {
  // Driven from another process only when the environment asks for it.
  t65::automation::ListenIfAsked();
  return AfxWinMain();
}
