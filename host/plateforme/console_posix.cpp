/*
 * Fatal messages go to stderr; attaching to a parent console does nothing here.
 */
#include <cstdio>

#include "host/plateforme/console.h"

namespace korvan {

void rattacherConsoleParent() {}

void signalerErreurFatale(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

}  // namespace korvan
