include("${CMAKE_CURRENT_LIST_DIR}/WattbayTargets.cmake")
