#include "ProcessEnd.h"

#include <unistd.h>

void EndProcessNow()
{
    ::_exit(0);
}

int EndProgram(int status)
{
    return status;
}
