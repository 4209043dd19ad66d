# SPDX-License-Identifier: GPL-3.0-or-later
# The rtftool command on the fixtures: a round trip that holds, and a clear
# failure for a file that cannot be read.
foreach(fixture richedit wordlists tables)
  add_test(NAME rtftool_roundtrip_${fixture}
           COMMAND rtftool roundtrip ${CMAKE_CURRENT_LIST_DIR}/data/${fixture}.rtf)
  set_tests_properties(rtftool_roundtrip_${fixture} PROPERTIES
    ENVIRONMENT "${JOTWELL_TEST_ENVIRONMENT}" LABELS rtf PASS_REGULAR_EXPRESSION "round trip ok")
endforeach()
add_test(NAME rtftool_unreadable COMMAND rtftool text ${CMAKE_CURRENT_LIST_DIR}/data/no-such-file.rtf)
set_tests_properties(rtftool_unreadable PROPERTIES
  ENVIRONMENT "${JOTWELL_TEST_ENVIRONMENT}" LABELS rtf WILL_FAIL TRUE)
add_test(NAME rtftool_unreadable_message COMMAND rtftool text ${CMAKE_CURRENT_LIST_DIR}/data/no-such-file.rtf)
set_tests_properties(rtftool_unreadable_message PROPERTIES
  ENVIRONMENT "${JOTWELL_TEST_ENVIRONMENT}" LABELS rtf PASS_REGULAR_EXPRESSION "rtftool: cannot read .*no-such-file.rtf")
