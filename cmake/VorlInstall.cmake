# Installs the library, its layers, its headers and its data, and exports the targets for find_package(Vorl).
include(CMakePackageConfigHelpers)

install(TARGETS vorl ormlib nimbex kestrin EXPORT VorlTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/vorl DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/kestrin/include/kestrin DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/ormlib/include/ormlib DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/nimbex/include/nimbex DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vorl)

install(EXPORT VorlTargets NAMESPACE Vorl:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vorl)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VorlConfig.cmake.in
    ${PROJECT_BINARY_DIR}/VorlConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vorl)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VorlConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VorlConfig.cmake ${PROJECT_BINARY_DIR}/VorlConfigVersion.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vorl)
