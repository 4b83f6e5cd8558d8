// The verbs of the t65 program; each lives in a file of its own.
#pragma once

namespace t65::tool {

// argv[0] is the program, argv[1] the verb.
int PrinterVerb(int argc, char** argv);
int DevmodeVerb(int argc, char** argv);
int RenderVerb(int argc, char** argv);
int PrintVerb(int argc, char** argv);
int QueryVerb(int argc, char** argv);
int StatusVerb(int argc, char** argv);
int JobsVerb(int argc, char** argv);
int PropertiesVerb(int argc, char** argv);
int SettingsVerb(int argc, char** argv);

}  // namespace t65::tool
