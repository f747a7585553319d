# Builds the template main and municipalities databases for the tests.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
foreach(step "create-db;${DIR}/ZELVANO.FDB;--scrittura-asincrona" "create-comuni;${DIR}/COMUNI.FDB")
    execute_process(COMMAND ${ADMIN} ${step} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "zelvano-admin ${step} failed")
    endif()
endforeach()
