// Prints the page Help opens, as the program finds it: run from the installed program's folder, it
// answers for the installed program.
#include "services/ToolsMenuLauncher.h"

#include <cstdio>

int main()
{
    return std::puts(HelpStartPagePath().ToUtf8().c_str()) < 0 ? 1 : 0;
}
