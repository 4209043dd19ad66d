# SPDX-License-Identifier: GPL-3.0-or-later
# End-to-end runs of the real Jotwell with topic windows, in a private X server.
# The script skips, with exit code 77, only when no X server can be had.
if(TARGET Jotwell)
  add_executable(e2e_topictool ${CMAKE_CURRENT_LIST_DIR}/e2e_topictool.cpp)
  target_link_libraries(e2e_topictool PRIVATE jotwell_core jotwell_rtf jotwell_options)
  add_test(NAME e2e_topic
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e_topic.sh
            $<TARGET_FILE:Jotwell> $<TARGET_FILE:e2e_topictool>)
  set_tests_properties(e2e_topic PROPERTIES
    TIMEOUT 600 SKIP_RETURN_CODE 77 LABELS e2e RUN_SERIAL TRUE)
endif()
