#include "ProcessEnd.h"

#include <unistd.h>

void EndProcessNow()
{
    ::_exit(0);
}
