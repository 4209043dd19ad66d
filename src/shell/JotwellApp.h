// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Jotwell program: settings, single-instance guard, the main form and
// its start-up, the event loop, and the settings file written at every
// orderly end. Returns the process's exit status.
int RunJotwell(int argc, char *argv[]);
