# Shared build helpers: warnings, libraries, tests and benchmarks.

# Warnings that cost nothing on every target of ours; the fiscal libraries,
# where money, quantities and lengths meet, also get -Wconversion.
function(balcao_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wold-style-cast
                         -Wnon-virtual-dtor -Woverloaded-virtual -Wformat=2)
  string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${PROJECT_SOURCE_DIR}/fiscal/" _em_fiscal)
  if(_em_fiscal EQUAL 0)
    target_compile_options(${target} PRIVATE -Wconversion)
  endif()
  if(BALCAO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# balcao_library(<name> [DEPS dep...])
# One static library per folder made of every .cpp/.h in that folder.
function(balcao_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  list(FILTER _src INCLUDE REGEX "\\.cpp$")
  if(NOT _src)
    # A folder with headers only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_compile_definitions(${name} PRIVATE
    BALCAO_SHARED_DIR="${BALCAO_SHARED_DIR}")
  balcao_warnings(${name})
endfunction()

# balcao_test_folder(DEPS dep... [EXCLUDE file...])
# Every *_test.cpp of the calling folder (but the EXCLUDEd ones) becomes one
# GoogleTest program, so a broken suite never stops the others from building.
function(balcao_test_folder)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  include(GoogleTest)
  file(RELATIVE_PATH _rel "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REPLACE "/" "_" _prefix "${_rel}")
  file(GLOB _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  foreach(_fora IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM _tests "${CMAKE_CURRENT_SOURCE_DIR}/${_fora}")
  endforeach()
  file(GLOB _support CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp")
  set(_support_lib)
  if(_support)
    # Shared test helpers are compiled once per folder, not once per program.
    set(_support_lib "${_prefix}_support")
    add_library(${_support_lib} STATIC ${_support})
    target_link_libraries(${_support_lib} PUBLIC ${ARG_DEPS} GTest::gtest GTest::gmock)
    target_include_directories(${_support_lib} PUBLIC "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
    target_compile_definitions(${_support_lib} PUBLIC
      BALCAO_SHARED_DIR="${BALCAO_SHARED_DIR}"
      BALCAO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      BALCAO_BINARY_DIR="${PROJECT_BINARY_DIR}")
    balcao_warnings(${_support_lib})
  endif()
  foreach(_t IN LISTS _tests)
    get_filename_component(_n "${_t}" NAME_WE)
    set(_exe "${_prefix}_${_n}")
    add_executable(${_exe} "${_t}")
    target_link_libraries(${_exe} PRIVATE ${_support_lib} ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${_exe} PRIVATE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
    target_compile_definitions(${_exe} PRIVATE
      BALCAO_SHARED_DIR="${BALCAO_SHARED_DIR}"
      BALCAO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      BALCAO_BINARY_DIR="${PROJECT_BINARY_DIR}")
    balcao_warnings(${_exe})
    gtest_discover_tests(${_exe}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;BALCAO_SHARED_DIR=${BALCAO_SHARED_DIR}"
                 TIMEOUT 120)
  endforeach()
endfunction()

# balcao_bench(<source> DEPS dep...)
function(balcao_bench src)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  get_filename_component(_n "${src}" NAME_WE)
  add_executable(${_n} "${src}")
  target_link_libraries(${_n} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  # Benchmarks may build their inputs with the test suites' helpers.
  target_include_directories(${_n} PRIVATE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
  target_compile_definitions(${_n} PRIVATE BALCAO_SHARED_DIR="${BALCAO_SHARED_DIR}"
                                           BALCAO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  balcao_warnings(${_n})
endfunction()

# balcao_recurso(<target> <funcao> <arquivo>)
# Compiles the bytes of a data file into the target as
# std::string_view balcao::recursos::<funcao>(), so the program works without
# the file beside it. Changing the file reconfigures the build.
function(balcao_recurso target funcao arquivo)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${arquivo}")
  file(READ "${arquivo}" _hex HEX)
  string(LENGTH "${_hex}" _hexlen)
  math(EXPR BALCAO_RECURSO_TAMANHO "${_hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," BALCAO_RECURSO_BYTES "${_hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)"
         "\\1\n" BALCAO_RECURSO_BYTES "${BALCAO_RECURSO_BYTES}")
  set(BALCAO_RECURSO_FUNCAO "${funcao}")
  file(RELATIVE_PATH BALCAO_RECURSO_ARQUIVO "${PROJECT_SOURCE_DIR}" "${arquivo}")
  set(_saida "${CMAKE_CURRENT_BINARY_DIR}/Recurso${funcao}.cpp")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/Recurso.cpp.in" "${_saida}" @ONLY)
  target_sources(${target} PRIVATE "${_saida}")
endfunction()
