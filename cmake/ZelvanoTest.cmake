# zelvano_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [SERVER] [LABELS <labels...>])
# Registers a QtTest executable with CTest. Every test runs offscreen and needs the
# template databases built by the fixture test "zelvano_templates". SERVER marks tests
# that use the shared Firebird/SMTP/FTP test servers: they run one at a time.
function(zelvano_add_test)
    cmake_parse_arguments(T "SERVER" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    # Tests use the forms of the libraries they test; they have none of their own.
    set_target_properties(${T_NAME} PROPERTIES AUTOUIC OFF)
    target_link_libraries(${T_NAME} PRIVATE zelvano_test_support ${T_LIBS} Qt6::Test)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set(env "QT_QPA_PLATFORM=offscreen"
            "ZELVANO_TEST_TEMPLATE_DIR=${ZELVANO_TEST_TEMPLATE_DIR}"
            "ZELVANO_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
            "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0"
            # The leak checker's own tracer can take a block of dynamic TLS for another
            # glibc's layout and crash at exit; without following __tls_get_addr it does not.
            "ASAN_OPTIONS=intercept_tls_get_addr=0"
            "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    set_tests_properties(${T_NAME} PROPERTIES
        ENVIRONMENT "${env}"
        FIXTURES_REQUIRED zelvano_templates
        TIMEOUT 600
        LABELS "${T_LABELS}")
    if(T_SERVER)
        set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK zelvano_servers)
    endif()
endfunction()
