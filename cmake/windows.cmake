# What the Windows cross-build (cmake/mingw-w64-x86_64.cmake) takes from elsewhere than the
# mingw tree: nlohmann-json and GoogleTest come from Debian's packages for the build machine
# (headers only, and GoogleTest's sources), the asset-table generator from the Linux build.

# nlohmann-json is headers only; a copy keeps the build machine's /usr/include, whose other
# headers would shadow mingw's, off the include path.
set(KORVAL_NLOHMANN "${CMAKE_BINARY_DIR}/tiers/nlohmann")
file(COPY /usr/include/nlohmann DESTINATION "${KORVAL_NLOHMANN}")
add_library(korval_nlohmann INTERFACE)
target_include_directories(korval_nlohmann SYSTEM INTERFACE "${KORVAL_NLOHMANN}")
add_library(nlohmann_json::nlohmann_json ALIAS korval_nlohmann)

# GoogleTest built from Debian's source package (googletest), gtest only; it names its own
# GTest::gtest and GTest::gtest_main.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest/googletest "${CMAKE_BINARY_DIR}/tiers/googletest" EXCLUDE_FROM_ALL)
# Our warning flags are not GoogleTest's to meet.
set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS "")
target_include_directories(gtest SYSTEM INTERFACE /usr/src/googletest/googletest/include)

# The generators run on the build machine: the Linux build's (scripts/windows.sh builds them first).
set(KORVAL_CONSTRUCTION_HOTE "${CMAKE_SOURCE_DIR}/build" CACHE PATH "Linux build holding the generators")
set(KORVAL_GENERATEUR_ACTIFS "${KORVAL_CONSTRUCTION_HOTE}/actifs/generer_table_actifs")
set(KORVAL_GENERATEUR_CASSE "${KORVAL_CONSTRUCTION_HOTE}/lanhost/generer_table_casse")

# Test programs run under wine once each (scripts/windows.sh), not one wine start per test:
# instead of listing each test through the program, the program is written down in
# programmes_tests.txt.
function(gtest_discover_tests cible)
  set_property(GLOBAL APPEND PROPERTY KORVAL_PROGRAMMES_TESTS ${cible})
endfunction()

function(korval_ecrire_programmes_tests)
  get_property(cibles GLOBAL PROPERTY KORVAL_PROGRAMMES_TESTS)
  set(lignes "")
  foreach(cible IN LISTS cibles)
    string(APPEND lignes "$<TARGET_FILE:${cible}>\n")
  endforeach()
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/programmes_tests.txt" CONTENT "${lignes}")
  add_custom_target(programmes_tests ALL DEPENDS ${cibles})
endfunction()
