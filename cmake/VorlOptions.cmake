# Warning and sanitizer flags of our own targets. They are set on the targets, never globally,
# so that a project that embeds Vorl keeps its own.
add_library(vorl_warnings INTERFACE)
if(VORL_TOP_LEVEL)
    target_compile_options(vorl_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
        -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wconversion -Wsign-conversion -Wnull-dereference
        -Wimplicit-fallthrough $<$<BOOL:${VORL_WERROR}>:-Werror>)
endif()

if(VORL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# Applies our warnings to a target without exporting them.
function(vorl_target_warnings target)
    target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:vorl_warnings>)
endfunction()
