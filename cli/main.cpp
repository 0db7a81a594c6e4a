#include "cli/OrvantaCli.h"

int main(int argc, char** argv)
{
    return OrvantaCli().Run(argc, argv);
}
