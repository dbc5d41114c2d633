# Every installed header must compile as the first and only include of a source, and twice in a row, so that an
# application may include any one of them alone. One generated source per header, compiled with our warnings.
file(GLOB vorl_public_headers CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/include/vorl/*.h
    ${PROJECT_SOURCE_DIR}/platform/kestrin/include/kestrin/*.h
    ${PROJECT_SOURCE_DIR}/platform/ormlib/include/ormlib/*.h
    ${PROJECT_SOURCE_DIR}/platform/nimbex/include/nimbex/*.h)

set(vorl_header_sources)
foreach(header ${vorl_public_headers})
    get_filename_component(family ${header} DIRECTORY)
    get_filename_component(family ${family} NAME)
    get_filename_component(name ${header} NAME_WE)
    set(source ${PROJECT_BINARY_DIR}/header_check/${family}/${name}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${family}/${name}.h\"\n#include \"${family}/${name}.h\"\n")
    list(APPEND vorl_header_sources ${source})
endforeach()

add_library(vorl_header_check OBJECT ${vorl_header_sources})
target_link_libraries(vorl_header_check PRIVATE vorl)
vorl_target_warnings(vorl_header_check)

# vorl/vorl.h stands for the whole library: it includes every other public header of it.
set(vorl_umbrella ${PROJECT_SOURCE_DIR}/include/vorl/vorl.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vorl_umbrella})
file(READ ${vorl_umbrella} vorl_umbrella_text)
file(GLOB vorl_library_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/include/vorl/*.h)
foreach(header ${vorl_library_headers})
    get_filename_component(name ${header} NAME)
    string(FIND "${vorl_umbrella_text}" "#include \"vorl/${name}\"" at)
    if(NOT name STREQUAL "vorl.h" AND at EQUAL -1)
        message(SEND_ERROR "vorl/vorl.h does not include vorl/${name}")
    endif()
endforeach()
