# SPDX-License-Identifier: GPL-3.0-or-later
# A helper process for the store tests: a writer that is killed mid-transaction,
# and an opener that can run as another user.
add_executable(store_helper ${CMAKE_CURRENT_LIST_DIR}/store_helper.cpp)
target_link_libraries(store_helper PRIVATE jotwell_core jotwell_options)
add_dependencies(tst_storeprocesses store_helper)
target_compile_definitions(tst_storeprocesses PRIVATE
  STORE_HELPER="$<TARGET_FILE:store_helper>")

# A journal writer that the recovery journal tests kill while it writes.
add_executable(journal_helper ${CMAKE_CURRENT_LIST_DIR}/journal_helper.cpp)
target_link_libraries(journal_helper PRIVATE jotwell_core jotwell_options)
add_dependencies(tst_recoveryjournal journal_helper)
target_compile_definitions(tst_recoveryjournal PRIVATE
  JOURNAL_HELPER="$<TARGET_FILE:journal_helper>")
