# Install rules: what a merchant's app links and ships.
#   <libdir>/libQuorCheckout.so*            the library
#   <libdir>/QuorCheckoutLibrary.bundle/    its resources, beside it (found there at run time)
#   <includedir>/QuorCheckout/...           the public headers (cmake/public-headers.txt)
#   <libdir>/cmake/QuorCheckout/            find_package(QuorCheckout CONFIG): QuorCheckout::QuorCheckout
#   <libdir>/pkgconfig/quor-checkout.pc     for builds without CMake
#   <bindir>/quor-sandbox, <datadir>/QuorCheckout/sandbox-fixtures/   the sandbox, when built
# Nothing here refers to the install prefix, so one build installs anywhere
# (cmake --install <build> --prefix <folder>).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QUOR_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/QuorCheckout)

install(TARGETS QuorCheckout EXPORT QuorCheckoutTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT QuorCheckout_Runtime
                NAMELINK_COMPONENT QuorCheckout_Development
        FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/QuorCheckout COMPONENT QuorCheckout_Development)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/QuorCheckoutLibrary.bundle DESTINATION ${CMAKE_INSTALL_LIBDIR}
        COMPONENT QuorCheckout_Runtime)

install(EXPORT QuorCheckoutTargets NAMESPACE QuorCheckout:: DESTINATION ${QUOR_CMAKE_PACKAGE_DIR}
        COMPONENT QuorCheckout_Development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QuorCheckoutConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/QuorCheckoutConfig.cmake
                              INSTALL_DESTINATION ${QUOR_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuorCheckoutConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuorCheckoutConfig.cmake ${PROJECT_BINARY_DIR}/QuorCheckoutConfigVersion.cmake
        DESTINATION ${QUOR_CMAKE_PACKAGE_DIR} COMPONENT QuorCheckout_Development)

# The pkg-config file names its prefix relative to its own folder (${pcfiledir}).
file(RELATIVE_PATH QUOR_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" QUOR_PC_TO_PREFIX "${QUOR_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/quor-checkout.pc.in ${PROJECT_BINARY_DIR}/quor-checkout.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/quor-checkout.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT QuorCheckout_Development)

if(TARGET quor-sandbox)
  install(TARGETS quor-sandbox RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT QuorCheckout_Sandbox)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/sandbox/fixtures/ DESTINATION ${CMAKE_INSTALL_DATADIR}/QuorCheckout/sandbox-fixtures
          COMPONENT QuorCheckout_Sandbox)
endif()
