# SPDX-License-Identifier: GPL-3.0-or-later
# The About box test checks that the shipped release notes begin with the
# version the box shows.
target_compile_definitions(tst_frmabout PRIVATE
  JOTWELL_RELEASE_NOTES="${PROJECT_SOURCE_DIR}/resources/ReleaseNotes.html")
