#pragma once
// The self-extractor's run apart from main, so that a test or fuzz driver can call it: `args`
// as given on the command line (without the program name), `archiv` the file that carries the
// ZIP data (the stub's own file). Returns the exit code.
#include <string>
#include <vector>

int sfxLauf(const std::vector<std::string> &args, const std::string &archiv);
