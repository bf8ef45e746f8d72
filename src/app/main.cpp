/*
 * The process entry point hands everything to run, which never returns.
 */
#include "app/run.hpp"

int main() { tarnwick::run(); }
