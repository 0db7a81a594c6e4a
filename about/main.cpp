#include "about/CColophonApp.h"

int main(int argc, char** argv)
{
    CColophonApp app;
    return app.Run(argc, argv);
}
