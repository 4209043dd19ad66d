# Helpers shared by the project's CMake files.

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
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# Data files that ship beside the executable (release notes, starter database).
function(jotwell_copy_resources target)
  foreach(f ReleaseNotes.html Default.jdb)
    if(EXISTS ${PROJECT_SOURCE_DIR}/resources/${f})
      add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different
                ${PROJECT_SOURCE_DIR}/resources/${f} $<TARGET_FILE_DIR:${target}>/${f})
      install(FILES ${PROJECT_SOURCE_DIR}/resources/${f} DESTINATION share/jotwell)
    endif()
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
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
  target_compile_definitions(${name} PRIVATE
    JOTWELL_TEST_DATA="${ARG_DATA}"
    JOTWELL_SHARED_DIR="${PROJECT_SOURCE_DIR}/../shared")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime;QT_LOGGING_RULES=qt.qpa.*=false"
    TIMEOUT 300)
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
