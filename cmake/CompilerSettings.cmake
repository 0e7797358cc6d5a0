# Shared compile settings for every target of the project.
add_library(quarvel_options INTERFACE)
target_compile_features(quarvel_options INTERFACE cxx_std_20)
target_compile_options(quarvel_options INTERFACE
    -Wall -Wextra -pedantic-errors -Wold-style-cast -Wnon-virtual-dtor -Wshadow -Werror)
target_compile_definitions(quarvel_options INTERFACE
    QT_NO_KEYWORDS)

if(QUARVEL_SANITIZE)
    target_compile_options(quarvel_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(quarvel_options INTERFACE -fsanitize=address,undefined)
endif()
