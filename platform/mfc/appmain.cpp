// The entry point of programs built on the framework.
#include "win/afxwin.h"

int main() { return AfxWinMain(); }
