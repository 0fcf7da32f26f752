/*
 * Pairs an errno value with its Russian text; `creating` changes only ENOENT's wording.
 */
#include "Failure.h"

#include "SystemErrors.h"

Failure SystemFailure(int error, bool creating) {
    return {SystemErrorText(error, creating), error};
}
