# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers shared by the project's CMake files.

# Compiler settings that every library, executable and test of the project
# links: warnings (errors with JOTWELL_WERROR) and, with JOTWELL_SANITIZE,
# AddressSanitizer and UndefinedBehaviorSanitizer, which must then be in every
# object and at every link.
add_library(jotwell_options INTERFACE)
if(MSVC)
  target_compile_options(jotwell_options INTERFACE /W4 $<$<BOOL:${JOTWELL_WERROR}>:/WX>)
else()
  target_compile_options(jotwell_options INTERFACE -Wall -Wextra $<$<BOOL:${JOTWELL_WERROR}>:-Werror>)
endif()
if(JOTWELL_SANITIZE)
  set(jotwell_sanitizer_flags
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_compile_options(jotwell_options INTERFACE ${jotwell_sanitizer_flags})
  target_link_options(jotwell_options INTERFACE ${jotwell_sanitizer_flags})
endif()

# The environment every test runs in: no display, a runtime folder and a cache
# folder of its own (the program keeps caches there) and, in a sanitizer build, sanitizers that fail the test at the first fault
# (leaks included) with a stack trace.
set(JOTWELL_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen" "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime"
  "XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/xdg-cache")
if(JOTWELL_SANITIZE)
  list(APPEND JOTWELL_TEST_ENVIRONMENT
    "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
endif()

# What the program's own code links besides: no implicit conversion between
# 8-bit strings and QString, so that every such conversion says its encoding
# (QStringLiteral, QLatin1String, fromUtf8, toUtf8). Test code is spared: its
# many plain ASCII literals are harmless and rewriting them buys nothing.
add_library(jotwell_production INTERFACE)
target_link_libraries(jotwell_production INTERFACE jotwell_options)
target_compile_definitions(jotwell_production INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)

# jotwell_layer(name DIRS dir... LIBS lib...)
# A static library made of every .cpp/.h directly inside the given folders
# (main.cpp excluded, sub-folders not included). Includes are rooted at src/.
function(jotwell_layer name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB found CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h)
    list(FILTER found EXCLUDE REGEX "/main\\.cpp$")
    list(APPEND sources ${found})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE jotwell_production)
endfunction()

# Data files that ship beside the executable in the build folder (an installed
# build has them in <prefix>/share/jotwell, cmake/Install.cmake).
function(jotwell_copy_resources target)
  foreach(f ReleaseNotes.html)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different
              ${PROJECT_SOURCE_DIR}/resources/${f} $<TARGET_FILE_DIR:${target}>/${f})
  endforeach()
endfunction()

# jotwell_test(name SOURCES file... LIBS lib... [LABELS label...] [DATA dir])
# A Qt Test program registered with CTest, run headless. JOTWELL_TEST_DATA names
# the folder of its fixtures (DATA, by default the data folder beside the caller).
function(jotwell_test name)
  cmake_parse_arguments(ARG "" "DATA" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_DATA)
    set(ARG_DATA ${CMAKE_CURRENT_SOURCE_DIR}/data)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test jotwell_options)
  target_compile_definitions(${name} PRIVATE
    JOTWELL_TEST_DATA="${ARG_DATA}"
    JOTWELL_SHARED_DIR="${JOTWELL_SHARED_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${JOTWELL_TEST_ENVIRONMENT};QT_LOGGING_RULES=qt.qpa.*=false"
    TIMEOUT 300)
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
