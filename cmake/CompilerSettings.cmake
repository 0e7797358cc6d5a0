# Shared compile settings for every target of the project.
add_library(quarvel_options INTERFACE)
target_compile_features(quarvel_options INTERFACE cxx_std_20)
target_compile_options(quarvel_options INTERFACE
    -Wall -Wextra -pedantic-errors -Wold-style-cast -Wnon-virtual-dtor -Wshadow)
# Warnings stop a development build; a packager with a newer compiler may
# turn that off (-DQUARVEL_WERROR=OFF).
option(QUARVEL_WERROR "Treat warnings as errors" ON)
if(QUARVEL_WERROR)
    target_compile_options(quarvel_options INTERFACE -Werror)
endif()
# Includes are written from the project's root ("core/FileOps.h"), so that
# each names the room it comes from; core/Version.h is generated.
target_include_directories(quarvel_options INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
target_compile_definitions(quarvel_options INTERFACE
    QT_NO_KEYWORDS)

if(QUARVEL_SANITIZE)
    target_compile_options(quarvel_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(quarvel_options INTERFACE -fsanitize=address,undefined)
endif()
