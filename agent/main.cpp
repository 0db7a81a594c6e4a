#include "agent/CWardenApp.h"

int main(int argc, char** argv)
{
    CWardenApp app;
    return app.Run(argc, argv);
}
