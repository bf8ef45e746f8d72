# SQLCipher 4 from the verified amalgamation, as a static library. Foreign keys
# and the page cache size are build defaults: no statement of the program sets them.
# The library's own log is left out: it wrote to stderr on every wrong key.
if(NOT EXISTS "${SQLCIPHER_DIR}/sqlite3.c")
  message(FATAL_ERROR "SQLCipher amalgamation missing in ${SQLCIPHER_DIR}; run `make deps`")
endif()

add_library(sqlcipher STATIC "${SQLCIPHER_DIR}/sqlite3.c")
target_include_directories(sqlcipher SYSTEM PUBLIC "${SQLCIPHER_DIR}")
target_compile_definitions(sqlcipher
  PUBLIC
    SQLITE_HAS_CODEC
  PRIVATE
    SQLCIPHER_CRYPTO_OPENSSL
    SQLITE_TEMP_STORE=2
    SQLITE_THREADSAFE=1
    HAVE_STDINT_H=1
    SQLITE_EXTRA_INIT=sqlcipher_extra_init
    SQLITE_EXTRA_SHUTDOWN=sqlcipher_extra_shutdown
    SQLITE_DEFAULT_FOREIGN_KEYS=1
    SQLITE_DEFAULT_CACHE_SIZE=-65536
    SQLCIPHER_OMIT_LOG)
target_compile_options(sqlcipher PRIVATE -w -O2 -g0)
target_link_libraries(sqlcipher PUBLIC OpenSSL::Crypto Threads::Threads ${CMAKE_DL_LIBS} m)
