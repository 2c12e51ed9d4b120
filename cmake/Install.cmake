# What is installed finds the rest relative to itself, so it works from any prefix.

include(CMakePackageConfigHelpers)

set(header_dir ${CMAKE_INSTALL_INCLUDEDIR}/wattbay)
set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Wattbay)

install(TARGETS Zor Inventory Wattbay EXPORT WattbayTargets)
install(FILES Wattbay.h DESTINATION ${header_dir})
install(DIRECTORY Zor model DESTINATION ${header_dir} FILES_MATCHING PATTERN "*.h")
install(DIRECTORY platform/inventory DESTINATION ${header_dir}/platform FILES_MATCHING PATTERN "*.h")
install(DIRECTORY attrlog/out DESTINATION ${header_dir}/attrlog FILES_MATCHING PATTERN "*.h")

install(EXPORT WattbayTargets NAMESPACE Wattbay:: DESTINATION ${config_dir})
write_basic_package_version_file(WattbayConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES cmake/WattbayConfig.cmake ${PROJECT_BINARY_DIR}/WattbayConfigVersion.cmake
  DESTINATION ${config_dir})

file(RELATIVE_PATH pc_to_headers
  ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR}/wattbay)
configure_file(cmake/wattbay.pc.in wattbay.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/wattbay.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
