# Compiler settings shared by every target, and the one helper that registers tests.
include_guard(GLOBAL)
include(GoogleTest)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

add_library(orvanta_options INTERFACE)
target_compile_options(orvanta_options INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor)
# The version header, made from project(VERSION): "OrvantaVersion.h" for every target.
configure_file(${CMAKE_CURRENT_LIST_DIR}/OrvantaVersion.h.in ${CMAKE_BINARY_DIR}/generated/OrvantaVersion.h @ONLY)
target_include_directories(orvanta_options INTERFACE ${CMAKE_BINARY_DIR}/generated)
if(ORVANTA_WERROR)
    target_compile_options(orvanta_options INTERFACE -Werror)
endif()
if(ORVANTA_SANITIZE)
    target_compile_options(orvanta_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                     -fno-sanitize-recover=undefined)
    target_link_options(orvanta_options INTERFACE -fsanitize=address,undefined)
elseif(CMAKE_BUILD_TYPE MATCHES "Rel")
    target_compile_options(orvanta_options INTERFACE -fstack-protector-strong -D_FORTIFY_SOURCE=2)
    target_link_options(orvanta_options INTERFACE -Wl,-z,relro,-z,now)
endif()

# Where an installation puts the programs, the theme and the shortcut icon: one private folder (no libraries for
# others, so not the architecture's library folder), which the programs take for their program folder (the
# installation folder), as they do the build's bin folder.
include(GNUInstallDirs)
set(ORVANTA_INSTALL_DIR lib/orvanta)

# orvanta_library(NAME SOURCES ... LIBS ...): a static library of one folder, headers included as "folder/File.h".
function(orvanta_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC orvanta_options ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
endfunction()

# orvanta_program(NAME SOURCES ... LIBS ...): one program of the suite, written to the program folder. Its
# application and dialog classes (SOURCES) form the object library <name in lower case>_objects, which the
# tests link to run the same code in-process; the program itself is the folder's main.cpp on those objects.
# A program without classes gives no SOURCES.
function(orvanta_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
    if(ARG_SOURCES)
        string(TOLOWER ${name} lower)
        set(objects ${lower}_objects)
        add_library(${objects} OBJECT ${ARG_SOURCES})
        target_link_libraries(${objects} PUBLIC orvanta_options ${ARG_LIBS})
        set_target_properties(${objects} PROPERTIES AUTOMOC ON AUTORCC ON)
        target_link_libraries(${name} PRIVATE ${objects})
    else()
        target_link_libraries(${name} PRIVATE orvanta_options ${ARG_LIBS})
    endif()
    install(TARGETS ${name} RUNTIME DESTINATION ${ORVANTA_INSTALL_DIR})
endfunction()

# orvanta_module(NAME SOURCES ... LIBS ... EXPORTS name ...): a shared module loaded with dlopen, written to
# the program folder. Everything is hidden except the named functions (a version script), so the static
# libraries linked into it stay private to it.
function(orvanta_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;EXPORTS" ${ARGN})
    add_library(${name} MODULE ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE orvanta_options ${ARG_LIBS})
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports)
    list(JOIN ARG_EXPORTS "; " exported)
    file(GENERATE OUTPUT ${script} CONTENT "{\n  global: ${exported};\n  local: *;\n};\n")
    target_link_options(${name} PRIVATE -Wl,--version-script=${script} -Wl,--exclude-libs,ALL)
    if(NOT ORVANTA_SANITIZE AND NOT ORVANTA_FUZZ)
        target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON
                                             CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
                                             LINK_DEPENDS ${script}
                                             LIBRARY_OUTPUT_DIRECTORY ${ORVANTA_BIN_DIR})
    install(TARGETS ${name} LIBRARY DESTINATION ${ORVANTA_INSTALL_DIR})
endfunction()

# add_unit_test(NAME SOURCES ... LIBS ... [ENV ...]): a GoogleTest program, each case its own ctest entry,
# run offscreen with a UTF-8 locale. Every case isolates HOME and the XDG folders itself (tests/helpers).
function(add_unit_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE orvanta_options orvanta_testsupport ${ARG_LIBS} GTest::gtest GTest::gmock)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON
                                             RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_compile_definitions(${name} PRIVATE ORVANTA_BIN_DIR="${ORVANTA_BIN_DIR}"
                                               ORVANTA_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/tests"
                                               ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;${ARG_ENV}" TIMEOUT 120)
endfunction()

# add_standins(TEST NAMES Unlocker Keysmith ...): the test program gets a program folder of its own
# (build/tests/<TEST>/) with copies of the stand-in test_child under the given tool names beside it, so that
# LaunchTool from inside the test starts the stand-ins. Their exit codes come from ORVANTA_TEST_EXIT_<name>.
function(add_standins test)
    cmake_parse_arguments(ARG "" "" "NAMES" ${ARGN})
    set(folder ${CMAKE_BINARY_DIR}/tests/${test})
    set_target_properties(${test} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${folder})
    add_dependencies(${test} test_child)
    foreach(name ${ARG_NAMES})
        add_custom_command(TARGET ${test} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:test_child> ${folder}/${name})
    endforeach()
endfunction()
