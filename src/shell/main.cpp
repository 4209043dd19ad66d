// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/JotwellApp.h"

// Hands the command line to RunJotwell and returns its result as the exit status.
int main(int argc, char *argv[]) {
    return RunJotwell(argc, argv);
}
