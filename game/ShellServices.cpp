/*
 * Defines the one ShellServices instance, whose pointers start null.
 */
#include "game/ShellServices.h"

ShellServices shellServices;
