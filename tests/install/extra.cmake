# SPDX-License-Identifier: GPL-3.0-or-later
# The files the build makes for shipping (tools/shipfiles), and the install
# and package runs.
if(TARGET tst_starterdb)
  target_compile_definitions(tst_starterdb PRIVATE JOTWELL_STARTER_DB="${JOTWELL_STARTER_DB}")
  add_dependencies(tst_starterdb jotwell_shipfiles)
endif()

# The installed program under Xvfb, and the Debian package. Both use the whole
# build as it is (they build nothing), so they run after the build.
if(TARGET Jotwell)
  set(with_convert $<IF:$<TARGET_EXISTS:JotwellConvert>,1,0>)
  add_test(NAME e2e_install
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e_install.sh ${PROJECT_BINARY_DIR}
            $<TARGET_FILE:e2e_dbtool> ${with_convert})
  set_tests_properties(e2e_install PROPERTIES
    TIMEOUT 600 SKIP_RETURN_CODE 77 LABELS "install;e2e" RUN_SERIAL TRUE)
  # Not an X run, but like the end-to-end runs it works on the finished build
  # with outside tools (cpack, dpkg-shlibdeps), so the sanitizer pass skips it.
  # cpack first brings the build up to date, which must not happen while other
  # tests run the programs it would link: it runs alone.
  add_test(NAME e2e_package
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e_package.sh ${PROJECT_BINARY_DIR} ${with_convert})
  set_tests_properties(e2e_package PROPERTIES TIMEOUT 600 LABELS "install;e2e" RUN_SERIAL TRUE)
endif()
