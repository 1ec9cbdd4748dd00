# SPDX-License-Identifier: GPL-3.0-or-later
# orvanite_layer_library(name folder) takes every .cpp/.h/.ui/.qrc under the folder, except the
# folder's own main.cpp (a program's entry point, built as its executable).
function(orvanite_layer_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.ui ${dir}/*.qrc)
  list(REMOVE_ITEM sources ${dir}/main.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_compile_definitions(${name} PUBLIC QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
                             ORVANITE_VERSION="${PROJECT_VERSION}")
  file(GLOB_RECURSE uifiles CONFIGURE_DEPENDS ${dir}/*.ui)
  set(uipaths)
  foreach(ui ${uifiles})
    get_filename_component(uidir ${ui} DIRECTORY)
    list(APPEND uipaths ${uidir})
  endforeach()
  set_target_properties(${name} PROPERTIES AUTOUIC_SEARCH_PATHS "${uipaths}")
endfunction()

# A Qt Test executable per tests/<folder>/tst_<name>.cpp, run by CTest on the offscreen platform.
function(orvanite_add_test source)
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE orvanite_test_support ${ARGN})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVANITE_BIN_DIR=${ORVANITE_BIN_DIR};ORVANITE_SOURCE_DIR=${CMAKE_SOURCE_DIR};ORVANITE_CORPUS_DIR=${CMAKE_SOURCE_DIR}/tests/corpus"
    TIMEOUT 600)
endfunction()
