# A helper process for the store tests: a writer that is killed mid-transaction,
# and an opener that can run as another user.
add_executable(store_helper ${CMAKE_CURRENT_LIST_DIR}/store_helper.cpp)
target_link_libraries(store_helper PRIVATE jotwell_core)
add_dependencies(tst_storeprocesses store_helper)
target_compile_definitions(tst_storeprocesses PRIVATE
  STORE_HELPER="$<TARGET_FILE:store_helper>")
