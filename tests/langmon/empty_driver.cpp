// A driver user interface without entry points, for printers whose driver
// does not matter to a test: the spooler adds them with no default settings.
extern "C" __attribute__((visibility("default"))) int T65EmptyDriver() { return 0; }
