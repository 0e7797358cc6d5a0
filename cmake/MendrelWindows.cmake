# Mendrel.exe, cross-built with mingw-w64 in its own build folder
# (build/windows) and placed beside slice and Mendrel, so that the slice run
# finds both programs. A sanitizer build leaves it out: the sanitizers do
# not exist for that compiler, and the plain build tests it.
if(QUARVEL_SANITIZE)
    return()
endif()
find_program(QUARVEL_MINGW_POSIX_CXX x86_64-w64-mingw32-g++-posix REQUIRED)
include(ExternalProject)
set(QUARVEL_WINDOWS_BUILD ${CMAKE_BINARY_DIR}/windows)
set(QUARVEL_MENDREL_EXE ${CMAKE_BINARY_DIR}/bin/Mendrel.exe)
ExternalProject_Add(mendrel_windows
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${QUARVEL_WINDOWS_BUILD}
    CMAKE_GENERATOR Ninja
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/MingwPosix.cmake
               -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
               # Its tests slice sets with recovery chunks with this build's quarvel.
               -DQUARVEL_HOST_QUARVEL=${CMAKE_BINARY_DIR}/bin/quarvel
    INSTALL_COMMAND ${CMAKE_COMMAND} -E copy_if_different
                    ${QUARVEL_WINDOWS_BUILD}/bin/Mendrel.exe ${QUARVEL_MENDREL_EXE}
    BUILD_BYPRODUCTS ${QUARVEL_MENDREL_EXE}
    USES_TERMINAL_BUILD ON)

# The cross build runs again only when something it compiles has changed.
file(GLOB_RECURSE QUARVEL_WINDOWS_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/core/*.cpp ${PROJECT_SOURCE_DIR}/core/*.h
     ${PROJECT_SOURCE_DIR}/core/*.in ${PROJECT_SOURCE_DIR}/core/CMakeLists.txt
     ${PROJECT_SOURCE_DIR}/windowing/* ${PROJECT_SOURCE_DIR}/mendrel/*
     ${PROJECT_SOURCE_DIR}/tests/windows/* ${PROJECT_SOURCE_DIR}/tests/support/*
     ${PROJECT_SOURCE_DIR}/tests/core/*
     ${PROJECT_SOURCE_DIR}/cmake/*.cmake ${PROJECT_SOURCE_DIR}/CMakeLists.txt)
ExternalProject_Add_StepDependencies(mendrel_windows build ${QUARVEL_WINDOWS_SOURCES})

# The Windows build's own tests (under wine), run from this build's CTest.
enable_testing()
add_test(NAME WindowsBuildTests
         COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${QUARVEL_WINDOWS_BUILD} --output-on-failure)
set_tests_properties(WindowsBuildTests PROPERTIES TIMEOUT 600)
