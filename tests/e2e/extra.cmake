# SPDX-License-Identifier: GPL-3.0-or-later
# End-to-end runs of the real Jotwell executable in a private X server.
# The script starts Xvfb itself (xvfb-run) and skips, with exit code 77, only
# when no X server can be had.
if(TARGET Jotwell)
  add_executable(e2e_dbtool ${CMAKE_CURRENT_LIST_DIR}/dbtool.cpp)
  target_link_libraries(e2e_dbtool PRIVATE jotwell_core jotwell_rtf)
  add_test(NAME e2e_shell
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e_shell.sh
            $<TARGET_FILE:Jotwell> $<TARGET_FILE:e2e_dbtool>)
  set_tests_properties(e2e_shell PROPERTIES
    TIMEOUT 600 SKIP_RETURN_CODE 77 LABELS e2e RUN_SERIAL TRUE)
  add_test(NAME e2e_recovery
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e_recovery.sh
            $<TARGET_FILE:Jotwell> $<TARGET_FILE:e2e_dbtool>)
  set_tests_properties(e2e_recovery PROPERTIES
    TIMEOUT 600 SKIP_RETURN_CODE 77 LABELS e2e RUN_SERIAL TRUE)
  add_test(NAME e2e_backups
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e_backups.sh
            $<TARGET_FILE:Jotwell> $<TARGET_FILE:e2e_dbtool>)
  set_tests_properties(e2e_backups PROPERTIES
    TIMEOUT 600 SKIP_RETURN_CODE 77 LABELS e2e RUN_SERIAL TRUE)
endif()
if(TARGET Jotwell)
  add_test(NAME e2e_topiclist
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e_topiclist.sh
            $<TARGET_FILE:Jotwell> $<TARGET_FILE:e2e_dbtool>)
  set_tests_properties(e2e_topiclist PROPERTIES
    TIMEOUT 600 SKIP_RETURN_CODE 77 LABELS e2e RUN_SERIAL TRUE)
endif()
if(TARGET Jotwell AND TARGET JotwellConvert)
  add_test(NAME e2e_convert
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e_convert.sh
            $<TARGET_FILE:Jotwell> $<TARGET_FILE:JotwellConvert> $<TARGET_FILE:e2e_dbtool>)
  # A Jotwell installed where this build installs to is found by the tool too.
  set_tests_properties(e2e_convert PROPERTIES
    TIMEOUT 600 SKIP_RETURN_CODE 77 LABELS e2e RUN_SERIAL TRUE
    ENVIRONMENT "JOTWELL_INSTALLED=${CMAKE_INSTALL_PREFIX}/bin/Jotwell")
endif()
if(TARGET Jotwell)
  add_test(NAME e2e_search
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e_search.sh
            $<TARGET_FILE:Jotwell> $<TARGET_FILE:e2e_dbtool>)
  set_tests_properties(e2e_search PROPERTIES
    TIMEOUT 600 SKIP_RETURN_CODE 77 LABELS e2e RUN_SERIAL TRUE)
endif()
