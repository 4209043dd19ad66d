// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/ConvertApp.h"

// Hands the command line to RunConvert and returns its result as the exit status.
int main(int argc, char *argv[]) {
    return convert::RunConvert(argc, argv);
}
