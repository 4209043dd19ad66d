// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// With JOTWELL_REPORT_FIRST_PAINT set in the environment, the program writes
// the line "jotwell: first window painted" to standard error once the first
// topic window has been painted: how the start-up benchmark knows that the
// window a user waits for is on screen. Without it, nothing is installed.
void ReportFirstTopicWindowPaint();
